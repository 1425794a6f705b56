# The 3D document's mesh loading and saving (offscreen platform).
qm_test(test_mesh3d_doc LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mesh3DDocTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshTestUtil.cpp
  DEPS qm_mesh3d)
