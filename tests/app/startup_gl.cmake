# The files read when a window opens, broken, with the program started on a mesh in a real OpenGL
# window (Xvfb).
qm_test(test_startup_files_gl LABEL gl SOURCES
  ${PROJECT_SOURCE_DIR}/tests/mesh3d/GLWidgetMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartUpFilesGLTest.cpp
  DEPS qm_app Qt6::Test)
