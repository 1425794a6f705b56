// Minimum spanning tree ordering of points and cycle search, on the Boost Graph Library.
#include "linedrawing/SpanningTree.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/depth_first_search.hpp>
#include <boost/graph/kruskal_min_spanning_tree.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

// Left empty when the last findGraphCycle found no cycle, since it is cleared before each start
// vertex and on every failed search.
std::vector<int> g_cyclePath;

namespace {

using WeightedGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                            boost::property<boost::edge_weight_t, float>>;
using TreeGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;

// Stamps every vertex with its discovery time.
class DiscoveryRecorder : public boost::default_dfs_visitor {
public:
    explicit DiscoveryRecorder(std::vector<int>& order) : m_order(order) {}
    template <class Vertex, class Graph>
    void discover_vertex(Vertex u, const Graph&)
    {
        // Pushes in discovery order, so position t holds the t-th point reached; the referenced
        // vector must outlive the visit.
        m_order.push_back(static_cast<int>(u));
    }

private:
    std::vector<int>& m_order;
};

}  // namespace

void buildLineMst(const std::vector<float>& x, const std::vector<float>& y, std::vector<int>& out, bool print)
{
    // `out` is zero-filled to n entries first, so n == 1 yields {0} and n == 0 an empty vector,
    // both without building a graph.
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    out.assign(static_cast<std::size_t>(n), 0);
    if (n < 2)
        return;

    try {
        // A complete graph: n(n-1)/2 edges, e.g. 6 for n = 4, so time and memory grow
        // quadratically with the point count.
        WeightedGraph graph(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                const float dx = x[j] - x[i];
                const float dy = y[j] - y[i];
                const float w = std::sqrt(dx * dx + dy * dy);
                boost::add_edge(static_cast<std::size_t>(i), static_cast<std::size_t>(j), w, graph);
            }
        }
        using Edge = boost::graph_traits<WeightedGraph>::edge_descriptor;
        std::vector<Edge> tree;
        boost::kruskal_minimum_spanning_tree(graph, std::back_inserter(tree));

        auto weights = boost::get(boost::edge_weight, graph);
        if (print) {
            std::printf("\nThe generated MSTree's edges: \n");
            for (const Edge& e : tree)
                std::printf("%d<-->%d with weight of %g\n", static_cast<int>(boost::source(e, graph)),
                            static_cast<int>(boost::target(e, graph)), static_cast<double>(weights[e]));
        }

        std::vector<int> degree(static_cast<std::size_t>(n), 0);
        for (const Edge& e : tree) {
            ++degree[boost::source(e, graph)];
            ++degree[boost::target(e, graph)];
        }
        // Strict comparisons keep the lowest index on ties: degrees {1, 3, 1, 3} give most = 1 and
        // least = 0.
        int most = 0, least = 0;
        for (int i = 1; i < n; ++i) {
            if (degree[i] > degree[most])
                most = i;
            if (degree[i] < degree[least])
                least = i;
        }
        if (print) {
            std::printf("the Linked Edge Density : \n");
            for (int d : degree)
                std::printf("%d, ", d);
            std::printf("\n");
            std::printf("MaxDenseLinkedLine : %d\n", most);
            std::printf("MinDenseLinkedLine : %d\n", least);
        }

        // An unweighted copy holding only the n-1 tree edges, so the walk cannot leave the tree.
        TreeGraph walk(static_cast<std::size_t>(n));
        for (const Edge& e : tree)
            boost::add_edge(boost::source(e, graph), boost::target(e, graph), walk);
        std::vector<int> order;
        order.reserve(static_cast<std::size_t>(n));
        DiscoveryRecorder recorder(order);
        std::vector<boost::default_color_type> colors(static_cast<std::size_t>(n));
        auto colorMap = boost::make_iterator_property_map(colors.begin(), boost::get(boost::vertex_index, walk));
        // Only vertex 0 is a start; the explicit colour map is what depth_first_visit takes to
        // mark visited vertices.
        boost::depth_first_visit(walk, boost::vertex(0, walk), recorder, colorMap);
        // The tree spans every point, so the walk from point 0 discovers all of them.
        for (std::size_t t = 0; t < order.size() && t < out.size(); ++t)
            out[t] = order[t];
    } catch (const std::exception& e) {
        // Any exception leaves `out` as the zeros assigned at the start, since it is only written
        // after the walk.
        std::fprintf(stderr, "buildLineMst failed: %s\n", e.what());
    }
}

namespace {

// Vertex states: not reached, on the current search path, and finished with every successor
// explored.
enum { kNew = 0, kOnPath = 1, kDone = 4 };

// Iterative depth-first visit from s (deep graphs must not overflow the call stack). Returns
// true when a cycle is found, with g_cyclePath filled as the recursive formulation would.
bool visitForCycle(const std::vector<std::vector<int>>& succ, int s, std::vector<int>& color)
{
    const int n = static_cast<int>(succ.size());
    // Each frame: vertex and the position of the next successor to look at.
    std::vector<std::pair<int, std::size_t>> stack;
    stack.emplace_back(s, 0);
    color[s] = kOnPath;
    while (!stack.empty()) {
        // `next` refers into the stack's last frame; it is advanced before any emplace_back can
        // move the frames.
        auto& [u, next] = stack.back();
        if (next >= succ[u].size()) {
            color[u] = kDone;
            stack.pop_back();
            continue;
        }
        const int v = succ[u][next++];
        // Out-of-range successors are skipped, as the header promises.
        if (v < 0 || v >= n)
            continue;
        // An edge back to a vertex on the path closes a cycle; a self-loop u -> u counts too.
        if (color[v] == kOnPath) {
            g_cyclePath.clear();
            g_cyclePath.push_back(v);
            // The path below s, deepest first.
            for (std::size_t k = stack.size(); k-- > 1;)
                g_cyclePath.push_back(stack[k].first);
            return true;
        }
        // Finished vertices are not entered again: all their successors were already searched
        // without meeting the path.
        if (color[v] == kNew) {
            color[v] = kOnPath;
            stack.emplace_back(v, 0);
        }
    }
    g_cyclePath.clear();
    return false;
}

}  // namespace

bool findGraphCycle(const std::vector<std::vector<int>>& successors)
{
    const int n = static_cast<int>(successors.size());
    // The colours are shared across start vertices, so each vertex is searched once in all and the
    // total work is linear in vertices plus edges.
    std::vector<int> color(static_cast<std::size_t>(n), kNew);
    for (int s = 0; s < n; ++s) {
        g_cyclePath.clear();
        if (color[s] == kNew && visitForCycle(successors, s, color))
            return true;
    }
    return false;
}
