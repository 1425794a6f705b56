// Polygons and pens rendered into off-screen images through the QPainter drawing context.
// Probes read single pixels of shapes; text is drawn but never compared.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "PolygonTestUtil.h"
#include "platform/core/Console.h"
#include "platform/gdi/PainterGraphics.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

using polytest::makePoly;

namespace {

constexpr QRgb kWhite = 0xffffffffu;

// A w × h ARGB32 image filled white, so any drawn pixel differs from kWhite.
QImage blank(int w = 100, int h = 100)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(kWhite);
    return img;
}

template <class Fn>
QImage render(Fn&& fn, int w = 100, int h = 100)
{
    QImage img = blank(w, h);
    QPainter painter(&img);
    gdi::PainterGraphics g(painter);
    fn(g);
    painter.end();
    return img;
}

// True when no pixel was drawn.
bool allWhite(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != kWhite)
                return false;
    return true;
}

// Dark pixels along row y, x in [x0, x1).
int darkInRow(const QImage& img, int y, int x0, int x1)
{
    // A pixel counts as dark when its qGray value is below 128.
    int n = 0;
    for (int x = x0; x < x1; ++x)
        n += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

// Shared fixture for the rendering tests; it adds nothing to polytest::PolygonTest.
class RenderTest : public polytest::PolygonTest {};

}  // namespace

TEST_F(RenderTest, FilledPolygonLeavesItsHoleEmpty)
{
    auto p = makePoly({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, true);
    p->m_holes.push_back(makePoly({{40, 40}, {60, 40}, {60, 60}, {40, 60}}, true));
    p->update(true);
    p->m_bFill = true;
    p->setFillColor(0xff0000ffu);
    p->setLineColor(0xffff0000u);
    const QImage img = render([&](gdi::Graphics& g) { p->draw(g); });
    // Single-pixel probes of fill, hole, outside and outlines: the hole is left white but outlined
    // with the outer polygon's pen colour.
    EXPECT_EQ(img.pixel(25, 25), 0xff0000ffu);  // filled
    EXPECT_EQ(img.pixel(50, 50), kWhite);       // hole
    EXPECT_EQ(img.pixel(5, 5), kWhite);         // outside
    EXPECT_EQ(img.pixel(10, 50), 0xffff0000u);  // outer outline
    EXPECT_EQ(img.pixel(40, 50), 0xffff0000u);  // hole outline, same pen
}

TEST_F(RenderTest, OpenPolygonIsNeverFilled)
{
    auto p = makePoly({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, false);
    p->m_bFill = true;
    p->setFillColor(0xff0000ffu);
    const QImage img = render([&](gdi::Graphics& g) { p->draw(g); });
    EXPECT_EQ(img.pixel(50, 50), kWhite);
    EXPECT_NE(img.pixel(50, 10), kWhite);  // its lines are drawn
    // An open polygon has no closing edge from (10, 90) to (10, 10).
    EXPECT_EQ(img.pixel(10, 50), kWhite);  // and not closed
}

TEST_F(RenderTest, WidthZeroDrawsNoOutline)
{
    auto p = makePoly({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, true);
    p->m_bFill = false;
    p->setLineWidth(0.0f);
    // Width 0 draws nothing at every level, even a plain gdi::Graphics line, where a zero-width
    // QPen alone would draw a one-pixel cosmetic line.
    EXPECT_TRUE(allWhite(render([&](gdi::Graphics& g) { p->draw(g); })));
    EXPECT_TRUE(allWhite(render([&](gdi::Graphics& g) { p->drawOutline(g); })));
    EXPECT_TRUE(allWhite(render([&](gdi::Graphics& g) {
        g.drawLine(gdi::Pen(0xff000000u, 0.0f), 0, 50, 100, 50);
    })));
    p->setLineWidth(1.0f);
    EXPECT_FALSE(allWhite(render([&](gdi::Graphics& g) { p->draw(g); })));
}

TEST_F(RenderTest, DashCodesLeaveTheirGaps)
{
    // Flat caps, width 2: dash 3:1... in Qt's patterns the inked share of a line is
    // solid 1, dash 2/3, dash-dot 5/9, dash-dot-dot 1/2, dot 1/3.
    const struct {
        int code;
        double share;
    } table[] = {{0, 1.0}, {1, 4.0 / 6}, {2, 1.0 / 3}, {3, 5.0 / 9}, {4, 6.0 / 12}, {5, 1.0}};
    for (const auto& row : table) {
        const QImage img = render(
            [&](gdi::Graphics& g) {
                gdi::Pen pen(0xff000000u, 2.0f);
                pen.dashStyle = row.code;
                g.drawLine(pen, 0, 10, 360, 10);
            },
            360, 20);
        // The dark share is measured along the row through the line's centre, over all 360 pixels,
        // with a tolerance of 0.06.
        const double share = darkInRow(img, 10, 0, 360) / 360.0;
        EXPECT_NEAR(share, row.share, 0.06) << "dash code " << row.code;
    }
}

TEST_F(RenderTest, TextureFillsTheRegionAndIsSharedWithHoles)
{
    qmtest::TempDir dir;
    // A 4 × 4 texture of one colour, saved as PNG, so every textured pixel has that exact colour.
    QImage tex(4, 4, QImage::Format_ARGB32);
    tex.fill(0xff00ff00u);
    const std::string file = dir.file("tex.png");
    ASSERT_TRUE(tex.save(QString::fromStdString(file)));

    auto p = makePoly({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, true);
    p->m_holes.push_back(makePoly({{40, 40}, {60, 40}, {60, 60}, {40, 60}}, true));
    p->update(true);
    ASSERT_TRUE(p->setTextureFromFile(file));
    // The hole holds the same texture brush object as the outer polygon.
    EXPECT_EQ(p->m_holes[0]->m_textureBrush, p->m_textureBrush);
    p->m_bFill = true;
    p->m_bTextureFill = true;
    p->m_bTextureOutline = true;
    p->setLineWidth(3.0f);
    const QImage img = render([&](gdi::Graphics& g) { p->draw(g); });
    EXPECT_EQ(img.pixel(25, 25), 0xff00ff00u);
    // At width 3 the outline covers x = 10, and with m_bTextureOutline it is drawn in the texture.
    EXPECT_EQ(img.pixel(10, 50), 0xff00ff00u);  // the outline shows the texture too
    EXPECT_EQ(img.pixel(50, 50), kWhite);
}

TEST_F(RenderTest, OverlaysAndTextDrawWithoutFailing)
{
    auto p = makePoly({{10, 10}, {90, 10}, {90, 90}, {10, 90}}, true);
    p->m_id = 3;
    p->m_showId = true;
    QImage img = blank();
    QPainter painter(&img);
    gdi::PainterGraphics g(painter);
    p->draw(g);
    p->drawVertices(g);
    p->drawVertexIndices(g);
    p->drawVertexCoordinates(g);
    p->drawNormals(g);
    p->drawCenterArrow(g);
    p->drawBoundingBox(g);
    // Text and overlays are not compared; only the graphics status is checked.
    EXPECT_EQ(g.lastStatus(), gdi::Status::Ok);
    painter.end();
    // The bounding-box overlay is drawn after the outline, so handle 0 at the corner shows its
    // colour.
    EXPECT_EQ(img.pixel(10, 10), 0xff32cd32u);  // box handle 0
}

int main(int argc, char** argv)
{
    // A QGuiApplication must exist before QPainter draws text; the console is set up before it.
    platform::initConsole();
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
