#pragma once
// The drawing context on a QPainter (an off-screen QImage, a widget). The painter's render
// hints and transform are left as the caller set them.
#include <Qt>

#include "platform/gdi/Gdi.h"

class QPainter;
class QPen;
class QBrush;
class QFont;
class QPainterPath;

namespace gdi {

// Dash code to Qt pen style: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot; 5 (custom,
// which carries no pattern of its own) and unknown codes draw solid.
Qt::PenStyle penStyleForDash(int dashStyle);

QPen toQPen(const Pen& pen);
QBrush toQBrush(const Brush& brush);
// The family first, then sans-serif faces that are always installed.
QFont toQFont(const Font& font);
QPainterPath toQPainterPath(const Path& path);

class PainterGraphics final : public Graphics {
public:
    explicit PainterGraphics(QPainter& painter) : m_painter(painter) {}

protected:
    void doDrawLines(const Pen& pen, const std::vector<PointF>& pts, bool closed) override;
    void doDrawRectangle(const Pen& pen, float x, float y, float w, float h) override;
    void doFillRectangle(const Brush& brush, float x, float y, float w, float h) override;
    void doFillEllipse(const Brush& brush, float x, float y, float w, float h) override;
    void doFillPath(const Brush& brush, const Path& path) override;
    void doDrawString(const std::string& text, const Font& font, const PointF& origin, const Brush& brush) override;

private:
    QPainter& m_painter;
};

}  // namespace gdi
