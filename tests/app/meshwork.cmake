# The work of a 3D window kept through every command (offscreen Qt platform).
qm_test(test_mesh_window_work LABEL gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshReplaceQuestionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshWindowSweepTest.cpp
  DEPS qm_app Qt6::Test)
