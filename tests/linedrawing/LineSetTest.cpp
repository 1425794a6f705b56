// The line set: lifecycle, removal, order, insertion, search trees, crossings and runs.
#include <gtest/gtest.h>

#include "linedrawing/ContinuousSections.h"
#include "linedrawing/LineKdTree.h"
#include "platform/testing/Fakes.h"
#include "polygon/Triangulation.h"
#include "tests/linedrawing/LineSetTestUtil.h"
#include "tests/common/TestUtil.h"

using namespace linesettest;
using platform::testing::RecordingMessageSink;

namespace {

class LineSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both globals are reset before every test, so a value one test leaves in the polygon or
        // line-drawing state cannot change the result of the next.
        resetPolygonGlobals();
        resetLineDrawingGlobals();
    }
    // Message boxes raised by the code under test are recorded here, and tests read each one's
    // title and text from sink.messages.
    RecordingMessageSink sink;
};

TEST_F(LineSetTest, NewSetIsEmptyWithItsStartParameters)
{
    CMultiPolygon set;
    EXPECT_EQ(set.getLineNum(), 0);
    // On an empty set, getLine returns nullptr both for 0 and for a negative index.
    EXPECT_EQ(set.getLine(0), nullptr);
    EXPECT_EQ(set.getLine(-1), nullptr);
    EXPECT_EQ(set.getTotalVertexNum(), 0);
    // The fit-point buffer is already sized to 2000 when the set is built, although the set holds
    // no lines yet.
    EXPECT_EQ(set.m_fitPoints.size(), 2000u);
    EXPECT_FLOAT_EQ(set.m_junctionGap, 2.0f);
    EXPECT_FLOAT_EQ(set.m_crossAngleLimit, 60.0f);
    EXPECT_FLOAT_EQ(set.m_mergeWeight, 0.1f);
    EXPECT_TRUE(set.m_fitMerged);
    EXPECT_EQ(set.m_pHull, nullptr);
    EXPECT_EQ(set.m_pSelBox, nullptr);
}

// reset clears the lines and everything derived from them. It keeps the colinear matrix, the
// input-only flag and the view transform. The hull object stays allocated but is emptied.
TEST_F(LineSetTest, ResetEmptiesDerivedDataAndKeepsColinearMatrixAndTransform)
{
    CMultiPolygon set;
    fillTagged(set, 3);
    set.setViewTransform(2.0f, 5.0f, 6.0f);
    set.m_segDistMat = {1.0f, 2.0f, 3.0f};
    set.m_nnDistMat = {1.0f};
    set.m_colinearMat = {4.0f, 5.0f, 6.0f};
    set.m_inputLineNum = 3;
    set.m_showInputOnly = true;
    set.m_contours.push_back(makeRect(0, 0, 1, 1));
    set.m_groupHulls.push_back(makeRect(0, 0, 1, 1));
    set.m_slicePieces.push_back({makeRect(0, 0, 1, 1)});
    set.setHull(makeRect(0, 0, 2, 2));
    set.m_showHull = true;
    // Trees are built before reset so the test can show that reset also drops them and clears
    // m_treesBuilt.
    set.buildSearchTrees(false);

    set.reset();

    EXPECT_EQ(set.getLineNum(), 0);
    EXPECT_TRUE(set.m_segDistMat.empty());
    EXPECT_TRUE(set.m_nnDistMat.empty());
    EXPECT_EQ(set.m_colinearMat, (std::vector<float>{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(set.m_inputLineNum, 0);
    EXPECT_TRUE(set.m_showInputOnly);
    EXPECT_TRUE(set.m_contours.empty());
    EXPECT_TRUE(set.m_groupHulls.empty());
    EXPECT_TRUE(set.m_slicePieces.empty());
    ASSERT_NE(set.m_pHull, nullptr);  // kept, emptied
    EXPECT_EQ(set.m_pHull->getVertexNum(), 0);
    EXPECT_FALSE(set.m_showHull);
    EXPECT_FALSE(set.m_treesBuilt);
    EXPECT_TRUE(set.m_kdTrees.empty());
    // The transform set before reset survives: scale 2 and offset x 5 are still there afterwards.
    EXPECT_FLOAT_EQ(set.m_scale, 2.0f);
    EXPECT_FLOAT_EQ(set.m_offsetX, 5.0f);
}

// One row of the removal table: the indices to remove, the tags expected to remain and the
// expected error text.
struct RemoveCase {
    std::vector<int> indices;
    std::string remaining;
    std::string message;  // empty: no box
};

TEST_F(LineSetTest, RemovePolygonsTable)
{
    const std::vector<RemoveCase> cases = {
        {{2, 5, 3}, "0 1 4", ""},
        {{}, "0 1 2 3 4 5", ""},
        {{0}, "1 2 3 4 5", ""},
        {{1, 1, 4}, "0 2 3 5", ""},  // a duplicate index removes its line once
        {{6}, "0 1 2 3 4 5", "CMultiPolygon::removePolygons::line indices 6 is out of range."},
        {{2, -1}, "0 1 2 3 4 5", "CMultiPolygon::removePolygons::line indices -1 is out of range."},
    };
    for (const RemoveCase& c : cases) {
        // Messages are cleared for each case so that each case counts only its own error box.
        sink.messages.clear();
        CMultiPolygon set;
        fillTagged(set, 6);
        set.removePolygons(c.indices, false);
        EXPECT_EQ(tags(set), c.remaining) << "case " << testing::PrintToString(c.indices);
        // After a removal, each remaining line's m_id equals its new position.
        for (int i = 0; i < set.getLineNum(); ++i)
            EXPECT_EQ(set.getLine(i)->m_id, i);
        if (c.message.empty()) {
            EXPECT_TRUE(sink.messages.empty());
        } else {
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].title, "ERROR");
            EXPECT_EQ(sink.messages[0].text, c.message);
        }
    }
}

TEST_F(LineSetTest, RemoveWithKeepHandsTheLineBack)
{
    CMultiPolygon set;
    fillTagged(set, 3);
    CPolygon* kept = set.getLine(1);
    // With keep set to true, the line leaves the set without being deleted, so the caller owns it
    // and frees it below.
    set.removeLine(1, true);
    EXPECT_EQ(tags(set), "0 2");
    EXPECT_EQ(tagOf(kept), 1);
    delete kept;
}

TEST_F(LineSetTest, MoveLineTable)
{
    struct Case {
        int a, b;
        std::string order;
    };
    // Lines 0 1 2 3 stand for A B C D.
    const std::vector<Case> cases = {
        {0, -1, "3 1 2 0"},  // wrapping exchanges the first and the last line
        {1, 2, "0 2 3 1"},   {1, 0, "0 1 2 3"}, {3, 1, "3 1 2 0"}, {5, 1, "0 2 1 3"},  // a = 5 is line 1
        {-1, -1, "0 1 3 2"},                                                           // a = -1 is line 3
        {2, -2, "2 0 1 3"},
    };
    for (const Case& c : cases) {
        CMultiPolygon set;
        fillTagged(set, 4);
        set.moveLine(c.a, c.b);
        EXPECT_EQ(tags(set), c.order) << "moveLine(" << c.a << ", " << c.b << ")";
        // Moving renumbers as well: every m_id matches its index afterwards.
        for (int i = 0; i < set.getLineNum(); ++i)
            EXPECT_EQ(set.getLine(i)->m_id, i);
    }
    CMultiPolygon empty;
    // With zero lines, the wrapped indices have nothing to land on, and the set simply stays
    // empty.
    empty.moveLine(0, 3);  // nothing to move
    EXPECT_EQ(empty.getLineNum(), 0);
}

TEST_F(LineSetTest, AddAndInsertTakeOwnershipAndRenumber)
{
    CMultiPolygon set;
    // addLine refuses a null line and a line of a single vertex, and in both cases returns false.
    EXPECT_FALSE(set.addLine(nullptr, true));
    EXPECT_FALSE(set.addLine(makeLine({{1, 1}}), true));  // one vertex: refused and freed
    EXPECT_EQ(set.getLineNum(), 0);
    EXPECT_TRUE(set.addLine(makeTagged(1), true));
    // Passing false puts the line at the front, so after these two calls the order is "0 1".
    EXPECT_TRUE(set.addLine(makeTagged(0), false));
    EXPECT_TRUE(set.insertLine(2, makeTagged(3)));  // at the count: appends
    EXPECT_TRUE(set.insertLine(2, makeTagged(2)));
    // insertLine accepts indices from 0 to the current count. With 4 lines, 5 and -1 are both
    // refused.
    EXPECT_FALSE(set.insertLine(5, makeTagged(9)));
    EXPECT_FALSE(set.insertLine(-1, makeTagged(9)));
    // An appended line takes its index whatever id it came with.
    CPolygon* last = makeTagged(4);
    last->m_id = 77;
    EXPECT_TRUE(set.addLine(last, true));
    EXPECT_EQ(tags(set), "0 1 2 3 4");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(set.getLine(i)->m_id, i);
    // Five two-vertex lines give 10 vertices in total.
    EXPECT_EQ(set.getTotalVertexNum(), 10);
}

TEST_F(LineSetTest, InsertAtTheFrontInvalidatesTheTrees)
{
    CMultiPolygon set;
    set.addLine(makeLine({{0, 0}, {1, 0}, {2, 0}}), true);
    set.addLine(makeLine({{0, 10}, {1, 10}}), true);
    set.buildSearchTrees(false);
    // Trees are built one per line, in line order.
    ASSERT_TRUE(set.m_treesBuilt);
    ASSERT_EQ(set.m_kdTrees.size(), 2u);
    EXPECT_EQ(set.m_nnIdx.size(), 3u);
    EXPECT_EQ(set.m_nnScratch.size(), 9u);

    // A line added at the front shifts every index by one, so the per-line trees no longer match
    // their lines. The set drops them and clears m_treesBuilt.
    set.addLine(makeLine({{50, 50}, {60, 60}}), false);
    EXPECT_FALSE(set.m_treesBuilt);
    EXPECT_TRUE(set.m_kdTrees.empty());

    set.buildSearchTrees(false);
    ASSERT_EQ(set.m_kdTrees.size(), 3u);
    // Tree 0 now belongs to the new front line.
    int idx[2];
    double d2[2];
    // The new front line is (50, 50) to (60, 60). Its nearest vertex to (59, 59) is index 1, at
    // squared distance 1 + 1 = 2.
    ASSERT_EQ(set.m_kdTrees[0]->kSearch(59, 59, 1, idx, d2), 1);
    EXPECT_EQ(idx[0], 1);
    EXPECT_DOUBLE_EQ(d2[0], 2.0);

    // Insert, remove and move each drop the trees in the same way, so every edit that changes the
    // line order forces a rebuild.
    set.insertLine(1, makeTagged(7));
    EXPECT_FALSE(set.m_treesBuilt);
    set.buildSearchTrees(false);
    set.removeLine(0, false);
    EXPECT_FALSE(set.m_treesBuilt);
    set.buildSearchTrees(false);
    set.moveLine(0, 1);
    EXPECT_FALSE(set.m_treesBuilt);
}

TEST_F(LineSetTest, BuildSearchTreesPrintsOnlyWhenItBuilds)
{
    CMultiPolygon set;
    fillTagged(set, 2);
    qmtest::StdoutCapture first;
    set.buildSearchTrees(true);
    // The message gives the number of trees built, one per line.
    EXPECT_EQ(first.take(), "Build search tree:...done.\t2 ANN trees built;\n");
    qmtest::StdoutCapture second;
    set.buildSearchTrees(true);
    // A second call finds the trees already built, returns without building and prints nothing.
    EXPECT_EQ(second.take(), "");
}

TEST_F(LineSetTest, KdTreeQueriesClampTheNeighbourCount)
{
    LineKdTree tree(std::vector<Point2D>{{0, 0}, {3, 4}});
    std::vector<int> idx;
    std::vector<double> d2;
    // Asking for 10 neighbours among 2 points returns the 2 that exist, so the returned count, not
    // k, says how many entries are filled.
    EXPECT_EQ(tree.kSearch(0.1, 0, 10, idx, d2), 2);
    EXPECT_EQ(idx, (std::vector<int>{0, 1}));
    EXPECT_NEAR(d2[1], (3 - 0.1) * (3 - 0.1) + 16, 1e-9);
    EXPECT_EQ(tree.kSearch(0, 0, 0, idx, d2), 0);
    int fIdx[2];
    double fD2[2];
    // The frSearch radius is a squared distance and is inclusive. (3, 4) lies at squared distance
    // 25, so a radius of 25 counts both points and 24 counts only the origin. With k = 0 and null
    // arrays, the call only counts.
    EXPECT_EQ(tree.frSearch(0, 0, 25.0, 0, nullptr, nullptr), 2);  // counting only
    EXPECT_EQ(tree.frSearch(0, 0, 24.0, 5, fIdx, fD2), 1);
    EXPECT_EQ(fIdx[0], 0);

    // Points whose squared distance to the query overflows are not found: the count says how
    // many neighbours were.
    LineKdTree far(std::vector<Point2D>{{0, 0}, {1e300, 0}, {-1e300, 0}});
    // From (1, 0), the squared distance to ±1e300 overflows, so only the origin is returned.
    EXPECT_EQ(far.kSearch(1, 0, 3, idx, d2), 1);
    EXPECT_EQ(idx[0], 0);
    // At y = 2e299, even the origin's squared distance (4e598) overflows, so nothing is found.
    EXPECT_EQ(far.kSearch(0, 2e299, 3, idx, d2), 0);

    LineKdTree empty(std::vector<Point2D>{});
    EXPECT_EQ(empty.kSearch(0, 0, 3, idx, d2), 0);
    EXPECT_EQ(empty.frSearch(0, 0, 1.0, 3, fIdx, fD2), 0);
}

TEST_F(LineSetTest, TwoSetsShareTheSearchLibrary)
{
    // Destroying one set must leave the trees of another usable.
    auto a = std::make_unique<CMultiPolygon>();
    CMultiPolygon b;
    a->addLine(makeLine({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}), true);
    b.addLine(makeLine({{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}}), true);
    a->buildSearchTrees(false);
    b.buildSearchTrees(false);
    // This is the unique_ptr's reset, which destroys set a outright while b's trees are still in
    // use.
    a.reset();
    int idx[1];
    double d2[1];
    // b's vertices lie at x = 0, 5, 10, 15, 20, so the nearest vertex to (11, 1) is index 2.
    ASSERT_EQ(b.m_kdTrees[0]->kSearch(11, 1, 1, idx, d2), 1);
    EXPECT_EQ(idx[0], 2);
    // Building again after a is gone shows that b can still create new trees, not only query its
    // old ones.
    b.invalidateSearchTrees();
    b.buildSearchTrees(false);
    ASSERT_EQ(b.m_kdTrees[0]->kSearch(19, 0, 1, idx, d2), 1);
    EXPECT_EQ(idx[0], 4);
}

TEST_F(LineSetTest, SplitLineAtVertex)
{
    CMultiPolygon set;
    fillTagged(set, 3);
    set.addLine(makeLine({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}), true);
    int line = 3, vertex = 2;
    CPolygon* piece = set.splitLineAtVertex(line, vertex);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(vertex, 0);
    ASSERT_EQ(set.getLineNum(), 5);
    EXPECT_EQ(set.getLine(3), piece);
    EXPECT_EQ(piece->getVertexNum(), 3);
    EXPECT_DOUBLE_EQ(piece->m_pts[0]->x, 2.0);
    EXPECT_DOUBLE_EQ(piece->m_pts[2]->x, 4.0);
    const CPolygon* rest = set.getLine(4);
    EXPECT_EQ(rest->getVertexNum(), 3);
    EXPECT_DOUBLE_EQ(rest->m_pts[0]->x, 0.0);
    EXPECT_DOUBLE_EQ(rest->m_pts[2]->x, 2.0);

    line = 3;
    vertex = 0;  // at an end: nothing happens
    // Splitting at either end of an open line is refused. It returns nullptr and leaves both the
    // line count and vertex as they were.
    EXPECT_EQ(set.splitLineAtVertex(line, vertex), nullptr);
    EXPECT_EQ(vertex, 0);
    EXPECT_EQ(set.getLineNum(), 5);
    vertex = 2;
    EXPECT_EQ(set.splitLineAtVertex(line, vertex), nullptr);  // the last vertex
    EXPECT_EQ(vertex, 2);

    set.addLine(makeRect(0, 0, 4, 4), true);
    line = 5;
    vertex = 2;
    // Splitting a closed line creates no new line but opens it. The call returns nullptr, vertex
    // becomes 0 and the count stays at 6.
    EXPECT_EQ(set.splitLineAtVertex(line, vertex), nullptr);
    EXPECT_EQ(vertex, 0);
    EXPECT_FALSE(set.getLine(5)->closed());
    EXPECT_EQ(set.getLineNum(), 6);
}

TEST_F(LineSetTest, ViewTransformReachesLinesAndDerivedPolygons)
{
    CMultiPolygon set;
    set.addLine(makeRect(0, 0, 1, 1), true);
    set.setHull(makeRect(0, 0, 1, 1));
    set.m_showHull = true;
    set.m_contours.push_back(makeRect(0, 0, 1, 1));  // hidden: follows all the same
    // Lines, the hull and the contours all receive the transform, including contours that are not
    // shown.
    set.setViewTransform(20.0f, 10.0f, 20.0f);
    EXPECT_FLOAT_EQ(set.getLine(0)->m_scale, 20.0f);
    EXPECT_FLOAT_EQ(set.m_pHull->m_offsetY, 20.0f);
    EXPECT_FLOAT_EQ(set.m_contours[0]->m_scale, 20.0f);
    // Screen coordinates are world times scale plus offset: (3, 4) maps to (3·20 + 10, 4·20 + 20)
    // = (70, 100).
    const PointF s = set.toScreen(3.0, 4.0);
    EXPECT_FLOAT_EQ(s.X, 70.0f);
    EXPECT_FLOAT_EQ(s.Y, 100.0f);
    EXPECT_EQ(set.pickLineAt(12.0, 21.0), 0);  // near the screen corner (10, 20)
    EXPECT_EQ(set.pickLineAt(200.0, 200.0), -1);
    int line = 5, vertex = 5;
    // Picking works in screen coordinates. (29, 41) is near screen (30, 40), which is world (1,
    // 1), vertex 2 of the unit square.
    EXPECT_TRUE(set.pickLineVertex(line, vertex, 29.0, 41.0));  // screen (30, 40)
    EXPECT_EQ(line, 0);
    EXPECT_EQ(vertex, 2);
    EXPECT_FALSE(set.pickLineVertex(line, vertex, 100.0, 100.0));
    // On a miss, pickLineVertex returns false and sets vertex to -1.
    EXPECT_EQ(vertex, -1);
}

TEST_F(LineSetTest, SegmentCrossingsAreCollectedForEveryPolygon)
{
    std::unique_ptr<CPolygon> a(makeRect(0, 0, 2, 2));
    std::unique_ptr<CPolygon> b(makeRect(4, 0, 6, 2));
    const std::vector<CPolygon*> list = {a.get(), b.get()};
    // The stale entry placed in out beforehand is gone after the call, which shows that out is
    // cleared before it is filled.
    std::vector<EdgeIntersection> out = {{9, 9.0, 9.0}};
    CMultiPolygon::intersectSegmentWithPolygons(-1, 1, 7, 1, list, out);
    ASSERT_EQ(out.size(), 4u);
    std::vector<double> xs;
    for (const auto& e : out)
        xs.push_back(e.x);
    // The x values are sorted before comparison, so the check does not rely on the order of the
    // crossings.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{0, 2, 4, 6}));

    std::vector<PolygonCrossing> tagged;
    CMultiPolygon::intersectSegmentWithPolygons(Point2D(-1, 1), Point2D(5, 1), list, tagged);
    // The segment ends at x = 5, so it meets x = 0 and 2 of the first square and x = 4 of the
    // second, but not x = 6. Each crossing is tagged with its polygon's index.
    ASSERT_EQ(tagged.size(), 3u);
    EXPECT_EQ(tagged[0].polygon, 0);
    EXPECT_EQ(tagged[1].polygon, 0);
    EXPECT_EQ(tagged[2].polygon, 1);
    EXPECT_DOUBLE_EQ(tagged[2].point.x, 4.0);

    // The infinite line also crosses the second square beyond the segment's end.
    CMultiPolygon::intersectLineWithPolygons(-1, 1, 0.5, 1, list, out);
    // out already held four entries. Having exactly four again shows it was refilled rather than
    // appended to.
    EXPECT_EQ(out.size(), 4u);
}

TEST_F(LineSetTest, OrientAndCloseAllLines)
{
    CMultiPolygon set;
    // The square is listed clockwise, so orientAllLines must reverse it.
    set.addLine(makeLine({{0, 0}, {0, 2}, {2, 2}, {2, 0}}, true), true);  // clockwise
    set.addLine(makeLine({{5, 0}, {6, 0}, {6, 1}}), true);
    set.orientAllLines();
    EXPECT_TRUE(set.getLine(0)->isCounterClockwise());
    set.closeAllLines();
    EXPECT_TRUE(set.getLine(1)->closed());
}

TEST_F(LineSetTest, TriangulateKeepsTheTriangulationOfTheLines)
{
    CMultiPolygon set;
    set.addLine(makeRect(0, 0, 4, 4), true);
    set.addLine(makeRect(10, 0, 12, 2), true);
    qmtest::StderrCapture log;
    // The results go to the global g_triangleOut, which is why resetTriangulationState runs at the
    // end: it keeps those results from reaching later tests.
    ASSERT_TRUE(set.triangulate(100.0, true));
    log.take();
    // Two squares, two triangles each; no point is added under this area bound.
    EXPECT_EQ(g_triangleOut.numberofpoints, 8);
    EXPECT_EQ(g_triangleOut.numberoftriangles, 4);
    resetTriangulationState();
}

TEST(ContinuousSections, RunsOfConsecutiveValues)
{
    struct Case {
        std::set<int> values;
        std::vector<std::pair<int, int>> runs;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{4}, {{4, 4}}},
        {{1, 2, 3, 7, 9, 10}, {{1, 3}, {7, 7}, {9, 10}}},
        {{-3, -2, 0, 1}, {{-3, -2}, {0, 1}}},
        {{0, 2, 4}, {{0, 0}, {2, 2}, {4, 4}}},
    };
    for (const Case& c : cases) {
        // The stale {99, 99} entry is removed, so out is cleared first. Each run is an inclusive
        // [first, last] pair, in ascending order because std::set is sorted. An empty set gives an
        // empty result.
        std::vector<std::pair<int, int>> out = {{99, 99}};
        scanContinuousSections(c.values, out);
        EXPECT_EQ(out, c.runs);
    }
}

}  // namespace
