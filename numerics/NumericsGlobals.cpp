#include "numerics/NumericsGlobals.h"

#include <mutex>
#include <thread>

#include <omp.h>

// OpenBLAS's thread controls. Declared weak so that the program still links and runs against a
// BLAS that lacks them (the reference BLAS is single-threaded anyway).
extern "C" {
void openblas_set_num_threads(int num_threads) __attribute__((weak));
int openblas_get_num_threads(void) __attribute__((weak));
}

int g_sparseSolverMessageLevel = 0;
int g_blasThreadCount = kDefaultBlasThreadCount;

namespace {
std::mutex g_blasMutex;
bool g_blasApplied = false;
int g_blasAppliedCount = 0;
}  // namespace

void resetNumericsGlobals()
{
    g_sparseSolverMessageLevel = 0;
    g_blasThreadCount = kDefaultBlasThreadCount;
}

void applyBlasThreadPolicy()
{
    std::lock_guard<std::mutex> lock(g_blasMutex);
    int wanted = g_blasThreadCount;
    if (wanted <= 0)
        wanted = static_cast<int>(std::thread::hardware_concurrency());
    if (wanted <= 0)
        wanted = 1;
    if (g_blasApplied && wanted == g_blasAppliedCount)
        return;
    if (openblas_set_num_threads)
        openblas_set_num_threads(wanted);
    // CHOLMOD's supernodal code opens OpenMP regions with a fixed thread count of its own; with one
    // thread wanted they are made inactive altogether (one region per supernode, each waking idle
    // threads, cost 30 to 50 times the single-threaded time on a loaded machine).
    omp_set_max_active_levels(wanted > 1 ? 1 : 0);
    omp_set_num_threads(wanted);
    g_blasApplied = true;
    g_blasAppliedCount = wanted;
}

int blasThreadsInForce()
{
    return openblas_get_num_threads ? openblas_get_num_threads() : 0;
}

const char* blasThreadPolicyName()
{
    if (!openblas_set_num_threads)
        return "BLAS without thread control";
    return g_blasThreadCount > 0 ? "fixed BLAS thread count (g_blasThreadCount)" : "one BLAS thread per core";
}
