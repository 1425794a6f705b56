#pragma once
// Test curves. A straight space curve for the bender and output tests: along +x from the origin,
// side +y, tangent +x, normal +z, with a chosen length and closed flag.
#include "curves/Bezier3DSpline.h"
#include "curves/SpaceCurve.h"

namespace curvetest {

// A curve that nothing picks and that reads and writes no file: the base of the test curves,
// which give its points and frames.
class UnpickableCurve : public spaceCurve_Base {
public:
    int pickCtrlPts_by_ray(const Point3D&, Point3D&, float, bool, const PixelScale*) override { return -1; }
    int pickCtrlPts_by_column(const Point3D&, const Point3D&, const Point3D&, const Point3D&, bool, bool) override
    {
        return 0;
    }
    bool pickCtrlPts_by_idx(int, int) override { return false; }
    bool dump(const std::string&) override { return false; }
    bool load(const std::string&) override { return false; }
};

class StraightSpaceCurve : public UnpickableCurve {
public:
    explicit StraightSpaceCurve(float length, bool closed = false, int ctrlPts = 4)
        : m_length(length), m_ctrlPts(ctrlPts)
    {
        m_closed = closed ? 1 : 0;
    }
    int numCtrlPts() const override { return m_ctrlPts; }
    Point3D in() override { return Point3D(); }
    Point3D out() override { return Point3D(m_length, 0, 0); }
    Point3D inNormal() override { return Point3D(0, 0, 1); }
    Point3D outNormal() override { return Point3D(0, 0, 1); }
    float curveLength() override { return m_length; }
    void localFrame_t(float, curveFrame& f) override { frame(f); }
    void localFrame_s(float, curveFrame& f) override { frame(f); }
    Point3D point_t(float t) override { return Point3D(t * m_length, 0, 0); }
    Point3D point_s(float s) override { return Point3D(s, 0, 0); }
    Point3D normal_t(float) override { return Point3D(0, 0, 1); }
    Point3D normal_s(float) override { return Point3D(0, 0, 1); }
    void setClosed(bool closed) override { m_closed = closed ? 1 : 0; }
    void reverse() override {}

private:
    static void frame(curveFrame& f)
    {
        f.side = Point3D(0, 1, 0);
        f.tangent = Point3D(1, 0, 0);
        f.normal = Point3D(0, 0, 1);
    }
    float m_length;
    int m_ctrlPts;
};

// A planar S-curve along x through (0,0,0), (100,0,0), (200,0,0), (300,0,0): the tangents
// alternate between (1, 1, 0) and (1, -1, 0), so the curve bends the other way after each point
// and has two inflections. Its binormal is ±z and flips at each inflection.
inline void buildSCurve(Bezier3DSpline& s)
{
    for (int i = 0; i < 4; ++i) {
        const double sign = i % 2 == 0 ? 1.0 : -1.0;
        s.addCtrlPts_t(Point3D(100.0 * i, 0.0, 0.0), Point3D(-40.0, -40.0 * sign, 0.0));
    }
}

}  // namespace curvetest
