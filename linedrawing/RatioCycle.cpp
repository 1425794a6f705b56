/*
 * Finds N cycles, some possibly empty, in a graph whose nodes belong four to a fragment (node/4)
 * and whose edges are solid (type bit 1) or dashed. findRatioCycles turns ContourEdge records into
 * flat arrays with getedgelist_n2, hands them to ratio_cycle_driver and frees them. For each cycle
 * the driver weights edges as area*Q - cost*P and runs a perfect matching. match_labelling then
 * keeps the matched component with the smallest weight per cost, and its sums become the next P/Q
 * until that weight sum is zero. write_match converts the chosen edges into fragment and gap
 * indices. The dashed edges at the used ends, nodes x and x^1, are then penalised for later
 * cycles.
 */
#include "linedrawing/RatioCycle.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>

using matching::MatchGraph;

namespace {

// Terms beyond this magnitude could overflow the products of the ratio iteration.
const double MAX_TERM = 1e9;

// The area a dashed edge at a used fragment end is given (before doubling) so that the next cycles
// avoid it; its cost becomes 0.
const ratio_int PENALTY_AREA = 600;

// These are the scratch buffers of ratio_cycle_driver, sized for n nodes and m edges. The
// destructor frees all of them, even after a partial allocation failure, since free ignores null.
struct WorkArrays {
    int* usedEnd = nullptr;          // per node
    ratio_int* nodeArea = nullptr;   // per node: the area of the solid edge at the node
    ratio_int* nodeCost = nullptr;   // per node: its cost
    int* labels = nullptr;           // per edge
    int* previous = nullptr;         // per edge: the labels of the previous iteration
    ratio_int* savedArea = nullptr;  // per edge
    ratio_int* savedCost = nullptr;
    // Per edge: the area terms after the solid shares are moved, held fixed through one ratio
    // iteration.
    ratio_int* areaCopy = nullptr;
    // Per edge: areaCopy*Q - cost*P for the current iteration.
    ratio_int* weights = nullptr;

    bool allocate(int n, int m)
    {
        // Counts are raised to at least 1 because calloc of zero elements may return null, which
        // the final check would read as failure.
        const std::size_t nn = n > 0 ? (std::size_t)n : 1;
        const std::size_t mm = m > 0 ? (std::size_t)m : 1;
        usedEnd = (int*)std::calloc(nn, sizeof(int));
        nodeArea = (ratio_int*)std::calloc(nn, sizeof(ratio_int));
        nodeCost = (ratio_int*)std::calloc(nn, sizeof(ratio_int));
        labels = (int*)std::calloc(mm, sizeof(int));
        previous = (int*)std::calloc(mm, sizeof(int));
        savedArea = (ratio_int*)std::calloc(mm, sizeof(ratio_int));
        savedCost = (ratio_int*)std::calloc(mm, sizeof(ratio_int));
        areaCopy = (ratio_int*)std::calloc(mm, sizeof(ratio_int));
        weights = (ratio_int*)std::calloc(mm, sizeof(ratio_int));
        return usedEnd && nodeArea && nodeCost && labels && previous && savedArea && savedCost && areaCopy && weights;
    }
    ~WorkArrays()
    {
        std::free(usedEnd);
        std::free(nodeArea);
        std::free(nodeCost);
        std::free(labels);
        std::free(previous);
        std::free(savedArea);
        std::free(savedCost);
        std::free(areaCopy);
        std::free(weights);
    }
};

ratio_int absValue(ratio_int x)
{
    return x < 0 ? -x : x;
}

// a * Q - b * P, pushed just beyond the matching's weight range when it does not fit, so that
// build_graph refuses it instead of the arithmetic overflowing.
ratio_int combinedWeight(ratio_int a, ratio_int Q, ratio_int b, ratio_int P)
{
    // Both products are formed in 128 bits, so the range check sees the true value. Example: a=5,
    // Q=3, b=2, P=4 gives 15-8=7.
    const __int128 w = (__int128)a * Q - (__int128)b * P;
    if (w > matching::MATCH_MAX_WEIGHT)
        return matching::MATCH_MAX_WEIGHT + 1;
    if (w < -matching::MATCH_MAX_WEIGHT)
        return -matching::MATCH_MAX_WEIGHT - 1;
    return (ratio_int)w;
}

int findRoot(int* parent, int x)
{
    // Path halving points x at its grandparent on each step, which shortens later searches.
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

}  // namespace

// Validates the first edgeCount records and copies them into malloc'd arrays the caller must free.
// ends holds each edge's u and v at 2e and 2e+1, and values are truncated toward zero. It returns
// 1 with every output null on bad input or allocation failure, and 0 otherwise.
int getedgelist_n2(const std::vector<ContourEdge>& edges, int nodeCount, int edgeCount, int** ends, ratio_int** area,
                   ratio_int** cost, int** type)
{
    *ends = nullptr;
    *area = nullptr;
    *cost = nullptr;
    *type = nullptr;
    if (edgeCount < 0 || (std::size_t)edgeCount > edges.size() || nodeCount < 0)
        return 1;
    for (int e = 0; e < edgeCount; ++e) {
        const ContourEdge& r = edges[e];
        // The negated range test also rejects NaN endpoints. A fractional index such as 2.7 with
        // nodeCount 3 passes and becomes node 2.
        if (!(r.u >= 0.0 && r.u < nodeCount) || !(r.v >= 0.0 && r.v < nodeCount))
            return 1;
        if (!std::isfinite(r.area) || !std::isfinite(r.cost) || !std::isfinite(r.solid) ||
            std::fabs(r.area) > MAX_TERM || std::fabs(r.cost) > MAX_TERM)
            return 1;
    }
    // At least one element, so an edgeCount of 0 does not produce a null from malloc that would
    // look like failure.
    const std::size_t mm = edgeCount > 0 ? (std::size_t)edgeCount : 1;
    int* e2 = (int*)std::malloc(2 * mm * sizeof(int));
    ratio_int* a = (ratio_int*)std::malloc(mm * sizeof(ratio_int));
    ratio_int* c = (ratio_int*)std::malloc(mm * sizeof(ratio_int));
    int* t = (int*)std::malloc(mm * sizeof(int));
    if (!e2 || !a || !c || !t) {
        std::free(e2);
        std::free(a);
        std::free(c);
        std::free(t);
        return 1;
    }
    for (int e = 0; e < edgeCount; ++e) {
        const ContourEdge& r = edges[e];
        e2[2 * e] = (int)r.u;
        e2[2 * e + 1] = (int)r.v;
        a[e] = (ratio_int)r.area;
        c[e] = (ratio_int)r.cost;
        t[e] = (int)r.solid;
    }
    *ends = e2;
    *area = a;
    *cost = c;
    *type = t;
    return 0;
}

// Labels the edges of the matched component with the smallest weight per cost and returns its
// weight, cost and area sums. The driver uses the weight sum as S. The function returns 1 only on
// allocation failure; when no component qualifies, every label and sum is zero.
int match_labelling(const MatchGraph* g, const ratio_int* weights, const ratio_int* cost, const ratio_int* area,
                    const int* type, ratio_int* weightSum, ratio_int* costSum, ratio_int* areaSum, int* labels)
{
    const int n = g->n;
    const int m = g->m;
    *weightSum = 0;
    *costSum = 0;
    *areaSum = 0;
    for (int e = 0; e < m; ++e)
        labels[e] = 0;

    const std::size_t nn = n > 0 ? (std::size_t)n : 1;
    int* marked = (int*)std::calloc(nn, sizeof(int));
    int* parent = (int*)std::malloc(nn * sizeof(int));
    int* smallest = (int*)std::malloc(nn * sizeof(int));
    int* count = (int*)std::calloc(nn, sizeof(int));
    int* twoWay = (int*)std::calloc(nn, sizeof(int));
    int* fragmentOwner = (int*)std::malloc((nn / 4 + 1) * sizeof(int));
    ratio_int* sumWeight = (ratio_int*)std::calloc(nn, sizeof(ratio_int));
    ratio_int* sumArea = (ratio_int*)std::calloc(nn, sizeof(ratio_int));
    ratio_int* sumCost = (ratio_int*)std::calloc(nn, sizeof(ratio_int));
    auto release = [&]() {
        std::free(marked);
        std::free(parent);
        std::free(smallest);
        std::free(count);
        std::free(twoWay);
        std::free(fragmentOwner);
        std::free(sumWeight);
        std::free(sumArea);
        std::free(sumCost);
    };
    if (!marked || !parent || !smallest || !count || !twoWay || !fragmentOwner || !sumWeight || !sumArea || !sumCost) {
        release();
        std::fprintf(stderr, "out of memory in getedgelist\n");
        return 1;
    }

    // 1. Matched dashed edges, and the nodes they touch.
    bool anyDashed = false;
    for (int x = 0; x < n; ++x) {
        // nodes[x].match is read as the matched edge index, and out-of-range values count as
        // unmatched. Each matched dashed edge is reached from both of its ends, which only
        // relabels it.
        const int e = g->nodes[x].match;
        if (e < 0 || e >= m || (type[e] & 1))
            continue;
        labels[e] = 1;
        marked[g->edges[e].ends[0]] = 1;
        marked[g->edges[e].ends[1]] = 1;
        anyDashed = true;
    }
    // With no matched dashed edge, labels and sums stay zero, so the driver sees S=0 and ends its
    // iteration.
    if (!anyDashed) {
        release();
        return 0;
    }
    // 2. Solid edges between marked nodes.
    for (int e = 0; e < m; ++e)
        if ((type[e] & 1) && marked[g->edges[e].ends[0]] && marked[g->edges[e].ends[1]])
            labels[e] = 1;

    // 3. Components of the labelled edges, each numbered by its smallest node.
    for (int x = 0; x < n; ++x)
        parent[x] = x;
    // Each union hangs the larger root under the smaller one. Every root is therefore the smallest
    // node of its component, and smallest[] gives a component id in 0..n-1 that indexes the
    // per-node sums.
    for (int e = 0; e < m; ++e) {
        if (!labels[e])
            continue;
        const int a = findRoot(parent, g->edges[e].ends[0]);
        const int b = findRoot(parent, g->edges[e].ends[1]);
        if (a != b)
            parent[a < b ? b : a] = a < b ? a : b;
    }
    for (int x = 0; x < n; ++x)
        smallest[x] = findRoot(parent, x);

    // 4. Sums per component. A component running over both solid edges of one fragment (both
    // directions of travel) is no contour; it is flagged and never chosen.
    for (std::size_t f = 0; f < nn / 4 + 1; ++f)
        fragmentOwner[f] = -1;
    // A solid edge's fragment is its first end divided by 4, and the n/4+1 owner slots cover every
    // such index. Example: solid edges starting at nodes 8 and 10 both belong to fragment 2, so
    // meeting both in one component sets twoWay.
    for (int e = 0; e < m; ++e) {
        if (!labels[e])
            continue;
        const int c = smallest[g->edges[e].ends[0]];
        ++count[c];
        sumWeight[c] += weights[e];
        sumArea[c] += area[e];
        sumCost[c] += cost[e];
        if (type[e] & 1) {
            const int f = g->edges[e].ends[0] / 4;
            if (fragmentOwner[f] == c)
                twoWay[c] = 1;
            fragmentOwner[f] = c;
        }
    }

    // 5. The component with the smallest weight per cost. Without cost the ratio is unbounded:
    // such a cycle wins outright when its weight is negative and never counts otherwise.
    long double bestRatio = 999999999.0L;
    // Only a ratio below the initial bestRatio can be chosen. Example: weight -6 with cost 3
    // (ratio -2) beats weight 4 with cost 2 (ratio 2).
    int best = -1;
    for (int c = 0; c < n; ++c) {
        if (count[c] == 0 || twoWay[c])
            continue;
        long double ratio;
        if (sumCost[c] == 0) {
            if (sumWeight[c] >= 0)
                continue;
            ratio = -std::numeric_limits<long double>::infinity();
        } else {
            ratio = (long double)sumWeight[c] / (long double)sumCost[c];
        }
        if (ratio < bestRatio) {
            bestRatio = ratio;
            best = c;
        }
    }
    // Clears the labels of every other component, and all labels when no component was chosen.
    for (int e = 0; e < m; ++e)
        if (labels[e] && (best < 0 || smallest[g->edges[e].ends[0]] != best))
            labels[e] = 0;
    if (best >= 0) {
        *weightSum = sumWeight[best];
        *costSum = sumCost[best];
        *areaSum = sumArea[best];
    }
    release();
    return 0;
}

// Each labelled solid edge appends one fragment index, taken from its first end. Each labelled
// dashed edge appends the fragments of both of its ends to gaps. area and cost are not read.
int write_match(const MatchGraph* g, const ratio_int* area, const ratio_int* cost, const int* type, const int* labels,
                std::vector<int>& fragments, std::vector<int>& gaps)
{
    (void)area;
    (void)cost;
    for (int e = 0; e < g->m; ++e) {
        if (!labels[e])
            continue;
        const int u = g->edges[e].ends[0];
        const int v = g->edges[e].ends[1];
        if (type[e] & 1) {
            fragments.push_back(u / 4);
        } else {
            gaps.push_back(u / 4);
            gaps.push_back(v / 4);
        }
    }
    return 0;
}

// Fills N entries of fragments and gaps, one per cycle, changing area and cost in place. Penalties
// set in step 7 persist, because each cycle saves the arrays after them, and the last cycle's
// penalties remain after return. A matching failure stops all cycles and leaves later entries
// empty, yet the function still returns 0; it returns 1 only when scratch allocation fails.
int ratio_cycle_driver(int n, int m, const int* ends, ratio_int* area, ratio_int* cost, const int* type, int N,
                       std::vector<std::vector<int>>& fragments, std::vector<std::vector<int>>& gaps, int maxIterations)
{
    int solid = 0;
    for (int e = 0; e < m; ++e)
        if (type[e] & 1)
            ++solid;
    std::fprintf(stderr, "# of node = %i, ", n);
    std::fprintf(stderr, "# of solid-edges = %i, ", solid);
    std::fprintf(stderr, "# of dashed-edges= %i.\n", m - solid);

    WorkArrays w;
    if (!w.allocate(n, m)) {
        std::fprintf(stderr, "out of memory in getedgelist\n");
        return 1;
    }
    if (N < 0)
        N = 0;
    fragments.assign((std::size_t)N, std::vector<int>());
    gaps.assign((std::size_t)N, std::vector<int>());

    MatchGraph g;
    // The zeroed graph and the built flag make free_graph run only on a graph that build_graph set
    // up.
    std::memset(&g, 0, sizeof(g));
    bool built = false;
    bool exhausted = false;
    for (int c = 0; c < N; ++c) {
        if (exhausted) {
            // Nothing was penalised after an empty cycle: every further search would repeat it.
            std::fprintf(stderr, "# edges(nodes) in MRC = 0\n");
            continue;
        }
        // 1-3. Doubled terms; each solid edge's terms move onto the dashed edges at its ends.
        for (int x = 0; x < n; ++x)
            w.usedEnd[x] = 0;
        // Doubling makes a cycle count each term twice once the solid shares below are added.
        // Example: a dashed edge of area 5 between solid edges of area 3 and 4 becomes 10+3+4=17.
        for (int e = 0; e < m; ++e) {
            w.labels[e] = 0;
            w.savedArea[e] = area[e];
            w.savedCost[e] = cost[e];
            area[e] = 2 * area[e];
            cost[e] = 2 * cost[e];
        }
        for (int e = 0; e < m; ++e) {
            if (!(type[e] & 1))
                continue;
            const int u = ends[2 * e], v = ends[2 * e + 1];
            w.nodeArea[u] = w.nodeArea[v] = w.savedArea[e];
            w.nodeCost[u] = w.nodeCost[v] = w.savedCost[e];
            area[e] = 0;
            cost[e] = 0;
        }
        for (int e = 0; e < m; ++e) {
            if (type[e] & 1)
                continue;
            const int u = ends[2 * e], v = ends[2 * e + 1];
            area[e] += w.nodeArea[u] + w.nodeArea[v];
            cost[e] += w.nodeCost[u] + w.nodeCost[v];
        }
        for (int e = 0; e < m; ++e)
            w.areaCopy[e] = area[e];

        // 4. Ratio iteration: P / Q is the best ratio reached so far.
        ratio_int P = 0, Q = 1, S = 1;
        // P=0 and Q=1 make the first weights the plain areas; S starts at 1 only so the loop is
        // entered.
        bool failed = false;
        int iterations = 0;
        // On a normal exit with S==0, the cycle kept is the one from the iteration before the
        // last, whose ratio the last matching could not beat. Reaching maxIterations keeps the
        // latest labels instead. If the first matching already gives S=0, previous still holds the
        // zeros set above, and the cycle is empty.
        const int* chosen = w.previous;
        while (S != 0) {
            if (iterations == maxIterations) {
                std::fprintf(stderr, "ratio iteration stopped after %i matchings\n", iterations);
                chosen = w.labels;
                break;
            }
            ++iterations;
            std::memcpy(w.previous, w.labels, sizeof(int) * (std::size_t)(m > 0 ? m : 0));
            for (int e = 0; e < m; ++e)
                w.weights[e] = combinedWeight(w.areaCopy[e], Q, cost[e], P);
            if (built)
                matching::free_graph(&g);
            built = false;
            // An out-of-range weight from combinedWeight makes build_graph fail, which ends the
            // search for this and all later cycles.
            if (matching::build_graph(&g, n, m, ends, w.weights) != 0) {
                std::fprintf(stderr, "build_graph failed\n");
                failed = true;
                break;
            }
            built = true;
            if (matching::perfect_matching(&g) != 0) {
                std::fprintf(stderr, "perfect_matching failed\n");
                failed = true;
                break;
            }
            ratio_int C = 0, A = 0;
            if (match_labelling(&g, w.weights, cost, w.areaCopy, type, &S, &C, &A, w.labels) != 0) {
                std::fprintf(stderr, "match labelling failed\n");
                failed = true;
                break;
            }
            Q = C;
            P = A;
            // Only the ratio matters; smaller numbers keep the next weights in range.
            const ratio_int d = std::gcd(absValue(P), absValue(Q));
            if (d > 1) {
                P /= d;
                Q /= d;
            }
        }
        // 5. Restore the terms.
        for (int e = 0; e < m; ++e) {
            // Restoring comes before the penalties below, so each penalty is written onto the
            // caller's original terms.
            area[e] = w.savedArea[e];
            cost[e] = w.savedCost[e];
        }
        if (failed)
            break;
        int labelled = 0;
        for (int e = 0; e < m; ++e)
            if (chosen[e])
                ++labelled;
        std::fprintf(stderr, "# edges(nodes) in MRC = %i\n", labelled);
        if (labelled == 0)
            exhausted = true;
        // 6. The cycle.
        write_match(&g, area, cost, type, chosen, fragments[c], gaps[c]);
        // 7. Penalise the dashed edges at both directions of the cycle's fragment ends.
        for (int e = 0; e < m; ++e) {
            // Both ends of each chosen dashed edge, and their partners x^1, are marked; for
            // example, node 6 also marks node 7. Every dashed edge touching a mark, including the
            // chosen ones, then gets PENALTY_AREA and cost 0. usedEnd itself is cleared at the
            // start of each cycle.
            if (!chosen[e] || (type[e] & 1))
                continue;
            for (int k = 0; k < 2; ++k) {
                const int x = ends[2 * e + k];
                w.usedEnd[x] = 1;
                w.usedEnd[x ^ 1] = 1;
            }
        }
        for (int e = 0; e < m; ++e) {
            if (type[e] & 1)
                continue;
            if (w.usedEnd[ends[2 * e]] || w.usedEnd[ends[2 * e + 1]]) {
                area[e] = PENALTY_AREA;
                cost[e] = 0;
            }
        }
    }
    if (built)
        matching::free_graph(&g);
    return 0;
}

// Always returns 0. On invalid edges it prints a message and leaves fragments and gaps untouched.
// The driver runs with its default maxIterations.
int findRatioCycles(const std::vector<ContourEdge>& edges, int nodeCount, int edgeCount, int N,
                    std::vector<std::vector<int>>& fragments, std::vector<std::vector<int>>& gaps)
{
    int* ends = nullptr;
    ratio_int* area = nullptr;
    ratio_int* cost = nullptr;
    int* type = nullptr;
    if (getedgelist_n2(edges, nodeCount, edgeCount, &ends, &area, &cost, &type) != 0) {
        std::fprintf(stderr, "getedgelist_n2 failed\n");
        return 0;
    }
    if (ratio_cycle_driver(nodeCount, edgeCount, ends, area, cost, type, N, fragments, gaps) != 0)
        std::fprintf(stderr, "ratio-cycle finding failed\n");
    std::free(ends);
    std::free(area);
    std::free(cost);
    std::free(type);
    return 0;
}
