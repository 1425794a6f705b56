// The line set rendered into an off-screen image: junctions, a closed contour and trace lines,
// probed pixel by pixel. Text is drawn but never compared.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "LineSetTestUtil.h"
#include "support/PseudoColor.h"
#include "linedrawing/MultiPolygon.h"
#include "platform/core/Console.h"
#include "platform/gdi/PainterGraphics.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

using linesettest::makeLine;

namespace {

constexpr QRgb kWhite = 0xffffffffu;

QImage render(CMultiPolygon& set, CPseudoColorRGB& map)
{
    QImage img(200, 200, QImage::Format_ARGB32);
    img.fill(kWhite);
    QPainter painter(&img);
    gdi::PainterGraphics g(painter);
    set.draw(g, false, false, false, false, false, map);
    painter.end();
    return img;
}

bool near(QRgb a, QRgb b, int tol = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// Pixels of colour c (within tol per channel) in the box x0..x1, y0..y1 (inclusive).
int countNear(const QImage& img, int x0, int x1, int y0, int y1, QRgb c, int tol = 40)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            n += near(c, img.pixel(x, y), tol) ? 1 : 0;
    return n;
}

class LineSetRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetLineDrawingGlobals();
        // A square of four lines from (50, 50) to (150, 150).
        set.addLine(makeLine({{50, 50}, {150, 50}}), true);
        set.addLine(makeLine({{150, 50}, {150, 150}}), true);
        set.addLine(makeLine({{150, 150}, {50, 150}}), true);
        set.addLine(makeLine({{50, 150}, {50, 50}}), true);
        set.setViewTransform(1.0f, 0.0f, 0.0f);
    }
    platform::testing::RecordingMessageSink sink;
    CMultiPolygon set;
    CPseudoColorRGB map;
};

TEST_F(LineSetRenderTest, ContourIsDrawnUnderTheLinesInItsMapColour)
{
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    set.detectClosedContours(1, 0.0, 1.0, 1.0);
    out.take();
    err.take();
    ASSERT_EQ(1, set.m_contourNum);
    const QImage img = render(set, map);
    unsigned char rgb[3];
    map.setValueRange(0.0, 1.0);
    map.colorBytes(rgb, 0.0);
    const QRgb contour = qRgb(rgb[0], rgb[1], rgb[2]);
    // The contour, 3 wide, shows on both sides of each 1-wide black line drawn over it.
    EXPECT_GE(countNear(img, 100, 100, 46, 54, contour), 1);
    EXPECT_GE(countNear(img, 146, 154, 100, 100, contour), 1);
    EXPECT_GE(countNear(img, 100, 100, 46, 54, qRgb(0, 0, 0), 60), 1);
    EXPECT_EQ(kWhite, img.pixel(100, 100));
    EXPECT_EQ(kWhite, img.pixel(100, 44));
}

TEST_F(LineSetRenderTest, JunctionsAreRedCirclesWithALinkBetweenThem)
{
    // Two stems end on the middle vertex of two three-vertex lines: touch junctions.
    CMultiPolygon t;
    t.addLine(makeLine({{20, 100}, {60, 100}, {100, 100}}), true);
    t.addLine(makeLine({{60, 60}, {60, 100}}), true);
    t.addLine(makeLine({{120, 100}, {150, 100}, {180, 100}}), true);
    t.addLine(makeLine({{150, 140}, {150, 100}}), true);
    t.setViewTransform(1.0f, 0.0f, 0.0f);
    qmtest::StdoutCapture out;
    t.detectJunctions(2.0, nullptr);
    out.take();
    ASSERT_EQ(2u, t.m_lineEnds.size());
    t.m_endLinks = {{0, 1}};
    const QImage img = render(t, map);
    const QRgb red = qRgb(255, 0, 0);
    // Circles of radius 5 round (60, 100) and (150, 100): red pixels on their upper-left arcs,
    // away from the black lines.
    EXPECT_GE(countNear(img, 62, 65, 95, 98, red, 90), 1);
    EXPECT_GE(countNear(img, 145, 148, 95, 98, red, 90), 1);
    EXPECT_EQ(0, countNear(img, 70, 90, 85, 95, red, 90));
    // The dash-dot link, 3 wide, runs along y = 100 between the junctions, where no line is.
    EXPECT_GE(countNear(img, 101, 119, 99, 101, red, 90), 3);
    EXPECT_EQ(kWhite, img.pixel(100, 30));
}

TEST_F(LineSetRenderTest, TraceLinesAreDarkGreen)
{
    CMultiPolygon t;
    t.addLine(makeLine({{20, 100}, {80, 100}}), true);
    t.addLine(makeLine({{120, 100}, {180, 100}}), true);
    t.setViewTransform(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 2; ++i)
        t.getLine(i)->computeEndDirections();
    t.m_showTraceLines = true;
    const QImage img = render(t, map);
    // The connector runs straight from (80, 100) to (120, 100) where no line is.
    EXPECT_TRUE(near(qRgb(0, 128, 0), img.pixel(100, 100), 60)) << std::hex << img.pixel(100, 100);
    t.m_showTraceLines = false;
    EXPECT_EQ(kWhite, render(t, map).pixel(100, 100));
}

}  // namespace

int main(int argc, char** argv)
{
    platform::initConsole();
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
