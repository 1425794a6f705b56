# Minimum-weight perfect matching, checked against an exact search and against LEMON.
find_path(LEMON_INCLUDE_DIR lemon/matching.h REQUIRED)
qm_test(test_perfect_matching LABEL core
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PerfectMatchingTest.cpp
  DEPS qm_linedrawing)
target_include_directories(test_perfect_matching SYSTEM PRIVATE ${LEMON_INCLUDE_DIR})
# LEMON's graph maps trip GCC's uninitialised-value analysis in their own headers.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/PerfectMatchingTest.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
