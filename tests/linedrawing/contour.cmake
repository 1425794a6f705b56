# Junctions, relinking, closed contours by minimum-ratio cycles, trace lines and the drawing of
# the line set.
qm_test(test_ratio_cycle LABEL core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RatioCycleTest.cpp
  DEPS qm_linedrawing)
qm_test(test_contour_graph LABEL core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ContourGraphTest.cpp
  DEPS qm_linedrawing)
qm_test(test_junctions LABEL core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/JunctionTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ContourSetTest.cpp
  DEPS qm_linedrawing qm_platform_testing)
# Renders into QImages; has its own main with a QGuiApplication.
qm_test(test_lineset_render LABEL gui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LineSetRenderTest.cpp
  DEPS qm_linedrawing qm_platform_testing)
