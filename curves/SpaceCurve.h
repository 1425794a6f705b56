#pragma once
// spaceCurve_Base: what the rest of the workbench sees of a space curve (the 3D view draws it and
// edits its control points, the curve dialog switches its display flags and saves it, the bender
// and the synthesis walk along it), and curveFrame, the local frame its frame queries return.
//
// Lengths, arc lengths and curve parameters are floats; points and vectors are Point3D. Queries
// are not const: a curve may rebuild cached data (the arc-length table) on the first query after
// a change, and the transported frames carry state from one query to the next.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mesh3d/core/PixelScale.h"
#include "polygon/Point.h"

// A point as the pick helpers take it.
inline Vec3 vec3(const Point3D& p)
{
    return {p.x, p.y, p.z};
}

// Nine doubles in this order: side vector, tangent, normal.
struct curveFrame {
    Point3D side;
    Point3D tangent;
    Point3D normal;
};

// The selected control points of a curve: (control-point index, part) entries in selection order,
// each at most once. For the Bézier spline part 0 is handle a, 1 handle b, 2 the point c.
class CurveSelection {
public:
    using Entry = std::pair<int, int>;

    void clear() { m_entries.clear(); }
    bool empty() const { return m_entries.empty(); }
    int size() const { return static_cast<int>(m_entries.size()); }
    const std::vector<Entry>& entries() const { return m_entries; }
    bool contains(int index, int part) const
    {
        return std::find(m_entries.begin(), m_entries.end(), Entry(index, part)) != m_entries.end();
    }
    // Removes the entry if present.
    void remove(int index, int part)
    {
        m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), Entry(index, part)), m_entries.end());
    }
    // Removes the entry if present and appends it: it becomes the last one.
    void moveToEnd(int index, int part)
    {
        remove(index, part);
        m_entries.emplace_back(index, part);
    }

private:
    std::vector<Entry> m_entries;
};

class spaceCurve_Base {
public:
    spaceCurve_Base() = default;
    virtual ~spaceCurve_Base() = default;
    spaceCurve_Base(const spaceCurve_Base&) = delete;
    spaceCurve_Base& operator=(const spaceCurve_Base&) = delete;

    virtual int numCtrlPts() const = 0;
    virtual void clear() {}
    // OpenGL drawing of the curve, its frames and its control points (current context).
    virtual void draw() {}
    // Appends the control point at vertex `index` of the curve's mesh.
    virtual void addCtrlPts_idx(int index) { (void)index; }
    // Appends the control point p with the tangent t.
    virtual void addCtrlPts_t(const Point3D& p, const Point3D& t)
    {
        (void)p;
        (void)t;
    }
    // Appends the control point where the ray origin + λ·dir meets facet `facet` of the mesh.
    virtual void addCtrlPts(const Point3D& origin, int facet, const Point3D& dir)
    {
        (void)origin;
        (void)facet;
        (void)dir;
    }
    // The control point nearest to the ray within `bound` (squared distance; of two as near, the
    // one nearer the eye), or -1. `dir` is normalised in place when its length is at least 0.0001.
    // With `pixels` the distances and the bound are in window pixels (see rayDistance2), otherwise
    // in model units. With `remove` the pick leaves the selection; otherwise it becomes the last
    // selection entry.
    virtual int pickCtrlPts_by_ray(const Point3D& origin, Point3D& dir, float bound, bool remove,
                                   const PixelScale* pixels = nullptr) = 0;
    // Selects (add), deselects (remove) or replaces the selection by (neither) the control points
    // in the box from `origin` along the three axes; returns the selection size afterwards.
    virtual int pickCtrlPts_by_column(const Point3D& origin, const Point3D& axis1, const Point3D& axis2,
                                      const Point3D& axis3, bool add, bool remove) = 0;
    // Selects part `part` (0, 1 or 2) of control point `index`; false when either is out of range.
    virtual bool pickCtrlPts_by_idx(int index, int part) = 0;
    // Moves the selected control point to where the ray meets facet `facet`.
    virtual void moveCtrlPt(const Point3D& origin, int facet, const Point3D& dir)
    {
        (void)origin;
        (void)facet;
        (void)dir;
    }
    // Moves the selection by M·(dx, dy, 0), M given row by row.
    virtual void dragSelectedCtrlPts(double dx, double dy, const double M[9])
    {
        (void)dx;
        (void)dy;
        (void)M;
    }
    // The control-point files; false when nothing was written or read.
    virtual bool dump(const std::string& path) = 0;
    virtual bool load(const std::string& path) = 0;
    virtual Point3D in() = 0;
    virtual Point3D out() = 0;
    virtual Point3D inNormal() = 0;
    virtual Point3D outNormal() = 0;
    virtual float curveLength() = 0;
    // The frame at curve parameter t in [0, 1], and at arc length s.
    virtual void localFrame_t(float t, curveFrame& frame) = 0;
    virtual void localFrame_s(float s, curveFrame& frame) = 0;
    virtual Point3D point_t(float t) = 0;
    virtual Point3D point_s(float s) = 0;
    virtual Point3D normal_t(float t) = 0;
    virtual Point3D normal_s(float s) = 0;
    virtual void setClosed(bool closed) = 0;
    virtual void reverse() = 0;

    // A number no other curve of the process has: what the walls and the curve mesh built along
    // the curve remember of it (an address may be taken again by a curve made later).
    std::uint64_t identity() const { return m_identity; }

    // Display and shape flags, read and written directly by the curve dialog.
    unsigned char m_showCtrlPts = 1;
    unsigned char m_showCurve = 0;
    unsigned char m_showLocalFrame = 1;
    unsigned char m_c2Continuity = 0;  // only the Bézier spline acts on it
    unsigned char m_closed = 0;
    // The screen measure of the view drawing the curve: frame arrows and axes are given in pixels
    // and drawn through it (the default spans one model unit per pixel).
    PixelScale m_pixelScale;
    // `pixels` window pixels in model units at p.
    double pixelsAt(const Point3D& p, double pixels) const { return pixels * m_pixelScale.at({p.x, p.y, p.z}); }

private:
    static std::uint64_t nextIdentity()
    {
        static std::uint64_t last = 0;
        return ++last;
    }
    std::uint64_t m_identity = nextIdentity();
};
