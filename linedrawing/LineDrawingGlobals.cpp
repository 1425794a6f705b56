#include "linedrawing/LineDrawingGlobals.h"

double g_selectionBoxTolerance = 4.0;
bool g_debugWriteRasterImage = false;

void resetLineDrawingGlobals()
{
    g_selectionBoxTolerance = 4.0;
    g_debugWriteRasterImage = false;
}
