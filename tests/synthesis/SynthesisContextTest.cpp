// Every line set owns its synthesis state: two documents never share pieces or graphs, and a
// reset empties what an initialisation rebuilds while keeping the strip positions.
#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

class SynthesisContexts : public ::testing::Test {
protected:
    // SetUp and TearDown both restore every process-wide setting, so a test starts from the start
    // values and leaves none of its changes behind for the next one.
    void SetUp() override { synthtest::resetAllGlobals(); }
    void TearDown() override { synthtest::resetAllGlobals(); }
};

// The parts of a model the crash came from: graph, strip positions and one cage of
// analysed pieces whose drawables point into the set's own polygons.
void buildModel(CMultiPolygon& set)
{
    // The captures take in what the analysis and initialisations print to the console; the text is
    // never checked here.
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    // The strip analysis runs first because it fills m_slicePositions, which the graph
    // initialisation and the piece loop below both read.
    set.analyzeResizableParts();
    set.initAritulatedGraph();
    set.initSimilarDeformEqu();
    SynthesisContext& S = set.synthesis();
    // Exactly one cage, index 0, left empty for the pieces built below.
    S.m_Piece.assign(1, {});
    // One piece per pair of neighbouring slice positions: five positions give four pieces, and
    // zero or one position gives none, since k + 1 < size is tested instead of size - 1, which
    // would wrap for an empty vector.
    for (size_t k = 0; k + 1 < S.m_slicePositions.size(); ++k) {
        const double x0 = S.m_slicePositions[k], x1 = S.m_slicePositions[k + 1];
        CPiece piece;
        // The reference x is the midpoint of the piece's two cuts, e.g. 24.6667 and 59.6667 give
        // 42.1667.
        piece.m_refPoint[0] = (x0 + x1) / 2.0;
        // The left cut runs downward and the right cut upward, the same order as the points of cut
        // records 0 and 1 below.
        piece.addCut(synthtest::makeSegment(x0, 1000, x0, -1000));
        piece.addCut(synthtest::makeSegment(x1, -1000, x1, 1000));
        piece.addOutline(synthtest::makeRect(x0, set.m_minY, x1, set.m_maxY));
        piece.m_cutRecords.resize(2);
        piece.m_cutRecords[0].m_points = {{x0, set.m_maxY, 0.0}, {x0, set.m_minY, 0.0}};
        piece.m_cutRecords[1].m_points = {{x1, set.m_minY, 0.0}, {x1, set.m_maxY, 0.0}};
        piece.analyze();
        S.m_Piece[0].push_back(std::move(piece));
    }
    // The result pieces start as copies of the analysed pieces; the release test relies on
    // emptying the copies while the originals keep their drawables.
    S.m_ResultPiece = S.m_Piece;
}

TEST_F(SynthesisContexts, TwoLineSetsKeepIndependentModels)
{
    auto first = synthtest::loadFixture("synth_bar_two_holes.sply");
    auto second = synthtest::loadFixture("synth_bar_hole.sply");
    ASSERT_TRUE(first && second);
    // Scaling about the origin doubles the second document's geometry, so its graph node 1 lands
    // at x 240 and any sharing between the two contexts would show in the first document's values.
    second->getLine(0)->scale(2.0, 2.0, 0.0, 0.0);  // holes included

    buildModel(*first);
    const std::vector<float> firstPositions = first->synthesis().m_slicePositions;
    const size_t firstPieces = first->synthesis().m_Piece[0].size();
    const Point2D firstNode = first->synthesis().m_ArtiGraph_V[1];

    buildModel(*second);  // the second document's "Init synthesis"
    EXPECT_NE(&first->synthesis(), &second->synthesis());
    EXPECT_EQ(first->synthesis().m_slicePositions, firstPositions);
    EXPECT_EQ(first->synthesis().m_Piece[0].size(), firstPieces);
    EXPECT_EQ(first->synthesis().m_ArtiGraph_V[1].x, firstNode.x);
    EXPECT_EQ(second->synthesis().m_ArtiGraph_V[1].x, 240.0);
    EXPECT_EQ(second->synthesis().m_slicePositions.size(), 3u);
    EXPECT_EQ(firstPositions.size(), 5u);

    // The first document's pieces are still whole after the second goes.
    second.reset();
    // The second set is already destroyed here, so moving and restoring the first document's
    // drawables only works if they point into the first set's own polygons.
    for (CPiece& p : first->synthesis().m_Piece[0]) {
        for (CPolygon* d : p.m_drawables)
            d->translate(1.0, 0.0);
        p.restoreDrawables();
    }
    for (CPiece& p : first->synthesis().m_ResultPiece[0])
        p.setViewTransform(2.0f, 1.0f, 1.0f);
}

TEST_F(SynthesisContexts, AResetEmptiesWhatAnInitialisationRebuilds)
{
    auto set = synthtest::loadFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    buildModel(*set);
    SynthesisContext& S = set->synthesis();
    // Fill state that an initialisation would rebuild, so the reset below has something to empty.
    S.m_Slidings = {1.0f, 2.0f};
    S.m_Handle.resize(2);
    S.m_RejectedRuns.resize(1);
    CPolygon guide;
    S.setGuideCurve(&guide);
    const size_t sliceLines = S.m_sliceLines.size();

    set->resetSynthesis();
    EXPECT_TRUE(S.m_Piece.empty());
    EXPECT_TRUE(S.m_ResultPiece.empty());
    EXPECT_TRUE(S.m_Handle.empty());
    EXPECT_TRUE(S.m_RejectedRuns.empty());
    EXPECT_TRUE(S.m_Slidings.empty());
    EXPECT_EQ(S.m_guideCurve, nullptr);
    EXPECT_TRUE(S.m_guideCurveSet);
    // The slice lines stay as objects without vertices; positions and graph stay.
    ASSERT_EQ(S.m_sliceLines.size(), sliceLines);
    EXPECT_EQ(S.m_sliceLines[0]->getVertexNum(), 0);
    // The positions and the graph node count survive the reset; only the per-run state is emptied.
    EXPECT_EQ(S.m_slicePositions.size(), 5u);
    EXPECT_EQ(S.m_nodeNum, 2);

    // The set's own reset goes through the same path.
    S.m_Piece.resize(1);
    set->reset();
    EXPECT_TRUE(S.m_Piece.empty());
}

TEST_F(SynthesisContexts, TheViewTransformReachesTheSynthesisPolygons)
{
    auto set = synthtest::loadFixture("synth_bar_hole.sply");
    ASSERT_TRUE(set);
    buildModel(*set);
    // Scale 2 with offsets 10 and 20 maps a vertex x to x * 2 + 10, e.g. 5 becomes 20, which the
    // screen-point check below recomputes.
    set->setViewTransform(2.0f, 10.0f, 20.0f);
    const SynthesisContext& S = set->synthesis();
    EXPECT_FLOAT_EQ(S.m_sliceLines[0]->m_scale, 2.0f);
    EXPECT_FLOAT_EQ(S.m_sliceLines[0]->m_offsetY, 20.0f);
    const CPiece& p = S.m_Piece[0][0];
    ASSERT_FALSE(p.m_drawables.empty());
    EXPECT_FLOAT_EQ(p.m_drawables[0]->m_scale, 2.0f);
    const PointF sp = p.m_sections[0].m_screenPoints[0];
    EXPECT_FLOAT_EQ(sp.X, static_cast<float>(p.m_drawables[0]->getVertex(0)->x * 2.0 + 10.0));
}

TEST_F(SynthesisContexts, ReleasingTheResultKeepsThePieces)
{
    auto set = synthtest::loadFixture("synth_bar_hole.sply");
    ASSERT_TRUE(set);
    buildModel(*set);
    SynthesisContext& S = set->synthesis();
    S.m_ResultHandle.resize(2);
    S.m_ResultHandle[0] = S.m_Piece[0][0];
    // m_Regions holds the result pieces' drawables, so the release has to empty it as well.
    S.m_Regions = S.m_ResultPiece[0][0].m_drawables;
    releaseResultPieces(S);
    EXPECT_TRUE(S.m_Regions.empty());
    ASSERT_EQ(S.m_ResultPiece[0].size(), S.m_Piece[0].size());
    for (const CPiece& r : S.m_ResultPiece[0]) {
        EXPECT_TRUE(r.m_drawables.empty());
        EXPECT_TRUE(r.m_sections.empty());
    }
    for (const CPiece& p : S.m_Piece[0])
        EXPECT_FALSE(p.m_drawables.empty());
    // Copying a piece back restores its drawables, so a released result can be rebuilt from the
    // pieces.
    S.m_ResultPiece[0][1] = S.m_Piece[0][1];  // put together again
    EXPECT_EQ(S.m_ResultPiece[0][1].m_drawables.size(), S.m_Piece[0][1].m_drawables.size());
}

TEST_F(SynthesisContexts, ALineSetWithoutSynthesisHasNoContext)
{
    CMultiPolygon set;
    // No context exists yet, and neither a reset nor a view transform creates one.
    EXPECT_FALSE(set.hasSynthesis());
    set.resetSynthesis();
    set.setViewTransform(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(set.hasSynthesis());
}

}  // namespace
