/*
 * Reports whether Qt has an OpenGL context current on the calling thread.
 */
#include "support/gl/GLHeaders.h"

#include <QOpenGLContext>

bool hasCurrentGLContext()
{
    return QOpenGLContext::currentContext() != nullptr;
}
