#pragma once
// Small topology fixtures for the cage solvers: pieces built from their sections' cross-section
// lists, and cages built from real pieces and a merge-cost rule.
#include <functional>
#include <random>
#include <vector>

#include "synthesis/dp/DPTopology.h"

namespace dpfix {

// A piece with two ends from its sections' (left, right) cross-section lists; the end groups
// and end-section count follow from them.
inline DPpieceView piece(float width, std::vector<DPsectionView> sections, int loneRegions = 0)
{
    DPpieceView p;
    p.width = width;
    p.twoEnds = true;
    p.loneRegions = loneRegions;
    p.sections = std::move(sections);
    bool through = false;
    for (size_t k = 0; k < p.sections.size(); ++k) {
        const DPsectionView& s = p.sections[k];
        if (!s.left.empty())
            p.endGroups[0].push_back(DPgroup{static_cast<int>(k), s.left});
        if (!s.right.empty()) {
            p.endGroups[1].push_back(DPgroup{static_cast<int>(k), s.right});
            ++p.endSections1;
        }
        through = through || (!s.left.empty() && !s.right.empty());
    }
    p.broken = !through;
    return p;
}

// One bar crossing the piece: cross-section 0 on both cuts.
inline DPpieceView bar(float width) { return piece(width, {{{0}, {0}}}); }
// Two separate bars: cross-sections 0 and 1 on both cuts.
inline DPpieceView twoBars(float width) { return piece(width, {{{0}, {0}}, {{1}, {1}}}); }
// One section that splits: cross-section 0 on the left, 0 and 1 on the right (opens a U).
inline DPpieceView fork(float width) { return piece(width, {{{0}, {0, 1}}}); }
// One section joining cross-sections 0 and 1 on the left, leaving through 0 (closes a U).
inline DPpieceView join(float width) { return piece(width, {{{0, 1}, {0}}}); }
// The piece with `holes` holes wholly inside it (holes of its outlines that no cut crosses).
inline DPpieceView withInnerHoles(DPpieceView p, int holes)
{
    p.innerHoles = holes;
    return p;
}
// A handle with one end whose sections touch the given cross-sections.
inline DPpieceView handle(std::vector<std::vector<int>> sectionCrossSections)
{
    DPpieceView h;
    h.twoEnds = false;
    for (size_t k = 0; k < sectionCrossSections.size(); ++k) {
        h.sections.push_back(DPsectionView{sectionCrossSections[k], {}});
        h.endGroups[0].push_back(DPgroup{static_cast<int>(k), sectionCrossSections[k]});
    }
    return h;
}

// A cage of the given real pieces (indices 1..n-2) between two end entries, with the start and
// end handles touching cross-section 0, and the cost M[a][b] = cost(a, b); slides 0.
inline DPcageView cage(const std::vector<DPpieceView>& real, const std::function<float(int, int)>& cost,
                       DPpieceView start = handle({{0}}), DPpieceView end = handle({{0}}))
{
    DPcageView c;
    c.pieces.push_back(DPpieceView{});
    for (const DPpieceView& p : real)
        c.pieces.push_back(p);
    c.pieces.push_back(DPpieceView{});
    const int n = c.size();
    c.mergeCost.assign(static_cast<size_t>(n), std::vector<float>(static_cast<size_t>(n), 0.0f));
    c.mergeSlide.assign(static_cast<size_t>(n), std::vector<float>(static_cast<size_t>(n), 0.0f));
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            c.mergeCost[static_cast<size_t>(a)][static_cast<size_t>(b)] = cost(a, b);
    c.startHandle = std::move(start);
    c.endHandle = std::move(end);
    return c;
}

inline std::vector<int> realPieces(const DPcageView& c)
{
    std::vector<int> cand;
    for (int p = 1; p + 1 < c.size(); ++p)
        cand.push_back(p);
    return cand;
}

// A random cage of `count` pieces mixing bars, two-bar pieces, forks and joins, widths in
// [w0, w1], costs in [0, 1) with about `forbidden` of the joins forbidden, random slides.
inline DPcageView randomCage(std::mt19937& rng, int count, float w0, float w1, double forbidden)
{
    std::uniform_real_distribution<float> width(w0, w1), unit(0.0f, 1.0f), slide(-3.0f, 3.0f);
    std::uniform_int_distribution<int> kind(0, 5);
    std::vector<DPpieceView> real;
    for (int k = 0; k < count; ++k) {
        const float w = width(rng);
        switch (kind(rng)) {
            case 0: real.push_back(twoBars(w)); break;
            case 1: real.push_back(fork(w)); break;
            case 2: real.push_back(join(w)); break;
            default: real.push_back(bar(w)); break;
        }
    }
    DPcageView c = cage(real, [&](int, int) { return unit(rng) < forbidden ? -1.0f : unit(rng); });
    for (auto& row : c.mergeSlide)
        for (float& s : row)
            s = slide(rng);
    return c;
}

}  // namespace dpfix
