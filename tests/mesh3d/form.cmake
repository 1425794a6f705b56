# The 3D option form and the parameterization dialog as widgets (offscreen platform).
qm_test(test_mesh3d_form LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MeshTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionFormTest.cpp
  DEPS qm_mesh3d Qt6::Test)
