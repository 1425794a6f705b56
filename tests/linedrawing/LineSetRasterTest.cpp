// Bounding box, raster mask and convex hulls of the line set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "linedrawing/RegionRaster.h"
#include "platform/gdi/Gdi.h"
#include "platform/testing/Fakes.h"
#include "tests/linedrawing/LineSetTestUtil.h"
#include "tests/common/TestUtil.h"
#include "tests/polygon/PolygonTestUtil.h"

using namespace linesettest;

namespace {

class LineSetRasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetPolygonGlobals();
        resetLineDrawingGlobals();
    }
    // Line-drawing globals are reset after each test as well, so a setting a test changes is not
    // left for the tests after it.
    void TearDown() override { resetLineDrawingGlobals(); }
    platform::testing::RecordingMessageSink sink;
};

TEST_F(LineSetRasterTest, BoundingBoxOfOuterVertices)
{
    CMultiPolygon set;
    // An empty set has no box and returns false.
    EXPECT_FALSE(set.computeBoundingBox());
    set.addLine(makeRect(-1, 2, 3, 4), true);
    set.addLine(makeLine({{5, -6}, {0, 0}}), true);
    // The box covers x from -1 (the rect) to 5 (the line) and y from -6 to 4. That gives centre
    // (2, -1), width 6 and height 10.
    ASSERT_TRUE(set.computeBoundingBox());
    EXPECT_DOUBLE_EQ(set.m_minX, -1.0);
    EXPECT_DOUBLE_EQ(set.m_maxX, 5.0);
    EXPECT_DOUBLE_EQ(set.m_minY, -6.0);
    EXPECT_DOUBLE_EQ(set.m_maxY, 4.0);
    EXPECT_DOUBLE_EQ(set.m_centerX, 2.0);
    EXPECT_DOUBLE_EQ(set.m_centerY, -1.0);
    EXPECT_DOUBLE_EQ(set.m_boxWidth, 6.0);
    EXPECT_DOUBLE_EQ(set.m_boxHeight, 10.0);
}

TEST_F(LineSetRasterTest, SquareMaskIsInModelCoordinatesUnderAnyViewTransform)
{
    for (float scale : {1.0f, 3.0f, -2.0f}) {
        CMultiPolygon set;
        set.addLine(makeRect(0.5, 0.5, 3.7, 2.2), true);
        // Scale 1 with no offset, then 3 and -2 with an offset of (100, -50). The mask must be the
        // same every time.
        set.setViewTransform(scale, scale == 1.0f ? 0.0f : 100.0f, scale == 1.0f ? 0.0f : -50.0f);
        std::vector<int> mask;
        int width = 0, height = 0;
        set.rasterizeRegion(mask, width, height);
        ASSERT_EQ(width, 4) << "scale " << scale;
        ASSERT_EQ(height, 3);
        // The integer points 1..3 lie inside 0.5..3.7 and 1..2 lie inside 0.5..2.2. Column 0 and
        // row 0 stay empty.
        EXPECT_EQ(qmtest::maskRows(mask, width, height), "0000\n0111\n0111\n") << "scale " << scale;
    }
}

TEST_F(LineSetRasterTest, HolesAreCutOutAndOpenLinesCloseImplicitly)
{
    CMultiPolygon set;
    CPolygon* outer = makeRect(0, 0, 6, 6);
    auto hole = std::make_shared<CPolygon>();
    for (Point2D p : {Point2D(2, 2), Point2D(2, 4), Point2D(4, 4), Point2D(4, 2)})
        hole->m_pts.push_back(new Point2D(p));
    hole->m_closed = true;
    hole->m_solid = false;
    hole->update(true);
    outer->m_holes.push_back(hole);
    set.addLine(outer, true);
    set.addLine(makeLine({{8, 0}, {10, 0}, {10, 2}}), true);  // open: its triangle counts
    std::vector<int> mask;
    int width = 0, height = 0;
    set.rasterizeRegion(mask, width, height);
    ASSERT_EQ(width, 11);
    ASSERT_EQ(height, 7);
    // The rect sets points 0..5 on each axis, while its far edges at 6 stay clear. The hole clears
    // points 2..3 in rows 2 and 3. The open line, closed back to (8,0), sets (8,0), (9,0) and
    // (9,1).
    EXPECT_EQ(qmtest::maskRows(mask, width, height),
              "11111100110\n"
              "11111100010\n"
              "11001100000\n"
              "11001100000\n"
              "11111100000\n"
              "11111100000\n"
              "00000000000\n");
    // Closed lines only: the open line keeps its place in the box but encloses nothing.
    set.rasterizeRegion(mask, width, height, true);
    ASSERT_EQ(width, 11);
    EXPECT_EQ(qmtest::maskRows(mask, width, height),
              "11111100000\n"
              "11111100000\n"
              "11001100000\n"
              "11001100000\n"
              "11111100000\n"
              "11111100000\n"
              "00000000000\n");
}

// The region of one line as the drawing layer's point test sees it: the outline (closed
// implicitly) minus each hole, the points rounded to float.
gdi::Region pointTestRegion(const CPolygon& line)
{
    // Builds an even-odd path from the vertices rounded to float. The outline is closed implicitly
    // whether or not the line is marked closed.
    auto path = [](const CPolygon& p) {
        gdi::Path result(gdi::FillMode::Alternate);
        std::vector<gdi::PointF> pts;
        for (const Point2D* v : p.vertices())
            pts.emplace_back(static_cast<float>(v->x), static_cast<float>(v->y));
        result.addPolygon(pts);
        return result;
    };
    gdi::Region region(path(line));
    for (const auto& hole : line.m_holes)
        if (hole && hole->getVertexNum() > 2)
            region.exclude(gdi::Region(path(*hole)));
    return region;
}

// makeLine's result is wrapped in a shared_ptr because m_holes stores shared pointers.
std::shared_ptr<CPolygon> makeHole(const std::vector<Point2D>& pts)
{
    return std::shared_ptr<CPolygon>(makeLine(pts, true));
}

TEST_F(LineSetRasterTest, RowFillTakesTheSamePointsAsThePointTest)
{
    struct Case {
        const char* name;
        std::function<CPolygon*()> make;
    };
    const std::vector<Case> cases = {
        {"rectangle on the grid", [] { return makeRect(0, 0, 5, 4); }},
        {"rectangle between grid points", [] { return makeRect(0.5, 0.25, 6.75, 3.5); }},
        {"wavy bar", [] { return polytest::makeWavyBar(300, 40.0).release(); }},
        {"open line closed implicitly", [] { return makeLine({{0, 0}, {6, 0}, {6, 5}, {2, 3}}); }},
        {"pentagram crossing itself",
         [] { return makeLine({{5, 0}, {8, 9}, {0, 3.5}, {10, 3.5}, {2, 9}}, true); }},
        {"level edges, repeated points and vertices on rows",
         [] { return makeLine({{0, 0}, {3, 0}, {3, 0}, {3, 2}, {5, 2}, {5, 4}, {1, 4}, {1, 2}, {0, 2}}, true); }},
        {"sliver inside one cell", [] { return makeLine({{1.1, 1.1}, {1.9, 1.2}, {1.5, 1.8}}, true); }},
        {"two points enclose nothing", [] { return makeLine({{0, 0}, {4, 4}}, true); }},
        {"float rounding of the points", [] { return makeRect(0.1, 0.3, 5.7, 4.9); }},
        {"holes: inside, overlapping each other, beyond the outline, too short",
         [] {
             CPolygon* p = makeRect(0, 0, 12, 8);
             p->m_holes.push_back(makeHole({{1, 1}, {1, 3}, {3, 3}, {3, 1}}));
             p->m_holes.push_back(makeHole({{5, 2}, {5, 6}, {8, 6}, {8, 2}}));
             p->m_holes.push_back(makeHole({{7, 3}, {7, 5}, {10, 5}, {10, 3}}));
             p->m_holes.push_back(makeHole({{11, 6}, {11, 10}, {14, 10}, {14, 6}}));
             p->m_holes.push_back(makeHole({{2, 6}, {4, 7}}));
             p->update(true);
             return p;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CPolygon> line(c.make());
        const gdi::Region region = pointTestRegion(*line);
        // A raster larger than the shape on every side, starting at a negative model point; a
        // cell set beforehand stays set (the masks of several lines add up).
        const int x0 = -2, y0 = -3, cols = 50, rows = 16;
        std::vector<int> mask(static_cast<size_t>(cols * rows), 0);
        mask[static_cast<size_t>(cols + 1)] = 1;
        // The arguments after the origin are the first and last column, then the first and last
        // row. Here they cover the whole raster.
        LineRegionRaster(*line).fill(mask, cols, x0, y0, 0, cols - 1, 0, rows - 1);
        std::vector<int> expected(static_cast<size_t>(cols * rows), 0);
        expected[static_cast<size_t>(cols + 1)] = 1;
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < cols; ++col)
                if (region.isVisible(x0 + col, y0 + r))
                    expected[static_cast<size_t>(r * cols + col)] = 1;
        EXPECT_EQ(qmtest::maskRows(mask, cols, rows), qmtest::maskRows(expected, cols, rows));
    }
    // Only the given window of rows and columns is filled.
    std::unique_ptr<CPolygon> rect(makeRect(0, 0, 5, 4));
    std::vector<int> mask(6 * 5, 0);
    // Columns 1..3 of rows 2..3 are filled, even though the rectangle covers more. Cells outside
    // that window stay 0.
    LineRegionRaster(*rect).fill(mask, 6, 0, 0, 1, 3, 2, 3);
    EXPECT_EQ(qmtest::maskRows(mask, 6, 5), "000000\n000000\n011100\n011100\n000000\n");
}

TEST_F(LineSetRasterTest, RowFillVisitsEachEdgeOnlyForTheRowsItSpans)
{
    // 2,000 vertices over a box of 1001 x 11 cells: every edge of a long side spans a row at
    // most, the two short sides every row. A test of every cell against every edge would
    // examine some 22 million pairs.
    const int vertices = 2000;
    std::unique_ptr<CPolygon> bar = polytest::makeWavyBar(vertices, 1000.0);
    CMultiPolygon set;
    // The set gets a clone and the raster works on the original, so both fills see the same shape.
    set.addLine(bar->clone(false).release(), true);
    std::vector<int> mask;
    int width = 0, height = 0;
    set.rasterizeRegion(mask, width, height);
    ASSERT_EQ(width, 1001);
    ASSERT_EQ(height, 11);
    std::vector<int> filled(mask.size(), 0);
    LineRegionRaster raster(*bar);
    raster.fill(filled, width, 0, 0, 0, width - 1, 0, height - 1);
    EXPECT_EQ(filled, mask);
    // The bound is 2000 + 2 × 11 = 2022 edge tests, far below the 22 million pairs a per-cell test
    // would examine.
    EXPECT_LE(raster.edgeTests(), static_cast<size_t>(vertices + 2 * height));
    // Inside the wavy sides every row is full: row 5 has all its 1001 cells but the last.
    EXPECT_EQ(std::count(filled.begin() + 5 * width, filled.begin() + 6 * width, 1), width - 1);
}

// A mask too large to hold is refused with its size in a readable form, not in hundreds of digits.
TEST_F(LineSetRasterTest, AMaskTooLargeIsRefusedWithItsSizeReadable)
{
    const struct {
        double corner;
        const char* text;
    } cases[] = {
        {1e5, "CMultiPolygon::rasterizeRegion() has quit. The mask would be too large (200001 x 200001)."},
        {3e300, "CMultiPolygon::rasterizeRegion() has quit. The mask would be too large (6e+300 x 6e+300)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sink.messages.clear();
        CMultiPolygon set;
        set.addLine(makeRect(-c.corner, -c.corner, c.corner, c.corner), true);
        // The mask and width start non-empty, which shows a refused mask is cleared rather than
        // left as it was.
        std::vector<int> mask = {1};
        int width = 1, height = 1;
        set.rasterizeRegion(mask, width, height);
        EXPECT_TRUE(mask.empty());
        EXPECT_EQ(width, 0);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text, c.text);
    }
}

TEST_F(LineSetRasterTest, EmptySetGivesAnEmptyMask)
{
    CMultiPolygon set;
    // Outputs preset to non-zero values are cleared for an empty set.
    std::vector<int> mask = {1, 1};
    int width = 5, height = 5;
    set.rasterizeRegion(mask, width, height);
    EXPECT_TRUE(mask.empty());
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(LineSetRasterTest, DebugImageOnlyWhenAsked)
{
    qmtest::TempDir dir;
    // The old TMPDIR is copied into a string, since setenv may overwrite the string that getenv
    // returned.
    const char* old = std::getenv("TMPDIR");
    const std::string previous = old ? old : "";
    // TMPDIR points at the temporary folder, so the image file is looked for there.
    setenv("TMPDIR", dir.path().c_str(), 1);
    const std::filesystem::path image = std::filesystem::path(dir.path()) / "linedrawing_mask.png";
    CMultiPolygon set;
    set.addLine(makeRect(0, 0, 3, 3), true);
    std::vector<int> mask;
    int width = 0, height = 0;
    set.rasterizeRegion(mask, width, height);
    // With the debug flag still unset, no image file is written.
    EXPECT_FALSE(std::filesystem::exists(image));
    g_debugWriteRasterImage = true;
    mask.clear();
    set.rasterizeRegion(mask, width, height);
    EXPECT_TRUE(std::filesystem::exists(image));
    // TMPDIR is put back if it was set before, or removed if it was not.
    if (old)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(LineSetRasterTest, ConvexHulls)
{
    CMultiPolygon set;
    set.addLine(makeLine({{0, 0}, {4, 0}}), true);
    set.addLine(makeLine({{4, 4}, {2, 2}, {0, 4}}), true);
    set.addLine(makeLine({{1, 1}, {2, 0}, {3, 1}}), true);
    // Over all eight vertices, (2,2), (1,1) and (3,1) lie inside the hull. The result starts at
    // (0,0) and runs through (4,0), (4,4) and (0,4).
    std::unique_ptr<CPolygon> hull(set.convexHullOfLines(nullptr));
    ASSERT_NE(hull, nullptr);
    ASSERT_EQ(hull->getVertexNum(), 4);  // (2, 0) lies on an edge and is dropped
    const std::vector<Point2D> expected = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(hull->m_pts[static_cast<size_t>(i)]->x, expected[static_cast<size_t>(i)].x);
        EXPECT_DOUBLE_EQ(hull->m_pts[static_cast<size_t>(i)]->y, expected[static_cast<size_t>(i)].y);
    }
    EXPECT_TRUE(hull->closed());
    EXPECT_FALSE(hull->m_bFill);
    EXPECT_EQ(hull->m_dashStyle, 4);

    const std::vector<int> some = {2};
    std::unique_ptr<CPolygon> part(set.convexHullOfLines(&some));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getVertexNum(), 3);

    const std::vector<int> none;
    // An empty selection of lines or polygons gives no hull at all.
    EXPECT_EQ(set.convexHullOfLines(&none), nullptr);
    EXPECT_EQ(set.convexHullOfPolygons({}), nullptr);

    CMultiPolygon collinear;
    collinear.addLine(makeLine({{0, 0}, {1, 1}}), true);
    collinear.addLine(makeLine({{2, 2}, {3, 3}}), true);
    collinear.addLine(makeLine({{-1, -1}, {0.5, 0.5}}), true);
    // All six points lie on y = x, so the hull collapses to the segment between the extremes x =
    // -1 and x = 3.
    std::unique_ptr<CPolygon> segment(collinear.convexHullOfLines(nullptr));
    ASSERT_NE(segment, nullptr);
    ASSERT_EQ(segment->getVertexNum(), 2);
    EXPECT_DOUBLE_EQ(segment->m_pts[0]->x, -1.0);
    EXPECT_DOUBLE_EQ(segment->m_pts[1]->x, 3.0);

    // A line whose two vertices coincide has a hull of one point.
    CMultiPolygon point;
    point.addLine(makeLine({{5, 5}, {5, 5}}), true);
    // A view transform with scale 2 and offset 1 is set, yet the hull point stays at model x = 5
    // rather than a transformed value.
    point.setViewTransform(2.0f, 1.0f, 1.0f);
    std::unique_ptr<CPolygon> dot(point.convexHullOfLines(nullptr));
    ASSERT_NE(dot, nullptr);
    ASSERT_EQ(dot->getVertexNum(), 1);
    EXPECT_DOUBLE_EQ(dot->m_pts[0]->x, 5.0);
}

TEST(IntegerRectangles, UnionAndContainment)
{
    // The union takes the smaller left and top and the larger right and bottom: (-2, 5, 3, 12).
    const IntRect u = unionRect(IntRect{0, 5, 3, 9}, IntRect{-2, 6, 1, 12});
    EXPECT_EQ(u.left, -2);
    EXPECT_EQ(u.top, 5);
    EXPECT_EQ(u.right, 3);
    EXPECT_EQ(u.bottom, 12);
    const IntRect outer{0, 0, 10, 10};
    // Containment includes the edges, so a rectangle contains itself. Sticking out by one column
    // on the left, or one row at the bottom, fails.
    EXPECT_TRUE(rectInRect(IntRect{0, 0, 10, 10}, outer));
    EXPECT_TRUE(rectInRect(IntRect{2, 3, 4, 5}, outer));
    EXPECT_FALSE(rectInRect(IntRect{-1, 3, 4, 5}, outer));
    EXPECT_FALSE(rectInRect(IntRect{2, 3, 4, 11}, outer));
}

}  // namespace
