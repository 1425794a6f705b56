#pragma once
// Outlines the drawing layer has no call for, drawn as short straight runs.
#include "platform/gdi/Gdi.h"

// The outline of the ellipse inscribed in the box (x, y, w, h).
void drawEllipseOutline(gdi::Graphics& g, const gdi::Pen& pen, float x, float y, float w, float h);
// The cubic Bezier curve p0, p1, p2, p3.
void drawBezierCurve(gdi::Graphics& g, const gdi::Pen& pen, const gdi::PointF& p0, const gdi::PointF& p1,
                     const gdi::PointF& p2, const gdi::PointF& p3);
