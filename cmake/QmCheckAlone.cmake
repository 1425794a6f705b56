# With QM_UNITY_LIBS a library source is compiled after the others of its batch and sees every
# header they include: one that leans on such an include builds here and fails where it is compiled
# on its own (scripts/bench, QM_UNITY_LIBS=OFF). qm_check_alone() adds, for each library compiled in
# batches, a target <library>_alone that compiles each of its sources on its own, syntax only (no
# code is generated; ccache keeps the outcome), and the target qm_check_alone that builds them all.
# A source that the batched build compiles as on its own already (SKIP_UNITY_BUILD_INCLUSION, a
# source with compile settings of its own, the first of its batch) is left out. With QM_CHECK_ALONE
# the default build builds them too.

# The targets defined in `dir` and the folders below it.
function(qm_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qm_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(qm_check_alone)
  set(launcher ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/syntax-only.sh)
  if(CCACHE_PROGRAM)
    list(APPEND launcher ${CCACHE_PROGRAM})
  endif()
  if(QM_CHECK_ALONE)
    add_custom_target(qm_check_alone ALL)
  else()
    add_custom_target(qm_check_alone)
  endif()
  qm_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$" OR NOT unity)
      continue()
    endif()
    get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(srcs ${target} SOURCES)
    # The sources of the batches, in the order the batches take them (C and C++ apart).
    set(alone)
    foreach(lang C CXX)
      if(lang STREQUAL "C")
        set(pattern "\\.c$")
      else()
        set(pattern "\\.(cpp|cc|cxx)$")
      endif()
      set(index 0)
      foreach(src IN LISTS srcs)
        if(NOT src MATCHES "${pattern}")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir})
        # What the batches leave out (CMake compiles a source with settings of its own apart).
        set(apart FALSE)
        foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_OPTIONS COMPILE_DEFINITIONS
                COMPILE_FLAGS INCLUDE_DIRECTORIES)
          get_source_file_property(value ${src} TARGET_DIRECTORY ${target} ${property})
          if(value)
            set(apart TRUE)
          endif()
        endforeach()
        if(apart)
          continue()
        endif()
        if(batch GREATER 0)
          math(EXPR position "${index} % ${batch}")
        else()
          set(position ${index})
        endif()
        math(EXPR index "${index} + 1")
        if(NOT position EQUAL 0)  # the first of its batch is compiled as on its own
          list(APPEND alone ${src})
        endif()
      endforeach()
    endforeach()
    if(NOT alone)
      continue()
    endif()
    set(check ${target}_alone)
    add_library(${check} OBJECT EXCLUDE_FROM_ALL ${alone})
    # The library's settings with those of what it links (as its own compile gets them; its
    # imported dependencies are not visible from here by name). Warnings are the library's build's
    # to show.
    target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -w)
    set_target_properties(${check} PROPERTIES UNITY_BUILD OFF
      C_COMPILER_LAUNCHER "${launcher}" CXX_COMPILER_LAUNCHER "${launcher}")
    add_dependencies(qm_check_alone ${check})
  endforeach()
endfunction()
