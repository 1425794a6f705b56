#pragma once
// Roots of a*x^3 + b*x^2 + c*x + d = 0 in closed form (Shengjin's discriminants).
#include <complex>
#include <vector>

// Empties `roots`, then fills it with one entry (triple root), two (simple root, then the double
// root once), or three (the real root and a complex pair, or three real roots). A zero `a` is
// reported on stderr and gives no roots. `verbose` writes the case tag ("=0.1", "=0.2", ">0",
// "<0") on stderr.
void solveCubic(double a, double b, double c, double d, std::vector<std::complex<double>>& roots, bool verbose = false);
