# "Init synthesis" against the vertex count, with the share of the exact geometry.
add_executable(bench_synthesis_init ${CMAKE_CURRENT_LIST_DIR}/InitBench.cpp)
target_link_libraries(bench_synthesis_init PRIVATE qm_synthesis benchmark::benchmark)
