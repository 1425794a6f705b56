#pragma once
// The OpenGL set-up of a RenderStyle: the one material set-up of the meshes the 3D view draws
// and of the walls laid along a curve. Header-only (legacy OpenGL calls into the caller's
// context): the libraries that draw link OpenGL themselves.
#include <GL/gl.h>

#include "mesh3d/core/RenderStyle.h"

// Two-sided lighting with a local viewer, the front material of the style and its back at half
// strength, light 0 and lighting on, and the depth test with GL_LEQUAL.
inline void applyLitMaterial(RenderStyle& s)
{
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glMaterialfv(GL_FRONT, GL_AMBIENT, s.frontAmbient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, s.frontDiffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, s.frontSpecular);
    glMaterialfv(GL_FRONT, GL_EMISSION, s.frontEmission);
    s.halveBackMaterial();
    glMaterialfv(GL_BACK, GL_AMBIENT, s.backAmbient);
    glMaterialfv(GL_BACK, GL_DIFFUSE, s.backDiffuse);
    glMaterialfv(GL_BACK, GL_SPECULAR, s.backSpecular);
    glMaterialfv(GL_BACK, GL_EMISSION, s.backEmission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, s.shininess);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

// Alpha blending as the style asks (source alpha over the rest) and its shade model.
inline void applyBlendAndShading(const RenderStyle& s)
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (s.blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glShadeModel(s.smooth ? GL_SMOOTH : GL_FLAT);
}

// The whole style: face culling, light 0's colours, the lit material, blending and shading.
inline void applyRenderStyle(RenderStyle& s)
{
    if (s.cullBack)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    glLightfv(GL_LIGHT0, GL_AMBIENT, s.lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, s.lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, s.lightSpecular);
    applyLitMaterial(s);
    applyBlendAndShading(s);
}
