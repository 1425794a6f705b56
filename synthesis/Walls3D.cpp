// Walls along a space curve: the plain data (points and frames on the curve, 3D cut records,
// placed pieces, tessellated surfaces, side walls) and their OpenGL lists.
#include "synthesis/Walls3D.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "support/Messages.h"
#include "linedrawing/MultiPolygon.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "polygon/Tessellation.h"
#include "synthesis/Piece.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

// How far, as a share of the length the walls were built at, the curve's length may have moved
// since for the walls to be built again along it.
constexpr float kRebuildLengthTolerance = 0.05f;

Point3D mapOffset(const Point3D& Q, const WallFrame& f, double dx, double dy, double dz)
{
    return Q + wallTangent(f) * dx + wallSide(f) * dy + wallNormal(f) * dz;
}

// The frame at arc length 0 is asked first: a curve that propagates its frames starts there.
void primeFrames(WallCurve& curve)
{
    WallFrame f{};
    curve.localFrame_s(0.0f, f);
}

void pointAndFrame(WallCurve& curve, float s, float h, Point3D& point, WallFrame& frame)
{
    curve.localFrame_s(s, frame);
    point = curve.point_s(s) + wallNormal(frame) * h;
}

bool finiteFrame(const WallFrame& f)
{
    return std::all_of(f.begin(), f.end(), [](double v) { return std::isfinite(v); });
}

// A curve that gives a point or a frame that is not a finite number (a curve of huge coordinates,
// a filter of width 0) would feed NaN to every wall surface: the build is refused with a box.
bool refuseNonFinite(float s, const Point3D& point, const WallFrame& frame)
{
    if (point.isFinite() && finiteFrame(frame))
        return false;
    showWarningMessage("The walls are not built: the curve's point or frame at arc length %g is not finite.",
                       static_cast<double>(s));
    return true;
}

void frameSix(const WallFrame& f, double out[6])
{
    for (int i = 0; i < 6; ++i)
        out[i] = f[i];  // side, then tangent
}

// Moves a junction or handle record into 3D: translated so that its first point lies at Q's x, at
// height y - midHeight, then mapped about Q through the frame (frames too in rotation mode 1).
void cutInto3D(CPieceCut& cut, const Point3D& Q, const WallFrame& G, float midHeight)
{
    if (cut.m_points.empty())
        return;
    const double x0 = cut.m_points[0][0];
    translatePoints3D(cut, Q.x - x0, Q.y - midHeight, Q.z);
    toCurveFrame(cut, Q, G);
    if (g_linearRotation == 1)
        framesToCurveFrame(cut, G);
}

void discardList(unsigned id)
{
    // A tessellation run while some OpenGL context is current compiles a list we do not keep.
    if (id != 0)
        glDeleteLists(id, 1);
}

bool hasStep(const std::function<void(CPiece&, CPieceCut&, CPieceCut&)>& f) { return static_cast<bool>(f); }

}  // namespace

double chainAxisHeight(const SynthesisContext& S)
{
    const int node = S.m_ArtiGraph_E.empty() ? 0 : S.m_ArtiGraph_E[0].first;
    if (node < 0 || static_cast<size_t>(node) >= S.m_ArtiGraph_Vcur.size())
        return 0.0;
    return S.m_ArtiGraph_Vcur[static_cast<size_t>(node)].y;
}

void followCurveClosedFlag(const WallCurve* curve)
{
    if (!curve)
        return;
    if (const std::optional<bool> closed = curve->closed())
        g_notLoopy = !*closed;
}

WallGeometry& wallGeometry(SynthesisContext& S)
{
    if (!S.m_WallGeometry)
        S.m_WallGeometry = std::make_shared<WallGeometry>();
    return *S.m_WallGeometry;
}

WallSynthesisSteps defaultWallSynthesisSteps()
{
    WallSynthesisSteps steps;
    steps.resynthesizeAllCages = [](CMultiPolygon& set, bool rebuild) { set.resynthesizeAllCages(rebuild); };
    steps.updateDeformation = [](CMultiPolygon& set) { set.updateDeformation(); };
    steps.deformSectionsToJoinCuts = [](CPiece& piece, CPieceCut& a, CPieceCut& b) {
        piece.deformSectionsToJoinCuts(a, b);
    };
    steps.deformSectionsToHandleCuts = [](CPiece& piece, std::vector<CPieceCut>& cuts) {
        piece.deformSectionsToHandleCuts(cuts);
    };
    return steps;
}

WallSynthesisSteps& wallSynthesisSteps()
{
    static WallSynthesisSteps steps = defaultWallSynthesisSteps();
    return steps;
}

// ==== Cut records and pieces in 3D ================================================================

void translatePoints3D(CPieceCut& cut, double dx, double dy, double dz)
{
    for (auto& p : cut.m_points) {
        p[0] += dx;
        p[1] += dy;
        p[2] += dz;
    }
}

void toCurveFrame(CPieceCut& cut, const Point3D& Q, const WallFrame& frame)
{
    for (auto& p : cut.m_points) {
        const Point3D r = mapOffset(Q, frame, p[0] - Q.x, p[1] - Q.y, p[2] - Q.z);
        p = {r.x, r.y, r.z};
    }
}

void framesToCurveFrame(CPieceCut& cut, const WallFrame& frame)
{
    const Point3D T = wallTangent(frame), S = wallSide(frame), N = wallNormal(frame);
    for (auto& f : cut.m_frames) {
        for (int row = 0; row < 3; ++row) {
            const Point3D r = T * f[3 * row] + S * f[3 * row + 1] + N * f[3 * row + 2];
            f[3 * row] = r.x;
            f[3 * row + 1] = r.y;
            f[3 * row + 2] = r.z;
        }
    }
}

void placeRegions3D(CPiece& piece, const WallFrame& frame, const Point3D& offset, bool withSubLines)
{
    double f6[6];
    frameSix(frame, f6);
    const float ox = static_cast<float>(piece.m_refPoint[0]), oy = static_cast<float>(piece.m_refPoint[1]);
    for (CPolygon* region : piece.m_loneRegions)
        if (region)
            region->to3DFramePointsOffset(f6, ox, oy, offset.x, offset.y, offset.z);
    for (CPieceSection& section : piece.m_sections) {
        section.holesTo3D(f6, ox, oy, offset.x, offset.y, offset.z);
        if (withSubLines)
            for (CPolygon* line : section.orderedSubLines())
                if (line)
                    line->to3DFramePointsOffset(f6, ox, oy, offset.x, offset.y, offset.z);
    }
}

void tessellateWalls(CPiece& piece, WallPart& part, const Point3D& normal)
{
    for (CPieceSection& section : piece.m_sections) {
        std::vector<CPolygon*> outers = section.orderedSubLines();
        outers.erase(std::remove(outers.begin(), outers.end(), nullptr), outers.end());
        discardList(tessellatePolygons(outers, section.m_outlineHoles, normal.x, normal.y, normal.z));
        part.surfaces.push_back({g_tessTriangles, normal});
    }
    for (CPolygon* region : piece.m_loneRegions) {
        if (!region)
            continue;
        discardList(tessellatePolygon(*region, normal.x, normal.y, normal.z));
        part.surfaces.push_back({g_tessTriangles, normal});
    }
}

void keepSidePoints(const CPiece& piece, std::vector<std::vector<Point3D>>& sides)
{
    sides.resize(piece.m_drawables.size());
    for (size_t i = 0; i < piece.m_drawables.size(); ++i)
        sides[i] = piece.m_drawables[i] ? piece.m_drawables[i]->m_pts3D : std::vector<Point3D>();
}

void makeSideWallQuads(const CPiece& piece, const std::vector<std::vector<Point3D>>& saved, WallPart& part)
{
    part.hasSideWall = true;
    const size_t count = std::min(piece.m_drawables.size(), saved.size());
    for (size_t i = 0; i < count; ++i) {
        const CPolygon* d = piece.m_drawables[i];
        if (!d)
            continue;
        const std::vector<Point3D>& p = d->m_pts3D;
        const std::vector<Point3D>& q = saved[i];
        const size_t n = std::min(p.size(), q.size());
        if (n < 2)
            continue;
        auto quad = [&](size_t a, size_t b) {
            Point3D normal = (p[b] - p[a]).cross(q[b] - p[a]);
            normal.normalize();
            part.sideQuads.push_back({{p[a], p[b], q[b], q[a]}, normal});
        };
        for (size_t b = 0; b + 1 < n; ++b)
            quad(b, b + 1);
        if (d->closed())
            quad(n - 1, 0);
    }
}

// ==== Building ====================================================================================

namespace {

// Moves every display list of the walls (pieces and handles) to the lists to delete.
void queueWallLists(SynthesisContext& S, WallGeometry& G)
{
    for (auto& lists : S.m_WallPieceLists) {
        G.listsToDelete.insert(G.listsToDelete.end(), lists.begin(), lists.end());
        lists.clear();
    }
    for (auto& lists : S.m_WallHandleLists) {
        G.listsToDelete.insert(G.listsToDelete.end(), lists.begin(), lists.end());
        lists.clear();
    }
}

}  // namespace

void clearWallBuffers(CMultiPolygon& set)
{
    SynthesisContext& S = set.synthesis();
    WallGeometry& G = wallGeometry(S);
    queueWallLists(S, G);
    for (WallPart& part : G.pieces)
        part = WallPart();
    for (WallPart& part : G.handles)
        part = WallPart();
    ++G.builtVersion;  // nothing to compile until the next build
    G.compiledVersion = G.builtVersion;
}

void clearWallsAlongCurve(CMultiPolygon& set)
{
    if (!set.hasSynthesis())
        return;
    clearWallBuffers(set);
    SynthesisContext& S = set.synthesis();
    S.m_WallPiecePoints.clear();
    S.m_WallPieceFrames.clear();
    S.m_WallJoinPoints.clear();
    S.m_WallJoinFrames.clear();
    S.m_WallPieceSides.clear();
}

void clearWallsAlongCurve(CMultiPolygon& set, const WallCurve& curve)
{
    if (set.hasSynthesis() && wallGeometry(set.synthesis()).builtAlong == curve.identity())
        clearWallsAlongCurve(set);
}

bool wallsBuiltAlong(CMultiPolygon& set, const WallCurve& curve)
{
    if (!set.hasSynthesis())
        return false;
    SynthesisContext& S = set.synthesis();
    return !S.m_WallPiecePoints.empty() && wallGeometry(S).builtAlong == curve.identity();
}

namespace {

// What a run along a curve may change of the line set's result before it knows whether it lays
// anything: the chain and its placement, the search's record and targets, the deformation with
// its cut records (in 3D while walls stand) and the assembled pieces. A run that lays nothing puts
// all of it back, so that the walls built earlier (along this curve or another window's) and the
// 2D result stay as they were.
struct ResultBeforeRun {
    explicit ResultBeforeRun(const SynthesisContext& S)
        : paths(S.m_cagePath), points(S.m_resultPoints), outcomes(S.m_cageOutcomes), hasSolution(S.m_hasSolution),
          topologyStatus(S.m_topologyStatus), targetComponents(g_targetComponents), targetHoles(g_targetHoles),
          globalHasSolution(g_hasSolution), chainWidth(g_chainWidth), slidings(S.m_Slidings),
          savedSlidings(S.m_SavedSlidings), dictateOffsets(S.m_DictateOffsets),
          savedDictateOffsets(S.m_SavedDictateOffsets), joinCuts(S.m_JoinCuts), joinCutsRev(S.m_JoinCutsRev),
          handleCuts(S.m_HandleCuts), resultHandles(S.m_ResultHandle), resultPieces(S.m_ResultPiece),
          seamlessCuts(S.m_seamlessCuts), selectedNode(S.m_selectedNode)
    {
    }
    void putBack(SynthesisContext& S)
    {
        S.m_cagePath = std::move(paths);
        S.m_resultPoints = std::move(points);
        S.m_cageOutcomes = std::move(outcomes);
        S.m_hasSolution = hasSolution;
        S.m_topologyStatus = topologyStatus;
        g_targetComponents = targetComponents;
        g_targetHoles = targetHoles;
        g_hasSolution = globalHasSolution;
        g_chainWidth = chainWidth;
        S.m_Slidings = std::move(slidings);
        S.m_SavedSlidings = std::move(savedSlidings);
        S.m_DictateOffsets = std::move(dictateOffsets);
        S.m_SavedDictateOffsets = std::move(savedDictateOffsets);
        S.m_JoinCuts = std::move(joinCuts);
        S.m_JoinCutsRev = std::move(joinCutsRev);
        S.m_HandleCuts = std::move(handleCuts);
        S.m_ResultHandle = std::move(resultHandles);
        S.m_ResultPiece = std::move(resultPieces);
        S.m_seamlessCuts = seamlessCuts;
        S.m_selectedNode = selectedNode;
    }

    std::vector<std::deque<int>> paths;
    std::vector<std::vector<Point2D>> points;
    std::vector<SynthesisContext::CageOutcome> outcomes;
    bool hasSolution;
    SynthesisContext::TopologyStatus topologyStatus;
    int targetComponents, targetHoles;
    bool globalHasSolution;
    float chainWidth;
    std::deque<float> slidings, savedSlidings, dictateOffsets, savedDictateOffsets;
    std::vector<std::vector<CPieceCut>> joinCuts, joinCutsRev, handleCuts;
    std::vector<CPiece> resultHandles;
    std::vector<std::vector<CPiece>> resultPieces;
    bool seamlessCuts;
    int selectedNode;
};

// A shape ready to be laid along a curve: a graph with its two end nodes and a cage path and,
// with uniform slicing, a piece count for its cage (its largest count is not kept).
bool readyForCurve(const SynthesisContext& S)
{
    if (S.m_ArtiGraph_Vcur.size() < 2 || S.m_cagePath.empty())
        return false;
    return !(g_uniformSlicing && (S.m_cagePieceNum.empty() || S.m_cagePieceNum[0] == 0));
}

// Runs the shape at `length` from its first node, as a run along a curve of that length does:
// true when a chain was chosen at that length with no step given up. When not, or when `keep` is
// false, the shape, its result and the walls are put back as they were (the pose and the handles
// it had rather than one at which nothing was found).
bool runAtLength(CMultiPolygon& set, float length, bool keep)
{
    SynthesisContext& S = set.synthesis();
    saveGraphPose(S);
    const SynthesisContext::GraphPose pose = S.m_poseBeforeMove;
    ResultBeforeRun before(S);
    const unsigned refused = S.m_refusedSteps;
    S.m_selectedNode = 1;
    set.moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_Vcur[0].x + length, S.m_ArtiGraph_Vcur[0].y);
    if (wallSynthesisSteps().resynthesizeAllCages)
        wallSynthesisSteps().resynthesizeAllCages(set, true);
    // Given up (with its box), or no chain chosen at this length: a search that found none there
    // leaves the earlier chain, which would be squeezed or stretched onto the curve.
    const bool fits = S.m_refusedSteps == refused && S.chainChosenAtPresentLength(0);
    if (!fits || !keep) {
        S.m_poseBeforeMove = pose;
        if (restoreGraphPose(S))
            set.moveHandleCages();
        before.putBack(S);
    }
    return fits;
}

}  // namespace

bool chainFitsLength(CMultiPolygon& set, float length)
{
    if (!set.hasSynthesis() || !(length > 1.0f) || !std::isfinite(length) || !readyForCurve(set.synthesis()))
        return false;
    return runAtLength(set, length, false);
}

bool synthesizeAlongSpaceCurve(CMultiPolygon& set, WallCurve* curve, float thickness, bool doubleSide)
{
    if (!curve || !set.hasSynthesis())
        return false;
    // A ring along a closed curve, a strip along an open one.
    followCurveClosedFlag(curve);
    // Nothing is changed before the run lays a chain: the walls standing (along this curve or
    // another window's) and the curve length they were built at stay until then.
    SynthesisContext& S = set.synthesis();
    const float L = curve->curveLength();
    if (!(L > 1.0f))
        return false;
    if (!std::isfinite(L)) {
        showWarningMessage("The walls are not built: the curve's length is not a finite number.");
        return false;
    }
    if (!readyForCurve(S))
        return false;
    // Nothing is laid where no assembly fits the curve's length: the shape, its result and every
    // wall built earlier are as they were.
    if (!runAtLength(set, L, true))
        return false;
    // Laid: the walls of another curve (another window's, or one since replaced) go, and these are
    // built along this one.
    clearWallBuffers(set);
    wallGeometry(S).builtAlong = curve->identity();
    S.m_WallCurveLength = L;
    // Heights are measured from the chain's own axis (where the pieces' reference points and the
    // handles' nodes are taken to the curve), whatever else the line set holds.
    S.m_WallMidHeight = static_cast<float>(chainAxisHeight(S));
    const size_t n = S.m_cagePath[0].size();
    S.m_PieceArcLengths.assign(n, 0.0f);
    S.m_WallPiecePoints.assign(n, Point3D());
    S.m_WallPieceFrames.assign(n, WallFrame{});
    S.m_WallPieceSides.assign(n, {});
    S.m_JoinArcLengths.assign(n + 1, 0.0f);
    S.m_WallJoinPoints.assign(n + 1, Point3D());
    S.m_WallJoinFrames.assign(n + 1, WallFrame{});
    if (buildWalls3D(set, *curve, thickness * 0.5f, true, doubleSide) && doubleSide)
        buildWalls3D(set, *curve, -thickness * 0.5f, false, doubleSide);
    return true;
}

void rebuildWalls3D(CMultiPolygon& set, WallCurve* curve, float thickness, bool doubleSide)
{
    if (!curve || curve->numCtrlPts() <= 1 || !set.hasSynthesis())
        return;
    followCurveClosedFlag(curve);
    SynthesisContext& S = set.synthesis();
    if (!S.firstCageHasChain() || S.m_WallPiecePoints.size() != S.m_cagePath[0].size() ||
        wallGeometry(S).builtAlong != curve->identity())
        return;
    // The chain was laid at the length the curve had then: along a curve since drawn much shorter
    // or longer (a "synth" there found no assembly and kept these walls) it would be squeezed or
    // overrun. Those walls stay as they were built.
    const float L = curve->curveLength();
    if (!(std::fabs(L - S.m_WallCurveLength) <= kRebuildLengthTolerance * S.m_WallCurveLength))
        return;
    clearWallBuffers(set);
    if (buildWalls3D(set, *curve, thickness * 0.5f, true, doubleSide) && doubleSide)
        buildWalls3D(set, *curve, -thickness * 0.5f, false, doubleSide);
}

namespace {

// Handle hh of the open chain deformed to its handle cuts and placed at its point and frame on
// the curve.
void placeHandleOnCurve(SynthesisContext& S, size_t hh)
{
    const WallSynthesisSteps& steps = wallSynthesisSteps();
    CPiece& handle = S.m_Handle[hh];
    if (steps.deformSectionsToHandleCuts)
        steps.deformSectionsToHandleCuts(handle, S.m_HandleCuts[hh]);
    const Point3D P = S.m_WallHandlePoints[hh];
    const Point3D offset(P.x - S.m_ArtiGraph_V[hh].x, P.y - S.m_ArtiGraph_V[hh].y, P.z);
    // Only the local-frame deformation (rotation mode 1) gives the sub-lines 3D points.
    placeRegions3D(handle, S.m_WallHandleFrames[hh], offset, !steps.deformSectionsToHandleCuts || g_linearRotation != 1);
}

// The piece at path position j of cage 0 deformed to its two junction records (those of the
// assembly: open (rev j, j + 1), loop by index modulo n) and placed at its point and frame on the
// curve. Nothing for a path entry that names no piece.
void placePieceOnCurve(SynthesisContext& S, size_t j, bool loop)
{
    const WallSynthesisSteps& steps = wallSynthesisSteps();
    const std::deque<int>& path = S.m_cagePath[0];
    const size_t n = path.size();
    const int p = path[j];
    if (p < 0 || static_cast<size_t>(p) >= S.m_Piece[0].size())
        return;
    CPiece& piece = S.m_Piece[0][p];
    std::vector<CPieceCut> none;
    std::vector<CPieceCut>& joins = S.m_JoinCuts.empty() ? none : S.m_JoinCuts[0];
    std::vector<CPieceCut>& joinsRev = S.m_JoinCutsRev.empty() ? none : S.m_JoinCutsRev[0];
    if (hasStep(steps.deformSectionsToJoinCuts) && !joins.empty() && !joinsRev.empty()) {
        if (loop) {
            CPieceCut& a = joinsRev[std::min(j % n, joinsRev.size() - 1)];
            CPieceCut& b = joins[(j + 1) % n < joins.size() ? (j + 1) % n : 0];
            steps.deformSectionsToJoinCuts(piece, a, b);
        } else if (j < joinsRev.size() && j + 1 < joins.size()) {
            steps.deformSectionsToJoinCuts(piece, joinsRev[j], joins[j + 1]);
        }
    }
    const Point3D P = S.m_WallPiecePoints[j];
    const Point3D offset(P.x - piece.m_refPoint[0], P.y - piece.m_refPoint[1], P.z);
    placeRegions3D(piece, S.m_WallPieceFrames[j], offset, !hasStep(steps.deformSectionsToJoinCuts) || g_linearRotation != 1);
}

// A refused build leaves no walls and no points that are not finite.
void abandonBuild(CMultiPolygon& set)
{
    SynthesisContext& S = set.synthesis();
    clearWallBuffers(set);
    std::fill(S.m_WallPiecePoints.begin(), S.m_WallPiecePoints.end(), Point3D());
    std::fill(S.m_WallPieceFrames.begin(), S.m_WallPieceFrames.end(), WallFrame{});
    std::fill(S.m_WallJoinPoints.begin(), S.m_WallJoinPoints.end(), Point3D());
    std::fill(S.m_WallJoinFrames.begin(), S.m_WallJoinFrames.end(), WallFrame{});
    std::fill(std::begin(S.m_WallHandlePoints), std::end(S.m_WallHandlePoints), Point3D());
    std::fill(std::begin(S.m_WallHandleFrames), std::end(S.m_WallHandleFrames), WallFrame{});
}

}  // namespace

bool buildWalls3D(CMultiPolygon& set, WallCurve& C, float h, bool firstSide, bool doubleSide)
{
    SynthesisContext& S = set.synthesis();
    if (!S.firstCageHasChain() || S.m_Piece.empty() || S.m_ArtiGraph_V.empty() || S.m_cageAxis.empty() ||
        S.m_resultPoints.empty())
        return true;
    const WallSynthesisSteps& steps = wallSynthesisSteps();
    WallGeometry& G = wallGeometry(S);
    const std::deque<int>& path = S.m_cagePath[0];
    const size_t n = path.size();
    const float L = S.m_WallCurveLength;
    // Every arc length is measured from graph node 0, whose span to node 1 matched the curve.
    const double origin = S.m_ArtiGraph_V[0].x;
    const bool loop = !g_notLoopy;

    S.m_PieceArcLengths.resize(n);
    S.m_WallPiecePoints.resize(n);
    S.m_WallPieceFrames.resize(n);
    S.m_WallPieceSides.resize(n);
    // 1. Piece arc lengths.
    for (size_t j = 0; j < n; ++j) {
        if (loop)
            S.m_PieceArcLengths[j] = (static_cast<float>(j) + 0.5f) * (L / static_cast<float>(n));
        else
            S.m_PieceArcLengths[j] =
                j < S.m_resultPoints[0].size() ? static_cast<float>(S.m_resultPoints[0][j].x - origin) : 0.0f;
    }
    // 2. Points and frames of the pieces.
    primeFrames(C);
    for (size_t j = 0; j < n; ++j) {
        pointAndFrame(C, S.m_PieceArcLengths[j], h, S.m_WallPiecePoints[j], S.m_WallPieceFrames[j]);
        if (refuseNonFinite(S.m_PieceArcLengths[j], S.m_WallPiecePoints[j], S.m_WallPieceFrames[j])) {
            abandonBuild(set);
            return false;
        }
    }
    // 3. The junction and handle cuts in the plane.
    if (steps.updateDeformation)
        steps.updateDeformation(set);
    // 4. Junction arc lengths, points and frames (a loop spaces them evenly, between its pieces).
    std::vector<CPieceCut> none;
    std::vector<CPieceCut>& joins = S.m_JoinCuts.empty() ? none : S.m_JoinCuts[0];
    std::vector<CPieceCut>& joinsRev = S.m_JoinCutsRev.empty() ? none : S.m_JoinCutsRev[0];
    const size_t joinCount = joins.size();
    S.m_JoinArcLengths.resize(joinCount);
    S.m_WallJoinPoints.resize(joinCount);
    S.m_WallJoinFrames.resize(joinCount);
    primeFrames(C);
    for (size_t k = 0; k < joinCount; ++k) {
        float s = 0.0f;
        if (loop)
            s = static_cast<float>(k) * (L / static_cast<float>(n));
        else if (!joins[k].m_points.empty())
            s = static_cast<float>(joins[k].m_points[0][0] - origin);
        S.m_JoinArcLengths[k] = s;
        pointAndFrame(C, s, h, S.m_WallJoinPoints[k], S.m_WallJoinFrames[k]);
        if (refuseNonFinite(s, S.m_WallJoinPoints[k], S.m_WallJoinFrames[k])) {
            abandonBuild(set);
            return false;
        }
    }
    // 5. The junction records into 3D.
    for (size_t k = 0; k < joinCount; ++k) {
        cutInto3D(joins[k], S.m_WallJoinPoints[k], S.m_WallJoinFrames[k], S.m_WallMidHeight);
        if (k < joinsRev.size())
            cutInto3D(joinsRev[k], S.m_WallJoinPoints[k], S.m_WallJoinFrames[k], S.m_WallMidHeight);
    }
    // 6. Handles (open chain).
    if (!loop) {
        primeFrames(C);
        const size_t handles = std::min<size_t>({2, S.m_HandleCuts.size(), S.m_Handle.size(), S.m_ArtiGraph_V.size()});
        for (size_t hh = 0; hh < handles; ++hh) {
            if (S.m_HandleCuts[hh].empty() || S.m_HandleCuts[hh][0].m_points.empty())
                continue;
            const float s = static_cast<float>(S.m_HandleCuts[hh][0].m_points[0][0] - origin);
            pointAndFrame(C, s, h, S.m_WallHandlePoints[hh], S.m_WallHandleFrames[hh]);
            if (refuseNonFinite(s, S.m_WallHandlePoints[hh], S.m_WallHandleFrames[hh])) {
                abandonBuild(set);
                return false;
            }
            cutInto3D(S.m_HandleCuts[hh][0], S.m_WallHandlePoints[hh], S.m_WallHandleFrames[hh], S.m_WallMidHeight);
        }
        for (size_t hh = 0; hh < handles; ++hh) {
            if (S.m_HandleCuts[hh].empty() || S.m_HandleCuts[hh][0].m_points.empty())
                continue;
            CPiece& handle = S.m_Handle[hh];
            placeHandleOnCurve(S, hh);
            const Point3D N = wallNormal(S.m_WallHandleFrames[hh]);
            WallPart& part = G.handles[hh];
            if (firstSide) {
                tessellateWalls(handle, part, N);
                keepSidePoints(handle, S.m_WallHandleSides[hh]);
            } else {
                tessellateWalls(handle, part, N * -1.0);
                if (doubleSide)
                    makeSideWallQuads(handle, S.m_WallHandleSides[hh], part);
            }
        }
    }
    // 7. The pieces.
    if (G.pieces.size() != n)
        G.pieces.resize(n);
    if (S.m_WallPieceLists.size() != n)
        S.m_WallPieceLists.resize(n);
    std::vector<CPiece>& pieces = S.m_Piece[0];
    for (size_t j = 0; j < n; ++j) {
        const int p = path[j];
        if (p < 0 || static_cast<size_t>(p) >= pieces.size())
            continue;
        CPiece& piece = pieces[p];
        placePieceOnCurve(S, j, loop);
        const Point3D N = wallNormal(S.m_WallPieceFrames[j]);
        if (firstSide) {
            tessellateWalls(piece, G.pieces[j], N);
            keepSidePoints(piece, S.m_WallPieceSides[j]);
        } else {
            tessellateWalls(piece, G.pieces[j], N * -1.0);
            if (doubleSide)
                makeSideWallQuads(piece, S.m_WallPieceSides[j], G.pieces[j]);
        }
    }
    G.builtLoop = loop;
    ++G.builtVersion;
    return true;
}

// ==== OpenGL ======================================================================================

unsigned makeWallDrawList(const std::vector<WallQuad>& quads)
{
    const GLuint id = glGenLists(1);
    if (id == 0) {
        showErrorMessage(" CPiece::makeWallDrawList():failed to create a list");
        return 0;
    }
    glNewList(id, GL_COMPILE);
    glColor3f(1.0f, 0.0f, 0.0f);
    glPointSize(10.0f);
    glBegin(GL_QUADS);
    for (const WallQuad& q : quads) {
        glNormal3d(q.normal.x, q.normal.y, q.normal.z);
        for (const Point3D& c : q.corners)
            glVertex3d(c.x, c.y, c.z);
    }
    glEnd();
    glEndList();
    return id;
}

namespace {

unsigned makeSurfaceList(const WallSurface& surface)
{
    const GLuint id = glGenLists(1);
    if (id == 0) {
        showErrorMessage(" CPiece::makeWallDrawList():failed to create a list");
        return 0;
    }
    glNewList(id, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    glNormal3d(surface.normal.x, surface.normal.y, surface.normal.z);
    for (const Point3D& c : surface.triangles)
        glVertex3d(c.x, c.y, c.z);
    glEnd();
    glEndList();
    return id;
}

void compilePart(const WallPart& part, std::vector<unsigned>& lists)
{
    for (const WallSurface& s : part.surfaces)
        if (unsigned id = makeSurfaceList(s))
            lists.push_back(id);
    if (part.hasSideWall)
        if (unsigned id = makeWallDrawList(part.sideQuads))
            lists.push_back(id);
}

void deletePending(WallGeometry& G)
{
    for (unsigned id : G.listsToDelete)
        if (id != 0 && glIsList(id))
            glDeleteLists(id, 1);
    G.listsToDelete.clear();
}

void compileWalls(SynthesisContext& S, WallGeometry& G)
{
    queueWallLists(S, G);
    deletePending(G);
    if (S.m_WallPieceLists.size() != G.pieces.size())
        S.m_WallPieceLists.resize(G.pieces.size());
    if (S.m_WallHandleLists.size() < 2)
        S.m_WallHandleLists.resize(2);
    for (size_t j = 0; j < G.pieces.size(); ++j)
        compilePart(G.pieces[j], S.m_WallPieceLists[j]);
    for (size_t h = 0; h < 2; ++h)
        compilePart(G.handles[h], S.m_WallHandleLists[h]);
    G.compiledVersion = G.builtVersion;
}

void drawPoints(const std::vector<Point3D>& points, float size, float r, float g, float b)
{
    glPointSize(size);
    glColor3f(r, g, b);
    glBegin(GL_POINTS);
    for (const Point3D& p : points)
        glVertex3d(p.x, p.y, p.z);
    glEnd();
}

}  // namespace

void releaseWallLists(CMultiPolygon& set)
{
    if (!set.hasSynthesis())
        return;
    SynthesisContext& S = set.synthesis();
    WallGeometry& G = wallGeometry(S);
    queueWallLists(S, G);
    deletePending(G);
    G.compiledVersion = G.builtVersion - 1;  // compile again at the next draw
}

void drawWalls3D(CMultiPolygon& set, WallCurve* curve)
{
    if (!curve || curve->numCtrlPts() <= 1 || !set.hasSynthesis())
        return;
    SynthesisContext& S = set.synthesis();
    WallGeometry& G = wallGeometry(S);
    deletePending(G);
    // No walls built, or cleared with their curve: the handles' 3D cuts are left over from the
    // last build and are not drawn either. Walls built along another curve (another window's)
    // stand where that curve is, at its scale: they are not this curve's.
    if (S.m_WallPiecePoints.empty() || G.builtAlong != curve->identity())
        return;
    if (G.compiledVersion != G.builtVersion)
        compileWalls(S, G);

    if (g_showAuxData) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        drawPoints(S.m_WallPiecePoints, 9.0f, 1.0f, 0.0f, 0.0f);
        drawPoints(std::vector<Point3D>(S.m_WallHandlePoints.begin(), S.m_WallHandlePoints.end()), 7.0f, 0.0f, 1.0f,
                   0.0f);
        drawPoints(S.m_WallJoinPoints, 5.0f, 0.0f, 0.0f, 1.0f);
        std::vector<Point3D> revPoints;
        if (!S.m_JoinCutsRev.empty())
            for (const CPieceCut& cut : S.m_JoinCutsRev[0])
                for (const auto& p : cut.m_points)
                    revPoints.emplace_back(p[0], p[1], p[2]);
        drawPoints(revPoints, 6.0f, 1.0f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        for (size_t j = 0; j < S.m_WallPiecePoints.size() && j < S.m_WallPieceFrames.size(); ++j) {
            const Point3D P = S.m_WallPiecePoints[j];
            const WallFrame& F = S.m_WallPieceFrames[j];
            for (const Point3D& axis : {wallTangent(F), wallSide(F), wallNormal(F)}) {
                const Point3D e = P + axis * 10.0;
                glVertex3d(P.x, P.y, P.z);
                glVertex3d(e.x, e.y, e.z);
            }
        }
        glEnd();
        glPopAttrib();
    }
    const size_t pathLength = S.m_cagePath.empty() ? 0 : S.m_cagePath[0].size();
    if (g_showResultRegion) {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        if (!G.builtLoop)
            for (size_t h = 0; h < S.m_WallHandleLists.size() && h < static_cast<size_t>(S.m_handleNum); ++h)
                for (unsigned id : S.m_WallHandleLists[h])
                    if (glIsList(id))
                        glCallList(id);
        for (size_t j = 0; j < pathLength && j < S.m_WallPieceLists.size(); ++j)
            for (unsigned id : S.m_WallPieceLists[j])
                if (glIsList(id))
                    glCallList(id);
        glPopAttrib();
    }
    if (g_showResultContour) {
        // Deformed and placed along the curve again at every paint, then drawn.
        if (!G.builtLoop)
            for (size_t h = 0; h < 2 && h < S.m_Handle.size() && h < static_cast<size_t>(S.m_handleNum) &&
                               h < S.m_HandleCuts.size() && h < S.m_ArtiGraph_V.size();
                 ++h) {
                if (S.m_HandleCuts[h].empty() || S.m_HandleCuts[h][0].m_points.empty())
                    continue;
                placeHandleOnCurve(S, h);
                S.m_Handle[h].draw3D();
            }
        if (!S.m_Piece.empty())
            for (size_t j = 0; j < pathLength && j < S.m_WallPiecePoints.size() && j < S.m_WallPieceFrames.size();
                 ++j) {
                const int p = S.m_cagePath[0][j];
                if (p < 0 || static_cast<size_t>(p) >= S.m_Piece[0].size())
                    continue;
                placePieceOnCurve(S, j, G.builtLoop);
                S.m_Piece[0][p].draw3D();
            }
    }
}
