# One interactive step of the graph drag (move node 1, re-synthesize every cage) against the
# vertex count, the slice count and the target's step count.
add_executable(bench_synthesis_drivers ${CMAKE_CURRENT_LIST_DIR}/DriversBench.cpp)
target_link_libraries(bench_synthesis_drivers PRIVATE qm_synthesis benchmark::benchmark)

# One drag step at the accepted "#Slice:" limit, at several drag lengths: time and peak memory.
add_executable(bench_synthesis_steplimit ${CMAKE_CURRENT_LIST_DIR}/StepLimitMeasure.cpp)
target_link_libraries(bench_synthesis_steplimit PRIVATE qm_synthesis)
