# Junctions, relinking, closed contours by minimum-ratio cycles, trace lines and the drawing of
# the line set.
qm_test(test_ratio_cycle LABEL core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RatioCycleTest.cpp
  DEPS qm_linedrawing)
qm_test(test_contour_graph LABEL core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ContourGraphTest.cpp
  DEPS qm_linedrawing)
