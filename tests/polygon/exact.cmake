qm_test(test_polygon_exact LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ExactRegionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExactSliceTest.cpp
  DEPS qm_polygon qm_platform_testing)
qm_test(test_polygon_deform LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DeformTest.cpp
  DEPS qm_polygon qm_platform_testing)
