/*
 * Defines the line-drawing settings with their start values, and restores them, together with the
 * line-analysis state, through resetLineDrawingGlobals.
 */
#include "linedrawing/LineDrawingGlobals.h"

#include "linedrawing/LineNodeGraph.h"

double g_selectionBoxTolerance = 4.0;
bool g_debugWriteRasterImage = false;
long long g_lineColorTableCounter = 0;
float g_samplingSegLen = 0.0f;

void resetLineDrawingGlobals()
{
    g_selectionBoxTolerance = 4.0;
    g_debugWriteRasterImage = false;
    g_lineColorTableCounter = 0;
    g_samplingSegLen = 0.0f;
    resetLineAnalysisState();
}
