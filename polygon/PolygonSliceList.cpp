// Cutting a shape by lists of lines: the strips between successive lines, and the part on the
// positive side of every line. Region mode cuts regions exactly; line mode cuts the outline.
#include <cstdio>
#include <memory>
#include <vector>

#include "polygon/Polygon.h"

namespace {

using Owned = std::vector<std::unique_ptr<CPolygon>>;

void cutOnce(CPolygon& shape, const CPolygon* line, bool regionMode, std::vector<CPolygon*>& first,
             std::vector<CPolygon*>& second)
{
    if (regionMode)
        shape.sliceRegion(line, first, second);
    else
        shape.sliceLine(line, first, second);
}

void adopt(std::vector<CPolygon*>& from, Owned& into)
{
    for (CPolygon* p : from)
        into.emplace_back(p);
    from.clear();
}

}  // namespace

void CPolygon::sliceByLines(const std::vector<CPolygon*>& lines, std::vector<std::vector<CPolygon*>>& results,
                            bool regionMode)
{
    results.clear();
    const size_t n = lines.size();
    if (n == 0) {
        // Nothing cuts: the uncut shape is the one strip.
        results.resize(1);
        results[0].push_back(clone(false).release());
        return;
    }
    results.resize(n + 1);
    std::vector<CPolygon*> firstList, secondList;
    cutOnce(*this, lines[0], regionMode, firstList, secondList);
    Owned remainder;
    adopt(firstList, remainder);
    results[0] = secondList;
    secondList.clear();
    for (size_t t = 1; t < n; ++t) {
        Owned next;
        for (auto& piece : remainder) {
            std::vector<CPolygon*> a, b;
            cutOnce(*piece, lines[t], regionMode, a, b);
            results[t].insert(results[t].end(), b.begin(), b.end());
            adopt(a, next);
        }
        remainder.swap(next);  // the pieces just cut are destroyed here
    }
    for (auto& piece : remainder)
        results[n].push_back(piece.release());
}

void CPolygon::sliceRegionByLines(const std::vector<CPolygon*>& lines, std::vector<CPolygon*>& result,
                                  bool regionMode)
{
    result.clear();
    if (lines.empty())
        return;
    Owned current;
    current.push_back(clone(false));
    for (size_t t = 0; t < lines.size(); ++t) {
        if (!lines[t] || lines[t]->getVertexNum() != 2)
            std::printf("%dth line are not with 2 vertices\n", static_cast<int>(t));
        Owned next;
        for (auto& piece : current) {
            std::vector<CPolygon*> a, b;
            cutOnce(*piece, lines[t], regionMode, a, b);
            for (CPolygon* p : a)
                delete p;
            adopt(b, next);
        }
        current.swap(next);
        if (current.empty())
            return;
    }
    for (auto& piece : current)
        result.push_back(piece.release());
}
