#pragma once
// The synthesis state of one line set. Every CMultiPolygon owns one SynthesisContext (made on
// first use by CMultiPolygon::synthesis()), so two documents never share pieces, cuts or results:
// the articulated graph and its system, the cages and cut lines, the pieces and handles, the
// merge-cost tables, the chosen paths, the results, the regions, the strip decomposition and the
// candidate and target lists. Only the options (SynthesisGlobals.h) are process-wide.
//
// Ownership: the context owns every polygon in m_sliceLines, m_sliceCages, m_cutLines,
// m_cageSubLines and m_handleCages (replaced polygons are deleted by whoever replaces them, the
// rest with the context). m_Regions holds polygons of the result pieces by pointer, owning none.
// The pieces own their own polygons (Piece.h).
//
// User-interface thread only.
#include <array>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "linedrawing/MultiPolygon.h"
#include "numerics/SparseMatrix.h"
#include "numerics/SparseSolver.h"
#include "polygon/Point.h"
#include "synthesis/ExactCuts.h"
#include "synthesis/dp/DPSolver.h"
#include "synthesis/dp/DPTable.h"
#include "synthesis/dp/SearchGraph.h"
#include "synthesis/Piece.h"
#include "synthesis/StripDecomposer.h"

class CPolygon;
struct WallGeometry;  // Walls3D.h

// A crossing of a cut line with a line of the set: the line's index and the crossing point.
struct SliceHit {
    int line = 0;
    Point2D point;
};

struct SynthesisContext {
    SynthesisContext() = default;
    ~SynthesisContext();
    SynthesisContext(const SynthesisContext&) = delete;
    SynthesisContext& operator=(const SynthesisContext&) = delete;

    // Drops the model and its result: no cages, no pieces, no tables, no chain, nothing drawn or
    // written, as before the first initialisation (m_sliceNum, the strip decomposition and the
    // options stay). An initialisation refused after its reset leaves this state, and so does the
    // removal of a line the model was built from.
    void dropModel();
    // The lines of the set the model was built from (set by "Init synthesis"; emptied with the model).
    std::unordered_set<const CPolygon*> m_modelLines;

    // Empties the state an initialisation rebuilds (CMultiPolygon::resetSynthesis): the
    // polygons of the cages, cuts, slice lines, sub-lines and handle outlines lose their
    // vertices (the objects stay), the pieces, handles, results and rejected runs go, the
    // slidings and dictate offsets are emptied. The graph, the slice positions, the strip
    // decomposition and m_sliceNum stay.
    void reset();
    void setViewTransform(float scale, float dx, float dy);
    // True when some cage holds a chosen chain of pieces. An initialised set without one has no
    // result: its assembly would be the handles alone, where they were built.
    bool hasSynthesizedChain() const;
    // True when cage 0 holds a chosen chain: what the result, the walls and the placing along a
    // guide curve are built from.
    bool firstCageHasChain() const { return !m_cagePath.empty() && !m_cagePath[0].empty(); }
    // True when some cage holds a chain and every chain the cages hold was chosen by a solve at
    // the cage's present length: recorded by the solves (CageOutcome::atPresentLength), not
    // rebuilt from counts. A length change without a new choice clears it (solveGraphDeformation;
    // with uniform slicing the solvers read the piece count alone, so a chain chosen under uniform
    // slicing for the cage's present count stays the answer at every length of that count), and
    // so does a search that finds nothing after such a change: it leaves the earlier chain. A
    // step given up that puts the graph back to its pose before the move puts the record back
    // with it (restoreGraphPose). False after "Init synthesis", before any solve.
    bool chainChosenAtPresentLength() const;
    // The same for one cage: it holds a chain chosen at its present length.
    bool chainChosenAtPresentLength(int cage) const;
    // True when a cage holds a chain that no solve chose at its present length: the earlier chain,
    // which the assembly squeezes or stretches to this length.
    bool keepsAnEarlierChain() const { return hasSynthesizedChain() && !chainChosenAtPresentLength(); }

    // ==== Articulated graph ======================================================================
    std::vector<Point2D> m_ArtiGraph_V;              // nodes as built
    std::vector<std::pair<int, int>> m_ArtiGraph_E;  // edges (first node, second node)
    std::vector<Point2D> m_edgeVectors;              // current second - first
    std::vector<std::array<double, 3>> m_edgeLines;  // a x + b y + c = 0 through the current nodes
    std::vector<Point2D> m_edgeDirs;                 // unit directions as built
    std::vector<std::array<float, 3>> m_sliceCageShapeParams;  // cage width, start and end ratio
    std::vector<std::vector<int>> m_nodeNeighbours;
    std::vector<std::vector<int>> m_nodeEdges;
    int m_nodeNum = 0;
    int m_edgeNum = 0;
    std::vector<Point2D> m_ArtiGraph_Vcur;  // current nodes
    bool m_freeDrag = false;
    int m_selectedNode = -1;
    int m_selectedEdge = -1;
    int m_anchorNode = -1;
    int m_lastMovedNode = -2;
    int m_lastAnchorNode = -2;
    std::vector<Point2D> m_handleShift;

    // The graph's least-squares system: m_graphRowNum rows of the graph proper (edges + 2 x
    // nodes) and m_graphExtraRows position rows; 2 x nodes unknowns (x, y of every node).
    RowMat m_graphRows;
    CsrMatrix m_graphCsr;
    SparseLeastSquares m_graphSolver;
    bool m_graphRankRevealing = false;  // the factorisation failed: solve by rank-revealing QR
    int m_graphRowNum = 0;
    int m_graphExtraRows = 0;
    int m_graphVarNum = 0;
    std::vector<double> m_graphRhs;
    std::vector<double> m_graphSolution;
    std::vector<float> m_edgeWeights;

    // The graph as it stood before the last node move, kept until a synthesis step has run on
    // the move: a step refused as too large puts it back (restoreGraphPose), so that the handles,
    // the cage lengths and counts match the result that stays.
    struct GraphPose {
        bool valid = false;
        std::vector<Point2D> nodes;
        std::vector<Point2D> edgeVectors;
        std::vector<std::array<double, 3>> edgeLines;
        std::vector<double> solution;
        std::vector<std::array<Point2D, 2>> cageAxis;
        std::vector<float> cageLength;
        std::vector<int> pieceNum, minPieces, maxPieces, toSynthesize;
        std::vector<char> chainAtPresentLength;  // CageOutcome::atPresentLength per cage
        int selectedEdge = -1;
        int anchorNode = -1;
    };
    GraphPose m_poseBeforeMove;
    // The synthesis step under way (an entry point of the drivers): the work its tables have
    // done, and the cage whose table passed what was left of the step's bound (-1 none).
    bool m_inStep = false;
    double m_stepWork = 0.0;
    int m_stepRefusedCage = -1;
    // How many steps have been given up: refused before they built anything, or when a table
    // passed the bound, or out of memory. A drag of a handle ends there.
    unsigned m_refusedSteps = 0;

    // ==== Cages, cut lines, pieces ===============================================================
    std::vector<std::vector<std::vector<SliceHit>>> m_sliceHits;  // per cage, per cut
    std::vector<CPolygon*> m_sliceLines;                          // strip positions, owned
    std::vector<CPolygon*> m_sliceCages;                          // per cage, owned
    std::vector<std::array<Point2D, 2>> m_cageAxis0;              // as built
    std::vector<std::array<Point2D, 2>> m_cageAxis;               // after the graph solve
    std::vector<std::vector<CPolygon*>> m_cageSubLines;           // per cage, owned
    int m_handleNum = 0;
    std::vector<CPolygon*> m_handleCages;  // per node, owned
    int m_sliceNum = 0;                    // slice positions of a cage (kept between runs)
    std::vector<std::vector<CPolygon*>> m_cutLines;  // per cage, owned
    std::vector<std::vector<float>> m_sliceWidths;
    std::vector<int> m_cageSliceNum;
    std::vector<int> m_cagesToSynthesize;
    std::vector<float> m_cageLength;
    std::vector<int> m_cagePieceNum;
    std::vector<int> m_cageMinPieces, m_cageMaxPieces;
    std::vector<float> m_slicePositions;  // model x of the slices (strip decomposition, filtered)
    CStripDecomposer m_stripDecomposer;
    // The exact regions of the set's closed lines, built once per initialisation.
    ExactRegionCache m_exactRegions;

    std::vector<CPiece> m_Handle;              // one per node
    std::vector<std::vector<CPiece>> m_Piece;  // per cage: end entry, real pieces, end entry

    // ==== Merge costs, paths, results ============================================================
    std::vector<std::vector<std::vector<float>>> m_mergeCost;   // per cage n x n; -1 impossible
    std::vector<std::vector<std::vector<float>>> m_mergeSlide;  // per cage n x n; -10000 impossible
    std::vector<std::deque<int>> m_cagePath;
    std::vector<std::vector<Point2D>> m_resultPoints;
    std::vector<std::list<std::deque<int>>> m_RejectedRuns;
    std::vector<std::map<int, int>> m_placeSlots;  // per cage: chain position -> piece index
    int m_selectedCage = -1;
    int m_selectedPathPos = -1;
    int m_selectedPiece = -1;
    std::vector<int> m_candidates;  // candidate pieces of the cage being solved
    DPtable m_DPtable;               // the table solver of the cages
    DPsolver m_DPsolver;             // the cyclic path solver of closed loops
    std::vector<SearchGraph> m_searchGraphs;                 // per cage: the shortest-path search
    std::vector<std::vector<SearchNode>> m_searchNodeLists;  // per cage: its node list

    // What the solvers see of each cage (pieces, handles, merge tables), built from the pieces
    // once per initialisation or merge-cost set-up (cageViewsValid false: build again).
    std::vector<DPcageView> m_cageViews;
    bool m_cageViewsValid = false;
    // Per cage: the states per cell of its last table (also one given up over its budget) as a
    // line over the layers, base + growth t at layer t (a cell holds a state per count of parts
    // the chain can have made so far, or per count of holes up to their bound, ...); one state
    // per cell before its first table. Forgotten with the views.
    struct TableStates {
        double base = 1.0;
        double growth = 0.0;
    };
    std::vector<TableStates> m_cageTableStates;
    int m_tableCage = -1;       // the cage whose table m_DPtable holds; -1 none
    int m_solverCage = -1;      // the cage m_DPsolver was set up for; -1 none
    int m_candidatesCage = -1;  // the cage m_candidates was filled for; -1 none

    // The outcome of the last synthesis of each cage, for the canvas and the panel.
    struct CageOutcome {
        bool ran = false;     // a synthesis of the cage has run
        bool found = false;   // it chose a chain (false: the previous path, if any, was kept)
        float cost = 0.0f;    // cost of the chosen chain
        int components = -1;  // components and holes of the chosen chain (-1: not tracked by
        int holes = -1;       // the solver that ran: the shortest path and the cyclic solver)
        float length = -1.0f;  // the cage's length when it last chose a chain (-1: never)
        int pieceNum = -1;     // its uniform piece count then (-1: chosen without uniform slicing)
        // The chain the cage holds was chosen by a solve at the cage's present length (see
        // chainChosenAtPresentLength).
        bool atPresentLength = false;
    };
    std::vector<CageOutcome> m_cageOutcomes;
    // Whether this set's last cage synthesis chose a chain, whichever solver ran (the table's
    // backtracking also sets g_hasSolution): the canvas's status line of a set tells its own last
    // search, not another document's.
    bool m_hasSolution = false;
    // The counts that status line shows: those this set's last search sought, or the table chose
    // under "Auto" (the process-wide targets are rewritten by every document's search). Until a
    // search has run on the set since its initialisation there is nothing to tell.
    struct TopologyStatus {
        bool solved = false;  // a search has run
        int components = 0;
        int holes = 0;
    };
    TopologyStatus m_topologyStatus;

    std::vector<std::vector<CPieceCut>> m_JoinCuts, m_JoinCutsRev;  // per cage
    std::vector<std::vector<CPieceCut>> m_HandleCuts;               // per node
    // Whether the pieces of this set are bent to the cuts above: on from the first
    // updateDeformation, off again when the shapes are restored or the set initialised. The
    // canvas and the assembly read it in place of "seamless*" (g_seamless), which is one switch
    // for every document and which another document's "Init synthesis" clears; a synthesis of this
    // set deforms after it when either is on (deformsAfterSynthesis).
    bool m_seamlessCuts = false;
    bool deformsAfterSynthesis() const;
    std::vector<CPiece> m_ResultHandle;
    std::vector<std::vector<CPiece>> m_ResultPiece;
    std::vector<CPolygon*> m_Regions;  // not owned
    std::deque<float> m_Slidings, m_SavedSlidings;
    std::deque<float> m_DictateOffsets, m_SavedDictateOffsets;

    // ==== Target outline =========================================================================
    std::vector<Point2D> m_TargetPiecePoints, m_TargetPieceNormals, m_TargetEndPoints, m_TargetEndNormals;
    // The guide curve: the target outline along which the result is laid. It is a line of this
    // set (taken by the panel's "set" or "load"; not owned) or the curve fitted through a drawn
    // target (m_ownedGuideCurve), or a curve a caller holds for the length of one operation.
    // Removing a line from the set forgets it when it is that line (forgetLine); the reset
    // forgets it too, but keeps m_guideCurveSet.
    CPolygon* m_guideCurve = nullptr;
    bool m_guideCurveSet = false;
    std::unique_ptr<CPolygon> m_ownedGuideCurve;
    // Makes `curve` the guide curve (null: none), with m_guideCurveSet following.
    void setGuideCurve(CPolygon* curve)
    {
        m_guideCurve = curve;
        m_guideCurveSet = curve != nullptr;
    }
    // A line leaves the set (deleted, replaced or handed to a caller): the guide curve is
    // forgotten when it is that line, and the model with its result goes when the line is one the
    // model was built from (dropModel).
    void forgetLine(const CPolygon* line);
    std::vector<float> m_JoinArcLengths;
    std::vector<Point2D> m_JoinTargetPoints, m_JoinTargetNormals;
    std::array<Point2D, 2> m_HandleTargetPoints{}, m_HandleTargetNormals{};

    // ==== Walls along a space curve ==============================================================
    // A wall frame holds three rows of three doubles: side, tangent, normal.
    using WallFrame = std::array<double, 9>;
    float m_WallCurveLength = 0.0f;
    float m_WallMidHeight = 0.0f;
    std::vector<float> m_PieceArcLengths;
    std::vector<Point3D> m_WallPiecePoints;
    std::vector<WallFrame> m_WallPieceFrames;
    std::vector<Point3D> m_WallJoinPoints;
    std::vector<WallFrame> m_WallJoinFrames;
    std::array<Point3D, 2> m_WallHandlePoints{};
    std::array<WallFrame, 2> m_WallHandleFrames{};
    std::vector<std::vector<unsigned int>> m_WallPieceLists;              // display-list ids
    std::vector<std::vector<unsigned int>> m_WallHandleLists{2};          // handle 0 and handle 1
    std::vector<std::vector<std::vector<Point3D>>> m_WallPieceSides;      // per piece, per drawable
    std::vector<std::vector<std::vector<Point3D>>> m_WallHandleSides{2};  // handle 0 and handle 1
    std::shared_ptr<WallGeometry> m_WallGeometry;  // the built walls as plain data (Walls3D.cpp)
};

// Releases the polygons of every result handle and every result piece of every cage (the
// entries stay, empty), before the result is put together again. The regions, which point into
// them, are emptied too.
void releaseResultPieces(SynthesisContext& S);

// The bound of one synthesis step over all the cages it synthesizes, whatever the solver:
// kMaxStepBytes of memory held by its solvers at their peak and kMaxStepWork units of work (a unit
// is about 25 ns in a Release build here: some five seconds at the bound; see estimateCageStep).
constexpr double kMaxStepBytes = 1024.0 * 1024.0 * 1024.0;
constexpr double kMaxStepWork = 2.0e8;
// The largest "#Slice:" count the uniform cages of the set's graph layout can hold: no slice
// narrower than a pixel of the strip raster (a third of a model unit) on the shortest cage, and a
// drag step that re-synthesizes every cage within the bound above, with either solver and a
// repetition weight, at the shape's own length and up to kSliceLimitStretch times it. The set's
// bounding box is recomputed; nothing of its synthesis state changes. `byStep` tells that the
// step's size, not the raster, sets the limit. A layout whose cages have no length (an empty set,
// a shape of no width) holds no slice: `noCageLength`, with 0 positions.
constexpr double kSliceLimitStretch = 1.1;
struct UniformSliceLimit {
    int positions = 0;
    bool byStep = false;
    bool noCageLength = false;
    double shortestCage = 0.0;  // the length of the shortest cage's axis (model units)
};
UniformSliceLimit uniformSliceLimit(CMultiPolygon& set);
// The raster of the strip analysis ("rsp analyze", the first step of "Init synthesis"): the box of
// all the set's lines at three pixels per model unit, as CMultiPolygon::analyzeResizableParts
// rasterises it. `fits` tells that its mask stays within kMaxStripRasterPixels (an int per pixel:
// about 1.1 GB, and an analysis of some twenty seconds in a Release build here, under the wait
// cursor) and each side within kMaxStripRasterSide (the analysis keeps some 60 bytes for every
// column, and walks a column's rows through a tree of some 40 bytes a row: a thin shape of 2^28
// pixels in a row or a column would ask for ten gigabytes); an empty set has no raster and fits.
constexpr double kMaxStripRasterPixels = 268435456.0;  // 2^28
constexpr double kMaxStripRasterSide = 4194304.0;      // 2^22
struct StripRasterSize {
    double columns = 0.0, rows = 0.0;
    bool fits = true;
};
StripRasterSize stripRasterSize(CMultiPolygon& set);
// A count of pieces from a non-negative number of them: truncated, 0 below 0, and the largest int
// for a number beyond it or no number at all (a cage dragged to an absurd length).
int saturatedCount(double x);
// True when the line set holds an initialised synthesis model (at least one cage of pieces):
// "Init synthesis" has built its pieces.
bool hasSynthesisModel(CMultiPolygon& lines);
int maxUniformSliceNum(CMultiPolygon& set);

// Keeps the graph's current pose in m_poseBeforeMove (a node move calls it before it moves).
void saveGraphPose(SynthesisContext& S);
// Puts the kept pose back and forgets it, with the right-hand side of the graph system's pinned
// nodes and edge lengths as they were; false (nothing changed) when no pose is kept or the graph
// has changed its shape since.
bool restoreGraphPose(SynthesisContext& S);

// Deletes every polygon of the list and empties it.
void deletePolygons(std::vector<CPolygon*>& polygons);

// Screen <-> model conversions of the line set's view transform, as floats.
inline float modelToScreenX(const CMultiPolygon& set, float x) { return x * set.m_scale + set.m_offsetX; }
inline float modelToScreenY(const CMultiPolygon& set, float y) { return y * set.m_scale + set.m_offsetY; }
inline float screenToModelX(const CMultiPolygon& set, float x) { return (x - set.m_offsetX) / set.m_scale; }
inline float screenToModelY(const CMultiPolygon& set, float y) { return (y - set.m_offsetY) / set.m_scale; }
// A box (x0, y0, x1, y1) shifted by the offsets (the scale is not applied).
inline std::array<float, 4> shiftBoxToScreen(const CMultiPolygon& set, const std::array<float, 4>& box)
{
    return {box[0] + set.m_offsetX, box[1] + set.m_offsetY, box[2] + set.m_offsetX, box[3] + set.m_offsetY};
}
