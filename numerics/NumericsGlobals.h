#pragma once
// Process-wide settings of the numerical code. resetNumericsGlobals() restores every default.

// Statistics output of the sparse direct solvers: 0 prints nothing (the library's own messages
// included); the program never changes it.
extern int g_sparseSolverMessageLevel;

// Worker threads the numerical libraries may use inside a factorisation, solve or
// eigen-decomposition: OpenBLAS's threads and the OpenMP regions of CHOLMOD. 1 was measured
// fastest for the program's systems (10k to 300k unknowns, bench/numerics) on these shared 8-core
// machines: a 10k-unknown least-squares solve took 38 ms with 1 thread and 12 to 25 s with 2, 4
// or 8; a 100k-unknown one 0.8 s with 1 thread and 50 s with 8. 0 or less asks for one thread per
// core.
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
