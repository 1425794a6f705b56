# The cage solvers on topology fixtures: the table, group merging and backtracking; the cyclic
# solver, the search graph and the shortest path (checked against Boost Graph's Dijkstra).
qm_test(test_dp_table LABEL core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DPTableTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/DPMergeTest.cpp
  DEPS qm_synthesis)
qm_test(test_dp_search LABEL core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DPSearchTest.cpp
  DEPS qm_synthesis)
