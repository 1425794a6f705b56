// The wall display lists in a real OpenGL context: compiled at the first draw after a build, the
// lists of an earlier build deleted, so that rebuilding again and again keeps the number of live
// lists steady; and a curve with one control point draws nothing.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <set>

#include "platform/testing/Fakes.h"
#include "tests/curves/CurveGLFixture.h"
#include "tests/synthesis/WallsTestUtil.h"

using namespace wallstest;

namespace {

std::set<unsigned> currentLists(const SynthesisContext& S)
{
    std::set<unsigned> ids;
    for (const auto& lists : S.m_WallPieceLists)
        ids.insert(lists.begin(), lists.end());
    for (const auto& lists : S.m_WallHandleLists)
        ids.insert(lists.begin(), lists.end());
    return ids;
}

class WallsGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        synthtest::resetAllGlobals();
        set = synthtest::loadFixture("synth_bar_hole.sply");
        ASSERT_TRUE(set);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        set->analyzeResizableParts();
        ASSERT_TRUE(set->initSynthesis());
        S = &set->synthesis();
        for (int i = 1; i + 1 < static_cast<int>(S->m_Piece[0].size()); ++i)
            chain.push_back(i);
        wallSynthesisSteps() = WallSynthesisSteps();
        wallSynthesisSteps().resynthesizeAllCages = [this](CMultiPolygon&, bool) { placeChain(*S, chain); };
    }
    void TearDown() override { wallSynthesisSteps() = defaultWallSynthesisSteps(); }

    qmtest::CurveGLFixture gl{128, 128};
    platform::testing::RecordingMessageSink sink;
    std::unique_ptr<CMultiPolygon> set;
    SynthesisContext* S = nullptr;
    std::vector<int> chain;
};

}  // namespace

TEST_F(WallsGL, RebuildingRepeatedlyKeepsTheNumberOfLiveListsSteady)
{
    StraightCurve curve(200.0f);
    std::set<unsigned> everMade;
    size_t perBuild = 0;
    for (int round = 0; round < 6; ++round) {
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            if (round % 2 == 0)
                synthesizeAlongSpaceCurve(*set, &curve, 20.0f, true);
            else
                rebuildWalls3D(*set, &curve, 20.0f, true);  // the "frameAlign" edit
        }
        gl.begin(-50, 250, -100, 100);
        drawWalls3D(*set, &curve);
        const std::set<unsigned> now = currentLists(*S);
        ASSERT_FALSE(now.empty());
        if (round == 0)
            perBuild = now.size();
        EXPECT_EQ(now.size(), perBuild);
        everMade.insert(now.begin(), now.end());
        int live = 0;
        for (unsigned id : everMade)
            live += glIsList(id) ? 1 : 0;
        EXPECT_EQ(live, static_cast<int>(perBuild)) << "round " << round;
        // Double side: one side-wall list per piece besides its surfaces.
        EXPECT_EQ(S->m_WallPieceLists.size(), chain.size());
    }
    // The walls were drawn (red side walls and lit surfaces).
    EXPECT_GT(qmtest::CurveGLFixture::drawnPixels(gl.grab()), 0);
    // Deleting the lists while the context is current leaves none alive.
    releaseWallLists(*set);
    for (unsigned id : everMade)
        EXPECT_FALSE(glIsList(id));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(WallsGL, ACurveWithOneControlPointDrawsNothing)
{
    StraightCurve curve(200.0f);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        synthesizeAlongSpaceCurve(*set, &curve, 20.0f, false);
    }
    StraightCurve onePoint(200.0f, 1);
    gl.begin(-50, 250, -100, 100);
    drawWalls3D(*set, &onePoint);
    EXPECT_TRUE(currentLists(*S).empty());
    EXPECT_EQ(qmtest::CurveGLFixture::drawnPixels(gl.grab()), 0);
}

TEST_F(WallsGL, ContourIsPlacedAlongTheCurveAtEveryPaint)
{
    // "contour" draws the pieces as they lie along the curve at the time of the paint: whatever
    // moved their points since the build (another line set's synthesis, the 2D view), each paint
    // places them again from the pieces' points and frames on the curve.
    StraightCurve curve(200.0f);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        synthesizeAlongSpaceCurve(*set, &curve, 20.0f, false);
    }
    std::vector<std::vector<std::vector<Point3D>>> placed;
    for (int p : chain) {
        placed.emplace_back();
        for (CPieceSection& section : S->m_Piece[0][p].m_sections)
            for (CPolygon* line : section.orderedSubLines()) {
                placed.back().push_back(line->m_pts3D);
                std::fill(line->m_pts3D.begin(), line->m_pts3D.end(), Point3D(-999, -999, -999));
            }
    }
    g_showResultContour = true;
    g_showResultRegion = false;
    gl.begin(-50, 250, -100, 100);
    drawWalls3D(*set, &curve);
    for (size_t j = 0; j < chain.size(); ++j) {
        size_t k = 0;
        for (CPieceSection& section : S->m_Piece[0][chain[j]].m_sections)
            for (CPolygon* line : section.orderedSubLines()) {
                ASSERT_LT(k, placed[j].size());
                const std::vector<Point3D>& want = placed[j][k++];
                ASSERT_EQ(line->m_pts3D.size(), want.size());
                for (size_t i = 0; i < want.size(); ++i)
                    EXPECT_NEAR((line->m_pts3D[i] - want[i]).length(), 0.0, 1e-9) << "piece " << j << " point " << i;
            }
    }
    EXPECT_TRUE(sink.messages.empty());
}
