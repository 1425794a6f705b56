# "Init synthesis" of a large outline as the panel runs it (strip analysis, then the
# initialisation at the strip positions), 10,000 against 100,000 vertices.
add_executable(bench_synthesis_large_init ${CMAKE_CURRENT_LIST_DIR}/LargeInitBench.cpp)
target_link_libraries(bench_synthesis_large_init PRIVATE qm_synthesis benchmark::benchmark)
