#pragma once
// Free helpers of the cage synthesis drivers (the drivers themselves are CMultiPolygon
// operations, declared with the line set).
#include <deque>
#include <string>
#include <vector>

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

// What the synthesis of one cage builds with the current options, estimated from its counts
// before anything is built: the bytes its solver holds at its peak and its work, in units of
// one (parent, cell) pair or one state formed in the table (some 7 to 8 ns each, measured in a
// Release build): a table of T steps over C candidates holding one state per cell does about
// 2 T C^2; an edge of the search costs some 8 units, and P / 20 more with a repetition weight
// (its penalty walks the chain); the cyclic solver is costed like the search. The table's states
// per cell cannot be told before it is built (a shape of many parts and holes holds many): the
// table keeps to the bound as it grows. `pieces` is the chain length the solver is built for
// (the pieces to place, or the table's step count), `candidates` the pieces it chooses from.
struct CageStepEstimate {
    double bytes = 0.0;
    double work = 0.0;
    int pieces = 0;
    int candidates = 0;
};
CageStepEstimate estimateCageStep(SynthesisContext& S, int cage);
// The bound of one synthesis step over all the cages it synthesizes: kMaxStepBytes of memory and
// kMaxStepWork units of work (some five seconds).
constexpr double kMaxStepWork = 7.0e8;
// Why a step synthesizing these cages is refused, naming what to change (empty: it is within
// the bound).
std::string stepRefusal(SynthesisContext& S, const std::vector<int>& cages);

// Row 0 = (x, y, .) of m: row 1 := (y, -x, 0), row 2 := (0, 0, 1).
void completeFrameMatrix(double m[3][3]);
// The label, two spaces and every entry followed by ", " on the error stream.
void printDequeWithLabel(const char* label, const std::deque<int>& d);
