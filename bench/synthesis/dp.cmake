# The cage solvers: table solves against T, C, the repetition weight and the hole bound, and the
# incremental repetition penalty against the direct formula.
add_executable(bench_dp_solvers ${CMAKE_CURRENT_SOURCE_DIR}/DPBench.cpp)
target_link_libraries(bench_dp_solvers PRIVATE qm_synthesis benchmark::benchmark)
