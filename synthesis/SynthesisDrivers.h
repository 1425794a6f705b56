#pragma once
// Free helpers of the cage synthesis drivers (the drivers themselves are CMultiPolygon
// operations, declared with the line set).
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "synthesis/Piece.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/dp/DPTopology.h"

// What the solvers read of one piece.
DPpieceView pieceTopologyView(const CPiece& p);
// The solver options as the process-wide options stand now.
DPparams currentDPparams();
// The solver view of a cage (built from the pieces and merge tables on first use after an
// initialisation or a merge-cost set-up, then reused). `cage` must be valid.
const DPcageView& cageTopologyView(SynthesisContext& S, int cage);

// What the synthesis of one cage builds with the current options, estimated from its counts
// before anything is built: the bytes its solver holds at its peak and its work, in units of
// about 25 ns in a Release build (measured here with bench_synthesis_steplimit). The table's unit
// is one (parent, cell) pair or one state formed with a repetition weight, whose penalties and
// chains make a pair cost more the longer the chains; without a weight a pair is an eighth of a
// unit (tableWork). The search's unit is an eighth of an edge, and P / 20 more units per edge with
// a repetition weight (searchWork); the cyclic solver is costed like the search. A table's states
// per cell grow over its layers as they grew in the cage's last table (one state per cell before
// its first): a first table of many states per cell keeps to the bound as it grows. `pieces` is
// the chain length the solver is built for (the pieces to place, or the table's step count),
// `candidates` the pieces it chooses from.
struct CageStepEstimate {
    double bytes = 0.0;
    double work = 0.0;
    int pieces = 0;
    int candidates = 0;
};
CageStepEstimate estimateCageStep(SynthesisContext& S, int cage);
// What a solver is built for, the counts the estimate above reads: the chain length and the
// candidates, the solver the options choose, the states per cell of a table (one at the least),
// and the layers of a search whose size a placed piece sets (1, or 0 when that piece is not
// usable).
struct SolverCounts {
    int pieces = 0;
    int candidates = 0;
    bool largeTable = false;
    bool notLoopy = true;
    bool weighted = false;
    bool singleObject = false;
    SynthesisContext::TableStates states;
    std::map<int, double> placedLayers;
};
// The one estimate of a solver's step: the drivers' bound and the slice limit both use it.
CageStepEstimate estimateSolverStep(const SolverCounts& counts);
// The counts with the solver, weight and "single object" of the options in force.
SolverCounts currentSolverCounts(int pieces, int candidates);
// The states per cell of a table of `steps` layers added over its layers (`states` per cell at
// each layer); its work over `candidates` cells per layer; and the work of one of the pairs the
// table counts: 1 + steps / 2500 with a repetition weight, else 1 / 8.
double tableStates(double steps, const SynthesisContext::TableStates& states);
double tableWork(double steps, double candidates, const SynthesisContext::TableStates& states, bool weighted);
double tableUnitWork(double steps, bool weighted);
// The states per cell of a table as it was built, as a line over its layers.
SynthesisContext::TableStates tableStatesOf(const DPtable::Stats& stats);
// The work of a search over `edges` edges for a chain of `pieces` pieces.
double searchWork(double edges, double pieces, bool weighted);
// Why a step synthesizing these cages is refused, naming what to change (empty: it is within
// the bound).
// `worstCage`, when given, receives the cage that weighs most on the bound (-1: no cage).
std::string stepRefusal(SynthesisContext& S, const std::vector<int>& cages, int* worstCage = nullptr);

// Row 0 = (x, y, .) of m: row 1 := (y, -x, 0), row 2 := (0, 0, 1).
void completeFrameMatrix(double m[3][3]);
// The label, two spaces and every entry followed by ", " on the error stream.
void printDequeWithLabel(const char* label, const std::deque<int>& d);
