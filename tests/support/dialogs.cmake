# Paths, file dialogs, message boxes and stopwatches (support), and the Qt seam they run on.
qm_test(test_support_dialogs LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PathsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileDialogsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessagesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileStreamLocaleTest.cpp
  DEPS qm_support)

qm_test(test_support_stopwatch LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/StopwatchTest.cpp
  DEPS qm_support)

# Has its own main with a QApplication.
qm_test(test_platform_qt_seam LABEL gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QtSeamTest.cpp
  DEPS qm_platform_qt)
