# The mesh core: the mesh class, its readers and writers (no display).
qm_test(test_mesh_core LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MeshTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshClassTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshReaderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshWriterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshMalformedTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshBuildTest.cpp
  DEPS qm_mesh)
