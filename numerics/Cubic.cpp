/*
 * Solves a*x^3 + b*x^2 + c*x + d = 0 by forming the discriminants A, B, C and delta = B^2 - 4AC
 * from the coefficients, then choosing one closed form by the sign of delta and whether A is zero.
 * Each branch appends real roots with a zero imaginary part; only the delta > 0 branch gives a
 * complex pair.
 */
#include "numerics/Cubic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void solveCubic(double a, double b, double c, double d, std::vector<std::complex<double>>& roots, bool verbose)
{
    roots.clear();
    if (a == 0) {
        std::fprintf(stderr, "cubic coefficiency is zero!\n");
        return;
    }
    const double A = b * b - 3 * a * c;
    const double B = b * c - 9 * a * d;
    const double C = c * c - 3 * b * d;
    const double delta = B * B - 4 * A * C;
    auto tag = [verbose](const char* t) {
        if (verbose)
            std::fputs(t, stderr);
    };

    if (delta == 0 && A == 0) {
        tag("=0.1");
        // A = B = 0: all three roots equal -b/(3a). For example, (x-2)^3 has a = 1 and b = -6,
        // which gives the root 2.
        roots.emplace_back(-b / (3 * a), 0.0);
    } else if (delta == 0) {
        tag("=0.2");
        // For (x-1)^2 (x-2), a=1, b=-4, c=5, d=-2 give A=1, B=-2, C=1 and delta=0. The simple root
        // B/A - b/a = 2 is added first, then the double root -B/(2A) = 1.
        roots.emplace_back(B / A - b / a, 0.0);
        roots.emplace_back(-B / (2 * A), 0.0);
    } else if (delta > 0) {
        tag(">0");
        const double sq = std::sqrt(delta);
        const double Y1 = A * b + 1.5 * a * (-B + sq);
        const double Y2 = A * b + 1.5 * a * (-B - sq);
        const double k1 = std::cbrt(Y1);
        const double k2 = std::cbrt(Y2);
        const double re = ((k1 + k2) / 2 - b) / (3 * a);
        const double im = (k1 - k2) * (std::sqrt(3.0) / 2) / (3 * a);
        roots.emplace_back((-b - (k1 + k2)) / (3 * a), 0.0);
        roots.emplace_back(re, im);
        roots.emplace_back(re, -im);
    } else {
        tag("<0");
        // Delta < 0 implies A > 0 in exact arithmetic; rounding near a double or triple root can
        // push T just outside [-1, 1] (or A to zero), where acos would give not-a-number.
        const double sqrtA = A > 0 ? std::sqrt(A) : 0.0;
        double T = 1.0;
        if (A > 0)
            T = (2 * A * b - 3 * a * B) / (2 * std::sqrt(A * A * A));
        if (!(T >= -1.0))
            T = -1.0;
        if (!(T <= 1.0))
            T = 1.0;
        const double theta = std::acos(T);
        const double ct = std::cos(theta / 3);
        const double st = std::sin(theta / 3);
        const double s3 = std::sqrt(3.0);
        // For x^3 - 6x^2 + 11x - 6: A=3, B=-12, delta=-12, T=0 and theta/3 = pi/6. The three roots
        // come out in the order 1, 3, 2.
        roots.emplace_back((-b - 2 * sqrtA * ct) / (3 * a), 0.0);
        roots.emplace_back((sqrtA * (ct + s3 * st) - b) / (3 * a), 0.0);
        roots.emplace_back((sqrtA * (ct - s3 * st) - b) / (3 * a), 0.0);
    }
}
