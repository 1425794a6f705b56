// The cage synthesis drivers: the candidate pieces and counts of a cage, the choice of solver
// (the topology table, the cyclic solver of loops, the shortest path), the result path and one
// result point per chosen piece, and the entry points of the view, the panel and the curve
// dialog (a drawn target, all cages, a graph change, the "single object" loop).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <locale>
#include <map>
#include <new>
#include <optional>
#include <sstream>

#include "polygon/Spline2D.h"
#include "support/Messages.h"
#include "synthesis/ConsoleLine.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisDrivers.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

using Line = ConsoleLine;

bool validCage(const SynthesisContext& S, int cage)
{
    return cage >= 0 && static_cast<size_t>(cage) < S.m_Piece.size();
}

template <class T>
T at(const std::vector<T>& v, int i, T fallback = T())
{
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : fallback;
}

DPrunList runsOf(const SynthesisContext& S, int cage)
{
    DPrunList runs;
    if (cage >= 0 && static_cast<size_t>(cage) < S.m_RejectedRuns.size())
        runs.assign(S.m_RejectedRuns[static_cast<size_t>(cage)].begin(),
                    S.m_RejectedRuns[static_cast<size_t>(cage)].end());
    return runs;
}

SynthesisContext::CageOutcome& outcomeOf(SynthesisContext& S, int cage)
{
    if (S.m_cageOutcomes.size() < S.m_Piece.size())
        S.m_cageOutcomes.resize(S.m_Piece.size());
    return S.m_cageOutcomes[static_cast<size_t>(cage)];
}

// The cage chose a chain at its current length (and, with uniform slicing, its current count).
void chosenAtCurrentLength(SynthesisContext& S, SynthesisContext::CageOutcome& outcome, int cage)
{
    outcome.found = true;
    outcome.length = at(S.m_cageLength, cage);
    outcome.pieceNum = g_uniformSlicing ? at(S.m_cagePieceNum, cage) : -1;
    outcome.atPresentLength = true;
}

// The set's status line after a solver found a chain or missed one: the counts it was asked for
// (or, under "Auto", those the table chose).
void tellTopologyStatus(SynthesisContext& S, bool found)
{
    S.m_hasSolution = found;
    S.m_topologyStatus = {true, g_targetComponents, g_targetHoles};
}

// The path's pieces must name real pieces of the cage: anything else is dropped.
void keepRealPieces(std::deque<int>& path, int n)
{
    path.erase(std::remove_if(path.begin(), path.end(), [n](int p) { return p < 1 || p > n - 2; }), path.end());
}

bool isStroke(const CPieceSection& s)
{
    return s.m_outline && !s.m_outline->closed();
}

// The sections and end groups of a piece that holds parts of open strokes. A stroke bounds no
// region: the piece carries it as a line, and the shape's parts and holes are those of its closed
// outlines. So the strokes' sections are left out, and the cross-sections are counted over the
// crossings of the closed outlines only (a stroke crosses a cut once, which would pair the
// closed outlines' crossings wrongly). Otherwise the lists are formed as the piece analysis
// forms m_crossSections and m_endGroups.
void closedOutlineSections(const CPiece& p, DPpieceView& v)
{
    const size_t n = std::min(static_cast<size_t>(std::max(p.m_cutNum, 0)), p.m_cutRecords.size());
    // Per end, the index of every crossing among the closed outlines' crossings (-1: a stroke's).
    std::vector<std::vector<int>> rank(n);
    std::vector<int> closedCrossings(n, 0);
    for (size_t e = 0; e < n; ++e)
        rank[e].assign(p.m_cutRecords[e].m_points.size(), 0);
    auto mark = [&](size_t e, int crossing) {
        if (e < n && crossing >= 0 && static_cast<size_t>(crossing) < rank[e].size())
            rank[e][static_cast<size_t>(crossing)] = -1;
    };
    for (const CPieceSection& s : p.m_sections)
        if (isStroke(s))
            for (const auto& [a, b] : s.m_cutPairs)
                for (const auto& [ia, ib] : s.m_subLineCrossings[static_cast<size_t>(a)][static_cast<size_t>(b)]) {
                    mark(static_cast<size_t>(a), ia);
                    mark(static_cast<size_t>(b), ib);
                }
    for (size_t e = 0; e < n; ++e)
        for (int& r : rank[e])
            r = r < 0 ? -1 : closedCrossings[e]++;
    auto crossSectionOf = [&](int end, int crossing) {
        const size_t e = static_cast<size_t>(end);
        if (e >= n || crossing < 0 || static_cast<size_t>(crossing) >= rank[e].size() ||
            rank[e][static_cast<size_t>(crossing)] < 0)
            return -1;
        return rank[e][static_cast<size_t>(crossing)] / 2;
    };

    std::vector<std::vector<std::vector<int>>> lists;  // per kept section, per end
    for (const CPieceSection& s : p.m_sections) {
        if (isStroke(s))
            continue;
        std::vector<std::vector<int>> l(n);
        for (const auto& [a, b] : s.m_cutPairs)
            for (const auto& [ia, ib] : s.m_subLineCrossings[static_cast<size_t>(a)][static_cast<size_t>(b)]) {
                const int at = ia >= 0 ? a : b;
                const int k = crossSectionOf(at, ia >= 0 ? ia : ib);
                if (k >= 0)
                    l[static_cast<size_t>(at)].push_back(k);
            }
        lists.push_back(std::move(l));
    }
    for (size_t e = 0; e < n && e < 2; ++e) {
        std::vector<int> owner(static_cast<size_t>(closedCrossings[e] / 2), -1);
        for (size_t k = 0; k < lists.size(); ++k)
            for (int x : lists[k][e])
                if (static_cast<size_t>(x) < owner.size())
                    owner[static_cast<size_t>(x)] = static_cast<int>(k);
        if (e == 0 && n == 2)
            std::reverse(owner.begin(), owner.end());
        for (size_t k = 0; k < lists.size(); ++k) {
            DPgroup g{static_cast<int>(k), {}};
            for (size_t x = 0; x < owner.size(); ++x)
                if (owner[x] == static_cast<int>(k))
                    g.crossSections.push_back(static_cast<int>(x));
            if (!g.crossSections.empty())
                v.endGroups[e].push_back(std::move(g));
        }
    }
    v.endSections1 = static_cast<int>(v.endGroups[1].size());
    // The end-0 lists count from the top, like the end-1 lists.
    for (auto& l : lists) {
        DPsectionView sv;
        if (n > 0) {
            for (int& k : l[0])
                k = closedCrossings[0] / 2 - 1 - k;
            std::sort(l[0].begin(), l[0].end());
            sv.left = l[0];
        }
        if (v.twoEnds && n > 1)
            sv.right = l[1];
        v.sections.push_back(std::move(sv));
    }
}

}  // namespace

// ==== Views for the solvers ======================================================================

DPpieceView pieceTopologyView(const CPiece& p)
{
    DPpieceView v;
    v.width = p.m_width;
    v.twoEnds = p.m_crossSectionOwner.size() == 2;
    v.broken = p.m_broken != 0;
    for (const CPolygon* lone : p.m_loneRegions)
        if (lone->closed()) {
            ++v.loneRegions;  // a stroke wholly inside the piece is no part of its own
            v.innerHoles += static_cast<int>(lone->m_holes.size());
        }
    for (const CPieceSection& s : p.m_sections)
        if (s.m_outline && s.m_outline->closed())
            v.innerHoles += static_cast<int>(s.m_outlineHoles.size());
    if (std::any_of(p.m_sections.begin(), p.m_sections.end(), isStroke)) {
        closedOutlineSections(p, v);
        return v;
    }
    for (const CPieceSection& s : p.m_sections) {
        DPsectionView sv;
        if (!s.m_crossSections.empty())
            sv.left = s.m_crossSections[0];
        if (v.twoEnds && s.m_crossSections.size() > 1)
            sv.right = s.m_crossSections[1];
        v.sections.push_back(std::move(sv));
    }
    for (size_t e = 0; e < 2 && e < p.m_endGroups.size(); ++e)
        for (const EndGroup& g : p.m_endGroups[e])
            v.endGroups[e].push_back(DPgroup{g.section, g.crossSections});
    v.endSections1 = p.m_endSections.size() > 1 ? static_cast<int>(p.m_endSections[1].size()) : 0;
    return v;
}

DPparams currentDPparams()
{
    DPparams p;
    p.g_offsetRatio = g_offsetRatio;
    p.mosk_jumpBound = mosk_jumpBound;
    p.g_dpCounterBound = g_dpCounterBound;
    p.g_autoCor = g_autoCor;
    p.g_connectionMode = g_connectionMode;
    p.g_backtrackOption1519 = g_backtrackOption1519;
    p.g_noBrokenPiece = g_noBrokenPiece;
    p.g_notLoopy = g_notLoopy;
    p.g_singleObject = g_singleObject;
    return p;
}

const DPcageView& cageTopologyView(SynthesisContext& S, int cage)
{
    if (!S.m_cageViewsValid || S.m_cageViews.size() != S.m_Piece.size()) {
        S.m_cageViews.assign(S.m_Piece.size(), {});
        // New pieces: no table has been built for them yet.
        S.m_cageTableStates.assign(S.m_Piece.size(), {});
        DPpieceView start, end;
        if (!S.m_Handle.empty())
            start = pieceTopologyView(S.m_Handle[0]);
        if (S.m_Handle.size() > 1)
            end = pieceTopologyView(S.m_Handle[1]);
        for (size_t c = 0; c < S.m_Piece.size(); ++c) {
            DPcageView& v = S.m_cageViews[c];
            for (const CPiece& p : S.m_Piece[c])
                v.pieces.push_back(pieceTopologyView(p));
            const size_t n = v.pieces.size();
            if (c < S.m_mergeCost.size() && S.m_mergeCost[c].size() == n)
                v.mergeCost = S.m_mergeCost[c];
            else
                v.mergeCost.assign(n, std::vector<float>(n, -1.0f));  // no costs: no joins
            if (c < S.m_mergeSlide.size() && S.m_mergeSlide[c].size() == n)
                v.mergeSlide = S.m_mergeSlide[c];
            else
                v.mergeSlide.assign(n, std::vector<float>(n, -10000.0f));
            v.startHandle = start;
            v.endHandle = end;
        }
        S.m_cageViewsValid = true;
    }
    return S.m_cageViews[static_cast<size_t>(cage)];
}

// ==== The bound of a step =========================================================================

CageStepEstimate estimateSolverStep(const SolverCounts& k)
{
    CageStepEstimate E;
    E.pieces = std::max(k.pieces, 0);
    E.candidates = std::max(k.candidates, 0);
    const double C = E.candidates;
    if (k.largeTable) {
        // T layers of C cells, their states per cell growing as in the cage's last table (one
        // state per cell at the least); per layer the bounds of every (parent, cell) pair; with a
        // repetition weight the chains and shift sums of the states of two layers (a chain, its
        // sums and its near shifts: three words per entry).
        const double T = E.pieces;
        if (T <= 0.0)
            return E;
        const double cells = T * C;
        const double held = std::max(tableStates(T, k.states), T) * C;
        const double widest = std::max(k.states.base + k.states.growth * (T - 1.0), 1.0) * C;
        E.bytes = held * sizeof(DPstate) + cells * sizeof(std::vector<DPstate>) + 2.0 * C * C * sizeof(float);
        E.work = tableWork(T, C, k.states, k.weighted);
        if (k.weighted)
            E.bytes += 2.0 * widest * T * 3.0 * sizeof(int);
        return E;
    }
    const double P = E.pieces;
    if (P <= 0.0)
        return E;
    if (!k.notLoopy) {
        // The cyclic solver: a predecessor and a cost per node of P + 1 layers; every pair of
        // nodes of successive layers, each walking its chain when a weight or "single object"
        // needs it (with the chains and sums of two layers kept).
        const double levels = P + 1.0;
        const bool chains = k.weighted || k.singleObject;
        E.bytes = levels * C * (sizeof(int) + sizeof(float));
        E.work = levels * C * C * (8.0 + (k.weighted ? levels / 20.0 : 0.0));
        if (chains)
            E.bytes += 2.0 * C * levels * (sizeof(int) + sizeof(float));
        return E;
    }
    // The search graph: layer 0 and layer P + 1 hold the end entries, the layers between every
    // usable piece, or the one piece placed at that position. Every edge is held as a (from, to)
    // pair with its weight while the graph is built, then as an edge and its index in the out-edges
    // of its node; every node twice (the cage's node list and the graph's). Counted for layers of
    // C nodes, then mended where a placed piece sets a layer's size (in closed form: the count of
    // pieces may be as large as an int holds).
    auto size = [&](long long layer) {
        if (layer < 0 || layer >= static_cast<long long>(E.pieces))
            return 1.0;  // an end entry
        const auto slot = k.placedLayers.find(static_cast<int>(layer));
        return slot != k.placedLayers.end() ? slot->second : C;
    };
    // Edge t joins layer t - 1 to layer t (t = 0 .. P, the end entries at -1 and P).
    double nodes = 2.0 + P * C;
    double edges = 2.0 * C + (P - 1.0) * C * C;
    std::vector<long long> mended;
    for (const auto& [layer, placed] : k.placedLayers) {
        if (layer < 0 || layer >= E.pieces)
            continue;
        nodes += placed - C;
        mended.push_back(layer);
        mended.push_back(static_cast<long long>(layer) + 1);
    }
    std::sort(mended.begin(), mended.end());
    mended.erase(std::unique(mended.begin(), mended.end()), mended.end());
    for (long long t : mended) {
        const double below = t - 1 < 0 ? 1.0 : C, above = t >= static_cast<long long>(E.pieces) ? 1.0 : C;
        edges += size(t - 1) * size(t) - below * above;
    }
    E.bytes = edges * static_cast<double>(sizeof(SearchEdge) + sizeof(int) + sizeof(std::pair<int, int>) +
                                          sizeof(float)) +
              nodes * static_cast<double>(2 * sizeof(SearchNode) + sizeof(float) + sizeof(int));
    E.work = searchWork(edges, P, k.weighted);
    return E;
}

SolverCounts currentSolverCounts(int pieces, int candidates)
{
    SolverCounts k;
    k.pieces = pieces;
    k.candidates = candidates;
    k.largeTable = g_largeTable;
    k.notLoopy = g_notLoopy;
    k.weighted = g_autoCor != 0.0f;
    k.singleObject = g_singleObject;
    return k;
}

CageStepEstimate estimateCageStep(SynthesisContext& S, int cage)
{
    if (!validCage(S, cage))
        return CageStepEstimate();
    const DPcageView& view = cageTopologyView(S, cage);
    const int n = view.size();
    auto usable = [&](int p) { return !(g_noBrokenPiece && view.pieces[static_cast<size_t>(p)].broken); };
    int candidates = 0;
    for (int p = 1; p <= n - 2; ++p)
        candidates += usable(p) ? 1 : 0;
    // Strip slicing keeps its counts in the cage's bounds, which follow the length (the piece
    // count of the initialisation stays as it was, whichever solver runs): a drag to an absurd
    // length is refused by the count it asks for, as with the table.
    const int pieces = g_uniformSlicing ? at(S.m_cagePieceNum, cage) : at(S.m_cageMaxPieces, cage);
    SolverCounts k = currentSolverCounts(pieces, candidates);
    k.states = at(S.m_cageTableStates, cage, SynthesisContext::TableStates());
    if (static_cast<size_t>(cage) < S.m_placeSlots.size())
        for (const auto& [layer, piece] : S.m_placeSlots[static_cast<size_t>(cage)])
            k.placedLayers[layer] = piece >= 0 && piece < n && usable(piece) ? 1.0 : 0.0;
    return estimateSolverStep(k);
}

double tableUnitWork(double steps, bool weighted)
{
    // Measured: a pair of a weighted table of 300 steps costs some 25 ns, of 1200 steps some 34 ns
    // (the penalties and chains grow with the steps); without a weight some 2 ns.
    return weighted ? 1.0 + steps / 2500.0 : 0.125;
}

double tableStates(double steps, const SynthesisContext::TableStates& states)
{
    return steps * states.base + states.growth * steps * (steps - 1.0) / 2.0;
}

double tableWork(double steps, double candidates, const SynthesisContext::TableStates& states, bool weighted)
{
    // Every state of a layer is a parent of every cell of the next, and every feasible pair forms
    // a state: two pairs per state of a cell and candidate.
    return 2.0 * std::max(tableStates(steps, states), steps) * candidates * candidates * tableUnitWork(steps, weighted);
}

SynthesisContext::TableStates tableStatesOf(const DPtable::Stats& stats)
{
    SynthesisContext::TableStates line;
    const std::vector<double>& s = stats.layerStates;
    if (s.empty())
        return line;
    // The growth of the later half of the layers (the first layers fill up as the chains can make
    // more parts and holes), through the mean of all layers at their middle: the line adds up to
    // what the layers held. A table whose layers hold fewer states as they go does not shrink.
    const size_t L = s.size(), mid = (L - 1) / 2;
    double sum = 0.0;
    for (double x : s)
        sum += x;
    const double mean = sum / static_cast<double>(L);
    line.growth = L - 1 > mid ? std::max((s[L - 1] - s[mid]) / static_cast<double>(L - 1 - mid), 0.0) : 0.0;
    line.base = std::max(mean - line.growth * static_cast<double>(L - 1) / 2.0, 0.0);
    return line;
}

double searchWork(double edges, double pieces, bool weighted)
{
    return edges * (8.0 + (weighted ? pieces / 20.0 : 0.0));
}

namespace {
std::string refusalText(int cage, const CageStepEstimate& e, size_t cagesInStep);
}  // namespace

std::string stepRefusal(SynthesisContext& S, const std::vector<int>& cages, int* worstCage)
{
    double bytes = 0.0, work = 0.0, worstShare = -1.0;
    int worst = -1;
    CageStepEstimate worstEstimate;
    for (int c : cages) {
        const CageStepEstimate e = estimateCageStep(S, c);
        bytes += e.bytes;
        work += e.work;
        const double share = std::max(e.bytes / kMaxStepBytes, e.work / kMaxStepWork);
        if (share > worstShare) {
            worstShare = share;
            worst = c;
            worstEstimate = e;
        }
    }
    if (worstCage)
        *worstCage = worst;
    if (bytes <= kMaxStepBytes && work <= kMaxStepWork)
        return std::string();
    return refusalText(worst, worstEstimate, cages.size());
}

namespace {

std::string refusalText(int cage, const CageStepEstimate& e, size_t cagesInStep)
{
    const char* fewer = g_uniformSlicing ? "set fewer slices in \"#Slice:\""
                                         : "cut the shape into fewer slices (a larger \"thickness\")";
    const char* what = g_largeTable ? "build chains of up to" : "place";
    std::ostringstream m;
    m.imbue(std::locale::classic());
    m << "Synthesis: cage " << cage << " would " << what << " " << e.pieces << " pieces from " << e.candidates
      << " candidates";
    if (cagesInStep > 1)
        m << " (" << cagesInStep << " cages in this step)";
    m << ", more than a step can handle within about 1 GB of memory and a few seconds. Drag to a shorter "
         "length, or "
      << fewer << "; the last result stays.";
    return m.str();
}

// One synthesis step: the outermost entry point of the drivers opens it, with the whole bound of
// a step for its tables; entry points it calls run within it.
class StepScope {
public:
    explicit StepScope(SynthesisContext& S) : m_S(S), m_outer(!S.m_inStep)
    {
        if (m_outer) {
            S.m_inStep = true;
            S.m_stepWork = 0.0;
            S.m_stepRefusedCage = -1;
        }
    }
    ~StepScope()
    {
        if (!m_outer)
            return;
        m_S.m_inStep = false;
        if (m_S.m_stepRefusedCage >= 0)
            ++m_S.m_refusedSteps;
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    SynthesisContext& m_S;
    bool m_outer;
};

// What a step changes of the result, kept to be put back when one of its tables passes the
// bound of the step after other cages have been synthesized.
struct ResultSnapshot {
    std::vector<std::deque<int>> paths;
    std::vector<std::vector<Point2D>> points;
    std::vector<SynthesisContext::CageOutcome> outcomes;
    bool hasSolution = false;
    SynthesisContext::TopologyStatus topologyStatus;
    int targetComponents = 0;  // the wanted topology, which the "Auto" backtrackings rewrite
    int targetHoles = 0;
    bool globalHasSolution = false;
    float chainWidth = 0.0f;
    std::deque<float> slidings;
};

ResultSnapshot takeSnapshot(const SynthesisContext& S)
{
    return ResultSnapshot{S.m_cagePath,         S.m_resultPoints, S.m_cageOutcomes, S.m_hasSolution,
                          S.m_topologyStatus,   g_targetComponents, g_targetHoles,  g_hasSolution != 0,
                          g_chainWidth,         S.m_Slidings};
}

void restoreSnapshot(SynthesisContext& S, ResultSnapshot&& r)
{
    S.m_cagePath = std::move(r.paths);
    S.m_resultPoints = std::move(r.points);
    S.m_cageOutcomes = std::move(r.outcomes);
    S.m_hasSolution = r.hasSolution;
    S.m_topologyStatus = r.topologyStatus;
    g_targetComponents = r.targetComponents;
    g_targetHoles = r.targetHoles;
    g_hasSolution = r.globalHasSolution;
    g_chainWidth = r.chainWidth;
    S.m_Slidings = std::move(r.slidings);
}

// Puts back what a step that was given up changed (refused by the bound, passed by a table as it
// grew, or out of memory): the result kept before the step when there is one, and, when the step
// moved the graph, the pose the last result was made for, with the handles on it. The result
// points follow the cages' axes as they stand then.
void putBackGivenUpStep(CMultiPolygon& set, ResultSnapshot* before, bool graphMoved)
{
    SynthesisContext& S = set.synthesis();
    if (before)
        restoreSnapshot(S, std::move(*before));
    if (graphMoved && restoreGraphPose(S))
        set.moveHandleCages();
    set.placeResultPoints();
}

// Marks the step under way as given up at this cage (-1: before it reached one; cage 0 stands
// for it): the cages after it are not synthesized, the step puts back what it changed, and it
// counts as given up (m_refusedSteps) when it ends.
void giveUpStep(SynthesisContext& S, int cage)
{
    if (S.m_stepRefusedCage < 0)
        S.m_stepRefusedCage = std::max(cage, 0);
}

// A step over these cages within the bound goes on (true). Beyond the bound it is refused with a
// message and given up before anything is synthesized: the graph goes back to the pose the last
// result was made for (when `graphMoved`).
bool stepWithinBound(CMultiPolygon& set, const std::vector<int>& cages, bool graphMoved)
{
    SynthesisContext& S = set.synthesis();
    int worst = -1;
    const std::string refusal = stepRefusal(S, cages, &worst);
    if (refusal.empty())
        return true;
    giveUpStep(S, worst);
    if (graphMoved)
        putBackGivenUpStep(set, nullptr, true);
    showWarningMessage("%s", refusal.c_str());
    return false;
}

// After the cages of a step that moved the graph: when the step was given up, the result, the
// graph and the handles go back to where they were before the move (true); otherwise the move
// stands and the pose kept for it is forgotten.
bool undoRefusedStep(CMultiPolygon& set, ResultSnapshot& before)
{
    SynthesisContext& S = set.synthesis();
    if (S.m_stepRefusedCage < 0) {
        S.m_poseBeforeMove = SynthesisContext::GraphPose();
        return false;
    }
    putBackGivenUpStep(set, &before, true);
    return true;
}

// Memory ran out outside the solvers (which report their own) in a step at this cage: the step
// is given up there, with what it changed put back.
void reportOutOfMemory(CMultiPolygon& set, int cage, ResultSnapshot* before, bool graphMoved)
{
    showErrorMessage("Not enough memory to finish the synthesis; it was abandoned.");
    SynthesisContext& S = set.synthesis();
    giveUpStep(S, cage);
    try {
        putBackGivenUpStep(set, before, graphMoved);
    } catch (const std::bad_alloc&) {
        // What is put back was held already; only the result points may ask for more.
    }
}

std::vector<int> allCages(const SynthesisContext& S)
{
    std::vector<int> cages(S.m_Piece.size());
    for (size_t c = 0; c < cages.size(); ++c)
        cages[c] = static_cast<int>(c);
    return cages;
}

}  // namespace

// ==== The table ==================================================================================

void CMultiPolygon::solveDpTable(int cage)
{
    SynthesisContext& S = synthesis();
    if (!validCage(S, cage))
        return;
    const int count = g_uniformSlicing ? at(S.m_cagePieceNum, cage) : at(S.m_cageMaxPieces, cage);
    if (count <= 0)
        return;
    const DPcageView& view = cageTopologyView(S, cage);
    const int n = view.size();
    DPtable& T = S.m_DPtable;
    T.params = currentDPparams();
    T.reuseLayers = true;  // a drag changes only the step count and the length: most layers stay
    T.nCandidates = T.nSteps = 0;
    S.m_candidates.clear();
    for (int p = 1; p <= n - 2; ++p)
        if (!(g_noBrokenPiece && view.pieces[static_cast<size_t>(p)].broken))
            S.m_candidates.push_back(p);
    T.cost = 0.0f;
    S.m_tableCage = cage;
    S.m_candidatesCage = cage;
    // What the step has left of its bound, in the table's own count of pairs. The estimate took
    // the states per cell of the cage's last table: the table keeps to the bound as it grows all
    // the same (a first table, or one that holds more states than the last).
    const double unit = tableUnitWork(count, T.params.g_autoCor != 0.0f);
    T.budgetBytes = kMaxStepBytes;
    T.budgetWork = std::max(kMaxStepWork - (S.m_inStep ? S.m_stepWork : 0.0), 1.0) / unit;
    struct CountWork {
        SynthesisContext& S;
        int cage;
        double unit;
        ~CountWork()
        {
            const DPtable::Stats& stats = S.m_DPtable.stats;
            S.m_stepWork += stats.work * unit;
            // The views, built before the table, sized the list.
            if (!stats.layerStates.empty() && static_cast<size_t>(cage) < S.m_cageTableStates.size())
                S.m_cageTableStates[static_cast<size_t>(cage)] = tableStatesOf(stats);
        }
    } counted{S, cage, unit};
    if (g_uniformSlicing) {
        // Equal slices: exactly `count` pieces, whose widths add up to count slice widths.
        float w = 0.0f;
        for (int p : S.m_candidates)
            w = std::max(w, view.pieces[static_cast<size_t>(p)].width);
        const float L = static_cast<float>(count) * w;
        // Within half a slice: a chain one slice short must not count as long enough already
        // (a chain that reaches the target is not extended).
        T.params.g_offsetRatio = std::min(T.params.g_offsetRatio, 0.5f / static_cast<float>(count));
        if (g_notLoopy)
            T.solveOpen(view, S.m_candidates, count, count, L);
        else
            T.solveLoopy(view, S.m_candidates, count, count, L);
        return;
    }
    const float L = at(S.m_cageLength, cage);
    if (g_notLoopy)
        T.solveOpen(view, S.m_candidates, at(S.m_cageMinPieces, cage), count, L);
    else
        T.solveLoopy(view, S.m_candidates, at(S.m_cageMinPieces, cage), count, L);
}

bool CMultiPolygon::printDpPath(int cage, bool rebuild)
{
    SynthesisContext& S = synthesis();
    if (!validCage(S, cage))
        return false;
    // The table holds one cage at a time: another cage's table is never read as this one's, nor
    // a candidate list that the cyclic solver refilled for another cage since.
    if (rebuild || S.m_tableCage != cage || S.m_candidatesCage != cage) {
        solveDpTable(cage);
        if (S.m_DPtable.overBudget || S.m_DPtable.outOfMemory) {
            // Refused as it grew, or out of memory (the table said so): the step is given up, the
            // cage keeps its path, and its table is built again next time.
            S.m_tableCage = -1;
            giveUpStep(S, cage);
            if (S.m_DPtable.overBudget)
                showWarningMessage("%s", refusalText(cage, estimateCageStep(S, cage), 1).c_str());
            return false;
        }
    }
    SynthesisContext::CageOutcome& outcome = outcomeOf(S, cage);
    outcome.ran = true;
    const int count = g_uniformSlicing ? at(S.m_cagePieceNum, cage) : at(S.m_cageMaxPieces, cage);
    if (count <= 0) {
        g_hasSolution = false;
        tellTopologyStatus(S, false);
        outcome.found = false;
        return false;
    }
    DPtable& T = S.m_DPtable;
    T.params = currentDPparams();
    float width = 0.0f;
    bool found = false;
    if (!g_autoComponents && !g_autoHoles)
        found = T.backtrackFixedTopology(g_targetComponents, g_targetHoles, width, g_closedRing);
    else if (g_autoComponents && !g_autoHoles)
        found = T.backtrackAutoComponents(g_targetComponents, g_targetHoles, width, g_closedRing);
    else if (!g_autoComponents && g_autoHoles)
        found = T.backtrackAutoHoles(g_targetComponents, g_targetHoles, width, g_closedRing);
    else
        found = T.backtrackAutoTopology(g_targetComponents, g_targetHoles, width, g_closedRing);
    g_hasSolution = found;
    tellTopologyStatus(S, found);
    outcome.found = found;
    if (!found)
        return false;
    g_chainWidth = width;
    outcome.cost = T.cost;
    chosenAtCurrentLength(S, outcome, cage);
    outcome.components = g_targetComponents;
    outcome.holes = g_targetHoles;
    if (T.params.sliding())
        S.m_Slidings = T.slidings;

    if (g_backtrackOption1519) {
        (Line() << "path length " << T.path.size() << " endInfos.size " << T.endInfos.size() << "\n").toErr();
        Line out;
        out << "the path:";
        for (int e : T.path)
            out << e << ", ";
        out.toOut();
        std::fputs("\n", stderr);
        (Line() << "cost " << cage << ":" << T.cost << "\n").toErr();
        if (g_connectionMode == 1) {
            std::fputs("slidings:\n", stderr);
            Line s;
            for (float v : S.m_Slidings)
                s << v << ", ";
            s.toOut();
            std::fputs("\n", stderr);
        }
    }
    std::deque<int>& path = S.m_cagePath[static_cast<size_t>(cage)];
    path.clear();
    for (int e : T.path)
        if (e >= 0 && static_cast<size_t>(e) < S.m_candidates.size())
            path.push_back(S.m_candidates[static_cast<size_t>(e)]);
    placeResultPoints();
    return true;
}

// ==== The search solvers =========================================================================

void CMultiPolygon::buildCageSearch(int cage)
{
    SynthesisContext& S = synthesis();
    if (!validCage(S, cage))
        return;
    if (S.m_searchGraphs.size() < S.m_Piece.size())
        S.m_searchGraphs.resize(S.m_Piece.size());
    if (S.m_searchNodeLists.size() < S.m_Piece.size())
        S.m_searchNodeLists.resize(S.m_Piece.size());
    if (S.m_placeSlots.size() < S.m_Piece.size())
        S.m_placeSlots.resize(S.m_Piece.size());
    const DPcageView& view = cageTopologyView(S, cage);
    SearchGraph& graph = S.m_searchGraphs[static_cast<size_t>(cage)];
    std::vector<SearchNode>& nodeList = S.m_searchNodeLists[static_cast<size_t>(cage)];
    try {
        ::buildCageSearch(view, at(S.m_cagePieceNum, cage), S.m_placeSlots[static_cast<size_t>(cage)],
                          runsOf(S, cage), currentDPparams(), graph, nodeList, S.m_DPsolver, S.m_candidates);
    } catch (const std::bad_alloc&) {
        // No half-built graph is searched later: the cage has none until it is built again.
        graph = SearchGraph();
        std::vector<SearchNode>().swap(nodeList);
        throw;
    }
    if (!g_notLoopy) {
        S.m_solverCage = cage;
        S.m_candidatesCage = cage;
    }
}

namespace {
bool synthesizeCage(CMultiPolygon& set, int cage, bool rebuild);
}  // namespace

bool CMultiPolygon::rev_synth(int cage, bool rebuild)
{
    SynthesisContext& S = synthesis();
    if (!validCage(S, cage))
        return false;
    StepScope step(S);
    // A solver about to be built for this cage must fit the bound of a step; beyond it, and when
    // memory runs out all the same, the cage keeps its last path.
    const bool builds = g_largeTable
                            ? rebuild || S.m_tableCage != cage || S.m_candidatesCage != cage
                            : rebuild || (!g_notLoopy && (S.m_solverCage != cage || S.m_candidatesCage != cage));
    if (builds && !stepWithinBound(*this, {cage}, false))
        return false;
    try {
        return synthesizeCage(*this, cage, rebuild);
    } catch (const std::bad_alloc&) {
        // Given up like a step over the bound.
        giveUpStep(S, cage);
        showErrorMessage("Not enough memory to synthesize cage %d; its last result stays.", cage);
        return false;
    }
}

namespace {

bool synthesizeCage(CMultiPolygon& set, int cage, bool rebuild)
{
    if (g_largeTable)
        return set.printDpPath(cage, rebuild);
    SynthesisContext& S = set.synthesis();
    // The cyclic solver and the candidate list hold one cage at a time, like the table.
    if (rebuild || (!g_notLoopy && (S.m_solverCage != cage || S.m_candidatesCage != cage)))
        set.buildCageSearch(cage);
    SynthesisContext::CageOutcome& outcome = outcomeOf(S, cage);
    outcome.ran = true;
    outcome.found = false;
    outcome.components = outcome.holes = -1;
    const int P = at(S.m_cagePieceNum, cage);
    if (P <= 0) {
        tellTopologyStatus(S, false);
        return false;
    }
    std::deque<int>& path = S.m_cagePath[static_cast<size_t>(cage)];
    const int n = static_cast<int>(S.m_Piece[static_cast<size_t>(cage)].size());

    if (!g_notLoopy) {
        DPsolver& D = S.m_DPsolver;
        if (D.outOfMemory) {
            // The solver said so: the step is given up and the cage keeps its path; the solver is
            // set up again next time.
            S.m_solverCage = -1;
            giveUpStep(S, cage);
            return false;
        }
        if (D.nLevels > 0 && D.searchCyclicPath(D.nLevels - 1) && !D.path.empty()) {
            path.clear();
            for (size_t k = 0; k + 1 < D.path.size(); ++k) {
                const int e = D.path[k];
                if (e >= 0 && static_cast<size_t>(e) < S.m_candidates.size())
                    path.push_back(S.m_candidates[static_cast<size_t>(e)]);
            }
            keepRealPieces(path, n);
            outcome.cost = D.pathCost;
            chosenAtCurrentLength(S, outcome, cage);
            tellTopologyStatus(S, true);
            set.placeResultPoints();
            return true;
        }
        tellTopologyStatus(S, false);
        return false;
    }

    SearchGraph& G = S.m_searchGraphs[static_cast<size_t>(cage)];
    const int N = static_cast<int>(G.nodes.size());
    std::vector<float> dist;
    std::vector<int> pred;
    const DPparams params = currentDPparams();
    bool ok = false;
    if (N >= 2) {
        auto nodeOk = [&](int v) { return v >= 0 && v < N; };
        if (!g_reverseSynthesis) {
            if (G.reversed) {
                reverseSearchGraph(G);
                G.reversed = false;
            }
            if (!shortestPath(G, 0, dist, pred, runsOf(S, cage), g_singleObject, n, params)) {
                giveUpStep(S, cage);  // out of memory, said: the cage keeps its path
                return false;
            }
            if (g_backtrackOption1519)
                (Line() << cage << ":" << dist[static_cast<size_t>(N - 1)] << "\n").toErr();
            path.clear();
            path.push_back(pred[static_cast<size_t>(N - 1)]);
            for (int k = 0; k + 1 < P && nodeOk(path.front()); ++k)
                path.push_front(pred[static_cast<size_t>(path.front())]);
            ok = nodeOk(path.front()) && pred[static_cast<size_t>(path.front())] == 0;
            if (ok)
                outcome.cost = dist[static_cast<size_t>(N - 1)];
        } else {
            std::fputs("rev_synth..", stderr);
            if (!G.reversed) {
                reverseSearchGraph(G);
                G.reversed = true;
            }
            DPrunList runs = runsOf(S, cage);
            for (auto& r : runs)
                std::reverse(r.begin(), r.end());
            if (!shortestPath(G, N - 1, dist, pred, runs, g_singleObject, n, params)) {
                giveUpStep(S, cage);
                return false;
            }
            if (g_backtrackOption1519)
                (Line() << cage << ":" << dist[0] << "\n").toErr();
            path.clear();
            path.push_back(pred[0]);
            for (int k = 0; k + 1 < P && nodeOk(path.back()); ++k)
                path.push_back(pred[static_cast<size_t>(path.back())]);
            ok = nodeOk(path.back()) && pred[static_cast<size_t>(path.back())] == N - 1;
            if (ok)
                outcome.cost = dist[0];
        }
        if (ok)
            for (int& v : path)
                v = G.nodes[static_cast<size_t>(v)].piece;
    }
    if (!ok) {
        (Line() << cage << " has no path\n").toErr();
        path.clear();
        tellTopologyStatus(S, false);
        return false;
    }
    chosenAtCurrentLength(S, outcome, cage);
    tellTopologyStatus(S, true);
    set.placeResultPoints();
    return true;
}

}  // namespace

// ==== Result points ==============================================================================

void CMultiPolygon::placeResultPoints()
{
    SynthesisContext& S = synthesis();
    const size_t cages = std::min({S.m_Piece.size(), S.m_cageAxis.size(), S.m_cagePath.size()});
    if (S.m_resultPoints.size() < cages)
        S.m_resultPoints.resize(cages);
    for (size_t c = 0; c < cages; ++c) {
        const Point2D start = S.m_cageAxis[c][0], end = S.m_cageAxis[c][1];
        std::vector<Point2D>& pts = S.m_resultPoints[c];
        if (g_uniformSlicing) {
            // Evenly along the axis, one point per piece of the chain: a chain kept from another
            // length holds another count of pieces than the length now asks for, and is squeezed
            // or stretched whole onto the axis.
            const std::deque<int>& path = S.m_cagePath[c];
            const int count = path.empty() ? at(S.m_cagePieceNum, static_cast<int>(c)) : static_cast<int>(path.size());
            if (count <= 0)
                continue;
            pts.resize(static_cast<size_t>(count));
            for (int k = 0; k < count; ++k)
                pts[static_cast<size_t>(k)] = start + (end - start) / static_cast<double>(count) * (k + 0.5);
            continue;
        }
        const std::deque<int>& path = S.m_cagePath[c];
        if (path.empty())
            continue;
        const std::vector<CPiece>& pieces = S.m_Piece[c];
        auto widthOf = [&](int p) {
            return p >= 0 && static_cast<size_t>(p) < pieces.size() ? pieces[static_cast<size_t>(p)].m_width : 0.0f;
        };
        // The chain's own width: the backtracking's width belongs to the last table solved,
        // which may be another cage's (or none, after a search solver).
        float W = 0.0f;
        for (int p : path)
            W += widthOf(p);
        if (!(W > 0.0f))
            continue;
        const float L = at(S.m_cageLength, static_cast<int>(c));
        pts.resize(path.size());
        float acc = 0.0f;
        for (size_t k = 0; k < path.size(); ++k) {
            const float before = acc * L / W;
            acc += widthOf(path[k]);
            const float after = acc * L / W;
            const float x = static_cast<float>(start.x) + (before + after) / 2.0f;
            pts[k] = Point2D(static_cast<double>(x), static_cast<double>(static_cast<float>(start.y)));
        }
    }
}

// ==== Entry points ===============================================================================

void CMultiPolygon::synthesizeForTarget(const CPolygon& target, bool rebuild)
{
    SynthesisContext& S = synthesis();
    StepScope step(S);
    std::optional<ResultSnapshot> before;
    bool moved = false;
    try {
        if (!S.m_guideCurveSet || !S.m_guideCurve) {
            if (target.getVertexNum() < 2)
                return;
            CSpline2D spline(target);
            spline.computeCoefficients();
            std::vector<Point2D> samples;
            spline.sample(samples, target.closed());
            if (samples.size() < 2)
                return;
            auto curve = std::make_unique<CPolygon>();
            curve->m_closed = target.closed();
            curve->addVertices(samples);
            if (S.m_guideCurve == S.m_ownedGuideCurve.get())
                S.m_guideCurve = nullptr;
            S.m_ownedGuideCurve = std::move(curve);
            S.m_guideCurve = S.m_ownedGuideCurve.get();
        }
        CPolygon& guide = *S.m_guideCurve;
        const float L = guide.length();
        if (!(L > 1.0f) || S.m_ArtiGraph_Vcur.size() < 2 || S.m_ArtiGraph_V.empty())
            return;
        S.m_selectedNode = 1;
        const Point2D node0 = S.m_ArtiGraph_Vcur[0];
        moved = true;
        moveGraphNodeAlongDirection(1.0, 0.0, node0.x + static_cast<double>(L), node0.y);
        solveGraphDeformation();
        if (!stepWithinBound(*this, S.m_cagesToSynthesize, true))
            return;
        before = takeSnapshot(S);
        moveHandleCages();
        placeResultPoints();
        for (int c : std::vector<int>(S.m_cagesToSynthesize))
            if (S.m_stepRefusedCage < 0)
                rev_synth(c, rebuild);
        if (undoRefusedStep(*this, *before))
            return;
        if (S.m_Piece.empty() || S.m_cagePath.empty())
            return;
        int count = 0;
        if (g_uniformSlicing) {
            count = at(S.m_cagePieceNum, 0);
        } else {
            if (at(S.m_cageMaxPieces, 0) == 0)
                return;
            count = static_cast<int>(S.m_cagePath[0].size());
        }
        if (count <= 0 || S.m_resultPoints.empty() || S.m_cageAxis.empty())
            return;
        // Lengths along the guide curve, measured from node 0 as built.
        const double x0 = S.m_ArtiGraph_V[0].x;
        const std::vector<float> ends{0.0f, static_cast<float>(S.m_cageAxis[0][1].x - x0)};
        guide.pointsAndNormalsAtLengths(ends, S.m_TargetEndPoints, S.m_TargetEndNormals);
        std::vector<float> lengths;
        for (int k = 0; k < count && static_cast<size_t>(k) < S.m_resultPoints[0].size(); ++k)
            lengths.push_back(static_cast<float>(S.m_resultPoints[0][static_cast<size_t>(k)].x - x0));
        guide.pointsAndNormalsAtLengths(lengths, S.m_TargetPiecePoints, S.m_TargetPieceNormals);
        if (S.deformsAfterSynthesis())
            bendResultAlongTarget();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory(*this, -1, before ? &*before : nullptr, moved);
    }
}

void CMultiPolygon::synthesizeAllCages(bool rebuild)
{
    SynthesisContext& S = synthesis();
    StepScope step(S);
    if (rebuild && !stepWithinBound(*this, allCages(S), false))
        return;
    for (int i = 0; i < static_cast<int>(S.m_Piece.size()) && S.m_stepRefusedCage < 0; ++i)
        rev_synth(i, rebuild);
}

void CMultiPolygon::synthesizeAllCagesAndDeform()
{
    SynthesisContext& S = synthesis();
    StepScope step(S);
    try {
        if (!stepWithinBound(*this, allCages(S), false))
            return;
        for (int i = 0; i < static_cast<int>(S.m_Piece.size()) && S.m_stepRefusedCage < 0; ++i)
            rev_synth(i, true);
        if (S.deformsAfterSynthesis())
            updateDeformation();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory(*this, -1, nullptr, false);
    }
}

void CMultiPolygon::resynthesizeAllCages(bool rebuild)
{
    SynthesisContext& S = synthesis();
    StepScope step(S);
    std::optional<ResultSnapshot> before;
    try {
        solveGraphDeformation();
        if (!stepWithinBound(*this, rebuild ? S.m_cagesToSynthesize : std::vector<int>(), true))
            return;
        before = takeSnapshot(S);
        moveHandleCages();
        placeResultPoints();
        for (int c : std::vector<int>(S.m_cagesToSynthesize)) {
            if (S.m_stepRefusedCage >= 0)
                break;
            if (g_singleObject)
                synthesizeSingleObject(c);
            else
                rev_synth(c, rebuild);
        }
        if (undoRefusedStep(*this, *before))
            return;
        g_seamless = true;
        updateDeformation();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory(*this, -1, before ? &*before : nullptr, true);
    }
}

namespace {

// Sets a switch for the life of the scope and puts its value back when the scope ends, however
// it ends.
class SwitchScope {
public:
    SwitchScope(bool& flag, bool value) : m_flag(flag), m_saved(flag) { flag = value; }
    ~SwitchScope() { m_flag = m_saved; }
    SwitchScope(const SwitchScope&) = delete;
    SwitchScope& operator=(const SwitchScope&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

}  // namespace

void CMultiPolygon::synthesizeSingleObject(int cage)
{
    SynthesisContext& S = synthesis();
    if (!validCage(S, cage))
        return;
    StepScope step(S);
    try {
        g_seamless = true;
        rev_synth(cage, true);
        if (S.m_stepRefusedCage >= 0)
            return;  // given up: the cage keeps its path
        std::deque<int> prev = S.m_cagePath[static_cast<size_t>(cage)];
        updateDeformation();
        // Put back when the loop ends, also when memory runs out part-way.
        const SwitchScope onCurve(g_onCurve, false), outTo2d(g_outTo2d, true);
        for (;;) {
            assembleResultPieces();
            if (!regionize(false, false))
                break;
            const bool found = rev_synth(cage, false);
            if (S.m_stepRefusedCage >= 0)
                break;  // given up: the last successful search stays the result
            updateDeformation();
            const std::deque<int>& now = S.m_cagePath[static_cast<size_t>(cage)];
            if (now == prev) {
                std::fputs("dead lock!\n", stderr);
                break;
            }
            const std::deque<int> good = prev;
            prev = now;
            if (!found) {
                std::fputs("overkilled\n", stderr);
                // The last successful search stays the result.
                S.m_cagePath[static_cast<size_t>(cage)] = good;
                placeResultPoints();
                updateDeformation();
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        reportOutOfMemory(*this, cage, nullptr, false);
    }
}

void CMultiPolygon::synthesizeSingleObjectAllCages()
{
    SynthesisContext& S = synthesis();
    StepScope step(S);
    if (!stepWithinBound(*this, allCages(S), false))
        return;
    for (int i = 0; i < static_cast<int>(S.m_Piece.size()) && S.m_stepRefusedCage < 0; ++i)
        synthesizeSingleObject(i);
}

// ==== Small helpers ==============================================================================

void completeFrameMatrix(double m[3][3])
{
    const double x = m[0][0], y = m[0][1];
    m[1][0] = y;
    m[1][1] = -x;
    m[1][2] = 0.0;
    m[2][0] = 0.0;
    m[2][1] = 0.0;
    m[2][2] = 1.0;
}

void printDequeWithLabel(const char* label, const std::deque<int>& d)
{
    Line l;
    l << (label ? label : "") << "  ";
    for (int v : d)
        l << v << ", ";
    l.toErr();
}
