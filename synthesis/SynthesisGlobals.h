#pragma once
// Process-wide options of the shape synthesis, with their start values. The "Polygon and
// Region" panel and the "3d curve" dialog write them; every line set reads the same values.
// None of them is stored; resetSynthesisGlobals() puts every one back to its start value (tests
// call it so that each starts clean). Whoever adds a synthesis option declares it here and
// resets it in SynthesisGlobals.cpp.
//
// The per-document state of the synthesis (graph, cages, pieces, results) is not here: it lives
// in the SynthesisContext of each line set.
#include <cstdint>
#include <iosfwd>
#include <string>

// The options the synthesis shares with the line deformation (g_linearRotation,
// g_localFrameRebuild, g_localFrameFalloff, g_localFrameParam2) are the polygon geometry's:
// declared and reset there (resetPolygonGlobals), used here under the same names.
#include "polygon/PolygonGlobals.h"

class CPolygon;

// ---- Dynamic programming ----------------------------------------------------------------------
extern float mosk_jumpBound;       // 20: largest jump between joined pieces; script line 3
extern int g_dpCounterBound;       // 10: most holes a table state may carry; script line 6
extern float g_autoCor;            // 0 (the panel sets 0.08): repetition penalty; script line 2
extern bool g_largeTable;          // true: the cage synthesis uses the table
extern bool g_reverseSynthesis;    // false: the shortest-path search instead of the table
extern bool g_noBrokenPiece;       // false: broken pieces are no candidates
extern bool g_backtrackOption1519; // false: the solver log switch (timings, paths, costs)
extern bool g_hasSolution;         // false: the last backtracking chose a chain
extern float g_chainWidth;         // 0: summed width of the chain chosen by the backtracking
extern int g_targetHoles;          // 0 (the panel sets 1): prescribed holes of the result
extern int g_targetComponents;     // 0 (the panel sets 1): prescribed components
extern bool g_autoHoles;           // true: the hole count is free
extern bool g_autoComponents;      // false: the component count is free
extern bool g_singleObject;        // false: synthesize until the result is one object

// ---- Display ----------------------------------------------------------------------------------
extern bool g_showResultContour;   // true
extern bool g_showResultRegion;    // true
extern bool g_showResultHandle;    // true
extern bool g_showAuxData;         // false; set by the panel's "Init synthesis"
extern bool g_showSynthesisExtra;  // false: draw the strip decomposition's boundary records

// ---- Graph, cages and strips ------------------------------------------------------------------
extern int g_graphLayout;          // 5: built-in articulated-graph layout
extern float g_stripLength;        // 8: strip width and grouping distance; script line 1
extern float g_sliceFilterRatio;   // 0.05: cuts whose inside length is at most this x height go
extern bool g_uniformSlicing;      // false: equal slices instead of the strip positions
extern bool g_gapGroup;            // false: strip positions between group ends, not group means
extern bool g_handleSlice;         // false: extra positions between the outer boundaries and box
extern float g_offsetRatio;        // 0.05: tolerance on a cage's length
extern float g_maxSliceWidth;      // 0: largest inner slice width of cage 0 (set by analyze)
extern float g_minSliceWidth;      // 0: smallest inner slice width of cage 0 (set by analyze)
extern int g_brokenPieceCount;     // 0: broken pieces counted by analyze

// ---- Merge costs ------------------------------------------------------------------------------
extern float smoothWt;                 // 0.8: weight of the smoothness term
extern float center_align_thred;       // 99999: largest centre misalignment; script line 4
extern float width_diff_thred;         // 99999: largest width difference; script line 5
extern float thin_portal_width_thred;  // 0: smallest width sum of two joined cross-sections
extern float g_maxWidthDiff;           // -999999: statistics of the last merge-cost set-up
extern float g_maxCenterMisalign;      // -999999
extern float g_minWidthSum;            // 999999
extern bool g_widthDiffCounted;        // true
extern bool g_centerAlignCounted;      // false
extern bool g_unifiedSliceCost;        // true: the merge cost is the slide deviation

// ---- Assembly and deformation -----------------------------------------------------------------
extern int g_connectionMode;       // 1: 0 midpoint, 1 sliding, 2 dictate
extern bool g_notLoopy;            // true: the cage chain is open
extern bool g_closedRing;          // false
extern bool g_fairing;             // true
extern float g_frameAlign;         // 0.8: cosine threshold of the result deformation; script 10
extern float g_lockWeight;         // 0.9
extern bool g_seamless;            // false: deform after every synthesis
extern bool g_resample;            // true: section sub-lines keep their vertices and get more on
                                   // edges longer than their mean spacing; script 11

// ---- Guide curve, mouse modes, output ---------------------------------------------------------
extern bool g_onCurve;             // false: synthesize along the guide curve
// The guide curve itself is per line set: SynthesisContext::m_guideCurve.
extern bool g_editGuideCurve;      // false
extern bool g_putMode;             // false
extern bool g_savePieceByPiece;    // false
extern bool g_dumpByRegion;        // false

void resetSynthesisGlobals();

// ---- The parameter script ---------------------------------------------------------------------
// Eleven lines: g_stripLength, g_autoCor, mosk_jumpBound, center_align_thred, width_diff_thred
// ("%f"), g_dpCounterBound ("%d"), g_localFrameRebuild ("%d", 0 or 1), g_localFrameFalloff,
// g_localFrameParam2, g_frameAlign ("%f"), g_resample ("%d", 0 or 1). Written and read in the
// classic locale whatever the process's locale.
// The text the save writes for the current values.
std::string synthParameterScriptText();
// False when the file cannot be written (reported in a warning box).
bool saveSynthParameterScript(const char* path);
// Reads the values in order and stops at the first line that does not parse (that and the later
// parameters keep their values). Returns the number of values taken; -1 when the file cannot be
// opened (reported in a warning box, nothing changes).
int loadSynthParameterScript(const char* path);
// The same from a stream holding the script's text.
int readSynthParameterScript(std::istream& in);
