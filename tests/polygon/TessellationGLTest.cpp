// The tessellation compiled into a display list in a real OpenGL context: the list fills the
// polygon in white and leaves its hole empty.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <dlfcn.h>
#include <link.h>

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

namespace {

// The driver is unloaded when the display closes, before the leak check at exit; its allocations
// would then show without a library name and escape the suppressions of system libraries.
// Keeping the loaded driver libraries in memory keeps their names in the reports.
int collectDriverLibrary(dl_phdr_info* info, size_t, void* data)
{
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "/dri/") || std::strstr(name, "gallium") || std::strstr(name, "libLLVM") ||
                 std::strstr(name, "GLX_mesa")))
        static_cast<std::vector<std::string>*>(data)->emplace_back(name);
    return 0;
}

void keepDriverLoaded()
{
    std::vector<std::string> names;
    dl_iterate_phdr(collectDriverLibrary, &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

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
    keepDriverLoaded();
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
        fbo.release();

        EXPECT_EQ(image.pixel(12, 12), qRgb(255, 255, 255));  // in the fill
        EXPECT_EQ(image.pixel(32, 32), qRgb(0, 0, 0));        // in the hole
        EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));          // outside
    }
    context.doneCurrent();
    resetTessellationState();
}

}  // namespace
