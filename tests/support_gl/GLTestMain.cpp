// gtest main for OpenGL tests: a QGuiApplication, then one 2.1 compatibility-profile context on an
// offscreen surface (run under xvfb-run with the xcb platform).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include "platform/core/Console.h"
#include "platform/core/Text.h"
#include "tests/support_gl/GLTestMain.h"
#include "tests/common/TestUtil.h"

namespace {

// Both live from main's setup until just before main returns; g_context is left null when context
// creation fails.
std::unique_ptr<QOffscreenSurface> g_surface;
std::unique_ptr<QOpenGLContext> g_context;

QSurfaceFormat compatibilityFormat()
{
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    return format;
}

}  // namespace

namespace qmtest {

QOpenGLContext* testGLContext()
{
    return g_context.get();
}

bool makeTestGLContextCurrent()
{
    // Also false after a failed create, because main then resets g_context, so tests can skip
    // instead of drawing without a context.
    return g_context && g_surface && g_context->makeCurrent(g_surface.get());
}

}  // namespace qmtest

int main(int argc, char** argv)
{
    platform::initConsole();
    // Qt reads this attribute and the default format when the application is constructed, so both
    // must be set before it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat::setDefaultFormat(compatibilityFormat());
    QGuiApplication app(argc, argv);
    // Placed after the application, whose construction can set the C locale from the environment.
    platform::useClassicNumericLocale();
    testing::InitGoogleTest(&argc, argv);

    g_surface = std::make_unique<QOffscreenSurface>();
    g_surface->setFormat(compatibilityFormat());
    g_surface->create();
    g_context = std::make_unique<QOpenGLContext>();
    g_context->setFormat(compatibilityFormat());
    // A failed create leaves testGLContext() returning null; the driver libraries are pinned only
    // once a context is really current.
    if (!g_context->create())
        g_context.reset();
    else if (g_context->makeCurrent(g_surface.get()))
        qmtest::pinGlDriverLibraries();

    const int result = RUN_ALL_TESTS();
    // Released before destruction, with the context destroyed before the surface it was made
    // current on, all while the application still exists.
    if (g_context)
        g_context->doneCurrent();
    g_context.reset();
    g_surface.reset();
    return result;
}
