#pragma once
// Small dense matrices of doubles for the 3D code, a few scalar helpers on angles in degrees, and
// the separating-axis overlap test of a triangle against an axis-aligned box.
//
// Point arguments are templates over any type with x, y and z members (the geometry code's
// Point3D), so that this layer needs none of the geometry headers.

constexpr double kDegToRad = 0.017453292519943295;

double det2(double a, double b, double c, double d);
// Determinant of a row-major 3 x 3 matrix given as nine scalars.
double det3(double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8);
double sinDeg(double degrees);
double tanDeg(double degrees);
// 1 when |x| < 1e-6, else 0.
int isNearZero(double x);

struct Matrix2x2 {
    double q[4] = {1, 0, 0, 1};  // row-major
    double determinant() const { return q[0] * q[3] - q[1] * q[2]; }
};

// m[3r + c] is row r, column c. A new matrix is the identity.
class Matrix3x3 {
public:
    Matrix3x3();
    double& operator[](int i) { return m[i]; }
    double operator[](int i) const { return m[i]; }

    void setIdentity();
    void setTransposed(const Matrix3x3& M);
    void transpose();
    double determinant() const;
    void setAdjugate(const Matrix3x3& M);
    // Adjugate over determinant; a singular M gives infinite or not-a-number elements.
    void setInverse(const Matrix3x3& M);
    double trace() const;

    template <class P>
    P transformPoint(const P& p) const
    {
        P r = p;
        r.x = m[0] * p.x + m[1] * p.y + m[2] * p.z;
        r.y = m[3] * p.x + m[4] * p.y + m[5] * p.z;
        r.z = m[6] * p.x + m[7] * p.y + m[8] * p.z;
        return r;
    }

    double m[9];
};

// Sixteen doubles in the order OpenGL's matrix functions take them (a[4j + i] is row i, column j
// of the OpenGL matrix). Products and transposes are defined on the indices: a[4i + j].
// A new matrix is the identity.
class Matrix4x4 {
public:
    Matrix4x4();
    double& operator[](int i) { return a[i]; }
    double operator[](int i) const { return a[i]; }

    void setIdentity();
    void setFromArray(const double v[16]);
    // this[4i + j] = sum_k L[4i + k] * R[4k + j]; this may be L or R.
    void multiply(const Matrix4x4& L, const Matrix4x4& R);
    Matrix4x4& operator*=(const Matrix4x4& R);
    // Rotation by `degrees` about (x, y, z), normalised; the identity for a zero axis.
    void setAxisRotation(double degrees, double x, double y, double z);
    void rotate(double degrees, double x, double y, double z);
    template <class P>
    void rotate(double degrees, const P& axis)
    {
        rotate(degrees, axis.x, axis.y, axis.z);
    }
    void setEulerRotation(double ax, double ay, double az);
    void setTransposed(const Matrix4x4& M);
    double determinant() const;
    void setAdjugate(const Matrix4x4& M);
    // Adjugate over determinant; a singular M gives infinite or not-a-number elements.
    void setInverse(const Matrix4x4& M);
    // Symmetric frustum with t = near * tan(angle) (the whole angle) and r = t * aspect.
    void setPerspective(double degrees, double aspect, double zNear, double zFar);
    // Maps [0, 1] x [0, 1] onto [-1, 1] x [-1, 1] with the given depth range.
    void setOrthographic(double zNear, double zFar);

    double a[16];
};

// Triangle / axis-aligned box overlap (separating axes): 1 on overlap, 0 otherwise.
int planeBoxOverlap(const double normal[3], double d, const double maxBox[3]);
int triBoxOverlap(const double boxCenter[3], const double boxHalfSize[3], const double triVerts[3][3]);
int triBoxOverlap(const double boxCenter[3], const double boxHalfSize[3], const Matrix3x3& triRows);
int planeBoxOverlap(const float normal[3], float d, const float maxBox[3]);
int triBoxOverlap(const float boxCenter[3], const float boxHalfSize[3], const float triVerts[3][3]);

template <class P>
int triBoxOverlap(const P& boxCenter, const P& boxHalfSize, const P& v0, const P& v1, const P& v2)
{
    const double c[3] = {boxCenter.x, boxCenter.y, boxCenter.z};
    const double h[3] = {boxHalfSize.x, boxHalfSize.y, boxHalfSize.z};
    const double t[3][3] = {{v0.x, v0.y, v0.z}, {v1.x, v1.y, v1.z}, {v2.x, v2.y, v2.z}};
    return triBoxOverlap(c, h, t);
}
