// Packed pair matrices and pair measures.
#include <CGAL/Simple_cartesian.h>
#include <CGAL/squared_distance_2.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "tests/linedrawing/AnalysisTestUtil.h"

namespace {

using analysistest::AnalysisTest;
using analysistest::hline;
using linesettest::makeLine;

class PairMatrix : public AnalysisTest {};

TEST_F(PairMatrix, PackedPositionsAndIntegerRanges)
{
    struct Case {
        int a, b, n, pos;
    };
    // The pair index is symmetric ((2,1) gives the same 3 as (1,2)), and pairs are counted row by
    // row. For n = 4: (0,1)=0, (0,2)=1, (0,3)=2, (1,2)=3, (1,3)=4, (2,3)=5. For n = 6, rows 0..2
    // hold 5+4+3 = 12 pairs, so (3,4) is 12. Row 3 adds 2 more, so (4,5) is 14.
    for (const Case& c : {Case{0, 1, 4, 0}, Case{0, 3, 4, 2}, Case{2, 1, 4, 3}, Case{1, 3, 4, 4}, Case{2, 3, 4, 5},
                          Case{3, 4, 6, 12}, Case{4, 5, 6, 14}})
        EXPECT_EQ(CMultiPolygon::PositionInPairDistanceMatrix(c.a, c.b, c.n), c.pos) << c.a << "," << c.b;
    // Sums every integer between the two bounds in either order: 1+2+3 = 6, 2 alone is 2, and
    // -1+0+1 = 0.
    EXPECT_EQ(CMultiPolygon::sumIntRange(3, 1), 6);
    EXPECT_EQ(CMultiPolygon::sumIntRange(1, 3), 6);
    EXPECT_EQ(CMultiPolygon::sumIntRange(2, 2), 2);
    EXPECT_EQ(CMultiPolygon::sumIntRange(-1, 1), 0);
    // Valid indices must not send anything to the message sink.
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(PairMatrix, BadIndicesReportAndGiveNoPosition)
{
    // A negative index and a pair of equal indices each give -1, and each sends one report.
    EXPECT_EQ(CMultiPolygon::PositionInPairDistanceMatrix(-1, 2, 4), -1);
    EXPECT_EQ(CMultiPolygon::PositionInPairDistanceMatrix(2, 2, 4), -1);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"PositionInPairDistanceMatrix: bad Line idx",
                                                    "PositionInPairDistanceMatrix: bad Line idx"}));
}

TEST_F(PairMatrix, SegmentDistancesOnAHandComputedFixture)
{
    set.addLine(makeLine({{0, 0}, {10, 0}}), true);
    set.addLine(makeLine({{12, 0}, {20, 0}}), true);
    set.addLine(makeLine({{3, 4}, {3, 9}, {8, 9}}), true);
    qmtest::StdoutCapture cap;
    // A null list takes every line, and the true flag prints each pair's value. Three lines give
    // 3·2/2 = 3 packed entries.
    set.buildSegmentDistanceMatrix(nullptr, true);
    // (0,1): the gap of 2; (0,2): (3,4) lies 4 above (3,0); (1,2): both (3,4) and (8,9) are
    // sqrt(97) = 9.84886 from (12,0), and no other point pair is closer.
    EXPECT_EQ(cap.take(),
              "*Build Segments line distances matrix...(0,1)=2\t(0,2)=4\t(1,2)=9.84886\tdone.\t3 dists computed.*\n");
    ASSERT_EQ(set.m_segDistMat.size(), 3u);

    const std::vector<int> one{2};
    // With a list of just one line, the test expects a single zero entry rather than an empty
    // matrix.
    set.buildSegmentDistanceMatrix(&one, false);
    EXPECT_EQ(set.m_segDistMat, std::vector<float>{0.0f});
}

// The matrix skips edge pairs whose boxes are far apart: it must equal, bit for bit, the smallest
// library distance over every edge pair, on crossing, touching, collinear, overlapping, repeated,
// degenerate, nearly parallel and far-off lines, at small and large coordinates, for a sub-list too.
TEST_F(PairMatrix, SegmentDistancesEqualTheMinimumOverAllEdgePairs)
{
    using K = CGAL::Simple_cartesian<double>;
    // A fixed seed makes the random lines the same on every run, so failures can be reproduced.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // The 1e6 offset repeats the whole check at large coordinates, where float rounding is coarse.
    for (double offset : {0.0, 1e6}) {
        CMultiPolygon lines;
        auto add = [&](std::vector<Point2D> pts) {
            for (Point2D& p : pts)
                p = Point2D(p.x + offset, p.y + offset);
            lines.addLine(makeLine(pts), true);
        };
        add({{0, 0}, {10, 0}, {10, 5}});
        add({{5, -3}, {5, 3}});                       // crosses the first
        add({{10, 5}, {14, 9}});                      // touches it at a vertex
        add({{12, 0}, {20, 0}, {30, 0}});             // collinear continuation
        add({{15, 0}, {25, 0}});                      // overlaps the previous one
        add({{3, 3}, {3, 3}, {4, 4}});                // a repeated vertex
        add({{40, 1e-9}, {50, 2e-9}});                // nearly parallel to y = 0
        add({{0, 1e-12}, {10, 1e-12}});               // a hair above the first edge
        add({{1000, 1000}, {1001, 1000}});            // far off
        for (int k = 0; k < 25; ++k) {
            std::vector<Point2D> pts;
            const double x = 30 * u(rng), y = 30 * u(rng);
            // Each random line gets 2 + k % 7 points, so 2 to 8. They lie within 4 of a centre
            // chosen in ±30, so the lines crowd and cross often.
            for (int i = 0; i < 2 + k % 7; ++i)
                pts.emplace_back(x + 4 * u(rng), y + 4 * u(rng));
            add(pts);
        }
        const int n = lines.getLineNum();
        std::vector<int> all(static_cast<size_t>(n)), some;
        for (int i = 0; i < n; ++i) {
            all[static_cast<size_t>(i)] = i;
            // The sub-list drops every index that is 1 mod 3, so the matrix must also follow a
            // list that skips lines.
            if (i % 3 != 1)
                some.push_back(i);
        }
        for (const std::vector<int>* list : {&all, &some}) {
            lines.buildSegmentDistanceMatrix(list, false);
            // pos walks the pairs (i, j) with j > i in the same row order as the packed matrix, so
            // it indexes the matching entry.
            size_t pos = 0;
            for (size_t i = 0; i < list->size(); ++i) {
                for (size_t j = i + 1; j < list->size(); ++j, ++pos) {
                    const auto& a = lines.getLine((*list)[i])->vertices();
                    const auto& b = lines.getLine((*list)[j])->vertices();
                    // The reference takes the squared segment distance over every edge pair in
                    // double, with no box pruning. Its square root, cast to float, must equal the
                    // matrix entry exactly.
                    double best = std::numeric_limits<double>::infinity();
                    for (size_t e = 0; e + 1 < a.size(); ++e)
                        for (size_t f = 0; f + 1 < b.size(); ++f)
                            best = std::min(best, CGAL::squared_distance(
                                                      K::Segment_2(K::Point_2(a[e]->x, a[e]->y),
                                                                   K::Point_2(a[e + 1]->x, a[e + 1]->y)),
                                                      K::Segment_2(K::Point_2(b[f]->x, b[f]->y),
                                                                   K::Point_2(b[f + 1]->x, b[f + 1]->y))));
                    ASSERT_LT(pos, lines.m_segDistMat.size());
                    EXPECT_EQ(lines.m_segDistMat[pos], static_cast<float>(std::sqrt(best)))
                        << "offset " << offset << ", lines " << (*list)[i] << " and " << (*list)[j];
                }
            }
            // After the last pair, pos must equal the size: exactly one entry per pair of listed
            // lines.
            EXPECT_EQ(pos, lines.m_segDistMat.size());
        }
    }
}

TEST_F(PairMatrix, CollinearContinuationHasZeroColinearityAndOppositeDirectionsHaveOne)
{
    set.addLine(makeLine({{0, 0}, {10, 0}}), true);
    set.addLine(makeLine({{12, 0}, {20, 0}}), true);
    set.addLine(makeLine({{12, 5}, {12, 15}}), true);
    // The first build runs with the gap flag off. The collinear continuation, pair (0,1), scores
    // 0, and the pairs with the perpendicular line must still give finite values.
    set.buildColinearityMatrix(nullptr, false);
    ASSERT_EQ(set.m_colinearMat.size(), 3u);
    EXPECT_FLOAT_EQ(set.m_colinearMat[0], 0.0f);
    for (float v : set.m_colinearMat)
        EXPECT_TRUE(std::isfinite(v));
    // Turning on the gap-based measure must still score the continuation 0.
    set.m_colinearByGap = true;
    set.buildColinearityMatrix(nullptr, false);
    EXPECT_FLOAT_EQ(set.m_colinearMat[0], 0.0f);
}

TEST_F(PairMatrix, CentreNearestVertexAndTangentMatrices)
{
    set.addLine(makeLine({{0, 0}, {4, 0}, {8, 0}}), true);
    set.addLine(makeLine({{0, 3}, {4, 3}, {8, 3}, {12, 3}}), true);
    set.buildCenterDistanceMatrix(nullptr);
    EXPECT_FLOAT_EQ(set.m_centerDistMat.at(0), std::sqrt(4.0f + 9.0f));  // (4,0) to (6,3)
    set.buildNearestVertexMatrix(nullptr);
    // Squared: every vertex of line 0 has one 3 away; (12,3) is sqrt(16 + 9) from (8,0).
    EXPECT_FLOAT_EQ(set.m_nnDistTable[0][1], 9.0f);
    EXPECT_FLOAT_EQ(set.m_nnDistTable[1][0], 9.0f);
    // The packed matrix entry for the pair carries the same squared value as the table.
    EXPECT_FLOAT_EQ(set.m_nnDistMat.at(0), 9.0f);
    set.buildSegTanDistMatrix(nullptr, 9.0f);
    // Edge pairs within squared distance 9: (e0,f0), (e0,f1), (e1,f1), (e1,f2)... all parallel.
    EXPECT_GT(set.m_segTanDistMat.at(0), 3.0f + 100.0f);
}

TEST_F(PairMatrix, HullDistancesAreRecomputedAfterLinesMove)
{
    set.addLine(makeLine({{0, 0}, {10, 0}, {5, 5}}), true);
    set.addLine(makeLine({{0, 8}, {10, 8}}), true);
    set.buildConvexHullDistanceMatrix();
    ASSERT_EQ(set.m_hullDistMat.size(), 1u);
    EXPECT_NEAR(set.m_hullDistMat[0], 3.0f, 1e-5);
    set.getLine(1)->translate(0, 10);
    set.buildConvexHullDistanceMatrix();
    EXPECT_NEAR(set.m_hullDistMat[0], 13.0f, 1e-5);
}

TEST_F(PairMatrix, SquaredRatios)
{
    struct Case {
        float a, b, ra, rb;
    };
    // The cases show plain squares when both inputs are at least 1 (3, 2 gives 9, 4). Otherwise
    // both squares are divided by the smaller square, so that one becomes 1: 0.5, 2 gives 0.25, 4,
    // which becomes 1, 16.
    for (const Case& c : {Case{0.5f, 2.f, 1.f, 16.f}, Case{3.f, 2.f, 9.f, 4.f}, Case{2.f, 0.5f, 16.f, 1.f}}) {
        float ra = 0, rb = 0;
        CMultiPolygon::squaredRatios(c.a, c.b, ra, rb);
        EXPECT_FLOAT_EQ(ra, c.ra);
        EXPECT_FLOAT_EQ(rb, c.rb);
    }
}

TEST_F(PairMatrix, AngleBetweenParallelZonesIsZeroNotUndefined)
{
    // Nearly parallel float-rounded directions can give a dot product just above 1.
    set.addLine(makeLine({{0, 0}, {1, 0.1}, {2, 0.2}, {3, 0.3}}), true);
    set.addLine(makeLine({{0, 1}, {1, 1.1}, {2, 1.2}, {3, 1.3}}), true);
    // Both zones cover all four vertices of two lines with the same slope of 0.1, so the result
    // must come out near 0 and not NaN.
    set.getLine(0)->m_selectedVertices = {0, 1, 2, 3};
    set.getLine(1)->m_selectedVertices = {0, 1, 2, 3};
    const float angle = set.angleBetweenLines(0, 1);
    EXPECT_TRUE(std::isfinite(angle));
    EXPECT_NEAR(angle, 0.0f, 0.1f);
    set.getLine(1)->m_selectedVertices = {2};
    // A zone of a single vertex gives no direction, and the expected result is then exactly 90.
    EXPECT_EQ(set.angleBetweenLines(0, 1), 90.0f);
}

TEST_F(PairMatrix, ScratchBufferNeverShrinks)
{
    // Other users of the buffer bound their own use by its size.
    set.addLine(makeLine({{0, 0}, {1, 0}, {2, 0}}), true);
    set.addLine(makeLine({{0, 1}, {1, 1}, {2, 1}}), true);
    set.getLine(0)->m_selectedVertices = {0, 1, 2};
    set.getLine(1)->m_selectedVertices = {0, 1, 2};
    // The size is recorded before both calls, which use the scratch buffer, and must be the same
    // after them.
    const size_t before = set.m_fitPoints.size();
    set.angleBetweenLines(0, 1);
    set.testPcaBoxMerge(0, 1);
    EXPECT_EQ(set.m_fitPoints.size(), before);
}

TEST_F(PairMatrix, AngleBetweenZonesLargerThanTheOldScratchCapacity)
{
    set.addLine(hline(0, 3000, 0), true);
    set.addLine(linesettest::makeLine({{0, 0}, {0, 3000}}), true);
    for (int i = 0; i <= 3000; ++i)
        set.getLine(0)->m_selectedVertices.push_back(i);
    set.getLine(1)->m_selectedVertices = {0, 1};
    // A horizontal line against a vertical one must give 90 degrees, within 1e-3.
    EXPECT_NEAR(set.angleBetweenLines(0, 1), 90.0f, 1e-3);
}

}  // namespace
