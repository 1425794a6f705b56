#pragma once
// A compatibility-profile OpenGL context on an offscreen surface, shared by the rendering tests.
class QOpenGLContext;

namespace qmtest {

// Makes the shared context current; false when no context could be created.
bool makeTestGLContextCurrent();
QOpenGLContext* testGLContext();

}  // namespace qmtest
