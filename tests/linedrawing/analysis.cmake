# Line analyses: statistics, pair matrices, overlap zones, pair tests, merging, the hierarchy,
# grouping, attraction and the spanning-tree utilities.
qm_test(test_linedrawing_analysis LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SpanningTreeTest.cpp
  DEPS qm_linedrawing)
