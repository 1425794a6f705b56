// The walls along a space curve as plain data: arc lengths of the pieces on open and closed
// curves, the 3D positions of the placed pieces, the sides and side walls, the junction records
// carried into 3D, and the runs that must do nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    } cases[] = {
        {inf, inf, inf, "The walls are not built: the curve's length is not a finite number."},
        // The first piece lies at arc length 17.5, the second at 52.5.
        {200.0f, 0.0f, inf, "The walls are not built: the curve's point or frame at arc length 17.5 is not finite."},
        {200.0f, inf, 20.0f, "The walls are not built: the curve's point or frame at arc length 52.5 is not finite."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        sink.messages.clear();
        // Walls of a sound curve first: a refused build leaves none of them behind.
        StraightCurve sound(200.0f);
        synthesize(sound, realPieces(), 20.0f, true);
        ASSERT_FALSE(wallGeometry(*S).pieces.empty());
        ASSERT_TRUE(sink.messages.empty());
        BrokenCurve curve(c.length, c.nanFrameFrom, c.nanPointFrom);
        synthesize(curve, realPieces(), 20.0f, true);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].text, c.message);
        for (const WallPart& part : wallGeometry(*S).pieces) {
            EXPECT_TRUE(part.surfaces.empty());
            EXPECT_TRUE(part.sideQuads.empty());
        }
        for (const Point3D& p : S->m_WallPiecePoints)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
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
