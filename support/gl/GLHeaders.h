#pragma once
// The legacy (compatibility-profile) OpenGL and GLU declarations used by the drawing helpers.
#include <GL/gl.h>
#include <GL/glu.h>

// True when the calling thread has a current OpenGL context; every helper that creates GL objects
// checks it first, so that nothing is called into a missing context.
bool hasCurrentGLContext();
