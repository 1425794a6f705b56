# "output" of a large result right after a graph drag, against the same write of a result that
# is already assembled.
add_executable(bench_synthesis_output ${CMAKE_CURRENT_LIST_DIR}/OutputBench.cpp)
target_link_libraries(bench_synthesis_output PRIVATE qm_synthesis benchmark::benchmark)
