# Every polygon operation on shapes without length (no vertex, one vertex, coinciding vertices).
qm_test(test_polygon_degenerate LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DegenerateInputTest.cpp
  DEPS qm_polygon qm_gdi)
