/*
 * Defines the panel's process-wide options with their start values; resetPanelGlobals assigns the
 * same values again, so the two lists must agree.
 */
#include "doc2d/PanelGlobals.h"

float g_autoCorUpperBound = 1.0f;
float g_autoCorStep = 0.0003f;
bool g_autoCorEditEnabled = true;
bool g_synthing = true;
double g_triangleMaxArea = 100.0;
bool g_triangleConstrained = false;
bool g_polygonsAdded = false;
bool g_panelOptionsInitialised = false;

void resetPanelGlobals()
{
    g_autoCorUpperBound = 1.0f;
    g_autoCorStep = 0.0003f;
    g_autoCorEditEnabled = true;
    g_synthing = true;
    g_triangleMaxArea = 100.0;
    g_triangleConstrained = false;
    g_polygonsAdded = false;
    g_panelOptionsInitialised = false;
}
