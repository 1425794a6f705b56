#pragma once
// Process-wide settings of the 2D views and their mouse tools, with their start values.
#include <cstdint>

// The option form's "UI locker": while set, the 2D views ignore the left button, the middle-button
// press, mouse moves and the wheel (the right button's zoom and reset still work).
extern bool g_uiLocked;
// The start or end direction arrow of the end-point deformation is being dragged ("Move V").
extern bool g_startArrowGrabbed;
extern bool g_endArrowGrabbed;
// Angle spanned by the "●" tool, in degrees; 360 makes a closed polygon.
extern float g_regularPolygonDegrees;

// The background of every 2D view (0x00BBGGRR): white, and again white whenever a 2D view is
// created; the 2D option form's colour dialog sets it.
extern std::uint32_t g_backColor2D;

// Restores every value above to its start value.
void resetDoc2DGlobals();
