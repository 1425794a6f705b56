/*
 * Fits a branch direction from the vertices near a junction, and lists the index runs between two
 * vertices of a line.
 */
#include "linedrawing/BranchFit.h"

#include "numerics/Fitting.h"
#include "polygon/Polygon.h"

BranchFit fitBranchDirection(const Point2D& P, const CPolygon& line, const std::vector<int>& order, double R,
                             std::vector<Point2D>& scratch)
{
    BranchFit fit;
    // Without a vertex order, or without room for two points, the default fit is returned.
    if (order.empty() || scratch.size() < 2)
        return fit;
    const double R2 = R * R;
    const size_t capacity = scratch.size();
    size_t count = 0;
    scratch[count++] = P;
    for (int v : order) {
        if (count >= capacity)
            break;
        const Point2D q = *line.vertices()[v];
        if ((q - P).squaredLength() < R2) {
            scratch[count++] = q;
        } else {
            // The midpoint ends the fitted points near R instead of at the far vertex.
            const Point2D mid = (scratch[count - 1] + q) * 0.5;
            scratch[count++] = mid;
            fit.reaches = true;
            break;
        }
    }
    std::vector<const Point2D*> ptrs(count);
    for (size_t i = 0; i < count; ++i)
        ptrs[i] = &scratch[i];
    double d[2];
    fitLineDirection(d, ptrs.data(), static_cast<int>(count));
    Point2D dir(d[0], d[1]);
    const Point2D along = scratch[count - 1] - P;
    // A fitted line has no sign; this turns dir toward the last point taken.
    if (dir.x * along.x + dir.y * along.y < 0.0)
        dir = dir * -1.0;
    fit.dir = dir;
    return fit;
}

std::vector<int> vertexRun(int from, int to, int n)
{
    std::vector<int> run;
    if (from < 0 || from >= n || to < 0 || to >= n)
        return run;
    // From 5 to 2 this gives 5, 4, 3, 2.
    const int step = to >= from ? 1 : -1;
    for (int v = from;; v += step) {
        run.push_back(v);
        if (v == to)
            break;
    }
    return run;
}
