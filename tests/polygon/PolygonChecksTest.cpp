// Fold-over check, crossings with the offset twins, vertices on a line, raster mask.
#include "PolygonTestUtil.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

using polytest::makePoly;
using ChecksTest = polytest::PolygonTest;

TEST_F(ChecksTest, FoldoverReportsSharpAnglesAndFoldovers)
{
    struct Row {
        const char* name;
        std::vector<std::pair<double, double>> pts;
        bool result;
        const char* box;
        const char* console;
    };
    const Row table[] = {
        {"one sharp vertex", {{0, 0}, {10, 0}, {0, 0.5}, {10, 1}}, false, "L 7 has Sharp Angle (0, 1, 2)",
         "#L 7 has Sharp Angle on: 0, 1, 2\n"},
        {"fold-over", {{0, 0}, {10, 0}, {0, 0.1}, {10, 0.2}}, true, "L 7 has Foldover!", "#L 7 has Foldover on: 1, 2\n"},
        {"three sharp vertices", {{0, 0}, {10, 0}, {0, 0.1}, {10, 0.2}, {0, 0.3}}, true, "L 7 has Foldover!",
         "#L 7 has Foldover on: 1, 2, 3\n"},
        {"straight", {{0, 0}, {1, 0}, {2, 0}}, false, nullptr, ""},
        {"right angle", {{0, 0}, {1, 0}, {1, 1}}, false, nullptr, ""},
        {"two vertices", {{0, 0}, {1, 0}}, false, nullptr, ""},
        {"repeated vertex", {{0, 0}, {1, 0}, {1, 0}, {2, 0}}, true, "L 7 has Foldover!", "#L 7 has Foldover on: 1, 2\n"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        auto p = std::make_unique<CPolygon>();
        for (const auto& v : row.pts)
            p->m_pts.push_back(new Point2D(v.first, v.second));
        p->update(true);
        p->m_id = 7;
        platform::testing::RecordingMessageSink sink;
        qmtest::StdoutCapture out;
        EXPECT_EQ(p->detectFoldover(), row.result);
        EXPECT_EQ(out.take(), row.console);
        if (row.box) {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].title, "Information");
            EXPECT_EQ(sink.messages[0].text, row.box);
        } else {
            EXPECT_TRUE(sink.messages.empty());
        }
    }
}

TEST_F(ChecksTest, LineRunningBackIntoItsBandIsFound)
{
    auto p = makePoly({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}, {5, -10}}, false);
    p->makeOffsetTwins(2.0f);
    int idx = -1;
    double x = 0, y = 0;
    ASSERT_TRUE(p->intersectsPolyline(idx, x, y));
    EXPECT_EQ(idx, 4);
    EXPECT_NEAR(x, 5.0, 1e-9);
    // the plus twin's first edge runs from (0, 2) to (10 - sqrt 2, sqrt 2)
    const double x1 = 10 - std::sqrt(2.0), y1 = std::sqrt(2.0);
    EXPECT_NEAR(y, 2 + (y1 - 2) * 5 / x1, 1e-9);

    auto shortLine = makePoly({{0, 0}, {10, 0}, {0, 0}}, false);
    shortLine->makeOffsetTwins(1.0f);
    EXPECT_FALSE(shortLine->intersectsPolyline(idx, x, y));

    auto noTwins = makePoly({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}}, false);
    EXPECT_FALSE(noTwins->intersectsPolyline(idx, x, y));
}

TEST_F(ChecksTest, OverlapWithATwinEdgeIsReportedAsASegment)
{
    auto p = makePoly({{0, 0}, {10, 0}, {5, 0}, {5, 5}}, false);
    p->makeOffsetTwins(0.0f);
    int idx = -1;
    double x = 0, y = 0;
    qmtest::StdoutCapture out;
    EXPECT_FALSE(p->intersectsPolyline(idx, x, y));
    EXPECT_EQ(out.take(), "intersect between poly's 1th seg & positive off-curve0 is segment.\n");
    EXPECT_EQ(idx, -1);
}

TEST_F(ChecksTest, VerticesOnALineInOrderFromItsStart)
{
    auto p = makePoly({{5, 0}, {5, 5}, {2, 0}, {8, 3}}, false);
    std::vector<int> out{99};
    p->verticesOnLine(0, 0, 10, 0, out);
    EXPECT_EQ(out, (std::vector<int>{2, 0}));

    auto chord = makePoly({{10, 0}, {0, 0}}, false);
    p->projectOntoChord(*chord, out);
    EXPECT_EQ(out, (std::vector<int>{0, 2}));

    auto diagonal = makePoly({{0.1, 0.3}, {3, 3}, {0.7, 2.1}, {1, 1}}, false);
    diagonal->verticesOnLine(0, 0, 1, 3, out);  // decimal points off y = 3x by rounding still count
    EXPECT_EQ(out, (std::vector<int>{0, 2}));

    p->verticesOnLine(1, 1, 1, 1, out);  // no line through one point
    EXPECT_TRUE(out.empty());
}

TEST_F(ChecksTest, RasterMaskCoversThePolygonMinusItsHoles)
{
    auto square = makePoly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    std::vector<int> mask;
    int w = 0, h = 0;
    square->rasterMask(mask, w, h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 5);
    ASSERT_EQ(mask.size(), 25u);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(mask[static_cast<size_t>(r * 5 + c)], (r < 4 && c < 4) ? 1 : 0) << c << "," << r;

    auto withHole = makePoly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    withHole->m_holes.push_back(makePoly({{3, 3}, {3, 6}, {6, 6}, {6, 3}}, true));
    withHole->update(true);
    std::vector<int> m2;
    withHole->rasterMask(m2, w, h);
    EXPECT_EQ(w, 11);
    int ones = 0;
    for (int v : m2)
        ones += v;
    EXPECT_EQ(ones, 100 - 9);
    EXPECT_EQ(m2[static_cast<size_t>(4 * 11 + 4)], 0);
    EXPECT_EQ(m2[static_cast<size_t>(1 * 11 + 1)], 1);

    CPolygon empty;
    std::vector<int> m3;
    empty.rasterMask(m3, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(m3.empty());
}
