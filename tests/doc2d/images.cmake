# Images in 2D windows, picked image points, warp pairs, screen shots, recorded results and the
# 2D option form (offscreen Qt platform).
# ImageViewTest.cpp has its own fixture(): compiled on its own.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ImageViewTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
qm_test(test_doc2d_images LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageResizeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageFilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageViewTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordResultsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionForm2dTest.cpp
  DEPS qm_doc2d Qt6::Test)
