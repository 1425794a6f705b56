# OpenGL helpers: the parts that need no context run as core tests; rendering runs under Xvfb.
qm_test(test_glsupport_core LABEL core SOURCES
  GLSupportCoreTest.cpp TestImages.cpp
  DEPS qm_support_gl)
qm_test(test_glsupport_render LABEL gl SOURCES
  GLSupportRenderTest.cpp GLTestMain.cpp TestImages.cpp
  DEPS qm_support_gl Qt6::Gui Qt6::OpenGL)
