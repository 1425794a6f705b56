# "Init synthesis": cages, pieces and handles of whole shapes, the piece analysis and the merge costs.
qm_test(test_synthesis_init LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SynthesisTestUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/InitSynthesisTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MergeCostTest.cpp
  DEPS qm_synthesis qm_platform_testing)
