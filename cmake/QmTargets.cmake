# Shared compile settings and the helpers every folder uses.

add_library(qm_options INTERFACE)
target_include_directories(qm_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(qm_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>
  # CGAL and Boost headers are noisy with -Wextra.
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-declarations>)
# QT_NO_FOREACH: Qt's `foreach` macro would rename Boost's foreach header (pulled in by CGAL) in a
# unit that includes both.
target_compile_definitions(qm_options INTERFACE CGAL_DISABLE_ROUNDING_MATH_CHECK=ON QT_NO_FOREACH)
if(QM_SANITIZE)
  # GCC's "undefined" leaves out float-cast-overflow (a conversion of a floating value beyond the
  # target type's range, such as a huge or NaN count to int): named on its own, and it stops the
  # tests like the rest.
  target_compile_options(qm_options INTERFACE -fsanitize=address,undefined,float-cast-overflow
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(qm_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
  # Each sanitizer program links most of the libraries, instrumented: some 200 MB apiece, 13 GB for
  # the whole build. Dropping the functions and data no program reaches, compressing the debug
  # sections and linking the programs at a fixed address (no run-time relocation of the checks'
  # many source records) keeps the build folder to about half that, which fits beside the rest of
  # a machine's disk.
  option(QM_COMPACT_BINARIES "Sanitizer build: drop unreached sections, compress debug info, no PIE" ON)
  if(QM_COMPACT_BINARIES)
    target_compile_options(qm_options INTERFACE -ffunction-sections -fdata-sections -gz)
    target_link_options(qm_options INTERFACE -Wl,--gc-sections -gz
      $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  endif()
endif()

# lld links the large sanitizer programs in about half the time of the default linker (gold when
# lld is missing). QM_LINKER=default keeps the compiler's own choice.
set(QM_LINKER "fast" CACHE STRING "Linker: fast (lld, else gold) or default")
if(QM_LINKER STREQUAL "fast")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" QM_HAVE_LLD)
  if(QM_HAVE_LLD)
    target_link_options(qm_options INTERFACE -fuse-ld=lld)
  else()
    check_linker_flag(CXX "-fuse-ld=gold" QM_HAVE_GOLD)
    if(QM_HAVE_GOLD)
      target_link_options(qm_options INTERFACE -fuse-ld=gold)
    endif()
  endif()
endif()

# The test programs' own units are compiled without optimisation (with the sanitizers): the code
# they test lives in the libraries, which keep the build type's level. Set it to empty to compile
# the tests like the libraries.
set(QM_TEST_CXX_FLAGS "-O0" CACHE STRING "Extra compile flags of the test programs' own units")
function(qm_test_compile_flags target)
  separate_arguments(flags UNIX_COMMAND "${QM_TEST_CXX_FLAGS}")
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${flags}>)
endfunction()

# QM_UNITY_TESTS (on by default) compiles each test program as one translation unit; off gives
# the plain per-file build.
option(QM_UNITY_TESTS "Compile each test program as one translation unit" ON)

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
  if(QM_UNITY_LIBS)
    # A class of one file with a member of a type from that file's anonymous namespace is reported
    # when the file shares a batch with others; it is still local to the batch.
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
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
  qm_test_compile_flags(${name})
  if(ARG_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  # One translation unit per test program: the test framework, Qt and CGAL headers are parsed and
  # their templates compiled once per program instead of once per file.
  if(QM_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # Fixtures in one file's anonymous namespace used by a test class of the shared unit.
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  # intercept_tls_get_addr=0: the __tls_get_addr interceptor of GCC 12's sanitizer runtime reads
  # two words before a dynamic TLS block that starts at a certain page offset, taking it for the
  # header older glibc put there. The OpenGL driver's libraries hand out such blocks, and the leak
  # checker's tracer then faults at exit now and then ("Tracer caught signal 11"), depending on how
  # memory happens to lie. Without the interceptor the checker still scans the static TLS and
  # thread stacks; it only misses leaks held solely in dynamic TLS, which this code does not use.
  set(env "QM_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" "QM_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0" "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp"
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
