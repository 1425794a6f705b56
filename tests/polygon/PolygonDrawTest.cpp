// What a polygon draws, read from a recording drawing context.
#include <cmath>

#include "PolygonTestUtil.h"
#include "platform/gdi/Gdi.h"
#include "platform/testing/Fakes.h"

using gdi::RecordingGraphics;
using Op = gdi::RecordingGraphics::Op;
using polytest::makePoly;
using DrawTest = polytest::PolygonTest;

namespace {

// Reduces a recording to its sequence of operation kinds, so the draw order can be compared in one
// assertion.
std::vector<Op> ops(const RecordingGraphics& g)
{
    std::vector<Op> out;
    for (const auto& c : g.calls)
        out.push_back(c.op);
    return out;
}

// Compares a recorded point within a tolerance (1e-4 by default), because recorded coordinates are
// floats and the arrow geometry comes from cos and sin.
void expectPoint(const gdi::PointF& p, double x, double y, double tol = 1e-4)
{
    EXPECT_NEAR(p.X, x, tol);
    EXPECT_NEAR(p.Y, y, tol);
}

}  // namespace

// drawArrow draws the shaft, then two barbs, all with a round-cap pen of width 2 in the given
// color. Each barb starts at the head (100, 0) and ends 10 back along the shaft, turned 15 degrees
// (pi / 12) to each side. That puts its end at x = 100 - 10 cos 15° ≈ 90.34 and y = ∓10 sin 15° ≈
// ∓2.59, with the negative-y barb first.
TEST(DrawArrow, ShaftThenTwoBarbsAtFifteenDegreesFromTheHead)
{
    RecordingGraphics g;
    drawArrow(g, 0, 0, 100, 0, 0xff800080u, 10.0f);
    ASSERT_EQ(ops(g), (std::vector<Op>{Op::Lines, Op::Lines, Op::Lines}));
    for (const auto& c : g.calls) {
        EXPECT_EQ(c.pen.color, 0xff800080u);
        EXPECT_FLOAT_EQ(c.pen.width, 2.0f);
        EXPECT_EQ(c.pen.cap, gdi::LineCap::Round);
    }
    expectPoint(g.calls[0].points[0], 0, 0);
    expectPoint(g.calls[0].points[1], 100, 0);
    const double cx = 100 - 10 * std::cos(M_PI / 12), sy = 10 * std::sin(M_PI / 12);
    expectPoint(g.calls[1].points[0], 100, 0);
    expectPoint(g.calls[1].points[1], cx, -sy);
    expectPoint(g.calls[2].points[0], 100, 0);
    expectPoint(g.calls[2].points[1], cx, sy);

    // A diagonal arrow: both barbs have the barb length and lie 15 degrees off the shaft.
    RecordingGraphics d;
    drawArrow(d, 10, 10, 40, 50, 0xff000000u, 18.0f);
    for (int k = 1; k <= 2; ++k) {
        const auto& pts = d.calls[static_cast<size_t>(k)].points;
        const double bx = pts[1].X - 40.0, by = pts[1].Y - 50.0;
        EXPECT_NEAR(std::hypot(bx, by), 18.0, 1e-3);
        // The shaft seen from the head is (-30, -40), of length 50. The dot product with the barb,
        // divided by 18 * 50, is the cosine of the angle between them, which must be cos 15°.
        const double cosToShaft = (bx * -30.0 + by * -40.0) / (18.0 * 50.0);
        EXPECT_NEAR(cosToShaft, std::cos(M_PI / 12), 1e-5);
    }

    // Start on the end: no direction, the barbs collapse onto the head.
    RecordingGraphics z;
    // A zero-length shaft still produces three Lines calls; each barb's end coincides with the
    // head.
    drawArrow(z, 5, 5, 5, 5, 0xff000000u, 18.0f);
    ASSERT_EQ(z.calls.size(), 3u);
    expectPoint(z.calls[1].points[1], 5, 5);
}

// The line uses a pen of width 1. The dot is a FillEllipse of radius 4 centred on the end (20,
// 10): its bounding square starts at (16, 6) and measures 8 by 8, filled in the line color.
TEST(DrawLineWithDot, LineOfWidthOneAndDotAtTheEnd)
{
    RecordingGraphics g;
    drawLineWithDot(g, 0, 0, 20, 10, 0xff102030u, 4.0f);
    ASSERT_EQ(ops(g), (std::vector<Op>{Op::Lines, Op::FillEllipse}));
    EXPECT_FLOAT_EQ(g.calls[0].pen.width, 1.0f);
    expectPoint(g.calls[1].points[0], 16, 6);  // bounding square corner
    expectPoint(g.calls[1].points[1], 8, 8);   // side 2r
    EXPECT_EQ(g.calls[1].brush.color, 0xff102030u);
}

// An open polygon draws only its Lines even with m_bFill set. A closed, filled polygon with line
// width 0 draws only the FillPath and no outline.
TEST_F(DrawTest, OpenPolygonIsNeverFilledAndWidthZeroHasNoOutline)
{
    auto open = makePoly({{0, 0}, {10, 0}, {10, 10}}, false);
    open->m_bFill = true;
    RecordingGraphics g;
    open->draw(g);
    EXPECT_EQ(ops(g), std::vector<Op>{Op::Lines});

    auto closed = makePoly({{0, 0}, {10, 0}, {10, 10}}, true);
    closed->m_bFill = true;
    closed->setLineWidth(0.0f);
    RecordingGraphics h;
    closed->draw(h);
    EXPECT_EQ(ops(h), std::vector<Op>{Op::FillPath});
}

// The fill path holds the outer outline and the hole as a second three-point figure, in Alternate
// mode so the hole stays unfilled. Both outlines are then drawn as Polygon calls with the outer
// polygon's color, dash style and round cap, not with the hole's own line color.
TEST_F(DrawTest, HoleIsAnAlternateFigureAndOutlinedWithThePolygonPen)
{
    auto p = makePoly({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
    auto hole = makePoly({{5, 5}, {5, 10}, {10, 10}}, true);
    hole->setLineColor(0xff00ff00u);
    p->m_holes.push_back(std::move(hole));
    p->m_bFill = true;
    p->setLineColor(0xffff0000u);
    p->setDashStyle(gdi::DashDot);
    p->update(true);

    RecordingGraphics g;
    p->draw(g);
    ASSERT_EQ(ops(g), (std::vector<Op>{Op::FillPath, Op::Polygon, Op::Polygon}));
    const gdi::Path& path = g.calls[0].path;
    EXPECT_EQ(path.fillMode(), gdi::FillMode::Alternate);
    ASSERT_EQ(path.figures().size(), 2u);
    EXPECT_EQ(path.figures()[1].points.size(), 3u);
    EXPECT_EQ(g.calls[0].brush.color, p->fillColor());
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(g.calls[static_cast<size_t>(k)].pen.color, 0xffff0000u);
        EXPECT_EQ(g.calls[static_cast<size_t>(k)].pen.dashStyle, gdi::DashDot);
        EXPECT_EQ(g.calls[static_cast<size_t>(k)].pen.cap, gdi::LineCap::Round);
    }
    EXPECT_EQ(g.calls[2].points.size(), 3u);
}

// With the texture flags set but no texture brush loaded, nothing at all is recorded: neither the
// plain fill nor the outline replaces the texture.
TEST_F(DrawTest, TextureFlagsWithoutATextureDrawNothingOfIt)
{
    auto p = makePoly({{0, 0}, {10, 0}, {10, 10}}, true);
    p->m_bFill = true;
    p->m_bTextureFill = true;
    p->m_bTextureOutline = true;
    RecordingGraphics g;
    p->draw(g);
    EXPECT_TRUE(g.calls.empty());
}

// For the segment (0, 0)-(4, 0), twins offset by 1 lie at y = -1 (drawn first) and y = +1. The PCA
// box closes on itself, so it comes out as one Lines call of five points in 0xff000000, not in the
// line's color. Hiding both flags leaves only the line.
TEST_F(DrawTest, TwinsAndPcaBoxFollowThePolygonInTheirOwnStyle)
{
    auto p = makePoly({{0, 0}, {4, 0}}, false);
    p->setLineColor(0xff0000ffu);
    p->computePCABBox();
    p->makeOffsetTwins(1.0f);
    RecordingGraphics g;
    p->draw(g);
    // the line, its minus and plus twins, then the box outline (open, five points)
    ASSERT_EQ(ops(g), (std::vector<Op>{Op::Lines, Op::Lines, Op::Lines, Op::Lines}));
    EXPECT_EQ(g.calls[0].pen.color, 0xff0000ffu);
    expectPoint(g.calls[1].points[0], 0, -1);
    expectPoint(g.calls[2].points[0], 0, 1);
    EXPECT_EQ(g.calls[3].points.size(), 5u);
    EXPECT_EQ(g.calls[3].pen.color, 0xff000000u);

    p->m_showOffsetTwins = false;
    p->m_showPCABBox = false;
    RecordingGraphics h;
    p->draw(h);
    EXPECT_EQ(h.calls.size(), 1u);
}

// With pen width 2 each dot has radius 1.5 * 2 = 3, giving a 6 by 6 square at (-3, -3) for vertex
// 0. The selected entries 1 and 4 (4 mod 3 = 1) both add a dot of radius 6 around (10, 0), with
// corner (4, -6) and side 12. That makes 3 + 2 = 5 calls.
TEST_F(DrawTest, VertexDotsUseHalfAgainThePenWidthAndDoubleForSelected)
{
    auto p = makePoly({{0, 0}, {10, 0}, {10, 10}}, false);
    p->setLineWidth(2.0f);
    p->m_selectedVertices = {1, 4};  // 4 is taken cyclically: vertex 1
    RecordingGraphics g;
    p->drawVertices(g);
    ASSERT_EQ(g.calls.size(), 5u);
    expectPoint(g.calls[0].points[0], -3, -3);
    expectPoint(g.calls[0].points[1], 6, 6);
    EXPECT_EQ(g.calls[0].brush.color, p->vertexColor());
    expectPoint(g.calls[3].points[0], 4, -6);
    expectPoint(g.calls[3].points[1], 12, 12);
    expectPoint(g.calls[4].points[0], 4, -6);

    RecordingGraphics h;
    // The overload with a color and a size fills the dots in that color; size 1 gives a 2 by 2
    // square.
    p->drawVertices(h, 0xff123456u, 1.0f);
    EXPECT_EQ(h.calls[0].brush.color, 0xff123456u);
    expectPoint(h.calls[0].points[1], 2, 2);
}

// Vertices lie at (10i, 3i²). The arrow's head, points[1] of the shaft, lands on vertex 2 for four
// vertices, vertex 3 for five and vertex 0 for a single vertex, drawn in 0xff800080.
TEST_F(DrawTest, CenterArrowPointsAtTheMiddleVertex)
{
    const struct {
        int n;
        int target;
    } table[] = {{4, 2}, {5, 3}, {1, 0}};
    for (const auto& row : table) {
        auto p = std::make_unique<CPolygon>();
        for (int i = 0; i < row.n; ++i)
            p->addVertex(10.0 * i, 3.0 * i * i);
        RecordingGraphics g;
        p->drawCenterArrow(g);
        ASSERT_EQ(g.calls.size(), 3u) << row.n;
        EXPECT_EQ(g.calls[0].pen.color, 0xff800080u);
        expectPoint(g.calls[0].points[1], 10.0 * row.target, 3.0 * row.target * row.target);
    }
}

// Scale -2 with offset (100, 100) sends (0, 0) to (100, 100) and (10, 20) to (80, 60). The
// Rectangle is still recorded from corner (80, 60) with a positive size of (20, 40). Ten calls
// follow from it: the rectangle, handle squares starting with handle 0 as a 6 by 6 square at (97,
// 97), and a filled ellipse last.
TEST_F(DrawTest, BoundingBoxKeepsPositiveSizeUnderANegativeScale)
{
    auto p = makePoly({{0, 0}, {10, 0}, {10, 20}}, true);
    p->setViewTransform(-2.0f, 100.0f, 100.0f);
    RecordingGraphics g;
    p->drawBoundingBox(g);
    ASSERT_EQ(g.calls.size(), 10u);
    EXPECT_EQ(g.calls[0].op, Op::Rectangle);
    expectPoint(g.calls[0].points[0], 80, 60);
    expectPoint(g.calls[0].points[1], 20, 40);
    EXPECT_EQ(g.calls[0].pen.color, 0xffdeb887u);
    EXPECT_EQ(g.calls[1].op, Op::FillRectangle);
    expectPoint(g.calls[1].points[0], 97, 97);  // handle 0 at screen (100, 100)
    EXPECT_EQ(g.calls[1].brush.color, 0xff32cd32u);
    EXPECT_EQ(g.calls[9].op, Op::FillEllipse);
    EXPECT_EQ(g.calls[9].brush.color, 0xffff6347u);
}

// Line width 0 suppresses the outline; a FillEllipse then the id "42" in Arial are drawn, the text
// at (16, -9), which is the label vertex (10, 0) moved by (6, -9).
TEST_F(DrawTest, LabelsAndCoordinatesUseTheirFontsAndPlaces)
{
    auto p = makePoly({{1.25, 2}, {10, 0}, {-3.5, 7}}, false);
    p->m_id = 42;
    p->m_showId = true;
    p->setLineWidth(0.0f);
    RecordingGraphics g;
    p->draw(g);
    ASSERT_EQ(ops(g), (std::vector<Op>{Op::FillEllipse, Op::String}));
    EXPECT_EQ(g.calls[1].text, "42");
    EXPECT_EQ(g.calls[1].font.family, "Arial");
    expectPoint(g.calls[1].points[0], 16, -9);  // label point is vertex 1 (10, 0)

    RecordingGraphics c;
    // Each coordinate pair is printed with one decimal in brackets, so 1.25 shows as "1.2". It is
    // placed at its vertex shifted by (-35, -20) in a 9-point font.
    p->drawVertexCoordinates(c);
    ASSERT_EQ(c.calls.size(), 3u);
    EXPECT_EQ(c.calls[0].text, "[1.2, 2.0]");
    EXPECT_EQ(c.calls[2].text, "[-3.5, 7.0]");
    EXPECT_FLOAT_EQ(c.calls[0].font.pointSize, 9.0f);
    expectPoint(c.calls[0].points[0], 1.25 - 35, 2 - 20);

    RecordingGraphics i;
    // One index string per vertex, in Candara with a 0xff8b0000 brush.
    p->drawVertexIndices(i);
    ASSERT_EQ(i.calls.size(), 3u);
    EXPECT_EQ(i.calls[2].text, "2");
    EXPECT_EQ(i.calls[2].font.family, "Candara");
    EXPECT_EQ(i.calls[2].brush.color, 0xff8b0000u);
}

// On a line along +x each normal is (0, 1), drawn from the vertex 10 units along it with a pen of
// width 1.5.
TEST_F(DrawTest, NormalsAreTenPixelsLong)
{
    auto p = makePoly({{0, 0}, {10, 0}, {20, 0}}, false);
    RecordingGraphics g;
    p->drawNormals(g);
    ASSERT_EQ(g.calls.size(), 3u);
    expectPoint(g.calls[1].points[0], 10, 0);
    expectPoint(g.calls[1].points[1], 10, 10);
    EXPECT_FLOAT_EQ(g.calls[1].pen.width, 1.5f);
}

// The RecordingMessageSink created here captures the warning posted when the file cannot be read.
// The call returns false and leaves m_textureBrush null.
TEST_F(DrawTest, UnreadableTextureIsReportedAndChangesNothing)
{
    platform::testing::RecordingMessageSink sink;
    auto p = makePoly({{0, 0}, {10, 0}, {10, 10}}, true);
    EXPECT_FALSE(p->setTextureFromFile("/nonexistent/texture.png"));
    EXPECT_EQ(p->m_textureBrush, nullptr);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text, "Cannot load texture image: /nonexistent/texture.png");
}
