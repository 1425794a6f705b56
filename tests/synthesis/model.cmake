# The synthesis model: parameters and script, strip decomposition, pieces, articulated graph and
# the per-set synthesis contexts.
qm_test(test_synthesis_model LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SynthesisTestUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/ParameterScriptTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StripDecompositionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PieceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArticulatedGraphTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SynthesisContextTest.cpp
  DEPS qm_synthesis qm_platform_testing)
