# PolygonTransformTest.cpp has its own kPi: compiled on its own.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/PolygonTransformTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
qm_test(test_polygon_model LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PointTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonModelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonRecordTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonCloneTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonPickTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonTransformTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonEditTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonMeasureTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Polygon3DTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExactMirrorTest.cpp
  DEPS qm_polygon)
