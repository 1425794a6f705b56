#pragma once
// A compatibility-profile OpenGL context with a 64 x 64 framebuffer for the drawing tests, and
// pixel probes of what was drawn.
#include <memory>

#include <QImage>

class QGuiApplication;
class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLFramebufferObject;

namespace qmtest {

class CurveGLFixture {
public:
    // Creates the context and framebuffer; ok() tells whether it worked.
    CurveGLFixture(int width = 64, int height = 64);
    ~CurveGLFixture();
    bool ok() const { return m_ok; }
    // Clears to white and sets an orthographic projection of [x0, x1] × [y0, y1] (z -1000..1000).
    void begin(double x0, double x1, double y0, double y1);
    QImage grab();
    // Pixels whose colour (alpha aside) is not white.
    static int drawnPixels(const QImage& image);
    // Pixels whose colour is near (r, g, b).
    static int pixelsNear(const QImage& image, int r, int g, int b, int tolerance = 40);

private:
    std::unique_ptr<QGuiApplication> m_app;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    int m_width, m_height;
    bool m_ok = false;
};

}  // namespace qmtest
