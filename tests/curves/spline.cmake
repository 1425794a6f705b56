# The curve interface, its globals and the Bézier spline (no display).
qm_test(test_curves_spline LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BezierSplineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BezierFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveGlobalsTest.cpp
  DEPS qm_curves)

# Drawing of the Bézier spline in a real OpenGL context (under Xvfb).
qm_test(test_curves_spline_gl LABEL gl SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BezierDrawTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveGLFixture.cpp
  DEPS qm_curves Qt6::Gui Qt6::OpenGL OpenGL::GL)
