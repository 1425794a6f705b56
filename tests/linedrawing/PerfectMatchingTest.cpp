// The matching must reach the optimum of an exhaustive search on small graphs and of LEMON's
// weighted perfect matching on larger ones; only the total weights are compared, since several
// matchings can share the optimum.
#include <gtest/gtest.h>

#include <lemon/list_graph.h>
#include <lemon/matching.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "linedrawing/matching/PerfectMatching.h"
#include "tests/common/TestUtil.h"

// Lets the out-of-memory paths be exercised under AddressSanitizer.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

using matching::match_int;
using matching::MatchGraph;

const match_int NO_MATCHING = INT64_MAX;

struct TestGraph {
    int n = 0;
    std::vector<int> ends;
    std::vector<match_int> weights;
    int m() const { return (int)weights.size(); }
    void add(int u, int v, match_int w)
    {
        ends.push_back(u);
        ends.push_back(v);
        weights.push_back(w);
    }
};

// A random graph of n nodes with about degree * n / 2 edges (parallel edges allowed); with
// planted set, a random perfect matching is hidden among the edges.
TestGraph randomGraph(std::mt19937_64& rng, int n, double degree, match_int wmin, match_int wmax,
                      bool planted)
{
    TestGraph g;
    g.n = n;
    std::uniform_int_distribution<match_int> weight(wmin, wmax);
    std::uniform_int_distribution<int> node(0, n - 1);
    if (planted) {
        std::vector<int> perm(n);
        for (int i = 0; i < n; ++i)
            perm[i] = i;
        std::shuffle(perm.begin(), perm.end(), rng);
        for (int i = 0; i + 1 < n; i += 2)
            g.add(perm[i], perm[i + 1], weight(rng));
    }
    int extra = (int)(degree * n / 2);
    for (int i = 0; i < extra; ++i) {
        int u = node(rng), v = node(rng);
        if (u != v)
            g.add(u, v, weight(rng));
    }
    // Shuffle the edge order so that the planted edges are not first.
    std::vector<int> order(g.m());
    for (int i = 0; i < g.m(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    TestGraph s;
    s.n = n;
    for (int i : order)
        s.add(g.ends[2 * i], g.ends[2 * i + 1], g.weights[i]);
    return s;
}

// Exhaustive optimum over node subsets (n <= 16).
match_int bitmaskOptimum(const TestGraph& g)
{
    int n = g.n;
    std::vector<match_int> best(n * n, NO_MATCHING);
    for (int e = 0; e < g.m(); ++e) {
        int u = g.ends[2 * e], v = g.ends[2 * e + 1];
        if (u == v)
            continue;
        best[u * n + v] = std::min(best[u * n + v], g.weights[e]);
        best[v * n + u] = best[u * n + v];
    }
    std::vector<match_int> dp((size_t)1 << n, NO_MATCHING);
    dp[0] = 0;
    for (unsigned mask = 1; mask < (1u << n); ++mask) {
        if (__builtin_popcount(mask) % 2)
            continue;
        int i = __builtin_ctz(mask);
        for (int j = i + 1; j < n; ++j) {
            if (!(mask & (1u << j)) || best[i * n + j] == NO_MATCHING)
                continue;
            match_int rest = dp[mask & ~(1u << i) & ~(1u << j)];
            if (rest != NO_MATCHING)
                dp[mask] = std::min(dp[mask], rest + best[i * n + j]);
        }
    }
    return dp[(1u << n) - 1];
}

match_int lemonOptimum(const TestGraph& g)
{
    lemon::ListGraph lg;
    std::vector<lemon::ListGraph::Node> nodes;
    for (int i = 0; i < g.n; ++i)
        nodes.push_back(lg.addNode());
    lemon::ListGraph::EdgeMap<long long> w(lg);
    for (int e = 0; e < g.m(); ++e) {
        auto edge = lg.addEdge(nodes[g.ends[2 * e]], nodes[g.ends[2 * e + 1]]);
        w[edge] = -g.weights[e];
    }
    lemon::MaxWeightedPerfectMatching<lemon::ListGraph, lemon::ListGraph::EdgeMap<long long>> mwpm(lg, w);
    if (!mwpm.run())
        return NO_MATCHING;
    return -mwpm.matchingWeight();
}

// Drops the lines AddressSanitizer adds when an allocation fails.
std::string withoutSanitizerLines(const std::string& text)
{
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(pos, 2, "==") != 0)
            out += text.substr(pos, end - pos);
        pos = end;
    }
    return out;
}

struct Outcome {
    int status = -1;
    match_int weight = 0;
    std::string fault;  // empty when the matching read from the graph is consistent and perfect
};

// Checks that every node is matched once by an input edge with that node as an end.
Outcome readMatching(const MatchGraph& mg, const TestGraph& g)
{
    Outcome out;
    match_int twice = 0;
    for (int v = 0; v < g.n; ++v) {
        int e = mg.nodes[v].match;
        if (e < 0 || e >= g.m()) {
            out.fault = "node " + std::to_string(v) + " unmatched";
            return out;
        }
        int u0 = mg.edges[e].ends[0], u1 = mg.edges[e].ends[1];
        if (u0 != g.ends[2 * e] || u1 != g.ends[2 * e + 1] || (u0 != v && u1 != v)) {
            out.fault = "node " + std::to_string(v) + " matched by a foreign edge";
            return out;
        }
        int other = u0 == v ? u1 : u0;
        if (mg.nodes[other].match != e) {
            out.fault = "nodes " + std::to_string(v) + " and " + std::to_string(other) +
                        " disagree";
            return out;
        }
        if (mg.edges[e].value != 1) {
            out.fault = "matched edge without value 1";
            return out;
        }
        twice += g.weights[e];
    }
    out.weight = twice / 2;
    return out;
}

Outcome solve(const TestGraph& g, int strategy = matching::STRATEGY_MORE_IN_FOREST,
              bool fractional = true)
{
    MatchGraph mg;
    Outcome out;
    if (matching::build_graph(&mg, g.n, g.m(), g.ends.data(), g.weights.data()) != 0) {
        out.status = 2;
        return out;
    }
    int status = strategy == matching::STRATEGY_MORE_IN_FOREST && fractional
                     ? matching::perfect_matching(&mg)
                     : matching::perfect_matching_with(&mg, strategy, fractional);
    if (status == 0)
        out = readMatching(mg, g);
    out.status = status;
    matching::free_graph(&mg);
    return out;
}

struct Variant {
    int strategy;
    bool fractional;
};
const Variant kVariants[] = {
    {matching::STRATEGY_MORE_IN_FOREST, true}, {matching::STRATEGY_FOREST, true},
    {matching::STRATEGY_TREE, true},           {matching::STRATEGY_MORE_IN_FOREST, false},
    {matching::STRATEGY_FOREST, false},        {matching::STRATEGY_TREE, false},
};

std::string describe(const TestGraph& g)
{
    std::string s = "n=" + std::to_string(g.n) + " edges:";
    for (int e = 0; e < g.m(); ++e)
        s += " (" + std::to_string(g.ends[2 * e]) + "," + std::to_string(g.ends[2 * e + 1]) + "," +
             std::to_string(g.weights[e]) + ")";
    return s;
}

TEST(PerfectMatching, MatchesExhaustiveSearchOnSmallGraphs)
{
    std::mt19937_64 rng(20240611);
    struct Range {
        match_int lo, hi;
    };
    // Few distinct weights make many ties and blossoms; the large range reaches the sizes the
    // contour search produces.
    const Range ranges[] = {{0, 1}, {0, 4}, {-20, 20}, {0, 1000}, {-650000000, 650000000}};
    qmtest::StderrCapture err;  // graphs without a perfect matching report it
    qmtest::StdoutCapture out;  // full shrink lists warn
    int graphs = 0;
    for (int round = 0; round < 160; ++round) {
        for (int n = 2; n <= 14; n += 2) {
            for (const Range& r : ranges) {
                double degree = 1.0 + (round % 8);
                bool planted = round % 5 != 4;
                TestGraph g = randomGraph(rng, n, degree, r.lo, r.hi, planted);
                match_int expected = bitmaskOptimum(g);
                const Variant& v = kVariants[(round + n) % 6];
                Outcome got = solve(g, v.strategy, v.fractional);
                ++graphs;
                if (expected == NO_MATCHING) {
                    ASSERT_EQ(1, got.status) << describe(g);
                    continue;
                }
                ASSERT_EQ(0, got.status) << describe(g);
                ASSERT_EQ("", got.fault) << describe(g);
                ASSERT_EQ(expected, got.weight)
                    << "strategy " << v.strategy << " fractional " << v.fractional << " "
                    << describe(g);
            }
        }
    }
    err.take();
    out.take();
    EXPECT_GT(graphs, 5000);
}

TEST(PerfectMatching, MatchesLemonOnLargerGraphs)
{
    std::mt19937_64 rng(77);
    qmtest::StdoutCapture out;  // full shrink lists warn
    const match_int ranges[][2] = {{0, 3}, {0, 100}, {-5000, 5000}, {0, 650000000}};
    for (int i = 0; i < 240; ++i) {
        int n = 100 + 2 * (int)(rng() % 151);
        double degree = 2.0 + (double)(rng() % 12);
        if (i % 40 == 0)
            degree = n / 3.0;  // dense
        const auto& r = ranges[i % 4];
        TestGraph g = randomGraph(rng, n, degree, r[0], r[1], true);
        match_int expected = lemonOptimum(g);
        ASSERT_NE(NO_MATCHING, expected);
        const Variant& v = kVariants[i % 6];
        Outcome got = solve(g, v.strategy, v.fractional);
        ASSERT_EQ(0, got.status) << "graph " << i;
        ASSERT_EQ("", got.fault) << "graph " << i;
        ASSERT_EQ(expected, got.weight)
            << "graph " << i << " n=" << n << " strategy " << v.strategy << " fractional "
            << v.fractional;
    }
}

// Points in the unit square joined to their nearest neighbours, with a perfect matching kept
// among the edges: the main phase starts many trees side by side, joined by edges between them,
// and shrinks and expands many blossoms (the contour search's graphs look like these).
TestGraph geometricGraph(std::mt19937_64& rng, int n, int neighbours, double scale)
{
    std::uniform_real_distribution<double> coord(0.0, 1.0);
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = coord(rng);
        y[i] = coord(rng);
    }
    TestGraph g;
    g.n = n;
    std::vector<std::pair<double, int>> d(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            d[j] = {std::hypot(x[i] - x[j], y[i] - y[j]), j};
        std::partial_sort(d.begin(), d.begin() + neighbours + 1, d.end());
        for (int k = 1; k <= neighbours; ++k)
            if (d[k].second > i)
                g.add(i, d[k].second, (match_int)(d[k].first * scale));
    }
    for (int i = 0; i < n; i += 2)
        g.add(i, i + 1, (match_int)(std::hypot(x[i] - x[i + 1], y[i] - y[i + 1]) * scale));
    return g;
}

TEST(PerfectMatching, MatchesLemonOnGeometricGraphs)
{
    std::mt19937_64 rng(31);
    qmtest::StdoutCapture out;  // full shrink lists warn
    struct Case {
        int n, neighbours;
        double scale;  // small scales make many equal weights
    };
    const Case cases[] = {{600, 6, 1e6}, {600, 3, 20.0}, {1200, 6, 1e6}, {1000, 10, 1e3}};
    for (const Case& c : cases) {
        TestGraph g = geometricGraph(rng, c.n, c.neighbours, c.scale);
        match_int expected = lemonOptimum(g);
        ASSERT_NE(NO_MATCHING, expected);
        for (const Variant& v : kVariants) {
            Outcome got = solve(g, v.strategy, v.fractional);
            ASSERT_EQ(0, got.status) << "n=" << c.n;
            ASSERT_EQ("", got.fault) << "n=" << c.n;
            EXPECT_EQ(expected, got.weight) << "n=" << c.n << " neighbours " << c.neighbours << " strategy "
                                            << v.strategy << " fractional " << v.fractional;
        }
    }
}

// Sparse geometric graphs whose main phase shrinks blossoms into blossoms and expands some of
// them again, run step by step so that the nesting and the expansions can be seen. An expansion
// hands the edges of a blossom back to its members, those between two members with the tree
// changes they missed while the blossom held them: with any of that wrong, a tight edge looks
// loose (or the reverse) and the weight or the run goes astray.
TEST(PerfectMatching, NestedBlossomsExpandedAndShrunkAgainKeepTheOptimum)
{
    struct Case {
        unsigned seed;
        int n, neighbours;
        double scale;
        int strategy;
        bool fractional;
    };
    const Case cases[] = {
        {5, 200, 4, 20.0, matching::STRATEGY_MORE_IN_FOREST, false},
        {5, 200, 2, 20.0, matching::STRATEGY_TREE, true},
        {5, 200, 4, 20.0, matching::STRATEGY_TREE, false},
        {3, 300, 3, 1e6, matching::STRATEGY_MORE_IN_FOREST, true},
        {1, 300, 3, 1e6, matching::STRATEGY_MORE_IN_FOREST, true},
    };
    qmtest::StdoutCapture out;  // full shrink lists warn
    for (const Case& c : cases) {
        std::mt19937_64 rng(c.seed);
        TestGraph g = geometricGraph(rng, c.n, c.neighbours, c.scale);
        match_int expected = lemonOptimum(g);
        ASSERT_NE(NO_MATCHING, expected);
        MatchGraph mg;
        ASSERT_EQ(0, matching::build_graph(&mg, g.n, g.m(), g.ends.data(), g.weights.data()));
        matching::ShrinkList sl;
        matching::ExpandList el;
        matching::MatchStats stats = {};
        ASSERT_EQ(0, matching::init(&mg, &sl, &el));
        if (c.fractional) {
            ASSERT_EQ(0, matching::match_main_frac(&mg, &stats, &sl, &el));
        }
        matching::make_match(&mg);
        ASSERT_EQ(0, matching::match_main(&mg, &stats, &sl, &el, c.strategy));
        int nested = 0;
        for (int b = mg.n; b < mg.node_capacity; ++b)
            if (mg.nodes[b].blossom_member != -1 && mg.nodes[b].blossom_parent != -1)
                ++nested;
        matching::free_lists(&sl, &el);
        matching::expand_all_blossoms(&mg);
        std::string where = "seed " + std::to_string(c.seed) + " n=" + std::to_string(c.n) +
                            " strategy " + std::to_string(c.strategy);
        EXPECT_GT(nested, 0) << where;
        EXPECT_GT(stats.expands, 0) << where;
        match_int twice = 0;
        for (int v = 0; v < g.n; ++v) {
            int e = mg.nodes[v].match;
            ASSERT_TRUE(e >= 0 && e < g.m()) << where << ": node " << v << " unmatched";
            int other = g.ends[2 * e] == v ? g.ends[2 * e + 1] : g.ends[2 * e];
            ASSERT_TRUE(g.ends[2 * e] == v || g.ends[2 * e + 1] == v) << where;
            ASSERT_EQ(e, mg.nodes[other].match) << where;
            twice += g.weights[e];
        }
        matching::free_graph(&mg);
        ASSERT_EQ(expected, twice / 2) << where;
    }
}

// A root r whose triangles (r, a_i, b_i) are all tight after the jump start, with the pairs
// (a_i, b_i) matched: growing r's tree records one odd cycle per triangle in a single scan.
TestGraph fanOfTriangles(int k, int fans)
{
    TestGraph g;
    g.n = fans * (2 * k + 1) + (fans == 1 ? 1 : 0);
    std::vector<int> roots;
    for (int f = 0; f < fans; ++f) {
        int base = f * 2 * k;
        int r = fans * 2 * k + f;
        roots.push_back(r);
        for (int i = 0; i < k; ++i) {
            int a = base + 2 * i, b = a + 1;
            g.add(a, b, 0);
            g.add(r, a, 1);
            g.add(r, b, 1);
        }
    }
    if (fans == 1) {
        // s, the last node, can reach the fan cheaply only through a_0.
        int s = g.n - 1;
        g.add(roots[0], s, 1000);
        g.add(s, 0, 10);
    } else {
        g.add(roots[0], roots[1], 1000);
    }
    return g;
}

TEST(PerfectMatching, ManyOddCyclesAtOnce)
{
    struct Case {
        int k, fans;
        match_int optimum;
        const char* warning;  // expected without the fractional phase, strategy 0
    };
    const Case cases[] = {
        {3, 1, 11, nullptr},
        {3, 2, 1000, nullptr},
        {60, 1, 11, "   WARNING: shrinks.length==shrinks_max=22\n"},
        {60, 2, 1000, "   WARNING: shrinks.length==shrinks_max=34\n"},
    };
    for (const Case& c : cases) {
        TestGraph g = fanOfTriangles(c.k, c.fans);
        ASSERT_EQ(c.optimum, lemonOptimum(g));
        for (const Variant& v : kVariants) {
            qmtest::StdoutCapture out;
            Outcome got = solve(g, v.strategy, v.fractional);
            std::string text = out.take();
            ASSERT_EQ(0, got.status);
            ASSERT_EQ("", got.fault);
            EXPECT_EQ(c.optimum, got.weight) << "k=" << c.k << " fans " << c.fans << " strategy "
                                             << v.strategy << " fractional " << v.fractional;
            if (v.strategy == matching::STRATEGY_MORE_IN_FOREST && !v.fractional) {
                if (c.warning) {
                    EXPECT_NE(std::string::npos, text.find(c.warning)) << text;
                } else {
                    EXPECT_EQ("", text);
                }
            }
        }
    }
}

TEST(PerfectMatching, SecondSolveKeepsTheFirstResult)
{
    std::mt19937_64 rng(5);
    TestGraph g = randomGraph(rng, 40, 4.0, 0, 9, true);
    MatchGraph mg;
    ASSERT_EQ(0, matching::build_graph(&mg, g.n, g.m(), g.ends.data(), g.weights.data()));
    ASSERT_EQ(0, matching::perfect_matching(&mg));
    std::vector<int> first;
    for (int v = 0; v < g.n; ++v)
        first.push_back(mg.nodes[v].match);
    EXPECT_EQ(0, matching::perfect_matching(&mg));
    for (int v = 0; v < g.n; ++v)
        EXPECT_EQ(first[v], mg.nodes[v].match);
    matching::free_graph(&mg);
}

TEST(PerfectMatching, OddNodeCountIsRefused)
{
    TestGraph g;
    g.n = 3;
    g.add(0, 1, 1);
    g.add(1, 2, 1);
    MatchGraph mg;
    qmtest::StderrCapture err;
    EXPECT_EQ(1, matching::build_graph(&mg, g.n, g.m(), g.ends.data(), g.weights.data()));
    EXPECT_EQ("problem has an odd number of nodes\n", err.take());
    EXPECT_EQ(nullptr, mg.nodes);
    matching::free_graph(&mg);
}

TEST(PerfectMatching, MalformedEdgesAreRefused)
{
    struct Case {
        int u, v;
        match_int w;
        const char* message;
    };
    const Case cases[] = {
        {0, 4, 1, "edge 1 has an end outside the 4 nodes in build_graph\n"},
        {-1, 2, 1, "edge 1 has an end outside the 4 nodes in build_graph\n"},
        {0, 2, (match_int)1 << 41, "edge 1 has a weight out of range in build_graph\n"},
        {0, 2, -((match_int)1 << 41), "edge 1 has a weight out of range in build_graph\n"},
    };
    for (const Case& c : cases) {
        TestGraph g;
        g.n = 4;
        g.add(0, 1, 1);
        g.add(c.u, c.v, c.w);
        MatchGraph mg;
        qmtest::StderrCapture err;
        EXPECT_EQ(1, matching::build_graph(&mg, g.n, g.m(), g.ends.data(), g.weights.data()));
        EXPECT_EQ(c.message, err.take());
        matching::free_graph(&mg);
    }
}

TEST(PerfectMatching, EmptyGraphAndZeroWeightMatchingNeedNoSearch)
{
    MatchGraph mg;
    ASSERT_EQ(0, matching::build_graph(&mg, 0, 0, nullptr, nullptr));
    EXPECT_EQ(0, matching::perfect_matching(&mg));
    matching::free_graph(&mg);

    // The jump start alone matches a perfect matching of weight-0 edges among heavier edges.
    TestGraph g;
    g.n = 8;
    for (int i = 0; i < 8; i += 2)
        g.add(i, i + 1, 0);
    for (int i = 0; i < 8; ++i)
        g.add(i, (i + 3) % 8, 5);
    ASSERT_EQ(0, matching::build_graph(&mg, g.n, g.m(), g.ends.data(), g.weights.data()));
    matching::ShrinkList sl;
    matching::ExpandList el;
    ASSERT_EQ(0, matching::init(&mg, &sl, &el));
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(v / 2, mg.nodes[v].match) << v;
        EXPECT_EQ(matching::STATE_MATCHED, mg.nodes[v].state);
    }
    matching::free_lists(&sl, &el);
    matching::free_graph(&mg);

    Outcome got = solve(g);
    EXPECT_EQ(0, got.status);
    EXPECT_EQ(0, got.weight);
}

TEST(PerfectMatching, GraphWithoutPerfectMatchingIsReportedNotSolved)
{
    struct Case {
        const char* name;
        TestGraph g;
    };
    std::vector<Case> cases;
    {
        TestGraph g;  // node 3 has no edge
        g.n = 4;
        g.add(0, 1, 2);
        g.add(1, 2, 3);
        cases.push_back({"isolated node", g});
    }
    {
        TestGraph g;  // a star: three leaves compete for the centre
        g.n = 4;
        g.add(0, 1, 2);
        g.add(0, 2, 3);
        g.add(0, 3, 4);
        cases.push_back({"star", g});
    }
    {
        TestGraph g;  // two triangles
        g.n = 6;
        for (int b : {0, 3}) {
            g.add(b, b + 1, 1);
            g.add(b + 1, b + 2, 1);
            g.add(b + 2, b, 1);
        }
        cases.push_back({"two triangles", g});
    }
    for (const Case& c : cases) {
        for (const Variant& v : kVariants) {
            MatchGraph mg;
            ASSERT_EQ(0, matching::build_graph(&mg, c.g.n, c.g.m(), c.g.ends.data(),
                                               c.g.weights.data()));
            qmtest::StderrCapture err;
            int status = matching::perfect_matching_with(&mg, v.strategy, v.fractional);
            std::string text = err.take();
            EXPECT_EQ(1, status) << c.name;
            EXPECT_NE(std::string::npos, text.find("problem has no perfect matching\n"))
                << c.name << ": " << text;
            // Two triangles have a half-integral perfect matching, so only the main phase
            // can tell; the others fail in the fractional phase already.
            if (v.fractional && c.name != std::string("two triangles")) {
                EXPECT_EQ("problem has no perfect matching\nmatch_main_frac failed\n", text)
                    << c.name;
            }
            // Whatever was matched is consistent.
            for (int x = 0; x < c.g.n; ++x) {
                int e = mg.nodes[x].match;
                if (e == -1)
                    continue;
                int other = mg.edges[e].ends[0] == x ? mg.edges[e].ends[1] : mg.edges[e].ends[0];
                EXPECT_EQ(e, mg.nodes[other].match) << c.name;
            }
            matching::free_graph(&mg);
        }
    }
    // Without the fractional phase the main phase names its strategy.
    const char* expected[] = {
        "problem has no perfect matching\nmatch_main_more_in_forest failed\nmatch_main failed\n",
        "problem has no perfect matching\nmatch_main_forest failed\nmatch_main failed\n",
        "problem has no perfect matching\nmatch_main_tree failed\nmatch_main failed\n",
    };
    for (int strategy = 0; strategy < 3; ++strategy) {
        MatchGraph mg;
        const TestGraph& g = cases[1].g;
        ASSERT_EQ(0, matching::build_graph(&mg, g.n, g.m(), g.ends.data(), g.weights.data()));
        qmtest::StderrCapture err;
        EXPECT_EQ(1, matching::perfect_matching_with(&mg, strategy, false));
        EXPECT_EQ(expected[strategy], err.take());
        matching::free_graph(&mg);
    }
}

TEST(PerfectMatching, AllocatorReportsItsFailures)
{
    {
        qmtest::StderrCapture err;
        void* p = matching::guarded_alloc(0);
        EXPECT_EQ("Warning: 0 bytes allocated\n", err.take());
        matching::guarded_free(p);
    }
    {
        qmtest::StderrCapture err;
        matching::guarded_free(nullptr);
        EXPECT_EQ("Warning: null pointer freed\n", err.take());
    }
    {
        qmtest::StderrCapture err;
        void* p = matching::guarded_alloc((size_t)1 << 60);
        EXPECT_EQ(nullptr, p);
        EXPECT_EQ("Out of memory. Asked for 1152921504606846976 bytes\n",
                  withoutSanitizerLines(err.take()));
    }
    {
        // A node array far beyond memory: the graph stays empty.
        MatchGraph mg;
        qmtest::StderrCapture err;
        EXPECT_EQ(1, matching::build_graph(&mg, 1 << 30, 0, nullptr, nullptr));
        std::string text = withoutSanitizerLines(err.take());
        EXPECT_EQ(0u, text.find("Out of memory. Asked for ")) << text;
        EXPECT_NE(std::string::npos, text.find(" bytes\nout of memory in build_graph\n")) << text;
        EXPECT_EQ(nullptr, mg.nodes);
        EXPECT_EQ(0, mg.n);
        matching::free_graph(&mg);
    }
}

}  // namespace
