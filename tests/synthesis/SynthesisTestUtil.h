#pragma once
// Builders shared by the synthesis tests.
#include <string>
#include <vector>

#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "polygon/PolygonGlobals.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/common/TestUtil.h"

namespace synthtest {

inline std::unique_ptr<CPolygon> makeLine(const std::vector<Point2D>& pts, bool closed)
{
    auto p = std::make_unique<CPolygon>();
    for (const Point2D& v : pts)
        p->m_pts.push_back(new Point2D(v));
    p->m_closed = closed;
    p->update(true);
    return p;
}

// A closed axis-aligned rectangle, counterclockwise from (x0, y0).
inline std::unique_ptr<CPolygon> makeRect(double x0, double y0, double x1, double y1)
{
    return makeLine({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

// A 2-point line.
inline std::unique_ptr<CPolygon> makeSegment(double x0, double y0, double x1, double y1)
{
    return makeLine({{x0, y0}, {x1, y1}}, false);
}

// Every process-wide setting back to its start value.
inline void resetAllGlobals()
{
    resetPolygonGlobals();
    resetLineDrawingGlobals();
    resetSynthesisGlobals();
}

// A line set holding the polygons of a fixture file.
inline std::unique_ptr<CMultiPolygon> loadFixture(const std::string& name)
{
    auto set = std::make_unique<CMultiPolygon>();
    if (!set->loadPolygonsFile(qmtest::dataPath(name).c_str(), false))
        return nullptr;
    return set;
}

}  // namespace synthtest
