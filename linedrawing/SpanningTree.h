#pragma once
// Two graph utilities of the line analyses: the depth-first order of the Euclidean minimum
// spanning tree of a point set, and the search for a cycle in a directed graph.
#include <vector>

// Links the n points (x[i], y[i]) by their Euclidean minimum spanning tree (Kruskal) and
// writes into `out` (replaced, n entries) the points in the order a depth-first walk of the
// tree from point 0 discovers them. With `print` set, the tree edges, the degree of every point
// and the most and least linked points are written to standard output. Only the first
// min(x.size(), y.size()) points are used.
void buildLineMst(const std::vector<float>& x, const std::vector<float>& y, std::vector<int>& out, bool print);

// The vertices recorded by the last findGraphCycle: the vertex that closed the cycle, then the
// search path back up to the first vertex below the start (the start itself is not recorded).
extern std::vector<int> g_cyclePath;

// True when the directed graph (successor lists; entries outside 0..n-1 are ignored) contains a
// cycle; g_cyclePath then holds it.
bool findGraphCycle(const std::vector<std::vector<int>>& successors);
