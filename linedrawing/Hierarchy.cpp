// The line-node graph and the multi-scale simplification hierarchy: pairs that pass the group
// tests at a scale are joined by edges weighted by their merge cost, and the cheapest edge is
// collapsed (its lines merged) until no edge is left.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <set>

#include "support/Messages.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/LineNodeGraph.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SpanningTree.h"

// Graph over positions in the current line list, not line indices. buildLineNodeGraph rebuilds it
// and collapseLineNodeGraph grows it. The two lists hold the initial edge pairs and weights, and
// the weights list also gains the weights added during collapse.
LineNodeGraph g_lineNodeGraph;
std::vector<std::pair<int, int>> g_lineGraphEdges;
std::vector<float> g_lineGraphWeights;
// Merge forest indexed by line index: node i names line i and, for a merged line, the two lines it
// came from.
std::vector<LineNode> g_lineNodes;

namespace {

// Ceiling for a usable merge cost, and the starting best in the searches over costs and squared
// distances.
constexpr float kNoCost = 1e7f;

// Only a finite cost below the ceiling can ever be chosen; any other edge would stay in the
// graph forever, so it is not added.
bool usableCost(float w)
{
    return std::isfinite(w) && w < kNoCost;
}

}  // namespace

// Empties every shared graph, list and forest, so the next build starts from nothing.
void resetLineAnalysisState()
{
    g_lineNodeGraph = LineNodeGraph();
    g_lineGraphEdges.clear();
    g_lineGraphWeights.clear();
    g_lineNodes.clear();
    g_cyclePath.clear();
}

// Prints the vertex and edge counts; verbose also lists each vertex and each edge with its weight.
void checkGraph(bool verbose)
{
    std::printf("\n\t**CHECKING GRAPH**\n");
    std::printf("num of vertices = %d :\n", static_cast<int>(boost::num_vertices(g_lineNodeGraph)));
    if (verbose)
        for (std::size_t v = 0; v < boost::num_vertices(g_lineNodeGraph); ++v)
            std::printf("%d, ", static_cast<int>(v));
    std::printf("\nnum of edges = %d :\n", static_cast<int>(boost::num_edges(g_lineNodeGraph)));
    if (verbose) {
        auto weights = boost::get(boost::edge_weight, g_lineNodeGraph);
        for (auto [it, end] = boost::edges(g_lineNodeGraph); it != end; ++it)
            std::printf("(%d,%d)=%g, ", static_cast<int>(boost::source(*it, g_lineNodeGraph)),
                        static_cast<int>(boost::target(*it, g_lineNodeGraph)), static_cast<double>(weights[*it]));
    }
    std::printf("\n\t**CHECKING END**\n");
}

void CMultiPolygon::initLineGraphNodes()
{
    // A ready forest no larger than the line list is kept, and a shorter one is padded later by
    // collapseLineNodeGraph. Otherwise every line gets a leaf node naming itself.
    if (m_nodesReady && g_lineNodes.size() <= m_lines.size())
        return;
    g_lineNodes.assign(m_lines.size(), LineNode());
    for (std::size_t i = 0; i < g_lineNodes.size(); ++i)
        g_lineNodes[i].line = static_cast<int>(i);
    m_nodesReady = true;
}

// Cost of joining a and b. For each selected vertex of a, it finds the squared distance to the
// nearest point of the polyline through b's selected vertices. The largest of these is
// square-rooted, then m_mergeWeight times angleBetweenLines is added. A missing line gives NaN,
// which usableCost rejects.
float CMultiPolygon::pairMergeCost(int a, int b, int /*unused*/)
{
    const CPolygon* A = getLine(a);
    const CPolygon* B = getLine(b);
    if (!A || !B)
        return std::nanf("");
    const std::vector<int>& za = A->m_selectedVertices;
    const std::vector<int>& zb = B->m_selectedVertices;
    double worst = -1.0;
    for (int ia : za) {
        const Point2D* v = A->getVertex(ia);
        if (!v)
            continue;
        double best = kNoCost;
        for (std::size_t k = 0; k + 1 < zb.size(); ++k) {
            const Point2D* p = B->getVertex(zb[k]);
            const Point2D* q = B->getVertex(zb[k + 1]);
            if (!p || !q)
                continue;
            const Point2D d = *q - *p;
            const double len2 = d.squaredLength();
            // Projects v onto segment pq, clamped to its ends. With p = (0,0) and q = (2,0), v =
            // (1,1) gives t = 0.5, foot (1,0) and squared distance 1. v = (3,1) gives t = 1.5,
            // clamped to 1, foot (2,0) and distance 2. A zero-length segment projects onto p.
            double t = len2 > 0.0 ? (*v - *p).dot(d) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const Point2D foot = *p + d * t;
            best = std::min(best, v->squaredDistance(foot));
        }
        if (best > worst)
            worst = best;
    }
    // With no usable vertex in a, or fewer than two in b, the distance term becomes sqrt(1e7),
    // about 3162, before the angle term is added.
    if (worst < 0.0)
        worst = kNoCost;
    const float cost =
        static_cast<float>(std::sqrt(worst) + static_cast<double>(m_mergeWeight) * angleBetweenLines(a, b));
    return cost;
}

// Builds the graph over positions 0 to n-1 of lines. A pair gets an edge weighted by pairMergeCost
// when its segment-distance entry is at most 1.05 × dist, testLinePair accepts it, and the cost is
// usable.
void CMultiPolygon::buildLineNodeGraph(float dist, const std::vector<int>& lines)
{
    buildSearchTrees(false);
    initLineGraphNodes();
    const int n = static_cast<int>(lines.size());
    buildSegmentDistanceMatrix(&lines, false);
    const float t = 1.05f * dist;
    g_lineGraphEdges.clear();
    g_lineGraphWeights.clear();
    for (int p = 0; p < n; ++p) {
        for (int q = p + 1; q < n; ++q) {
            const int pos = PositionInPairDistanceMatrix(p, q, n);
            // The negated comparison also skips a NaN matrix entry.
            if (pos < 0 || pos >= static_cast<int>(m_segDistMat.size()) ||
                !(m_segDistMat[static_cast<size_t>(pos)] <= t))
                continue;
            const int lp = lines[static_cast<size_t>(p)], lq = lines[static_cast<size_t>(q)];
            if (!testLinePair(lp, lq, dist, false))
                continue;
            computeLineCoverage(lp, lq, dist, false);
            const float w = pairMergeCost(lp, lq);
            if (!usableCost(w))
                continue;
            g_lineGraphEdges.emplace_back(p, q);
            g_lineGraphWeights.push_back(w);
        }
    }
    g_lineNodeGraph = LineNodeGraph(static_cast<std::size_t>(n));
    for (std::size_t e = 0; e < g_lineGraphEdges.size(); ++e)
        boost::add_edge(static_cast<std::size_t>(g_lineGraphEdges[e].first),
                        static_cast<std::size_t>(g_lineGraphEdges[e].second), g_lineGraphWeights[e], g_lineNodeGraph);
    std::printf("Line Node Graph's initiated. it has %d edges.\n", static_cast<int>(g_lineGraphEdges.size()));
}

// Merges the lines at the ends of the cheapest edge again and again until no edge is left; ties go
// to the first edge met. L maps each graph vertex to its line and grows by one per merge.
// m_levelWork ends holding the lines not merged into any later line.
void CMultiPolygon::collapseLineNodeGraph(float scale, std::vector<int>& L)
{
    // Every line has its node, also lines added since the forest was made.
    while (g_lineNodes.size() < m_lines.size()) {
        LineNode node;
        node.line = static_cast<int>(g_lineNodes.size());
        g_lineNodes.push_back(node);
    }
    m_levelWork.assign(L.begin(), L.end());
    auto weights = boost::get(boost::edge_weight, g_lineNodeGraph);
    while (boost::num_edges(g_lineNodeGraph) > 0) {
        float best = kNoCost;
        bool found = false;
        std::size_t p = 0, q = 0;
        for (auto [it, end] = boost::edges(g_lineNodeGraph); it != end; ++it) {
            if (weights[*it] < best) {
                best = weights[*it];
                p = boost::source(*it, g_lineNodeGraph);
                q = boost::target(*it, g_lineNodeGraph);
                found = true;
            }
        }
        if (!found)
            break;  // only unusable weights left (never added, but never loop on one)
        const int a = L[p], b = L[q];
        // A pair that will not merge loses its edge, so it is never tried again.
        if (!mergeLinePair(a, b, scale, false)) {
            boost::remove_edge(p, q, g_lineNodeGraph);
            continue;
        }
        const int c = getLineNum() - 1;
        std::set<std::size_t> neighbours;
        for (std::size_t v : {p, q})
            for (auto [it, end] = boost::adjacent_vertices(v, g_lineNodeGraph); it != end; ++it)
                if (*it != p && *it != q)
                    neighbours.insert(*it);
        const std::size_t r = boost::num_vertices(g_lineNodeGraph);
        L.push_back(c);

        LineNode node;
        node.line = c;
        node.children = {a, b};
        // The forest is cut or padded with leaves, so the merged line's node lands at index c.
        if (g_lineNodes.size() > static_cast<std::size_t>(c))
            g_lineNodes.resize(static_cast<std::size_t>(c));
        while (g_lineNodes.size() < static_cast<std::size_t>(c)) {
            LineNode filler;
            filler.line = static_cast<int>(g_lineNodes.size());
            g_lineNodes.push_back(filler);
        }
        g_lineNodes.push_back(node);

        bool added = false;
        for (std::size_t v : neighbours) {
            const int lv = L[v];
            if (!testLinePair(c, lv, scale, false))
                continue;
            computeLineCoverage(c, lv, scale, false);
            const float w = pairMergeCost(c, lv);
            if (!usableCost(w))
                continue;
            boost::add_edge(r, v, w, g_lineNodeGraph);
            g_lineGraphWeights.push_back(w);
            added = true;
        }
        // Without any new edge, add_vertex still creates vertex r, so the vertex count keeps pace
        // with L.
        if (!added)
            boost::add_vertex(g_lineNodeGraph);
        // p and q lose all their edges but remain as isolated vertices, so vertex numbers and L
        // stay aligned. New edges reach only r, so a merged pair is never picked again.
        boost::clear_vertex(p, g_lineNodeGraph);
        boost::clear_vertex(q, g_lineNodeGraph);
        m_levelWork.remove(a);
        m_levelWork.remove(b);
        m_levelWork.push_back(c);
    }
}

// Simplifies the lines at the given scale. It picks the starting lines, builds and collapses the
// graph, and stores the survivors as m_topLevelLines. It then rebuilds the groups from the merge
// forest. A non-positive or NaN scale does nothing.
void CMultiPolygon::buildClusterHierarchy(float scale, int /*unused1*/, bool progressive, int /*unused2*/)
{
    if (!(scale > 0.0f))
        return;
    if (m_maxLineLen == 0.0f)
        computeLineLengthRange(false);
    if (m_maxEdgeLen == 0.0f)
        computeEdgeLengthRange(false);
    std::printf("\n----Cluster Begin: scale=%g", static_cast<double>(scale));
    if (m_fitMerged)
        std::printf(" fit polygon, ");

    std::vector<int> L;
    if (progressive) {
        std::printf(" Progressively. \n");
        if (!m_topLevelLines.empty()) {
            const LineLevel* below = nullptr;
            // Levels are kept in ascending scale, so this picks the level with the largest scale
            // not above this one; with no such level, the last simplified set is used.
            for (const LineLevel& level : m_levels)
                if (level.scale <= scale)
                    below = &level;
            // After a direct run there is no level yet: start from its simplified set.
            L = below ? below->lines : m_topLevelLines;
        } else {
            // First progressive run: a base level of every current line is stored, and the run
            // starts from it.
            LineLevel base;
            for (int i = 0; i < getLineNum(); ++i)
                base.lines.push_back(i);
            m_levels.push_back(base);
            L = m_levels.front().lines;
            printLengthStatistics(nullptr);
        }
        if (L.empty())
            showErrorMessage("LineIdxSet.size()==0!");
    } else {
        std::printf(" Directly. \n");
        // A run before any simplification fixes the input count. Later direct runs keep that count
        // and remove every line past it, so they restart from the input lines.
        if (m_topLevelLines.empty())
            m_inputLineNum = getLineNum();
        m_inputLineNum = std::min(m_inputLineNum, getLineNum());
        for (int i = 0; i < m_inputLineNum; ++i)
            L.push_back(i);
        std::vector<int> extra;
        for (int i = m_inputLineNum; i < getLineNum(); ++i)
            extra.push_back(i);
        removePolygons(extra, false);
        // Levels of earlier progressive runs that name a removed line no longer describe the
        // set (the indices are reused by this run's merged lines): they are dropped, the levels
        // of input lines only stay.
        const int inputNum = m_inputLineNum;
        m_levels.remove_if([inputNum](const LineLevel& level) {
            return std::any_of(level.lines.begin(), level.lines.end(), [inputNum](int i) { return i >= inputNum; });
        });
        // The merge forest loses the nodes of the removed lines (input nodes have no children).
        if (g_lineNodes.size() > static_cast<std::size_t>(m_inputLineNum))
            g_lineNodes.resize(static_cast<std::size_t>(m_inputLineNum));
    }
    std::printf("\t%d lines to simplify.\n", static_cast<int>(L.size()));
    // The input count and m_nodeLines are reset to the current lines only while nothing has been
    // simplified yet.
    if (m_topLevelLines.empty()) {
        m_inputLineNum = getLineNum();
        m_nodeLines.clear();
        for (int i = 0; i < m_inputLineNum; ++i)
            m_nodeLines.push_back(i);
    }

    buildLineNodeGraph(scale, L);

    std::printf("Edge Collapsing Starts ... ");
    collapseLineNodeGraph(scale, L);
    std::printf("finished.----\n");
    m_topLevelLines.assign(m_levelWork.begin(), m_levelWork.end());
    m_showTopLevel = true;
    for (int i : m_topLevelLines)
        if (CPolygon* line = getLine(i))
            line->update(true);
    std::printf("Simplification result:  totally %d lines,  the Simple Set has %d lines.\n", getLineNum(),
                static_cast<int>(m_topLevelLines.size()));

    if (progressive) {
        LineLevel level;
        level.scale = scale;
        level.lines = m_topLevelLines;
        // The new level goes before the first level with a larger scale and after any of equal
        // scale. This keeps the ascending order that the start search relies on.
        auto it =
            std::find_if(m_levels.begin(), m_levels.end(), [scale](const LineLevel& l) { return l.scale > scale; });
        m_levels.insert(it, level);
        std::printf("\tHierarchy holds %d levels:\n", static_cast<int>(m_levels.size()));
        std::size_t total = 0;
        for (const LineLevel& l : m_levels) {
            std::printf("level scale=%g\t includes %d lines.\n", static_cast<double>(l.scale),
                        static_cast<int>(l.lines.size()));
            total += l.lines.size();
        }
        std::printf("%d out of %d lines(population in forest) are in the hierarchy.\t###\n", static_cast<int>(total),
                    static_cast<int>(g_lineNodes.size()));
    }
    // The graph and its lists are dropped once the collapse is done; the forest stays for the
    // groups below.
    g_lineGraphEdges.clear();
    g_lineGraphWeights.clear();
    g_lineNodeGraph = LineNodeGraph();

    // Groups: each simplified line with every line merged into it, level by level.
    m_groupNum = static_cast<int>(m_topLevelLines.size());
    m_groups.assign(m_topLevelLines.size(), {});
    m_lineGroup.assign(m_lines.size(), 0);
    for (std::size_t w = 0; w < m_topLevelLines.size(); ++w) {
        std::deque<int> queue{m_topLevelLines[w]};
        while (!queue.empty()) {
            const int node = queue.front();
            queue.pop_front();
            if (node < 0 || node >= getLineNum())
                continue;
            m_groups[w].push_back(node);
            m_lineGroup[static_cast<std::size_t>(node)] = static_cast<int>(w);
            if (static_cast<std::size_t>(node) < g_lineNodes.size())
                for (int child : g_lineNodes[static_cast<std::size_t>(node)].children)
                    queue.push_back(child);
        }
    }
    m_groupsValid = true;

    // Simplified lines that were never merged (groups of one) are refitted with m_fitTolerance and
    // resampled at g_samplingSegLen. The search trees are rebuilt only if some line changed.
    if (m_fitMerged) {
        bool refitted = false;
        for (const auto& group : m_groups) {
            if (group.size() != 1)
                continue;
            const int o = group.front();
            if (o >= m_inputLineNum)
                showErrorMessage("lonely tree not in input set.");
            CPolygon* line = getLine(o);
            if (!line)
                continue;
            line->length();
            line->fitPolyline(m_fitTolerance);
            line->resampleBySegmentLength(g_samplingSegLen, false);
            line->length();
            line->updateScreenPoints();
            refitted = true;
        }
        if (refitted) {
            invalidateSearchTrees();
            buildSearchTrees(false);
        }
    }
}
