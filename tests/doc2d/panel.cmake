# The "Polygon and Region" panel through its real dialog on the offscreen platform.
qm_test(test_doc2d_panel LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelFrameTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelLinesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelSynthesisTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelGeometryTest.cpp
  DEPS qm_doc2d Qt6::Test)
