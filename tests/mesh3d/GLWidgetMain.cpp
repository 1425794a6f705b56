// gtest main for the OpenGL widget tests: shared 2.1 compatibility-profile contexts, then a
// QApplication (run under xvfb-run with the xcb platform).
#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <gtest/gtest.h>

#include "platform/core/Console.h"
#include "platform/core/Text.h"
#include "tests/common/TestUtil.h"

int main(int argc, char** argv)
{
    platform::initConsole();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    platform::useClassicNumericLocale();
    testing::InitGoogleTest(&argc, argv);
    {
        // Load the driver once up front so its allocations are not taken for leaks of a test.
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext ctx;
        if (ctx.create() && ctx.makeCurrent(&surface)) {
            qmtest::pinGlDriverLibraries();
            ctx.doneCurrent();
        }
    }
    return RUN_ALL_TESTS();
}
