#include "linedrawing/LineDrawingGlobals.h"

double g_selectionBoxTolerance = 4.0;
bool g_debugWriteRasterImage = false;
long long g_lineColorTableCounter = 0;

void resetLineDrawingGlobals()
{
    g_selectionBoxTolerance = 4.0;
    g_debugWriteRasterImage = false;
    g_lineColorTableCounter = 0;
}
