#pragma once
// Process-wide settings of the numerical code. resetNumericsGlobals() restores every default.

// Statistics output of the sparse direct solvers: 0 prints nothing (the library's own messages
// included); the program never changes it.
extern int g_sparseSolverMessageLevel;

// Worker threads the numerical libraries may use inside a factorisation, solve or
// eigen-decomposition: OpenBLAS's threads and the OpenMP regions of CHOLMOD. 1 was measured
// fastest for the program's systems (10k to 300k unknowns, bench/numerics): with one thread per
// core a 100k-unknown least-squares factorisation took 50 s instead of 0.8 s, and with 2 or 4
// threads it was no faster than with 1 and far less steady. 0 or less asks for one thread per core.
extern int g_blasThreadCount;
constexpr int kDefaultBlasThreadCount = 1;

void resetNumericsGlobals();

// Applies g_blasThreadCount to the BLAS and OpenMP runtimes when it differs from what was last applied.
// Called by every entry point that runs BLAS code; cheap when nothing changed.
void applyBlasThreadPolicy();
// The thread count now in force in the BLAS library (0 when the library offers no such query),
// and a short text naming the policy, for logs and benchmarks.
int blasThreadsInForce();
const char* blasThreadPolicyName();
