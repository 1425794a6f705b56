// Drawing the 2D interpolating spline into the 2D view's painter.
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QVector>

#include "polygon/Spline2D.h"

void HermiteSegment2D::draw(QPainter& painter, double sx, double sy)
{
    std::vector<Point2D> points;
    // Samples are taken in curve coordinates and then mapped by screen = point * scale + offset;
    // screenPoints keeps the mapped copy after drawing.
    sample(sx, sy, points);
    screenPoints.clear();
    screenPoints.reserve(points.size());
    QVector<QPointF> line;
    line.reserve(static_cast<int>(points.size()));
    for (const Point2D& p : points) {
        PointF s(scale * static_cast<float>(p.x) + offsetX, scale * static_cast<float>(p.y) + offsetY);
        screenPoints.push_back(s);
        line.append(QPointF(s.X, s.Y));
    }
    QPen pen(QColor(230, 79, 0, 255));
    pen.setWidthF(2.2);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // save and restore leave the caller's pen and brush unchanged.
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line.constData(), static_cast<int>(line.size()));
    painter.restore();
}

void CSpline2D::draw(QPainter& painter)
{
    if (n < 2)
        return;
    HermiteSegment2D segment;
    // One segment object serves every segment: setUpSegment changes only its shape, so the view
    // transform set once applies to each, and each segment is drawn as its own polyline.
    segment.setViewTransform(scale, offsetX, offsetY);
    int segments = closed ? n : n - 1;
    for (int j = 0; j < segments; ++j) {
        setUpSegment(j, segment);
        segment.draw(painter, x[j], y[j]);
    }
}
