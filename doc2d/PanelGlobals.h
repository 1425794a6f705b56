#pragma once
// Process-wide options that the "Polygon and Region" panel owns (the synthesis options it writes
// live in synthesis/SynthesisGlobals.h), with their start values.

extern float g_autoCorUpperBound;   // 1.0: the "autoCor" slider's value at its right end
extern float g_autoCorStep;         // 0.0003: the repetition-weight step of ">>"
extern bool g_autoCorEditEnabled;   // true: "autoCor*" applies its text (">>" clears it while it writes)
extern bool g_synthing;             // true: changing a synthesis option re-runs the synthesis
extern double g_triangleMaxArea;    // 100.0: largest triangle of "triangulate" and "3d cookie"
extern bool g_triangleConstrained;  // false: constrained Delaunay triangulation ("CDT")
extern bool g_polygonsAdded;        // false: the last "Add" read a polygon or polyline file
// false: no panel has opened yet. The first panel of the run sets the options its initial texts
// name; every later one shows the options as they are in force.
extern bool g_panelOptionsInitialised;

// Restores every value above to its start value.
void resetPanelGlobals();
