# Triangulation of regions, tessellation for OpenGL and the 2D interpolating spline.
qm_test(test_polygon_tri LABEL core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SplineTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TessellationTest.cpp
  DEPS qm_polygon Qt6::Gui)
