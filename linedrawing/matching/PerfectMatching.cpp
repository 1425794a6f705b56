#include "linedrawing/matching/PerfectMatching.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace matching {

namespace {

const int GROW_AUGMENTED = 2;

inline bool is_blossom(const MatchGraph* g, int x) { return x >= g->n; }

// The next node to visit above node a (inside a blossom) on the way to its outermost blossom: its
// shortcut while that is valid, else its blossom parent. Only outermost blossoms are expanded, so a
// blossom found around a node keeps holding it until that blossom itself is expanded, which
// advances the blossom's epoch and voids the shortcuts to it.
inline int step_up(const MatchNode* nodes, int a)
{
    int s = nodes[a].skip;
    return s != -1 && nodes[s].epoch == nodes[a].skip_epoch ? s : nodes[a].blossom_parent;
}

// The outermost node holding node v, for v inside a blossom; the nodes on the way take it as their
// shortcut.
int outer_of_nested(MatchGraph* g, int v)
{
    MatchNode* nodes = g->nodes;
    int r = v;
    while (nodes[r].blossom_parent != -1)
        r = step_up(nodes, r);
    const int epoch = nodes[r].epoch;
    for (int a = v; a != r;) {
        int up = step_up(nodes, a);
        nodes[a].skip = r;
        nodes[a].skip_epoch = epoch;
        a = up;
    }
    return r;
}

inline int outer_of(MatchGraph* g, int v)
{
    const MatchNode* nodes = g->nodes;
    const MatchNode& V = nodes[v];
    if (V.blossom_parent == -1)
        return v;
    int s = V.skip;
    if (s != -1 && nodes[s].blossom_parent == -1 && nodes[s].epoch == V.skip_epoch)
        return s;
    return outer_of_nested(g, v);
}

// The member of blossom b that holds node r; -1 when r is not inside b.
int member_holding(const MatchGraph* g, int b, int r)
{
    int a = r;
    while (a != -1 && g->nodes[a].blossom_parent != b)
        a = g->nodes[a].blossom_parent;
    return a;
}

// Appends half-edge h to the list of node x.
inline void append_half_edge(MatchGraph* g, int x, int h)
{
    MatchNode& X = g->nodes[x];
    g->edges[h >> 1].next[h & 1] = -1;
    if (X.last == -1)
        X.first = h;
    else
        g->edges[X.last >> 1].next[X.last & 1] = h;
    X.last = h;
}

// Sets half-edge h aside on the inner list of node x.
inline void set_aside(MatchGraph* g, int x, int h)
{
    g->edges[h >> 1].next[h & 1] = g->nodes[x].inner_first;
    g->nodes[x].inner_first = h;
}

// Moves the whole list of node from to the end of the list of node to.
void append_list(MatchGraph* g, int to, int from)
{
    MatchNode& T = g->nodes[to];
    MatchNode& F = g->nodes[from];
    if (F.first == -1)
        return;
    if (T.last == -1)
        T.first = F.first;
    else
        g->edges[T.last >> 1].next[T.last & 1] = F.first;
    T.last = F.last;
    F.first = F.last = -1;
}

// The nodes of the tree rooted at root, into g->buf_tree; returns their count.
int collect_tree(MatchGraph* g, int root)
{
    int* out = g->buf_tree;
    int* stack = g->buf_tree_stack;
    int count = 0;
    int sp = 0;
    stack[sp++] = root;
    while (sp > 0) {
        int x = stack[--sp];
        out[count++] = x;
        for (int c = g->nodes[x].first_child; c != -1; c = g->nodes[c].next_sibling)
            stack[sp++] = c;
    }
    return count;
}

void add_child(MatchGraph* g, int parent, int child)
{
    MatchNode& c = g->nodes[child];
    c.parent = parent;
    c.next_sibling = g->nodes[parent].first_child;
    g->nodes[parent].first_child = child;
}

// Puts node repl in the place of child old in the child list of old's parent.
void replace_child(MatchGraph* g, int old, int repl)
{
    int p = g->nodes[old].parent;
    g->nodes[repl].parent = p;
    g->nodes[repl].next_sibling = g->nodes[old].next_sibling;
    if (p == -1)
        return;
    int* link = &g->nodes[p].first_child;
    while (*link != old)
        link = &g->nodes[*link].next_sibling;
    *link = repl;
}

void clear_tree_fields(MatchNode& x)
{
    x.parent = -1;
    x.first_child = -1;
    x.next_sibling = -1;
    x.parent_edge = -1;
    x.tree = -1;
    x.label = LABEL_NONE;
}

// --- lazy duals and the priority queues of the trees -------------------------------------------

// A binary min-heap of keyed entries (an edge or a node and its stored slack or dual). Entries are
// not removed when their edge or node moves on: an entry is stale once its edge or node no longer
// has the place the heap holds or its stored value changed, and it is dropped at the top.
struct HeapEntry {
    match_int key;
    int id;
};

enum HeapKind { FREE_EDGES, OWN_EDGES, BLOSSOMS, BOTH_OUTER, OUTER_LO, OUTER_HI };

struct MinHeap {
    std::vector<HeapEntry> a;
    HeapKind kind;
    int lo;  // the tree, or the lower tree of a pair
    int hi;  // the higher tree of a pair

    void push(match_int key, int id)
    {
        a.push_back(HeapEntry{key, id});
        std::size_t i = a.size() - 1;
        while (i > 0) {
            std::size_t p = (i - 1) / 2;
            if (a[p].key <= a[i].key)
                break;
            std::swap(a[p], a[i]);
            i = p;
        }
    }

    void pop()
    {
        a[0] = a.back();
        a.pop_back();
        std::size_t i = 0;
        const std::size_t n = a.size();
        for (;;) {
            std::size_t l = 2 * i + 1, r = l + 1, m = i;
            if (l < n && a[l].key < a[m].key)
                m = l;
            if (r < n && a[r].key < a[m].key)
                m = r;
            if (m == i)
                break;
            std::swap(a[m], a[i]);
            i = m;
        }
    }

    // Calls f for every entry (stale ones too) whose key is at most limit.
    template <class F>
    void visit_at_most(match_int limit, F&& f, std::size_t i = 0) const
    {
        if (i >= a.size() || a[i].key > limit)
            return;
        f(a[i]);
        visit_at_most(limit, f, 2 * i + 1);
        visit_at_most(limit, f, 2 * i + 2);
    }

    void clear() { a.clear(); }
};

// The queues of one tree: edges from its outer nodes to nodes in no tree, edges between two of
// its outer nodes, its inner blossoms (by dual), and the pairs it belongs to.
struct TreeQueues {
    MinHeap free_edges;
    MinHeap own_edges;
    MinHeap blossoms;
    std::vector<int> pairs;
    std::vector<int> tight;  // half-edges from an outer node made tight by the last dual change
};

// The edges between two trees lo < hi: outer to outer, outer in lo to inner in hi, outer in hi
// to inner in lo.
struct TreePair {
    int lo;
    int hi;
    bool alive;
    MinHeap both_outer;
    MinHeap outer_lo;
    MinHeap outer_hi;
};

}  // namespace

struct DualQueues {
    std::vector<TreeQueues> trees;
    std::vector<TreePair> pairs;
    std::unordered_map<unsigned long long, int> pair_of;
    int alive;                      // live trees
    std::vector<int> cluster;       // per tree: the first tree of its cluster
    std::vector<match_int> change;  // per tree: the dual change of the current step
    std::vector<int> moved;         // the half-edges (blossom side) that the last shrink turned
                                    // from an inner member's into the new outer blossom's
    std::vector<int> work;          // half-edges waiting for a scan from their side, in order
    std::size_t work_head = 0;
};

namespace {

// Queues for trees 0 .. count - 1, all live.
DualQueues* new_queues(int count)
{
    DualQueues* q = new DualQueues;
    q->trees.resize((std::size_t)count);
    for (int t = 0; t < count; ++t) {
        TreeQueues& T = q->trees[(std::size_t)t];
        T.free_edges.kind = FREE_EDGES;
        T.own_edges.kind = OWN_EDGES;
        T.blossoms.kind = BLOSSOMS;
        T.free_edges.lo = T.own_edges.lo = T.blossoms.lo = t;
    }
    q->alive = count;
    return q;
}

// +1 for an outer node of a tree, -1 for an inner one, 0 outside the trees.
inline int sign_of(const MatchGraph* g, int x)
{
    const MatchNode& X = g->nodes[x];
    if (X.tree == -1)
        return 0;
    return X.label == LABEL_OUTER ? 1 : X.label == LABEL_INNER ? -1 : 0;
}

// The part of the tree's change that the stored values of node x leave out.
inline match_int offset_of(const MatchGraph* g, int x)
{
    int s = sign_of(g, x);
    return s == 0 ? 0 : s * g->trees[g->nodes[x].tree].eps;
}

inline match_int true_y(const MatchGraph* g, int x) { return g->nodes[x].y + offset_of(g, x); }

// The slack of edge e between outermost nodes a and b (a != b).
inline match_int true_slack(const MatchGraph* g, int e, int a, int b)
{
    return g->edges[e].slack - offset_of(g, a) - offset_of(g, b);
}

// Calls f(h, other) for every half-edge h on the list of outermost node x whose other end lies
// outside x, other being the outermost node holding that end. Half-edges met with both ends inside
// x go to x's inner list: the list keeps the edges of the nodes shrunk into x as they were, and
// sorts out the ones that ended up inside only when it is walked.
template <class F>
void for_each_leaving(MatchGraph* g, int x, F&& f)
{
    MatchNode* nodes = g->nodes;
    MatchEdge* edges = g->edges;
    if (x < g->n) {
        // A real node has no edge inside it (loops are not listed).
        if (g->blossoms == 0) {
            for (int h = nodes[x].first; h != -1; h = edges[h >> 1].next[h & 1])
                f(h, edges[h >> 1].ends[1 - (h & 1)]);
        } else {
            for (int h = nodes[x].first; h != -1; h = edges[h >> 1].next[h & 1])
                f(h, outer_of(g, edges[h >> 1].ends[1 - (h & 1)]));
        }
        return;
    }
    int* link = &nodes[x].first;
    int last = -1;
    for (int h = *link; h != -1; h = *link) {
        MatchEdge& E = edges[h >> 1];
        int side = h & 1;
        int other = outer_of(g, E.ends[1 - side]);
        if (other == x) {
            *link = E.next[side];
            set_aside(g, x, h);
            continue;
        }
        f(h, other);
        last = h;
        link = &E.next[side];
    }
    nodes[x].last = last;
}

// Queues every half-edge leaving outer node x for a scan from x's side.
void queue_scan(MatchGraph* g, int x)
{
    std::vector<int>& work = g->queues->work;
    if (x < g->n) {
        for (int h = g->nodes[x].first; h != -1; h = g->edges[h >> 1].next[h & 1])
            work.push_back(h);
        return;
    }
    for_each_leaving(g, x, [&work](int h, int) { work.push_back(h); });
}

void clear_work(MatchGraph* g)
{
    g->queues->work.clear();
    g->queues->work_head = 0;
}

inline bool outer_in(const MatchGraph* g, int x, int t)
{
    return g->nodes[x].tree == t && g->nodes[x].label == LABEL_OUTER;
}

inline bool inner_in(const MatchGraph* g, int x, int t)
{
    return g->nodes[x].tree == t && g->nodes[x].label == LABEL_INNER;
}

// Whether an entry of heap h still stands for its edge or node.
bool entry_valid(MatchGraph* g, const MinHeap& h, const HeapEntry& entry)
{
    if (h.kind == BLOSSOMS) {
        const MatchNode& X = g->nodes[entry.id];
        return X.blossom_member != -1 && X.blossom_parent == -1 && X.tree == h.lo &&
               X.label == LABEL_INNER && X.y == entry.key;
    }
    const MatchEdge& E = g->edges[entry.id];
    if (E.slack != entry.key)
        return false;
    int a = outer_of(g, E.ends[0]), b = outer_of(g, E.ends[1]);
    if (a == b)
        return false;
    switch (h.kind) {
    case FREE_EDGES:
        return (outer_in(g, a, h.lo) && g->nodes[b].tree == -1) ||
               (outer_in(g, b, h.lo) && g->nodes[a].tree == -1);
    case OWN_EDGES:
        return outer_in(g, a, h.lo) && outer_in(g, b, h.lo);
    case BOTH_OUTER:
        return (outer_in(g, a, h.lo) && outer_in(g, b, h.hi)) ||
               (outer_in(g, a, h.hi) && outer_in(g, b, h.lo));
    case OUTER_LO:
        return (outer_in(g, a, h.lo) && inner_in(g, b, h.hi)) ||
               (outer_in(g, b, h.lo) && inner_in(g, a, h.hi));
    case OUTER_HI:
        return (outer_in(g, a, h.hi) && inner_in(g, b, h.lo)) ||
               (outer_in(g, b, h.hi) && inner_in(g, a, h.lo));
    default:
        return false;
    }
}

// The smallest key of a valid entry (stale tops are dropped), MATCH_INFINITY when none.
match_int min_key(MatchGraph* g, MinHeap& h)
{
    while (!h.a.empty() && !entry_valid(g, h, h.a[0]))
        h.pop();
    return h.a.empty() ? MATCH_INFINITY : h.a[0].key;
}

TreePair& pair_of_trees(MatchGraph* g, int ta, int tb)
{
    DualQueues& q = *g->queues;
    int lo = ta < tb ? ta : tb, hi = ta < tb ? tb : ta;
    unsigned long long key = ((unsigned long long)(unsigned)lo << 32) | (unsigned)hi;
    auto it = q.pair_of.find(key);
    if (it != q.pair_of.end())
        return q.pairs[(std::size_t)it->second];
    int index = (int)q.pairs.size();
    q.pairs.emplace_back();
    TreePair& P = q.pairs.back();
    P.lo = lo;
    P.hi = hi;
    P.alive = true;
    P.both_outer.kind = BOTH_OUTER;
    P.outer_lo.kind = OUTER_LO;
    P.outer_hi.kind = OUTER_HI;
    P.both_outer.lo = P.outer_lo.lo = P.outer_hi.lo = lo;
    P.both_outer.hi = P.outer_lo.hi = P.outer_hi.hi = hi;
    q.pair_of.emplace(key, index);
    q.trees[(std::size_t)lo].pairs.push_back(index);
    q.trees[(std::size_t)hi].pairs.push_back(index);
    return P;
}

// Puts edge e, between outermost nodes a != b, into the queue its ends call for (none when no
// dual change can make it tight).
void classify_edge(MatchGraph* g, int e, int a, int b)
{
    MatchEdge& E = g->edges[e];
    int sa = sign_of(g, a), sb = sign_of(g, b);
    if (sa != 1 && sb != 1)
        return;
    if (sa != 1) {
        int tmp = a;
        a = b;
        b = tmp;
        sb = sa;
    }
    // Now a is outer.
    int ta = g->nodes[a].tree;
    DualQueues& q = *g->queues;
    if (sb == 0) {
        q.trees[(std::size_t)ta].free_edges.push(E.slack, e);
        return;
    }
    int tb = g->nodes[b].tree;
    if (ta == tb) {
        if (sb == 1)
            q.trees[(std::size_t)ta].own_edges.push(E.slack, e);
        return;
    }
    TreePair& p = pair_of_trees(g, ta, tb);
    if (sb == 1)
        p.both_outer.push(E.slack, e);
    else if (ta == p.lo)
        p.outer_lo.push(E.slack, e);
    else
        p.outer_hi.push(E.slack, e);
}

// Edge h >> 1 joins node x, outside the trees, to outer node y of a tree: it goes into that tree's
// queue, and the tree scans it next time when it is tight already.
void offer_free_node_edge(MatchGraph* g, int h, int x, int y)
{
    classify_edge(g, h >> 1, x, y);
    if (g->edges[h >> 1].slack == offset_of(g, y))
        g->queues->trees[(std::size_t)g->nodes[y].tree].tight.push_back(h ^ 1);
}

// Node x, in no tree, has just joined one: its stored dual and the stored slacks of its edges
// leave out the tree's change from now on, and its edges and itself go into the queues.
void join_tree(MatchGraph* g, int x)
{
    match_int o = offset_of(g, x);
    g->nodes[x].y -= o;
    if (g->nodes[x].tree == -1) {
        for_each_leaving(g, x, [g, x](int h, int other) {
            if (sign_of(g, other) == 1)
                offer_free_node_edge(g, h, x, other);
        });
        return;
    }
    const int t = g->nodes[x].tree;
    if (g->nodes[x].label == LABEL_INNER) {
        // Only edges to outer nodes of other trees can become tight by a dual change.
        for_each_leaving(g, x, [g, x, o, t](int h, int other) {
            g->edges[h >> 1].slack += o;
            const MatchNode& Y = g->nodes[other];
            if (Y.tree != -1 && Y.tree != t && Y.label == LABEL_OUTER)
                classify_edge(g, h >> 1, x, other);
        });
    } else {
        TreeQueues& T = g->queues->trees[(std::size_t)t];
        for_each_leaving(g, x, [g, x, o, t, &T](int h, int other) {
            MatchEdge& E = g->edges[h >> 1];
            E.slack += o;
            int s = sign_of(g, other);
            if (s == 0)
                T.free_edges.push(E.slack, h >> 1);
            else if (g->nodes[other].tree != t)
                classify_edge(g, h >> 1, x, other);
            else if (s == 1)
                T.own_edges.push(E.slack, h >> 1);
        });
    }
    MatchNode& X = g->nodes[x];
    if (is_blossom(g, x) && X.label == LABEL_INNER)
        g->queues->trees[(std::size_t)X.tree].blossoms.push(X.y, x);
}

// Node x leaves its tree: its dual and the slacks of its edges become the true values, as for a
// node in no tree. Its place is cleared (it stays in the tree's child lists).
void leave_tree(MatchGraph* g, int x)
{
    match_int o = offset_of(g, x);
    g->nodes[x].y += o;
    if (o == 0)
        return;
    for_each_leaving(g, x, [g, o](int h, int) { g->edges[h >> 1].slack -= o; });
}


// Empties the queues of a dissolved tree and of its pairs.
void drop_tree_queues(MatchGraph* g, int t)
{
    DualQueues& q = *g->queues;
    TreeQueues& T = q.trees[(std::size_t)t];
    for (int p : T.pairs) {
        TreePair& P = q.pairs[(std::size_t)p];
        if (!P.alive)
            continue;
        P.alive = false;
        P.both_outer.clear();
        P.outer_lo.clear();
        P.outer_hi.clear();
        q.pair_of.erase(((unsigned long long)(unsigned)P.lo << 32) | (unsigned)P.hi);
    }
    T.pairs.clear();
    T.tight.clear();
    T.free_edges.clear();
    T.own_edges.clear();
    T.blossoms.clear();
}

// Lists, from each outer end, the valid entries of edge heap h with a key of at most limit: the
// dual change just made these edges tight, and the next pass of the tree scans those edges (not
// the whole nodes around them).
void mark_tight(MatchGraph* g, const MinHeap& h, match_int limit)
{
    h.visit_at_most(limit, [g, &h](const HeapEntry& entry) {
        if (!entry_valid(g, h, entry))
            return;
        const MatchEdge& E = g->edges[entry.id];
        for (int s = 0; s < 2; ++s) {
            const MatchNode& X = g->nodes[outer_of(g, E.ends[s])];
            if (X.tree != -1 && X.label == LABEL_OUTER)
                g->queues->trees[(std::size_t)X.tree].tight.push_back(2 * entry.id + s);
        }
    });
}


// Marks the outer nodes of tree t with an edge to a node in no tree or to another outer node of
// t that the tree's last change made tight.
void mark_tree_tight(MatchGraph* g, int t)
{
    TreeQueues& T = g->queues->trees[(std::size_t)t];
    match_int eps = g->trees[t].eps;
    mark_tight(g, T.free_edges, eps);
    mark_tight(g, T.own_edges, 2 * eps);
}

// The same for the edges between the trees of pair P, given the last changes of its two trees.
void mark_pair_tight(MatchGraph* g, TreePair& P, match_int d_lo, match_int d_hi)
{
    match_int e_lo = g->trees[P.lo].eps, e_hi = g->trees[P.hi].eps;
    if (d_lo + d_hi > 0)
        mark_tight(g, P.both_outer, e_lo + e_hi);
    if (d_lo > d_hi)
        mark_tight(g, P.outer_lo, e_lo - e_hi);
    if (d_hi > d_lo)
        mark_tight(g, P.outer_hi, e_hi - e_lo);
}

// --- trees -------------------------------------------------------------------------------------

// Every node of tree t leaves it; edges from its nodes to outer nodes of other trees go to the
// queues of those trees.
void dissolve_tree(MatchGraph* g, int t)
{
    int count = collect_tree(g, g->trees[t].root);
    bool others = g->queues->alive > 1;
    for (int i = 0; i < count; ++i) {
        int x = g->buf_tree[i];
        match_int o = offset_of(g, x);
        g->nodes[x].y += o;
        clear_tree_fields(g->nodes[x]);
        if (!others) {
            for_each_leaving(g, x, [g, o](int h, int) { g->edges[h >> 1].slack -= o; });
            continue;
        }
        for_each_leaving(g, x, [g, x, t, o](int h, int other) {
            g->edges[h >> 1].slack -= o;
            const MatchNode& Y = g->nodes[other];
            if (Y.tree != -1 && Y.tree != t && Y.label == LABEL_OUTER)
                offer_free_node_edge(g, h, x, other);
        });
    }
    g->trees[t].alive = 0;
    --g->queues->alive;
    drop_tree_queues(g, t);
}

// Flips the alternating path from outer node x to its root; x takes edge e (-1: none).
void augment_path(MatchGraph* g, int x, int e)
{
    int cur = x;
    int ne = e;
    for (;;) {
        g->nodes[cur].match = ne;
        g->nodes[cur].state = ne == -1 ? STATE_HALF : STATE_MATCHED;
        int i = g->nodes[cur].parent;
        if (i == -1)
            break;
        ne = g->nodes[i].parent_edge;
        g->nodes[i].match = ne;
        cur = g->nodes[i].parent;
    }
}

// Matches a half-matched odd cycle along its length; start keeps its own match.
void match_cycle_from(MatchGraph* g, int start)
{
    int c = g->nodes[start].blossom_sibling;
    while (c != start) {
        int c2 = g->nodes[c].blossom_sibling;
        int e = g->nodes[c].blossom_sibling_edge;
        g->nodes[c].match = e;
        g->nodes[c2].match = e;
        g->nodes[c].state = STATE_MATCHED;
        g->nodes[c2].state = STATE_MATCHED;
        c = g->nodes[c2].blossom_sibling;
    }
    c = start;
    do {
        int next = g->nodes[c].blossom_sibling;
        g->edges[g->nodes[c].blossom_sibling_edge].value = 0;
        g->nodes[c].blossom_sibling = -1;
        g->nodes[c].blossom_sibling_edge = -1;
        c = next;
    } while (c != start);
}

// The ring of the odd cycle closed by edge e between outer nodes x and y of one tree, from their
// common ancestor: members into g->buf_seq, buf_link[i] the edge from member i to member i + 1.
// Returns the member count.
int odd_cycle(MatchGraph* g, int x, int y, int e)
{
    int stamp = ++g->stamp;
    for (int a = x; a != -1; a = g->nodes[a].parent)
        g->nodes[a].mark = stamp;
    int z = y;
    while (g->nodes[z].mark != stamp)
        z = g->nodes[z].parent;
    int* seq = g->buf_seq;
    int* link = g->buf_link;
    // Path from x up to z (exclusive), kept in buf_tree_stack and walked backwards.
    int* up = g->buf_tree_stack;
    int nup = 0;
    for (int a = x; a != z; a = g->nodes[a].parent)
        up[nup++] = a;
    int k = 0;
    seq[0] = z;
    for (int i = nup - 1; i >= 0; --i) {
        link[k] = g->nodes[up[i]].parent_edge;
        seq[++k] = up[i];
    }
    link[k] = e;
    for (int b = y; b != z; b = g->nodes[b].parent) {
        seq[++k] = b;
        link[k] = g->nodes[b].parent_edge;
    }
    return k + 1;
}

// The length of the odd cycle closed by an edge between outer nodes x and y of one tree; their
// common ancestor into ancestor.
int cycle_length(MatchGraph* g, int x, int y, int* ancestor)
{
    int stamp = ++g->stamp;
    int len = 0;
    for (int a = x; a != -1; a = g->nodes[a].parent)
        g->nodes[a].mark = stamp;
    int z = y;
    while (g->nodes[z].mark != stamp) {
        z = g->nodes[z].parent;
        ++len;
    }
    for (int a = x; a != z; a = g->nodes[a].parent)
        ++len;
    *ancestor = z;
    return len + 1;
}

// Fractional mode: the odd cycle closed by e becomes half-matched and the path from its common
// ancestor to the root is flipped, which covers the root.
void make_half_cycle(MatchGraph* g, int t, int x, int y, int e)
{
    int k = odd_cycle(g, x, y, e);
    int z = g->buf_seq[0];
    augment_path(g, z, -1);
    for (int i = 0; i < k; ++i) {
        int c = g->buf_seq[i];
        MatchNode& node = g->nodes[c];
        node.blossom_sibling = g->buf_seq[(i + 1) % k];
        node.blossom_sibling_edge = g->buf_link[i];
        node.match = -1;
        node.state = STATE_HALF;
        g->edges[g->buf_link[i]].value = 2;
    }
    dissolve_tree(g, t);
}

// Shrinks the odd cycle closed by edge e between outer nodes x and y of tree t into a new outer
// blossom; returns it.
int shrink(MatchGraph* g, int t, int x, int y, int e)
{
    int k = odd_cycle(g, x, y, e);
    int* seq = g->buf_seq;
    int z = seq[0];
    int b = g->free_blossom;
    if (b == -1)
        return -1;  // cannot happen: an outermost blossom holds at least three nodes
    g->free_blossom = g->nodes[b].free_next;
    MatchNode& B = g->nodes[b];
    B.free_next = -1;
    B.y = 0;
    B.match = g->nodes[z].match;
    B.parent_edge = g->nodes[z].parent_edge;
    B.first_child = -1;
    B.tree = t;
    B.label = LABEL_OUTER;
    B.blossom_parent = -1;
    B.blossom_sibling = -1;
    B.blossom_sibling_edge = -1;
    B.blossom_member = z;
    B.state = g->nodes[z].state;
    ++g->blossoms;
    replace_child(g, z, b);
    if (g->nodes[b].parent == -1)
        g->trees[t].root = b;

    int stamp = ++g->stamp;
    for (int i = 0; i < k; ++i)
        g->nodes[seq[i]].mark = stamp;
    for (int i = 0; i < k; ++i) {
        int s = seq[i];
        int c = g->nodes[s].first_child;
        while (c != -1) {
            int next = g->nodes[c].next_sibling;
            if (g->nodes[c].mark != stamp)
                add_child(g, b, c);
            c = next;
        }
    }
    // The members' duals freeze at their true values. The lists of the outer members join the
    // blossom's list as they are: the stored slacks of edges leaving an outer member already
    // follow an outer node of t, and those of edges between two members keep the change left out
    // so far (the member's frozen value) until the blossom is expanded. The lists of the inner
    // members are walked: their edges leaving the blossom follow an outer node from now on, change
    // queues and wait for a scan.
    match_int eps = g->trees[t].eps;
    std::vector<int>& moved = g->queues->moved;
    moved.clear();
    MatchNode* nodes = g->nodes;
    MatchEdge* edges = g->edges;
    nodes[b].first = nodes[b].last = -1;
    nodes[b].inner_first = -1;
    for (int i = 0; i < k; ++i) {
        int m = seq[i];
        match_int o = offset_of(g, m);
        nodes[m].y += o;
        nodes[m].frozen = o;
        if (nodes[m].label != LABEL_INNER) {
            append_list(g, b, m);
            continue;
        }
        for (int h = nodes[m].first; h != -1;) {
            MatchEdge& E = edges[h >> 1];
            int next = E.next[h & 1];
            int other = outer_of(g, E.ends[1 - (h & 1)]);
            if (other == m) {
                set_aside(g, m, h);
            } else if (nodes[other].mark == stamp) {
                set_aside(g, b, h);
            } else {
                E.slack += eps - o;
                append_half_edge(g, b, h);
                moved.push_back(h);
            }
            h = next;
        }
        nodes[m].first = nodes[m].last = -1;
    }
    for (int i = 0; i < k; ++i) {
        MatchNode& s = g->nodes[seq[i]];
        s.blossom_parent = b;
        s.blossom_sibling = seq[(i + 1) % k];
        s.blossom_sibling_edge = g->buf_link[i];
        clear_tree_fields(s);
    }
    g->nodes[b].y = -eps;
    for (int h : moved)
        classify_edge(g, h >> 1, b, outer_of(g, edges[h >> 1].ends[1 - (h & 1)]));
    return b;
}

// Records an odd cycle; returns false when the list is full.
bool record_shrink(MatchGraph* g, ShrinkList* sl, int x, int y, int e)
{
    if (sl->length >= sl->capacity)
        return false;
    int* d = sl->data + 6 * sl->length;
    d[0] = x;
    d[1] = y;
    d[3] = e;
    d[4] = cycle_length(g, x, y, &d[2]);
    d[5] = -1;
    ++sl->length;
    if (sl->length == sl->capacity)
        std::printf("   WARNING: shrinks.length==shrinks_max=%i\n", sl->capacity);
    return true;
}

bool record_expand(ExpandList* el, int b)
{
    if (el->length >= el->capacity)
        return false;
    el->data[el->length++] = b;
    if (el->length == el->capacity)
        std::printf("   WARNING: expands = expands_max = %i\n", el->capacity);
    return true;
}

// Shrinks the recorded cycles; the edges that a shrink turns outer wait for a scan. Large cycles
// first when there are more than four.
void process_shrinks(MatchGraph* g, int t, ShrinkList* sl, MatchStats* stats)
{
    int count = sl->length;
    int* order = sl->data + 6 * sl->capacity;
    int norder = 0;
    if (count > 4) {
        for (int i = 0; i < 1000; ++i)
            sl->buckets[i] = -1;
        for (int i = 0; i < count; ++i) {
            int* d = sl->data + 6 * i;
            int len = d[4] > 999 ? 999 : d[4];
            d[5] = sl->buckets[len];
            sl->buckets[len] = i;
        }
        for (int len = 999; len >= 0; --len)
            for (int i = sl->buckets[len]; i != -1; i = sl->data[6 * i + 5])
                order[norder++] = i;
    } else {
        for (int i = 0; i < count; ++i)
            order[norder++] = i;
    }
    for (int j = 0; j < norder; ++j) {
        int* d = sl->data + 6 * order[j];
        int e = d[3];
        int hx = outer_of(g, g->edges[e].ends[0]);
        int hy = outer_of(g, g->edges[e].ends[1]);
        if (hx == hy)
            continue;  // both ends already in one blossom
        int b = shrink(g, t, hx, hy, e);
        if (b < 0)
            continue;
        ++stats->shrinks;
        // The edges of the members that were outer were scanned or are still queued; those of
        // the inner ones leave an outer node now and need their scan.
        std::vector<int>& work = g->queues->work;
        work.insert(work.end(), g->queues->moved.begin(), g->queues->moved.end());
    }
    sl->length = 0;
}

// Expands inner blossom b of dual 0 inside its tree: the even path of its ring from the entry
// member to the base joins the tree, the rest of the ring leaves it.
void expand_in_tree(MatchGraph* g, int b, MatchStats* stats)
{
    MatchNode& B = g->nodes[b];
    int t = B.tree;
    int pe = B.parent_edge;
    int me = B.match;
    int child = B.first_child;
    int s_pe = outer_of(g, g->edges[pe].ends[0]) == b ? 0 : 1;
    int s_me = outer_of(g, g->edges[me].ends[0]) == b ? 0 : 1;
    leave_tree(g, b);
    lower_edges(g, b);
    int a = member_holding(g, b, g->edges[pe].ends[s_pe]);
    int base = member_holding(g, b, g->edges[me].ends[s_me]);

    // The ring from the base; rotate the matching so that the base keeps the outside edge.
    int* seq = g->buf_seq;
    int k = 0;
    int c = base;
    do {
        seq[k++] = c;
        c = g->nodes[c].blossom_sibling;
    } while (c != base);
    int j = 0;
    while (seq[j] != a)
        ++j;
    g->nodes[base].match = me;
    for (int i = 1; i + 1 < k; i += 2) {
        int e = g->nodes[seq[i]].blossom_sibling_edge;
        g->nodes[seq[i]].match = e;
        g->nodes[seq[i + 1]].match = e;
    }
    for (int i = 0; i < k; ++i) {
        MatchNode& s = g->nodes[seq[i]];
        s.blossom_parent = -1;
        clear_tree_fields(s);
    }
    ++B.epoch;
    --g->blossoms;

    replace_child(g, b, a);
    MatchNode& A = g->nodes[a];
    A.parent_edge = pe;
    A.tree = t;
    A.label = LABEL_INNER;
    A.first_child = -1;
    int prev = a;
    int steps = (j % 2 == 0) ? j : k - j;
    for (int step = 1; step <= steps; ++step) {
        int cur, edge;
        if (j % 2 == 0) {
            cur = seq[j - step];
            edge = g->nodes[cur].blossom_sibling_edge;
        } else {
            int from = j + step - 1;
            cur = seq[(j + step) % k];
            edge = g->nodes[seq[from]].blossom_sibling_edge;
        }
        add_child(g, prev, cur);
        MatchNode& cn = g->nodes[cur];
        cn.parent_edge = edge;
        cn.tree = t;
        cn.label = (step % 2 == 1) ? LABEL_OUTER : LABEL_INNER;
        prev = cur;
    }
    // prev is the base now; it takes the blossom's child.
    if (child != -1)
        add_child(g, base, child);
    for (int i = 0; i < k; ++i)
        join_tree(g, seq[i]);

    B.blossom_member = -1;
    B.y = 0;
    B.match = -1;
    clear_tree_fields(B);
    B.free_next = g->free_blossom;
    g->free_blossom = b;
    ++stats->expands;
}

// Expands outermost blossom b outside any tree, rotating its matching to its base. With
// lower = false the edges stay where they are (the caller relinks them all at the end).
void expand_final(MatchGraph* g, int b, bool lower = true)
{
    MatchNode& B = g->nodes[b];
    int me = B.match;
    int base = B.blossom_member;
    if (me != -1) {
        int a = member_holding(g, b, g->edges[me].ends[outer_of(g, g->edges[me].ends[0]) == b ? 0 : 1]);
        if (a != -1)
            base = a;
    }
    if (lower)
        lower_edges(g, b);
    int* seq = g->buf_seq;
    int k = 0;
    int c = base;
    do {
        seq[k++] = c;
        c = g->nodes[c].blossom_sibling;
    } while (c != base);
    g->nodes[base].match = me;
    for (int i = 1; i + 1 < k; i += 2) {
        int e = g->nodes[seq[i]].blossom_sibling_edge;
        g->nodes[seq[i]].match = e;
        g->nodes[seq[i + 1]].match = e;
    }
    for (int i = 0; i < k; ++i) {
        MatchNode& s = g->nodes[seq[i]];
        s.blossom_parent = -1;
        s.blossom_sibling = -1;
        s.blossom_sibling_edge = -1;
        clear_tree_fields(s);
    }
    ++B.epoch;
    --g->blossoms;
    B.blossom_member = -1;
    B.y = 0;
    B.match = -1;
    clear_tree_fields(B);
    B.free_next = g->free_blossom;
    g->free_blossom = b;
}

// The dual parity shared by the real nodes of outermost node x: their dual plus the duals of
// every blossom around them.
int parity_of(const MatchGraph* g, int x)
{
    int r = x;
    while (r >= g->n)
        r = g->nodes[r].blossom_member;
    match_int sum = 0;
    for (int a = r; a != -1; a = g->nodes[a].blossom_parent)
        sum += true_y(g, a);
    return (int)(sum & 1);
}

int uf_find(MatchGraph* g, int t)
{
    while (g->trees[t].uf_parent != t) {
        g->trees[t].uf_parent = g->trees[g->trees[t].uf_parent].uf_parent;
        t = g->trees[t].uf_parent;
    }
    return t;
}

inline match_int min_int(match_int a, match_int b) { return a < b ? a : b; }

// Starts one tree per exposed node of the list, in list order.
int start_trees(MatchGraph* g)
{
    int t = 0;
    for (int v = g->exposed_head; v != -1; v = g->nodes[v].free_next) {
        clear_tree_fields(g->nodes[v]);
        g->nodes[v].tree = t;
        g->nodes[v].label = LABEL_OUTER;
        MatchTree& T = g->trees[t];
        T.root = v;
        T.alive = 1;
        T.delta = 0;
        T.uf_parent = t;
        T.uf_size = 1;
        T.processed = 0;
        T.full_scan = 1;
        T.eps = 0;
        ++t;
    }
    g->tree_count = t;
    for (int v = g->exposed_head; v != -1; v = g->nodes[v].free_next)
        join_tree(g, v);
    return t;
}

int forest_loop(MatchGraph* g, MatchStats* stats, ShrinkList* sl, ExpandList* el, int one_cluster,
                const char* oom_text)
{
    int count = 0;
    for (int v = g->exposed_head; v != -1; v = g->nodes[v].free_next)
        ++count;
    g->exposed = count;
    if (count == 0)
        return 0;
    g->trees = (MatchTree*)guarded_alloc(sizeof(MatchTree) * (std::size_t)count);
    if (!g->trees) {
        std::fprintf(stderr, "%s", oom_text);
        return 1;
    }
    int status = 0;
    try {
        g->queues = new_queues(count);
        start_trees(g);
        while (g->exposed > 0) {
            g->round_events = 0;
            for (int t = 0; t < g->tree_count && g->exposed > 0; ++t)
                if (g->trees[t].alive)
                    grow_tree(g, t, 0, stats, sl, el);
            if (g->exposed == 0)
                break;
            if (g->round_events) {
                // Nodes left the forest. Trees grown earlier in the round with tight edges to
                // them had those edges put on their tight lists, and scan just these.
                continue;
            }
            parity_correction(g);
            if (make_dual_change_forest(g, one_cluster, stats)) {
                status = 1;
                break;
            }
            // A round that changed nothing and left no tight edge to scan would repeat itself:
            // every tree looks at all its edges again instead.
            bool pending = false;
            for (int t = 0; t < g->tree_count && !pending; ++t)
                pending = g->trees[t].alive &&
                          (g->trees[t].delta > 0 || !g->queues->trees[(std::size_t)t].tight.empty());
            if (!pending)
                for (int t = 0; t < g->tree_count; ++t)
                    g->trees[t].full_scan = 1;
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s", oom_text);
        status = 1;
    }
    delete g->queues;
    g->queues = nullptr;
    guarded_free(g->trees);
    g->trees = nullptr;
    g->tree_count = 0;
    return status;
}

}  // namespace

// Every node's list holds the half-edges whose end on that side is the node. Without blossoms
// these are the incidence lists of the real nodes, in reverse input order; loops are left out
// (a loop can never be matched).
static void link_incidence_lists(MatchGraph* g)
{
    for (int i = 0; i < g->node_capacity; ++i) {
        MatchNode& x = g->nodes[i];
        x.first = x.last = x.inner_first = -1;
    }
    for (int e = 0; e < g->m; ++e) {
        MatchEdge& E = g->edges[e];
        E.next[0] = E.next[1] = -1;
        int u = E.ends[0], v = E.ends[1];
        if (u == v)
            continue;
        for (int side = 0; side < 2; ++side) {
            MatchNode& x = g->nodes[E.ends[side]];
            if (x.first == -1)
                x.last = 2 * e + side;
            E.next[side] = x.first;
            x.first = 2 * e + side;
        }
    }
}

// --- allocation --------------------------------------------------------------------------------

void* guarded_alloc(std::size_t size)
{
    if (size == 0)
        std::fprintf(stderr, "Warning: 0 bytes allocated\n");
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        std::fprintf(stderr, "Out of memory. Asked for %llu bytes\n", (unsigned long long)size);
    return p;
}

void guarded_free(void* p)
{
    if (!p) {
        std::fprintf(stderr, "Warning: null pointer freed\n");
        return;
    }
    std::free(p);
}

// --- graph -------------------------------------------------------------------------------------

int other_end(MatchGraph* g, int e, int x)
{
    const MatchEdge& E = g->edges[e];
    int a = outer_of(g, E.ends[0]);
    return a == x ? outer_of(g, E.ends[1]) : a;
}

void free_graph(MatchGraph* g)
{
    if (!g)
        return;
    void* arrays[] = {g->nodes, g->edges, g->buf_tree,
                      g->buf_tree_stack, g->buf_seq, g->buf_link, g->trees};
    for (void* p : arrays)
        if (p)
            guarded_free(p);
    delete g->queues;
    std::memset(g, 0, sizeof(*g));
    g->free_blossom = -1;
    g->exposed_head = -1;
}

int build_graph(MatchGraph* g, int n, int m, const int* ends, const match_int* weights)
{
    std::memset(g, 0, sizeof(*g));
    g->free_blossom = -1;
    g->exposed_head = -1;
    if (n % 2 != 0) {
        std::fprintf(stderr, "problem has an odd number of nodes\n");
        return 1;
    }
    if (n < 0 || m < 0 || n > (1 << 30) || (m > 0 && (!ends || !weights))) {
        std::fprintf(stderr, "invalid graph in build_graph: %d nodes, %d edges\n", n, m);
        return 1;
    }
    for (int e = 0; e < m; ++e) {
        if (ends[2 * e] < 0 || ends[2 * e] >= n || ends[2 * e + 1] < 0 || ends[2 * e + 1] >= n) {
            std::fprintf(stderr, "edge %d has an end outside the %d nodes in build_graph\n", e, n);
            return 1;
        }
        if (weights[e] > MATCH_MAX_WEIGHT || weights[e] < -MATCH_MAX_WEIGHT) {
            std::fprintf(stderr, "edge %d has a weight out of range in build_graph\n", e);
            return 1;
        }
    }
    long long node_cap = (long long)n + n / 2 + 1;
    long long edge_cap = (long long)m + 3LL * (n / 2);
    if (edge_cap > INT32_MAX) {
        std::fprintf(stderr, "invalid graph in build_graph: %d nodes, %d edges\n", n, m);
        return 1;
    }
    g->n = n;
    g->m = m;
    g->node_capacity = (int)node_cap;
    g->edge_capacity = (int)edge_cap;
    std::size_t ints = (std::size_t)node_cap + 1;
    g->nodes = (MatchNode*)guarded_alloc(sizeof(MatchNode) * (std::size_t)node_cap);
    if (g->nodes)
        g->edges = (MatchEdge*)guarded_alloc(sizeof(MatchEdge) * (std::size_t)(edge_cap > 0 ? edge_cap : 1));
    int** bufs[] = {&g->buf_tree, &g->buf_tree_stack, &g->buf_link};
    bool ok = g->nodes && g->edges;
    for (int** b : bufs) {
        if (!ok)
            break;
        *b = (int*)guarded_alloc(sizeof(int) * ints);
        ok = *b != nullptr;
    }
    if (ok) {
        g->buf_seq = (int*)guarded_alloc(sizeof(int) * ints);
        ok = g->buf_seq != nullptr;
    }
    if (!ok) {
        std::fprintf(stderr, "out of memory in build_graph\n");
        free_graph(g);
        return 1;
    }

    for (int i = 0; i < g->node_capacity; ++i) {
        MatchNode& x = g->nodes[i];
        x.first = x.last = x.inner_first = -1;
        x.skip = -1;
        x.skip_epoch = 0;
        x.epoch = 0;
        x.frozen = 0;
        x.match = -1;
        clear_tree_fields(x);
        x.blossom_parent = -1;
        x.blossom_sibling = -1;
        x.blossom_sibling_edge = -1;
        x.blossom_member = -1;
        x.y = 0;
        x.state = STATE_EXPOSED;
        x.mark = 0;
        x.free_next = (i >= n && i + 1 < g->node_capacity) ? i + 1 : -1;
    }
    g->free_blossom = n < g->node_capacity ? n : -1;
    std::memset(g->edges, 0, sizeof(MatchEdge) * (std::size_t)(edge_cap > 0 ? edge_cap : 1));
    for (int e = 0; e < g->edge_capacity; ++e) {
        MatchEdge& E = g->edges[e];
        E.number = e;
        E.next[0] = E.next[1] = -1;
        E.ends[0] = E.ends[1] = -1;
    }
    for (int e = 0; e < m; ++e) {
        MatchEdge& E = g->edges[e];
        E.ends[0] = ends[2 * e];
        E.ends[1] = ends[2 * e + 1];
        E.slack = 2 * weights[e];
    }
    link_incidence_lists(g);
    return 0;
}

int lift_edges(MatchGraph* g, int blossom)
{
    int first = g->nodes[blossom].blossom_member;
    int member = first;
    do {
        append_list(g, blossom, member);
        member = g->nodes[member].blossom_sibling;
    } while (member != first);
    return 0;
}

int lower_edges(MatchGraph* g, int blossom)
{
    // Every half-edge of the blossom's two lists goes to the list of the member holding its end.
    // An edge between two members sheds the changes its stored slack kept since the shrink.
    MatchNode* nodes = g->nodes;
    MatchEdge* edges = g->edges;
    int lists[2] = {nodes[blossom].first, nodes[blossom].inner_first};
    nodes[blossom].first = nodes[blossom].last = nodes[blossom].inner_first = -1;
    for (int h : lists) {
        while (h != -1) {
            MatchEdge& E = edges[h >> 1];
            int side = h & 1;
            int next = E.next[side];
            int member = member_holding(g, blossom, E.ends[side]);
            if (side == 0 && outer_of(g, E.ends[1]) == blossom) {
                int other = member_holding(g, blossom, E.ends[1]);
                if (other != member)
                    E.slack -= nodes[member].frozen + nodes[other].frozen;
            }
            append_half_edge(g, member, h);
            h = next;
        }
    }
    return 0;
}

int expand_blossom(MatchGraph* g, int blossom, MatchStats* stats)
{
    if (g->nodes[blossom].label == LABEL_INNER && g->nodes[blossom].tree != -1)
        expand_in_tree(g, blossom, stats);
    else
        expand_final(g, blossom);
    return 0;
}

// --- phases ------------------------------------------------------------------------------------

int init(MatchGraph* g, ShrinkList* sl, ExpandList* el)
{
    std::memset(sl, 0, sizeof(*sl));
    std::memset(el, 0, sizeof(*el));
    int n = g->n;
    MatchNode* nodes = g->nodes;
    MatchEdge* edges = g->edges;
    for (int v = 0; v < n; ++v) {
        match_int smallest = MATCH_INFINITY;
        for (int h = nodes[v].first; h != -1; h = edges[h >> 1].next[h & 1])
            smallest = min_int(smallest, edges[h >> 1].slack);
        nodes[v].y = smallest / 2;
    }
    for (int b = n; b < g->node_capacity; ++b)
        nodes[b].y = 0;
    for (int e = 0; e < g->m; ++e) {
        MatchEdge& E = edges[e];
        if (E.ends[0] != E.ends[1])
            E.slack -= nodes[E.ends[0]].y + nodes[E.ends[1]].y;
    }
    for (int v = 0; v < n; ++v) {
        if (nodes[v].match != -1 || nodes[v].first == -1)
            continue;
        match_int smallest = MATCH_INFINITY;
        for (int h = nodes[v].first; h != -1; h = edges[h >> 1].next[h & 1])
            smallest = min_int(smallest, edges[h >> 1].slack);
        if (smallest > 0) {
            nodes[v].y += smallest;
            for (int h = nodes[v].first; h != -1; h = edges[h >> 1].next[h & 1])
                edges[h >> 1].slack -= smallest;
            continue;
        }
        for (int h = nodes[v].first; h != -1; h = edges[h >> 1].next[h & 1]) {
            int e = h >> 1;
            int w = edges[e].ends[1 - (h & 1)];
            if (edges[e].slack == 0 && nodes[w].match == -1) {
                nodes[v].match = nodes[w].match = e;
                nodes[v].state = nodes[w].state = STATE_MATCHED;
                edges[e].value = 1;
                break;
            }
        }
    }

    int capacity = n / 10 + 10;
    sl->capacity = el->capacity = capacity;
    sl->data = (int*)guarded_alloc(sizeof(int) * 7 * (std::size_t)capacity);
    sl->buckets = sl->data ? (int*)guarded_alloc(sizeof(int) * 1000) : nullptr;
    el->data = sl->buckets ? (int*)guarded_alloc(sizeof(int) * (std::size_t)capacity) : nullptr;
    if (!el->data) {
        std::fprintf(stderr, "out of memory in init\n");
        free_lists(sl, el);
        return 1;
    }
    return 0;
}

void free_lists(ShrinkList* sl, ExpandList* el)
{
    if (sl->data)
        guarded_free(sl->data);
    if (sl->buckets)
        guarded_free(sl->buckets);
    if (el->data)
        guarded_free(el->data);
    std::memset(sl, 0, sizeof(*sl));
    std::memset(el, 0, sizeof(*el));
}

int grow_tree(MatchGraph* g, int t, int fractional, MatchStats* stats, ShrinkList* sl,
              ExpandList* el)
{
    MatchNode* nodes = g->nodes;
    MatchEdge* edges = g->edges;
    std::vector<int>& work = g->queues->work;
    for (;;) {
        // A pass: scan every outer node of the tree.
        sl->length = 0;
        el->length = 0;
        // After a dual change only the outer nodes with a new tight edge need a scan; after
        // a change of the forest's structure every outer node does.
        bool full = g->trees[t].full_scan != 0;
        g->trees[t].full_scan = 1;
        clear_work(g);
        // (Without blossoms and a full scan there is nothing to look for in the tree.)
        int count = full || g->blossoms > 0 ? collect_tree(g, g->trees[t].root) : 0;
        for (int i = 0; i < count; ++i) {
            int x = g->buf_tree[i];
            if (nodes[x].label == LABEL_OUTER) {
                if (full)
                    queue_scan(g, x);
            } else if (is_blossom(g, x) && true_y(g, x) == 0) {
                record_expand(el, x);
            }
        }
        TreeQueues& TQ = g->queues->trees[(std::size_t)t];
        if (!full)
            work.insert(work.end(), TQ.tight.begin(), TQ.tight.end());
        TQ.tight.clear();
        bool dropped_shrinks = false;
        for (;;) {
            while (g->queues->work_head < work.size()) {
                // Each half-edge is scanned from the node that holds it on its side now: a node
                // shrunk into a blossom after its edges were queued hands them to the blossom,
                // and an edge that ended up inside a blossom is skipped.
                int h = work[g->queues->work_head++];
                int e = h >> 1;
                int x = outer_of(g, edges[e].ends[h & 1]);
                if (nodes[x].label != LABEL_OUTER || nodes[x].tree != t)
                    continue;
                int y = outer_of(g, edges[e].ends[1 - (h & 1)]);
                if (y == x || true_slack(g, e, x, y) != 0)
                    continue;
                MatchNode& Y = nodes[y];
                if (Y.tree == -1) {
                    bool exposed = fractional ? Y.state == STATE_EXPOSED : Y.match == -1;
                    if (exposed || (fractional && Y.state == STATE_HALF)) {
                        if (!exposed)
                            match_cycle_from(g, y);
                        Y.match = e;
                        Y.state = STATE_MATCHED;
                        augment_path(g, x, e);
                        dissolve_tree(g, t);
                        clear_work(g);
                        ++stats->augments;
                        g->round_events = 1;
                        if (!fractional)
                            g->exposed -= 2;
                        return GROW_AUGMENTED;
                    }
                    // Grow: y becomes an inner child, its mate an outer grandchild.
                    int z = other_end(g, Y.match, y);
                    add_child(g, x, y);
                    Y.parent_edge = e;
                    Y.tree = t;
                    Y.label = LABEL_INNER;
                    add_child(g, y, z);
                    nodes[z].parent_edge = Y.match;
                    nodes[z].tree = t;
                    nodes[z].label = LABEL_OUTER;
                    join_tree(g, y);
                    join_tree(g, z);
                    queue_scan(g, z);
                    ++stats->grows;
                    if (!fractional && is_blossom(g, y) && true_y(g, y) == 0)
                        record_expand(el, y);
                } else if (Y.label == LABEL_OUTER) {
                    if (Y.tree == t) {
                        if (fractional) {
                            make_half_cycle(g, t, x, y, e);
                            clear_work(g);
                            ++stats->augments;
                            return GROW_AUGMENTED;
                        }
                        if (!record_shrink(g, sl, x, y, e))
                            dropped_shrinks = true;
                    } else {
                        int t2 = Y.tree;
                        augment_path(g, x, e);
                        augment_path(g, y, e);
                        dissolve_tree(g, t);
                        dissolve_tree(g, t2);
                        clear_work(g);
                        ++stats->augments;
                        g->round_events = 1;
                        g->exposed -= 2;
                        return GROW_AUGMENTED;
                    }
                }
            }
            if (sl->length > 0) {
                process_shrinks(g, t, sl, stats);
                continue;
            }
            if (dropped_shrinks) {
                dropped_shrinks = false;
                int c = collect_tree(g, g->trees[t].root);
                for (int i = 0; i < c; ++i)
                    if (nodes[g->buf_tree[i]].label == LABEL_OUTER)
                        queue_scan(g, g->buf_tree[i]);
                continue;
            }
            break;
        }
        // Expand the inner blossoms of dual 0 that are still outermost, then scan again.
        int expanded = 0;
        for (int i = 0; i < el->length; ++i) {
            int b = el->data[i];
            MatchNode& B = nodes[b];
            if (B.blossom_member == -1 || B.blossom_parent != -1 || B.label != LABEL_INNER ||
                B.tree != t || true_y(g, b) != 0)
                continue;
            expand_in_tree(g, b, stats);
            ++expanded;
        }
        el->length = 0;
        if (expanded == 0) {
            g->trees[t].full_scan = 0;
            return 0;
        }
        g->round_events = 1;
    }
}

int apply_dual_change(MatchGraph* g, int t, match_int delta)
{
    if (delta == 0)
        return 0;
    g->trees[t].eps += delta;
    if (delta > 0 && g->queues) {
        mark_tree_tight(g, t);
        DualQueues& q = *g->queues;
        for (int p : q.trees[(std::size_t)t].pairs) {
            TreePair& P = q.pairs[(std::size_t)p];
            if (P.alive)
                mark_pair_tight(g, P, P.lo == t ? delta : 0, P.hi == t ? delta : 0);
        }
    }
    return 0;
}

int parity_correction(MatchGraph* g)
{
    for (int t = 0; t < g->tree_count; ++t)
        if (g->trees[t].alive && parity_of(g, g->trees[t].root))
            apply_dual_change(g, t, 1);
    return 0;
}

int make_dual_change_forest(MatchGraph* g, int one_cluster, MatchStats* stats)
{
    DualQueues& q = *g->queues;
    std::vector<int>& cluster = q.cluster;
    std::vector<match_int>& change = q.change;
    cluster.assign((std::size_t)g->tree_count, -1);
    change.assign((std::size_t)g->tree_count, 0);
    int first_alive = -1;
    int alive = 0;
    for (int t = 0; t < g->tree_count; ++t) {
        MatchTree& T = g->trees[t];
        T.uf_parent = t;
        T.uf_size = 1;
        T.processed = 0;
        T.delta = 0;
        if (T.alive) {
            ++alive;
            if (first_alive == -1)
                first_alive = t;
        }
    }
    if (alive <= 1)
        one_cluster = 1;
    // Clusters: tight edges from an outer node of one tree to an inner node of another. A
    // cluster is named by its first tree.
    if (!one_cluster) {
        for (TreePair& P : q.pairs) {
            if (!P.alive)
                continue;
            match_int e_lo = g->trees[P.lo].eps, e_hi = g->trees[P.hi].eps;
            if (min_key(g, P.outer_lo) - e_lo + e_hi == 0 ||
                min_key(g, P.outer_hi) - e_hi + e_lo == 0) {
                int a = uf_find(g, P.lo), b = uf_find(g, P.hi);
                if (a != b)
                    g->trees[a < b ? b : a].uf_parent = a < b ? a : b;
            }
        }
    }
    for (int t = 0; t < g->tree_count; ++t) {
        g->trees[t].cluster_head = -1;
        g->trees[t].next_in_cluster = -1;
    }
    for (int t = g->tree_count - 1; t >= 0; --t) {
        if (!g->trees[t].alive)
            continue;
        int r = one_cluster ? first_alive : uf_find(g, t);
        cluster[(std::size_t)t] = r;
        g->trees[t].next_in_cluster = g->trees[r].cluster_head;
        g->trees[r].cluster_head = t;
    }
    // Per cluster, in the order of their first tree, the largest change that keeps every slack
    // non-negative given the changes of the clusters before.
    for (int c = 0; c < g->tree_count; ++c) {
        if (!g->trees[c].alive || cluster[(std::size_t)c] != c)
            continue;
        match_int delta = MATCH_INFINITY;
        for (int t = g->trees[c].cluster_head; t != -1; t = g->trees[t].next_in_cluster) {
            TreeQueues& T = q.trees[(std::size_t)t];
            match_int eps = g->trees[t].eps;
            match_int k = min_key(g, T.blossoms);
            if (k < MATCH_INFINITY)
                delta = min_int(delta, k - eps);
            k = min_key(g, T.free_edges);
            if (k < MATCH_INFINITY)
                delta = min_int(delta, k - eps);
            k = min_key(g, T.own_edges);
            if (k < MATCH_INFINITY)
                delta = min_int(delta, (k - 2 * eps) / 2);
            for (int p : T.pairs) {
                TreePair& P = q.pairs[(std::size_t)p];
                if (!P.alive)
                    continue;
                int t2 = P.lo == t ? P.hi : P.lo;
                match_int eps2 = g->trees[t2].eps;
                bool same = cluster[(std::size_t)t2] == c;
                const MatchTree& T2 = g->trees[t2];
                k = min_key(g, P.both_outer);
                if (k < MATCH_INFINITY) {
                    match_int slack = k - eps - eps2;
                    if (same)
                        delta = min_int(delta, slack / 2);
                    else
                        delta = min_int(delta, T2.processed ? slack - T2.delta : slack);
                }
                if (same)
                    continue;
                // Outer nodes of t to inner nodes of t2.
                k = min_key(g, P.lo == t ? P.outer_lo : P.outer_hi);
                if (k < MATCH_INFINITY) {
                    match_int slack = k - eps + eps2;
                    delta = min_int(delta, T2.processed ? slack + T2.delta : slack);
                }
            }
        }
        if (delta >= MATCH_INFINITY) {
            std::fprintf(stderr, "problem has no perfect matching\n");
            return 1;
        }
        if (delta < 0)
            delta = 0;
        for (int t = g->trees[c].cluster_head; t != -1; t = g->trees[t].next_in_cluster) {
            g->trees[t].delta = delta;
            g->trees[t].processed = 1;
        }
    }
    for (int t = 0; t < g->tree_count; ++t)
        if (g->trees[t].alive) {
            change[(std::size_t)t] = g->trees[t].delta;
            g->trees[t].eps += g->trees[t].delta;
        }
    // Outer nodes with an edge made tight by the change are scanned next.
    for (int t = 0; t < g->tree_count; ++t)
        if (g->trees[t].alive && change[(std::size_t)t] > 0)
            mark_tree_tight(g, t);
    for (TreePair& P : q.pairs)
        if (P.alive)
            mark_pair_tight(g, P, change[(std::size_t)P.lo], change[(std::size_t)P.hi]);
    ++stats->dual_changes;
    return 0;
}

namespace {

// Grows the single tree of the one-tree phases from `root` until it augments; 1 when a dual
// change fails (the tree is dissolved), 0 otherwise.
int augment_single_tree(MatchGraph* g, MatchTree& single, int root, int fractional, MatchStats* stats,
                        ShrinkList* sl, ExpandList* el)
{
    single.root = root;
    single.alive = 1;
    single.full_scan = 1;
    single.eps = 0;
    drop_tree_queues(g, 0);
    g->queues->alive = 1;
    clear_tree_fields(g->nodes[root]);
    g->nodes[root].tree = 0;
    g->nodes[root].label = LABEL_OUTER;
    join_tree(g, root);
    for (;;) {
        if (grow_tree(g, 0, fractional, stats, sl, el) == GROW_AUGMENTED)
            return 0;
        if (make_dual_change_forest(g, 1, stats)) {
            dissolve_tree(g, 0);
            return 1;
        }
    }
}

}  // namespace

int match_main_frac(MatchGraph* g, MatchStats* stats, ShrinkList* sl, ExpandList* el)
{
    MatchTree single = {};
    g->trees = &single;
    g->tree_count = 1;
    int status = 0;
    try {
        g->queues = new_queues(1);
        for (int v = 0; v < g->n && status == 0; ++v) {
            if (g->nodes[v].state != STATE_EXPOSED)
                continue;
            status = augment_single_tree(g, single, v, 1, stats, sl, el);
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "out of memory in match_main_frac\n");
        status = 1;
    }
    delete g->queues;
    g->queues = nullptr;
    g->trees = nullptr;
    g->tree_count = 0;
    return status;
}

int make_match(MatchGraph* g)
{
    for (int v = 0; v < g->n; ++v) {
        MatchNode& x = g->nodes[v];
        if (x.state == STATE_HALF) {
            match_cycle_from(g, v);
            x.match = -1;
            x.state = STATE_EXPOSED;
        }
    }
    int tail = -1;
    g->exposed_head = -1;
    g->exposed = 0;
    for (int v = 0; v < g->node_capacity; ++v) {
        MatchNode& x = g->nodes[v];
        clear_tree_fields(x);
        if (v >= g->n || x.blossom_parent != -1)
            continue;
        if (x.match == -1) {
            x.state = STATE_EXPOSED;
            x.free_next = -1;
            if (tail == -1)
                g->exposed_head = v;
            else
                g->nodes[tail].free_next = v;
            tail = v;
            ++g->exposed;
        } else {
            x.state = STATE_MATCHED;
        }
    }
    return 0;
}

int match_main_tree(MatchGraph* g, MatchStats* stats, ShrinkList* sl, ExpandList* el)
{
    MatchTree single = {};
    g->trees = &single;
    g->tree_count = 1;
    int status = 0;
    try {
        g->queues = new_queues(1);
        for (int v = g->exposed_head; v != -1 && status == 0; v = g->nodes[v].free_next) {
            int root = v;
            while (g->nodes[root].blossom_parent != -1)
                root = g->nodes[root].blossom_parent;
            if (g->nodes[root].match != -1)
                continue;
            status = augment_single_tree(g, single, root, 0, stats, sl, el);
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "out of memory in match_main_tree\n");
        status = 1;
    }
    delete g->queues;
    g->queues = nullptr;
    g->trees = nullptr;
    g->tree_count = 0;
    return status;
}

int match_main_forest(MatchGraph* g, MatchStats* stats, ShrinkList* sl, ExpandList* el)
{
    return forest_loop(g, stats, sl, el, 1, "out of memory in match_main_forest\n");
}

int match_main_more_in_forest(MatchGraph* g, MatchStats* stats, ShrinkList* sl, ExpandList* el)
{
    return forest_loop(g, stats, sl, el, 0, "out of memory in match_main_more_in_forest\n");
}

int match_main(MatchGraph* g, MatchStats* stats, ShrinkList* sl, ExpandList* el, int strategy)
{
    if (strategy == STRATEGY_TREE) {
        if (match_main_tree(g, stats, sl, el)) {
            std::fprintf(stderr, "match_main_tree failed\n");
            return 1;
        }
    } else if (strategy == STRATEGY_FOREST) {
        if (match_main_forest(g, stats, sl, el)) {
            std::fprintf(stderr, "match_main_forest failed\n");
            return 1;
        }
    } else {
        if (match_main_more_in_forest(g, stats, sl, el)) {
            std::fprintf(stderr, "match_main_more_in_forest failed\n");
            return 1;
        }
    }
    return 0;
}

int expand_all_blossoms(MatchGraph* g)
{
    // Blossoms are expanded from the outside in without lowering the edges at each level; once
    // none is left the lists are built afresh from the edges' ends.
    for (int v = 0; v < g->n; ++v) {
        while (g->nodes[v].blossom_parent != -1) {
            int b = v;
            while (g->nodes[b].blossom_parent != -1)
                b = g->nodes[b].blossom_parent;
            expand_final(g, b, false);
        }
    }
    link_incidence_lists(g);
    return 0;
}

int perfect_matching_with(MatchGraph* g, int strategy, bool fractional_start)
{
    if (!g || (g->n > 0 && !g->nodes))
        return 1;
    if (g->solved)
        return g->solve_status;
    g->solved = 1;
    g->solve_status = 1;
    ShrinkList sl;
    ExpandList el;
    MatchStats stats = {};
    int status = 0;
    if (init(g, &sl, &el)) {
        std::fprintf(stderr, "init failed\n");
        return 1;
    }
    if (fractional_start && match_main_frac(g, &stats, &sl, &el)) {
        std::fprintf(stderr, "match_main_frac failed\n");
        status = 1;
    }
    if (status == 0) {
        make_match(g);
        if (match_main(g, &stats, &sl, &el, strategy)) {
            std::fprintf(stderr, "match_main failed\n");
            status = 1;
        }
    }
    free_lists(&sl, &el);
    expand_all_blossoms(g);
    for (int e = 0; e < g->edge_capacity; ++e)
        if (g->edges[e].value == 1)
            g->edges[e].value = 0;
    for (int v = 0; v < g->n; ++v) {
        MatchNode& x = g->nodes[v];
        clear_tree_fields(x);
        if (x.match != -1) {
            x.state = STATE_MATCHED;
            g->edges[x.match].value = 1;
        } else if (x.state != STATE_HALF) {
            x.state = STATE_EXPOSED;
        }
    }
    g->solve_status = status;
    return status;
}

int perfect_matching(MatchGraph* g, const match_int* weights)
{
    (void)weights;
    return perfect_matching_with(g, STRATEGY_MORE_IN_FOREST, true);
}

}  // namespace matching
