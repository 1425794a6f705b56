/*
 * Small helpers for the exact-geometry tests. OwnedList takes over raw CPolygon pointers that an
 * operation returns and deletes them on clear or destruction. The area helpers add shoelace areas
 * over a list, taking each outer ring minus its holes. The builders go through polytest::makePoly
 * to make a closed four-corner rectangle or an open two-point line. The area code dereferences
 * every entry of m_pts and m_holes, so none of them may be null.
 */
#pragma once
// Helpers of the exact-geometry tests: owned result lists, areas, message capture.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PolygonTestUtil.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

namespace exacttest {

// Deletes the polygons a list operation handed over.
struct OwnedList {
    // clear and the destructor delete each pointer held here, so a polygon placed in the list must
    // not be deleted anywhere else.
    std::vector<CPolygon*> items;
    ~OwnedList() { clear(); }
    void clear()
    {
        for (CPolygon* p : items)
            delete p;
        items.clear();
    }
    size_t size() const { return items.size(); }
    CPolygon* operator[](size_t i) const { return items[i]; }
};

// This is the shoelace sum, with the last vertex wrapping to the first through (i + 1) % n. For
// example, the square (0,0),(4,0),(4,4),(0,4) gives 0.5 * 32 = 16. With no vertices the loop never
// runs and the result is 0.
inline double signedArea(const CPolygon& p)
{
    double a = 0.0;
    const int n = p.getVertexNum();
    for (int i = 0; i < n; ++i) {
        const Point2D& u = *p.m_pts[static_cast<size_t>(i)];
        const Point2D& v = *p.m_pts[static_cast<size_t>((i + 1) % n)];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5 * a;
}

// Outer area minus the holes' areas.
inline double regionArea(const CPolygon& p)
{
    // Absolute values make the result the same whichever way each ring winds. A hole is subtracted
    // whole even if part of it lies outside the outer ring.
    double a = std::fabs(signedArea(p));
    for (const auto& h : p.m_holes)
        a -= std::fabs(signedArea(*h));
    return a;
}

// Polygons are added without any overlap test, so area that two of them share is counted twice.
inline double totalArea(const std::vector<CPolygon*>& list)
{
    double a = 0.0;
    for (const CPolygon* p : list)
        a += regionArea(*p);
    return a;
}

inline std::vector<std::string> texts(const platform::testing::RecordingMessageSink& sink)
{
    std::vector<std::string> out;
    for (const auto& m : sink.messages)
        out.push_back(m.text);
    return out;
}

inline std::unique_ptr<CPolygon> rect(double x0, double y0, double x1, double y1)
{
    return polytest::makePoly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

inline std::unique_ptr<CPolygon> twoPointLine(double x0, double y0, double x1, double y1)
{
    return polytest::makePoly({{x0, y0}, {x1, y1}}, false);
}

}  // namespace exacttest
