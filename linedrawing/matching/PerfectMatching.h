#pragma once
// Minimum-weight perfect matching of an undirected graph with integer edge weights: Edmonds'
// blossom algorithm in its primal-dual form, started from a greedy dual solution and a
// fractional (half-integral) matching.
//
// Plain functions over arrays of records. Every function returns an int status (0 = success,
// 1 = failure); failures are described on the error stream, warnings about full work lists on
// standard output.
//
// Usage:
//     matching::MatchGraph g;
//     if (matching::build_graph(&g, n, m, ends, weights) == 0) {
//         matching::perfect_matching(&g);
//         ... read g.nodes[v].match (edge index in input order) and g.edges[e].ends[0..1] ...
//     }
//     matching::free_graph(&g);
//
// Weights, duals and slacks are 64-bit integers. Weights are doubled inside, so every edge
// has slack = 2 * weight - y(u) - y(v) (minus the duals of blossoms holding one end).
//
// Dual changes are lazy: a tree keeps the change accumulated since it started (eps), and the
// stored dual of an outermost node in a tree, and the stored slack of an edge with an end in a
// tree, leave that change out (outer nodes gain eps, inner nodes lose it). Each tree keeps its
// candidate edges and inner blossoms in priority queues keyed by the stored values, and each pair
// of trees joined by edges keeps the edges between them, so a dual change costs no edge scan.
#include <cstddef>
#include <cstdint>

namespace matching {

typedef std::int64_t match_int;

// Stands for an unbounded value.
const match_int MATCH_INFINITY = INT64_MAX / 4;
// Largest accepted absolute edge weight; the duals of the algorithm stay far from overflow.
const match_int MATCH_MAX_WEIGHT = (match_int)1 << 40;

enum { LABEL_NONE = 0, LABEL_OUTER = 1, LABEL_INNER = 2 };
enum { STATE_EXPOSED = 0, STATE_HALF = 1, STATE_MATCHED = 2 };
enum { STRATEGY_MORE_IN_FOREST = 0, STRATEGY_FOREST = 1, STRATEGY_TREE = 2 };

// A node: the n real nodes come first, then n/2 + 1 blossom slots chained into a free list.
struct MatchNode {
    // (The fields read while walking edges come first.)
    int first;           // the node's list of half-edges, first and last (half-edge 2e is the
    int last;            // ends[0] side of edge e, 2e + 1 the ends[1] side): for an outermost
                         // node, half-edges whose end lies inside it, every edge leaving it among
                         // them; empty for a node inside a blossom
    int blossom_parent;  // the blossom directly containing this node, -1 when outermost
    int tree;            // the tree this node belongs to, -1 when none
    unsigned char state; // STATE_EXPOSED, STATE_HALF (on a half-matched odd cycle), STATE_MATCHED
    unsigned char label; // LABEL_NONE, LABEL_OUTER, LABEL_INNER
    int skip;            // a blossom known to hold this node (a shortcut towards the outermost
    int skip_epoch;      // one, -1 when none), valid while skip_epoch equals that blossom's epoch
    int match;           // matched edge, -1 when none (for a blossom: the edge leaving its base)
    match_int y;         // dual value
    int parent;          // alternating tree: parent node, -1 for a root
    int first_child;
    int next_sibling;
    int parent_edge;     // the edge to the parent
    int inner_first;     // half-edges found with both ends inside this node, set aside until the
                         // node is expanded
    int epoch;           // blossom record: advances each time the blossom is expanded
    match_int frozen;    // inside a blossom: the tree's change this node's edges left out when
                         // the blossom formed (the stored slacks of edges between two members
                         // still hold it)
    int blossom_sibling; // next member on the ring of the enclosing blossom (or half-matched cycle)
    int blossom_sibling_edge;  // the edge to that member
    int blossom_member;  // blossom record: one member of its ring (its base); -1 for a free slot
    int mark;            // scratch for path marking
    int free_next;       // free list of blossom slots; list of exposed real nodes
};

struct MatchEdge {
    match_int slack;     // 2 * weight - duals of the sets holding exactly one end
    int number;          // the edge's number in the input order
    unsigned char value; // 0, 1 = matched, 2 = half on an odd cycle
    int next[2];         // next half-edge on the list holding side 0 and side 1
    int ends[2];         // the end nodes passed to build_graph; the outermost nodes holding them
                         // are looked up through the blossom parents
};

struct MatchTree {
    int root;
    int alive;
    match_int delta;     // dual change of the current step
    int uf_parent;       // clusters of trees linked by tight edges
    int uf_size;
    int processed;
    int cluster_head;    // for a cluster's root: its first tree
    int next_in_cluster;
    int full_scan;       // scan every outer node next time (else only the newly tight edges)
    match_int eps;       // dual change accumulated since the tree started
};

struct MatchStats {
    long grows;
    long shrinks;
    long expands;
    long augments;
    long dual_changes;
};

// Odd cycles waiting to be shrunk: entries of six ints (the two ends of the closing edge, their
// common ancestor, the edge, the cycle length, a bucket link).
struct ShrinkList {
    int* data;
    int length;
    int capacity;
    int* buckets;  // 1000 heads, by cycle length
};

// Inner blossoms of dual 0 waiting to be expanded.
struct ExpandList {
    int* data;
    int length;
    int capacity;
};

struct MatchGraph {
    MatchNode* nodes;
    MatchEdge* edges;
    int n;               // real nodes
    int m;               // edges
    int node_capacity;   // n + n/2 + 1
    int edge_capacity;   // m + 3n/2
    int free_blossom;    // head of the free list of blossom slots
    int exposed_head;    // head of the list of exposed real nodes (after make_match)
    int exposed;         // number of exposed (unmatched) nodes in the main phase
    MatchTree* trees;
    int tree_count;
    int stamp;
    int blossoms;        // blossoms currently formed
    int round_events;    // set when an augmentation or expansion changed the forest
    int solved;          // perfect_matching has run; a second call returns its status again
    int solve_status;
    // Work arrays of node_capacity (+1) ints, allocated with the graph.
    int* buf_tree;
    int* buf_tree_stack;
    int* buf_seq;
    int* buf_link;
    struct DualQueues* queues;  // priority queues of the trees while a phase runs
};

// Allocation wrapper of the matching: warns about 0 bytes, reports failures.
void* guarded_alloc(std::size_t size);
void guarded_free(void* p);

// Builds the graph of n nodes and m edges; ends holds 2m node numbers (u0, v0, u1, v1, ...).
// Edges whose two ends are equal are kept but take no part. Any previous content of g is
// forgotten (free it first). Returns 1 and leaves g empty on failure.
int build_graph(MatchGraph* g, int n, int m, const int* ends, const match_int* weights);
// Releases everything build_graph allocated; g becomes empty.
void free_graph(MatchGraph* g);

// Solves the built graph (the weights argument is not used: they were given to build_graph).
// Returns 0 when every node is matched, 1 when a step failed (no perfect matching, out of
// memory); the graph then holds the partial matching reached. A graph is solved once: later
// calls return the first status and change nothing.
int perfect_matching(MatchGraph* g, const match_int* weights = nullptr);
// The same with a chosen main-phase strategy, with or without the fractional phase.
int perfect_matching_with(MatchGraph* g, int strategy, bool fractional_start);

// The steps of perfect_matching.
int init(MatchGraph* g, ShrinkList* shrinks, ExpandList* expands);
void free_lists(ShrinkList* shrinks, ExpandList* expands);
int match_main_frac(MatchGraph* g, MatchStats* stats, ShrinkList* shrinks, ExpandList* expands);
int make_match(MatchGraph* g);
int match_main(MatchGraph* g, MatchStats* stats, ShrinkList* shrinks, ExpandList* expands,
               int strategy);
int match_main_tree(MatchGraph* g, MatchStats* stats, ShrinkList* shrinks, ExpandList* expands);
int match_main_forest(MatchGraph* g, MatchStats* stats, ShrinkList* shrinks, ExpandList* expands);
int match_main_more_in_forest(MatchGraph* g, MatchStats* stats, ShrinkList* shrinks,
                              ExpandList* expands);
int expand_all_blossoms(MatchGraph* g);

// Grows tree t over tight edges until it augments (returns 2), or nothing is left to grow,
// shrink or expand (returns 0). fractional: odd cycles become half-matched instead of shrunk.
int grow_tree(MatchGraph* g, int t, int fractional, MatchStats* stats, ShrinkList* shrinks,
              ExpandList* expands);
// Adds delta to the outer nodes of tree t and subtracts it from its inner nodes.
int apply_dual_change(MatchGraph* g, int t, match_int delta);
// Gives every live tree the same dual parity, so that slacks between trees stay even.
int parity_correction(MatchGraph* g);
// Computes and applies the dual change of every live tree; trees joined by tight edges from an
// outer node of one to an inner node of another change together. one_cluster: all trees share
// one change. Returns 1 when a change is unbounded (the graph has no perfect matching).
int make_dual_change_forest(MatchGraph* g, int one_cluster, MatchStats* stats);
// Joins the lists of a blossom's members to the blossom's list.
int lift_edges(MatchGraph* g, int blossom);
// Hands every half-edge on a blossom's lists to the member holding its end, before the blossom
// is expanded.
int lower_edges(MatchGraph* g, int blossom);
int expand_blossom(MatchGraph* g, int blossom, MatchStats* stats);

// The other end of edge e, seen from its (outermost) end x.
int other_end(MatchGraph* g, int e, int x);

}  // namespace matching
