#pragma once
// The process-wide structures of the multi-scale hierarchy: the line-node graph of one
// clustering run, its edge lists, and the merge forest of the line set; and the cycle path of
// the last directed cycle search. resetLineAnalysisState() empties all of them (called by
// resetLineDrawingGlobals).
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>

// Undirected weighted graph; vertex p stands for position p of a run's line list. Edges are
// kept in the order they were added (the collapse scans them in that order).
using LineNodeGraph =
    boost::adjacency_list<boost::listS, boost::vecS, boost::undirectedS, boost::no_property,
                          boost::property<boost::edge_weight_t, float>, boost::no_property, boost::listS>;

// One node of the merge forest: the line it belongs to and the nodes it was merged from.
// A node's children never change after it is made, so children are held by node index.
struct LineNode {
    int line = 0;
    std::vector<int> children;
};

extern LineNodeGraph g_lineNodeGraph;
extern std::vector<std::pair<int, int>> g_lineGraphEdges;
extern std::vector<float> g_lineGraphWeights;
extern std::vector<LineNode> g_lineNodes;  // indexed by line index

// Prints the graph: vertex count, edge count and, when verbose, every vertex and edge.
void checkGraph(bool verbose);

void resetLineAnalysisState();
