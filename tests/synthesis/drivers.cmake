# The cage synthesis drivers end to end: fixtures loaded, initialised, dragged and re-synthesized;
# the assembled result, its regions and the result files.
qm_test(test_synthesis_drivers LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SynthesisTestUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/AllocationFailure.h
  ${CMAKE_CURRENT_LIST_DIR}/AllocationFailure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DriversTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelfReproductionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StepBoundTest.cpp
  DEPS qm_synthesis qm_platform_testing)
