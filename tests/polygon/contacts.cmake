# Where the edges of rings and strokes meet (the check of result files and of shapes read).
qm_test(test_polygon_contacts LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EdgeContactsTest.cpp
  DEPS qm_polygon)
# CGAL's arrangement iterators cast list sentinels before use (the validation of regions the test
# compares with builds arrangements): UBSan's vptr check reports those casts.
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/EdgeContactsTest.cpp APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=vptr)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/EdgeContactsTest.cpp PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
