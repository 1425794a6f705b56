// Pieces: construction, copies, and the analysis passes that sort a piece's outlines into
// sections and lone regions and relate the sections to the crossings of the piece's cuts.
#include "synthesis/Piece.h"

#include <algorithm>
#include <cmath>

#include "support/Messages.h"
#include "linedrawing/LineKdTree.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

const char* const kOddCrossings = " CPiece::categorize(): odd number of intersections on close polygon!!";

template <class T>
std::vector<std::vector<T>> table(int n)
{
    return std::vector<std::vector<T>>(static_cast<size_t>(std::max(n, 0)),
                                       std::vector<T>(static_cast<size_t>(std::max(n, 0))));
}

// Whether the cut record holds a crossing at p. The crossings and the vertices that the cutting
// puts on a cut come from the same exact intersections, rounded once or twice: a tolerance of a
// few thousand rounding steps of the coordinates tells them apart from other points.
bool recordHoldsPoint(const CPieceCut& record, const Point2D& p)
{
    const double tol = 1e-12 * std::max({1.0, std::fabs(p.x), std::fabs(p.y)});
    for (const auto& q : record.m_points)
        if (std::fabs(q[0] - p.x) <= tol && std::fabs(q[1] - p.y) <= tol)
            return true;
    return false;
}

}  // namespace

void resampleKeepingVertices(CPolygon& line)
{
    const int n = line.getVertexNum();
    if (n < 2)
        return;
    const auto& v = line.vertices();
    double total = 0.0;
    for (int k = 0; k + 1 < n; ++k)
        total += (*v[static_cast<size_t>(k + 1)] - *v[static_cast<size_t>(k)]).length();
    const double spacing = total / (n - 1);
    if (!(spacing > 0.0))
        return;
    std::vector<Point2D> out;
    out.push_back(*v[0]);
    for (int k = 0; k + 1 < n; ++k) {
        const Point2D p = *v[static_cast<size_t>(k)], q = *v[static_cast<size_t>(k + 1)];
        // The parts of this edge, each no longer than the spacing (a tolerance keeps an edge of
        // exactly the spacing whole).
        const double parts = std::ceil((q - p).length() / spacing - 1e-9);
        const int m = std::max(1, static_cast<int>(std::min(parts, 1e6)));
        for (int t = 1; t < m; ++t)
            out.push_back(p + (q - p) * (static_cast<double>(t) / m));
        out.push_back(q);
    }
    if (static_cast<int>(out.size()) != n)
        line.setVertexCopies(out);
}

// ==== CPieceSection ===============================================================================

CPieceSection::CPieceSection(const CPieceSection& other)
{
    copyFrom(other);
}

CPieceSection& CPieceSection::operator=(const CPieceSection& other)
{
    if (this != &other) {
        CPieceSection fresh(other);
        *this = std::move(fresh);
    }
    return *this;
}

void CPieceSection::copyFrom(const CPieceSection& other)
{
    m_outline = other.m_outline;
    m_cutNum = other.m_cutNum;
    m_onCutVertices = other.m_onCutVertices;
    m_vertexRuns = other.m_vertexRuns;
    m_subLineCrossings = other.m_subLineCrossings;
    m_cutPairs = other.m_cutPairs;
    m_runNum = other.m_runNum;
    m_screenPoints = other.m_screenPoints;
    m_crossSections = other.m_crossSections;
    m_copyMap.clear();
    m_subLines = other.m_subLines;
    for (auto& row : m_subLines)
        for (auto& cell : row)
            for (CPolygon*& line : cell) {
                if (!line)
                    continue;
                std::unique_ptr<CPolygon> c = line->clone(false);
                m_copyMap.emplace_back(line, c.get());
                line = c.get();
                m_ownedLines.push_back(std::move(c));
            }
    for (const PolygonPtr& hole : other.m_holeRefs) {
        if (!hole)
            continue;
        PolygonPtr c(hole->clone(false).release());
        m_holeRefs.push_back(c);
        m_outlineHoles.push_back(c.get());
    }
    m_subLineEnds = other.m_subLineEnds;
    for (auto& ends : m_subLineEnds)
        for (SubLineEnd& e : ends)
            e.line = copiedLine(e.line);
}

CPolygon* CPieceSection::copiedLine(const CPolygon* old) const
{
    for (const auto& [from, to] : m_copyMap)
        if (from == old)
            return to;
    return nullptr;
}

void CPieceSection::init(CPolygon* outline, int cutNum)
{
    m_outline = outline;
    m_cutNum = cutNum;
    m_onCutVertices.assign(static_cast<size_t>(cutNum), {});
    m_vertexRuns = table<std::vector<std::pair<int, int>>>(cutNum);
    m_subLines = table<std::vector<CPolygon*>>(cutNum);
    m_subLineCrossings = table<std::vector<std::pair<int, int>>>(cutNum);
    m_cutPairs.clear();
    m_runNum = 0;
    m_screenPoints.assign(static_cast<size_t>(outline ? outline->getVertexNum() : 0), PointF());
    m_holeRefs.clear();
    m_outlineHoles.clear();
    if (outline)
        for (const PolygonPtr& hole : outline->m_holes)
            if (hole) {
                m_holeRefs.push_back(hole);
                m_outlineHoles.push_back(hole.get());
            }
    m_subLineEnds.clear();
    m_crossSections.clear();
    m_ownedLines.clear();
    m_copyMap.clear();
}

void CPieceSection::extractSubLines()
{
    m_ownedLines.clear();
    for (auto& row : m_subLines)
        for (auto& cell : row)
            cell.clear();
    if (!m_outline)
        return;
    for (int a = 0; a < m_cutNum; ++a)
        for (int b = 0; b < m_cutNum; ++b)
            for (const auto& [s, e] : m_vertexRuns[static_cast<size_t>(a)][static_cast<size_t>(b)]) {
                std::unique_ptr<CPolygon> line = m_outline->subLine(s, e);
                if (!line)
                    continue;
                // "resample": every vertex of the outline stays (a uniform resampling would move
                // the corners onto the middle of edges), and vertices are added so that no edge is
                // longer than the uniform spacing of the line's own vertex count; the deformation
                // then bends long straight edges smoothly.
                if (g_resample)
                    resampleKeepingVertices(*line);
                line->setViewTransform(m_outline->m_scale, m_outline->m_offsetX, m_outline->m_offsetY);
                // Drawn like the outline it was cut from; its end directions serve the joins.
                line->copyStyle(*m_outline);
                line->computeEndDirections();
                m_subLines[static_cast<size_t>(a)][static_cast<size_t>(b)].push_back(line.get());
                m_ownedLines.push_back(std::move(line));
            }
}

bool CPieceSection::isFreeVertex(int v) const
{
    if (!m_outline || m_outline->closed())
        return false;
    for (const auto& list : m_onCutVertices)
        if (std::find(list.begin(), list.end(), v) != list.end())
            return false;
    return true;
}

std::vector<CPolygon*> CPieceSection::orderedSubLines() const
{
    std::vector<CPolygon*> out;
    for (const auto& [a, b] : m_cutPairs)
        for (CPolygon* line : m_subLines[static_cast<size_t>(a)][static_cast<size_t>(b)])
            out.push_back(line);
    return out;
}

void CPieceSection::reinitDeformation()
{
    for (CPolygon* line : orderedSubLines()) {
        line->m_localFramesReady = false;
        line->m_frameSystemReady = false;
        line->LocalFrameDeform_init();
    }
}

void CPieceSection::refreshScreenPoints()
{
    m_screenPoints.clear();
    for (CPolygon* line : orderedSubLines()) {
        const int n = line->getVertexNum();
        for (int k = 0; k < n; ++k)
            m_screenPoints.push_back(k < static_cast<int>(line->m_screenPts.size()) ? line->m_screenPts[static_cast<size_t>(k)]
                                                                                      : line->worldToScreen(*line->vertexAt(k)));
    }
}

void CPieceSection::translateHoles(double dx, double dy)
{
    for (CPolygon* hole : m_outlineHoles)
        hole->translate(dx, dy);
}

void CPieceSection::drawOutlines(gdi::Graphics& g) const
{
    for (const CPolygon* line : orderedSubLines())
        line->drawOutline(g);
    for (const CPolygon* hole : m_outlineHoles)
        hole->drawOutline(g);
}

void CPieceSection::holesTo3D(const double frame[6], float ox, float oy, double cx, double cy, double cz)
{
    for (CPolygon* hole : m_outlineHoles)
        hole->to3DFramePointsOffset(frame, ox, oy, cx, cy, cz);
}

// ==== CPiece: construction and copies =============================================================

CPolygon* CPiece::own(std::unique_ptr<CPolygon> p)
{
    CPolygon* raw = p.get();
    if (p)
        m_owned.push_back(std::move(p));
    return raw;
}

void CPiece::addOutline(std::unique_ptr<CPolygon> outline)
{
    if (outline)
        m_outlines.push_back(own(std::move(outline)));
}

void CPiece::addOutlines(std::vector<CPolygon*>& adopted)
{
    for (CPolygon* p : adopted)
        addOutline(std::unique_ptr<CPolygon>(p));
    adopted.clear();
}

void CPiece::addCut(std::unique_ptr<CPolygon> cut)
{
    m_cuts.push_back(own(std::move(cut)));
}

CPiece::CPiece(const CPiece& other)
    : m_width(other.m_width),
      m_cutNum(other.m_cutNum),
      m_sections(other.m_sections),
      m_cutRecords(other.m_cutRecords),
      m_savedVertices(other.m_savedVertices),
      m_endMaps(other.m_endMaps),
      m_broken(other.m_broken),
      m_crossSectionOwner(other.m_crossSectionOwner),
      m_endGroups(other.m_endGroups),
      m_endSections(other.m_endSections),
      m_otherEndCrossSections(other.m_otherEndCrossSections)
{
    m_refPoint[0] = other.m_refPoint[0];
    m_refPoint[1] = other.m_refPoint[1];
    std::vector<std::pair<const CPolygon*, CPolygon*>> outlineMap;
    for (const CPolygon* p : other.m_outlines) {
        CPolygon* c = own(p->clone(false));
        outlineMap.emplace_back(p, c);
        m_outlines.push_back(c);
    }
    auto mapped = [&](const CPolygon* p) -> CPolygon* {
        for (const auto& [from, to] : outlineMap)
            if (from == p)
                return to;
        return nullptr;
    };
    for (const CPolygon* p : other.m_loneRegions) {
        CPolygon* c = mapped(p);
        m_loneRegions.push_back(c ? c : own(p->clone(false)));
    }
    for (CPieceSection& s : m_sections)
        if (CPolygon* c = mapped(s.m_outline))
            s.m_outline = c;
    for (const CPolygon* cut : other.m_cuts)
        m_cuts.push_back(cut ? own(cut->clone(false)) : nullptr);
    remapEndMaps();
    rebuildDrawables();
}

CPiece& CPiece::operator=(const CPiece& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

void CPiece::copyFrom(const CPiece& other)
{
    if (this == &other)
        return;
    // Lone regions this piece cloned earlier go; lone regions that are its own outlines stay.
    std::vector<CPolygon*> keep;
    for (CPolygon* p : m_loneRegions)
        if (std::find(m_outlines.begin(), m_outlines.end(), p) != m_outlines.end())
            keep.push_back(p);
    m_owned.erase(std::remove_if(m_owned.begin(), m_owned.end(),
                                 [&](const std::unique_ptr<CPolygon>& p) {
                                     return std::find(m_loneRegions.begin(), m_loneRegions.end(), p.get()) !=
                                                m_loneRegions.end() &&
                                            std::find(keep.begin(), keep.end(), p.get()) == keep.end();
                                 }),
                  m_owned.end());
    m_loneRegions.clear();
    for (const CPolygon* p : other.m_loneRegions)
        m_loneRegions.push_back(own(p->clone(false)));
    m_sections = other.m_sections;
    m_endMaps = other.m_endMaps;
    remapEndMaps();
    m_cutNum = other.m_cutNum;
    m_cutRecords = other.m_cutRecords;
    rebuildDrawables();
}

void CPiece::remapEndMaps()
{
    for (auto& map : m_endMaps)
        for (auto& [key, end] : map) {
            (void)key;
            if (end.section >= 0 && end.section < static_cast<int>(m_sections.size()))
                end.line = m_sections[static_cast<size_t>(end.section)].copiedLine(end.line);
            else
                end.line = nullptr;
        }
}

void CPiece::releasePolygons()
{
    m_sections.clear();
    m_outlines.clear();
    m_loneRegions.clear();
    m_drawables.clear();
    m_cuts.clear();
    m_endMaps.clear();
    m_savedVertices.clear();
    m_owned.clear();
}

// ==== The analysis ================================================================================

void CPiece::categorize()
{
    m_cutNum = static_cast<int>(m_cuts.size());
    const int n = m_cutNum;
    m_sections.clear();
    m_loneRegions.clear();
    for (CPolygon* P : m_outlines) {
        std::vector<std::vector<int>> lists(static_cast<size_t>(n));
        bool any = false;
        for (int c = 0; c < n; ++c) {
            const CPolygon* cut = m_cuts[static_cast<size_t>(c)];
            if (!cut || cut->getVertexNum() < 2)
                continue;
            std::vector<int>& v = lists[static_cast<size_t>(c)];
            P->projectOntoChord(*cut, v);
            // An open line lies on a cut only where it crosses it: an end of the line on the cut,
            // or a vertex where it touches the cut and turns back, is no crossing of the cut's
            // record (the line has no part on the other side to join there). Such a vertex stays
            // an ordinary vertex of the line: a free end, or a point inside a run.
            if (!P->closed() && static_cast<size_t>(c) < m_cutRecords.size()) {
                const CPieceCut& record = m_cutRecords[static_cast<size_t>(c)];
                v.erase(std::remove_if(v.begin(), v.end(),
                                       [&](int k) { return !recordHoldsPoint(record, *P->getVertex(k)); }),
                        v.end());
            }
            std::sort(v.begin(), v.end());  // vertex order along the outline
            if (!v.empty())
                any = true;
            // An open line ends on a cut as often as it likes; only a closed outline must cross
            // each cut line an even number of times.
            if (P->closed() && v.size() % 2 == 1)
                showErrorMessage("%s", kOddCrossings);
        }
        if (n > 0 && any) {
            CPieceSection s;
            s.init(P, n);
            s.m_onCutVertices = std::move(lists);
            m_sections.push_back(std::move(s));
        } else {
            m_loneRegions.push_back(P);
        }
    }
}

namespace {

// The cuts a vertex lies on, from the sections' on-cut lists.
std::vector<std::vector<int>> cutsOfVertices(const CPieceSection& s, int vertexNum)
{
    std::vector<std::vector<int>> cuts(static_cast<size_t>(vertexNum));
    for (int c = 0; c < s.m_cutNum; ++c)
        for (int v : s.m_onCutVertices[static_cast<size_t>(c)])
            if (v >= 0 && v < vertexNum)
                cuts[static_cast<size_t>(v)].push_back(c);
    return cuts;
}

int sharedCut(const std::vector<int>& a, const std::vector<int>& b)
{
    for (int c : a)
        if (std::find(b.begin(), b.end(), c) != b.end())
            return c;
    return -1;
}

}  // namespace

void CPiece::analyzeSections()
{
    for (CPieceSection& s : m_sections) {
        const int n = s.m_cutNum;
        for (auto& row : s.m_vertexRuns)
            for (auto& cell : row)
                cell.clear();
        s.m_cutPairs.clear();
        s.m_runNum = 0;
        const CPolygon* P = s.m_outline;
        const int nv = P ? P->getVertexNum() : 0;
        if (nv < 2)
            continue;
        // The outline splits at its on-cut vertices into arcs. An arc of one edge between two
        // vertices on the same cut runs along that cut; every other arc is a run of the shape's
        // boundary from the cut of its first vertex to the cut of its last one. Walking the outline
        // itself (rather than pairing on-cut vertices by their rank) gives the same runs whatever
        // vertex the outline starts at.
        const auto cuts = cutsOfVertices(s, nv);
        std::vector<int> onCut;
        for (int v = 0; v < nv; ++v)
            if (!cuts[static_cast<size_t>(v)].empty())
                onCut.push_back(v);
        const bool closed = P->closed();
        const int arcs = closed ? static_cast<int>(onCut.size()) : static_cast<int>(onCut.size()) - 1;
        for (int k = 0; k < arcs; ++k) {
            const int p = onCut[static_cast<size_t>(k)];
            const int q = onCut[(static_cast<size_t>(k) + 1) % onCut.size()];
            const int edges = q > p ? q - p : q + nv - p;
            if (closed && onCut.size() == 1)
                break;  // a single touching vertex bounds no run
            const auto& cp = cuts[static_cast<size_t>(p)];
            const auto& cq = cuts[static_cast<size_t>(q)];
            if (edges == 1 && sharedCut(cp, cq) >= 0)
                continue;  // along a cut
            const int a = cp.front(), b = cq.front();
            s.m_vertexRuns[static_cast<size_t>(a)][static_cast<size_t>(b)].emplace_back(p, q);
            ++s.m_runNum;
        }
        // An open line also runs from its first vertex to its first on-cut vertex and from its
        // last on-cut vertex to its last vertex; when those end vertices are free (on no cut), the
        // runs are kept under the cut of their other end, as (c, c).
        if (!closed && !onCut.empty()) {
            const int first = onCut.front(), last = onCut.back();
            if (first > 0) {
                const int c = cuts[static_cast<size_t>(first)].front();
                s.m_vertexRuns[static_cast<size_t>(c)][static_cast<size_t>(c)].emplace_back(0, first);
                ++s.m_runNum;
            }
            if (last < nv - 1) {
                const int c = cuts[static_cast<size_t>(last)].front();
                s.m_vertexRuns[static_cast<size_t>(c)][static_cast<size_t>(c)].emplace_back(last, nv - 1);
                ++s.m_runNum;
            }
        }
        // The pairs: for every cut that the outline touches, in order, (c, c) when it has runs,
        // then (c, next touched cut), then any other pair from c with runs.
        std::vector<int> C;
        for (int c = 0; c < n; ++c)
            if (!s.m_onCutVertices[static_cast<size_t>(c)].empty())
                C.push_back(c);
        auto hasRuns = [&](int a, int b) {
            return !s.m_vertexRuns[static_cast<size_t>(a)][static_cast<size_t>(b)].empty();
        };
        auto addPair = [&](int a, int b) {
            if (std::find(s.m_cutPairs.begin(), s.m_cutPairs.end(), std::make_pair(a, b)) == s.m_cutPairs.end())
                s.m_cutPairs.emplace_back(a, b);
        };
        for (size_t k = 0; k < C.size(); ++k) {
            const int c = C[k];
            if (hasRuns(c, c))
                addPair(c, c);
            if (C.size() > 1) {
                const int next = C[(k + 1) % C.size()];
                if (hasRuns(c, next))
                    addPair(c, next);
            }
            for (int d : C)
                if (d != c && hasRuns(c, d))
                    addPair(c, d);
        }
        s.extractSubLines();
    }
    rebuildDrawables();
}

void CPiece::linkSectionsToCuts()
{
    const int n = m_cutNum;
    // 1. One tree per end whose record has points.
    std::vector<std::unique_ptr<LineKdTree>> trees(static_cast<size_t>(n));
    m_cutRecords.resize(static_cast<size_t>(std::max(n, static_cast<int>(m_cutRecords.size()))));
    for (int j = 0; j < n; ++j) {
        const CPieceCut& rec = m_cutRecords[static_cast<size_t>(j)];
        if (rec.m_points.empty())
            continue;
        std::vector<Point2D> pts;
        for (const auto& p : rec.m_points)
            pts.emplace_back(p[0], p[1]);
        trees[static_cast<size_t>(j)] = std::make_unique<LineKdTree>(pts);
    }
    auto nearest = [&](int end, const Point2D* p) {
        const LineKdTree* tree = trees[static_cast<size_t>(end)].get();
        if (!tree || !p)
            return -1;  // no crossing recorded at this end
        int idx = -1;
        double d = 0.0;
        return tree->kSearch(p->x, p->y, 1, &idx, &d) == 1 ? idx : -1;
    };
    auto lastCrossing = [&](int end) { return static_cast<int>(m_cutRecords[static_cast<size_t>(end)].m_points.size()) - 1; };

    // 2.-4. Crossings of every sub-line; sub-line ends and cross-sections per cut.
    for (size_t si = 0; si < m_sections.size(); ++si) {
        CPieceSection& s = m_sections[si];
        for (auto& row : s.m_subLineCrossings)
            for (auto& cell : row)
                cell.clear();
        s.m_subLineEnds.assign(static_cast<size_t>(n), {});
        s.m_crossSections.assign(static_cast<size_t>(n), {});
        for (const auto& [a, b] : s.m_cutPairs) {
            auto& lines = s.m_subLines[static_cast<size_t>(a)][static_cast<size_t>(b)];
            auto& crossings = s.m_subLineCrossings[static_cast<size_t>(a)][static_cast<size_t>(b)];
            const auto& runs = s.m_vertexRuns[static_cast<size_t>(a)][static_cast<size_t>(b)];
            for (size_t i = 0; i < lines.size(); ++i) {
                CPolygon* line = lines[i];
                // A free end (an open line's end vertex on no cut) meets no crossing and has no
                // entry at any cut; the entry of the other end names no other cut.
                const bool freeStart = i < runs.size() && s.isFreeVertex(runs[i].first);
                const bool freeEnd = i < runs.size() && s.isFreeVertex(runs[i].second);
                const int ia = freeStart ? -1 : nearest(a, line->firstVertex());
                const int ib = freeEnd ? -1 : nearest(b, line->lastVertex());
                crossings.emplace_back(ia, ib);
                line->m_solid = ia == 0 || ib == 0 || (ia >= 0 && ia == lastCrossing(a)) ||
                                (ib >= 0 && ib == lastCrossing(b));
                if (!freeStart)
                    s.m_subLineEnds[static_cast<size_t>(a)].push_back(SubLineEnd{
                        ia, true, static_cast<int>(si), static_cast<int>(i), freeEnd ? -1 : b, ib, line});
                if (!freeEnd)
                    s.m_subLineEnds[static_cast<size_t>(b)].push_back(SubLineEnd{
                        ib, false, static_cast<int>(si), static_cast<int>(i), freeStart ? -1 : a, ia, line});
                if (ia >= 0)
                    s.m_crossSections[static_cast<size_t>(a)].push_back(ia / 2);
                else if (ib >= 0)
                    s.m_crossSections[static_cast<size_t>(b)].push_back(ib / 2);
            }
        }
    }

    // 5. Per-end tables.
    m_crossSectionOwner.assign(static_cast<size_t>(n), {});
    for (int j = 0; j < n; ++j)
        m_crossSectionOwner[static_cast<size_t>(j)].assign(
            static_cast<size_t>(m_cutRecords[static_cast<size_t>(j)].crossSectionNum()), -1);
    for (size_t si = 0; si < m_sections.size(); ++si)
        for (int j = 0; j < n; ++j) {
            auto& owner = m_crossSectionOwner[static_cast<size_t>(j)];
            for (int k : m_sections[si].m_crossSections[static_cast<size_t>(j)])
                if (k >= 0 && k < static_cast<int>(owner.size()))
                    owner[static_cast<size_t>(k)] = static_cast<int>(si);
        }
    if (n == 2)
        std::reverse(m_crossSectionOwner[0].begin(), m_crossSectionOwner[0].end());
    m_endGroups.assign(static_cast<size_t>(n), {});
    m_endSections.assign(static_cast<size_t>(n), {});
    for (int j = 0; j < n; ++j) {
        const auto& owner = m_crossSectionOwner[static_cast<size_t>(j)];
        for (int s : owner)
            if (s >= 0)
                m_endSections[static_cast<size_t>(j)].insert(s);
        for (int s : m_endSections[static_cast<size_t>(j)]) {
            EndGroup g;
            g.section = s;
            for (size_t k = 0; k < owner.size(); ++k)
                if (owner[k] == s)
                    g.crossSections.push_back(static_cast<int>(k));
            m_endGroups[static_cast<size_t>(j)].push_back(std::move(g));
        }
    }
    // The end-0 lists count from the top, like the end-1 lists.
    if (n > 0) {
        const int c0 = m_cutRecords[0].crossSectionNum();
        for (CPieceSection& s : m_sections) {
            for (int& k : s.m_crossSections[0])
                k = c0 - 1 - k;
            std::sort(s.m_crossSections[0].begin(), s.m_crossSections[0].end());
        }
    }

    // 6. The cross-sections of the same section at the other end (ends 0 and 1).
    m_otherEndCrossSections.assign(static_cast<size_t>(n), {});
    if (n >= 2)
        for (int i = 0; i < 2; ++i) {
            const auto& owner = m_crossSectionOwner[static_cast<size_t>(i)];
            auto& other = m_otherEndCrossSections[static_cast<size_t>(i)];
            other.assign(owner.size(), {});
            for (size_t k = 0; k < owner.size(); ++k)
                if (owner[k] >= 0)
                    other[k] = m_sections[static_cast<size_t>(owner[k])].m_crossSections[static_cast<size_t>(1 - i)];
        }

    // 7. Per-end maps by crossing index (equal keys keep their insertion order).
    m_endMaps.assign(static_cast<size_t>(n), {});
    for (const CPieceSection& s : m_sections)
        for (int j = 0; j < n; ++j)
            for (const SubLineEnd& e : s.m_subLineEnds[static_cast<size_t>(j)])
                m_endMaps[static_cast<size_t>(j)].emplace(e.crossing, e);

    // 8. Frames at the crossings, from the sub-lines' end frames.
    for (int j = 0; j < n; ++j) {
        CPieceCut& rec = m_cutRecords[static_cast<size_t>(j)];
        rec.m_frames.resize(rec.m_points.size(), LocalFrame{});
    }
    for (CPieceSection& s : m_sections)
        for (const auto& [a, b] : s.m_cutPairs) {
            const auto& lines = s.m_subLines[static_cast<size_t>(a)][static_cast<size_t>(b)];
            const auto& crossings = s.m_subLineCrossings[static_cast<size_t>(a)][static_cast<size_t>(b)];
            for (size_t i = 0; i < lines.size(); ++i) {
                CPolygon* line = lines[i];
                line->m_localFramesReady = false;
                line->initLocalFrames();
                if (line->m_localFrames.empty())
                    continue;
                const auto [ia, ib] = crossings[i];
                auto& fa = m_cutRecords[static_cast<size_t>(a)].m_frames;
                auto& fb = m_cutRecords[static_cast<size_t>(b)].m_frames;
                if (ia >= 0 && ia < static_cast<int>(fa.size()))
                    fa[static_cast<size_t>(ia)] = line->m_localFrames.front();
                if (ib >= 0 && ib < static_cast<int>(fb.size()))
                    fb[static_cast<size_t>(ib)] = line->m_localFrames.back();
            }
        }
    // 9. The trees go with `trees`.
}

void CPiece::updateBroken()
{
    bool through = false;
    for (const CPieceSection& s : m_sections)
        for (const auto& [a, b] : s.m_cutPairs)
            if (a != b)
                through = true;
    m_broken = through ? 0 : 1;
}

void CPiece::saveDrawableVertices()
{
    m_savedVertices.clear();
    for (const CPolygon* d : m_drawables) {
        std::vector<Point2D> v;
        v.reserve(d->vertices().size());
        for (const Point2D* p : d->vertices())
            v.push_back(*p);
        m_savedVertices.push_back(std::move(v));
    }
}

void CPiece::analyze()
{
    categorize();
    analyzeSections();
    linkSectionsToCuts();
    updateBroken();
    saveDrawableVertices();
}

// ==== Drawables ===================================================================================

void CPiece::rebuildDrawables()
{
    m_drawables = m_loneRegions;
    for (const CPieceSection& s : m_sections) {
        for (CPolygon* line : s.orderedSubLines())
            m_drawables.push_back(line);
        for (CPolygon* hole : s.m_outlineHoles)
            m_drawables.push_back(hole);
    }
}

void CPiece::restoreDrawables()
{
    const size_t n = std::min(m_drawables.size(), m_savedVertices.size());
    for (size_t i = 0; i < n; ++i) {
        CPolygon* d = m_drawables[i];
        const auto& saved = m_savedVertices[i];
        if (saved.size() != d->vertices().size())
            continue;  // the drawable changed its vertex count: nothing to restore into
        for (size_t k = 0; k < saved.size(); ++k)
            *d->vertices()[k] = saved[k];
        d->update(false);
    }
}

void CPiece::reinitSectionDeformation()
{
    for (CPieceSection& s : m_sections)
        s.reinitDeformation();
}

void CPiece::setViewTransform(float scale, float dx, float dy)
{
    for (CPolygon* d : m_drawables)
        d->setViewTransform(scale, dx, dy);
    for (CPolygon* cut : m_cuts)
        if (cut)
            cut->setViewTransform(scale, dx, dy);
    for (CPieceSection& s : m_sections)
        s.refreshScreenPoints();
}

void CPiece::translate(double dx, double dy)
{
    for (CPolygon* d : m_drawables)
        d->translate(dx, dy);
}

void CPiece::writeOutlines(FILE* f) const
{
    if (!f)
        return;
    for (const CPolygon* p : m_outlines) {
        const std::string text = p->recordText();
        std::fwrite(text.data(), 1, text.size(), f);
    }
}

void CPiece::writeOutlinesAndSections(FILE* f) const
{
    if (!f)
        return;
    auto write = [f](const CPolygon* p) {
        const std::string text = p->recordText();
        std::fwrite(text.data(), 1, text.size(), f);
    };
    for (const CPolygon* p : m_loneRegions)
        write(p);
    // One record per drawable: the section holes too, so that a count of the drawables is the
    // count of the records.
    for (const CPieceSection& s : m_sections) {
        for (const CPolygon* line : s.orderedSubLines())
            write(line);
        for (const CPolygon* hole : s.m_outlineHoles)
            write(hole);
    }
}

void CPiece::draw3D() const
{
    for (const CPieceSection& s : m_sections) {
        for (const CPolygon* line : s.orderedSubLines())
            line->draw3DGL();
        for (const CPolygon* hole : s.m_outlineHoles)
            hole->draw3DGL();
    }
    for (const CPolygon* p : m_loneRegions)
        p->draw3DGL();
}

// ==== Free helpers ================================================================================

void rotatePolygons(const std::vector<CPolygon*>& polygons, float angle, float cx, float cy)
{
    for (CPolygon* p : polygons)
        if (p)
            p->rotate(angle, cx, cy);
}

void rotateAboutCentre(std::vector<std::array<double, 3>>& points, double cx, double cy, double z, float angle)
{
    // The rotation is built from the single-precision sine and cosine.
    const double s = static_cast<double>(std::sin(angle)), c = static_cast<double>(std::cos(angle));
    for (auto& p : points) {
        const double x = p[0] - cx, y = p[1] - cy;
        p[0] = cx + c * x - s * y;
        p[1] = cy + s * x + c * y;
        p[2] = z;
    }
}
