# The line set's own replacements of its synthesis model, asked about by the 2D document.
qm_test(test_doc2d_guards LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModelReplaceGuardTest.cpp
  DEPS qm_doc2d qm_synthesis Qt6::Test)
