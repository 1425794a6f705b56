qm_test(test_pseudocolor LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PseudoColorTest.cpp
  DEPS qm_support)
