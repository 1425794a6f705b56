// The drawing layer without a display: region point rules, dash mapping, pen width 0, status.
#include <cmath>
#include <limits>

#include <QColor>
#include <QPen>

#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PainterGraphics.h"

using gdi::FillMode;
using gdi::PointF;

namespace {

// Every square built here lists its corners in the same order, so two nested squares wind the same
// way. The winding case below depends on this.
gdi::Path square(float x0, float y0, float x1, float y1)
{
    gdi::Path p;
    p.addPolygon({PointF(x0, y0), PointF(x1, y0), PointF(x1, y1), PointF(x0, y1)});
    return p;
}

}  // namespace

TEST(GdiRegion, IntegerPointsCountLikePixels)
{
    // The scan runs from -1 to 5 on both axes, leaving a one-pixel margin past every side. Points
    // on the left and top edges count as inside, while points on the right and bottom edges do
    // not.
    const gdi::Region r(square(0, 0, 4, 4));
    int inside = 0;
    for (int y = -1; y <= 5; ++y)
        for (int x = -1; x <= 5; ++x)
            inside += r.isVisible(x, y) ? 1 : 0;
    EXPECT_EQ(inside, 16);  // 0..3 in both directions
    EXPECT_TRUE(r.isVisible(0, 0));
    EXPECT_TRUE(r.isVisible(3, 3));
    EXPECT_FALSE(r.isVisible(4, 2));  // right boundary
    EXPECT_FALSE(r.isVisible(2, 4));  // bottom boundary
    EXPECT_FALSE(gdi::Region().isVisible(0, 0));
}

TEST(GdiRegion, AlternateFillLeavesHolesOutAndExcludeRemovesArea)
{
    gdi::Path withHole = square(0, 0, 10, 10);
    withHole.addPath(square(3, 3, 6, 6));
    // Under the alternate rule the inner square is enclosed twice, so its interior drops out of
    // the region.
    const gdi::Region alternate(withHole);
    EXPECT_TRUE(alternate.isVisible(1, 1));
    EXPECT_FALSE(alternate.isVisible(4, 4));

    withHole.setFillMode(FillMode::Winding);
    const gdi::Region winding(withHole);  // same direction: the inner square stays filled
    EXPECT_TRUE(winding.isVisible(4, 4));

    gdi::Region cut(square(0, 0, 10, 10));
    cut.exclude(gdi::Region(square(3, 3, 6, 6)));
    EXPECT_TRUE(cut.isVisible(2, 2));
    EXPECT_FALSE(cut.isVisible(4, 4));
    EXPECT_TRUE(cut.isVisible(6, 6));  // the excluded square's right/bottom boundary stays

    // The constructor that takes integer points follows the same boundary rule as the path form,
    // so x = 4 lies outside.
    const gdi::Region fromInts({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, FillMode::Alternate);
    EXPECT_TRUE(fromInts.isVisible(0, 3));
    EXPECT_FALSE(fromInts.isVisible(4, 3));
}

TEST(GdiPen, DashCodesMapToQtStyles)
{
    // Codes 0 to 4 map to the five Qt styles. The rows for 5, -1 and 17 check that any code
    // outside that range falls back to a solid line.
    const struct {
        int code;
        Qt::PenStyle style;
    } table[] = {{0, Qt::SolidLine},      {1, Qt::DashLine},  {2, Qt::DotLine}, {3, Qt::DashDotLine},
                 {4, Qt::DashDotDotLine}, {5, Qt::SolidLine}, {-1, Qt::SolidLine}, {17, Qt::SolidLine}};
    for (const auto& row : table)
        EXPECT_EQ(gdi::penStyleForDash(row.code), row.style) << "code " << row.code;

    // The colour is read as ARGB, so the 0x80 alpha must arrive unchanged in QColor::rgba.
    gdi::Pen pen(0x80112233u, 2.5f);
    pen.dashStyle = gdi::DashDashDot;
    pen.cap = gdi::LineCap::Round;
    pen.join = gdi::LineJoin::Round;
    const QPen q = gdi::toQPen(pen);
    EXPECT_EQ(q.style(), Qt::DashDotLine);
    EXPECT_EQ(q.capStyle(), Qt::RoundCap);
    EXPECT_EQ(q.joinStyle(), Qt::RoundJoin);
    EXPECT_DOUBLE_EQ(q.widthF(), 2.5);
    EXPECT_EQ(q.color().rgba(), 0x80112233u);
    // A pen whose cap is never set gets a flat cap.
    EXPECT_EQ(gdi::toQPen(gdi::Pen(0xff000000u, 1.0f)).capStyle(), Qt::FlatCap);
}

TEST(GdiGraphics, WidthZeroDrawsNothingAndBadInputIsReportedNotDrawn)
{
    gdi::RecordingGraphics g;
    // A width of 0 returns Status::Ok for a line, a polygon and a rectangle, yet records no call
    // for any of them.
    EXPECT_EQ(g.drawLine(gdi::Pen(0xff000000u, 0.0f), 0, 0, 10, 10), gdi::Status::Ok);
    EXPECT_EQ(g.drawPolygon(gdi::Pen(0xff000000u, 0.0f), {PointF(0, 0), PointF(1, 0), PointF(1, 1)}), gdi::Status::Ok);
    EXPECT_EQ(g.drawRectangle(gdi::Pen(0xff000000u, 0.0f), 0, 0, 5, 5), gdi::Status::Ok);
    EXPECT_TRUE(g.calls.empty());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN coordinate and a polyline of one point are both refused with InvalidParameter.
    // lastStatus keeps that value, and nothing is recorded.
    EXPECT_EQ(g.drawLine(gdi::Pen(0xff000000u, 1.0f), 0, 0, nan, 1), gdi::Status::InvalidParameter);
    EXPECT_EQ(g.lastStatus(), gdi::Status::InvalidParameter);
    EXPECT_EQ(g.drawLines(gdi::Pen(0xff000000u, 1.0f), {PointF(1, 1)}), gdi::Status::InvalidParameter);
    EXPECT_TRUE(g.calls.empty());

    // The length 3 limits "12345" to its first three characters. A successful call also sets
    // lastStatus back to Ok.
    EXPECT_EQ(g.drawString("12345", 3, gdi::Font{"Arial", 9.0f, 0}, PointF(1, 2), gdi::Brush::solid(1)),
              gdi::Status::Ok);
    EXPECT_EQ(g.lastStatus(), gdi::Status::Ok);
    ASSERT_EQ(g.calls.size(), 1u);
    EXPECT_EQ(g.calls[0].text, "123");
}

TEST(GdiTexture, MissingOrUnreadableFilesGiveNoTexture)
{
    gdi::Status status = gdi::Status::Ok;
    // For a path that does not exist, fromFile returns null and writes FileNotFound through the
    // status pointer.
    EXPECT_EQ(gdi::Texture::fromFile("/nonexistent/folder/none.png", &status), nullptr);
    EXPECT_EQ(status, gdi::Status::FileNotFound);
}
