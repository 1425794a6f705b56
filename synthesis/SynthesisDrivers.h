#pragma once
// Free helpers of the cage synthesis drivers (the drivers themselves are CMultiPolygon
// operations, declared with the line set).
#include <deque>

#include "synthesis/Piece.h"
#include "synthesis/dp/DPTopology.h"

struct SynthesisContext;

// What the solvers read of one piece.
DPpieceView pieceTopologyView(const CPiece& p);
// The solver options as the process-wide options stand now.
DPparams currentDPparams();
// The solver view of a cage (built from the pieces and merge tables on first use after an
// initialisation or a merge-cost set-up, then reused). `cage` must be valid.
const DPcageView& cageTopologyView(SynthesisContext& S, int cage);

// Row 0 = (x, y, .) of m: row 1 := (y, -x, 0), row 2 := (0, 0, 1).
void completeFrameMatrix(double m[3][3]);
// The label, two spaces and every entry followed by ", " on the error stream.
void printDequeWithLabel(const char* label, const std::deque<int>& d);
