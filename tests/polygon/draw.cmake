# Drawing layer, polygon drawing, offsets, dividing and fitting, PCA box, resampling and the
# whole-polygon tests.
qm_test(test_polygon_draw LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GdiTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonDrawTest.cpp
  DEPS qm_polygon qm_gdi)

qm_test(test_polygon_fit LABEL core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PolygonOffsetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonFitTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonPcaTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonResampleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolygonChecksTest.cpp
  DEPS qm_polygon)

# Renders into QImages; has its own main with a QGuiApplication.
qm_test(test_polygon_render LABEL gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PolygonRenderTest.cpp
  DEPS qm_polygon qm_gdi)
