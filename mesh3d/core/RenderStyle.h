#pragma once
// The render settings the 3D view hands to every mesh it draws (and to a curve's mesh): blending,
// shading, culling, the background colour, light 0 and the front and back materials.
// Colours are floats in 0..1; the back material is kept at half the front one.
#include <cstdint>

struct RenderStyle {
    bool blend = false;
    bool smooth = true;
    bool cullBack = true;
    float background[3] = {0.0f, 0.0f, 0.0f};
    float lightAmbient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    float lightDiffuse[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    float lightSpecular[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float lightPosition[4] = {0.0f, 0.0f, 1e8f, 1.0f};
    float frontAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float backAmbient[4] = {0.1f, 0.1f, 0.1f, 0.5f};
    float frontDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float backDiffuse[4] = {0.4f, 0.4f, 0.4f, 0.5f};
    float frontSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float backSpecular[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    float frontEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float backEmission[4] = {0.0f, 0.0f, 0.0f, 0.5f};
    float shininess = 60.0f;
    float alpha = 1.0f;

    // The part of a style that a curve keeps for the walls along it and gives back to the view:
    // blending, shading, culling, light 0's colours and the front material (the back derived
    // from it). The background, the light's position and the alpha stay.
    void copyLitStyleFrom(const RenderStyle& o)
    {
        blend = o.blend;
        smooth = o.smooth;
        cullBack = o.cullBack;
        for (int k = 0; k < 4; ++k) {
            lightAmbient[k] = o.lightAmbient[k];
            lightDiffuse[k] = o.lightDiffuse[k];
            lightSpecular[k] = o.lightSpecular[k];
            frontAmbient[k] = o.frontAmbient[k];
            frontDiffuse[k] = o.frontDiffuse[k];
            frontSpecular[k] = o.frontSpecular[k];
            frontEmission[k] = o.frontEmission[k];
        }
        shininess = o.shininess;
        halveBackMaterial();
    }

    // Each back colour becomes half its front colour (all four components).
    void halveBackMaterial()
    {
        for (int k = 0; k < 4; ++k) {
            backAmbient[k] = 0.5f * frontAmbient[k];
            backDiffuse[k] = 0.5f * frontDiffuse[k];
            backSpecular[k] = 0.5f * frontSpecular[k];
            backEmission[k] = 0.5f * frontEmission[k];
        }
    }
};
