# Every command of a 2D window over work no file holds (offscreen Qt platform).
qm_test(test_kept_work LABEL gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EveryCommandKeepsWorkTest.cpp
  DEPS qm_app Qt6::Test)
