// The road from a synthesized chain to what is drawn and written: an open stroke of the shape
// followed through the assembly, the regions (collect and check mode), the result file and the
// walls; the refusals of "output"; the chain laid along a guide curve.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <list>

#include <gtest/gtest.h>

#include "linedrawing/ShapeDefects.h"
#include "platform/core/Text.h"
#include "platform/testing/Fakes.h"
#include "tests/synthesis/SynthesisTestUtil.h"
#include "tests/synthesis/WallsTestUtil.h"

namespace {

class ResultRoad : public synthtest::SynthesisRoadTest {
protected:

    // The chain of the bar's own four slices at their own places, joined seamlessly: the result
    // of a synthesis at the bar's own length.
    static void placeBarAsDrawn(CMultiPolygon& set)
    {
        synthtest::placeChainAsBuilt(set.synthesis(), 0, {1, 2, 3, 4});
        g_seamless = true;
        set.updateDeformation();
    }

    // The walls, 20 thick, along a straight curve as long as the bar (node 1 stays), the bar as
    // drawn standing for the synthesis.
    static void wallsAlongTheBarsLength(CMultiPolygon& set)
    {
        wallSynthesisSteps().resynthesizeAllCages = [](CMultiPolygon& s, bool) { placeBarAsDrawn(s); };
        wallstest::StraightCurve curve(120.0f);
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            synthesizeAlongSpaceCurve(set, &curve, 20.0f, false);
        }
        wallSynthesisSteps() = defaultWallSynthesisSteps();
    }

    static std::vector<Point2D> points(const CPolygon& p)
    {
        std::vector<Point2D> v;
        for (const Point2D* q : p.vertices())
            v.push_back(*q);
        return v;
    }

    platform::testing::RecordingMessageSink sink;
};

// ==== Open strokes =================================================================================

// The stroke y = 25 from inside the left handle to the middle of the third slice of the bar
// 120 x 30 with two holes, drawn either way.
struct StrokeCase {
    const char* name;
    Point2D from, to;
};
const StrokeCase kStrokes[] = {{"rightwards", {5, 25}, {70, 25}}, {"leftwards", {70, 25}, {5, 25}}};

TEST_F(ResultRoad, AnOpenStrokeStaysOpenAndWholeInTheRegions)
{
    for (const StrokeCase& c : kStrokes) {
        SCOPED_TRACE(c.name);
        synthtest::resetAllGlobals();
        g_targetComponents = 1;
        g_targetHoles = 1;
        auto set = synthtest::initFixture("synth_bar_two_holes.sply",
                                          synthtest::makeSegment(c.from.x, c.from.y, c.to.x, c.to.y));
        ASSERT_TRUE(set);
        SynthesisContext& S = set->synthesis();
        placeBarAsDrawn(*set);
        {
            qmtest::StderrCapture err;
            set->assembleResultPieces();
            set->regionize(true, false);
        }
        std::vector<const CPolygon*> open;
        for (const CPolygon* r : S.m_Regions)
            if (!r->closed())
                open.push_back(r);
        ASSERT_EQ(open.size(), 1u);
        const std::vector<Point2D> v = points(*open[0]);
        ASSERT_GE(v.size(), 2u);
        // From its start to its end, every vertex on the stroke, in the stroke's direction.
        EXPECT_NEAR(v.front().x, c.from.x, 1e-6);
        EXPECT_NEAR(v.back().x, c.to.x, 1e-6);
        const double dir = c.to.x > c.from.x ? 1.0 : -1.0;
        for (size_t k = 0; k < v.size(); ++k) {
            EXPECT_NEAR(v[k].y, 25.0, 1e-6) << k;
            if (k > 0) {
                EXPECT_GT((v[k].x - v[k - 1].x) * dir, 0.0) << k;
            }
        }
        // The closed outlines are those of the bar: its outline and its two holes.
        int outer = 0, holes = 0;
        for (CPolygon* r : S.m_Regions)
            if (r->closed())
                (r->isCounterClockwise() ? outer : holes) += 1;
        EXPECT_EQ(outer, 1);
        EXPECT_EQ(holes, 2);
        // The stroke follows the closed outlines.
        EXPECT_TRUE(S.m_Regions[0]->closed());
    }
}

// Along a guide curve the stroke turns with the chain, its free-end parts included: laid along a
// straight guide at 45 degrees, it stays straight, 10 units beside the guide, 65 long.
TEST_F(ResultRoad, AlongAGuideCurveTheWholeStrokeTurnsWithTheChain)
{
    auto set = synthtest::initFixture("synth_bar_two_holes.sply", synthtest::makeSegment(5, 25, 70, 25));
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    const double s = 120.0 / std::sqrt(2.0);  // as long as the bar
    auto guide = synthtest::makeLine({{0, 15}, {s / 2, 15 + s / 2}, {s, 15 + s}}, false);
    S.setGuideCurve(guide.get());
    g_onCurve = true;
    placeBarAsDrawn(*set);
    // The target points of the pieces at their lengths from node 0, as the drivers leave them.
    std::vector<float> lengths;
    for (const Point2D& p : S.m_resultPoints[0])
        lengths.push_back(static_cast<float>(p.x - S.m_ArtiGraph_V[0].x));
    guide->pointsAndNormalsAtLengths(lengths, S.m_TargetPiecePoints, S.m_TargetPieceNormals);
    set->bendResultAlongTarget();
    {
        qmtest::StderrCapture err;
        set->assembleResultPieces();
        set->regionize(true, false);
    }
    std::vector<CPolygon*> open;
    for (CPolygon* r : S.m_Regions)
        if (!r->closed())
            open.push_back(r);
    ASSERT_EQ(open.size(), 1u);
    const std::vector<Point2D> v = points(*open[0]);
    ASSERT_EQ(v.size(), 5u);
    const Point2D u(std::sqrt(0.5), std::sqrt(0.5));  // along the guide
    for (size_t k = 0; k < v.size(); ++k) {
        const Point2D d = v[k] - Point2D(0, 15);
        EXPECT_NEAR(std::fabs(d.x * u.y - d.y * u.x), 10.0, 1e-3) << k;  // beside the guide
    }
    EXPECT_NEAR((v.back() - v.front()).length(), 65.0, 1e-3);
    S.setGuideCurve(nullptr);
}

// The stroke's part in the left handle starts free and ends on the handle's cut: bent to a cut
// record moved by (10, 3), it follows its crossing there, turned with the crossing's frame in
// rotation mode 1; without a frame there (or in mode 0) it is only moved.
TEST_F(ResultRoad, AFreeEndPartFollowsItsCrossingAndTurnsWithItsFrame)
{
    auto set = synthtest::initFixture("synth_bar_two_holes.sply", synthtest::makeSegment(5, 25, 70, 25));
    ASSERT_TRUE(set);
    CPiece& handle = set->synthesis().m_Handle[0];
    CPolygon* part = nullptr;
    for (CPieceSection& section : handle.m_sections)
        if (section.m_outline && !section.m_outline->closed())
            part = section.orderedSubLines().front();
    ASSERT_NE(part, nullptr);
    const std::vector<Point2D> rest = points(*part);
    ASSERT_EQ(rest.back().y, 25.0);  // the anchor, on the cut
    const double pi = std::acos(-1.0);
    struct Case {
        const char* name;
        int rotationMode;
        float angle;      // the crossing's frame turned by
        bool zeroFrames;  // the record carries frames of zeros
        double turned;    // the part turns by
    };
    const Case cases[] = {
        {"level frame", 1, 0.0f, false, 0.0},
        {"frame turned a quarter", 1, static_cast<float>(pi / 2), false, pi / 2},
        {"no frame at the crossing", 1, static_cast<float>(pi / 2), true, 0.0},
        {"rotation mode 0", 0, static_cast<float>(pi / 2), false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_linearRotation = c.rotationMode;
        std::vector<CPieceCut> cuts = handle.m_cutRecords;
        for (CPieceCut& cut : cuts) {
            cut.translatePoints(10.0, 3.0);
            cut.rotateFrames(c.angle);
            if (c.zeroFrames)
                for (LocalFrame& f : cut.m_frames)
                    f = LocalFrame{};
        }
        handle.deformSectionsToHandleCuts(cuts);
        const std::vector<Point2D> v = points(*part);
        ASSERT_EQ(v.size(), rest.size());
        const Point2D anchor = rest.back() + Point2D(10, 3);
        for (size_t k = 0; k < v.size(); ++k) {
            const Point2D d = rest[k] - rest.back();
            const Point2D want = anchor + Point2D(d.x * std::cos(c.turned) - d.y * std::sin(c.turned),
                                                  d.x * std::sin(c.turned) + d.y * std::cos(c.turned));
            EXPECT_NEAR(v[k].x, want.x, 1e-4) << k;
            EXPECT_NEAR(v[k].y, want.y, 1e-4) << k;
        }
    }
}

// The whole road: the bar with the stroke dragged two slices longer is synthesized with slices 1
// and 2 twice; the stroke runs on through the repeated slices as one open line, 45 longer, and
// the result is one object, as the table counts it: one part, the stroke no part of its own.
TEST_F(ResultRoad, ASynthesizedChainCarriesTheStrokeAsOneOpenLine)
{
    auto set = synthtest::initFixture("synth_bar_two_holes.sply", synthtest::makeSegment(5, 25, 70, 25));
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    synthtest::dragNodeOneBy(*set, 45.0);
    ASSERT_EQ(S.m_cagePath[0], (std::deque<int>{1, 2, 1, 2, 3, 4}));
    qmtest::StderrCapture err;
    set->assembleResultPieces();
    EXPECT_FALSE(set->regionize(false, false));
    set->assembleResultPieces();
    set->regionize(true, false);
    EXPECT_EQ(err.take(), "regionize..5 regions..done\n");  // the outline, three holes, the stroke
    ASSERT_EQ(S.m_Regions.size(), 5u);
    const CPolygon& stroke = *S.m_Regions.back();
    EXPECT_FALSE(stroke.closed());
    const std::vector<Point2D> v = points(stroke);
    ASSERT_EQ(v.size(), 7u);  // its ends and the six cuts it crosses
    EXPECT_NEAR(v.front().x, 5.0, 0.01);
    EXPECT_NEAR(v.back().x, 115.0, 0.01);  // the drag stops a few thousandths short
    for (size_t k = 0; k < v.size(); ++k)
        EXPECT_NEAR(v[k].y, 25.0, 1e-6) << k;
}

TEST_F(ResultRoad, CheckModeDoesNotJudgeAnOpenStrokeAsAnOutline)
{
    for (const StrokeCase& c : kStrokes) {
        SCOPED_TRACE(c.name);
        synthtest::resetAllGlobals();
        auto set = synthtest::initFixture("synth_bar_two_holes.sply",
                                          synthtest::makeSegment(c.from.x, c.from.y, c.to.x, c.to.y));
        ASSERT_TRUE(set);
        placeBarAsDrawn(*set);
        qmtest::StderrCapture err;
        set->assembleResultPieces();
        EXPECT_FALSE(set->regionize(false, false));  // one object with two holes
        EXPECT_EQ(err.take(), "");
        EXPECT_TRUE(set->synthesis().m_RejectedRuns[0].empty());
    }
}

TEST_F(ResultRoad, TheResultFileHoldsTheOpenStrokeAsOneOpenRecord)
{
    auto set = synthtest::initFixture("synth_bar_two_holes.sply", synthtest::makeSegment(5, 25, 70, 25));
    ASSERT_TRUE(set);
    placeBarAsDrawn(*set);
    qmtest::TempDir dir;
    CMultiPolygon back;
    const std::string text = synthtest::writeResultAndReadBack(*set, dir.file("result.sply"),
                                                               "regionize..4 regions..done\n", 2, back);
    // The last record: the stroke, open with its five vertices from its start to its end (the
    // cuts stand at single-precision x).
    const std::string stroke =
        "5\t0,0\n1\t(200,250,250),100\n1.000000\t0 (0,0,0)\n5.000000 25.000000\n14.666666 25.000000\n"
        "37.166668 25.000000\n59.666666 25.000000\n70.000000 25.000000\n";
    ASSERT_GE(text.size(), stroke.size());
    EXPECT_EQ(text.substr(text.size() - stroke.size()), stroke);
    // The first: the outline holding the two holes.
    ASSERT_EQ(back.getLineNum(), 2);
    EXPECT_TRUE(back.getLine(0)->closed());
    EXPECT_EQ(back.getLine(0)->m_holes.size(), 2u);
    EXPECT_FALSE(back.getLine(1)->closed());
    EXPECT_EQ(back.getLine(1)->getVertexNum(), 5);
    EXPECT_TRUE(sink.messages.empty());
}

// ---- A stroke that ends or turns exactly on a cut --------------------------------------------------

// "Init synthesis" on the bar with a stroke: at the strip decomposition's positions, or with
// "uniform" at six positions.
std::unique_ptr<CMultiPolygon> initBar(std::unique_ptr<CPolygon> stroke, bool uniform = false)
{
    if (!uniform)
        return synthtest::initFixture("synth_bar_two_holes.sply", std::move(stroke));
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    auto set = synthtest::loadFixture("synth_bar_two_holes.sply");
    if (!set)
        return nullptr;
    if (stroke)
        set->addLine(stroke.release(), true);
    set->analyzeResizableParts();
    g_uniformSlicing = true;
    set->synthesis().m_sliceNum = 6;
    if (!set->initSynthesis())
        return nullptr;
    return set;
}

// The x of cut k of the bar's cage 0 (the cuts do not depend on a stroke: it encloses nothing).
double barCutX(size_t k, bool uniform = false)
{
    auto probe = initBar(nullptr, uniform);
    return probe ? probe->synthesis().m_cutLines[0][k]->getVertex(0)->x : 0.0;
}

// The record of an open stroke as the result file holds it (the stroke's own style).
std::string strokeRecord(const std::vector<const char*>& points)
{
    std::string r = std::to_string(points.size()) + "\t0,0\n1\t(200,250,250),100\n1.000000\t0 (0,0,0)\n";
    for (const char* p : points)
        r += std::string(p) + "\n";
    return r;
}

// Where the stroke ends on a cut (or only touches it) the cut's record has no crossing: the end is
// a free end of the stroke, not a point of the outline's crossing nearest to it. At the bar's own
// length the file holds the stroke with its own points, once each, beside the outline and its two
// holes, which stay closed; so too a stroke bent exactly on a cut.
TEST_F(ResultRoad, AStrokeEndingOrBentOnACutIsWrittenAsDrawn)
{
    const double c0 = barCutX(0), c2 = barCutX(2), u2 = barCutX(2, true);
    ASSERT_EQ(platform::formatClassic("%f %f %f", c0, c2, u2), "14.666666 59.666666 48.480002");
    struct Case {
        const char* name;
        std::vector<Point2D> stroke;
        std::string record;
        bool uniform = false;
    };
    const Case cases[] = {
        {"ending on an inner cut of uniform slices",
         {{5, 25}, {u2, 25}},
         strokeRecord({"5.000000 25.000000", "25.440001 25.000000", "48.480002 25.000000"}),
         true},
        {"ending on an inner cut",
         {{5, 25}, {c2, 25}},
         strokeRecord({"5.000000 25.000000", "14.666666 25.000000", "37.166668 25.000000", "59.666666 25.000000"})},
        {"starting on an inner cut",
         {{c2, 25}, {5, 25}},
         strokeRecord({"59.666666 25.000000", "37.166668 25.000000", "14.666666 25.000000", "5.000000 25.000000"})},
        {"ending on the handle's cut", {{5, 25}, {c0, 25}}, strokeRecord({"5.000000 25.000000", "14.666666 25.000000"})},
        {"slanted, from the outline to an inner cut",
         {{5, 30}, {c2, 25}},
         strokeRecord({"5.000000 30.000000", "14.666666 29.115854", "37.166668 27.057927", "59.666666 25.000000"})},
        {"turning back where it touches an inner cut",
         {{45, 22}, {c2, 25}, {45, 28}},
         strokeRecord({"45.000000 22.000000", "59.666666 25.000000", "45.000000 28.000000"})},
        // Its part beyond the cut ends free: it keeps its own direction rather than turning with
        // the frame the two sides share. (The line is made counterclockwise at the start.)
        {"bent where it crosses an inner cut",
         {{5, 22}, {c2, 25}, {70, 22}},
         strokeRecord({"70.000000 22.000000", "59.666666 25.000000", "37.166668 23.765244", "14.666666 22.530488",
                       "5.000000 22.000000"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        synthtest::resetAllGlobals();
        g_targetComponents = 1;
        g_targetHoles = 1;
        auto set = initBar(synthtest::makeLine(c.stroke, false), c.uniform);
        ASSERT_TRUE(set);
        std::deque<int> all;  // the bar's own slices in order
        for (size_t k = 1; k + 1 < set->synthesis().m_Piece[0].size(); ++k)
            all.push_back(static_cast<int>(k));
        synthtest::placeChainAsBuilt(set->synthesis(), 0, all);
        g_seamless = true;
        set->updateDeformation();
        qmtest::TempDir dir;
        CMultiPolygon back;
        const std::string text = synthtest::writeResultAndReadBack(*set, dir.file("result.sply"),
                                                                   "regionize..4 regions..done\n", 2, back);
        EXPECT_NE(text.find(c.record), std::string::npos) << text;
        // The other record is closed: the outline (with the cuts' points on it) holding the holes.
        int open = 0, mostVertices = 0;
        for (int k = 0; k < back.getLineNum(); ++k) {
            if (!back.getLine(k)->closed())
                ++open;
            else
                mostVertices = std::max(mostVertices, back.getLine(k)->getVertexNum());
        }
        EXPECT_EQ(open, 1);
        EXPECT_EQ(mostVertices, c.uniform ? 20 : 16);
    }
}

// Piece by piece: every part of the stroke is written with its own points; the part that ends on
// the cut keeps its end there rather than on the outline's crossing above it.
TEST_F(ResultRoad, PieceByPieceTheStrokePartsEndWhereTheStrokeEnds)
{
    const double c2 = barCutX(2);
    auto set = synthtest::initFixture("synth_bar_two_holes.sply", synthtest::makeSegment(5, 25, c2, 25));
    ASSERT_TRUE(set);
    placeBarAsDrawn(*set);
    g_savePieceByPiece = true;
    qmtest::TempDir dir;
    const std::string file = dir.file("pieces.sply");
    {
        qmtest::StderrCapture err;
        ASSERT_TRUE(set->writeResultPolygonsFile(file.c_str(), false));
    }
    const std::string text = qmtest::readFile(file);
    for (const std::string& part :
         {strokeRecord({"5.000000 25.000000", "14.666666 25.000000"}),
          strokeRecord({"14.666666 25.000000", "37.166668 25.000000"}),
          strokeRecord({"37.166668 25.000000", "59.666666 25.000000"})})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.find("59.666666 29.999990"), std::string::npos);
}

// Dragged 45 longer, the bar with the stroke ending on cut 2 is synthesized (slices 3 and 4
// twice); the stroke runs through the slices it was drawn in, one point on each cut it crosses,
// and ends free on cut 2 as drawn, 45 short of the outline's end.
TEST_F(ResultRoad, AStrokeEndingOnACutIsCarriedThroughADrag)
{
    const double c2 = barCutX(2);
    auto set = synthtest::initFixture("synth_bar_two_holes.sply", synthtest::makeSegment(5, 25, c2, 25));
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    synthtest::dragNodeOneBy(*set, 45.0);
    ASSERT_EQ(S.m_cagePath[0], (std::deque<int>{1, 2, 3, 4, 3, 4}));
    qmtest::TempDir dir;
    CMultiPolygon back;
    synthtest::writeResultAndReadBack(*set, dir.file("dragged.sply"), "regionize..5 regions..done\n", 2, back);
    ASSERT_EQ(back.getLineNum(), 2);
    EXPECT_TRUE(back.getLine(0)->closed());
    EXPECT_EQ(back.getLine(0)->m_holes.size(), 3u);
    const CPolygon& stroke = *back.getLine(1);
    EXPECT_FALSE(stroke.closed());
    const std::vector<Point2D> v = points(stroke);
    ASSERT_EQ(v.size(), 4u);  // its start, cuts 0 and 1, its end on cut 2
    const double want[] = {5.0, 14.666666, 37.166668, c2};
    for (size_t k = 0; k < v.size(); ++k) {
        EXPECT_NEAR(v[k].x, want[k], 0.01) << k;  // the drag stops a few thousandths short
        EXPECT_EQ(v[k].y, 25.0) << k;
    }
}

TEST_F(ResultRoad, TheWallsGiveEveryPartOfAnOpenStrokeItsPointsInRotationMode1)
{
    auto set = synthtest::initFixture("synth_bar_two_holes.sply", synthtest::makeSegment(5, 25, 70, 25));
    ASSERT_TRUE(set);
    ASSERT_EQ(g_linearRotation, 1);
    SynthesisContext& S = set->synthesis();
    wallsAlongTheBarsLength(*set);
    ASSERT_EQ(S.m_WallPiecePoints.size(), 4u);
    // Along the straight curve a point (x, y) of the bar lies at (x, y - 15, thickness / 2).
    double lowest = 1e9, highest = -1e9;
    int lines = 0;
    auto check = [&](const CPiece& piece) {
        for (const CPieceSection& s : piece.m_sections) {
            if (!s.m_outline || s.m_outline->closed())
                continue;
            for (const CPolygon* line : s.orderedSubLines()) {
                ++lines;
                ASSERT_EQ(line->m_pts3D.size(), static_cast<size_t>(line->getVertexNum()));
                for (const Point3D& p : line->m_pts3D) {
                    EXPECT_NEAR(p.y, 10.0, 1e-5);
                    EXPECT_NEAR(p.z, 10.0, 1e-5);
                    lowest = std::min(lowest, p.x);
                    highest = std::max(highest, p.x);
                }
            }
        }
    };
    for (const CPiece& h : S.m_Handle)
        check(h);
    for (int p : {1, 2, 3, 4})
        check(S.m_Piece[0][static_cast<size_t>(p)]);
    EXPECT_EQ(lines, 4);  // in the left handle, in slices 1 and 2, in slice 3
    EXPECT_NEAR(lowest, 5.0, 1e-5);
    EXPECT_NEAR(highest, 70.0, 1e-5);
}

// The walls measure heights from the chain's axis too: a line loaded into the set after "Init
// synthesis" (a guide curve for "onCurve") moves nothing.
TEST_F(ResultRoad, TheWallsLayTheChainsAxisOnTheCurveWhateverElseTheSetHolds)
{
    auto set = synthtest::initFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    set->addLine(synthtest::makeSegment(0, 215, 165, 215).release(), true);
    SynthesisContext& S = set->synthesis();
    wallsAlongTheBarsLength(*set);
    EXPECT_FLOAT_EQ(S.m_WallMidHeight, 15.0f);
    // Along the straight curve the bar's axis (y = 15) lies on the curve (y = 0): every junction
    // and every placed piece spans y = -15 ... 15.
    ASSERT_EQ(S.m_JoinCuts[0].size(), 5u);
    for (const CPieceCut& c : S.m_JoinCuts[0]) {
        ASSERT_GE(c.m_points.size(), 2u);
        EXPECT_NEAR(c.m_points.front()[1] + c.m_points.back()[1], 0.0, 1e-4);
        EXPECT_NEAR(std::fabs(c.m_points.front()[1] - c.m_points.back()[1]), 30.0, 1e-4);
    }
    for (int p : {1, 2, 3, 4}) {
        double lowest = 1e9, highest = -1e9;
        for (const CPieceSection& section : S.m_Piece[0][static_cast<size_t>(p)].m_sections)
            for (const CPolygon* line : section.orderedSubLines())
                for (const Point3D& q : line->m_pts3D) {
                    lowest = std::min(lowest, q.y);
                    highest = std::max(highest, q.y);
                }
        EXPECT_NEAR(lowest, -15.0, 1e-4) << p;
        EXPECT_NEAR(highest, 15.0, 1e-4) << p;
    }
}

// ==== A real isolated part ==========================================================================

// A triangular ring 40 wide on the triangle layout, five uniform slice positions per cage (the
// level cage 1 runs leftwards from node 1 with cuts at x = 372.8, 313.2, 253.5, 193.8, 134.2),
// broken by a gap at x = 280 ... 290 inside slice 2 of cage 1: that slice holds two parts, one
// on each of its cuts.
std::unique_ptr<CMultiPolygon> initBrokenRing()
{
    const auto out = synthtest::ringTriangle(20), in = synthtest::ringTriangle(-20);  // level side: y = 385, 345
    auto ring = synthtest::makeLine(
        {out[0], out[1], {290, 385}, {290, 345}, in[1], in[0], in[2], {280, 345}, {280, 385}, out[2]}, true);
    auto set = std::make_unique<CMultiPolygon>();
    set->addLine(ring.release(), true);
    g_uniformSlicing = true;
    g_graphLayout = 0;
    set->synthesis().m_sliceNum = 5;
    qmtest::StdoutCapture o;
    qmtest::StderrCapture e;
    if (!set->initSynthesis())
        return nullptr;
    return set;
}

TEST_F(ResultRoad, ARealIsolatedPartOfARingIsReportedRatherThanTheRingsOutline)
{
    auto set = initBrokenRing();
    ASSERT_TRUE(set);
    SynthesisContext& S = set->synthesis();
    ASSERT_EQ(S.m_Piece.size(), 3u);
    ASSERT_EQ(S.m_Piece[1].size(), 6u);
    ASSERT_EQ(S.m_Piece[1][2].m_sections.size(), 2u);  // the two parts of the broken slice
    // Cages 0 and 2 as built; cage 1 takes the broken slice twice with slice 3 between: the
    // second part of the first copy, slice 3 and the first part of the second copy close into a
    // part of their own, apart from the ring's outline round everything else.
    const std::vector<std::deque<int>> paths{{1, 2, 3, 4}, {1, 2, 3, 2, 3, 4}, {1, 2, 3, 4}};
    for (size_t cg = 0; cg < 3; ++cg) {
        S.m_cagePath[cg] = paths[cg];
        S.m_resultPoints[cg].clear();
        // Consecutive pieces along the cage's axis as built, from its start.
        const Point2D start = S.m_cageAxis0[cg][0], end = S.m_cageAxis0[cg][1];
        const Point2D u = (end - start) / (end - start).length();
        double along = 0.0;
        for (int p : paths[cg]) {
            const double w = S.m_Piece[cg][static_cast<size_t>(p)].m_width;
            S.m_resultPoints[cg].push_back(start + u * (along + w / 2));
            along += w;
        }
    }
    g_seamless = false;
    qmtest::StderrCapture err;
    set->assembleResultPieces();
    EXPECT_TRUE(set->regionize(false, false));
    EXPECT_EQ(err.take(), "another isolated part  2, 3, 2, ");
    EXPECT_TRUE(S.m_RejectedRuns[0].empty());
    EXPECT_EQ(S.m_RejectedRuns[1], (std::list<std::deque<int>>{{2, 3, 2}}));
    EXPECT_TRUE(S.m_RejectedRuns[2].empty());
}

// ==== Refusals and warnings of the result file =======================================================

// The bar with its hole's bottom 1e-7 above the outline's: taken by "Init synthesis" and
// synthesized at its own length. Written with six decimals a number, the hole lies on the
// outline's side: the warning names the record, and opening the file finds the same.
TEST_F(ResultRoad, AHoleWrittenOntoItsOutlineIsNamedAtWriteTime)
{
    qmtest::TempDir dir;
    const std::string shape = dir.file("bar.sply");
    const std::string style = "1\t(200,250,250),255\n1.000000\t0 (0,0,0)\n";
    qmtest::writeFile(shape, "# PLY -- polygons file\n# a bar with a hole just above its bottom\n\n1\n\n4\t1,1\n" +
                                 style + "0 0\n120 0\n120 30\n0 30\n4\t1,0\n" + style +
                                 "50 0.0000001\n50 20\n70 20\n70 0.0000001\n");
    // Cut into equal slices: the hole's bottom so near the outline's leaves the strip analysis
    // too few places to cut at.
    g_uniformSlicing = true;
    CMultiPolygon set;
    set.synthesis().m_sliceNum = 5;
    bool loaded = false, initialised = false;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        loaded = set.loadPolygonsFile(shape.c_str(), false);
        initialised = loaded && set.initSynthesis();
    }
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(initialised);
    ASSERT_TRUE(sink.messages.empty());
    ASSERT_EQ(set.synthesis().m_Piece[0].size(), 6u);  // the four slices between the two ends
    placeBarAsDrawn(set);
    const std::string file = dir.file("result.sply");
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(set.writeResultPolygonsFile(file.c_str(), false));
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text,
              file +
                  " is written, but some of its polygons cross each other: record 1 and record 1 hole 1 (6 crossings). "
                  "Opened again, it is a shape that \"Init synthesis\" refuses: record 1 (hole 1 of line 1 lies on its "
                  "outline: they share more than a corner at (60, 0)).");
    CMultiPolygon back;
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(back.loadPolygonsFile(file.c_str(), false));
    }
    // The hole's first corner, at x = 59.999998, lies on the stretch it shares with the outline.
    EXPECT_EQ(firstShapeDefect(back), "hole 1 of line 1 lies on its outline: they share more than a corner at (60, 0)");
}

TEST_F(ResultRoad, OutputWithoutASynthesizedChainWritesNothing)
{
    auto set = synthtest::initFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    qmtest::TempDir dir;
    const std::string keep = dir.file("keep.sply");
    qmtest::writeFile(keep, "old");
    for (bool pieceByPiece : {false, true}) {
        SCOPED_TRACE(pieceByPiece);
        g_savePieceByPiece = pieceByPiece;
        EXPECT_FALSE(set->writeResultPolygonsFile(keep.c_str(), false));
        EXPECT_EQ(qmtest::readFile(keep), "old");
    }
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].title, "ERROR");
    EXPECT_EQ(sink.messages[0].text,
              "CMultiPolygon::writeResultPolygonsFile() has quit. There is no synthesized result: no chain of pieces "
              "has been found; " +
                  keep + " is not written.");
    EXPECT_EQ(sink.messages[1].text, sink.messages[0].text);
    EXPECT_TRUE(set->synthesis().m_ResultHandle.empty());  // nothing was assembled
}

// A result that reaches the replacing writer and cannot be put in place: the error box, and the
// folder as it was (the temporary file is gone too).
TEST_F(ResultRoad, AResultThatCannotReplaceItsTargetLeavesTheFolderAsItWas)
{
    auto set = synthtest::initFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    placeBarAsDrawn(*set);
    qmtest::TempDir dir;
    const std::string keep = dir.file("keep.sply");
    qmtest::writeFile(keep, "old");
    const std::string folder = dir.file("out.sply");  // a folder where the file should go
    std::filesystem::create_directory(folder);
    {
        qmtest::StderrCapture err;
        EXPECT_FALSE(set->writeResultPolygonsFile(folder.c_str(), false));
        EXPECT_EQ(err.take(), "regionize..3 regions..done\n");  // assembled and traced first
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Cannot open file: " + folder + "!");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(qmtest::readFile(keep), "old");
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);
}

// ==== Along a guide curve ==========================================================================

TEST_F(ResultRoad, AGuideCurveThatIsALineOfTheSetDoesNotMoveTheChainOffIt)
{
    g_onCurve = true;
    auto set = synthtest::initFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    g_seamless = true;
    SynthesisContext& S = set->synthesis();
    // A level guide 165 long at y = 215, loaded into the set and chosen as the guide ("set"): the
    // set's box now runs from y = 0 to y = 215.
    CPolygon* guide = synthtest::makeLine({{0, 215}, {55, 215}, {110, 215}, {165, 215}}, false).release();
    set->addLine(guide, true);
    S.setGuideCurve(guide);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        set->synthesizeForTarget(*guide, true);
    }
    ASSERT_FALSE(S.m_cagePath[0].empty());
    // Every junction's middle (the bar's mid-height) lies on the guide.
    ASSERT_EQ(S.m_JoinCuts[0].size(), S.m_cagePath[0].size() + 1);
    for (const CPieceCut& c : S.m_JoinCuts[0]) {
        ASSERT_FALSE(c.m_points.empty());
        EXPECT_NEAR((c.m_points.front()[1] + c.m_points.back()[1]) / 2.0, 215.0, 1e-3);
    }
    // So do the placed pieces: the outline of the result spans y = 200 ... 230, and the holes
    // (10 ... 20 in the bar) lie at 210 ... 220.
    {
        qmtest::StderrCapture err;
        set->assembleResultPieces();
        set->regionize(true, false);
    }
    ASSERT_FALSE(S.m_Regions.empty());
    for (CPolygon* r : S.m_Regions) {
        r->computeBoundingBox();
        const bool hole = !r->isCounterClockwise();
        EXPECT_NEAR(r->m_minY, hole ? 210.0 : 200.0, 1e-3);
        EXPECT_NEAR(r->m_maxY, hole ? 220.0 : 230.0, 1e-3);
    }
}

// Two documents, each with its own guide curve among its lines: each chain is laid along its own
// guide, also when the other set was synthesized in between.
TEST_F(ResultRoad, TwoLineSetsEachFollowTheirOwnGuideCurve)
{
    g_onCurve = true;
    struct Doc {
        std::unique_ptr<CMultiPolygon> set;
        CPolygon* guide = nullptr;
    };
    const double s = 165.0 / std::sqrt(2.0);
    const std::vector<std::vector<Point2D>> guides{{{0, 215}, {165, 215}}, {{20, -40}, {20 + s, -40 + s}}};
    std::vector<Doc> docs;
    for (const auto& g : guides) {
        Doc d;
        d.set = synthtest::initFixture("synth_bar_two_holes.sply");
        ASSERT_TRUE(d.set);
        d.guide = synthtest::makeLine(g, false).release();
        d.set->addLine(d.guide, true);
        d.set->synthesis().setGuideCurve(d.guide);
        docs.push_back(std::move(d));
    }
    g_seamless = true;
    auto synthesize = [](Doc& d) {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        d.set->synthesizeForTarget(*d.guide, true);
    };
    synthesize(docs[0]);
    synthesize(docs[1]);
    docs[0].set->bendResultAlongTarget();  // the first document bent again after the second ran
    for (size_t k = 0; k < docs.size(); ++k) {
        SCOPED_TRACE(k);
        const SynthesisContext& S = docs[k].set->synthesis();
        EXPECT_EQ(S.m_guideCurve, docs[k].guide);
        ASSERT_EQ(S.m_cagePath[0].size(), 6u);
        ASSERT_EQ(S.m_JoinCuts[0].size(), 7u);
        const Point2D a = *docs[k].guide->getVertex(0), b = *docs[k].guide->getVertex(1);
        const Point2D u = (b - a) / (b - a).length();
        for (const CPieceCut& c : S.m_JoinCuts[0]) {
            ASSERT_GE(c.m_points.size(), 2u);
            // The junction's middle lies on the guide: no offset across it.
            const Point2D m((c.m_points.front()[0] + c.m_points.back()[0]) / 2.0,
                            (c.m_points.front()[1] + c.m_points.back()[1]) / 2.0);
            const Point2D d = m - a;
            EXPECT_NEAR(d.x * u.y - d.y * u.x, 0.0, 1e-3);
        }
    }
}

// A bend tighter than half the bar's height folds the result: it is written, and the box says
// which records cross themselves, which cross each other, and which the shape is refused for.
TEST_F(ResultRoad, AResultThatCrossesItselfIsWrittenWithAWarning)
{
    struct Case {
        double radius;        // of the half turn
        const char* crossing;  // what the box says after "... cross themselves: "
    };
    const Case cases[] = {
        // The outline's inner side (15 from the axis) cannot turn within these radii: it folds
        // over itself and runs across both holes, 5 from the axis. Folded once, most of the
        // holes' corners still lie in the outline's region and the holes are written in its
        // record; folded three times, they do not, and they are records of their own.
        // Opened again, the shape is refused for the first defect of record 1.
        {8.0,
         "record 1 (1 crossing); some cross each other: record 1 and record 1 hole 1 (4 crossings), record 1 "
         "and record 1 hole 2 (2 crossings). Opened again, it is a shape that \"Init synthesis\" refuses: "
         "record 1 (hole 1 of line 1 crosses its outline at (35.8638, 95.0078))"},
        {3.0,
         "record 1 (3 crossings); some cross each other: records 1 and 2 (4 crossings), records 1 and 3 (2 "
         "crossings). Opened again, it is a shape that \"Init synthesis\" refuses: record 1 (the outline of "
         "line 1 crosses or touches itself at (-0.000817, 109))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        synthtest::resetAllGlobals();
        g_targetComponents = 1;
        g_targetHoles = 1;
        sink.messages.clear();
        g_onCurve = true;
        auto set = synthtest::initFixture("synth_bar_two_holes.sply");
        ASSERT_TRUE(set);
        g_seamless = true;
        SynthesisContext& S = set->synthesis();
        // 40 units to the right, a half turn, then back to the left: 165 long.
        const double pi = std::acos(-1.0), r = c.radius;
        std::vector<Point2D> pts{{0, 100}, {20, 100}, {40, 100}};
        for (int k = 1; k <= 16; ++k) {
            const double a = pi / 2 - pi * k / 16.0;
            pts.emplace_back(40 + r * std::cos(a), 100 - r + r * std::sin(a));
        }
        const double back = 165.0 - 40.0 - r * pi;
        for (int k = 1; k <= 4; ++k)
            pts.emplace_back(40 - back * k / 4.0, 100 - 2 * r);
        auto guide = synthtest::makeLine(pts, false);
        S.setGuideCurve(guide.get());
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            set->synthesizeForTarget(*guide, true);
        }
        ASSERT_EQ(S.m_cagePath[0].size(), 6u);
        qmtest::TempDir dir;
        const std::string file = dir.file("folded.sply");
        {
            qmtest::StderrCapture err;
            EXPECT_TRUE(set->writeResultPolygonsFile(file.c_str(), false));
        }
        EXPECT_EQ(qmtest::readFile(file).rfind("# PLY -- polygons file\n", 0), 0u);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text,
                  file + " is written, but some of its polygons cross themselves: " + c.crossing + ".");
        S.setGuideCurve(nullptr);
    }
}

}  // namespace
