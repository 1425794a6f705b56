qm_test(test_lineset LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/LineSetTestUtil.h
  ${CMAKE_CURRENT_LIST_DIR}/LineSetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LineSetFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LineSetAllocatorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LineSetRasterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelectionBoxTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeDefectsTest.cpp
  DEPS qm_linedrawing qm_platform_testing)
