/*
 * Scalar determinant and degree-based trigonometry helpers, dense 3 x 3 and 4 x 4 matrices of
 * doubles, and a separating-axis test of a triangle against an axis-aligned box. Every setter that
 * takes a source matrix computes into a local array and copies it in last, so the source may be
 * the matrix itself. Inverses are the adjugate divided by the determinant, and the 4 x 4 adjugate
 * and determinant are built from 3 x 3 minors through det3. The float and double overlap entry
 * points share one template: nine edge-by-axis tests, three box-axis tests and finally a plane
 * test.
 */
#include "numerics/SmallMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// For rows (1, 2) and (3, 4) this gives 4 - 6 = -2.
double det2(double a, double b, double c, double d)
{
    return a * d - b * c;
}

double det3(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8)
{
    // Cofactor expansion along the first row a0, a1, a2.
    return a0 * (a4 * a8 - a5 * a7) - a1 * (a3 * a8 - a5 * a6) + a2 * (a3 * a7 - a4 * a6);
}

double sinDeg(double degrees)
{
    // kDegToRad is pi / 180, so 30 degrees becomes pi / 6 and sinDeg(30) is 0.5 up to rounding.
    return std::sin(degrees * kDegToRad);
}

double tanDeg(double degrees)
{
    return std::tan(degrees * kDegToRad);
}

int isNearZero(double x)
{
    // The test is strict: exactly 1e-6 gives 0, and so does NaN, because the comparison fails.
    return std::fabs(x) < 1e-6 ? 1 : 0;
}

// ---- Matrix3x3 ----

Matrix3x3::Matrix3x3()
{
    setIdentity();
}

void Matrix3x3::setIdentity()
{
    static const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m, id, sizeof m);
}

void Matrix3x3::setTransposed(const Matrix3x3& M)
{
    // Built in a temporary so that M may be this matrix; writing m directly would overwrite
    // entries that are still to be read.
    double t[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[3 * r + c] = M.m[3 * c + r];
    std::memcpy(m, t, sizeof m);
}

void Matrix3x3::transpose()
{
    const Matrix3x3 copy = *this;
    setTransposed(copy);
}

double Matrix3x3::determinant() const
{
    // Rule of Sarrus, in a shuffled order: three diagonal products added and three subtracted,
    // equal to the first-row cofactor expansion.
    return m[1] * m[5] * m[6] + m[4] * m[0] * m[8] + m[2] * m[3] * m[7] - m[2] * m[6] * m[4] - m[0] * m[5] * m[7] -
           m[1] * m[8] * m[3];
}

void Matrix3x3::setAdjugate(const Matrix3x3& M)
{
    const double* s = M.m;
    double t[9];
    // Each entry is the signed cofactor of the mirrored position (t[1] comes from row 1, column
    // 0), so t is the transposed cofactor matrix and M * t equals the determinant times the
    // identity.
    t[0] = s[4] * s[8] - s[5] * s[7];
    t[1] = -(s[1] * s[8] - s[2] * s[7]);
    t[2] = s[1] * s[5] - s[2] * s[4];
    t[3] = -(s[3] * s[8] - s[5] * s[6]);
    t[4] = s[0] * s[8] - s[2] * s[6];
    t[5] = -(s[0] * s[5] - s[2] * s[3]);
    t[6] = s[3] * s[7] - s[4] * s[6];
    t[7] = -(s[0] * s[7] - s[1] * s[6]);
    t[8] = s[0] * s[4] - s[1] * s[3];
    std::memcpy(m, t, sizeof m);
}

void Matrix3x3::setInverse(const Matrix3x3& M)
{
    // The determinant is taken before setAdjugate, which overwrites M when M is this matrix.
    const double det = M.determinant();
    setAdjugate(M);
    for (double& v : m)
        v /= det;
}

double Matrix3x3::trace() const
{
    return m[0] + m[4] + m[8];
}

// ---- Matrix4x4 ----

namespace {

// The 3 x 3 minor of M without row `row` and column `col` (index rule a[4i + j]).
double minor4(const double* M, int row, int col)
{
    // Collects the nine remaining entries in index order; for row 0 and column 0 these are indices
    // 5, 6, 7, 9, 10, 11, 13, 14 and 15.
    double s[9];
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == row)
            continue;
        for (int j = 0; j < 4; ++j) {
            if (j == col)
                continue;
            s[k++] = M[4 * i + j];
        }
    }
    return det3(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8]);
}

}  // namespace

Matrix4x4::Matrix4x4()
{
    setIdentity();
}

void Matrix4x4::setIdentity()
{
    // Indices 0, 5, 10 and 15 are the only multiples of 5 below 16, which is the diagonal.
    for (int i = 0; i < 16; ++i)
        a[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void Matrix4x4::setFromArray(const double v[16])
{
    std::memcpy(a, v, sizeof a);
}

void Matrix4x4::multiply(const Matrix4x4& L, const Matrix4x4& R)
{
    // The result is gathered in t, so L or R may be this matrix.
    double t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += L.a[4 * i + k] * R.a[4 * k + j];
            t[4 * i + j] = s;
        }
    std::memcpy(a, t, sizeof a);
}

Matrix4x4& Matrix4x4::operator*=(const Matrix4x4& R)
{
    // This matrix becomes the left factor, so the result is this * R in index order.
    const Matrix4x4 copy = *this;
    multiply(copy, R);
    return *this;
}

void Matrix4x4::setAxisRotation(double degrees, double x, double y, double z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    // The identity is set first, so the fourth row and column stay as identity entries; a zero
    // axis returns with the identity.
    setIdentity();
    if (len == 0)
        return;
    x /= len;
    y /= len;
    z /= len;
    const double c = std::cos(degrees * kDegToRad);
    const double s = std::sin(degrees * kDegToRad);
    const double t = 1 - c;
    // Rotation about a unit axis with c = cos, s = sin and t = 1 - c. Example: 90 degrees about
    // (0, 0, 1) gives a[0] = 0, a[1] = 1, a[4] = -1, a[5] = 0 and a[10] = 1.
    a[0] = t * x * x + c;
    a[1] = t * x * y + s * z;
    a[2] = t * x * z - s * y;
    a[4] = t * x * y - s * z;
    a[5] = t * y * y + c;
    a[6] = t * y * z + s * x;
    a[8] = t * x * z + s * y;
    a[9] = t * y * z - s * x;
    a[10] = t * z * z + c;
}

void Matrix4x4::rotate(double degrees, double x, double y, double z)
{
    Matrix4x4 r;
    // The rotation is applied on the right: this = this * r in index order.
    r.setAxisRotation(degrees, x, y, z);
    *this *= r;
}

void Matrix4x4::setEulerRotation(double ax, double ay, double az)
{
    const double cx = std::cos(ax * kDegToRad), sx = std::sin(ax * kDegToRad);
    const double cy = std::cos(ay * kDegToRad), sy = std::sin(ay * kDegToRad);
    const double cz = std::cos(az * kDegToRad), sz = std::sin(az * kDegToRad);
    // The identity supplies the fourth row and column. With all three angles zero, the nine writes
    // below also give the identity: a[0] = a[5] = a[10] = 1 and the rest 0.
    setIdentity();
    a[0] = cz * cy;
    a[1] = -sz * cy;
    a[2] = -sy;
    a[4] = sz * cx - cz * sy * sx;
    a[5] = sz * sy * sx + cx * cz;
    a[6] = -sx * cy;
    a[8] = sy * cx * cz + sz * sx;
    a[9] = sx * cz - sz * sy * cx;
    a[10] = cx * cy;
}

void Matrix4x4::setTransposed(const Matrix4x4& M)
{
    double t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[4 * i + j] = M.a[4 * j + i];
    std::memcpy(a, t, sizeof a);
}

double Matrix4x4::determinant() const
{
    // Laplace expansion along the first index row, with signs alternating from plus.
    return a[0] * minor4(a, 0, 0) - a[1] * minor4(a, 0, 1) + a[2] * minor4(a, 0, 2) - a[3] * minor4(a, 0, 3);
}

void Matrix4x4::setAdjugate(const Matrix4x4& M)
{
    double t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double sign = ((i + j) % 2 == 0) ? 1.0 : -1.0;
            // The minor's row and column are swapped, so t holds the transposed cofactors, which
            // is the adjugate.
            t[4 * i + j] = sign * minor4(M.a, j, i);
        }
    std::memcpy(a, t, sizeof a);
}

void Matrix4x4::setInverse(const Matrix4x4& M)
{
    // The determinant is taken before the adjugate, since M may be this matrix.
    const double det = M.determinant();
    setAdjugate(M);
    for (double& v : a)
        v /= det;
}

void Matrix4x4::setPerspective(double degrees, double aspect, double zNear, double zFar)
{
    // Example: 45 degrees, aspect 1 and zNear 1 give t = r = 1, so a[0] = a[5] = 1; with zFar 3,
    // a[10] = -2 and a[14] = -3.
    const double t = zNear * tanDeg(degrees);
    const double r = t * aspect;
    // memset leaves a[15] at 0, and a[11] = -1 then carries -z into the fourth coordinate.
    std::memset(a, 0, sizeof a);
    a[0] = 2 * zNear / (2 * r);
    a[5] = 2 * zNear / (2 * t);
    a[10] = -(zFar + zNear) / (zFar - zNear);
    a[11] = -1;
    a[14] = -2 * zFar * zNear / (zFar - zNear);
}

void Matrix4x4::setOrthographic(double zNear, double zFar)
{
    std::memset(a, 0, sizeof a);
    // With a[12] = a[13] = -1 as the translation, x maps to 2x - 1, so 0 goes to -1 and 1 goes to
    // 1. For zNear 0 and zFar 2, depth 0 maps to -1 and depth -2 maps to 1.
    a[0] = 2;
    a[5] = 2;
    a[10] = -2 / (zFar - zNear);
    a[12] = -1;
    a[13] = -1;
    a[14] = -(zFar + zNear) / (zFar - zNear);
    a[15] = 1;
}

// ---- triangle / box overlap ----

namespace {

template <class T>
int planeBoxOverlapT(const T normal[3], T d, const T maxBox[3])
{
    // For each axis, picks the box corner coordinate that minimises (vmin) and the one that
    // maximises (vmax) the product with the normal; for a zero component either choice gives the
    // same product.
    T vmin[3], vmax[3];
    for (int q = 0; q < 3; ++q) {
        if (normal[q] > 0) {
            vmin[q] = -maxBox[q];
            vmax[q] = maxBox[q];
        } else {
            vmin[q] = maxBox[q];
            vmax[q] = -maxBox[q];
        }
    }
    const T dmin = normal[0] * vmin[0] + normal[1] * vmin[1] + normal[2] * vmin[2] + d;
    const T dmax = normal[0] * vmax[0] + normal[1] * vmax[1] + normal[2] * vmax[2] + d;
    // The plane meets the box when its signed value changes sign between the two extreme corners.
    // Example: normal (0, 0, 1), d = -0.5 and half sizes 1 give dmin = -1.5 and dmax = 0.5, so the
    // result is 1.
    return (dmin <= 0 && dmax >= 0) ? 1 : 0;
}

template <class T>
void cross(const T u[3], const T v[3], T out[3])
{
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

template <class T>
T dot(const T u[3], const T v[3])
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

template <class T>
int triBoxOverlapT(const T c[3], const T h[3], const T tri[3][3])
{
    // Into the box's frame.
    T v[3][3];
    // Shifting the vertices puts the box centre at the origin, so every box test compares against
    // h alone.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            v[i][k] = tri[i][k] - c[k];
    T e[3][3];
    for (int k = 0; k < 3; ++k) {
        e[0][k] = v[1][k] - v[0][k];
        e[1][k] = v[2][k] - v[1][k];
        e[2][k] = v[0][k] - v[2][k];
    }
    // Nine axes: each coordinate axis crossed with each edge.
    for (int ei = 0; ei < 3; ++ei) {
        for (int ax = 0; ax < 3; ++ax) {
            T unit[3] = {0, 0, 0};
            unit[ax] = 1;
            T axis[3];
            // An edge parallel to the coordinate axis gives a zero axis; then all three
            // projections and rad are 0, and this axis never separates.
            cross(unit, e[ei], axis);
            const T p0 = dot(axis, v[0]);
            const T p1 = dot(axis, v[1]);
            const T p2 = dot(axis, v[2]);
            const T lo = std::min(p0, std::min(p1, p2));
            const T hi = std::max(p0, std::max(p1, p2));
            // rad is the box's half extent projected on the axis: each half size times the
            // magnitude of the matching axis component.
            const T rad = h[0] * std::fabs(axis[0]) + h[1] * std::fabs(axis[1]) + h[2] * std::fabs(axis[2]);
            if (lo > rad || hi < -rad)
                return 0;
        }
    }
    // The box's own axes: the triangle's extent against the half sizes.
    for (int k = 0; k < 3; ++k) {
        const T lo = std::min(v[0][k], std::min(v[1][k], v[2][k]));
        const T hi = std::max(v[0][k], std::max(v[1][k], v[2][k]));
        // The shapes are separated when the triangle's range along axis k lies wholly outside
        // [-h[k], h[k]].
        if (lo > h[k] || hi < -h[k])
            return 0;
    }
    // The triangle's plane.
    T normal[3];
    cross(e[0], e[1], normal);
    // d makes normal . v + d zero at every vertex. A degenerate triangle has a zero normal, so
    // dmin = dmax = 0 and the plane test returns 1.
    const T d = -dot(normal, v[0]);
    return planeBoxOverlapT(normal, d, h);
}

}  // namespace

int planeBoxOverlap(const double normal[3], double d, const double maxBox[3])
{
    return planeBoxOverlapT(normal, d, maxBox);
}

int planeBoxOverlap(const float normal[3], float d, const float maxBox[3])
{
    return planeBoxOverlapT(normal, d, maxBox);
}

int triBoxOverlap(const double boxCenter[3], const double boxHalfSize[3], const double triVerts[3][3])
{
    return triBoxOverlapT(boxCenter, boxHalfSize, triVerts);
}

int triBoxOverlap(const float boxCenter[3], const float boxHalfSize[3], const float triVerts[3][3])
{
    return triBoxOverlapT(boxCenter, boxHalfSize, triVerts);
}

int triBoxOverlap(const double boxCenter[3], const double boxHalfSize[3], const Matrix3x3& triRows)
{
    // Each row of triRows is one vertex.
    const double t[3][3] = {{triRows.m[0], triRows.m[1], triRows.m[2]},
                            {triRows.m[3], triRows.m[4], triRows.m[5]},
                            {triRows.m[6], triRows.m[7], triRows.m[8]}};
    return triBoxOverlapT(boxCenter, boxHalfSize, t);
}
