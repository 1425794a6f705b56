// The dynamic-programming table: reach and length rules, equivalent states, the hole bound, loops,
// slides, the repetition penalty (direct and incremental), the backtracking and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "support/Messages.h"
#include "support/Stopwatch.h"
#include "platform/testing/Fakes.h"
#include "synthesis/dp/DPMerge.h"
#include "synthesis/dp/DPTable.h"
#include "tests/common/TestUtil.h"
#include "tests/synthesis/DPFixtures.h"

namespace {

std::uint32_t bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Every state and complete chain of two solves, field by field (costs, lengths and slides bit by
// bit); the first difference is the failure message.
testing::AssertionResult sameSolve(const DPtable& a, const DPtable& b)
{
    if (a.table.size() != b.table.size())
        return testing::AssertionFailure() << "layers " << a.table.size() << " against " << b.table.size();
    for (size_t step = 0; step < b.table.size(); ++step) {
        if (a.table[step].size() != b.table[step].size())
            return testing::AssertionFailure() << "cells of layer " << step;
        for (size_t cell = 0; cell < b.table[step].size(); ++cell) {
            const auto &x = a.table[step][cell], &y = b.table[step][cell];
            if (x.size() != y.size())
                return testing::AssertionFailure() << "states of cell " << step << " " << cell;
            for (size_t k = 0; k < x.size(); ++k)
                if (bits(x[k].cost) != bits(y[k].cost) || bits(x[k].length) != bits(y[k].length) ||
                    bits(x[k].slide) != bits(y[k].slide) || x[k].reached != y[k].reached ||
                    x[k].parentCell != y[k].parentCell || x[k].parentIndex != y[k].parentIndex ||
                    x[k].holes != y[k].holes || x[k].components != y[k].components ||
                    x[k].closedComponents != y[k].closedComponents || x[k].openGroups() != y[k].openGroups() ||
                    x[k].startGroups() != y[k].startGroups())
                    return testing::AssertionFailure() << "state " << step << " " << cell << " " << k;
        }
    }
    if (a.endInfos.size() != b.endInfos.size())
        return testing::AssertionFailure() << "complete chains " << a.endInfos.size() << " against "
                                           << b.endInfos.size();
    for (size_t k = 0; k < b.endInfos.size(); ++k) {
        const DPendInfo &x = a.endInfos[k], &y = b.endInfos[k];
        if (bits(x.cost) != bits(y.cost) || x.step != y.step || x.parentCell != y.parentCell ||
            x.parentIndex != y.parentIndex || x.holes != y.holes || x.components != y.components ||
            x.isRing != y.isRing)
            return testing::AssertionFailure() << "complete chain " << k;
    }
    return testing::AssertionSuccess();
}

int filledLayers(const DPtable& t)
{
    int n = 0;
    for (const auto& layer : t.table) {
        bool any = false;
        for (const auto& cell : layer)
            any = any || !cell.empty();
        n += any ? 1 : 0;
    }
    return n;
}

// Three bars of width 10 with every join allowed at cost 0.1.
DPcageView threeBars()
{
    return dpfix::cage({dpfix::bar(10), dpfix::bar(10), dpfix::bar(10)}, [](int, int) { return 0.1f; });
}

TEST(DPtableOpen, ReachRulesAndStepCounts)
{
    const DPcageView cage = threeBars();
    const std::vector<int> cand = dpfix::realPieces(cage);
    const struct {
        const char* name;
        int minSteps, steps;
        float L;
        size_t endInfos;
        int firstStep, layers;
    } cases[] = {
        // Shorter than the narrowest piece minus the tolerance: nothing is reached or extended.
        {"too short", 1, 5, 5.0f, 0, -1, 1},
        // One step only: the complete chains have one piece.
        {"one step", 1, 1, 10.0f, 3, 0, 1},
        // A minimum of 0 or 1 step lets chains complete at step 0.
        {"min 0", 0, 4, 10.0f, 3, 0, 1},
        // Reached at step 0 with a minimum of 2: neither extended nor completed.
        {"dead end", 2, 4, 10.0f, 0, -1, 1},
        // Three pieces for 30 (tolerance 1.5): one chain per cell at step 2 (all chains are
        // equivalent, so every cell keeps only its cheapest).
        {"three", 1, 5, 30.0f, 3, 2, 3},
        // Within the tolerance of 31: still three pieces.
        {"tolerance", 1, 5, 31.0f, 3, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DPtable t;
        t.solveOpen(cage, cand, c.minSteps, c.steps, c.L);
        EXPECT_EQ(t.endInfos.size(), c.endInfos);
        if (!t.endInfos.empty()) {
            EXPECT_EQ(t.endInfos.front().step, c.firstStep);
        }
        EXPECT_EQ(filledLayers(t), c.layers);
        for (const DPendInfo& e : t.endInfos) {
            EXPECT_EQ(e.components, 1);
            EXPECT_EQ(e.holes, 0);
            EXPECT_EQ(e.closedComponents, 1);
            EXPECT_FALSE(e.isRing);
        }
    }
}

TEST(DPtableOpen, HolesWhollyInsideAPieceOrAHandleAreHolesOfTheChain)
{
    // Three bars of 10, the middle one with a hole that no cut crosses; the handles each with one
    // of their own in the second case. Every chain of three pieces counts the holes of the pieces
    // it uses.
    for (int handleHoles : {0, 1}) {
        SCOPED_TRACE(handleHoles);
        const DPcageView cage = dpfix::cage(
            {dpfix::bar(10), dpfix::withInnerHoles(dpfix::bar(10), 1), dpfix::bar(10)}, [](int, int) { return 0.1f; },
            dpfix::withInnerHoles(dpfix::handle({{0}}), handleHoles),
            dpfix::withInnerHoles(dpfix::handle({{0}}), handleHoles));
        DPtable t;
        t.solveOpen(cage, dpfix::realPieces(cage), 1, 3, 30.0f);
        ASSERT_FALSE(t.endInfos.empty());
        for (const DPendInfo& e : t.endInfos) {
            const std::vector<int> chain = t.chainOf(e.step, e.parentCell, e.parentIndex);
            const int middles = static_cast<int>(std::count(chain.begin(), chain.end(), 1));
            EXPECT_EQ(e.holes, middles + 2 * handleHoles);
            EXPECT_EQ(e.components, 1);
        }
        float width = 0;
        ASSERT_TRUE(t.backtrackFixedTopology(1, 1 + 2 * handleHoles, width, false));
        EXPECT_EQ(std::count(t.path.begin(), t.path.end(), 1), 1);
        ASSERT_TRUE(t.backtrackFixedTopology(1, 3 + 2 * handleHoles, width, false));
        EXPECT_EQ(t.path, (std::deque<int>{1, 1, 1}));
    }
    // A loop of one band whose first piece holds a hole: the band's own hole and that one.
    const DPcageView loop = dpfix::cage({dpfix::withInnerHoles(dpfix::bar(10), 1), dpfix::bar(10)},
                                        [](int, int) { return 0.1f; });
    DPtable t;
    t.solveLoopy(loop, {1, 2}, 1, 2, 20.0f);
    ASSERT_FALSE(t.endInfos.empty());
    for (const DPendInfo& e : t.endInfos) {
        const std::vector<int> chain = t.chainOf(e.step, e.parentCell, e.parentIndex);
        EXPECT_EQ(e.holes, 1 + static_cast<int>(std::count(chain.begin(), chain.end(), 0)));
        EXPECT_TRUE(e.isRing);
    }
}

TEST(DPtableOpen, LayersBeyondTheLastExtendedChainHoldNoCells)
{
    // A step count far beyond what the target allows (as a very thin slice would give): the
    // table stops where the chains end instead of filling a million layers.
    DPtable t;
    t.solveOpen(threeBars(), {1, 2, 3}, 1, 1000000, 30.0f);
    EXPECT_EQ(t.table.size(), 1000000u);
    EXPECT_EQ(t.table[2].size(), 3u);
    EXPECT_TRUE(t.table[3].empty());
    EXPECT_EQ(t.endInfos.size(), 3u);
    EXPECT_EQ(t.stats.states, 9);
    int c = 0, h = 0;
    float w = 0;
    ASSERT_TRUE(t.backtrackAutoTopology(c, h, w, false));
    EXPECT_EQ(t.path.size(), 3u);
    EXPECT_TRUE(t.chainOf(5, 0, 0).empty());
}

TEST(DPtableOpen, ZeroCostJoinsAreAllowedAndNegativeOnesForbidden)
{
    // Piece 1 may follow only piece 2 (cost 0); piece 2 may follow only the start and piece 1.
    DPcageView cage = dpfix::cage({dpfix::bar(10), dpfix::bar(10)}, [](int a, int b) {
        if (a == 0)
            return b == 2 ? 0.0f : -1.0f;
        if (a == 2 && b == 1)
            return 0.0f;
        if (a == 1 && b == 3)
            return 0.0f;
        return -0.5f;
    });
    DPtable t;
    t.solveOpen(cage, {1, 2}, 1, 3, 20.0f);
    ASSERT_EQ(t.endInfos.size(), 1u);
    EXPECT_EQ(t.endInfos[0].cost, 0.0f);
    float width = 0;
    int components = 0, holes = 0;
    ASSERT_TRUE(t.backtrackAutoTopology(components, holes, width, false));
    EXPECT_EQ(t.path, (std::deque<int>{1, 0}));
    EXPECT_EQ(width, 20.0f);
}

TEST(DPtableOpen, EquivalentStatesKeepTheCheapestAndTheFirstOfEqualCosts)
{
    // Into piece 1: from piece 1 at 0.3, from piece 2 at 0.3 (tie), from piece 3 at 0.2.
    DPcageView cage = dpfix::cage({dpfix::bar(10), dpfix::bar(10), dpfix::bar(10)}, [](int a, int b) {
        if (b == 1 && a == 3)
            return 0.2f;
        if (b == 1 && a != 0)
            return 0.3f;
        return 0.0f;
    });
    DPtable t;
    t.solveOpen(cage, {1, 2, 3}, 1, 2, 100.0f);
    ASSERT_EQ(t.table[1][0].size(), 1u);
    EXPECT_EQ(t.table[1][0][0].parentCell, 2);
    EXPECT_EQ(t.table[1][0][0].cost, 0.2f);

    cage.mergeCost[3][1] = 0.3f;
    t.solveOpen(cage, {1, 2, 3}, 1, 2, 100.0f);
    ASSERT_EQ(t.table[1][0].size(), 1u);
    EXPECT_EQ(t.table[1][0][0].parentCell, 0);
}

TEST(DPtableOpen, StatesOfDifferentTopologyShareACell)
{
    // After a fork or a bar the join closes one hole (after the bar, its second left
    // cross-section belongs to no group and counts as the first group's); after a join, which
    // closed one already, it closes a second. Both topologies live in the join's cell.
    DPcageView cage = dpfix::cage({dpfix::fork(5), dpfix::bar(5), dpfix::join(5)}, [](int, int) { return 0.1f; });
    DPtable t;
    t.solveOpen(cage, {1, 2, 3}, 1, 2, 100.0f);
    std::vector<int> holes;
    for (const DPstate& s : t.table[1][2])
        holes.push_back(s.holes);
    EXPECT_EQ(holes, (std::vector<int>{1, 2}));
}

TEST(DPtableOpen, HoleBoundLimitsTheHolesAStateMayCarry)
{
    // Every ring piece closes a hole on the group it meets twice and opens it again.
    const DPpieceView ring = dpfix::piece(1, {{{0, 1}, {0, 1}}});
    const DPcageView cage =
        dpfix::cage({ring, ring}, [](int, int) { return 0.1f; }, dpfix::handle({{0, 1}}), dpfix::handle({{0, 1}}));
    const struct {
        int bound, layers;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {10, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        DPtable t;
        t.params.g_dpCounterBound = c.bound;
        t.solveOpen(cage, {1, 2}, 1, 5, 100.0f);
        EXPECT_EQ(filledLayers(t), c.layers);
        for (size_t step = 0; step < t.table.size(); ++step)
            for (const auto& cell : t.table[step])
                for (const DPstate& s : cell)
                    EXPECT_EQ(s.holes, static_cast<int>(step) + 1);
    }
    // The end handle closes one more hole, whatever the bound.
    DPtable t;
    t.params.g_dpCounterBound = 1;
    t.solveOpen(cage, {1, 2}, 1, 3, 1.0f);
    ASSERT_EQ(t.endInfos.size(), 2u);
    EXPECT_EQ(t.endInfos[0].holes, 2);
}

TEST(DPtableOpen, SlidesAccumulateWithinTheJumpBoundAndAreReadBack)
{
    DPcageView cage = dpfix::cage({dpfix::bar(10)}, [](int, int) { return 0.1f; });
    // Pieces: 0 start, 1 bar, 2 end.
    cage.mergeSlide[0][1] = 4.0f;
    cage.mergeSlide[1][1] = 7.0f;
    cage.mergeSlide[1][2] = -2.0f;
    DPtable t;
    t.solveOpen(cage, {1}, 1, 3, 30.0f);
    ASSERT_EQ(t.endInfos.size(), 1u);
    EXPECT_EQ(t.endInfos[0].slide, 16.0f);
    float width = 0;
    ASSERT_TRUE(t.backtrackFixedTopology(1, 0, width, false));
    EXPECT_EQ(t.path, (std::deque<int>{0, 0, 0}));
    EXPECT_EQ(t.slidings, (std::deque<float>{4.0f, 11.0f, 18.0f, 16.0f}));
    EXPECT_EQ(width, 30.0f);

    t.params.mosk_jumpBound = 17.0f;  // the third state slides 18
    t.solveOpen(cage, {1}, 1, 3, 30.0f);
    EXPECT_TRUE(t.endInfos.empty());

    t.params.mosk_jumpBound = 17.0f;
    t.params.g_connectionMode = 0;  // midpoint: no slides
    t.solveOpen(cage, {1}, 1, 3, 30.0f);
    ASSERT_EQ(t.endInfos.size(), 1u);
    EXPECT_EQ(t.endInfos[0].slide, 0.0f);
    t.slidings = {9.0f};
    ASSERT_TRUE(t.backtrackFixedTopology(1, 0, width, false));
    EXPECT_EQ(t.slidings, (std::deque<float>{9.0f}));
}

TEST(DPtableLoopy, OneBandLoopClosesAsARingWithOneHole)
{
    // Two bars; the closing join depends on the chain's first piece, found through the parents.
    DPcageView cage = dpfix::cage({dpfix::bar(10), dpfix::bar(10)}, [](int a, int b) {
        const float m[4][4] = {{0, 0, 0, 0}, {0, 0.5f, 0.1f, 0}, {0, 0.2f, 0.7f, 0}, {0, 0, 0, 0}};
        return m[a][b];
    });
    for (float weight : {0.0f, 0.08f}) {
        SCOPED_TRACE(weight);
        DPtable t;
        t.params.g_autoCor = weight;
        t.solveLoopy(cage, {1, 2}, 1, 2, 20.0f);
        ASSERT_EQ(t.endInfos.size(), 2u);
        for (const DPendInfo& e : t.endInfos) {
            EXPECT_EQ(e.step, 1);
            EXPECT_EQ(e.holes, 1);
            EXPECT_EQ(e.components, 1);
            EXPECT_TRUE(e.isRing);
        }
        // Cell of piece 1: best from piece 2 (0.2), closing 1 -> 2 (0.1); cell of piece 2: from
        // piece 1 (0.1), closing 2 -> 1 (0.2). With a weight, chains [1,0] and [0,1] add e^-2 each.
        const float rep = weight * std::exp(-2.0f);
        EXPECT_EQ(t.endInfos[0].cost, (0.0f + 0.2f + rep) + 0.1f);
        EXPECT_EQ(t.endInfos[1].cost, (0.0f + 0.1f + rep) + 0.2f);
        int components = 0, holes = 0;
        float width = 0;
        ASSERT_TRUE(t.backtrackAutoTopology(components, holes, width, true));
        EXPECT_EQ(t.cost, std::min(t.endInfos[0].cost, t.endInfos[1].cost));
        if (weight == 0.0f) {
            EXPECT_EQ(t.path, (std::deque<int>{1, 0}));  // equal costs: the first record
        }
        EXPECT_EQ(width, 20.0f);
    }
}

TEST(DPtableLoopy, ClosedRingOptionRejectsOpenChains)
{
    DPtable t;
    t.solveOpen(threeBars(), {1, 2, 3}, 1, 3, 20.0f);
    ASSERT_FALSE(t.endInfos.empty());
    int c = 1, h = 0;
    float w = 0;
    EXPECT_FALSE(t.backtrackFixedTopology(1, 0, w, true));
    EXPECT_FALSE(t.backtrackAutoComponents(c, h, w, true));
    EXPECT_FALSE(t.backtrackAutoHoles(c, h, w, true));
    EXPECT_FALSE(t.backtrackAutoTopology(c, h, w, true));
    EXPECT_TRUE(t.backtrackFixedTopology(1, 0, w, false));
}

// A table of one step with one state per cell and end records over them, written by hand.
DPtable handTable(const std::vector<DPendInfo>& ends)
{
    DPtable t;
    t.params.g_connectionMode = 0;
    t.table.assign(1, std::vector<std::vector<DPstate>>(3, std::vector<DPstate>(1)));
    t.endInfos = ends;
    return t;
}

DPendInfo end(int cell, float cost, int components, int holes, float length = 1.0f)
{
    DPendInfo e;
    e.parentCell = cell;
    e.parentIndex = 0;
    e.step = 0;
    e.cost = cost;
    e.components = components;
    e.holes = holes;
    e.length = length;
    return e;
}

TEST(DPtableBacktrack, VariantsFilterTiesKeepTheFirstAndNaNIsNeverChosen)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DPtable t = handTable({end(0, nan, 1, 0), end(1, 0.5f, 2, 1, 7.0f), end(2, 0.5f, 2, 1), end(0, 0.25f, 3, 0, 5.0f),
                           end(2, 0.125f, 1, 2, 9.0f)});
    float width = 0;
    int components = 0, holes = 0;

    ASSERT_TRUE(t.backtrackFixedTopology(2, 1, width, false));
    EXPECT_EQ(t.path, (std::deque<int>{1}));  // tie of records 1 and 2: the first wins
    EXPECT_EQ(t.cost, 0.5f);
    EXPECT_EQ(width, 7.0f);

    EXPECT_FALSE(t.backtrackFixedTopology(1, 0, width, false));  // only the NaN record matches
    EXPECT_EQ(t.path, (std::deque<int>{1}));                      // unchanged
    EXPECT_EQ(t.cost, 0.5f);

    holes = 0;
    ASSERT_TRUE(t.backtrackAutoComponents(components, holes, width, false));
    EXPECT_EQ(components, 3);
    EXPECT_EQ(t.path, (std::deque<int>{0}));

    components = 1;
    ASSERT_TRUE(t.backtrackAutoHoles(components, holes, width, false));
    EXPECT_EQ(holes, 2);
    EXPECT_EQ(width, 9.0f);

    ASSERT_TRUE(t.backtrackAutoTopology(components, holes, width, false));
    EXPECT_EQ(components, 1);
    EXPECT_EQ(holes, 2);
    EXPECT_EQ(t.path, (std::deque<int>{2}));

    DPtable empty;
    EXPECT_FALSE(empty.backtrackAutoTopology(components, holes, width, false));
}

TEST(DPtableBacktrack, RebuildPathRefusesARecordFromElsewhere)
{
    DPtable t = handTable({});
    t.path = {7};
    DPendInfo e = end(5, 1.0f, 1, 0);
    EXPECT_FALSE(t.rebuildPath(e));
    e = end(1, 1.0f, 1, 0);
    e.step = 3;
    EXPECT_FALSE(t.rebuildPath(e));
    EXPECT_EQ(t.path, (std::deque<int>{7}));
}

TEST(DPtableOpen, ANaNJoinCostDoesNotBlockAnEquivalentChain)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DPcageView cage = dpfix::cage({dpfix::bar(10), dpfix::bar(10)}, [](int, int) { return 0.1f; });
    cage.mergeCost[1][1] = nan;  // piece 1 after piece 1
    DPtable t;
    t.solveOpen(cage, {1, 2}, 1, 2, 20.0f);
    ASSERT_EQ(t.table[1][0].size(), 1u);
    EXPECT_EQ(t.table[1][0][0].parentCell, 1);
    EXPECT_FALSE(std::isnan(t.table[1][0][0].cost));
    int components = 0, holes = 0;
    float width = 0;
    ASSERT_TRUE(t.backtrackAutoTopology(components, holes, width, false));
    EXPECT_FALSE(std::isnan(t.cost));
}

TEST(RepetitionPenalty, HandComputedChains)
{
    const float e2 = std::exp(-2.0f), e4 = std::exp(-4.0f);
    EXPECT_EQ(repetitionPenaltyOfVector({1, 1, 1}, 1), 2.0f);
    EXPECT_EQ(repetitionPenaltyOfVector({1, 1, 1}, 2), 1.0f);
    EXPECT_EQ(repetitionPenaltyOfVector({0, 1}, 1), e2);
    EXPECT_EQ(repetitionPenaltyOfVector({3, 5, 3}, 1), e4 + e4);
    EXPECT_EQ(repetitionPenaltyOfVector({3, 5, 3}, 2), 1.0f);
    EXPECT_EQ(repetitionPenaltyOfVector({2, 4, 2, 4}, 2), 2.0f);
    EXPECT_EQ(repetitionPenaltyOfVector({2, 4}, 2), 0.0f);
    EXPECT_EQ(repetitionPenaltyOfVector({}, 1), 0.0f);
    EXPECT_EQ(repetitionPenalty(std::deque<int>{0, 1, 0}, 1), e2 + e2);
}

TEST(RepetitionPenalty, IncrementalSumsAreBitIdenticalToTheDirectFormula)
{
    std::mt19937 rng(17);
    DPexpTable e;
    e.ensure(60);
    for (int trial = 0; trial < 40; ++trial) {
        std::uniform_int_distribution<int> entry(0, trial % 2 ? 3 : 60);
        std::vector<int> chain{entry(rng)};
        std::vector<float> sums;
        for (int len = 2; len <= 120; ++len) {
            const int x = entry(rng);
            std::vector<int> rc(chain.rbegin(), chain.rend());
            std::vector<float> out(static_cast<size_t>(len - 1));
            const float best = extendRepetitionSums(e, rc.data(), sums.data(), len - 1, x, out.data(), 1, len - 1);
            EXPECT_EQ(bits(best), bits(extendedRepetitionMax(e, rc.data(), sums.data(), len - 1, x, 1, len - 1)));
            chain.push_back(x);
            float direct = 0.0f;
            for (int k = 1; k < len; ++k) {
                const float d = repetitionPenaltyOfVector(chain, k);
                ASSERT_EQ(bits(out[static_cast<size_t>(k - 1)]), bits(d)) << "len " << len << " k " << k;
                direct = std::max(direct, d);
            }
            ASSERT_EQ(bits(best), bits(direct));
            sums = out;
        }
    }
}

TEST(DPtableRepetition, IncrementalTableCostsEqualTheDirectFormulaBitForBit)
{
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        DPcageView cage = dpfix::randomCage(rng, 6 + trial % 5, 4.0f, 9.0f, 0.15);
        if (trial % 3 == 1)  // few distinct costs: many ties, which the first chain in order must win
            for (auto& row : cage.mergeCost)
                for (float& c : row)
                    c = c < 0.0f ? c : std::floor(c * 3.0f) * 0.25f;
        if (trial % 4 == 3)  // costs that are not numbers: chains with them must neither win nor block
            for (int k = 0; k < 6; ++k)
                cage.mergeCost[1 + k % 3][1 + (k * 5) % 6] = std::numeric_limits<float>::quiet_NaN();
        const std::vector<int> cand = dpfix::realPieces(cage);
        const bool loopy = trial % 3 == 2;
        DPtable fast, direct;
        for (DPtable* t : {&fast, &direct}) {
            t->params.g_autoCor = trial % 2 ? 0.08f : 0.5f;
            t->params.mosk_jumpBound = 1e9f;
            t->params.g_dpCounterBound = 2;
        }
        direct.directRepetitionPenalty = true;
        for (DPtable* t : {&fast, &direct}) {
            if (loopy)
                t->solveLoopy(cage, cand, 2, 9, 45.0f);
            else
                t->solveOpen(cage, cand, 2, 9, 45.0f);
        }
        ASSERT_EQ(fast.endInfos.size(), direct.endInfos.size());
        ASSERT_FALSE(fast.endInfos.empty());
        for (size_t k = 0; k < fast.endInfos.size(); ++k) {
            const DPendInfo &a = fast.endInfos[k], &b = direct.endInfos[k];
            if (std::isnan(a.cost))
                ASSERT_TRUE(std::isnan(b.cost)) << k;
            else
                ASSERT_EQ(bits(a.cost), bits(b.cost)) << k;
            ASSERT_EQ(a.step, b.step);
            ASSERT_EQ(a.parentCell, b.parentCell);
            ASSERT_EQ(a.parentIndex, b.parentIndex);
            ASSERT_EQ(a.holes, b.holes);
            ASSERT_EQ(a.components, b.components);
            ASSERT_EQ(fast.chainOf(a.step, a.parentCell, a.parentIndex),
                      direct.chainOf(b.step, b.parentCell, b.parentIndex));
        }
        EXPECT_LE(fast.stats.penalties, direct.stats.penalties);
    }
}

// The table of an open chain filled the plain way: every join of every state of the layer
// before, in (candidate, parent cell, parent state) order, each new state inserted at the first
// equivalent state of its cell, which it replaces when it is cheaper (a cost that is not a number
// gives way to any number), with the repetition penalty from the whole chain.
struct LiteralState {
    DPstate s;
    std::vector<DPgroup> open;
    std::vector<int> chain;
};
std::vector<std::vector<std::vector<LiteralState>>> literalOpenTable(const DPcageView& cage,
                                                                     const std::vector<int>& cand, int T, float L,
                                                                     const DPparams& P)
{
    const float tol = P.g_offsetRatio * L, weight = P.g_autoCor;
    const int C = static_cast<int>(cand.size());
    auto M = [&](int a, int b) { return cage.mergeCost[static_cast<size_t>(a)][static_cast<size_t>(b)]; };
    auto S = [&](int a, int b) { return cage.mergeSlide[static_cast<size_t>(a)][static_cast<size_t>(b)]; };
    std::vector<std::vector<std::vector<LiteralState>>> table(static_cast<size_t>(T),
                                                              std::vector<std::vector<LiteralState>>(static_cast<size_t>(C)));
    MessageCollector quiet;
    for (int k = 0; k < C; ++k) {
        const int p = cand[static_cast<size_t>(k)];
        const DPpieceView& piece = cage.pieces[static_cast<size_t>(p)];
        if (M(0, p) < 0.0f)
            continue;
        LiteralState n;
        n.s.holes = cage.startHandle.innerHoles;
        n.s.cost = M(0, p);
        n.s.length = piece.width;
        n.s.reached = std::fabs(n.s.length - L) < tol;
        const DPpieceView& start = cage.startHandle;
        n.s.components = mergePieceGroupsOpen(piece, start.endGroups[0],
                                              start.loneRegions + static_cast<int>(start.sections.size()), n.open,
                                              n.s.closedComponents, n.s.holes);
        n.s.slide = P.sliding() ? S(0, p) : 0.0f;
        if (P.sliding() && std::fabs(n.s.slide) > P.mosk_jumpBound)
            continue;
        n.chain = {k};
        table[0][static_cast<size_t>(k)].push_back(n);
    }
    for (int t = 1; t < T; ++t)
        for (int i = 0; i < C; ++i) {
            const int p = cand[static_cast<size_t>(i)];
            const DPpieceView& piece = cage.pieces[static_cast<size_t>(p)];
            auto& cell = table[static_cast<size_t>(t)][static_cast<size_t>(i)];
            for (int j = 0; j < C; ++j) {
                const float c = M(cand[static_cast<size_t>(j)], p);
                if (c < 0.0f)
                    continue;
                const auto& from = table[static_cast<size_t>(t - 1)][static_cast<size_t>(j)];
                for (size_t si = 0; si < from.size(); ++si) {
                    const LiteralState& s = from[si];
                    if (s.s.reached || s.s.holes > P.g_dpCounterBound)
                        continue;
                    LiteralState n;
                    n.s.length = s.s.length + piece.width;
                    n.s.reached = std::fabs(n.s.length - L) < tol;
                    if (!n.s.reached && n.s.length > L)
                        continue;
                    n.s.parentCell = j;
                    n.s.parentIndex = static_cast<int>(si);
                    n.s.holes = s.s.holes;
                    n.s.components =
                        mergePieceGroupsOpen(piece, s.open, s.s.components, n.open, n.s.closedComponents, n.s.holes);
                    if (n.s.holes > P.g_dpCounterBound)
                        continue;
                    n.s.slide = P.sliding() ? S(cand[static_cast<size_t>(j)], p) + s.s.slide : 0.0f;
                    if (P.sliding() && std::fabs(n.s.slide) > P.mosk_jumpBound)
                        continue;
                    float rep = 0.0f;
                    if (weight != 0.0f) {
                        n.chain = s.chain;
                        n.chain.push_back(i);
                        for (int k = 1; k < static_cast<int>(n.chain.size()); ++k)
                            rep = std::max(rep, repetitionPenaltyOfVector(n.chain, k));
                    }
                    n.s.cost = (s.s.cost + c) + weight * rep;
                    auto same = [&](const LiteralState& e) {
                        if (e.s.components != n.s.components || e.s.closedComponents != n.s.closedComponents ||
                            e.s.holes != n.s.holes || e.open.size() != n.open.size())
                            return false;
                        for (size_t g = 0; g < n.open.size(); ++g)
                            if (e.open[g].crossSections != n.open[g].crossSections)
                                return false;
                        return true;
                    };
                    auto e = std::find_if(cell.begin(), cell.end(), same);
                    if (e == cell.end())
                        cell.push_back(n);
                    else if (n.s.cost < e->s.cost || (std::isnan(e->s.cost) && !std::isnan(n.s.cost)))
                        *e = n;
                }
            }
        }
    quiet.discard();
    return table;
}

TEST(DPtableOpen, StatesEqualAPlainFillOfTheTable)
{
    // Whatever order the solver visits the parents in and whatever bounds it cuts them with,
    // every cell must hold the states of the plain fill, in its order, bit for bit: plain costs,
    // many equal costs, costs that are not numbers and infinite ones, with and without the
    // repetition weight, tight hole and jump bounds, holes wholly inside pieces and the handles.
    struct Case {
        const char* name;
        int costs;  // 0 plain, 1 quarters (ties), 2 some not a number, 3 some infinite
        float weight;
        int holeBound;
        float jumpBound;
        bool innerHoles = false;
    };
    const Case cases[] = {
        {"plain", 0, 0.0f, 10, 1e9f},        {"plain weighted", 0, 0.08f, 10, 1e9f},
        {"ties", 1, 0.0f, 10, 1e9f},         {"ties weighted", 1, 0.5f, 10, 1e9f},
        {"not a number", 2, 0.0f, 2, 1e9f},  {"not a number weighted", 2, 0.08f, 2, 1e9f},
        {"infinite", 3, 0.0f, 10, 6.0f},     {"infinite weighted", 3, 0.5f, 10, 6.0f},
        {"hole bound 0", 0, 0.08f, 0, 6.0f}, {"negative weight", 1, -0.3f, 10, 1e9f},
        {"inner holes", 0, 0.0f, 4, 1e9f, true}, {"inner holes weighted", 1, 0.08f, 3, 1e9f, true},
    };
    std::mt19937 rng(4242);
    for (const Case& c : cases)
        for (int trial = 0; trial < 8; ++trial) {
            SCOPED_TRACE(testing::Message() << c.name << " trial " << trial);
            DPcageView cage = dpfix::randomCage(rng, 4 + trial, 4.0f, 9.0f, 0.15);
            if (c.innerHoles) {
                cage.startHandle.innerHoles = trial % 2;
                cage.endHandle.innerHoles = 1;
                for (size_t k = 1; k + 1 < cage.pieces.size(); ++k)
                    cage.pieces[k].innerHoles = static_cast<int>((k + static_cast<size_t>(trial)) % 3 == 0);
            }
            for (auto& row : cage.mergeCost)
                for (float& v : row)
                    if (v >= 0.0f && c.costs == 1)
                        v = std::floor(v * 3.0f) * 0.25f;
            if (c.costs >= 2)
                for (int k = 0; k < 8; ++k)
                    cage.mergeCost[static_cast<size_t>(1 + k % (3 + trial))][static_cast<size_t>(1 + (k * 5) % (4 + trial))] =
                        c.costs == 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
            const std::vector<int> cand = dpfix::realPieces(cage);
            DPtable t;
            t.params.g_autoCor = c.weight;
            t.params.g_dpCounterBound = c.holeBound;
            t.params.mosk_jumpBound = c.jumpBound;
            const int T = 7;
            const float L = 6.5f * static_cast<float>(T);
            t.solveOpen(cage, cand, 1, T, L);
            const auto plain = literalOpenTable(cage, cand, T, L, t.params);
            int states = 0;
            for (size_t step = 0; step < plain.size(); ++step)
                for (size_t cell = 0; cell < plain[step].size(); ++cell) {
                    const auto& want = plain[step][cell];
                    const bool layer = step < t.table.size() && !t.table[step].empty();
                    const size_t have = layer ? t.table[step][cell].size() : 0;
                    ASSERT_EQ(have, want.size()) << "cell " << step << " " << cell;
                    for (size_t k = 0; k < want.size(); ++k) {
                        const DPstate& a = t.table[step][cell][k];
                        const DPstate& b = want[k].s;
                        ASSERT_TRUE(bits(a.cost) == bits(b.cost) || (std::isnan(a.cost) && std::isnan(b.cost)))
                            << "state " << step << " " << cell << " " << k << ": " << a.cost << " against " << b.cost;
                        ASSERT_EQ(a.parentCell, b.parentCell) << "state " << step << " " << cell << " " << k;
                        ASSERT_EQ(a.parentIndex, b.parentIndex) << "state " << step << " " << cell << " " << k;
                        ASSERT_EQ(a.holes, b.holes);
                        ASSERT_EQ(a.components, b.components);
                        ASSERT_EQ(a.closedComponents, b.closedComponents);
                        ASSERT_EQ(a.openGroups(), want[k].open);
                        ASSERT_EQ(bits(a.length), bits(b.length));
                        ASSERT_EQ(bits(a.slide), bits(b.slide));
                        ++states;
                    }
                }
            EXPECT_GT(states, 20);
        }
}

TEST(DPtableReuse, ASolveAfterOthersOnTheSameTableEqualsAFreshTable)
{
    // A table keeps its cells and work buffers from one solve to the next: whatever the earlier
    // solves were (other cages, sizes, weights, open or loopy), every state and complete chain
    // must be the one a new table gives.
    std::mt19937 rng(77);
    DPtable reused;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        const DPcageView cage = dpfix::randomCage(rng, 4 + trial % 7, 4.0f, 9.0f, 0.15);
        const std::vector<int> cand = dpfix::realPieces(cage);
        DPtable fresh;
        for (DPtable* t : {&reused, &fresh}) {
            t->params = DPparams();
            t->params.g_autoCor = trial % 3 == 0 ? 0.0f : trial % 3 == 1 ? 0.08f : 0.5f;
            t->params.mosk_jumpBound = trial % 4 == 0 ? 4.0f : 1e9f;
            t->params.g_dpCounterBound = trial % 4;
            const int T = 3 + (trial * 5) % 9;
            const float L = 5.5f * static_cast<float>(2 + trial % 7);
            if (trial % 2)
                t->solveLoopy(cage, cand, 1, T, L);
            else
                t->solveOpen(cage, cand, 1, T, L);
        }
        ASSERT_TRUE(sameSolve(reused, fresh));
    }
}

TEST(DPtableReuse, KeptLayersOfADragGiveTheFreshSolve)
{
    // A drag solves one cage again and again with another step count and target length: the
    // layers no chain of which comes near either length are kept. Whatever the sequence (longer,
    // shorter, much shorter, other options in between), the table must be the fresh one.
    std::mt19937 rng(91);
    int keptSome = 0;
    for (int cageNo = 0; cageNo < 12; ++cageNo) {
        DPcageView cage = dpfix::randomCage(rng, 5 + cageNo % 9, 4.0f, 9.0f, 0.15);
        if (cageNo % 3 == 0)
            for (DPpieceView& p : cage.pieces)
                p.width = 5.0f;  // equal slices, as the uniform slicing gives
        const std::vector<int> cand = dpfix::realPieces(cage);
        const bool loopy = cageNo % 4 == 3;
        DPtable reused;
        reused.reuseLayers = true;
        const int steps[] = {20, 21, 20, 8, 30, 29, 30, 30, 3, 25, 24, 25};
        for (int drag = 0; drag < 12; ++drag) {
            SCOPED_TRACE(testing::Message() << "cage " << cageNo << " drag " << drag);
            const int T = steps[drag];
            const float L = (cageNo % 3 == 0 ? 5.0f : 6.5f) * static_cast<float>(T);
            DPtable fresh;
            for (DPtable* t : {&reused, &fresh}) {
                t->params = DPparams();
                t->params.g_dpCounterBound = cageNo % 4;
                t->params.mosk_jumpBound = cageNo % 2 ? 1e9f : 6.0f;
                t->params.g_offsetRatio = std::min(0.05f, 0.5f / static_cast<float>(T));
                if (drag == 9)
                    t->params.g_dpCounterBound = 5;  // another option: nothing may be kept
                if (loopy)
                    t->solveLoopy(cage, cand, T, T, L);
                else
                    t->solveOpen(cage, cand, T, T, L);
            }
            ASSERT_TRUE(sameSolve(reused, fresh));
            EXPECT_EQ(reused.stats.states, fresh.stats.states);
            keptSome += reused.stats.extensions < fresh.stats.extensions ? 1 : 0;
        }
    }
    EXPECT_GT(keptSome, 30);  // the layers were indeed kept in most drag steps
}

TEST(DPtableRepetition, TiesGoToTheFirstChainInParentOrder)
{
    // Three candidates, costs in quarters and mirrored chains (candidates 0 and 2 lie equally far
    // from 1) give many chains of equal cost; whatever order the cells are visited in, the state
    // kept must be the first of them in (parent cell, parent state) order.
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> quarter(0, 3), kind(0, 3);
    int trials = 0;
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<DPpieceView> real;
        for (int k = 0; k < 3; ++k) {
            const int c = kind(rng);
            real.push_back(c == 0 ? dpfix::fork(1) : c == 1 ? dpfix::join(1) : c == 2 ? dpfix::twoBars(1)
                                                                                       : dpfix::bar(1));
        }
        const DPcageView cage = dpfix::cage(real, [&](int, int) { return 0.25f * static_cast<float>(quarter(rng)); });
        DPtable fast, direct;
        for (DPtable* t : {&fast, &direct}) {
            t->params.g_autoCor = 0.5f;
            t->params.g_connectionMode = 0;
        }
        direct.directRepetitionPenalty = true;
        fast.solveOpen(cage, {1, 2, 3}, 1, 6, 5.0f);
        direct.solveOpen(cage, {1, 2, 3}, 1, 6, 5.0f);
        ASSERT_EQ(fast.table.size(), direct.table.size());
        for (size_t step = 0; step < fast.table.size(); ++step) {
            ASSERT_EQ(fast.table[step].size(), direct.table[step].size());
            for (size_t cell = 0; cell < fast.table[step].size(); ++cell) {
                const auto &a = fast.table[step][cell], &b = direct.table[step][cell];
                ASSERT_EQ(a.size(), b.size()) << trial;
                for (size_t k = 0; k < a.size(); ++k) {
                    ASSERT_EQ(bits(a[k].cost), bits(b[k].cost)) << trial;
                    ASSERT_EQ(a[k].parentCell, b[k].parentCell) << trial << " " << step << " " << cell;
                    ASSERT_EQ(a[k].parentIndex, b[k].parentIndex) << trial;
                    ASSERT_EQ(a[k].holes, b[k].holes);
                }
            }
        }
        trials += fast.endInfos.empty() ? 0 : 1;
    }
    EXPECT_GT(trials, 100);
}

TEST(DPtableMessages, MergeWarningsAreShownOncePerSolve)
{
    DPpieceView badEnd = dpfix::handle({{0}});
    badEnd.sections[0].right = {0};
    const DPcageView cage = dpfix::cage({dpfix::bar(10), dpfix::bar(10), dpfix::twoBars(10)},
                                        [](int, int) { return 0.1f; }, dpfix::handle({{0}}), badEnd);
    platform::testing::RecordingMessageSink sink;
    DPtable t;
    t.solveOpen(cage, {1, 2, 3}, 1, 4, 30.0f);
    EXPECT_EQ(t.endInfos.size(), 3u);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text, "mergedGroup[i].second.size()!=0, for handle piece!");

    // Under a caller's collector (all cages of one synthesis), each solve passes the text on once.
    {
        MessageCollector all("Synthesis");
        t.solveOpen(cage, {1, 2, 3}, 1, 4, 30.0f);
        t.solveLoopy(cage, {1, 2, 3}, 1, 4, 30.0f);  // loops meet no handle
        t.solveOpen(cage, {1, 2, 3}, 1, 4, 30.0f);
    }
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[1].text, "Synthesis\nmergedGroup[i].second.size()!=0, for handle piece! (2 times)");
}

TEST(DPtableFailures, ExhaustedMemoryAbandonsTheSolveAndTheNextOneWorks)
{
    const DPcageView cage = threeBars();
    platform::testing::RecordingMessageSink sink;
    DPtable t;
    dp_testing::failStateAllocationAfter(5);
    t.solveOpen(cage, {1, 2, 3}, 1, 5, 30.0f);
    dp_testing::failStateAllocationAfter(0);
    EXPECT_TRUE(t.outOfMemory);
    EXPECT_TRUE(t.endInfos.empty());
    EXPECT_TRUE(t.table.empty());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "ERROR");
    EXPECT_EQ(sink.messages[0].text,
              "Not enough memory for the synthesis table of this cage (5 steps, 3 candidates); its synthesis was "
              "abandoned.");
    int c = 0, h = 0;
    float w = 0;
    EXPECT_FALSE(t.backtrackAutoTopology(c, h, w, false));

    t.solveOpen(cage, {1, 2, 3}, 1, 5, 30.0f);
    EXPECT_FALSE(t.outOfMemory);
    EXPECT_EQ(t.endInfos.size(), 3u);
}

TEST(DPtableFailures, InconsistentCageDataIsReportedNotRead)
{
    DPcageView cage = threeBars();
    platform::testing::RecordingMessageSink sink;
    DPtable t;
    t.solveOpen(cage, {1, 2, 9}, 1, 3, 30.0f);
    EXPECT_TRUE(t.endInfos.empty());
    cage.mergeCost.pop_back();
    t.solveLoopy(cage, {1, 2, 3}, 1, 3, 30.0f);
    EXPECT_TRUE(t.endInfos.empty());
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, "The synthesis table was given inconsistent cage data (5 pieces, 3 candidates).");
}

std::int64_t g_fakeTicks = 0;
std::int64_t fakeCounter()
{
    return g_fakeTicks += 2500;
}

TEST(DPtableLog, TimingsArePrintedOnlyWithTheLogSwitch)
{
    StopwatchWin32::setCounter(fakeCounter, 1000000);
    DPtable t;
    qmtest::StdoutCapture quiet;
    t.solveOpen(threeBars(), {1, 2, 3}, 1, 3, 30.0f);
    EXPECT_EQ(quiet.take(), "");

    t.params.g_backtrackOption1519 = true;
    qmtest::StdoutCapture out;
    t.solveOpen(threeBars(), {1, 2, 3}, 1, 3, 30.0f);
    int c = 0, h = 0;
    float w = 0;
    t.backtrackAutoTopology(c, h, w, false);
    EXPECT_EQ(out.take(),
              "time for clear Dp table: 2.5ms\ntime for solving Dp : 2.5ms\ntime for backtracking: 2.5ms\n");
    StopwatchWin32::setCounter(nullptr, 0);
}

}  // namespace
