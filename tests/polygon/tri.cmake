# Triangulation of regions, tessellation for OpenGL and the 2D interpolating spline.
qm_test(test_polygon_tri LABEL core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SplineTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TessellationTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/TriangulationTest.cpp
  DEPS qm_polygon Qt6::Gui)

# The display list compiled in a real OpenGL context (under Xvfb).
qm_test(test_polygon_tess_gl LABEL gl
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TessellationGLTest.cpp
  DEPS qm_polygon Qt6::Gui Qt6::OpenGL OpenGL::GL)
