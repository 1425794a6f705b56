// Merge costs: the joint of two cut records, the tables of a cage and their rescaling.
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

class MergeCost : public ::testing::Test {
protected:
    void SetUp() override { synthtest::resetAllGlobals(); }
    void TearDown() override { synthtest::resetAllGlobals(); }
};

// A piece whose end `end` (of two) has a cut line and the given crossing heights at x.
CPiece pieceWithRecord(int end, double x, const std::vector<double>& ys)
{
    CPiece p;
    for (int e = 0; e < 2; ++e)
        p.addCut(synthtest::makeSegment(x, 0, x, 100));
    p.m_cutRecords.resize(2);
    for (double y : ys)
        p.m_cutRecords[static_cast<size_t>(end)].m_points.push_back({x, y, 0.0});
    return p;
}

TEST_F(MergeCost, TheWorkedExample)
{
    // A's cross-section from y = 0 to 10, B's record runs upwards: 12, 0.
    CPiece A = pieceWithRecord(1, 10.0, {0.0, 10.0});
    CPiece B = pieceWithRecord(0, 10.0, {12.0, 0.0});
    float cost = -5.0f, slide = 7.0f, smooth = -5.0f;

    g_unifiedSliceCost = false;
    g_widthDiffCounted = true;
    g_centerAlignCounted = false;
    ASSERT_TRUE(CPiece::computeMergeCost(A, 1, B, 0, cost, slide, smooth));
    EXPECT_FLOAT_EQ(cost, 2.0f);  // the width difference |10 - 12|
    EXPECT_FLOAT_EQ(slide, 7.0f);  // no slide without the unified cost
    EXPECT_FLOAT_EQ(smooth, 0.0f);  // no outline passes the crossings
    EXPECT_FLOAT_EQ(g_maxWidthDiff, 2.0f);
    EXPECT_FLOAT_EQ(g_maxCenterMisalign, 1.0f);  // centres 5 and 6
    EXPECT_FLOAT_EQ(g_minWidthSum, 22.0f);

    g_centerAlignCounted = true;
    ASSERT_TRUE(CPiece::computeMergeCost(A, 1, B, 0, cost, slide, smooth));
    EXPECT_FLOAT_EQ(cost, 3.0f);

    g_unifiedSliceCost = true;
    g_linearRotation = 1;
    ASSERT_TRUE(CPiece::computeMergeCost(A, 1, B, 0, cost, slide, smooth));
    EXPECT_FLOAT_EQ(slide, -1.0f);  // (10 - 12) / 2
    EXPECT_FLOAT_EQ(cost, 2.0f / 22.0f);  // (|-1 + 0 - 0| + |-1 + 12 - 10|) / 22
}

// A slice between cuts at x0 (end 0, running downwards) and x1 (end 1, upwards) holding one
// outline, analysed: its records list the outline's crossings from each cut's first vertex.
CPiece analysedSlice(double x0, double x1, std::unique_ptr<CPolygon> outline, const std::vector<double>& ys0,
                     const std::vector<double>& ys1)
{
    CPiece p;
    p.addCut(synthtest::makeSegment(x0, 100, x0, 0));
    p.addCut(synthtest::makeSegment(x1, 0, x1, 100));
    p.m_cutRecords.resize(2);
    for (auto it = ys0.rbegin(); it != ys0.rend(); ++it)
        p.m_cutRecords[0].m_points.push_back({x0, *it, 0.0});
    for (double y : ys1)
        p.m_cutRecords[1].m_points.push_back({x1, y, 0.0});
    p.addOutline(std::move(outline));
    p.analyze();
    return p;
}

TEST_F(MergeCost, TheSmoothnessTermMeasuresTheKinkOfTheOutlinesAtTheJoint)
{
    // A: a level bar. B continues its top edge straight and bends its bottom edge upwards by
    // atan(1/2): 100 x |-1 - t_A . t_B| = 100 x (1 - 2 / sqrt(5)) at the bottom crossing, 0 at the top.
    CPiece A = analysedSlice(0, 10, synthtest::makeRect(0, 0, 10, 10), {0, 10}, {0, 10});
    CPiece B = analysedSlice(10, 20, synthtest::makeLine({{10, 0}, {20, 5}, {20, 10}, {10, 10}}, true), {0, 10},
                             {5, 10});
    CPiece C = analysedSlice(10, 20, synthtest::makeRect(10, 0, 20, 10), {0, 10}, {0, 10});
    float cost = 0, slide = 0, smooth = -1;
    ASSERT_TRUE(CPiece::computeMergeCost(A, 1, B, 0, cost, slide, smooth));
    EXPECT_NEAR(smooth, 100.0f * (1.0f - 2.0f / std::sqrt(5.0f)), 1e-3f);
    ASSERT_TRUE(CPiece::computeMergeCost(A, 1, C, 0, cost, slide, smooth));
    EXPECT_NEAR(smooth, 0.0f, 1e-4f);
}

TEST_F(MergeCost, RefusedJoints)
{
    CPiece A = pieceWithRecord(1, 10.0, {0.0, 10.0});
    CPiece B = pieceWithRecord(0, 10.0, {12.0, 0.0});
    float cost = 0, slide = 0, smooth = 0;
    // Thresholds.
    width_diff_thred = 1.5f;
    EXPECT_FALSE(CPiece::computeMergeCost(A, 1, B, 0, cost, slide, smooth));
    width_diff_thred = 99999.0f;
    center_align_thred = 0.5f;
    EXPECT_FALSE(CPiece::computeMergeCost(A, 1, B, 0, cost, slide, smooth));
    center_align_thred = 99999.0f;
    thin_portal_width_thred = 23.0f;
    EXPECT_FALSE(CPiece::computeMergeCost(A, 1, B, 0, cost, slide, smooth));
    thin_portal_width_thred = 0.0f;
    EXPECT_TRUE(CPiece::computeMergeCost(A, 1, B, 0, cost, slide, smooth));
    // Records of different sizes, an empty pair, an end without a cut line.
    CPiece C = pieceWithRecord(0, 10.0, {0.0, 5.0, 8.0, 12.0});
    EXPECT_FALSE(CPiece::computeMergeCost(A, 1, C, 0, cost, slide, smooth));
    CPiece E1 = pieceWithRecord(1, 10.0, {}), E0 = pieceWithRecord(0, 10.0, {});
    EXPECT_FALSE(CPiece::computeMergeCost(E1, 1, E0, 0, cost, slide, smooth));
    CPiece noCut = pieceWithRecord(1, 10.0, {0.0, 10.0});
    noCut.m_cuts[1] = nullptr;
    EXPECT_FALSE(CPiece::computeMergeCost(noCut, 1, B, 0, cost, slide, smooth));
    // A cross-section without width: the deviation would be divided by a zero width sum.
    CPiece Z1 = pieceWithRecord(1, 10.0, {5.0, 5.0}), Z0 = pieceWithRecord(0, 10.0, {5.0, 5.0});
    EXPECT_FALSE(CPiece::computeMergeCost(Z1, 1, Z0, 0, cost, slide, smooth));
}

TEST_F(MergeCost, AnOddPointTakesPartOnlyInTheSlideAndTheSmoothness)
{
    CPiece A = pieceWithRecord(1, 10.0, {0.0, 10.0, 20.0});
    CPiece B = pieceWithRecord(0, 10.0, {26.0, 10.0, 0.0});
    float cost = 0, slide = 0, smooth = 0;
    ASSERT_TRUE(CPiece::computeMergeCost(A, 1, B, 0, cost, slide, smooth));
    // m = 1: A's (0, 10) against B's (26, 10): widths 10 and 16.
    EXPECT_FLOAT_EQ(g_minWidthSum, 26.0f);
    EXPECT_FLOAT_EQ(slide, (30.0f - 36.0f) / 3.0f);
    EXPECT_FLOAT_EQ(cost, (std::fabs(-2.0f + 0.0f - 0.0f) + std::fabs(-2.0f + 10.0f - 10.0f) +
                           std::fabs(-2.0f + 26.0f - 20.0f)) /
                              26.0f);
}

TEST_F(MergeCost, NormalizeRange)
{
    std::vector<float> v{2.0f, 4.0f, 3.0f};
    normalizeRange(v);
    EXPECT_EQ(v, (std::vector<float>{0.0f, 1.0f, 0.5f}));
    std::vector<float> equal{2.0f, 2.0f, 2.0f};
    normalizeRange(equal);
    EXPECT_EQ(equal, (std::vector<float>{2.0f, 2.0f, 2.0f}));
    std::vector<float> empty;
    normalizeRange(empty);
}

class MergeTables : public MergeCost {
protected:
    void initialise(CMultiPolygon& set)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        set.analyzeResizableParts();
        ASSERT_TRUE(set.initSynthesis());
    }
    platform::testing::RecordingMessageSink sink;
};

TEST_F(MergeTables, ForbiddenCellsOfLayoutFive)
{
    auto set = synthtest::loadFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    initialise(*set);
    const SynthesisContext& S = set->synthesis();
    const auto& cost = S.m_mergeCost[0];
    const auto& slide = S.m_mergeSlide[0];
    const size_t n = cost.size();
    ASSERT_EQ(n, 6u);
    for (size_t k = 0; k < n; ++k) {
        EXPECT_EQ(cost[k][0], -1.0f);  // nothing leads into the first end entry
        EXPECT_EQ(slide[k][0], -10000.0f);
        EXPECT_EQ(cost[n - 1][k], -1.0f);  // nothing leads out of the last one
        EXPECT_EQ(slide[n - 1][k], -10000.0f);
    }
    // The cuts at 14.7 and 104.7 cross the bar once (2 points), the inner ones cross both
    // sides of a hole (4 points): joints between them are impossible, the others possible.
    auto points = [&](size_t piece, int end) { return S.m_Piece[0][piece].m_cutRecords[static_cast<size_t>(end)].m_points.size(); };
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = 1; j < n; ++j) {
            const size_t left = i == 0 ? S.m_Handle[0].m_cutRecords[0].m_points.size() : points(i, 1);
            const size_t right = j == n - 1 ? S.m_Handle[1].m_cutRecords[0].m_points.size() : points(j, 0);
            if (left != right)
                EXPECT_EQ(cost[i][j], -1.0f) << i << "," << j;
            else
                EXPECT_GE(cost[i][j], 0.0f) << i << "," << j;
        }
    // A piece's own neighbour fits it exactly: the joint of the input shape costs nothing.
    for (size_t i = 0; i + 1 < n; ++i)
        EXPECT_FLOAT_EQ(cost[i][i + 1], 0.0f) << i;
}

TEST_F(MergeTables, EqualCostsAreNotRescaled)
{
    // A thin straight bar in equal slices: every possible joint, the handles' included, has the
    // same raw cost and smoothness (0, like the impossible cells), so the rescaling leaves them
    // alone rather than dividing by a zero range.
    auto set = std::make_unique<CMultiPolygon>();
    set->addLine(synthtest::makeRect(0, 0, 120, 10).release(), true);
    g_uniformSlicing = true;
    set->synthesis().m_sliceNum = 6;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(set->initSynthesis());
    }
    const auto& cost = set->synthesis().m_mergeCost[0];
    const size_t n = cost.size();
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = 1; j < n; ++j)
            EXPECT_EQ(cost[i][j], 0.0f) << i << "," << j;
}

}  // namespace

namespace {

// The table of a cage blends the rescaled smoothness and the rescaled raw cost by the smoothness
// weight: at 1 it is the smoothness alone, at 0 the raw cost alone, and between them the blend
// of the two, cell by cell; the impossible cells stay -1 whatever the weight.
TEST_F(MergeTables, TheSmoothnessWeightBlendsTheTwoRescaledTerms)
{
    // A bar with a wavy top in five uniform slices: its joints differ both in the kink of the top
    // edge and in the heights at the cuts.
    auto set = std::make_unique<CMultiPolygon>();
    const std::vector<Point2D> outline{{0, 0}, {100, 0}, {100, 40}, {85, 48}, {62, 34}, {41, 46}, {20, 36}, {0, 40}};
    set->addLine(synthtest::makeLine(outline, true).release(), true);
    g_uniformSlicing = true;
    set->synthesis().m_sliceNum = 5;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(set->initSynthesis());
    }
    auto tables = [&](float weight) {
        smoothWt = weight;
        qmtest::StderrCapture err;
        set->initAllPieceMergeCost();
        return set->synthesis().m_mergeCost;
    };
    const auto smoothOnly = tables(1.0f);
    const auto costOnly = tables(0.0f);
    ASSERT_FALSE(smoothOnly.empty());
    // Both terms vary over the possible joints, so that a blend can be told from either term.
    std::set<float> smoothValues, costValues;
    for (size_t c = 0; c < smoothOnly.size(); ++c)
        for (size_t i = 0; i < smoothOnly[c].size(); ++i)
            for (size_t j = 0; j < smoothOnly[c][i].size(); ++j)
                if (smoothOnly[c][i][j] >= 0.0f) {
                    smoothValues.insert(smoothOnly[c][i][j]);
                    costValues.insert(costOnly[c][i][j]);
                }
    ASSERT_GE(smoothValues.size(), 2u);
    ASSERT_GE(costValues.size(), 2u);
    for (float w : {0.8f, 0.3f}) {
        SCOPED_TRACE(w);
        const auto blended = tables(w);
        for (size_t c = 0; c < blended.size(); ++c)
            for (size_t i = 0; i < blended[c].size(); ++i)
                for (size_t j = 0; j < blended[c][i].size(); ++j) {
                    if (smoothOnly[c][i][j] < 0.0f) {
                        EXPECT_EQ(blended[c][i][j], -1.0f);
                        continue;
                    }
                    EXPECT_NEAR(blended[c][i][j], w * smoothOnly[c][i][j] + (1.0f - w) * costOnly[c][i][j], 1e-6f)
                        << c << ": " << i << " -> " << j;
                }
    }
}

}  // namespace
