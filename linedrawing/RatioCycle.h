#pragma once
// Minimum-ratio alternate cycles in a graph of solid edges (fragments) and dashed edges (gap
// fillers): the closed contours of a line drawing with the smallest signed area per unit of gap
// cost. Each ratio minimisation is a short series of minimum-weight perfect matchings; after a
// cycle is found the dashed edges at its fragment ends are penalised so that the next cycle uses
// other fragments.
//
// Plain functions over arrays, int status results (0 = success); failures are named on the error
// stream. Node numbering: fragment k owns the nodes 4k .. 4k + 3, so a node's fragment is node / 4
// and node ^ 1 is the same fragment end in the other direction of travel.
#include <cstdint>
#include <vector>

#include "linedrawing/matching/PerfectMatching.h"

// One edge of the contour graph: five doubles.
struct ContourEdge {
    double u = 0.0;      // node u (integral value)
    double v = 0.0;      // node v (integral value)
    double area = 0.0;   // signed area contributed to a cycle through the edge
    double cost = 0.0;   // cost of crossing the gap (0 for fragment edges)
    double solid = 0.0;  // 1.0 for a fragment edge, 0.0 for a gap edge
};

typedef matching::match_int ratio_int;

// The ratio iteration of one cycle stops after this many matchings even when it has not settled;
// it then says so on the error stream and keeps the best cycle reached.
const int RATIO_MAX_ITERATIONS = 100;

// Finds N cycles in the graph of nodeCount nodes and the first edgeCount edges of `edges`.
// fragments[c] receives the fragment numbers of cycle c's solid edges (ascending), gaps[c] one
// pair of fragment numbers per dashed edge of the cycle. Cycles not found stay empty. Always 0.
int findRatioCycles(const std::vector<ContourEdge>& edges, int nodeCount, int edgeCount, int N,
                    std::vector<std::vector<int>>& fragments, std::vector<std::vector<int>>& gaps);

// Converts the edges into flat arrays (allocated with malloc; the caller frees them): 2 ints of
// ends, then area, cost and type (1 solid, 0 dashed) per edge, the doubles truncated toward zero.
// Returns 1 (nothing allocated) for an edge count outside the vector, a node outside 0..nodeCount-1,
// a non-finite or out-of-range term, or an allocation failure.
int getedgelist_n2(const std::vector<ContourEdge>& edges, int nodeCount, int edgeCount, int** ends, ratio_int** area,
                   ratio_int** cost, int** type);

// The search itself. area and cost are rewritten while it runs; the dashed edges at the ends of
// each cycle found keep their penalty (area 600, cost 0). Returns 1 when its working arrays cannot
// be allocated (outputs untouched), else 0. maxIterations bounds each ratio iteration.
int ratio_cycle_driver(int nodeCount, int edgeCount, const int* ends, ratio_int* area, ratio_int* cost, const int* type,
                       int N, std::vector<std::vector<int>>& fragments, std::vector<std::vector<int>>& gaps,
                       int maxIterations = RATIO_MAX_ITERATIONS);

// Labels the best alternate cycle of a solved matching: labels[e] = 1 for its edges, 0 elsewhere.
// Returns its weight, cost and area sums through the out-values (all 0 when the matching holds no
// usable cycle). A cycle of cost 0 counts as better than any other when its weight sum is negative
// and is never taken otherwise; a cycle that runs over both solid edges of one fragment is never
// taken. Returns 1 when out of memory.
int match_labelling(const matching::MatchGraph* g, const ratio_int* weights, const ratio_int* cost,
                    const ratio_int* area, const int* type, ratio_int* weightSum, ratio_int* costSum,
                    ratio_int* areaSum, int* labels);

// Appends the labelled edges of one cycle to its two lists: node u / 4 of every solid edge to
// `fragments`, u / 4 and v / 4 of every dashed edge to `gaps`.
int write_match(const matching::MatchGraph* g, const ratio_int* area, const ratio_int* cost, const int* type,
                const int* labels, std::vector<int>& fragments, std::vector<int>& gaps);
