# The 3D view's arithmetic: trackball, cameras, picking, camera and projection files (no display).
qm_test(test_mesh3d_viewmath LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MeshTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewMathTest.cpp
  DEPS qm_mesh3d)
