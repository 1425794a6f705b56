# Shared compile settings and the helpers every folder uses.

add_library(qm_options INTERFACE)
target_include_directories(qm_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(qm_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>
  # CGAL and Boost headers are noisy with -Wextra.
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-declarations>)
target_compile_definitions(qm_options INTERFACE CGAL_DISABLE_ROUNDING_MATH_CHECK=ON)
if(QM_SANITIZE)
  target_compile_options(qm_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(qm_options INTERFACE -fsanitize=address,undefined)
endif()

# qm_library(<name> [DEPS ...] [AUTOMOC])
# A static library of every .cpp/.h in the calling folder (recursively).
function(qm_library name)
  cmake_parse_arguments(ARG "AUTOMOC" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC qm_options ${ARG_DEPS})
  if(ARG_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# qm_test(<name> LABEL core|gui|gl SOURCES ... [DEPS ...] [AUTOMOC])
# core: no display; gui: Qt offscreen platform; gl: run under xvfb-run with the xcb platform.
function(qm_test name)
  cmake_parse_arguments(ARG "AUTOMOC" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL core)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qm_options qm_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(ARG_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  set(env "QM_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" "QM_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "ASAN_OPTIONS=detect_leaks=1" "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(ARG_LABEL STREQUAL "gl")
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
    list(APPEND env "QT_QPA_PLATFORM=xcb")
  else()
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_LABEL STREQUAL "gui")
      # Offscreen without GLX, whether or not a display is reachable.
      list(APPEND env "QT_QPA_PLATFORM=offscreen" "QT_QPA_OFFSCREEN_NO_GLX=1")
    endif()
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${env}" TIMEOUT 600)
  if(NOT ARG_LABEL STREQUAL "gl")
    # The core and widget tiers never see the caller's display (xvfb-run gives the gl tier its own).
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
  endif()
endfunction()
