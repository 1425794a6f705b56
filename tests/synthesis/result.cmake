# The road from a synthesized chain to what is drawn and written: open strokes through the
# assembly, the regions, the result file and the walls; the refusals of "output"; the chain laid
# along a guide curve.
qm_test(test_synthesis_result LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SynthesisTestUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/WallsTestUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/ResultRoadTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultCrossingsTest.cpp
  DEPS qm_synthesis qm_platform_testing)
