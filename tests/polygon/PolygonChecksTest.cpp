// Fold-over check, crossings with the offset twins, vertices on a line, raster mask.
#include "PolygonTestUtil.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/gdi/Gdi.h"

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
    // A spike 0.5 wide counts as a sharp angle and returns false, while one 0.1 wide counts as a
    // fold-over and returns true. A repeated vertex also counts as a fold-over. When box is null,
    // no message may appear.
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
        // The vertices are pushed into m_pts by hand and then update(true) is called, as every
        // polygon builder here does.
        p->update(true);
        p->m_id = 7;
        // The sink and the stdout capture exist before the call, so both the message box and the
        // console line are recorded.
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
    // The twins are the offset lines the check runs against. Without them, as in noTwins below,
    // intersectsPolyline finds nothing.
    p->makeOffsetTwins(2.0f);
    int idx = -1;
    double x = 0, y = 0;
    ASSERT_TRUE(p->intersectsPolyline(idx, x, y));
    // The line comes back down along x = 5 and crosses the plus twin of the first edge. The
    // crossing lies at x = 5 and idx comes out as 4.
    EXPECT_EQ(idx, 4);
    EXPECT_NEAR(x, 5.0, 1e-9);
    // the plus twin's first edge runs from (0, 2) to (10 - sqrt 2, sqrt 2)
    const double x1 = 10 - std::sqrt(2.0), y1 = std::sqrt(2.0);
    // y is interpolated along that twin edge at x = 5: 2 + (sqrt 2 - 2) · 5 / (10 - sqrt 2), about
    // 1.66.
    EXPECT_NEAR(y, 2 + (y1 - 2) * 5 / x1, 1e-9);

    // A line that goes out and comes straight back over itself is not reported.
    auto shortLine = makePoly({{0, 0}, {10, 0}, {0, 0}}, false);
    shortLine->makeOffsetTwins(1.0f);
    EXPECT_FALSE(shortLine->intersectsPolyline(idx, x, y));

    auto noTwins = makePoly({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -5}}, false);
    EXPECT_FALSE(noTwins->intersectsPolyline(idx, x, y));
}

TEST_F(ChecksTest, OverlapWithATwinEdgeIsReportedAsASegment)
{
    auto p = makePoly({{0, 0}, {10, 0}, {5, 0}, {5, 5}}, false);
    // With offset 0 the twins lie on the line itself, so the edge running back from (10,0) to
    // (5,0) overlaps a twin edge. That overlap is printed as a segment, false is returned, and idx
    // stays -1.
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
    // The 99 already in out shows that the call replaces the vector's contents rather than
    // appending to them.
    std::vector<int> out{99};
    p->verticesOnLine(0, 0, 10, 0, out);
    // Vertices (5,0) and (2,0) lie on y = 0. They come out ordered by distance from the line's
    // start (0,0), so vertex 2 comes first.
    EXPECT_EQ(out, (std::vector<int>{2, 0}));

    auto chord = makePoly({{10, 0}, {0, 0}}, false);
    // The chord starts at (10,0), so vertex 0 at x = 5 is nearer than vertex 2 at x = 2.
    p->projectOntoChord(*chord, out);
    EXPECT_EQ(out, (std::vector<int>{0, 2}));

    auto diagonal = makePoly({{0.1, 0.3}, {3, 3}, {0.7, 2.1}, {1, 1}}, false);
    diagonal->verticesOnLine(0, 0, 1, 3, out);  // decimal points off y = 3x by rounding still count
    EXPECT_EQ(out, (std::vector<int>{0, 2}));

    p->verticesOnLine(1, 1, 1, 1, out);  // no line through one point
    EXPECT_TRUE(out.empty());
}

// A mask too large to hold is refused with its size in a readable form, not in hundreds of digits.
TEST_F(ChecksTest, ARasterMaskTooLargeIsRefusedWithItsSizeReadable)
{
    const struct {
        double corner;
        const char* text;
    } cases[] = {
        {1e5, "Raster mask of L 7 is too large (200001 x 200001)."},
        {3e300, "Raster mask of L 7 is too large (6e+300 x 6e+300)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        platform::testing::RecordingMessageSink sink;
        const double a = c.corner;
        auto ring = makePoly({{-a, -a}, {a, -a}, {a, a}, {-a, a}}, true);
        ring->m_id = 7;
        std::vector<int> mask;
        int w = 1, h = 1;
        // w is set to 1 beforehand to show that a refused mask sets it to 0. The mask stays empty
        // and exactly one WARNING is posted.
        ring->rasterMask(mask, w, h);
        EXPECT_EQ(w, 0);
        EXPECT_TRUE(mask.empty());
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text, c.text);
    }
}

TEST_F(ChecksTest, RasterMaskCoversThePolygonMinusItsHoles)
{
    auto square = makePoly({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    std::vector<int> mask;
    int w = 0, h = 0;
    // Following pointTestMask, the box runs from trunc(0 - 0.5) = 0 to trunc(4 + 0.5) = 4, giving
    // 5 cells per side. The last column and row lie on the square's right and bottom sides and
    // stay 0.
    square->rasterMask(mask, w, h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 5);
    ASSERT_EQ(mask.size(), 25u);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(mask[static_cast<size_t>(r * 5 + c)], (r < 4 && c < 4) ? 1 : 0) << c << "," << r;

    auto withHole = makePoly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    // The hole clears cells 3 to 5 on each axis, 9 cells in all, so 100 - 9 are set. update(true)
    // follows the change to m_holes.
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
    // A polygon with no vertices gives a 0 x 0 mask.
    empty.rasterMask(m3, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(m3.empty());
}

namespace {

// The mask as the drawing layer's point test gives it, cell by cell: the region of the screen
// path (the holes' figures appended, alternate rule) less each hole's own path, over the world
// box, the vector resized as rasterMask resizes it.
void pointTestMask(CPolygon& p, std::vector<int>& mask, int& width, int& height)
{
    // updatePath comes first so that path(), which the lambda reads, reflects the current vertices
    // and any view transform.
    p.updatePath();
    auto pathOf = [](const CPolygon& q) {
        gdi::Path path(gdi::FillMode::Alternate);
        for (const PathFigure& f : q.path().figures)
            path.addPolygon(f.points);
        return path;
    };
    gdi::Region region(pathOf(p));
    for (const auto& hole : p.m_holes)
        if (hole)
            region.exclude(gdi::Region(pathOf(*hole)));
    // trunc rounds toward zero. For example, m_minX = -5.3 gives trunc(-5.8) = -5, and m_maxX =
    // 3.7 gives trunc(4.2) = 4, so the width is 4 - (-5) + 1 = 10.
    const int x0 = static_cast<int>(std::trunc(p.m_minX - 0.5)), y0 = static_cast<int>(std::trunc(p.m_minY - 0.5));
    width = static_cast<int>(std::trunc(p.m_maxX + 0.5)) - x0 + 1;
    height = static_cast<int>(std::trunc(p.m_maxY + 0.5)) - y0 + 1;
    // resize keeps any entries already present, mirroring the check further down that rasterMask
    // only resizes.
    mask.resize(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Cells are stored row by row at r * width + c, and a cell is set only when its integer point
    // passes the region test.
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r)
            if (region.isVisible(x0 + c, y0 + r))
                mask[static_cast<size_t>(r * width + c)] = 1;
}

// Like makePoly, but takes Point2D values and lets the caller choose whether the polygon is
// closed.
std::unique_ptr<CPolygon> polyOf(const std::vector<Point2D>& pts, bool closed = true)
{
    auto p = std::make_unique<CPolygon>();
    p->m_closed = closed;
    for (const Point2D& v : pts)
        p->m_pts.push_back(new Point2D(v));
    p->update(true);
    return p;
}

}  // namespace

TEST_F(ChecksTest, RasterMaskTakesTheSamePointsAsThePointTest)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CPolygon>()> make;
    };
    // Each case targets a place where a scanline fill could disagree with the point test. These
    // include vertices on cell centres, level edges, spikes thinner than a cell, overlapping or
    // stray holes, self-crossing, open outlines, negative or inexact coordinates, two-point
    // figures and a view transform.
    const std::vector<Case> cases = {
        {"star with a square hole, every vertex on a cell centre",
         [] {
             auto p = polyOf({{10, 0}, {13, 7}, {20, 8}, {14, 12}, {16, 20}, {10, 15}, {4, 20}, {6, 12}, {0, 8}, {7, 7}});
             p->m_holes.push_back(polyOf({{8, 9}, {8, 12}, {12, 12}, {12, 9}}));
             p->update(true);
             return p;
         }},
        {"staircase of level edges on rows and between them",
         [] {
             // The repeated (3, 0) adds an edge of zero length.
             return polyOf({{0, 0}, {3, 0}, {3, 0}, {3, 2}, {6, 2}, {6, 3.5}, {9, 3.5}, {9, 6}, {1, 6}, {1, 2}, {0, 2}});
         }},
        {"thin spikes: one through cell centres, one between them, one back over itself",
         [] {
             return polyOf({{0, 0}, {10, 0}, {10, 3}, {7.01, 3}, {7, 12}, {6.99, 3}, {4.6, 3}, {4.55, 11.5},
                            {4.5, 3}, {2, 3}, {2, 9}, {2, 3}, {0, 3}});
         }},
        {"holes: overlapping each other, beyond the outline, too short, with an island",
         [] {
             auto p = polyOf({{0, 0}, {12, 0}, {12, 8}, {0, 8}});
             auto withIsland = polyOf({{1, 1}, {1, 6}, {4, 6}, {4, 1}});
             withIsland->m_holes.push_back(polyOf({{2, 2}, {2, 4}, {3, 4}, {3, 2}}));
             withIsland->update(true);
             // This hole has its own hole. Its island comes back as set cells, as the written-out
             // rows below show.
             p->m_holes.push_back(std::move(withIsland));
             p->m_holes.push_back(polyOf({{5, 2}, {5, 6}, {8, 6}, {8, 2}}));
             p->m_holes.push_back(polyOf({{7, 3}, {7, 5}, {10, 5}, {10, 3}}));
             p->m_holes.push_back(polyOf({{11, 6}, {11, 10}, {14, 10}, {14, 6}}));
             // A hole of two points encloses nothing, so it clears no cells.
             p->m_holes.push_back(polyOf({{2, 7}, {4, 7.5}}));
             p->update(true);
             return p;
         }},
        {"pentagram crossing itself", [] { return polyOf({{5, 0}, {8, 9}, {0, 3.5}, {10, 3.5}, {2, 9}}); }},
        {"open line closed implicitly", [] { return polyOf({{0, 0}, {6, 0}, {6, 5}, {2, 3}}, false); }},
        {"negative coordinates rounded to float",
         [] { return polyOf({{-5.3, -4.1}, {3.7, -2.9}, {2.1, 4.9}, {-4.9, 3.0000001}}); }},
        {"sliver inside one cell", [] { return polyOf({{1.1, 1.1}, {1.9, 1.2}, {1.5, 1.8}}); }},
        {"two points enclose nothing", [] { return polyOf({{0, 0}, {4, 4}}); }},
        {"screen path under a view transform",
         [] {
             auto p = polyOf({{0, 0}, {6, 0}, {6, 5}, {0, 5}});
             // pointTestMask tests the transformed screen path over the world box, so rasterMask
             // must handle a transform the same way for the two to agree.
             p->setViewTransform(1.0f, 1.5f, -2.0f);
             return p;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CPolygon> p = c.make();
        std::vector<int> expected, mask;
        int ew = 0, eh = 0, w = 0, h = 0;
        pointTestMask(*p, expected, ew, eh);
        p->rasterMask(mask, w, h);
        ASSERT_EQ(w, ew);
        ASSERT_EQ(h, eh);
        // Comparing masks as row text makes a failure show exactly which rows differ.
        EXPECT_EQ(qmtest::maskRows(mask, w, h), qmtest::maskRows(expected, ew, eh));
    }
    // The holes written out: the island is inside again, and so is a right or bottom side of a hole.
    std::unique_ptr<CPolygon> p = cases[3].make();
    std::vector<int> mask;
    int w = 0, h = 0;
    p->rasterMask(mask, w, h);
    // Columns are x = 0 to 12 and rows are y = 0 to 8. The hole that reaches past the outline
    // clears only cell 11 of rows 6 and 7. The overlapping holes clear x = 5 to 9 on rows 3 and 4.
    EXPECT_EQ(qmtest::maskRows(mask, w, h),
              "1111111111110\n"
              "1000111111110\n"
              "1010100011110\n"
              "1010100000110\n"
              "1000100000110\n"
              "1000100011110\n"
              "1111111111100\n"
              "1111111111100\n"
              "0000000000000\n");
    // A mask that holds cells already keeps them: the vector is only resized.
    mask.assign(static_cast<size_t>(w * h), 0);
    // Cell (1, 1) lies inside the first hole, where rasterMask never writes a 1. Finding the 1
    // still there afterwards shows that cells left out are not cleared.
    mask[static_cast<size_t>(w + 1)] = 1;
    p->rasterMask(mask, w, h);
    EXPECT_EQ(mask[static_cast<size_t>(w + 1)], 1);
}

TEST_F(ChecksTest, RasterMaskVisitsEachEdgeOnlyForTheRowsItSpans)
{
    // 2,000 vertices over a box of 1001 x 11 cells: every edge of a long side spans a row at
    // most, the two short sides every row. A test of every cell against every edge would
    // examine some 22 million pairs.
    const int vertices = 2000;
    std::unique_ptr<CPolygon> bar = polytest::makeWavyBar(vertices, 1000.0);
    std::vector<int> mask, expected;
    int w = 0, h = 0, ew = 0, eh = 0;
    std::size_t visits = 0;
    // The optional fourth argument counts edge visits. The bound here is 2000 + 2 · 11 = 2022.
    bar->rasterMask(mask, w, h, &visits);
    ASSERT_EQ(w, 1001);
    ASSERT_EQ(h, 11);
    EXPECT_LE(visits, static_cast<size_t>(vertices + 2 * h));
    pointTestMask(*bar, expected, ew, eh);
    EXPECT_EQ(mask, expected);
    // Inside the wavy sides every row is full: row 5 has all its 1001 cells but the last.
    EXPECT_EQ(std::count(mask.begin() + 5 * w, mask.begin() + 6 * w, 1), w - 1);
}
