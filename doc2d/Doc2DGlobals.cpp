/*
 * Defines the 2D views' process-wide settings at their start values; resetDoc2DGlobals puts each
 * back to that same value.
 */
#include "doc2d/Doc2DGlobals.h"

bool g_uiLocked = false;
bool g_startArrowGrabbed = false;
bool g_endArrowGrabbed = false;
float g_regularPolygonDegrees = 360.0f;
std::uint32_t g_backColor2D = 0xFFFFFFu;

void resetDoc2DGlobals()
{
    g_uiLocked = false;
    g_startArrowGrabbed = false;
    g_endArrowGrabbed = false;
    g_regularPolygonDegrees = 360.0f;
    g_backColor2D = 0xFFFFFFu;
}
