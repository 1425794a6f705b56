# Every dependency is a Debian 12 package (see scripts/packages.txt).
set(OpenGL_GL_PREFERENCE GLVND)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets PrintSupport Test)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(GLUT REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(LAPACK REQUIRED)
find_package(BLAS REQUIRED)
find_package(Boost REQUIRED)
find_package(GTest REQUIRED)

# CGAL 5.5 is header-only; its FindSuiteSparse module must stay off our module path.
find_package(CGAL REQUIRED)
list(FILTER CMAKE_MODULE_PATH EXCLUDE REGEX "CGAL")

pkg_check_modules(LAPACKE REQUIRED IMPORTED_TARGET lapacke)

# Libraries without CMake config or pkg-config files.
find_path(ANN_INCLUDE_DIR ANN/ANN.h REQUIRED)
find_library(ANN_LIBRARY ann REQUIRED)
add_library(qm::ann INTERFACE IMPORTED)
target_include_directories(qm::ann INTERFACE ${ANN_INCLUDE_DIR})
target_link_libraries(qm::ann INTERFACE ${ANN_LIBRARY})

find_path(FREEIMAGE_INCLUDE_DIR FreeImagePlus.h REQUIRED)
find_library(FREEIMAGEPLUS_LIBRARY freeimageplus REQUIRED)
find_library(FREEIMAGE_LIBRARY freeimage REQUIRED)
add_library(qm::freeimage INTERFACE IMPORTED)
target_include_directories(qm::freeimage INTERFACE ${FREEIMAGE_INCLUDE_DIR})
# freeimageplus is underlinked: it must come before freeimage.
target_link_libraries(qm::freeimage INTERFACE ${FREEIMAGEPLUS_LIBRARY} ${FREEIMAGE_LIBRARY})

find_path(SUITESPARSE_INCLUDE_DIR cholmod.h PATH_SUFFIXES suitesparse REQUIRED)
find_library(CHOLMOD_LIBRARY cholmod REQUIRED)
find_library(UMFPACK_LIBRARY umfpack REQUIRED)
find_library(AMD_LIBRARY amd REQUIRED)
find_library(COLAMD_LIBRARY colamd REQUIRED)
find_library(SUITESPARSECONFIG_LIBRARY suitesparseconfig REQUIRED)
add_library(qm::suitesparse INTERFACE IMPORTED)
target_include_directories(qm::suitesparse INTERFACE ${SUITESPARSE_INCLUDE_DIR})
target_link_libraries(qm::suitesparse INTERFACE ${UMFPACK_LIBRARY} ${CHOLMOD_LIBRARY}
  ${AMD_LIBRARY} ${COLAMD_LIBRARY} ${SUITESPARSECONFIG_LIBRARY} LAPACK::LAPACK BLAS::BLAS)
