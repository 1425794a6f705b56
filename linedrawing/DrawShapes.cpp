/*
 * Approximates curves with straight pieces. An ellipse becomes a closed 48-point polygon taken
 * from its parametric outline. A cubic Bezier becomes an open run of 65 samples of its Bernstein
 * form. Each shape is handed to the graphics object in one draw call.
 */
#include "linedrawing/DrawShapes.h"

#include <cmath>
#include <vector>

namespace {
const int kEllipseSteps = 48;
const int kBezierSteps = 64;
}  // namespace

void drawEllipseOutline(gdi::Graphics& g, const gdi::Pen& pen, float x, float y, float w, float h)
{
    const double cx = x + w / 2.0, cy = y + h / 2.0;
    std::vector<gdi::PointF> pts;
    pts.reserve(kEllipseSteps);
    for (int i = 0; i < kEllipseSteps; ++i) {
        // t covers 0 up to, but not including, 2π in 7.5-degree steps, so no point repeats the
        // first.
        const double t = 2.0 * M_PI * i / kEllipseSteps;
        pts.emplace_back(static_cast<float>(cx + w / 2.0 * std::cos(t)),
                         static_cast<float>(cy + h / 2.0 * std::sin(t)));
    }
    g.drawPolygon(pen, pts);
}

void drawBezierCurve(gdi::Graphics& g, const gdi::Pen& pen, const gdi::PointF& p0, const gdi::PointF& p1,
                     const gdi::PointF& p2, const gdi::PointF& p3)
{
    std::vector<gdi::PointF> pts;
    pts.reserve(kBezierSteps + 1);
    // i reaches kBezierSteps, so t reaches 1 and the run ends exactly at p3. At t = 0.5 the
    // weights are 1/8, 3/8, 3/8 and 1/8.
    for (int i = 0; i <= kBezierSteps; ++i) {
        const double t = static_cast<double>(i) / kBezierSteps, s = 1.0 - t;
        const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        pts.emplace_back(static_cast<float>(a * p0.X + b * p1.X + c * p2.X + d * p3.X),
                         static_cast<float>(a * p0.Y + b * p1.Y + c * p2.Y + d * p3.Y));
    }
    g.drawLines(pen, pts);
}
