/*
 * Translates the gdi drawing model's pens, brushes, fonts and paths into Qt objects and draws them
 * with a QPainter that the caller owns. Each PainterGraphics method builds the Qt objects it needs
 * with the free converters above it. Every method but doFillRectangle wraps its state changes in
 * save and restore, so the caller's pen, brush and font are the same after the call. Stroking
 * methods clear the brush and filling methods clear the pen, so a shape is either outlined or
 * filled, never both.
 */
#include "platform/gdi/PainterGraphics.h"

#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QStringList>

namespace gdi {

Qt::PenStyle penStyleForDash(int dashStyle)
{
    switch (dashStyle) {
    case DashDash: return Qt::DashLine;
    case DashDot: return Qt::DotLine;
    case DashDashDot: return Qt::DashDotLine;
    case DashDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

QBrush toQBrush(const Brush& brush)
{
    // A texture takes precedence over the color: when a texture is set, the color is ignored. The
    // color is read as a packed QRgb with alpha.
    if (brush.texture)
        return QBrush(brush.texture->image());
    return QBrush(QColor::fromRgba(brush.color));
}

QPen toQPen(const Pen& pen)
{
    // The stroke follows the same texture-before-color rule as toQBrush. A width of 0 gives Qt's
    // cosmetic one-pixel pen.
    QBrush strokeBrush = pen.texture ? QBrush(pen.texture->image()) : QBrush(QColor::fromRgba(pen.color));
    QPen q(strokeBrush, static_cast<qreal>(pen.width), penStyleForDash(pen.dashStyle));
    // Neither switch has a default, so a value outside the enums keeps QPen's own defaults: square
    // cap and bevel join.
    switch (pen.cap) {
    case LineCap::Flat: q.setCapStyle(Qt::FlatCap); break;
    case LineCap::Round: q.setCapStyle(Qt::RoundCap); break;
    case LineCap::Square: q.setCapStyle(Qt::SquareCap); break;
    }
    switch (pen.join) {
    case LineJoin::Miter: q.setJoinStyle(Qt::MiterJoin); break;
    case LineJoin::Round: q.setJoinStyle(Qt::RoundJoin); break;
    case LineJoin::Bevel: q.setJoinStyle(Qt::BevelJoin); break;
    }
    return q;
}

QFont toQFont(const Font& font)
{
    QFont q;
    // Qt tries the families in order, so a family that is not installed falls back to Liberation
    // Sans, then DejaVu Sans, then the face chosen by the SansSerif hint.
    q.setFamilies(QStringList{QString::fromStdString(font.family), QStringLiteral("Liberation Sans"),
                              QStringLiteral("DejaVu Sans")});
    q.setStyleHint(QFont::SansSerif);
    // A zero or negative size becomes 12 pt. For example, 0.0f gives 12.0 and 9.5f gives 9.5.
    q.setPointSizeF(font.pointSize > 0.0f ? static_cast<qreal>(font.pointSize) : 12.0);
    // The two style bits are tested separately, so a font with both bits set is bold and italic.
    q.setBold((font.style & FontStyleBold) != 0);
    q.setItalic((font.style & FontStyleItalic) != 0);
    return q;
}

namespace {

QPolygonF toQPolygon(const std::vector<PointF>& pts)
{
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(pts.size()));
    for (const PointF& p : pts)
        poly.append(QPointF(p.X, p.Y));
    return poly;
}

}  // namespace

QPainterPath toQPainterPath(const Path& path)
{
    QPainterPath q;
    // FillMode::Alternate maps to odd-even filling, and every other mode maps to winding.
    q.setFillRule(path.fillMode() == FillMode::Alternate ? Qt::OddEvenFill : Qt::WindingFill);
    for (const PathFigure& f : path.figures()) {
        // A figure with no points is skipped. A figure with one point adds only a start point and
        // draws nothing.
        if (f.points.empty())
            continue;
        // Each figure opens its own subpath, so the last point of one figure is never joined to
        // the first point of the next.
        q.moveTo(f.points[0].X, f.points[0].Y);
        for (size_t i = 1; i < f.points.size(); ++i)
            q.lineTo(f.points[i].X, f.points[i].Y);
        if (f.closed)
            q.closeSubpath();
    }
    return q;
}

void PainterGraphics::doDrawLines(const Pen& pen, const std::vector<PointF>& pts, bool closed)
{
    m_painter.save();
    m_painter.setPen(toQPen(pen));
    // Without NoBrush, drawPolygon would also fill the closed outline with the caller's current
    // brush.
    m_painter.setBrush(Qt::NoBrush);
    QPolygonF poly = toQPolygon(pts);
    if (closed)
        m_painter.drawPolygon(poly);
    else
        m_painter.drawPolyline(poly);
    m_painter.restore();
}

void PainterGraphics::doDrawRectangle(const Pen& pen, float x, float y, float w, float h)
{
    m_painter.save();
    m_painter.setPen(toQPen(pen));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(x, y, w, h));
    m_painter.restore();
}

void PainterGraphics::doFillRectangle(const Brush& brush, float x, float y, float w, float h)
{
    // fillRect takes the brush as an argument and does not touch the painter's pen or brush, so
    // this method needs no save and restore.
    m_painter.fillRect(QRectF(x, y, w, h), toQBrush(brush));
}

void PainterGraphics::doFillEllipse(const Brush& brush, float x, float y, float w, float h)
{
    m_painter.save();
    // NoPen keeps the caller's current pen from outlining the edge, so only the rectangle's
    // interior area is painted.
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(toQBrush(brush));
    m_painter.drawEllipse(QRectF(x, y, w, h));
    m_painter.restore();
}

void PainterGraphics::doFillPath(const Brush& brush, const Path& path)
{
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(toQBrush(brush));
    m_painter.drawPath(toQPainterPath(path));
    m_painter.restore();
}

void PainterGraphics::doDrawString(const std::string& text, const Font& font, const PointF& origin,
                                   const Brush& brush)
{
    m_painter.save();
    QFont qfont = toQFont(font);
    m_painter.setFont(qfont);
    // QPainter paints text with its pen, so the brush is wrapped in a pen. This way a textured
    // brush still paints the glyphs.
    m_painter.setPen(QPen(toQBrush(brush), 1.0));
    // QPainter places text on its baseline; the origin is the top-left corner of the text box.
    QFontMetricsF metrics(qfont, m_painter.device());
    // The metrics are measured for the painter's device, so the ascent matches that device's
    // resolution. For example, origin.Y 10 with an ascent of 12 puts the baseline at 22.
    m_painter.drawText(QPointF(origin.X, origin.Y + metrics.ascent()), QString::fromStdString(text));
    m_painter.restore();
}

}  // namespace gdi
