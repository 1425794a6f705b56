# The platform's widget layer and the application shell (offscreen Qt platform).
qm_test(test_platform_qt LABEL gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformQtTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AppSettingsTest.cpp
  DEPS qm_platform_qt qm_support Qt6::Test)
qm_test(test_shell LABEL gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CloseQuestionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReplaceQuestionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsFileTest.cpp
  DEPS qm_app Qt6::Test)
# One key, one command: keys as the window system sends them through the running program.
qm_test(test_key_once LABEL gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyOnceTest.cpp
  DEPS qm_app Qt6::Test)
