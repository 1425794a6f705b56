// The tessellation compiled into a display list in a real OpenGL context: the list fills the
// polygon in white and leaves its hole empty.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <algorithm>

#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "polygon/Tessellation.h"
#include "tests/common/TestUtil.h"

namespace {

std::shared_ptr<CPolygon> square3D(double x, double y, double size, bool clockwise)
{
    auto p = std::make_shared<CPolygon>();
    std::vector<Point2D> pts{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    if (clockwise)
        std::reverse(pts.begin(), pts.end());
    for (const Point2D& v : pts) {
        p->addVertex(v.x, v.y);
        p->push3DPoint(Point3D(v.x, v.y, 0.0));
    }
    p->setClosed();
    return p;
}

TEST(TessellationGLTest, DisplayListFillsWhiteAndKeepsTheHoleEmpty)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    resetPolygonGlobals();
    resetTessellationState();

    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QOpenGLContext context;
    context.setFormat(format);
    ASSERT_TRUE(context.create());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));
    qmtest::pinGlDriverLibraries();
    {
        QOpenGLFramebufferObject fbo(64, 64);
        ASSERT_TRUE(fbo.bind());

        auto outer = square3D(-0.8, -0.8, 1.6, false);
        outer->m_holes.push_back(square3D(-0.2, -0.2, 0.4, true));
        unsigned int list = tessellatePolygon(*outer, 0, 0, 1);
        ASSERT_NE(list, 0u);
        EXPECT_EQ(g_tessTriangles.size(), 8u * 3u);

        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);  // the list sets its own colour
        glCallList(list);
        glFinish();
        QImage image = fbo.toImage();
        glDeleteLists(list, 1);

        EXPECT_EQ(image.pixel(12, 12), qRgb(255, 255, 255));  // in the fill
        EXPECT_EQ(image.pixel(32, 32), qRgb(0, 0, 0));        // in the hole
        EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));          // outside

        // The 3D point list as an outline: a loop for a closed polygon, a strip for an open one.
        // Count the lit pixels left and right of the middle on the row through the middle height.
        auto litSides = [&](bool closed) {
            CPolygon tri;
            for (const Point3D& v : {Point3D(-0.5, -0.5, 0), Point3D(0.5, -0.5, 0), Point3D(0, 0.5, 0)})
                tri.push3DPoint(v);
            if (closed)
                tri.setClosed();
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(1, 0, 0);
            tri.draw3DGL();
            glFinish();
            QImage img = fbo.toImage();
            int left = 0, right = 0;
            for (int x = 0; x < 64; ++x)
                if (qRed(img.pixel(x, 32)) > 0)
                    (x < 32 ? left : right)++;
            EXPECT_EQ(qRed(img.pixel(32, 40)), 0);  // inside stays empty
            return std::make_pair(left, right);
        };
        auto closedSides = litSides(true);
        EXPECT_GT(closedSides.first, 0);
        EXPECT_GT(closedSides.second, 0);
        auto openSides = litSides(false);
        EXPECT_EQ(openSides.first, 0);  // the closing edge is missing
        EXPECT_GT(openSides.second, 0);
        fbo.release();
    }
    context.doneCurrent();
    resetTessellationState();
}

}  // namespace
