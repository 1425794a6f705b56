# Line analyses: statistics, pair matrices, overlap zones, pair tests, merging, the hierarchy,
# grouping, attraction and the spanning-tree utilities.
qm_test(test_linedrawing_analysis LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnalysisTestUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/SpanningTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LineStatsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PairMatrixTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OverlapZoneTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PairTestsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MergeHierarchyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupingAttractionTest.cpp
  DEPS qm_linedrawing qm_platform_testing)
