// Junction detection, branch directions and end links, relinking at T junctions, and gap junction
// insertion, on small hand-made drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LineSetTestUtil.h"
#include "linedrawing/MultiPolygon.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

using linesettest::makeLine;
using platform::testing::RecordingMessageSink;

namespace {

// n vertices from (x0, y0) in steps of (dx, dy).
std::vector<Point2D> run(double x0, double y0, double dx, double dy, int n)
{
    std::vector<Point2D> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(x0 + i * dx, y0 + i * dy);
    return pts;
}

std::string detect(CMultiPolygon& set, double minGap)
{
    qmtest::StdoutCapture out;
    set.detectJunctions(minGap, nullptr);
    return out.take();
}

class JunctionTest : public ::testing::Test {
protected:
    void SetUp() override { resetLineDrawingGlobals(); }
    RecordingMessageSink sink;
    CMultiPolygon set;
};

TEST_F(JunctionTest, TouchCountsOnlyInTheMiddleOfTheOtherLine)
{
    // Line 1 (H vertices along y = 0) is touched by the last end of line 0, which comes down
    // x = F in 8 steps, so that line 1's own ends never count as touching line 0.
    struct Case {
        int H, F;
        bool junction;
    };
    const Case cases[] = {
        {4, 0, false}, {4, 1, true}, {4, 3, true},                 // K = 1: the window is 1..3
        {7, 6, true},                                              // K = 1: the last vertex still counts
        {8, 1, false}, {8, 2, true}, {8, 6, true}, {8, 7, false},  // K = 2: 2..6
        {3, 0, true},  {3, 2, true},                               // K = 0: every vertex
    };
    for (const Case& c : cases) {
        CMultiPolygon s;
        s.addLine(makeLine(run(c.F, 7, 0, -1, 8)), true);
        s.addLine(makeLine(run(0, 0, 1, 0, c.H)), true);
        qmtest::StdoutCapture out;
        s.detectJunctions(0.5, nullptr);
        out.take();
        SCOPED_TRACE("H=" + std::to_string(c.H) + " F=" + std::to_string(c.F));
        if (!c.junction) {
            EXPECT_TRUE(s.m_lineEnds.empty());
            continue;
        }
        ASSERT_EQ(1u, s.m_lineEnds.size());
        const JunctionRecord& r = s.m_lineEnds[0];
        EXPECT_EQ(0, r.type);
        EXPECT_EQ(0.0, r.dist);
        EXPECT_EQ(0, r.line);
        EXPECT_EQ(7, r.endVertex);
        EXPECT_EQ(1, r.otherLine);
        EXPECT_EQ(c.F, r.otherVertex);
        EXPECT_EQ(c.F, r.x);
        EXPECT_EQ(0.0, r.y);
        EXPECT_EQ(std::vector<int>{0}, s.m_endIdx);
        EXPECT_TRUE(s.m_showJunctions);
    }
}

TEST_F(JunctionTest, GapExactlyAtMinGapIsAccepted)
{
    // Line 0 stops 2 short of the vertical line 1; only its supporting line reaches it.
    set.addLine(makeLine(run(0, 0, 2, 0, 5)), true);
    set.addLine(makeLine(run(10, -5, 0, 1, 11)), true);
    EXPECT_EQ("Detect junction on 2 Lines [MinGap=2]...", detect(set, 2.0));
    EXPECT_TRUE(set.m_lineEnds.empty());  // the end segment itself meets nothing

    set.m_crossJunctions = true;
    EXPECT_EQ("Detect junction on 2 Lines [MinGap=2]...(use Line in Tjunc Detect).\n", detect(set, 2.0));
    ASSERT_EQ(1u, set.m_lineEnds.size());
    const JunctionRecord& r = set.m_lineEnds[0];
    EXPECT_EQ(1, r.type);
    EXPECT_EQ(2.0, r.dist);
    EXPECT_EQ(0, r.line);
    EXPECT_EQ(4, r.endVertex);
    EXPECT_EQ(1, r.otherLine);
    EXPECT_EQ(4, r.otherVertex);  // the first segment through (10, 0): (10, -1)-(10, 0)
    EXPECT_EQ(10.0, r.x);
    EXPECT_EQ(0.0, r.y);

    detect(set, 1.999);
    EXPECT_TRUE(set.m_lineEnds.empty());
}

TEST_F(JunctionTest, EndSegmentCrossingALineIsAGapJunction)
{
    // Line 0 overshoots line 1 by 1: the crossing is 1 behind its end.
    set.addLine(makeLine(run(0, 0, 1, 0, 12)), true);
    set.addLine(makeLine(run(10.5, -5, 0, 1, 11)), true);
    detect(set, 2.0);
    ASSERT_EQ(1u, set.m_lineEnds.size());
    EXPECT_EQ(1, set.m_lineEnds[0].type);
    EXPECT_DOUBLE_EQ(0.5, set.m_lineEnds[0].dist);
    EXPECT_EQ(10.5, set.m_lineEnds[0].x);
}

TEST_F(JunctionTest, JunctionsOnOnePointMergeIntoOne)
{
    // Seven spokes end at the origin, each touching the others' ends: seven records at one
    // point make one cluster however many there are, and the counts add up.
    for (int k = 0; k < 7; ++k) {
        const double t = 2 * M_PI * k / 7;
        set.addLine(makeLine({{20 * std::cos(t), 20 * std::sin(t)}, {0, 0}}), true);
    }
    EXPECT_EQ(
        "Detect junction on 7 Lines [MinGap=2]..."
        "7junctions identified by gap; 1 clusters, and 6 overlapped removed, 1 left.\n",
        detect(set, 2.0));
    ASSERT_EQ(1u, set.m_lineEnds.size());
    EXPECT_EQ(0, set.m_lineEnds[0].line);  // the smallest record stays
    EXPECT_EQ(std::vector<int>{0}, set.m_endIdx);
}

TEST_F(JunctionTest, SeparateJunctionsAreAllKept)
{
    // Two T junctions on one line, far apart.
    set.addLine(makeLine(run(0, 0, 1, 0, 21)), true);
    set.addLine(makeLine(run(5, 10, 0, -1, 11)), true);
    set.addLine(makeLine(run(15, 10, 0, -1, 11)), true);
    EXPECT_EQ(
        "Detect junction on 3 Lines [MinGap=2]..."
        "2junctions identified by gap; 0 clusters, and 0 overlapped removed, 2 left.\n",
        detect(set, 2.0));
    EXPECT_EQ((std::vector<int>{0, 1}), set.m_endIdx);
    EXPECT_EQ(5, set.m_lineEnds[0].otherVertex);
    EXPECT_EQ(15, set.m_lineEnds[1].otherVertex);
}

TEST_F(JunctionTest, EmptyListDetectsNothing)
{
    set.m_endIdx = {3};
    std::vector<int> none;
    qmtest::StdoutCapture out;
    set.detectJunctions(2.0, &none);
    EXPECT_EQ("", out.take());
    EXPECT_TRUE(set.m_lineEnds.empty());
    EXPECT_TRUE(set.m_endIdx.empty());
}

// ---- Branch directions and end links ------------------------------------------------------

TEST_F(JunctionTest, StraightThroughJunctionPassesUpToNinetyDegrees)
{
    set.addLine(makeLine(run(5, 10, 0, -1, 11)), true);  // ends on (5, 0)
    set.addLine(makeLine(run(0, 0, 1, 0, 11)), true);    // runs through
    detect(set, 2.0);
    ASSERT_EQ(1u, set.m_lineEnds.size());
    set.findJunctionPairs(3.0, 90.0);
    EXPECT_EQ(std::vector<int>{0}, set.m_endIdx);
    const JunctionRecord& r = set.m_lineEnds[0];
    EXPECT_NEAR(0.0, r.ownDir[0], 1e-9);
    EXPECT_NEAR(1.0, r.ownDir[1], 1e-9);
    EXPECT_NEAR(-1.0, r.lowerDir[0], 1e-9);
    EXPECT_NEAR(1.0, r.upperDir[0], 1e-9);
    set.findJunctionPairs(3.0, 91.0);
    EXPECT_TRUE(set.m_endIdx.empty());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(JunctionTest, JunctionOnTheLastVertexHasAnEmptyBranchAndNoBox)
{
    // The last end of line 0 touches the last vertex of the 5-vertex line 1 (K = 1): the upper
    // branch has no vertices. It silently does not reach; the lower one does.
    set.addLine(makeLine(run(4, 10, 0, -1, 11)), true);
    set.addLine(makeLine(run(0, 0, 1, 0, 5)), true);
    detect(set, 2.0);
    ASSERT_EQ(1u, set.m_lineEnds.size());
    EXPECT_EQ(4, set.m_lineEnds[0].otherVertex);
    for (int i = 0; i < 3; ++i)
        set.findJunctionPairs(3.0, 10.0);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(std::vector<int>{0}, set.m_endIdx);  // own/lower 90 degrees, upper (0, 0): 90
}

TEST_F(JunctionTest, OwnBranchWithinTheRadiusDropsTheJunction)
{
    set.addLine(makeLine(run(5, 2, 0, -1, 3)), true);  // only 2 long
    set.addLine(makeLine(run(0, 0, 1, 0, 11)), true);
    detect(set, 2.0);
    ASSERT_EQ(1u, set.m_lineEnds.size());
    set.findJunctionPairs(3.0, 10.0);
    EXPECT_TRUE(set.m_endIdx.empty());
}

TEST_F(JunctionTest, FacingEndsAreLinked)
{
    // Two T junctions 4 apart on the same line, their own lines leaving in opposite directions:
    // seen from each, the other lies straight behind (alpha = beta = pi).
    set.m_lineEnds.resize(3);
    set.m_lineEnds[0].x = 0;
    set.m_lineEnds[0].ownDir[0] = -1;
    set.m_lineEnds[1].x = 4;
    set.m_lineEnds[1].ownDir[0] = 1;
    set.m_lineEnds[2].x = 40;  // out of reach
    set.m_lineEnds[2].ownDir[0] = -1;
    set.m_endIdx = {0, 1, 2};
    EXPECT_EQ(1, set.matchEndPoints(5.0, 170.0));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}}), set.m_endLinks);
    EXPECT_EQ(0, set.matchEndPoints(3.0, 170.0));
    set.m_endIdx.clear();
    EXPECT_EQ(0, set.matchEndPoints(5.0, 10.0));
}

TEST_F(JunctionTest, NewDetectionDropsTheLinksOfTheOldRecords)
{
    // Links name records by index; after a new detection those indices mean other junctions.
    set.addLine(makeLine(run(5, 10, 0, -1, 11)), true);
    set.addLine(makeLine(run(0, 0, 1, 0, 11)), true);
    set.m_endLinks = {{0, 1}, {2, 3}};
    detect(set, 2.0);
    ASSERT_EQ(1u, set.m_lineEnds.size());
    EXPECT_TRUE(set.m_endLinks.empty());
}

// ---- Relinking -------------------------------------------------------------------------------

std::vector<Point2D> verticesOf(const CPolygon* p)
{
    std::vector<Point2D> v;
    for (const Point2D* q : p->vertices())
        v.push_back(*q);
    return v;
}

std::string text(const std::vector<Point2D>& pts)
{
    std::string s;
    for (const Point2D& p : pts)
        s += "(" + std::to_string((int)p.x) + "," + std::to_string((int)p.y) + ")";
    return s;
}

TEST_F(JunctionTest, TJunctionIsRelinkedIntoTheStraightContinuation)
{
    // Line 1 is an L: up x = 5 from y = -5, then right along y = 0. Line 0 comes from the left
    // along y = 0 and touches its corner (vertex 5): line 0 continues line 1's upper part.
    set.addLine(makeLine(run(0, 0, 1, 0, 6)), true);
    std::vector<Point2D> l = run(5, -5, 0, 1, 6);
    for (const Point2D& p : run(6, 0, 1, 0, 5))
        l.push_back(p);
    set.addLine(makeLine(l), true);
    detect(set, 2.0);
    ASSERT_EQ(1u, set.m_lineEnds.size());
    EXPECT_EQ(0, set.m_lineEnds[0].type);
    EXPECT_EQ(5, set.m_lineEnds[0].otherVertex);

    qmtest::StdoutCapture out;
    set.fitSwitchmanDirections(3.0, 30.0);
    EXPECT_EQ("Fit Direction for Switchman with Radius=3,  AngDiffThred=30, 1 junctions to switch...done.\n",
              out.take());
    ASSERT_EQ(2, set.getLineNum());
    // The vertical stub takes line 0's slot; line 1 is one straight line from (10, 0) to (0, 0)
    // without the duplicate corner.
    EXPECT_EQ("(5,0)(5,-1)(5,-2)(5,-3)(5,-4)(5,-5)", text(verticesOf(set.getLine(0))));
    EXPECT_EQ("(10,0)(9,0)(8,0)(7,0)(6,0)(5,0)(4,0)(3,0)(2,0)(1,0)(0,0)", text(verticesOf(set.getLine(1))));
    EXPECT_EQ(0, set.getLine(0)->m_id);
    EXPECT_EQ(1, set.getLine(1)->m_id);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(JunctionTest, SecondJunctionFollowsThePartCutOffByTheFirst)
{
    // Line 1 runs up x = 0 to (0, 0), right to (10, 0), then down x = 10: corners at vertices 5
    // and 15. Lines 0 and 2 come down onto the corners from above. The first relink cuts line 1
    // at vertex 5; the second junction then lies on the cut-off part (now in line 0's slot, its
    // vertex 15 become 10), which is reversed so that line 2 continues its lower part.
    set.addLine(makeLine(run(0, 5, 0, -1, 6)), true);
    std::vector<Point2D> l = run(0, -5, 0, 1, 6);
    for (const Point2D& p : run(1, 0, 1, 0, 10))
        l.push_back(p);
    for (const Point2D& p : run(10, -1, 0, -1, 5))
        l.push_back(p);
    set.addLine(makeLine(l), true);
    set.addLine(makeLine(run(10, 5, 0, -1, 6)), true);
    detect(set, 2.0);
    ASSERT_EQ(2u, set.m_lineEnds.size());
    EXPECT_EQ(5, set.m_lineEnds[0].otherVertex);
    EXPECT_EQ(15, set.m_lineEnds[1].otherVertex);

    qmtest::StdoutCapture out;
    set.fitSwitchmanDirections(3.0, 30.0);
    EXPECT_EQ("Fit Direction for Switchman with Radius=3,  AngDiffThred=30, 2 junctions to switch...done.\n",
              out.take());
    ASSERT_EQ(3, set.getLineNum());
    EXPECT_EQ("(10,-5)(10,-4)(10,-3)(10,-2)(10,-1)(10,0)(10,1)(10,2)(10,3)(10,4)(10,5)",
              text(verticesOf(set.getLine(0))));
    EXPECT_EQ("(0,-5)(0,-4)(0,-3)(0,-2)(0,-1)(0,0)(0,1)(0,2)(0,3)(0,4)(0,5)", text(verticesOf(set.getLine(1))));
    EXPECT_EQ("(10,0)(9,0)(8,0)(7,0)(6,0)(5,0)(4,0)(3,0)(2,0)(1,0)(0,0)", text(verticesOf(set.getLine(2))));
}

TEST_F(JunctionTest, OpeningAClosedLineKeepsTheLaterJunctionsOnTheirVertices)
{
    // Line 2 is a closed 10 x 10 square of 40 vertices, counterclockwise from (0, 0). Line 0
    // comes along y = 0 onto its corner (10, 0) (vertex 10), line 1 down x = 10 onto its corner
    // (10, 10) (vertex 20); each continues the square's side below its corner. The first switch
    // only opens the square at vertex 10; the second must still cut it at (10, 10).
    set.addLine(makeLine(run(15, 0, -1, 0, 6)), true);
    set.addLine(makeLine(run(10, 15, 0, -1, 6)), true);
    std::vector<Point2D> ring = run(0, 0, 1, 0, 10);
    for (const Point2D& p : run(10, 0, 0, 1, 10))
        ring.push_back(p);
    for (const Point2D& p : run(10, 10, -1, 0, 10))
        ring.push_back(p);
    for (const Point2D& p : run(0, 10, 0, -1, 10))
        ring.push_back(p);
    set.addLine(makeLine(ring, true), true);
    JunctionRecord first;
    first.line = 0;
    first.endVertex = 5;
    first.otherLine = 2;
    first.otherVertex = 10;
    first.x = 10;
    first.y = 0;
    JunctionRecord second = first;
    second.line = 1;
    second.otherVertex = 20;
    second.y = 10;
    set.m_lineEnds = {first, second};

    qmtest::StdoutCapture out;
    set.fitSwitchmanDirections(3.0, 30.0);
    EXPECT_EQ("Fit Direction for Switchman with Radius=3,  AngDiffThred=30, 2 junctions to switch...done.\n",
              out.take());
    ASSERT_EQ(3, set.getLineNum());
    EXPECT_EQ("(15,0)(14,0)(13,0)(12,0)(11,0)(10,0)", text(verticesOf(set.getLine(0))));
    // The opened square from (10, 10) round to (10, 0) takes line 1's slot.
    const std::vector<Point2D> rest = verticesOf(set.getLine(1));
    ASSERT_EQ(31u, rest.size());
    EXPECT_EQ("(10,10)(9,10)", text({rest[0], rest[1]}));
    EXPECT_EQ("(9,0)(10,0)", text({rest[29], rest[30]}));
    // The side below (10, 10) continues line 1 straight up.
    EXPECT_EQ("(10,0)(10,1)(10,2)(10,3)(10,4)(10,5)(10,6)(10,7)(10,8)(10,9)(10,10)(10,11)(10,12)(10,13)(10,14)(10,15)",
              text(verticesOf(set.getLine(2))));
}

TEST_F(JunctionTest, NothingStraighterLeavesTheLines)
{
    // A symmetric T: the crossing line continues itself best.
    set.addLine(makeLine(run(5, 10, 0, -1, 11)), true);
    set.addLine(makeLine(run(0, 0, 1, 0, 11)), true);
    detect(set, 2.0);
    qmtest::StdoutCapture out;
    set.fitSwitchmanDirections(3.0, 10.0);
    EXPECT_EQ("Fit Direction for Switchman with Radius=3,  AngDiffThred=10, 0 junctions to switch...done.\n",
              out.take());
    EXPECT_EQ(11, set.getLine(0)->getVertexNum());
    EXPECT_EQ(11, set.getLine(1)->getVertexNum());
}

TEST_F(JunctionTest, GapJunctionPointIsInsertedIntoTheLineItMeets)
{
    set.m_crossJunctions = true;
    set.addLine(makeLine(run(0, 0.5, 2, 0, 5)), true);  // stops 2 short of x = 10, at y = 0.5
    set.addLine(makeLine(run(10, -5, 0, 1, 11)), true);
    detect(set, 2.5);
    ASSERT_EQ(1u, set.m_lineEnds.size());
    EXPECT_EQ(5, set.m_lineEnds[0].otherVertex);
    set.GapJncInsertion();
    ASSERT_EQ(1u, sink.messages.size());
    EXPECT_EQ("Information", sink.messages[0].title);
    EXPECT_EQ("GapJncInsertion.", sink.messages[0].text);
    const CPolygon* other = set.getLine(1);
    ASSERT_EQ(12, other->getVertexNum());
    EXPECT_EQ(10.0, other->getVertex(6)->x);
    EXPECT_EQ(0.5, other->getVertex(6)->y);
    EXPECT_EQ(6, set.m_lineEnds[0].otherVertex);
}

}  // namespace

// Lines so far apart that the squared distances between them overflow: the nearest-vertex search
// finds no neighbour for an end, and the detection finds no junction instead of reading
// neighbours that were never found.
TEST_F(JunctionTest, LinesBeyondTheRangeOfSquaredDistancesHaveNoJunction)
{
    set.addLine(makeLine({{1e300, 0}, {0, 0}, {-1e300, 0}}), true);
    set.addLine(makeLine({{0, 1e300}, {0, 6e299}, {0, 2e299}}), true);
    detect(set, 20.0);
    EXPECT_TRUE(set.m_lineEnds.empty());
}
