/*
 * Renders test curves into an offscreen OpenGL 2.1 compatibility context and counts the resulting
 * pixels. The constructor creates the application if needed, then the context, surface and a bound
 * framebuffer, and sets m_ok only when binding succeeds. A test calls begin to set an orthographic
 * view and clear to white, draws, then calls grab and passes the image to drawnPixels or
 * pixelsNear.
 */
#include "tests/curves/CurveGLFixture.h"

#include <GL/gl.h>

#include <cstdlib>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include "tests/common/TestUtil.h"

namespace qmtest {

namespace {
// These live at namespace scope because QGuiApplication keeps references to argc and argv for its
// whole lifetime.
int g_argc = 1;
char g_name[] = "test";
char* g_argv[] = {g_name, nullptr};
}  // namespace

CurveGLFixture::CurveGLFixture(int width, int height) : m_width(width), m_height(height)
{
    // Only one application may exist per process, so an existing one is reused.
    if (!QGuiApplication::instance())
        m_app = std::make_unique<QGuiApplication>(g_argc, g_argv);
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(format);
    // Each early return leaves no framebuffer, and m_ok is not set true here.
    if (!m_context->create())
        return;
    m_surface = std::make_unique<QOffscreenSurface>();
    // The surface takes the format the context actually got, which may differ from the one
    // requested.
    m_surface->setFormat(m_context->format());
    m_surface->create();
    if (!m_context->makeCurrent(m_surface.get()))
        return;
    pinGlDriverLibraries();
    m_fbo = std::make_unique<QOpenGLFramebufferObject>(width, height);
    m_ok = m_fbo->bind();
}

CurveGLFixture::~CurveGLFixture()
{
    // The framebuffer is destroyed while its context is current.
    if (m_context && m_surface)
        m_context->makeCurrent(m_surface.get());
    m_fbo.reset();
    if (m_context)
        m_context->doneCurrent();
    m_surface.reset();
    m_context.reset();
}

void CurveGLFixture::begin(double x0, double x1, double y0, double y1)
{
    glViewport(0, 0, m_width, m_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The depth range of -1000 to 1000 keeps geometry with z in that span from being clipped; with
    // depth testing off, later drawing covers earlier drawing.
    glOrtho(x0, x1, y0, y1, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

QImage CurveGLFixture::grab()
{
    glFinish();
    // Smoothed lines leave their coverage in alpha; the probes read the colour only, so the
    // image is taken as stored (top row first), without converting its format.
    return m_fbo->toImage();
}

int CurveGLFixture::drawnPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                ++n;
    return n;
}

int CurveGLFixture::pixelsNear(const QImage& image, int r, int g, int b, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The tolerance is per channel and inclusive: for (255,0,0) with tolerance 10,
            // (245,10,0) matches.
            if (std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
                std::abs(qBlue(p) - b) <= tolerance)
                ++n;
        }
    return n;
}

}  // namespace qmtest
