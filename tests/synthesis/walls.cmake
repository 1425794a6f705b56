# Walls along a space curve: the plain data built along mock curves (no display), and the display
# lists compiled from it in a real OpenGL context (under Xvfb).
qm_test(test_synthesis_walls LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SynthesisTestUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/WallsTestUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/WallsTest.cpp
  DEPS qm_synthesis qm_platform_testing)

qm_test(test_synthesis_walls_gl LABEL gl SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WallsTestUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/WallsGLTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/curves/CurveGLFixture.cpp
  DEPS qm_synthesis qm_platform_testing Qt6::Gui Qt6::OpenGL OpenGL::GL)
