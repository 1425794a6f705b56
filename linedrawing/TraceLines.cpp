// Trace lines: Bezier curves from the end of each line to the start of the next, and one arc per
// line from its first to its last vertex, leaving and entering along the end directions.
#include <cmath>

#include "linedrawing/DrawShapes.h"
#include "linedrawing/MultiPolygon.h"

namespace {

PointF screenPointOf(const CPolygon& line, int i)
{
    const Point2D* v = line.getVertex(i);
    return v ? line.worldToScreen(*v) : PointF();
}

void setPoint(float* out, double x, double y)
{
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
}

}  // namespace

void CMultiPolygon::makeTraceLines()
{
    m_traceSegs.clear();
    const int n = getLineNum();
    if (n == 0)
        return;  // no lines, no connectors
    const float tau = m_traceTension;
    m_traceSegs.reserve(static_cast<size_t>(2 * n - 1));
    // Connectors: line i's last vertex to line i + 1's first; the longer line gets the longer arm.
    for (int i = 0; i + 1 < n; ++i) {
        const CPolygon& li = *m_lines[i];
        const CPolygon& lj = *m_lines[i + 1];
        const PointF p0 = screenPointOf(li, li.getVertexNum() - 1);
        const PointF p3 = screenPointOf(lj, 0);
        const float dx = p0.X - p3.X, dy = p0.Y - p3.Y;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float o = d * tau;
        const float sum = li.m_length + lj.m_length;
        const float a = sum > 0.0f ? o * li.m_length / sum : 0.0f;
        const float b = sum > 0.0f ? o * lj.m_length / sum : 0.0f;
        TraceSegment s;
        setPoint(s.p0, p0.X, p0.Y);
        setPoint(s.p3, p3.X, p3.Y);
        setPoint(s.p1, p0.X + a * li.m_endDir.x, p0.Y + a * li.m_endDir.y);
        setPoint(s.p2, p3.X + b * lj.m_startDir.x, p3.Y + b * lj.m_startDir.y);
        m_traceSegs.push_back(s);
    }
    // Arcs: control points pulled inside the line's span by half its excess over the chord.
    for (int i = 0; i < n; ++i) {
        const CPolygon& line = *m_lines[i];
        const int last = line.getVertexNum() - 1;
        const PointF p0 = screenPointOf(line, 0);
        const PointF p3 = screenPointOf(line, last);
        double e = 0.0;
        if (last > 0)
            e = (*line.getVertex(last) - *line.getVertex(0)).length();
        const double L = line.m_length;
        const double g = L > 0.0 ? L * ((1.0 - e / L) * tau * 0.5) * m_scale : 0.0;
        TraceSegment s;
        setPoint(s.p0, p0.X, p0.Y);
        setPoint(s.p3, p3.X, p3.Y);
        setPoint(s.p1, p0.X - g * line.m_startDir.x, p0.Y - g * line.m_startDir.y);
        setPoint(s.p2, p3.X - g * line.m_endDir.x, p3.Y - g * line.m_endDir.y);
        m_traceSegs.push_back(s);
    }
}

void CMultiPolygon::drawTraceLines(gdi::Graphics& g, const gdi::Pen& pen)
{
    makeTraceLines();
    for (const TraceSegment& s : m_traceSegs)
        drawBezierCurve(g, pen, gdi::PointF(s.p0[0], s.p0[1]), gdi::PointF(s.p1[0], s.p1[1]),
                        gdi::PointF(s.p2[0], s.p2[1]), gdi::PointF(s.p3[0], s.p3[1]));
}
