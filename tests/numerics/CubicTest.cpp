/*
 * Exercises solveCubic, which fills a vector with the roots of a x^3 + b x^2 + c x + d and, when
 * its last argument is true, writes a short tag to stderr naming the case it took. The table test
 * pins both the tag and the exact order of the roots for each case. The second test checks that
 * nothing is printed when not verbose and that a zero leading coefficient empties the output. The
 * last test feeds thousands of near-double-root cubics and checks that the roots are finite and
 * the first one nearly solves the equation.
 */
#include "numerics/Cubic.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "tests/common/TestUtil.h"

namespace {

using Roots = std::vector<std::complex<double>>;

// Roots are compared index by index, so order matters: (x-1)(x-2)(x-3) must come back as 1, 3, 2,
// not sorted. Each tag must match stderr exactly, so any extra output, even a newline, fails the
// case.
TEST(SolveCubic, CasesInTheirOrder)
{
    struct Case {
        double a, b, c, d;
        const char* tag;
        Roots want;
    };
    const Case cases[] = {
        {1, -6, 11, -6, "<0", {{1, 0}, {3, 0}, {2, 0}}},
        {2, -4, -22, 24, "<0", {{-3, 0}, {4, 0}, {1, 0}}},
        {1, 0, 0, 0, "=0.1", {{0, 0}}},
        {1, -3, 3, -1, "=0.1", {{1, 0}}},
        {1, 0, -3, 2, "=0.2", {{-2, 0}, {1, 0}}},
        {1, 0, 1, 1, ">0", {{-0.6823278038, 0}, {0.3411639019, 1.1615414000}, {0.3411639019, -1.1615414000}}},
    };
    for (const Case& c : cases) {
        // Seeded with a junk root so the size check proves solveCubic replaces the contents
        // instead of appending to them.
        Roots roots{{99, 99}};
        qmtest::StderrCapture err;
        solveCubic(c.a, c.b, c.c, c.d, roots, true);
        EXPECT_EQ(err.take(), c.tag) << c.a << " " << c.b << " " << c.c << " " << c.d;
        ASSERT_EQ(roots.size(), c.want.size()) << c.a << " " << c.b << " " << c.c << " " << c.d;
        for (size_t i = 0; i < roots.size(); ++i) {
            EXPECT_NEAR(roots[i].real(), c.want[i].real(), 1e-9) << c.b << " root " << i;
            EXPECT_NEAR(roots[i].imag(), c.want[i].imag(), 1e-9) << c.b << " root " << i;
        }
    }
}

TEST(SolveCubic, QuietWithoutVerboseAndRefusesZeroLeadingCoefficient)
{
    // The vector is non-empty before the zero-leading-coefficient call, so the emptiness check
    // shows that call clears it.
    Roots roots{{1, 1}};
    qmtest::StderrCapture quiet;
    solveCubic(1, -6, 11, -6, roots, false);
    EXPECT_EQ(quiet.take(), "");

    qmtest::StderrCapture err;
    solveCubic(0, 1, 2, 3, roots, true);
    EXPECT_EQ(err.take(), "cubic coefficiency is zero!\n");
    EXPECT_TRUE(roots.empty());
}

TEST(SolveCubic, NearDoubleRootsGiveFiniteAccurateRoots)
{
    // a (x - r)^2 (x - s) with r perturbed slightly: rounding puts the case on the edge where
    // the arccos argument leaves [-1, 1].
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> coef(-100, 100);
    std::uniform_real_distribution<double> tiny(-1e-6, 1e-6);
    for (int trial = 0; trial < 20000; ++trial) {
        // r and s lie in [-10, 10) and r2 sits within 1e-6 of r, so two of the three roots nearly
        // coincide.
        const double a = coef(gen), r = coef(gen) / 10, s = coef(gen) / 10, r2 = r + tiny(gen);
        // a (x - r)(x - r2)(x - s)
        const double b = -a * (r + r2 + s);
        const double c = a * (r * r2 + r * s + r2 * s);
        const double d = -a * r * r2 * s;
        Roots roots;
        // The verbose argument is left at its default here, so nothing is captured.
        solveCubic(a, b, c, d, roots);
        ASSERT_FALSE(roots.empty());
        for (const auto& z : roots) {
            ASSERT_TRUE(std::isfinite(z.real()) && std::isfinite(z.imag())) << a << " " << b << " " << c << " " << d;
        }
        // Only the first root is checked against the polynomial. The bound scales with
        // |a|(1+|m|)^3; for a = 1 and m = 2 the scale is 27, allowing a residual just under
        // 2.7e-5.
        const double m = roots[0].real();
        const double residual = std::fabs(((a * m + b) * m + c) * m + d);
        const double scale = std::fabs(a) * (1 + std::fabs(m)) * (1 + std::fabs(m)) * (1 + std::fabs(m));
        EXPECT_LT(residual, 1e-6 * scale) << a << " " << b << " " << c << " " << d;
    }
}

}  // namespace
