# The parameterization, the harmonic field and the option form's files (no display).
qm_test(test_mesh3d_tools LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MeshTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshToolsTest.cpp
  DEPS qm_mesh3d)
