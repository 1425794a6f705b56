// Cages and piece shapes: for every edge of the articulated graph a cage rectangle with its cut
// lines and one piece per slice; one handle per node; the shape's lines clipped to the cages and
// cut into the pieces' outlines; the crossings of every cut line with the shape.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "support/Messages.h"
#include "synthesis/StripFilter.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

std::unique_ptr<CPolygon> copyOf(const CPolygon* cut, bool reversed)
{
    if (!cut)
        return nullptr;
    std::unique_ptr<CPolygon> c = cut->clone(false);
    if (reversed)
        c->reverse();
    return c;
}

void styleCut(CPolygon& cut, int index, const CMultiPolygon& set)
{
    cut.setDashStyle(1);
    cut.m_dashStyle = 1;
    cut.setLineColor(0, 0, 0, 255);
    cut.setLineWidth(1.0f);
    cut.m_id = index;
    cut.setViewTransform(set.m_scale, set.m_offsetX, set.m_offsetY);
}

// Ranks a cut's crossings by their distance from the cut's first point, equal distances in
// their order.
void rankFrom(const Point2D& first, std::vector<SliceHit>& hits)
{
    std::stable_sort(hits.begin(), hits.end(), [&](const SliceHit& a, const SliceHit& b) {
        return first.squaredDistance(a.point) < first.squaredDistance(b.point);
    });
}

// The least length of the shape a cut at a strip position must cross to be kept.
float filterLimit(const CMultiPolygon& set)
{
    return g_sliceFilterRatio * static_cast<float>(set.m_boxHeight);
}

// The filter of the strip positions over the crossings of the cuts made at them (per cage, per
// cut, ranked from the cut's first point): each cage in turn keeps the positions whose cut
// crosses the shape at two points at least and over more than `limit` in y between pairs of
// crossings; `dropped` receives how many each cage dropped.
std::vector<float> keptPositions(const std::vector<std::vector<std::vector<SliceHit>>>& hits,
                                 std::vector<float> positions, float limit, std::vector<int>& dropped)
{
    dropped.clear();
    for (const auto& cageHits : hits) {
        std::vector<float> kept;
        for (size_t k = 0; k < cageHits.size() && k < positions.size(); ++k) {
            const auto& cut = cageHits[k];
            if (cut.size() < 2)
                continue;  // a cut that touches the shape at one point at most
            float inside = 0.0f;
            for (size_t i = 0; i + 1 < cut.size(); i += 2)
                inside += static_cast<float>(cut[i + 1].point.y - cut[i].point.y);
            if (limit < inside)
                kept.push_back(positions[k]);
        }
        dropped.push_back(static_cast<int>(positions.size() - kept.size()));
        positions = kept;
    }
    return positions;
}

CPolygon* newPolygon(const std::vector<Point2D>& pts, bool closed)
{
    auto* p = new CPolygon();
    p->m_closed = closed;
    p->addVertices(pts);
    return p;
}

// The unit direction of a cage's axis from node A to node B (level for a cage of no length).
Point2D axisDirection(const Point2D& A, const Point2D& B)
{
    const double len = (B - A).length();
    return len > 0.0 ? (B - A) / len : Point2D(1.0, 0.0);
}

// The ends of a cage's axis cut at the strip positions: level through the middle of the
// bounding box, from the first position to the last (at the box's left side when there is none).
std::array<Point2D, 2> stripAxisEnds(const std::vector<float>& positions, const CMultiPolygon& set)
{
    if (positions.empty())
        return {Point2D(set.m_minX, set.m_centerY), Point2D(set.m_minX, set.m_centerY)};
    return {Point2D(static_cast<double>(positions.front()), set.m_centerY),
            Point2D(static_cast<double>(positions.back()), set.m_centerY)};
}

// The gaps between successive strip positions: the slice widths of a cage of `slices` cuts.
std::vector<float> stripGaps(const std::vector<float>& positions, int slices)
{
    std::vector<float> widths;
    if (slices >= 2)
        for (int i = 0; i + 1 < slices && static_cast<size_t>(i) + 1 < positions.size(); ++i)
            widths.push_back(positions[static_cast<size_t>(i) + 1] - positions[static_cast<size_t>(i)]);
    return widths;
}

// A cage of width w along its axis from Sx to Ex (unit direction u): its corners, P0 and P3 at
// the start, P1 and P2 at the end, P0 and P1 on the side of the normal (u.y, -u.x); and its cuts,
// cut 0 at the start, one more after every slice width, the last snapped to P1, P2, with the
// widths summed up to each cut.
struct CageCuts {
    Point2D P0, P1, P2, P3;
    std::vector<std::array<Point2D, 2>> cuts;
    std::vector<float> runningSums;
};

CageCuts cutCage(const Point2D& Sx, const Point2D& Ex, const Point2D& u, double w, const std::vector<float>& widths)
{
    const Point2D n(u.y, -u.x);
    CageCuts C;
    C.P0 = Sx + n * (w / 2);
    C.P1 = Ex + n * (w / 2);
    C.P2 = Ex - n * (w / 2);
    C.P3 = Sx - n * (w / 2);
    C.cuts.push_back({C.P0, C.P3});
    C.runningSums.push_back(0.0f);
    float s = 0.0f;
    for (float wk : widths) {
        s += wk;
        C.runningSums.push_back(s);
        C.cuts.push_back({C.P0 + u * static_cast<double>(s), C.P3 + u * static_cast<double>(s)});
    }
    if (C.cuts.size() >= 2)
        C.cuts.back() = {C.P1, C.P2};
    return C;
}

// The crossings of the cut from a to b with the lines, ranked from a (equal distances in the
// order they were found).
std::vector<SliceHit> cutCrossings(const Point2D& a, const Point2D& b, const std::vector<CPolygon*>& lines)
{
    std::vector<PolygonCrossing> crossings;
    CMultiPolygon::intersectSegmentWithPolygons(a, b, lines, crossings);
    std::vector<SliceHit> hits;
    for (const PolygonCrossing& x : crossings)
        hits.push_back(SliceHit{x.polygon, x.point});
    rankFrom(a, hits);
    return hits;
}

}  // namespace

void CMultiPolygon::formSliceCage()
{
    SynthesisContext& S = synthesis();
    std::fprintf(stderr, "formSliceCage...");
    const size_t E = static_cast<size_t>(std::max(S.m_edgeNum, 0));
    deletePolygons(S.m_sliceCages);
    S.m_sliceCages.assign(E, nullptr);
    S.m_cageSliceNum.assign(E, S.m_sliceNum);
    for (auto& cuts : S.m_cutLines)
        deletePolygons(cuts);
    S.m_cutLines.assign(E, {});
    S.m_sliceWidths.assign(E, {});
    S.m_resultPoints.assign(E, {});
    S.m_cagePieceNum.assign(E, 0);
    S.m_cageAxis0.assign(E, {});
    S.m_cageAxis.assign(E, {});
    S.m_cageLength.assign(E, 0.0f);
    S.m_cagePath.assign(E, {});
    S.m_Piece.clear();
    S.m_Piece.resize(E);
    S.m_JoinCuts.assign(E, {});
    S.m_JoinCutsRev.assign(E, {});
    for (size_t e = 0; e < E; ++e) {
        S.m_JoinCuts[e].reserve(100);
        S.m_JoinCutsRev[e].reserve(100);
    }
    S.m_RejectedRuns.assign(E, {});
    S.m_placeSlots.assign(E, {});
    S.m_searchGraphs.assign(E, {});
    S.m_searchNodeLists.assign(E, {});
    if (!g_uniformSlicing) {
        S.m_cageMinPieces.assign(E, 0);
        S.m_cageMaxPieces.assign(E, 0);
    }

    for (size_t e = 0; e < E; ++e) {
        const auto [ia, ib] = S.m_ArtiGraph_E[e];
        const Point2D A = S.m_ArtiGraph_V[static_cast<size_t>(ia)];
        const Point2D B = S.m_ArtiGraph_V[static_cast<size_t>(ib)];
        const auto& param = S.m_sliceCageShapeParams[e];
        const double w = param[0];
        const Point2D u = axisDirection(A, B);
        const int slices = S.m_cageSliceNum[e];
        Point2D Sx, Ex;
        if (g_uniformSlicing) {
            Sx = A + (B - A) * static_cast<double>(param[1]);
            Ex = B - (B - A) * static_cast<double>(param[2]);
        } else {
            const std::array<Point2D, 2> ends = stripAxisEnds(S.m_slicePositions, *this);
            Sx = ends[0];
            Ex = ends[1];
        }
        // Widths: equal slices of the x extent, or the gaps between the slice positions.
        std::vector<float>& widths = S.m_sliceWidths[e];
        if (g_uniformSlicing) {
            // Equal slices of the axis (its length: a cage that runs leftwards or aslant has
            // slices as wide as a level one of the same length, never negative ones).
            if (slices >= 2)
                widths.assign(static_cast<size_t>(slices - 1), static_cast<float>((Ex - Sx).length() / (slices - 1)));
        } else {
            widths = stripGaps(S.m_slicePositions, slices);
        }
        const CageCuts C = cutCage(Sx, Ex, u, w, widths);
        const Point2D &P0 = C.P0, &P1 = C.P1;

        CPolygon* cage = newPolygon({C.P0, C.P1, C.P2, C.P3}, true);
        cage->m_bFill = false;
        cage->setDashStyle(2);
        cage->m_dashStyle = 2;
        cage->setLineColor(255, 0, 0, 255);
        cage->setLineWidth(2.0f);
        cage->setViewTransform(m_scale, m_offsetX, m_offsetY);
        S.m_sliceCages[e] = cage;
        S.m_cageAxis0[e] = g_graphLayout == 5 ? std::array<Point2D, 2>{Point2D(P0.x, m_centerY), Point2D(P1.x, m_centerY)}
                                              : std::array<Point2D, 2>{P0, P1};

        std::vector<CPolygon*>& cuts = S.m_cutLines[e];
        for (const auto& [a, b] : C.cuts)
            cuts.push_back(newPolygon({a, b}, false));
        const std::vector<float>& runningSums = C.runningSums;
        for (size_t k = 0; k < cuts.size(); ++k)
            styleCut(*cuts[k], static_cast<int>(k), *this);

        // Pieces: end entry of node a, one per slice, end entry of node b.
        std::vector<CPiece>& pieces = S.m_Piece[e];
        pieces.resize(cuts.size() + 1);
        CPiece& first = pieces.front();
        first.m_refPoint[0] = A.x;
        first.m_refPoint[1] = A.y;
        first.m_width = 0.0f;
        first.addCut(nullptr);
        first.addCut(copyOf(cuts.front(), false));
        for (size_t k = 1; k < cuts.size(); ++k) {
            CPiece& p = pieces[k];
            p.m_width = widths[k - 1];
            // The middle of the slice along the axis.
            const double along = static_cast<double>(runningSums[k]) - static_cast<double>(p.m_width) / 2.0;
            if (g_graphLayout == 5) {
                p.m_refPoint[0] = P0.x + along;
                p.m_refPoint[1] = m_centerY;
            } else {
                const Point2D mid = Sx + u * along;
                p.m_refPoint[0] = mid.x;
                p.m_refPoint[1] = mid.y;
            }
            p.addCut(copyOf(cuts[k - 1], true));
            p.addCut(copyOf(cuts[k], false));
        }
        CPiece& lastPiece = pieces.back();
        lastPiece.m_refPoint[0] = B.x;
        lastPiece.m_refPoint[1] = B.y;
        lastPiece.m_width = 0.0f;
        lastPiece.addCut(copyOf(cuts.back(), true));
        lastPiece.addCut(nullptr);
        for (CPiece& p : pieces)
            for (CPolygon* c : p.m_cuts)
                if (c)
                    c->setViewTransform(m_scale, m_offsetX, m_offsetY);
        S.m_cagePieceNum[e] = static_cast<int>(pieces.size()) - 2;
    }
    std::fprintf(stderr, "done.\n");
}

void CMultiPolygon::formSliceCageSubLine()
{
    SynthesisContext& S = synthesis();
    std::fprintf(stderr, "formSliceCageSubLine...");
    for (auto& lines : S.m_cageSubLines)
        deletePolygons(lines);
    S.m_cageSubLines.assign(S.m_sliceCages.size(), {});
    // Every closed line's exact region is built and validated once, then cut by every cage.
    S.m_exactRegions.clear();
    MessageCollector messages("formSliceCageSubLine");
    for (size_t c = 0; c < S.m_sliceCages.size(); ++c) {
        CPolygon* cage = S.m_sliceCages[c];
        if (!cage)
            continue;
        std::vector<Point2D> corners;
        for (const Point2D* v : cage->vertices())
            corners.push_back(*v);
        for (CPolygon* line : m_lines) {
            std::vector<CPolygon*> inside;
            if (line->closed()) {
                if (const ExactRegion* region = S.m_exactRegions.regionOf(*line))
                    inside = intersectConvex(*region, {convexRing(corners)}, *line);
            } else {
                // An open line is clipped to the (convex) cage, never offered to the region
                // intersection, which would refuse it.
                clipLineByConvexRegion(*line, *cage, inside);
            }
            for (CPolygon* p : inside) {
                p->setViewTransform(m_scale, m_offsetX, m_offsetY);
                S.m_cageSubLines[c].push_back(p);
            }
        }
    }
    std::fprintf(stderr, "done.\n");
}

void CMultiPolygon::formHandleCage()
{
    SynthesisContext& S = synthesis();
    std::fprintf(stderr, "formHandleCage...");
    const size_t N = static_cast<size_t>(std::max(S.m_nodeNum, 0));
    S.m_Handle.clear();
    S.m_Handle.resize(N);
    S.m_handleShift.assign(N, Point2D());
    S.m_HandleCuts.assign(N, {});
    for (size_t h = 0; h < N; ++h) {
        const auto& edges = h < S.m_nodeEdges.size() ? S.m_nodeEdges[h] : std::vector<int>{};
        S.m_HandleCuts[h].resize(edges.size());
        for (int e : edges) {
            const auto& cuts = S.m_cutLines[static_cast<size_t>(e)];
            const bool firstNode = S.m_ArtiGraph_E[static_cast<size_t>(e)].first == static_cast<int>(h);
            std::unique_ptr<CPolygon> cut =
                cuts.empty() ? nullptr : (firstNode ? copyOf(cuts.front(), false) : copyOf(cuts.back(), true));
            if (cut)
                cut->setViewTransform(m_scale, m_offsetX, m_offsetY);
            S.m_Handle[h].addCut(std::move(cut));
        }
        if (g_graphLayout == 5) {
            S.m_Handle[h].m_refPoint[0] = S.m_ArtiGraph_V[h].x;
            S.m_Handle[h].m_refPoint[1] = S.m_ArtiGraph_V[h].y;
        }
    }
    S.m_handleNum = static_cast<int>(N);
    std::fprintf(stderr, "done\n");
}

void CMultiPolygon::formHandleShape()
{
    SynthesisContext& S = synthesis();
    std::fprintf(stderr, "formHandleShape...");
    MessageCollector messages("formHandleShape");
    // 1. The parts of every line on the handle's side of all its cuts.
    for (CPiece& handle : S.m_Handle) {
        std::vector<CPolygon*> cuts;
        for (CPolygon* c : handle.m_cuts)
            if (c)
                cuts.push_back(c);
        if (cuts.empty())
            continue;
        // On the handle's side of every cut: the left of each oriented cut line.
        std::vector<ConvexCutter> sides;
        for (const CPolygon* c : cuts)
            sides.push_back(leftHalfPlane(*c->getVertex(0), *c->getVertex(c->getVertexNum() - 1)));
        for (CPolygon* line : m_lines) {
            std::vector<CPolygon*> parts;
            if (line->closed()) {
                if (const ExactRegion* region = S.m_exactRegions.regionOf(*line))
                    parts = intersectConvex(*region, sides, *line);
            } else {
                line->sliceRegionByLines(cuts, parts, false);
            }
            for (CPolygon* p : parts)
                p->setViewTransform(m_scale, m_offsetX, m_offsetY);
            handle.addOutlines(parts);
        }
    }
    // 2. The drawn outlines.
    deletePolygons(S.m_handleCages);
    for (size_t h = 0; h < S.m_Handle.size(); ++h) {
        CPolygon* outline = nullptr;
        if (g_graphLayout == 5) {
            const Point2D c = S.m_ArtiGraph_V[h];
            outline = newPolygon({c + Point2D(50, 50), c + Point2D(50, -50), c + Point2D(-50, -50), c + Point2D(-50, 50)},
                                 true);
        } else {
            outline = convexHullOfPolygons(S.m_Handle[h].m_outlines);
            if (!outline)
                outline = new CPolygon();
        }
        outline->setFillColor(0, 255, 0, 64);
        outline->m_bFill = true;
        outline->setViewTransform(m_scale, m_offsetX, m_offsetY);
        S.m_handleCages.push_back(outline);
    }
    // 3. The handles' widths (layout 5): from the shape's ends to the nearest cuts.
    if (g_graphLayout == 5 && S.m_Handle.size() >= 2 && !S.m_cutLines.empty() && !S.m_cutLines[0].empty()) {
        S.m_Handle[0].m_width = static_cast<float>(S.m_cutLines[0].front()->getVertex(0)->x - m_minX);
        S.m_Handle[1].m_width = static_cast<float>(m_maxX - S.m_cutLines[0].back()->getVertex(0)->x);
    }
    std::fprintf(stderr, "done\n");
}

void CMultiPolygon::initIntersection()
{
    SynthesisContext& S = synthesis();
    std::fprintf(stderr, "initIntersection...");
    S.m_sliceHits.assign(S.m_cutLines.size(), {});
    for (size_t c = 0; c < S.m_cutLines.size(); ++c) {
        S.m_sliceHits[c].resize(S.m_cutLines[c].size());
        for (size_t k = 0; k < S.m_cutLines[c].size(); ++k) {
            const CPolygon* cut = S.m_cutLines[c][k];
            std::vector<PolygonCrossing> crossings;
            intersectSegmentWithPolygons(*cut->getVertex(0), *cut->getVertex(1), m_lines, crossings);
            for (const PolygonCrossing& x : crossings)
                S.m_sliceHits[c][k].push_back(SliceHit{x.polygon, x.point});
        }
    }
    std::fprintf(stderr, "done\n");
}

void CMultiPolygon::rankIntersectionFromTop()
{
    SynthesisContext& S = synthesis();
    std::fprintf(stderr, "rankIntersectionFromTop");
    auto recordOf = [](const std::vector<SliceHit>& hits, bool reversed) {
        CPieceCut rec;
        for (const SliceHit& h : hits)
            rec.m_points.push_back({h.point.x, h.point.y, 0.0});
        if (reversed)
            std::reverse(rec.m_points.begin(), rec.m_points.end());
        return rec;
    };
    // 1. Crossings from the cut's first vertex, equal distances in their order.
    for (size_t c = 0; c < S.m_sliceHits.size(); ++c)
        for (size_t k = 0; k < S.m_sliceHits[c].size(); ++k) {
            rankFrom(*S.m_cutLines[c][k]->getVertex(0), S.m_sliceHits[c][k]);
        }
    // 2. Two records per piece: a shared cut is listed in opposite orders on its two sides.
    for (size_t c = 0; c < S.m_Piece.size() && c < S.m_sliceHits.size(); ++c) {
        std::vector<CPiece>& pieces = S.m_Piece[c];
        for (CPiece& p : pieces)
            p.m_cutRecords.clear();
        if (pieces.size() != S.m_sliceHits[c].size() + 1)
            continue;  // pieces not formed from these cuts
        pieces.front().m_cutRecords.emplace_back();
        for (size_t k = 0; k < S.m_sliceHits[c].size(); ++k) {
            pieces[k].m_cutRecords.push_back(recordOf(S.m_sliceHits[c][k], false));
            pieces[k + 1].m_cutRecords.push_back(recordOf(S.m_sliceHits[c][k], true));
        }
        pieces.back().m_cutRecords.emplace_back();
    }
    // 3. Handles: cut 0 seen from the start, the last cut seen from the end.
    for (size_t h = 0; h < S.m_Handle.size(); ++h) {
        S.m_Handle[h].m_cutRecords.clear();
        if (h >= S.m_nodeEdges.size())
            continue;
        for (int e : S.m_nodeEdges[h]) {
            const auto& hits = S.m_sliceHits[static_cast<size_t>(e)];
            if (hits.empty()) {
                S.m_Handle[h].m_cutRecords.emplace_back();
                continue;
            }
            const bool firstNode = S.m_ArtiGraph_E[static_cast<size_t>(e)].first == static_cast<int>(h);
            S.m_Handle[h].m_cutRecords.push_back(firstNode ? recordOf(hits.front(), false) : recordOf(hits.back(), true));
        }
    }
    std::fprintf(stderr, "...done.\n");
}

void CMultiPolygon::formIndividualPieceShapes()
{
    SynthesisContext& S = synthesis();
    std::printf("forming individual shape for each piece...");
    MessageCollector messages("formIndividualPieceShapes");
    for (size_t c = 0; c < S.m_cutLines.size() && c < S.m_Piece.size(); ++c) {
        const auto& cuts = S.m_cutLines[c];
        std::vector<CPiece>& pieces = S.m_Piece[c];
        if (cuts.size() < 2 || pieces.size() != cuts.size() + 1)
            continue;  // no slice between two cuts
        const std::vector<CPolygon*> inner(cuts.begin() + 1, cuts.end() - 1);
        for (CPolygon* part : S.m_cageSubLines[c]) {
            std::vector<std::vector<CPolygon*>> groups;
            // A region cut from a line carries its exact copy: split into the bands between the
            // cuts directly, without converting or validating it again.
            const bool done = part->closed() && splitIntoBands(*part, cuts, groups);
            if (!done)
                part->sliceByLines(inner, groups, part->closed());
            for (size_t j = 1; j + 1 < pieces.size(); ++j) {
                if (j - 1 >= groups.size())
                    break;
                for (CPolygon* p : groups[j - 1])
                    p->setViewTransform(m_scale, m_offsetX, m_offsetY);
                pieces[j].addOutlines(groups[j - 1]);
            }
            for (auto& g : groups)
                deletePolygons(g);  // anything no piece took (none when the bands match)
        }
    }
    std::printf("done.\n");
}

void CMultiPolygon::resliceAndFilter()
{
    SynthesisContext& S = synthesis();
    S.m_sliceNum = static_cast<int>(S.m_slicePositions.size());
    formSliceCage();
    initIntersection();
    rankIntersectionFromTop();
    std::vector<int> dropped;
    S.m_slicePositions = keptPositions(S.m_sliceHits, S.m_slicePositions, filterLimit(*this), dropped);
    for (int n : dropped)
        std::fprintf(stderr, "we filter out %d lines.\n", n);
    S.m_sliceNum = static_cast<int>(S.m_slicePositions.size());
}

std::vector<float> stripPositionsTheFilterKeeps(CMultiPolygon& set)
{
    std::vector<float> positions = set.synthesis().m_slicePositions;
    set.computeBoundingBox();
    // The cuts of every cage as formSliceCage makes them at the strip positions (one slice
    // position per cut), with their crossings ranked as rankIntersectionFromTop ranks them.
    std::vector<std::vector<std::vector<SliceHit>>> hits;
    const auto [Sx, Ex] = stripAxisEnds(positions, set);
    const std::vector<float> widths = stripGaps(positions, static_cast<int>(positions.size()));
    for (const LayoutCage& cage : layoutCages(g_graphLayout, set)) {
        const CageCuts C = cutCage(Sx, Ex, axisDirection(cage.first, cage.second), cage.width, widths);
        std::vector<std::vector<SliceHit>>& cageHits = hits.emplace_back();
        for (const auto& [a, b] : C.cuts)
            cageHits.push_back(cutCrossings(a, b, set.m_lines));
    }
    std::vector<int> dropped;
    return keptPositions(hits, positions, filterLimit(set), dropped);
}
