// The articulated graph: nodes carry handles, edges carry cages. A small least-squares system
// keeps every edge's direction (and, weakly, its length) while one node is dragged and another
// held; the solved nodes give the current cage axes, lengths and piece counts.
#include <CGAL/Simple_cartesian.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "support/Messages.h"
#include "synthesis/RankRevealingSolve.h"
#include "synthesis/StripFilter.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisDrivers.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

using Cartesian = CGAL::Simple_cartesian<double>;

// The line through p and q as the Cartesian kernel computes it (exact special cases for
// horizontal and vertical lines).
std::array<double, 3> lineThrough(const Point2D& p, const Point2D& q)
{
    const Cartesian::Line_2 line(Cartesian::Point_2(p.x, p.y), Cartesian::Point_2(q.x, q.y));
    return {line.a(), line.b(), line.c()};
}

Point2D projectOntoLine(const std::array<double, 3>& l, double x, double y)
{
    if (l[0] == 0.0 && l[1] == 0.0)
        return Point2D(x, y);  // two equal nodes give no line: nothing to project onto
    const Cartesian::Line_2 line(l[0], l[1], l[2]);
    const Cartesian::Point_2 p = line.projection(Cartesian::Point_2(x, y));
    return Point2D(p.x(), p.y());
}

struct Layout {
    std::vector<Point2D> nodes;
    std::vector<std::pair<int, int>> edges;
    std::vector<std::array<float, 3>> params;
    std::vector<std::vector<int>> neighbours;
};

Layout builtInLayout(int id, const CMultiPolygon& set)
{
    Layout L;
    switch (id) {
    case 0:
        L.nodes = {{254, 75}, {424, 365}, {83, 365}};
        L.edges = {{0, 1}, {1, 2}, {2, 0}};
        L.params = {{60, 0.15f, 0.15f}, {60, 0.15f, 0.15f}, {60, 0.15f, 0.15f}};
        L.neighbours = {{1, 2}, {2, 0}, {0, 1}};
        break;
    case 1:
        L.nodes = {{254, 75}, {346, 230}, {164, 230}, {83, 365}, {424, 365}};
        L.edges = {{0, 1}, {0, 2}, {2, 1}, {1, 4}, {2, 3}, {3, 4}};
        L.params = {{52, 0.21f, 0.21f}, {52, 0.21f, 0.21f}, {52, 0.23f, 0.23f},
                    {52, 0.1f, 0.27f},  {52, 0.1f, 0.27f},  {52, 0.13f, 0.13f}};
        L.neighbours = {{1, 2}, {4, 2, 0}, {0, 1, 3}, {2, 4}, {3, 1}};
        break;
    case 2:
        L.nodes = {{165, 60}, {165, 145}, {137.9, 416.9}, {192.5, 416.9}, {220, 529}, {110, 529}};
        L.edges = {{0, 1}, {1, 3}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {2, 5}};
        L.params = {{50, 0.1f, 0.1f},   {32, 0.495f, 0.115f}, {32, 0.495f, 0.115f}, {60, 0.35f, 0.34f},
                    {40, 0.2f, 0.37f},  {78, 0.25f, 0.25f},   {40, 0.2f, 0.37f}};
        L.neighbours = {{1}, {0, 3, 2}, {1, 3, 5}, {4, 2, 1}, {5, 3}, {2, 4}};
        break;
    case 3:
        L.nodes = {{165, 60},  {165, 139},   {138.5, 416.9}, {192.5, 416.9},
                   {215, 529}, {113.5, 529}, {63.5, 640},    {265, 640}};
        L.edges = {{0, 1}, {1, 3}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {2, 5}, {5, 6}, {4, 7}};
        L.params = {{50, 0.1f, 0.1f},  {32, 0.495f, 0.115f}, {32, 0.495f, 0.115f},
                    {60, 0.34f, 0.33f}, {40, 0.2f, 0.37f},    {78, 0.22f, 0.25f},
                    {40, 0.2f, 0.37f},  {80, 0.56f, 0.14f},   {80, 0.56f, 0.14f}};
        L.neighbours = {{1}, {0, 3, 2}, {1, 3, 5}, {4, 2, 1}, {5, 3, 7}, {2, 4, 6}, {5}, {4}};
        break;
    case 4:
        L.nodes = {{100, 400}, {400, 400}};
        L.edges = {{0, 1}};
        L.params = {{300, 0.02f, 0.02f}};
        L.neighbours = {{1}, {0}};
        break;
    case 5:
        L.nodes = {{set.m_minX, set.m_centerY}, {set.m_maxX, set.m_centerY}};
        L.edges = {{0, 1}};
        L.params = {{static_cast<float>(set.m_boxHeight + 2.0), 0.02f, 0.02f}};
        L.neighbours = {{1}, {0}};
        break;
    default:
        break;  // no nodes, no edges
    }
    return L;
}

}  // namespace

namespace {

// How many pieces of `width` a cage of `length` holds (uniform slicing). A cage as long as its
// own k slices holds k pieces: the float rounding of its length (a few units in the last place)
// must not take one off. A count beyond an int (an absurd length, or one that is no number)
// saturates at the largest int, which no step can build.
int uniformPieceCount(double length, double width)
{
    if (!(width > 0.0))
        return 0;
    return saturatedCount(length / width * (1.0 + 1e-5));
}

}  // namespace

int saturatedCount(double x)
{
    if (!(x < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();  // also a count that is no number
    return x > 0.0 ? static_cast<int>(x) : 0;
}

UniformSliceLimit uniformSliceLimit(CMultiPolygon& set)
{
    // The cages of the layout: each edge's length and its cage's share of it. The shortest cage's
    // raster, when there is a cage.
    struct Cage {
        double edge, axis;
    };
    std::vector<Cage> cages;
    double raster = std::numeric_limits<double>::max();
    if (set.computeBoundingBox()) {
        const Layout L = builtInLayout(g_graphLayout, set);
        for (size_t e = 0; e < std::min(L.edges.size(), L.params.size()); ++e) {
            const auto [a, b] = L.edges[e];
            const double edge = (L.nodes[static_cast<size_t>(b)] - L.nodes[static_cast<size_t>(a)]).length();
            const double axis = std::max(
                edge * (1.0 - static_cast<double>(L.params[e][1]) - static_cast<double>(L.params[e][2])), 0.0);
            cages.push_back({edge, axis});
            // The strip raster samples three pixels per model unit.
            raster = std::min(raster, std::floor(3.0 * axis) + 1.0);
        }
    }
    // A drag to kSliceLimitStretch times the shape's length moves the nodes apart by a tenth of
    // each edge, all of which the cage's axis takes: the counts the drivers will read then, with
    // a repetition weight, by the drivers' own estimate of the search (a first table holds one
    // state per cell; a table that holds more is bounded by the step itself). Every cage is
    // re-synthesized in a step.
    auto fits = [&cages](int positions) {
        const int candidates = positions - 1;
        for (bool largeTable : {false, true}) {
            double bytes = 0.0, work = 0.0;
            for (const Cage& c : cages) {
                const double width = static_cast<double>(static_cast<float>(c.axis / candidates));
                const double stretched =
                    static_cast<double>(static_cast<float>(c.axis + (kSliceLimitStretch - 1.0) * c.edge));
                SolverCounts k;
                k.pieces = uniformPieceCount(stretched, width);
                k.candidates = candidates;
                k.largeTable = largeTable;
                k.notLoopy = true;
                k.weighted = true;
                const CageStepEstimate e = estimateSolverStep(k);
                bytes += e.bytes;
                work += e.work;
            }
            if (bytes > kMaxStepBytes || work > kMaxStepWork)
                return false;
        }
        return true;
    };
    UniformSliceLimit limit;
    for (const Cage& c : cages)
        if (&c == &cages.front() || c.axis < limit.shortestCage)
            limit.shortestCage = c.axis;
    // Without a cage of some length nothing is cut: no count of slices fits (and every count
    // would pass the test above).
    limit.noCageLength = std::none_of(cages.begin(), cages.end(), [](const Cage& c) { return c.axis > 0.0; });
    if (limit.noCageLength)
        return limit;
    // The raster bounds the search: no more positions than pixels on the shortest cage.
    int step = 3;
    while (step < raster && fits(step + 1))
        ++step;
    limit.byStep = step < raster;
    limit.positions = limit.byStep ? step : saturatedCount(raster);
    return limit;
}

int maxUniformSliceNum(CMultiPolygon& set)
{
    return uniformSliceLimit(set).positions;
}

void CMultiPolygon::initAritulatedGraph()
{
    SynthesisContext& S = synthesis();
    std::printf("initAritulatedGraph...");
    computeBoundingBox();
    S.m_ArtiGraph_V.clear();
    S.m_ArtiGraph_E.clear();
    S.m_sliceCageShapeParams.clear();
    S.m_nodeNeighbours.clear();
    S.m_nodeEdges.clear();
    S.m_edgeVectors.clear();
    S.m_edgeLines.clear();
    S.m_edgeDirs.clear();

    Layout L = builtInLayout(g_graphLayout, *this);
    S.m_ArtiGraph_V = L.nodes;
    S.m_nodeNum = static_cast<int>(L.nodes.size());
    S.m_ArtiGraph_E = L.edges;
    S.m_edgeNum = static_cast<int>(L.edges.size());
    S.m_sliceCageShapeParams = L.params;
    S.m_nodeNeighbours = L.neighbours;
    if (S.m_sliceCageShapeParams.size() != S.m_ArtiGraph_E.size()) {
        showWarningMessage(" m_sliceCageShapeParams.size() != m_ArtiGraph_E.size() ");
        return;
    }
    S.m_ArtiGraph_Vcur = S.m_ArtiGraph_V;
    S.m_edgeVectors.resize(static_cast<size_t>(S.m_edgeNum));
    S.m_edgeLines.resize(static_cast<size_t>(S.m_edgeNum));
    S.m_edgeDirs.resize(static_cast<size_t>(S.m_edgeNum));
    for (int e = 0; e < S.m_edgeNum; ++e) {
        const auto [a, b] = S.m_ArtiGraph_E[static_cast<size_t>(e)];
        const Point2D& A = S.m_ArtiGraph_V[static_cast<size_t>(a)];
        const Point2D& B = S.m_ArtiGraph_V[static_cast<size_t>(b)];
        S.m_edgeVectors[static_cast<size_t>(e)] = B - A;
        S.m_edgeLines[static_cast<size_t>(e)] = lineThrough(B, A);
        const double len = (B - A).length();
        // An edge between two equal nodes (a shape of no width) has no direction.
        S.m_edgeDirs[static_cast<size_t>(e)] = len > 0.0 ? (B - A) / len : Point2D(0.0, 0.0);
    }
    S.m_nodeEdges.assign(static_cast<size_t>(S.m_nodeNum), {});
    for (int k = 0; k < S.m_nodeNum && k < static_cast<int>(S.m_nodeNeighbours.size()); ++k)
        for (int n : S.m_nodeNeighbours[static_cast<size_t>(k)])
            for (int e = 0; e < S.m_edgeNum; ++e) {
                const auto [a, b] = S.m_ArtiGraph_E[static_cast<size_t>(e)];
                if ((a == k && b == n) || (a == n && b == k)) {
                    S.m_nodeEdges[static_cast<size_t>(k)].push_back(e);
                    break;
                }
            }
    std::printf("done\n");
}

void CMultiPolygon::initSimilarDeformEqu()
{
    SynthesisContext& S = synthesis();
    std::fprintf(stderr, "initSimilarDeformEqu...");
    S.m_graphRows.rows.clear();
    S.m_graphRowNum = S.m_edgeNum + 2 * S.m_nodeNum;
    S.m_graphExtraRows = 4;
    S.m_graphVarNum = 2 * S.m_nodeNum;
    const int nEqu = S.m_graphRowNum + S.m_graphExtraRows;
    if (nEqu < S.m_graphVarNum)
        std::printf("initSimilarDeformEqu() :  nEqu<nVar !!\n");
    S.m_graphRows.rows.resize(static_cast<size_t>(nEqu));
    if (S.m_graphVarNum != 0)
        S.m_graphRows.ncols = S.m_graphVarNum;
    S.m_graphRhs.assign(static_cast<size_t>(nEqu), 0.0);

    // Direction rows: node k minus each neighbour j has no component across the edge.
    auto& R = S.m_graphRows.rows;
    for (int k = 0; k < S.m_nodeNum && k < static_cast<int>(S.m_nodeEdges.size()); ++k) {
        const auto& edges = S.m_nodeEdges[static_cast<size_t>(k)];
        for (int e : edges) {
            const auto [a, b] = S.m_ArtiGraph_E[static_cast<size_t>(e)];
            const int j = a == k ? b : a;
            const double dx = S.m_edgeDirs[static_cast<size_t>(e)].x, dy = S.m_edgeDirs[static_cast<size_t>(e)].y;
            auto& r0 = R[static_cast<size_t>(2 * k)];
            auto& r1 = R[static_cast<size_t>(2 * k + 1)];
            r0[2 * k] += 1.0 - dx * dx;
            r0[2 * k + 1] -= dx * dy;
            r0[2 * j] += dx * dx - 1.0;
            r0[2 * j + 1] += dx * dy;
            r1[2 * k] -= dx * dy;
            r1[2 * k + 1] += 1.0 - dy * dy;
            r1[2 * j] += dx * dy;
            r1[2 * j + 1] += dy * dy - 1.0;
        }
    }
    // Length rows, weakly.
    S.m_edgeWeights.assign(static_cast<size_t>(S.m_edgeNum), 0.001f);
    for (int e = 0; e < S.m_edgeNum; ++e) {
        const auto [a, b] = S.m_ArtiGraph_E[static_cast<size_t>(e)];
        const double dx = S.m_edgeDirs[static_cast<size_t>(e)].x, dy = S.m_edgeDirs[static_cast<size_t>(e)].y;
        const double w = S.m_edgeWeights[static_cast<size_t>(e)];
        auto& r = R[static_cast<size_t>(2 * S.m_nodeNum + e)];
        r[2 * b] = w * dx;
        r[2 * a] = -w * dx;
        r[2 * b + 1] = w * dy;
        r[2 * a + 1] = -w * dy;
        S.m_graphRhs[static_cast<size_t>(2 * S.m_nodeNum + e)] = w * S.m_edgeVectors[static_cast<size_t>(e)].length();
    }
    S.m_graphSolution.assign(static_cast<size_t>(S.m_graphVarNum), 0.0);
    S.m_graphSolver = SparseLeastSquares();
    S.m_graphRankRevealing = false;
    S.m_lastMovedNode = -1;
    S.m_lastAnchorNode = -1;
    std::fprintf(stderr, "done.\n");
}

void CMultiPolygon::moveGraphNodeAlongDirection(double dx, double dy, double x, double y)
{
    SynthesisContext& S = synthesis();
    const int node = S.m_selectedNode;
    if (node < 0 || node >= S.m_nodeNum || node >= static_cast<int>(S.m_nodeEdges.size()))
        return;
    Point2D u(dx, dy);
    const double len = u.length();
    if (!(len > 0.0) || !std::isfinite(len))
        return;  // no direction to move along
    u = u / len;
    // The pose the last result was made for: kept until a synthesis step has run on the move.
    if (!S.m_poseBeforeMove.valid)
        saveGraphPose(S);
    const auto& edges = S.m_nodeEdges[static_cast<size_t>(node)];
    int best = -1;
    double bestAngle = 0.0;
    for (size_t k = 0; k < edges.size(); ++k) {
        // |u . d| can round above 1: clamped, so that a drag along the edge is never lost.
        const double c = std::clamp(std::fabs(u.dot(S.m_edgeDirs[static_cast<size_t>(edges[k])])), -1.0, 1.0);
        const double angle = std::acos(c) * 57.29577951308232;
        if (best < 0 || angle < bestAngle) {
            best = static_cast<int>(k);
            bestAngle = angle;
        }
    }
    if (best < 0 || !(bestAngle < 25.0)) {
        S.m_selectedEdge = -1;
        return;
    }
    S.m_selectedEdge = edges[static_cast<size_t>(best)];
    S.m_anchorNode = S.m_nodeNeighbours[static_cast<size_t>(node)][static_cast<size_t>(best)];
    if (S.m_freeDrag) {
        S.m_ArtiGraph_Vcur[static_cast<size_t>(node)] = Point2D(x, y);
        return;
    }
    S.m_ArtiGraph_Vcur[static_cast<size_t>(node)] =
        projectOntoLine(S.m_edgeLines[static_cast<size_t>(S.m_selectedEdge)], x, y);
    updateGraphConstraints();
}

void CMultiPolygon::updateGraphConstraints()
{
    SynthesisContext& S = synthesis();
    const int R = S.m_graphRowNum;
    if (S.m_selectedNode < 0 || S.m_anchorNode < 0 || static_cast<int>(S.m_graphRhs.size()) < R + 4 ||
        S.m_graphRows.nrows() < R + 4)
        return;  // no system, or nothing selected
    const Point2D& moved = S.m_ArtiGraph_Vcur[static_cast<size_t>(S.m_selectedNode)];
    S.m_graphRhs[static_cast<size_t>(R + 2)] = 0.1 * moved.x;
    S.m_graphRhs[static_cast<size_t>(R + 3)] = 0.1 * moved.y;
    for (int i = 0; i < S.m_edgeNum; ++i)
        S.m_graphRhs[static_cast<size_t>(2 * S.m_nodeNum + i)] =
            S.m_edgeVectors[static_cast<size_t>(i)].length() * static_cast<double>(S.m_edgeWeights[static_cast<size_t>(i)]);
    if (S.m_lastMovedNode == S.m_selectedNode && S.m_lastAnchorNode == S.m_anchorNode)
        return;
    auto& rows = S.m_graphRows.rows;
    if (S.m_lastMovedNode >= 0 && S.m_lastAnchorNode >= 0) {
        rows[static_cast<size_t>(R)].erase(2 * S.m_lastAnchorNode);
        rows[static_cast<size_t>(R + 1)].erase(2 * S.m_lastAnchorNode + 1);
        rows[static_cast<size_t>(R + 2)].erase(2 * S.m_lastMovedNode);
        rows[static_cast<size_t>(R + 3)].erase(2 * S.m_lastMovedNode + 1);
    }
    rows[static_cast<size_t>(R)][2 * S.m_anchorNode] = 0.1;
    rows[static_cast<size_t>(R + 1)][2 * S.m_anchorNode + 1] = 0.1;
    rows[static_cast<size_t>(R + 2)][2 * S.m_selectedNode] = 0.1;
    rows[static_cast<size_t>(R + 3)][2 * S.m_selectedNode + 1] = 0.1;
    const Point2D& anchor = S.m_ArtiGraph_Vcur[static_cast<size_t>(S.m_anchorNode)];
    S.m_graphRhs[static_cast<size_t>(R)] = 0.1 * anchor.x;
    S.m_graphRhs[static_cast<size_t>(R + 1)] = 0.1 * anchor.y;
    rowMatToCsr(S.m_graphCsr, S.m_graphRows);
    // The position rows pin two nodes, which makes the system of a connected graph regular. A
    // graph the rows leave underdetermined is solved by rank-revealing QR instead.
    S.m_graphRankRevealing = !S.m_graphSolver.factorize(S.m_graphCsr);
    S.m_lastMovedNode = S.m_selectedNode;
    S.m_lastAnchorNode = S.m_anchorNode;
}

void CMultiPolygon::solveGraphDeformation()
{
    SynthesisContext& S = synthesis();
    if (!S.m_freeDrag && S.m_lastMovedNode >= 0 && S.m_graphVarNum > 0) {
        std::vector<double> x(static_cast<size_t>(S.m_graphVarNum), 0.0);
        bool solved = false;
        if (!S.m_graphRankRevealing && S.m_graphSolver.isFactorized())
            solved = S.m_graphSolver.solve(S.m_graphRhs.data(), x.data(), 1);
        if (!solved)
            solved = solveLeastSquaresRankRevealing(S.m_graphCsr, S.m_graphRhs.data(), x.data());
        if (solved) {
            S.m_graphSolution = x;
            for (int k = 0; k < S.m_nodeNum; ++k)
                if (k != S.m_anchorNode)
                    S.m_ArtiGraph_Vcur[static_cast<size_t>(k)] =
                        Point2D(x[static_cast<size_t>(2 * k)], x[static_cast<size_t>(2 * k + 1)]);
        } else {
            std::fprintf(stderr, "solveGraphDeformation: the graph system could not be solved.\n");
        }
    }
    for (int e = 0; e < S.m_edgeNum; ++e) {
        const auto [p, q] = S.m_ArtiGraph_E[static_cast<size_t>(e)];
        const Point2D& P = S.m_ArtiGraph_Vcur[static_cast<size_t>(p)];
        const Point2D& Q = S.m_ArtiGraph_Vcur[static_cast<size_t>(q)];
        if (e != S.m_selectedEdge)
            S.m_edgeLines[static_cast<size_t>(e)] = lineThrough(Q, P);
        S.m_edgeVectors[static_cast<size_t>(e)] = Q - P;
    }

    S.m_cagesToSynthesize.clear();
    const int cages = std::min(S.m_edgeNum, static_cast<int>(S.m_cageAxis0.size()));
    S.m_cageAxis.resize(static_cast<size_t>(cages));
    S.m_cageLength.resize(static_cast<size_t>(cages), 0.0f);
    S.m_cagePieceNum.resize(static_cast<size_t>(cages), 0);
    S.m_cageMinPieces.resize(static_cast<size_t>(cages), 0);
    S.m_cageMaxPieces.resize(static_cast<size_t>(cages), 0);
    for (int a = 0; a < cages; ++a) {
        const auto [p, q] = S.m_ArtiGraph_E[static_cast<size_t>(a)];
        Point2D start, end;
        if (g_notLoopy) {
            start = S.m_cageAxis0[static_cast<size_t>(a)][0] + (S.m_ArtiGraph_Vcur[static_cast<size_t>(p)] - S.m_ArtiGraph_V[static_cast<size_t>(p)]);
            end = S.m_cageAxis0[static_cast<size_t>(a)][1] + (S.m_ArtiGraph_Vcur[static_cast<size_t>(q)] - S.m_ArtiGraph_V[static_cast<size_t>(q)]);
        } else {
            start = S.m_ArtiGraph_Vcur[static_cast<size_t>(p)];
            end = S.m_ArtiGraph_Vcur[static_cast<size_t>(q)];
        }
        S.m_cageAxis[static_cast<size_t>(a)] = {start, end};
        const float length = static_cast<float>((start - end).length());
        const bool lengthChanged = length != S.m_cageLength[static_cast<size_t>(a)];
        S.m_cageLength[static_cast<size_t>(a)] = length;
        if (g_uniformSlicing) {
            const float w = a < static_cast<int>(S.m_sliceWidths.size()) && !S.m_sliceWidths[static_cast<size_t>(a)].empty()
                                ? S.m_sliceWidths[static_cast<size_t>(a)][0]
                                : 0.0f;
            const int k = uniformPieceCount(static_cast<double>(length), static_cast<double>(w));
            if (k != S.m_cagePieceNum[static_cast<size_t>(a)]) {
                S.m_cagesToSynthesize.push_back(a);
                S.m_cagePieceNum[static_cast<size_t>(a)] = k;
            }
        } else {
            S.m_cagesToSynthesize.push_back(a);
            // A zero width would divide by zero: the cage then holds no piece.
            S.m_cageMaxPieces[static_cast<size_t>(a)] =
                g_minSliceWidth > 0.0f ? saturatedCount((1.0f + g_offsetRatio) * length / g_minSliceWidth) : 0;
            S.m_cageMinPieces[static_cast<size_t>(a)] =
                g_maxSliceWidth > 0.0f ? saturatedCount((1.0f - g_offsetRatio) * length / g_maxSliceWidth) : 0;
        }
        // The cage's chain stays the one chosen at its present length only when the length is
        // the same, or under uniform slicing when it was chosen for the count the cage has now.
        if (lengthChanged && static_cast<size_t>(a) < S.m_cageOutcomes.size()) {
            SynthesisContext::CageOutcome& o = S.m_cageOutcomes[static_cast<size_t>(a)];
            if (!(g_uniformSlicing && o.pieceNum >= 0 && o.pieceNum == S.m_cagePieceNum[static_cast<size_t>(a)]))
                o.atPresentLength = false;
        }
    }
}

void saveGraphPose(SynthesisContext& S)
{
    SynthesisContext::GraphPose& P = S.m_poseBeforeMove;
    P.valid = true;
    P.nodes = S.m_ArtiGraph_Vcur;
    P.edgeVectors = S.m_edgeVectors;
    P.edgeLines = S.m_edgeLines;
    P.solution = S.m_graphSolution;
    P.cageAxis = S.m_cageAxis;
    P.cageLength = S.m_cageLength;
    P.pieceNum = S.m_cagePieceNum;
    P.minPieces = S.m_cageMinPieces;
    P.maxPieces = S.m_cageMaxPieces;
    P.toSynthesize = S.m_cagesToSynthesize;
    P.chainAtPresentLength.clear();
    for (const SynthesisContext::CageOutcome& o : S.m_cageOutcomes)
        P.chainAtPresentLength.push_back(o.atPresentLength ? 1 : 0);
    P.selectedEdge = S.m_selectedEdge;
    P.anchorNode = S.m_anchorNode;
}

bool restoreGraphPose(SynthesisContext& S)
{
    SynthesisContext::GraphPose P = std::move(S.m_poseBeforeMove);
    S.m_poseBeforeMove = SynthesisContext::GraphPose();
    if (!P.valid || P.nodes.size() != S.m_ArtiGraph_Vcur.size() || P.edgeVectors.size() != S.m_edgeVectors.size() ||
        P.edgeLines.size() != S.m_edgeLines.size())
        return false;
    S.m_ArtiGraph_Vcur = std::move(P.nodes);
    S.m_edgeVectors = std::move(P.edgeVectors);
    S.m_edgeLines = std::move(P.edgeLines);
    S.m_graphSolution = std::move(P.solution);
    S.m_cageAxis = std::move(P.cageAxis);
    S.m_cageLength = std::move(P.cageLength);
    S.m_cagePieceNum = std::move(P.pieceNum);
    S.m_cageMinPieces = std::move(P.minPieces);
    S.m_cageMaxPieces = std::move(P.maxPieces);
    S.m_cagesToSynthesize = std::move(P.toSynthesize);
    // The lengths are those of the pose: so is the record of the chains chosen at them.
    for (size_t c = 0; c < S.m_cageOutcomes.size(); ++c)
        S.m_cageOutcomes[c].atPresentLength = c < P.chainAtPresentLength.size() && P.chainAtPresentLength[c] != 0;
    S.m_selectedEdge = P.selectedEdge;
    S.m_anchorNode = P.anchorNode;
    // The position rows pin the last moved node and its anchor: they pin them where they were,
    // and the length rows ask for the lengths as they were, so that a solve without a move
    // keeps this pose.
    const int R = S.m_graphRowNum;
    const int N = static_cast<int>(S.m_ArtiGraph_Vcur.size());
    if (static_cast<int>(S.m_graphRhs.size()) >= R + 4) {
        if (S.m_lastAnchorNode >= 0 && S.m_lastAnchorNode < N) {
            S.m_graphRhs[static_cast<size_t>(R)] = 0.1 * S.m_ArtiGraph_Vcur[static_cast<size_t>(S.m_lastAnchorNode)].x;
            S.m_graphRhs[static_cast<size_t>(R + 1)] = 0.1 * S.m_ArtiGraph_Vcur[static_cast<size_t>(S.m_lastAnchorNode)].y;
        }
        if (S.m_lastMovedNode >= 0 && S.m_lastMovedNode < N) {
            S.m_graphRhs[static_cast<size_t>(R + 2)] = 0.1 * S.m_ArtiGraph_Vcur[static_cast<size_t>(S.m_lastMovedNode)].x;
            S.m_graphRhs[static_cast<size_t>(R + 3)] = 0.1 * S.m_ArtiGraph_Vcur[static_cast<size_t>(S.m_lastMovedNode)].y;
        }
        for (int i = 0; i < S.m_edgeNum && static_cast<size_t>(i) < S.m_edgeVectors.size() &&
                        static_cast<size_t>(i) < S.m_edgeWeights.size() && 2 * S.m_nodeNum + i < R;
             ++i)
            S.m_graphRhs[static_cast<size_t>(2 * S.m_nodeNum + i)] =
                S.m_edgeVectors[static_cast<size_t>(i)].length() *
                static_cast<double>(S.m_edgeWeights[static_cast<size_t>(i)]);
    }
    return true;
}

void CMultiPolygon::moveHandleCages()
{
    SynthesisContext& S = synthesis();
    if (!g_notLoopy || S.m_selectedNode < 0)
        return;
    const size_t n = std::min({S.m_handleCages.size(), S.m_handleShift.size(), S.m_ArtiGraph_Vcur.size()});
    for (size_t i = 0; i < n; ++i) {
        const Point2D d = S.m_ArtiGraph_Vcur[i] - S.m_ArtiGraph_V[i];
        const Point2D step = d - S.m_handleShift[i];
        if (S.m_handleCages[i])
            S.m_handleCages[i]->translate(step.x, step.y);
        S.m_handleShift[i] = d;
    }
}

int CMultiPolygon::edgeSlotOfNode(int node, int edge)
{
    SynthesisContext& S = synthesis();
    if (node < 0 || node >= static_cast<int>(S.m_nodeEdges.size()))
        return -1;
    const auto& edges = S.m_nodeEdges[static_cast<size_t>(node)];
    for (size_t k = 0; k < edges.size(); ++k)
        if (edges[k] == edge)
            return static_cast<int>(k);
    return -1;
}

std::vector<LayoutCage> layoutCages(int layout, const CMultiPolygon& set)
{
    const Layout L = builtInLayout(layout, set);
    std::vector<LayoutCage> cages;
    for (size_t e = 0; e < L.edges.size() && e < L.params.size(); ++e)
        cages.push_back({L.nodes[static_cast<size_t>(L.edges[e].first)], L.nodes[static_cast<size_t>(L.edges[e].second)],
                         L.params[e][0]});
    return cages;
}
