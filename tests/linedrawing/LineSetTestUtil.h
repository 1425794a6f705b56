#pragma once
// Small builders for the line-set tests.
#include <string>
#include <vector>

#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "polygon/PolygonGlobals.h"

namespace linesettest {

// A new line through the points (owned by the caller until handed to a set).
inline CPolygon* makeLine(const std::vector<Point2D>& pts, bool closed = false)
{
    auto* p = new CPolygon();
    for (const Point2D& v : pts)
        p->m_pts.push_back(new Point2D(v));
    p->m_closed = closed;
    p->update(true);
    return p;
}

// An axis-aligned rectangle, closed, counterclockwise.
inline CPolygon* makeRect(double x0, double y0, double x1, double y1)
{
    return makeLine({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

// A two-vertex line whose first vertex has x = tag, so that tests can tell lines apart.
inline CPolygon* makeTagged(int tag)
{
    return makeLine({{static_cast<double>(tag), 0.0}, {static_cast<double>(tag), 1.0}});
}

inline int tagOf(const CPolygon* p)
{
    return static_cast<int>(p->m_pts.front()->x);
}

// The tags of the set's lines in order, as a string such as "0 2 4".
inline std::string tags(const CMultiPolygon& set)
{
    std::string s;
    for (int i = 0; i < set.getLineNum(); ++i) {
        if (i)
            s += ' ';
        s += std::to_string(tagOf(set.getLine(i)));
    }
    return s;
}

inline void fillTagged(CMultiPolygon& set, int n)
{
    for (int i = 0; i < n; ++i)
        set.addLine(makeTagged(i), true);
}

}  // namespace linesettest
