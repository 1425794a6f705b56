#pragma once
// Process-wide settings of the line-drawing analysis. None of them is stored;
// resetLineDrawingGlobals() puts every one back to its start value (tests call it so that each
// starts clean). Whoever adds a setting of the line analyses declares it here and resets it in
// LineDrawingGlobals.cpp.

// Tolerance of the selection box's drag factors, in world units (never scaled with the view).
extern double g_selectionBoxTolerance;  // 4.0

// Debug output: when set, every rasterisation of a line set also writes its mask as the image
// "linedrawing_mask.png" in the temporary folder. Off at start.
extern bool g_debugWriteRasterImage;

// Running offset into the named-colour table for colouring lines from the table: grows by the
// line count at every use, so that repeated colourings give new colours. 0 at start.
extern long long g_lineColorTableCounter;

// Segment length of the last uniform resampling of a line set (merging refits with it). 0 at start.
extern float g_samplingSegLen;

void resetLineDrawingGlobals();
// Empties the hierarchy graph, its edge lists and the merge forest (declared with their graph
// types in LineNodeGraph.h) and the cycle path of SpanningTree.h.
void resetLineAnalysisState();
