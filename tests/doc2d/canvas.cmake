# The synthesis canvas and the synthesis tools of the 2D view (offscreen Qt platform).
qm_test(test_doc2d_canvas LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SynthesisCanvasTest.cpp
  DEPS qm_doc2d qm_synthesis Qt6::Test)
