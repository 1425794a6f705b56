# The curve interface, its globals and the Bézier spline (no display).
qm_test(test_curves_spline LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BezierSplineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BezierFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveGlobalsTest.cpp
  DEPS qm_curves)

# Drawing of the curves in a real OpenGL context (under Xvfb).
# ParamCurveDrawTest.cpp has its own gl(): compiled on its own.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ParamCurveDrawTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
qm_test(test_curves_spline_gl LABEL gl SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BezierDrawTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParamCurveDrawTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveGLFixture.cpp
  DEPS qm_curves Qt6::Gui Qt6::OpenGL OpenGL::GL)

# The Bézier spline edited with the mouse in a real 3D view through the "3d curve" dialog (Xvfb).
qm_test(test_curves_view_gl LABEL gl SOURCES
  ${PROJECT_SOURCE_DIR}/tests/mesh3d/GLWidgetMain.cpp
  ${PROJECT_SOURCE_DIR}/tests/mesh3d/GLViewTestUtil.cpp
  ${PROJECT_SOURCE_DIR}/tests/mesh3d/MeshTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveViewGLTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveDrawAndClickGLTest.cpp
  DEPS qm_curves_ui qm_doc2d qm_platform_testing Qt6::Test)

# The curve on a surface over surface maps built from plain geometry.
qm_test(test_curves_param LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ParamCurveTest.cpp
  DEPS qm_curves)

# The curve on real meshes: the flattening, the surface map, meshes it refuses, documents closing.
qm_test(test_curves_surface LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SurfaceCurveTest.cpp
  DEPS qm_curves qm_mesh)

# The curve bender and the curve output steps (slab mesh, temporary pieces file, plane curve file,
# walls folding over themselves).
qm_test(test_curves_output LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MockCurves.h
  ${CMAKE_CURRENT_LIST_DIR}/CurveBenderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveOutputTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveFoldTest.cpp
  DEPS qm_curves qm_mesh qm_platform_testing)

# The "3d curve" dialog through its widgets, with a 2D and a 3D document (offscreen platform).
qm_test(test_curves_dialog LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveDialogTest.cpp
  DEPS qm_curves_ui qm_doc2d qm_platform_testing Qt6::Test)

# The "3d curve" dialog among the windows of the running application (offscreen platform).
qm_test(test_curves_windows LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveDialogWindowsTest.cpp
  DEPS qm_app Qt6::Test)

# "output" along a closed curve on the bundled sheet with the bundled ladder, through the dialog
# (offscreen platform): the slab of the ring of regions.
qm_test(test_curves_output_ring LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveOutputRingTest.cpp
  DEPS qm_curves_ui qm_doc2d qm_platform_testing Qt6::Test)

# Curves along which the walls would fold, with the bundled ladder on the bundled sheet and on
# surfaces made on its grid (a bowl, a deeper bowl, a saddle), through the dialog (offscreen).
qm_test(test_curves_fold_sheet LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveFoldSheetTest.cpp
  DEPS qm_curves_ui qm_doc2d qm_platform_testing Qt6::Test)

# Each window's curve decides ring or strip: the bundled ladder along curves on the bundled sheet in
# two real 3D windows, with the real cage drivers (Xvfb).
qm_test(test_curves_closed_flag_gl LABEL gl SOURCES
  ${PROJECT_SOURCE_DIR}/tests/mesh3d/GLWidgetMain.cpp
  ${PROJECT_SOURCE_DIR}/tests/mesh3d/GLViewTestUtil.cpp
  ${PROJECT_SOURCE_DIR}/tests/mesh3d/MeshTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveClosedFlagGLTest.cpp
  DEPS qm_curves_ui qm_doc2d qm_platform_testing Qt6::Test)

# What the "3d curve" dialog says of the curve's closure and of a short curve, and "output" only from
# the shape a fitting "synth" laid along the curve: the bundled ladder on the bundled sheet (offscreen).
qm_test(test_curves_closed_flag LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveClosedFlagTest.cpp
  DEPS qm_curves_ui qm_doc2d qm_platform_testing Qt6::Test)

# "save curve mesh" after a control point was dragged with the mouse in a real 3D window: the
# bundled ladder as a ring along a loop on the bundled sheet (Xvfb).
qm_test(test_curves_mesh_save_gl LABEL gl SOURCES
  ${PROJECT_SOURCE_DIR}/tests/mesh3d/GLWidgetMain.cpp
  ${PROJECT_SOURCE_DIR}/tests/mesh3d/GLViewTestUtil.cpp
  ${PROJECT_SOURCE_DIR}/tests/mesh3d/MeshTestUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveMeshSaveGLTest.cpp
  DEPS qm_curves_ui qm_doc2d qm_platform_testing Qt6::Test)

# The walk-through of the ladder along a curve on the bundled sheet as the README gives it: the
# lengths and ranges it states, in the running application (offscreen).
qm_test(test_curves_ladder_road LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveLadderRoadTest.cpp
  DEPS qm_app Qt6::Test)

# A ring laid along a loop keeps its inside inside the loop whichever way the loop runs: the sense
# on the sheet and surfaces made on its grid, and the bundled ladder along loops clicked both ways
# through the dialog (offscreen platform).
qm_test(test_curves_ring_inside LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveRingInsideTest.cpp
  DEPS qm_curves_ui qm_doc2d qm_platform_testing Qt6::Test)

# Random loops on a bowl made on the bundled sheet's grid: "output" refuses along a loop exactly
# where the bundled ladder's slab bent along it covers the bowl twice, whichever way it runs
# (offscreen platform).
qm_test(test_curves_fold_sweep LABEL gui SOURCES
  ${PROJECT_SOURCE_DIR}/tests/app/QtTestMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveFoldSweepTest.cpp
  DEPS qm_curves_ui qm_doc2d qm_platform_testing Qt6::Test)
