/*
 * Builds CPolygon test shapes from coordinate pairs, reads their vertices back and compares them
 * within a tolerance. Each builder pushes the raw points and then calls update(true). The fixture
 * resets the polygon globals before and after every test, so a setting changed in one test never
 * reaches the next.
 */
#pragma once
// Small builders shared by the polygon tests.
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"

namespace polytest {

inline std::unique_ptr<CPolygon> makePoly(std::initializer_list<std::pair<double, double>> pts, bool closed)
{
    auto p = std::make_unique<CPolygon>();
    p->m_closed = closed;
    for (const auto& v : pts)
        p->m_pts.push_back(new Point2D(v.first, v.second));
    p->update(true);
    return p;
}

// A closed bar `length` long and 10 high whose long sides are waves, n vertices in all.
inline std::unique_ptr<CPolygon> makeWavyBar(int n, double length)
{
    auto p = std::make_unique<CPolygon>();
    p->m_closed = true;
    // n must be at least 4 so that side - 1 is not zero, and an odd n loses one vertex to the
    // integer halving.
    const int side = n / 2;
    for (int i = 0; i < side; ++i) {
        const double x = length * i / (side - 1);
        p->m_pts.push_back(new Point2D(x, 0.4 * std::sin(x / 0.9)));
    }
    // The top side runs right to left, so the two sides join into one loop without crossing.
    for (int i = side - 1; i >= 0; --i) {
        const double x = length * i / (side - 1);
        p->m_pts.push_back(new Point2D(x, 10.0 + 0.4 * std::sin(x / 0.6)));
    }
    p->update(true);
    return p;
}

inline std::vector<std::pair<double, double>> coords(const CPolygon& p)
{
    std::vector<std::pair<double, double>> out;
    for (const Point2D* v : p.m_pts)
        out.emplace_back(v->x, v->y);
    return out;
}

using Coords = std::vector<std::pair<double, double>>;

inline void expectCoords(const CPolygon& p, const Coords& expected, double tol = 1e-9)
{
    // ASSERT stops the check on a count mismatch before m_pts[i] could be read past its end.
    ASSERT_EQ(p.getVertexNum(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(p.m_pts[i]->x, expected[i].first, tol) << "vertex " << i;
        EXPECT_NEAR(p.m_pts[i]->y, expected[i].second, tol) << "vertex " << i;
    }
}

// Every test starts from the default settings.
class PolygonTest : public ::testing::Test {
protected:
    // Tests change globals such as the spline step, so both ends of each test restore the
    // defaults.
    void SetUp() override { resetPolygonGlobals(); }
    void TearDown() override { resetPolygonGlobals(); }
};

}  // namespace polytest
