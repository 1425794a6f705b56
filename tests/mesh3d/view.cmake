# The 3D view's arithmetic: trackball, cameras, picking, camera and projection files (no display).
qm_test(test_mesh3d_viewmath LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MeshTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewMathTest.cpp
  DEPS qm_mesh3d)
# The 3D view on a real OpenGL canvas (Xvfb).
qm_test(test_mesh3d_view_gl LABEL gl SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GLWidgetMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GLViewTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mesh3DViewGLTest.cpp
  DEPS qm_mesh3d Qt6::Test)
# Fit, zoom, picks and the drawing aids at every mesh size, window size and projection (Xvfb).
qm_test(test_mesh3d_view_scale_gl LABEL gl SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GLWidgetMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GLViewTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewScaleGLTest.cpp
  DEPS qm_mesh3d Qt6::Test)
