#pragma once
// The one measure of a mesh's own size that lengths in model units are taken from. The curve and
// mesh algorithms were tuned with lengths (sample floors, step sizes, bounds) fit for a mesh of
// kReferenceModelSize units across; a mesh of another size takes each such length times its
// scale, so the algorithms behave alike on a scan of a hundredth of a unit and on one of ten
// thousand units, wherever it lies.
#include <cmath>
#include <vector>

// The diagonal of the bounding box of a mesh the tuned lengths are meant for.
constexpr double kReferenceModelSize = 1000.0;

// The mesh's size over the reference size, from the diagonal of its bounding box; 1 when the
// diagonal is 0 or not finite (a single point, an empty mesh, broken input).
inline double modelScaleOfDiagonal(double diagonal)
{
    return diagonal > 0.0 && std::isfinite(diagonal) ? diagonal / kReferenceModelSize : 1.0;
}

// The scale of a box given by its least and greatest corners.
inline double modelScaleOfBox(const double lo[3], const double hi[3])
{
    return modelScaleOfDiagonal(std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]));
}

// The scale of the items of a range, each given to `xyz(item, c)` to write its coordinates into c.
template <class Range, class Coordinates>
double modelScaleOfRange(const Range& items, Coordinates xyz)
{
    double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};
    bool first = true;
    for (const auto& item : items) {
        double c[3];
        xyz(item, c);
        for (int a = 0; a < 3; ++a) {
            lo[a] = first ? c[a] : std::fmin(lo[a], c[a]);
            hi[a] = first ? c[a] : std::fmax(hi[a], c[a]);
        }
        first = false;
    }
    return first ? 1.0 : modelScaleOfBox(lo, hi);
}

// The scale of points given as anything with x, y and z members.
template <class P>
double modelScaleOfPoints(const std::vector<P>& points)
{
    return modelScaleOfRange(points, [](const P& p, double c[3]) {
        c[0] = p.x;
        c[1] = p.y;
        c[2] = p.z;
    });
}

// The scale of a mesh from its vertex handles (anything whose point() has x(), y() and z()).
template <class Handles>
double modelScaleOfVertexHandles(const Handles& handles)
{
    return modelScaleOfRange(handles, [](const auto& v, double c[3]) {
        c[0] = v->point().x();
        c[1] = v->point().y();
        c[2] = v->point().z();
    });
}
