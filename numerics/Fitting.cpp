/*
 * Fits lines, directions and oriented boxes to 2D points. One and two points are handled directly;
 * three or more go through a two-dimensional CPca whose float results are widened to double.
 * principalAxes reads the eigenvectors in ascending eigenvalue order, so the last is the principal
 * axis and the first the minor one; intersectLines finds opposite box corners. A fitted line's
 * normal (a, b) is its direction turned a quarter turn counter-clockwise, (-dy, dx), in the
 * two-point and the PCA cases alike.
 */
#include "numerics/Fitting.h"

#include <cmath>

#include "support/Messages.h"
#include "numerics/Pca.h"

namespace {

// Mean, principal direction (largest eigenvalue) and minor direction of n >= 3 points, widened
// from the analysis's single precision.
struct PrincipalAxes {
    double mx = 0, my = 0;
    double dx = 0, dy = 0;  // principal
    double ux = 0, uy = 0;  // minor
};

PrincipalAxes principalAxes(const double* const* points, int n)
{
    CPca pca(points, 2, n, 0, false);
    PrincipalAxes r;
    // A source of the wrong dimension leaves CPca's vectors empty; every field then stays zero.
    if (pca.mean.size() < 2 || pca.eigenvectors.size() < 4)
        return r;
    r.mx = pca.mean[0];
    r.my = pca.mean[1];
    r.ux = pca.eigenvectors[0];
    r.uy = pca.eigenvectors[1];
    r.dx = pca.eigenvectors[2];
    r.dy = pca.eigenvectors[3];
    return r;
}

// Intersection of the line through p along u with the line through q along v; false when the
// lines are parallel.
bool intersectLines(const double p[2], const double u[2], const double q[2], const double v[2], double out[2])
{
    // p + s u = q + t v  ->  s u - t v = q - p
    const double det = -u[0] * v[1] + u[1] * v[0];
    // Parallel or zero-length directions make det vanish. The tolerance is absolute, not scaled by
    // the lengths of u and v.
    if (std::fabs(det) < 1e-12)
        return false;
    const double rx = q[0] - p[0];
    const double ry = q[1] - p[1];
    // Cramer's rule for s. The point is taken on the first line, so t is never needed.
    const double s = (-rx * v[1] + ry * v[0]) / det;
    out[0] = p[0] + s * u[0];
    out[1] = p[1] + s * u[1];
    return true;
}

}  // namespace

void fitLine2D(const double* const* points, int n, double line[3])
{
    if (n < 2) {
        showErrorMessage("Warning, only 1 point, can't do linear fitting!");
        return;
    }
    if (n == 2) {
        const double x1 = points[0][0], y1 = points[0][1];
        const double x2 = points[1][0], y2 = points[1][1];
        if (y1 == y2) {
            line[0] = 0;
            if (x2 > x1) {
                line[1] = 1;
                line[2] = -y1;
            } else if (x2 < x1) {
                line[1] = -1;
                line[2] = y1;
            } else {
                // Two equal points have no direction, so the line becomes 0 = 0.
                line[1] = 0;
                line[2] = 0;
            }
        } else if (x1 == x2) {
            line[1] = 0;
            if (y2 > y1) {
                line[0] = -1;
                line[2] = x1;
            } else {
                line[0] = 1;
                line[2] = -x1;
            }
        } else {
            // For (0,0) and (2,1): a = -1, b = 2, c = 0, the line -x + 2y = 0. These coefficients
            // are not normalised, unlike those of the PCA case.
            line[0] = y1 - y2;
            line[1] = x2 - x1;
            line[2] = -x1 * line[0] - y1 * line[1];
        }
        return;
    }
    const PrincipalAxes ax = principalAxes(points, n);
    line[0] = -ax.dy;
    line[1] = ax.dx;
    // c puts the mean on the line: a*mx + b*my + c = 0.
    line[2] = ax.dy * ax.mx - ax.dx * ax.my;
}

double* fitLineDirection(double direction[2], const double* const* points, int n)
{
    direction[0] = 0;
    direction[1] = 0;
    if (n < 2) {
        showErrorMessage("Warning, only 1 point, can't do linear fitting!");
        return direction;
    }
    if (n == 2) {
        const double vx = points[1][0] - points[0][0];
        const double vy = points[1][1] - points[0][1];
        const double len = std::sqrt(vx * vx + vy * vy);
        direction[0] = vx;
        direction[1] = vy;
        // Nearly equal points keep their raw, unnormalised difference.
        if (len >= 0.0001) {
            direction[0] /= len;
            direction[1] /= len;
        }
        return direction;
    }
    const PrincipalAxes ax = principalAxes(points, n);
    // The eigenvector keeps the sign LAPACK returned.
    direction[0] = ax.dx;
    direction[1] = ax.dy;
    return direction;
}

void computePcaBoundingBox(const double* const* points, int n, double centre[2], double extents[2], double axis1[2],
                           double axis2[2])
{
    centre[0] = centre[1] = 0;
    extents[0] = extents[1] = 0;
    axis1[0] = axis1[1] = 0;
    axis2[0] = axis2[1] = 0;
    if (n <= 0)
        return;
    if (n == 1) {
        centre[0] = points[0][0];
        centre[1] = points[0][1];
        showWarningMessage("Warning, only 1 point when calc PCA Bounding Box!");
        return;
    }
    if (n == 2) {
        const double* p = points[0];
        const double* q = points[1];
        centre[0] = (p[0] + q[0]) / 2;
        centre[1] = (p[1] + q[1]) / 2;
        // For p = (3,4), q = (0,0): centre (1.5, 2), L = 5, axis1 = (0.6, 0.8), axis2 = (0.8,
        // -0.6), extents (5, 0).
        const double L = std::hypot(p[0] - q[0], p[1] - q[1]);
        if (L > 0) {
            axis1[0] = (p[0] - q[0]) / L;
            axis1[1] = (p[1] - q[1]) / L;
        } else {
            // Two equal points: a box of no size; any unit axis will do.
            axis1[0] = 1;
            axis1[1] = 0;
        }
        extents[0] = L;
        extents[1] = 0;
        axis2[0] = axis1[1];
        axis2[1] = -axis1[0];
    } else {
        const PrincipalAxes ax = principalAxes(points, n);
        axis1[0] = ax.dx;
        axis1[1] = ax.dy;
        axis2[0] = ax.ux;
        axis2[1] = ax.uy;
        const double mean[2] = {ax.mx, ax.my};
        const double len1 = axis1[0] * axis1[0] + axis1[1] * axis1[1];
        const double len2 = axis2[0] * axis2[0] + axis2[1] * axis2[1];
        // byX keys axis 1 on its larger component. axis2 is orthogonal to it, so its larger
        // component is the other coordinate. Both keys therefore change monotonically with the
        // projection, and their extremes are the extreme points along each axis, in either order.
        const bool byX = std::fabs(axis1[0]) > std::fabs(axis1[1]);
        // Keys along each axis: one coordinate of the orthogonal projection onto the line through
        // the mean. Ties keep the first point for the minimum and the last for the maximum.
        int iP = 0, iQ = 0, iU = 0, iV = 0;
        double minKey1 = 0, maxKey1 = 0, minKey2 = 0, maxKey2 = 0;
        for (int i = 0; i < n; ++i) {
            const double rx = points[i][0] - mean[0];
            const double ry = points[i][1] - mean[1];
            const double t1 = len1 > 0 ? (rx * axis1[0] + ry * axis1[1]) / len1 : 0;
            const double t2 = len2 > 0 ? (rx * axis2[0] + ry * axis2[1]) / len2 : 0;
            const double key1 = byX ? mean[0] + t1 * axis1[0] : mean[1] + t1 * axis1[1];
            const double key2 = byX ? mean[1] + t2 * axis2[1] : mean[0] + t2 * axis2[0];
            if (i == 0 || key1 < minKey1) {
                minKey1 = key1;
                iP = i;
            }
            if (i == 0 || key1 >= maxKey1) {
                maxKey1 = key1;
                iQ = i;
            }
            if (i == 0 || key2 < minKey2) {
                minKey2 = key2;
                iU = i;
            }
            if (i == 0 || key2 >= maxKey2) {
                maxKey2 = key2;
                iV = i;
            }
        }
        const double* P = points[iP];
        const double* Q = points[iQ];
        const double* U = points[iU];
        const double* V = points[iV];
        extents[0] = std::fabs((P[0] - Q[0]) * axis1[0] + (P[1] - Q[1]) * axis1[1]);
        extents[1] = std::fabs((U[0] - V[0]) * axis2[0] + (U[1] - V[1]) * axis2[1]);
        double c1[2], c2[2];
        // The lines through P along axis2 and through V along axis1 meet at one corner; those
        // through Q and U meet at the opposite corner. The midpoint of these two corners is the
        // box centre. The intersection fails only when the axes are parallel or zero.
        if (intersectLines(P, axis2, V, axis1, c1) && intersectLines(Q, axis2, U, axis1, c2)) {
            centre[0] = (c1[0] + c2[0]) / 2;
            centre[1] = (c1[1] + c2[1]) / 2;
        } else {
            centre[0] = mean[0];
            centre[1] = mean[1];
        }
    }
    // Only axis1 is turned; axis2 keeps its sign, so a flip changes the handedness of the pair.
    if (axis1[0] < 0) {
        axis1[0] = -axis1[0];
        axis1[1] = -axis1[1];
    }
}
