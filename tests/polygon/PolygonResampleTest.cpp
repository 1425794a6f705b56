// Resampling, short-segment merging and straight-line fitting.
#include <climits>
#include <cmath>

#include "PolygonTestUtil.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

using polytest::Coords;
using polytest::coords;
using polytest::expectCoords;
using polytest::makePoly;
using ResampleTest = polytest::PolygonTest;

// Each row builds a polygon, runs the entry point chosen by mode and checks every vertex within
// 1e-9. For example, the 8-long line at 5 points gets gaps of 8 / 4 = 2, and the closed square of
// perimeter 16 at 8 points gets gaps of 2, with the closing edge sampled and its start not
// repeated.
TEST_F(ResampleTest, UniformAndLosslessTable)
{
    const Coords square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // Edges of length 1 and 3, so the shares differ. With 3 points to add, truncated shares give 3
    // * 1/4 = 0 and 3 * 3/4 = 2, five points in all. The lossless call puts the leftover point on
    // the 3-long edge too, spacing it at 3 / 4 = 0.75.
    const Coords threePoints = {{0, 0}, {1, 0}, {4, 0}};
    struct Row {
        const char* name;
        Coords input;
        bool closed;
        int n;
        int mode;  // 0 uniform, 1 uniform lossless, 2 resampleLossless
        Coords expected;
    };
    const Row table[] = {
        {"open line to 5", {{0, 0}, {8, 0}}, false, 5, 0, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}},
        {"closed square to 8", square, true, 8, 0, {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}}},
        {"n = 2 changes nothing", threePoints, false, 2, 0, threePoints},
        {"lossless flag adds by truncated shares", threePoints, false, 6, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"lossless flag, n below the count", threePoints, false, 2, 1, threePoints},
        {"lossless places the residue on the longest edge", threePoints, false, 6, 2,
         {{0, 0}, {1, 0}, {1.75, 0}, {2.5, 0}, {3.25, 0}, {4, 0}}},
        {"lossless with nothing to add", threePoints, false, 3, 2, threePoints},
        {"zero-length line stays", {{1, 1}, {1, 1}}, false, 5, 0, {{1, 1}, {1, 1}}},
        {"zero-length line stays (lossless flag)", {{1, 1}, {1, 1}, {1, 1}}, false, 5, 1, {{1, 1}, {1, 1}, {1, 1}}},
        {"zero-length line stays (lossless)", {{1, 1}, {1, 1}}, false, 5, 2, {{1, 1}, {1, 1}}},
        // The smallest int as a count: no overflow in n - 1 or n - count, nothing changes.
        {"lowest count", threePoints, false, INT_MIN, 0, threePoints},
        {"lowest count (lossless flag)", threePoints, false, INT_MIN, 1, threePoints},
        {"lowest count (lossless)", threePoints, false, INT_MIN, 2, threePoints},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        auto p = std::make_unique<CPolygon>();
        p->m_closed = row.closed;
        for (const auto& v : row.input)
            p->m_pts.push_back(new Point2D(v.first, v.second));
        p->update(true);
        if (row.mode == 2) {
            // The lossless call writes a progress line to stderr; capturing it checks the text and
            // keeps it out of the test log.
            qmtest::StderrCapture err;
            p->resampleLossless(row.n);
            EXPECT_EQ(err.take(), "lossless resample\n");
        } else {
            p->resampleUniform(row.n, row.mode == 1);
        }
        expectCoords(*p, row.expected, 1e-9);
        // No mode changes whether the polygon is closed.
        EXPECT_EQ(p->closed(), row.closed);
    }
}

TEST_F(ResampleTest, LosslessResidueBeyondTheEdgesIsReportedAndStillPlaced)
{
    // The sink collects the messages posted while it lives, so only this test's error is counted.
    platform::testing::RecordingMessageSink sink;
    auto p = makePoly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    qmtest::StderrCapture err;
    p->resampleLossless(24);  // 5 points per open edge, residue 5; the closing edge gets none
    // The stderr text is discarded; the posted message is what this test checks.
    err.take();
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "ERROR");
    EXPECT_EQ(sink.messages[0].text, "residu: 5 larger than NV-1 :4");
    // Despite the error the count still reaches the requested 24, and all four original corners
    // remain vertices.
    EXPECT_EQ(p->getVertexNum(), 24);
    const Coords c = coords(*p);
    for (const auto& corner : Coords{{0, 0}, {4, 0}, {4, 4}, {0, 4}})
        EXPECT_NE(std::find(c.begin(), c.end(), corner), c.end());
}

TEST_F(ResampleTest, BySegmentLength)
{
    platform::testing::RecordingMessageSink sink;
    auto p = makePoly({{0, 0}, {10, 0}}, false);
    p->resampleBySegmentLength(2.0);
    // Ten units at spacing 2 give five segments, hence six vertices, and no warning.
    EXPECT_EQ(p->getVertexNum(), 6);
    EXPECT_TRUE(sink.messages.empty());

    auto withHole = makePoly({{0, 0}, {8, 0}, {8, 8}, {0, 8}}, true);
    withHole->m_holes.push_back(makePoly({{2, 2}, {2, 6}, {6, 6}, {6, 2}}, true));
    withHole->resampleBySegmentLength(2.0);
    EXPECT_EQ(withHole->getVertexNum(), 17);  // trunc(32 / 2 + 1.5) samples on a closed outline
    // The hole is resampled with the same length: perimeter 16 gives trunc(16 / 2 + 1.5) = 9.
    EXPECT_EQ(withHole->m_holes[0]->getVertexNum(), 9);

    auto q = makePoly({{0, 0}, {10, 0}}, false);
    // A length of 0.5 is refused with a warning and the line keeps its two vertices.
    q->resampleBySegmentLength(0.5);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text, "Resampling failed : Minimal segment length(0.500) too small.");
    EXPECT_EQ(q->getVertexNum(), 2);
}

TEST_F(ResampleTest, MergeShortSegments)
{
    auto p = makePoly({{0, 0}, {0.5, 0}, {5, 0}, {5.2, 0}, {9, 0}, {9.5, 0}}, false);
    p->mergeShortSegments(1.0f);
    // The inner short pair at 5 and 5.2 becomes its midpoint 5.1. At each open end the end vertex
    // stays and its short neighbour, 0.5 or 9, is removed.
    expectCoords(*p, {{0, 0}, {5.1, 0}, {9.5, 0}}, 1e-12);

    auto closed = makePoly({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0.5}}, true);
    closed->mergeShortSegments(1.0f);
    // The closing edge from (0, 0.5) to (0, 0) is 0.5 long; the result drops (0, 0.5) and keeps
    // the first vertex.
    expectCoords(*closed, {{0, 0}, {5, 0}, {5, 5}, {0, 5}});

    auto two = makePoly({{0, 0}, {0.1, 0}}, false);
    two->mergeShortSegments(1.0f);
    // Two vertices are left alone even when their only segment is shorter than the limit.
    EXPECT_EQ(two->getVertexNum(), 2);
}

TEST_F(ResampleTest, LinearFitMovesVerticesOntoTheLine)
{
    auto p = makePoly({{0, 0}, {1, 1}, {2, 0}}, false);
    qmtest::StdoutCapture out;
    p->linearFit(true, true);
    // The least-squares line through (0,0), (1,1), (2,0) is y = 1/3, and the squared moves sum to
    // 1/9 + 4/9 + 1/9 = 0.666667, the printed error.
    EXPECT_EQ(out.take(), "linear fitting error:0.666667\n");
    expectCoords(*p, {{0, 1.0 / 3}, {1, 1.0 / 3}, {2, 1.0 / 3}}, 1e-6);

    auto q = makePoly({{0, 0}, {1, 1}, {2, 0}}, false);
    qmtest::StdoutCapture quiet;
    // With both flags false nothing is printed, yet the vertices move onto the same line.
    q->linearFit(false, false);
    EXPECT_EQ(quiet.take(), "");
    expectCoords(*q, {{0, 1.0 / 3}, {1, 1.0 / 3}, {2, 1.0 / 3}}, 1e-9);

    auto two = makePoly({{0, 0}, {1, 1}}, false);
    two->linearFit(true, true);
    // Two points already lie on their own line, so nothing moves.
    expectCoords(*two, {{0, 0}, {1, 1}});
}

TEST_F(ResampleTest, FitLineAndProjectReturnsTheSquaredMoves)
{
    double a[2] = {0, 0}, b[2] = {2, 2}, c[2] = {2, 0};
    double* pts[3] = {a, b, c};
    // Only the first count entries are used: a and b lie on y = x, so the sum of squared moves is
    // 0 and b stays at (2, 2).
    EXPECT_DOUBLE_EQ(fitLineAndProject(pts, 2), 0.0);  // two points lie on their line
    EXPECT_DOUBLE_EQ(b[0], 2.0);

    platform::testing::RecordingMessageSink sink;
    // Counts below 2 return 0 without moving a point and post one warning per call, two in all.
    EXPECT_EQ(fitLineAndProject(pts, 1), 0.0);
    EXPECT_EQ(fitLineAndProject(pts, 0), 0.0);
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, "Warning, only 1 point, can't do linear fitting!");
    EXPECT_DOUBLE_EQ(a[0], 0.0);
}
