#include "mesh3d/core/PixelScale.h"

#include <cmath>
#include <limits>

PixelScale PixelScale::fromMatrices(const double mv[16], const double p[16], int viewportHeight)
{
    // A model offset parallel to the screen moves the clip y by p[5] x zoom x offset, and the
    // window y by half the height of that over the clip w; w is the fourth row of p x mv.
    const double zoom = std::sqrt(mv[0] * mv[0] + mv[1] * mv[1] + mv[2] * mv[2]);
    PixelScale s;
    const double k = zoom * p[5] * viewportHeight;
    if (!(std::fabs(k) > 0.0) || !std::isfinite(k)) {
        s.offset = 0.0;  // nothing can be measured
        return s;
    }
    const double f = 2.0 / std::fabs(k);
    for (int j = 0; j < 4; ++j) {
        double w = 0.0;
        for (int i = 0; i < 4; ++i)
            w += p[4 * i + 3] * mv[4 * j + i];
        if (j < 3)
            s.gradient[j] = f * w;
        else
            s.offset = f * w;
    }
    return s;
}

double rayDistance2(const Vec3& P, const Vec3& O, const Vec3& d, const PixelScale* pixels, double& depth)
{
    const Vec3 e = {P[0] - O[0], P[1] - O[1], P[2] - O[2]};
    depth = e[0] * d[0] + e[1] * d[1] + e[2] * d[2];
    double unit = 1.0;
    if (pixels) {
        unit = pixels->at(P);
        if (!(unit > 0.0))
            return std::numeric_limits<double>::infinity();
        // In perspective the ray point at P's eye depth: there the pixel spans as much as at P.
        const double along = pixels->gradient[0] * d[0] + pixels->gradient[1] * d[1] + pixels->gradient[2] * d[2];
        if (std::fabs(along) > 1e-12 * std::fabs(unit))
            depth = (unit - pixels->at(O)) / along;
    }
    const Vec3 off = {e[0] - depth * d[0], e[1] - depth * d[1], e[2] - depth * d[2]};
    return (off[0] * off[0] + off[1] * off[1] + off[2] * off[2]) / (unit * unit);
}

bool inPickPrism(const Vec3& P, const Vec3& A, Vec3 e1, Vec3 e2, Vec3 e3)
{
    auto length = [](const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    auto unit = [&length](Vec3& v) {
        const double len = length(v);
        if (len > 0.0 && std::isfinite(len))
            v = {v[0] / len, v[1] / len, v[2] / len};
    };
    const double L1 = length(e1), L2 = length(e2);
    unit(e1);
    unit(e2);
    unit(e3);
    const Vec3 e = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
    auto dot = [](const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double a = dot(e, e1), b = dot(e, e2), c = dot(e, e3);
    return a > 0.0 && b > 0.0 && c > 0.0 && std::fabs(a) <= L1 && std::fabs(b) <= L2;
}
