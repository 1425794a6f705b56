// The walls along a space curve as plain data: arc lengths of the pieces on open and closed
// curves, the 3D positions of the placed pieces, the sides and side walls, the junction records
// carried into 3D, and the runs that must do nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "platform/testing/Fakes.h"
#include "tests/synthesis/WallsTestUtil.h"

using namespace wallstest;

namespace {

class Walls : public ::testing::Test {
protected:
    void SetUp() override
    {
        synthtest::resetAllGlobals();
        wallSynthesisSteps() = WallSynthesisSteps();
        set = synthtest::loadFixture("synth_bar_hole.sply");
        ASSERT_TRUE(set);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        set->analyzeResizableParts();
        ASSERT_TRUE(set->initSynthesis());
        S = &set->synthesis();
        ASSERT_FALSE(S->m_Piece.empty());
        ASSERT_GE(S->m_Piece[0].size(), 4u);
    }
    void TearDown() override { wallSynthesisSteps() = defaultWallSynthesisSteps(); }

    // The real pieces of cage 0 (the end entries left out).
    std::vector<int> realPieces() const
    {
        std::vector<int> p;
        for (int i = 1; i + 1 < static_cast<int>(S->m_Piece[0].size()); ++i)
            p.push_back(i);
        return p;
    }
    // Runs the synthesis along the curve with a driver step that lays out `chain`.
    void synthesize(WallCurve& curve, const std::vector<int>& chain, float thickness, bool doubleSide)
    {
        wallSynthesisSteps().resynthesizeAllCages = [this, chain](CMultiPolygon&, bool rebuild) {
            EXPECT_TRUE(rebuild);
            ++resynthesized;
            placeChain(*S, chain);
        };
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        synthesizeAlongSpaceCurve(*set, &curve, thickness, doubleSide);
    }

    platform::testing::RecordingMessageSink sink;
    std::unique_ptr<CMultiPolygon> set;
    SynthesisContext* S = nullptr;
    int resynthesized = 0;
};

}  // namespace

TEST_F(Walls, AlongAStraightCurveEveryPieceKeepsItsShapeAtItsArcLength)
{
    StraightCurve curve(200.0f);
    const std::vector<int> chain = realPieces();
    synthesize(curve, chain, 20.0f, false);
    ASSERT_EQ(resynthesized, 1);
    ASSERT_EQ(S->m_WallPiecePoints.size(), chain.size());
    // A curve that carries its frames from one query to the next starts at arc length 0.
    ASSERT_FALSE(curve.asked.empty());
    EXPECT_EQ(curve.asked.front(), 0.0f);
    EXPECT_GT(curve.asked.size(), 1u);
    // Node 1 was moved to node 0 + the curve's length.
    EXPECT_NEAR(S->m_ArtiGraph_Vcur[1].x - S->m_ArtiGraph_Vcur[0].x, 200.0, 1e-3);
    for (size_t j = 0; j < chain.size(); ++j) {
        const float s = S->m_PieceArcLengths[j];
        EXPECT_FLOAT_EQ(s, static_cast<float>(S->m_resultPoints[0][j].x - S->m_ArtiGraph_V[0].x));
        EXPECT_NEAR(S->m_WallPiecePoints[j].x, s, 1e-5);
        EXPECT_NEAR(S->m_WallPiecePoints[j].z, 10.0, 1e-9);
        // Every vertex (x, y) of the piece lies at (s + x - ref.x, y - ref.y, +thickness/2).
        CPiece& piece = S->m_Piece[0][chain[j]];
        int checked = 0;
        for (CPieceSection& section : piece.m_sections)
            for (CPolygon* line : section.orderedSubLines()) {
                ASSERT_EQ(line->m_pts3D.size(), line->m_pts.size());
                for (size_t i = 0; i < line->m_pts.size(); ++i) {
                    const Point3D& q = line->m_pts3D[i];
                    EXPECT_NEAR(q.x, s + line->m_pts[i]->x - piece.m_refPoint[0], 1e-4);
                    EXPECT_NEAR(q.y, line->m_pts[i]->y - piece.m_refPoint[1], 1e-4);
                    EXPECT_NEAR(q.z, 10.0, 1e-9);
                    ++checked;
                }
            }
        EXPECT_GT(checked, 0);
    }
    // The surfaces lie in the plane z = +10, each with triangles.
    const WallGeometry& G = wallGeometry(*S);
    ASSERT_EQ(G.pieces.size(), chain.size());
    for (const WallPart& part : G.pieces) {
        ASSERT_FALSE(part.surfaces.empty());
        for (const WallSurface& surface : part.surfaces) {
            EXPECT_FALSE(surface.triangles.empty());
            EXPECT_EQ(surface.triangles.size() % 3, 0u);
            for (const Point3D& c : surface.triangles)
                EXPECT_NEAR(c.z, 10.0, 1e-9);
            EXPECT_EQ(surface.normal.z, 1.0);
        }
    }
}

TEST_F(Walls, DoubleSideAddsTheSecondSurfaceAndOneSideWallPerPiece)
{
    const std::vector<int> chain = realPieces();
    StraightCurve curve(200.0f);
    synthesize(curve, chain, 20.0f, false);
    std::vector<size_t> singleCounts;
    for (const WallPart& part : wallGeometry(*S).pieces) {
        EXPECT_FALSE(part.hasSideWall);
        EXPECT_TRUE(part.sideQuads.empty());
        singleCounts.push_back(part.surfaces.size());
    }

    synthesize(curve, chain, 20.0f, true);
    const WallGeometry& G = wallGeometry(*S);
    ASSERT_EQ(G.pieces.size(), chain.size());
    for (size_t j = 0; j < chain.size(); ++j) {
        const WallPart& part = G.pieces[j];
        EXPECT_EQ(part.surfaces.size(), 2 * singleCounts[j]);
        EXPECT_TRUE(part.hasSideWall);
        ASSERT_FALSE(part.sideQuads.empty());
        // The second side faces -z at z = -10; the side wall joins -10 (p) to +10 (q).
        EXPECT_EQ(part.surfaces.back().normal.z, -1.0);
        for (const Point3D& c : part.surfaces.back().triangles)
            EXPECT_NEAR(c.z, -10.0, 1e-9);
        for (const WallQuad& q : part.sideQuads) {
            EXPECT_NEAR(q.corners[0].z, -10.0, 1e-9);
            EXPECT_NEAR(q.corners[1].z, -10.0, 1e-9);
            EXPECT_NEAR(q.corners[2].z, 10.0, 1e-9);
            EXPECT_NEAR(q.corners[3].z, 10.0, 1e-9);
            EXPECT_NEAR(q.normal.z, 0.0, 1e-9);
            EXPECT_NEAR(q.normal.length(), 1.0, 1e-9);
        }
    }
}

TEST_F(Walls, AClosedCurveSpacesThePiecesEvenlyWhateverTheirWidths)
{
    g_notLoopy = false;
    std::vector<int> chain = realPieces();
    chain.push_back(chain.front());  // a repeated piece: widths differ along the chain
    StraightCurve curve(300.0f);
    synthesize(curve, chain, 20.0f, false);
    const size_t n = chain.size();
    ASSERT_EQ(S->m_PieceArcLengths.size(), n);
    for (size_t j = 0; j < n; ++j) {
        EXPECT_FLOAT_EQ(S->m_PieceArcLengths[j], (static_cast<float>(j) + 0.5f) * (300.0f / static_cast<float>(n)));
        EXPECT_NEAR(S->m_WallPiecePoints[j].x, S->m_PieceArcLengths[j], 1e-4);
    }
}

// A curve that tells whether it is closed decides whether the chain is laid as a ring (pieces
// evenly spaced, no handles) or as a strip (pieces at their own places), whatever the option was
// before; a rebuild of its walls ("frameAlign") follows it too. A curve that does not tell leaves
// the option as it stands.
TEST_F(Walls, ACurveThatTellsItsClosureDecidesRingOrStrip)
{
    class ToldCurve : public StraightCurve {
    public:
        ToldCurve(float length, std::optional<bool> closed) : StraightCurve(length), m_closed(closed) {}
        std::optional<bool> closed() const override { return m_closed; }

    private:
        std::optional<bool> m_closed;
    };
    std::vector<int> chain = realPieces();
    chain.push_back(chain.front());  // a repeated piece: widths differ along the chain
    const size_t n = chain.size();
    const struct {
        const char* name;
        std::optional<bool> closed;
        bool openBefore;
        bool ring;
    } rows[] = {
        {"a closed curve after an open one", true, true, true},
        {"an open curve after a closed one", false, false, false},
        {"a curve that does not tell, the option closed", std::nullopt, false, true},
        {"a curve that does not tell, the option open", std::nullopt, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        g_notLoopy = row.openBefore;
        ToldCurve curve(300.0f, row.closed);
        synthesize(curve, chain, 20.0f, false);
        EXPECT_EQ(g_notLoopy, !row.ring);
        EXPECT_EQ(wallGeometry(*S).builtLoop, row.ring);
        ASSERT_EQ(S->m_PieceArcLengths.size(), n);
        const double origin = S->m_ArtiGraph_V[0].x;
        for (size_t j = 0; j < n; ++j) {
            const float expected = row.ring ? (static_cast<float>(j) + 0.5f) * (300.0f / static_cast<float>(n))
                                            : static_cast<float>(S->m_resultPoints[0][j].x - origin);
            EXPECT_FLOAT_EQ(S->m_PieceArcLengths[j], expected) << j;
        }
        // The walls rebuilt along the same curve after the option was turned over elsewhere.
        g_notLoopy = !g_notLoopy;
        rebuildWalls3D(*set, &curve, 20.0f, false);
        if (row.closed) {
            EXPECT_EQ(g_notLoopy, !row.ring);
            EXPECT_EQ(wallGeometry(*S).builtLoop, row.ring);
        }
    }
}

TEST_F(Walls, RunsThatDoNothing)
{
    // A curve of length 1 or less, no curve, and an empty chain leave no walls and do not
    // re-synthesize (the first two) or build (the last).
    StraightCurve shortCurve(1.0f);
    synthesize(shortCurve, realPieces(), 20.0f, true);
    EXPECT_EQ(resynthesized, 0);
    EXPECT_TRUE(S->m_WallPiecePoints.empty());

    synthesizeAlongSpaceCurve(*set, nullptr, 20.0f, true);
    EXPECT_TRUE(S->m_WallPiecePoints.empty());

    StraightCurve curve(200.0f);
    synthesize(curve, {}, 20.0f, true);
    EXPECT_EQ(resynthesized, 1);
    EXPECT_TRUE(S->m_WallPiecePoints.empty());
    EXPECT_TRUE(curve.asked.empty());

    // A line set that was never initialised.
    CMultiPolygon empty;
    synthesizeAlongSpaceCurve(empty, &curve, 20.0f, true);
    EXPECT_TRUE(empty.synthesis().m_WallPiecePoints.empty());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(Walls, ACurveWithNonFiniteLengthPointsOrFramesBuildsNoWalls)
{
    // A straight curve that breaks down: an infinite length, NaN frames from some arc length on,
    // or NaN points from some arc length on.
    class BrokenCurve : public StraightCurve {
    public:
        BrokenCurve(float length, float nanFrameFrom, float nanPointFrom)
            : StraightCurve(length), m_nanFrameFrom(nanFrameFrom), m_nanPointFrom(nanPointFrom)
        {
        }
        Point3D point_s(float s) override
        {
            return s >= m_nanPointFrom ? Point3D(std::nan(""), 0, 0) : StraightCurve::point_s(s);
        }
        void localFrame_s(float s, WallFrame& f) override
        {
            StraightCurve::localFrame_s(s, f);
            if (s >= m_nanFrameFrom)
                f[7] = std::nan("");
        }

    private:
        float m_nanFrameFrom, m_nanPointFrom;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float length, nanFrameFrom, nanPointFrom;
        const char* message;
        // Refused before anything is laid: the walls of the sound curve stay as they were built.
        bool keepsWalls;
    } cases[] = {
        {inf, inf, inf, "The walls are not built: the curve's length is not a finite number.", true},
        // The first piece lies at arc length 17.5, the second at 52.5.
        {200.0f, 0.0f, inf, "The walls are not built: the curve's point or frame at arc length 17.5 is not finite.",
         false},
        {200.0f, inf, 20.0f, "The walls are not built: the curve's point or frame at arc length 52.5 is not finite.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        sink.messages.clear();
        // Walls of a sound curve first: a build refused part-way leaves none of them behind.
        StraightCurve sound(200.0f);
        synthesize(sound, realPieces(), 20.0f, true);
        ASSERT_FALSE(wallGeometry(*S).pieces.empty());
        ASSERT_TRUE(sink.messages.empty());
        const std::vector<Point3D> soundPoints = S->m_WallPiecePoints;
        size_t soundTriangles = 0;
        for (const WallPart& part : wallGeometry(*S).pieces)
            for (const WallSurface& surface : part.surfaces)
                soundTriangles += surface.triangles.size();
        ASSERT_GT(soundTriangles, 0u);
        BrokenCurve curve(c.length, c.nanFrameFrom, c.nanPointFrom);
        synthesize(curve, realPieces(), 20.0f, true);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].text, c.message);
        size_t triangles = 0, quads = 0;
        for (const WallPart& part : wallGeometry(*S).pieces) {
            for (const WallSurface& surface : part.surfaces)
                triangles += surface.triangles.size();
            quads += part.sideQuads.size();
        }
        EXPECT_EQ(triangles, c.keepsWalls ? soundTriangles : 0u);
        if (!c.keepsWalls)
            EXPECT_EQ(quads, 0u);
        ASSERT_EQ(S->m_WallPiecePoints.size(), soundPoints.size());
        for (size_t j = 0; j < soundPoints.size(); ++j) {
            const Point3D& p = S->m_WallPiecePoints[j];
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            if (c.keepsWalls)
                EXPECT_TRUE(p.x == soundPoints[j].x && p.y == soundPoints[j].y && p.z == soundPoints[j].z) << j;
        }
    }
}

namespace {

// A straight curve that tells which curve it is, of a length that can be changed (a curve edited).
class NamedCurve : public StraightCurve {
public:
    NamedCurve(std::uint64_t identity, float length) : StraightCurve(length), m_identity(identity), m_length(length) {}
    float curveLength() override { return m_length; }
    std::uint64_t identity() const override { return m_identity; }
    void setLength(float length) { m_length = length; }

private:
    std::uint64_t m_identity;
    float m_length;
};

// What a run along a curve may touch: the walls, the shape's pose and its result.
struct WallsAndResult {
    explicit WallsAndResult(SynthesisContext& S)
        : nodes(S.m_ArtiGraph_Vcur), paths(S.m_cagePath), points(S.m_resultPoints), wallPoints(S.m_WallPiecePoints),
          wallLength(S.m_WallCurveLength), along(wallGeometry(S).builtAlong), built(wallGeometry(S).builtVersion),
          holes(g_targetHoles), selectedNode(S.m_selectedNode), atPresentLength(S.chainChosenAtPresentLength(0))
    {
        for (const WallPart& part : wallGeometry(S).pieces)
            for (const WallSurface& surface : part.surfaces)
                triangles.insert(triangles.end(), surface.triangles.begin(), surface.triangles.end());
        for (const auto& cuts : S.m_JoinCuts)
            for (const CPieceCut& cut : cuts)
                joins.push_back(cut.m_points);
    }
    std::vector<Point2D> nodes;
    std::vector<std::deque<int>> paths;
    std::vector<std::vector<Point2D>> points;
    std::vector<Point3D> wallPoints, triangles;
    float wallLength;
    std::uint64_t along;
    unsigned built;
    int holes, selectedNode;
    bool atPresentLength;
    std::vector<std::vector<std::array<double, 3>>> joins;
};

bool samePoints(const std::vector<Point3D>& a, const std::vector<Point3D>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Point3D& p, const Point3D& q) {
               return p.x == q.x && p.y == q.y && p.z == q.z;
           });
}

bool samePoints(const std::vector<std::vector<Point2D>>& a, const std::vector<std::vector<Point2D>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].size() != b[i].size() ||
            !std::equal(a[i].begin(), a[i].end(), b[i].begin(),
                        [](const Point2D& p, const Point2D& q) { return p.x == q.x && p.y == q.y; }))
            return false;
    return true;
}

// A run that lays nothing leaves the graph, the chain, the result, the walls and the search
// targets exactly as they were.
void expectUnchanged(const WallsAndResult& after, const WallsAndResult& before)
{
    EXPECT_TRUE(
        samePoints(std::vector<std::vector<Point2D>>{after.nodes}, std::vector<std::vector<Point2D>>{before.nodes}));
    EXPECT_EQ(after.paths, before.paths);
    EXPECT_TRUE(samePoints(after.points, before.points));
    EXPECT_TRUE(samePoints(after.wallPoints, before.wallPoints));
    EXPECT_TRUE(samePoints(after.triangles, before.triangles));
    EXPECT_EQ(after.wallLength, before.wallLength);
    EXPECT_EQ(after.along, before.along);
    EXPECT_EQ(after.built, before.built);
    EXPECT_EQ(after.holes, before.holes);
    EXPECT_EQ(after.selectedNode, before.selectedNode);
    EXPECT_EQ(after.atPresentLength, before.atPresentLength);
    EXPECT_EQ(after.joins, before.joins);
}

}  // namespace

// A run along another curve that lays nothing changes nothing: the walls built along the first
// curve (their points, surfaces, curve and length), the shape's pose, its chain, its placement, its
// junction records and the search's targets stay as they were, whether the curve is too short, of
// a length that is not a number, the search finds no chain at its length (clearing the path and
// moving the records and the targets on its way), or the step is given up.
TEST_F(Walls, ARunThatLaysNothingChangesNothing)
{
    // Junction records as the deformation leaves them, one per joint.
    wallSynthesisSteps().updateDeformation = [this](CMultiPolygon&) {
        S->m_JoinCuts.assign(1, {});
        S->m_JoinCutsRev.assign(1, {});
        for (const Point2D& p : S->m_resultPoints[0]) {
            CPieceCut cut;
            cut.m_points = {{p.x, 0.0, 0.0}, {p.x, 30.0, 0.0}};
            S->m_JoinCuts[0].push_back(cut);
            S->m_JoinCutsRev[0].push_back(cut);
        }
    };
    NamedCurve first(1, 200.0f);
    synthesize(first, realPieces(), 20.0f, true);
    ASSERT_FALSE(S->m_WallPiecePoints.empty());
    const WallsAndResult before(*S);
    ASSERT_FALSE(before.triangles.empty());
    ASSERT_FALSE(before.joins.empty());
    ASSERT_TRUE(before.atPresentLength);

    // The searches at the second curve's length.
    auto noChain = [this](CMultiPolygon& s, bool) {
        placeChain(*S, {realPieces().front()});
        S->m_cagePath[0].clear();
        S->m_cageOutcomes[0].atPresentLength = false;
        g_targetHoles = 7;
        wallSynthesisSteps().updateDeformation(s);
    };
    auto givenUp = [this](CMultiPolygon&, bool) {
        S->m_cagePath[0].pop_back();
        ++S->m_refusedSteps;
    };
    const struct {
        const char* name;
        float length;
        std::function<void(CMultiPolygon&, bool)> search;
        int searches;
    } cases[] = {
        {"a curve of one unit", 1.0f, nullptr, 0},
        {"a length that is not a number", std::nanf(""), nullptr, 0},
        {"no chain at the curve's length", 80.0f, noChain, 1},
        {"the step given up", 80.0f, givenUp, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int searches = 0;
        wallSynthesisSteps().resynthesizeAllCages = [&](CMultiPolygon& s, bool rebuild) {
            ++searches;
            c.search(s, rebuild);
        };
        NamedCurve second(2, c.length);
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            EXPECT_FALSE(synthesizeAlongSpaceCurve(*set, &second, 20.0f, true));
        }
        EXPECT_EQ(searches, c.searches);
        const WallsAndResult after(*S);
        expectUnchanged(after, before);
    }
    EXPECT_TRUE(sink.messages.empty()) << sink.messages.front().text;
}

// With the real cage drivers, over curves of many lengths in a pseudo-random order (two curves
// taking turns): each run either lays a chain chosen at the curve's length, with the walls along
// that curve, or changes nothing at all.
TEST_F(Walls, OverManyLengthsARunLaysAChainAtTheCurvesLengthOrChangesNothing)
{
    wallSynthesisSteps() = defaultWallSynthesisSteps();
    g_targetComponents = 1;
    g_targetHoles = 1;
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int laid = 0, refused = 0;
    for (int run = 0; run < 40; ++run) {
        const float length = 2.0f + static_cast<float>(next() % 60000) / 100.0f;
        SCOPED_TRACE(std::to_string(run) + ": " + std::to_string(length));
        NamedCurve curve(1 + run % 2, length);
        const WallsAndResult before(*S);
        bool ok = false;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            ok = synthesizeAlongSpaceCurve(*set, &curve, 20.0f, true);
        }
        if (ok) {
            ++laid;
            // The graph's least-squares pose takes the span to within a ten-thousandth.
            EXPECT_NEAR(S->m_ArtiGraph_Vcur[1].x - S->m_ArtiGraph_Vcur[0].x, length, 1e-4 * length);
            EXPECT_TRUE(S->chainChosenAtPresentLength(0));
            EXPECT_EQ(wallGeometry(*S).builtAlong, curve.identity());
            EXPECT_EQ(S->m_WallCurveLength, length);
            EXPECT_EQ(S->m_WallPiecePoints.size(), S->m_cagePath[0].size());
            for (const Point3D& p : S->m_WallPiecePoints)
                EXPECT_TRUE(p.x >= -1e-3 && p.x <= length + 1e-3) << p.x;
            continue;
        }
        ++refused;
        const WallsAndResult after(*S);
        expectUnchanged(after, before);
    }
    // Both ways are taken.
    EXPECT_GT(laid, 5);
    EXPECT_GT(refused, 5);
}

// The "frameAlign" rebuild lays the walls again along their curve while it keeps about the length
// they were built at; along the same curve since drawn much shorter (a "synth" there found no
// assembly and kept these walls) the chain would be squeezed or overrun, and the walls stay as
// they were built.
TEST_F(Walls, TheWallsAreBuiltAgainOnlyAlongTheirCurveAtAboutItsLength)
{
    NamedCurve curve(1, 200.0f);
    synthesize(curve, realPieces(), 20.0f, true);
    const unsigned built = wallGeometry(*S).builtVersion;
    const std::vector<Point3D> points = S->m_WallPiecePoints;
    const struct {
        std::uint64_t identity;
        float length;
        bool rebuilt;
    } cases[] = {{1, 45.0f, false}, {1, 300.0f, false}, {2, 200.0f, false}, {1, 195.0f, true}, {1, 200.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.identity) + " " + std::to_string(c.length));
        const unsigned version = wallGeometry(*S).builtVersion;
        NamedCurve along(c.identity, c.length);
        {
            qmtest::StdoutCapture out;
            rebuildWalls3D(*set, &along, 20.0f, true);
        }
        EXPECT_EQ(wallGeometry(*S).builtVersion != version, c.rebuilt);
        // Built again from the same chain at the same arc lengths: the same points.
        EXPECT_TRUE(samePoints(S->m_WallPiecePoints, points));
    }
    EXPECT_GT(wallGeometry(*S).builtVersion, built);
}

TEST_F(Walls, JunctionsAndHandlesAreMeasuredFromTheSameOriginAsThePieces)
{
    // Junction records as the deformation leaves them: one per joint, at the x where two pieces
    // meet (the start of the axis, then after every piece).
    const std::vector<int> chain = realPieces();
    wallSynthesisSteps().updateDeformation = [this, chain](CMultiPolygon&) {
        S->m_JoinCuts.assign(1, {});
        S->m_JoinCutsRev.assign(1, {});
        double x = S->m_cageAxis[0][0].x;
        for (size_t k = 0; k <= chain.size(); ++k) {
            CPieceCut cut;
            cut.m_points = {{x, 0.0, 0.0}, {x, 30.0, 0.0}};
            cut.m_frames.assign(2, LocalFrame{0, 1, 0, -1, 0, 0, 0, 0, 1});
            S->m_JoinCuts[0].push_back(cut);
            S->m_JoinCutsRev[0].push_back(cut);
            if (k < chain.size())
                x += S->m_Piece[0][chain[k]].m_width;
        }
        // The handles' cuts: handle 0 at the start of the axis, handle 1 at its end.
        S->m_HandleCuts.assign(2, std::vector<CPieceCut>(1));
        S->m_HandleCuts[0][0] = S->m_JoinCuts[0].front();
        S->m_HandleCuts[1][0] = S->m_JoinCuts[0].back();
    };
    g_linearRotation = 1;
    StraightCurve curve(200.0f);
    synthesize(curve, chain, 20.0f, false);
    ASSERT_EQ(S->m_JoinArcLengths.size(), chain.size() + 1);
    const double origin = S->m_ArtiGraph_V[0].x;
    for (size_t j = 0; j < chain.size(); ++j) {
        // Each piece's middle lies halfway between its two junctions.
        const float mid = 0.5f * (S->m_JoinArcLengths[j] + S->m_JoinArcLengths[j + 1]);
        EXPECT_NEAR(S->m_PieceArcLengths[j], mid, 1e-3) << j;
    }
    EXPECT_NEAR(S->m_JoinArcLengths[0], S->m_cageAxis[0][0].x - origin, 1e-4);
    // The handles lie at their cuts' arc lengths on the +thickness/2 side (the offset, whatever
    // the handle's index), their cut records carried into 3D there.
    for (int h = 0; h < 2; ++h) {
        const double s = h == 0 ? S->m_JoinArcLengths.front() : S->m_JoinArcLengths.back();
        EXPECT_NEAR(S->m_WallHandlePoints[h].x, s, 1e-4) << h;
        EXPECT_NEAR(S->m_WallHandlePoints[h].z, 10.0, 1e-9) << h;
        EXPECT_NEAR(S->m_HandleCuts[h][0].m_points[1][2], 10.0, 1e-9) << h;
        EXPECT_NEAR(S->m_HandleCuts[h][0].m_points[1][1], 15.0, 1e-4) << h;
    }
    EXPECT_FALSE(wallGeometry(*S).handles[0].surfaces.empty());
    // The records now hold 3D points: at the junction's arc length, the height measured from the
    // middle of the shape (15) along the side vector, at +thickness/2; the frames turned with the
    // curve's frame (its direction row (0, 1, 0) becomes the side vector).
    for (size_t k = 0; k < S->m_JoinCuts[0].size(); ++k) {
        const CPieceCut& cut = S->m_JoinCuts[0][k];
        EXPECT_NEAR(cut.m_points[0][0], S->m_JoinArcLengths[k], 1e-4);
        EXPECT_NEAR(cut.m_points[0][1], -15.0, 1e-4);
        EXPECT_NEAR(cut.m_points[1][1], 15.0, 1e-4);
        EXPECT_NEAR(cut.m_points[1][2], 10.0, 1e-9);
        EXPECT_NEAR(cut.m_frames[0][0], 0.0, 1e-12);
        EXPECT_NEAR(cut.m_frames[0][1], 1.0, 1e-12);
        EXPECT_NEAR(cut.m_frames[0][3], -1.0, 1e-12);
    }
}

TEST(WallCuts, ToCurveFrameMapsOffsetsAboutTheCentre)
{
    // A frame turned a quarter about z: side (-1, 0, 0), tangent (0, 1, 0), normal (0, 0, 1).
    const WallFrame F = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
    CPieceCut cut;
    cut.m_points = {{5, 6, 7}, {6, 6, 7}, {5, 8, 7}, {5, 6, 9}};
    cut.m_frames = {LocalFrame{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    translatePoints3D(cut, 1, 1, 1);  // (6, 7, 8), ...
    const Point3D Q(6, 7, 8);
    toCurveFrame(cut, Q, F);
    const std::vector<std::array<double, 3>> expected = {{6, 7, 8}, {6, 8, 8}, {4, 7, 8}, {6, 7, 10}};
    ASSERT_EQ(cut.m_points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(cut.m_points[i][c], expected[i][c], 1e-12) << i << "," << c;
    framesToCurveFrame(cut, F);
    const LocalFrame turned = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int c = 0; c < 9; ++c)
        EXPECT_NEAR(cut.m_frames[0][c], turned[c], 1e-12) << c;
}
