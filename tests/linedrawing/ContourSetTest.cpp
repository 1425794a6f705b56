// Closed contours, trace lines and colouring on a line set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LineSetTestUtil.h"
#include "support/PseudoColor.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/NamedColors.h"
#include "linedrawing/SelectionBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

using linesettest::makeLine;
using platform::testing::RecordingMessageSink;

namespace {

// Fixture shared by every test in this file: each test builds its drawing in `set`, calls one
// operation on it and checks the fields that operation fills.
class ContourSetTest : public ::testing::Test {
protected:
    // Resets the line-drawing globals so every test starts from the same state; the table-colour
    // test relies on this when it expects the running counter to reach exactly 3 after one call.
    void SetUp() override { resetLineDrawingGlobals(); }

    // The four sides of a square of side 10 around (cx, cy), turned by deg degrees, each its own
    // line of two vertices from corner to corner.
    void addSquare(double cx, double cy, double deg)
    {
        // Converts the turn from degrees to radians for `std::cos` and `std::sin`.
        const double t = deg * M_PI / 180.0;
        // Corner offsets from the centre, listed in order round the square, so each corner and the
        // next one give one side.
        const double c[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
        for (int k = 0; k < 4; ++k) {
            // Wraps round so the fourth side runs from corner 3 back to corner 0 and closes the
            // square.
            const int n = (k + 1) % 4;
            auto at = [&](int i) {
                // Rotates the corner offset about the centre. At 0 degrees around (20, 20) the
                // corners are (15, 15), (25, 15), (25, 25) and (15, 25).
                return Point2D(cx + c[i][0] * std::cos(t) - c[i][1] * std::sin(t),
                               cy + c[i][0] * std::sin(t) + c[i][1] * std::cos(t));
            };
            // Every side is added as a separate two-vertex line, so contour detection has to join
            // four lines that only share their corner points.
            set.addLine(makeLine({at(k), at(n)}), true);
        }
    }

    // Runs closed-contour detection and returns only what it printed to stdout. Its stderr is
    // captured and dropped so it never reaches the test log.
    std::string detect(int N, double lambda, double alpha, double maxDist)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        set.detectClosedContours(N, lambda, alpha, maxDist);
        err.take();
        return out.take();
    }

    RecordingMessageSink sink;
    // `sink` is declared before `set`, so it is constructed first and destroyed after it.
    CMultiPolygon set;
};

TEST_F(ContourSetTest, AxisAlignedSquareGivesOneContourOfNinePoints)
{
    addSquare(20, 20, 0.0);
    // The whole log is compared, which fixes the echo of the three parameters, the edge counts and
    // the final contour count.
    EXPECT_EQ(
        "Constructing graph with Lambda=0, Alpha=1, MaxDist=1 ..\n"
        "Solid edges:8, Dashed edges: 8.\n"
        "MAX_W1: 0, MAX_W2:125\n"
        "*Detection finished, 1 contours are valid.\n",
        detect(2, 0.0, 1.0, 1.0));
    // `m_contourNum` is checked together with the size of `m_contours`; both must agree on one
    // contour.
    EXPECT_EQ(1, set.m_contourNum);
    ASSERT_EQ(1u, set.m_contours.size());
    const CPolygon* c = set.m_contours[0];
    // Nine vertices whose first and last are equal: the ring of the square is stored as an open
    // polyline that repeats its start, which is why `closed()` is false.
    ASSERT_EQ(9, c->getVertexNum());
    EXPECT_TRUE(c->getVertex(0)->equals(*c->getVertex(8)));
    EXPECT_FALSE(c->closed());
    EXPECT_TRUE(set.m_showContours);
    for (int i = 0; i < 4; ++i) {
        // Each line holds one list per contour, naming which of its own vertices lie on it; here
        // both vertices of every side do.
        ASSERT_EQ(1u, set.getLine(i)->m_contourVertexIds.size());
        EXPECT_EQ((std::vector<int>{0, 1}), set.getLine(i)->m_contourVertexIds[0]);
    }
}

TEST_F(ContourSetTest, RotatedSquareGivesOneContourOfNinePoints)
{
    addSquare(20, 20, 10.0);
    // Turning the square by 10 degrees leaves no side axis-aligned, yet detection with N = 1 still
    // yields the same nine-point contour.
    detect(1, 0.0, 1.0, 1.0);
    ASSERT_EQ(1, set.m_contourNum);
    EXPECT_EQ(9, set.m_contours[0]->getVertexNum());
}

TEST_F(ContourSetTest, TwoSquaresComeOneAfterTheOther)
{
    addSquare(20, 20, 0.0);
    addSquare(60, 20, 0.0);
    // Only the final summary line is matched here, since the edge counts for two squares are not
    // pinned down.
    EXPECT_NE(std::string::npos, detect(3, 0.0, 1.0, 1.0).find("*Detection finished, 2 contours are valid.\n"));
    ASSERT_EQ(2, set.m_contourNum);
    // Lines 0..3 belong to the first contour only, lines 4..7 to the second only.
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 1}, {}}), set.getLine(0)->m_contourVertexIds);
    EXPECT_EQ((std::vector<std::vector<int>>{{}, {0, 1}}), set.getLine(7)->m_contourVertexIds);
}

TEST_F(ContourSetTest, OpenDrawingOrEmptySetGivesNoContour)
{
    // On an empty set the graph has no edges and detection ends with zero contours.
    EXPECT_EQ(
        "Constructing graph with Lambda=0, Alpha=1, MaxDist=5 ..\n"
        "Solid edges:0, Dashed edges: 0.\n"
        "MAX_W1: 0, MAX_W2:0\n"
        "*Detection finished, 0 contours are valid.\n",
        detect(2, 0.0, 1.0, 5.0));
    // A single open polyline of three collinear vertices has nothing to close into a loop.
    set.addLine(makeLine({{0, 0}, {10, 0}, {20, 0}}), true);
    detect(2, 0.0, 1.0, 5.0);
    EXPECT_EQ(0, set.m_contourNum);
    EXPECT_TRUE(set.m_contours.empty());
    // With no contours, the line's per-contour list has no entries at all, not even an empty one.
    EXPECT_EQ(std::vector<std::vector<int>>{}, set.getLine(0)->m_contourVertexIds);
}

TEST_F(ContourSetTest, NewDetectionReplacesTheContours)
{
    addSquare(20, 20, 0.0);
    detect(1, 0.0, 1.0, 1.0);
    ASSERT_EQ(1, set.m_contourNum);
    detect(1, 0.0, 1.0, 0.0);  // still touching corners: distance 0 is within 0
    ASSERT_EQ(1, set.m_contourNum);
    // A second detection replaces the contour list rather than appending to it, so there is still
    // exactly one pointer.
    EXPECT_EQ(1u, set.m_contours.size());
}

// ---- Trace lines ----------------------------------------------------------------------------

std::vector<float> flat(const TraceSegment& s)
{
    // Flattens a trace segment's four control points into eight floats, x then y, in the order p0
    // to p3, so a whole segment can be compared in one expectation.
    return {s.p0[0], s.p0[1], s.p1[0], s.p1[1], s.p2[0], s.p2[1], s.p3[0], s.p3[1]};
}

TEST_F(ContourSetTest, TraceLineArmsFollowTheLineLengths)
{
    // Lengths 30 and 10, ends 8 apart, tension 0.5: arms 8 * 0.5 * 30/40 = 3 and 1.
    set.addLine(makeLine({{0, 0}, {30, 0}}), true);
    // The second line starts 8 past the first line's end, which sets the gap that the bridging
    // segment spans.
    set.addLine(makeLine({{38, 0}, {48, 0}}), true);
    for (int i = 0; i < 2; ++i)
        set.getLine(i)->computeEndDirections();
    set.m_traceTension = 0.5f;
    set.makeTraceLines();
    // Three segments: the bridge across the gap comes first, then one arc per line. The bridge
    // runs from (30, 0) to (38, 0), with control points 3 after its start and 1 before its end: 33
    // and 37.
    ASSERT_EQ(3u, set.m_traceSegs.size());
    EXPECT_EQ((std::vector<float>{30, 0, 33, 0, 37, 0, 38, 0}), flat(set.m_traceSegs[0]));
    // Straight lines: the arcs' control points sit on their end points.
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 30, 0, 30, 0}), flat(set.m_traceSegs[1]));
    EXPECT_EQ((std::vector<float>{38, 0, 38, 0, 48, 0, 48, 0}), flat(set.m_traceSegs[2]));
}

TEST_F(ContourSetTest, BentLineArcPullsItsControlPointsInside)
{
    // A U of three sides: length 30, chord 10, tension 1, scale 2:
    // g = (30 - 10) / 2 * 2 = 20 along the inward end directions.
    set.addLine(makeLine({{0, 10}, {0, 0}, {10, 0}, {10, 10}}), true);
    // With scale 2 the trace segments come out in scaled coordinates. The start (0, 10) becomes
    // (0, 20), and the chord and length used in the arm formula are doubled too.
    set.setViewTransform(2.0f, 0.0f, 0.0f);
    set.getLine(0)->computeEndDirections();
    set.m_traceTension = 1.0f;
    set.makeTraceLines();
    ASSERT_EQ(1u, set.m_traceSegs.size());
    const std::vector<float> s = flat(set.m_traceSegs[0]);
    EXPECT_FLOAT_EQ(0.0f, s[0]);
    EXPECT_FLOAT_EQ(20.0f, s[1]);
    EXPECT_FLOAT_EQ(0.0f, s[2]);
    EXPECT_NEAR(0.0f, s[3], 1e-4);  // 20 - 20 along the outward (0, 1)
    // The last end (10, 10) scales to (20, 20), and its control point is pulled 20 down to (20,
    // 0), the same way as the first.
    EXPECT_FLOAT_EQ(20.0f, s[4]);
    EXPECT_NEAR(0.0f, s[5], 1e-4);
}

TEST_F(ContourSetTest, TraceLinesOfOneLineOrNone)
{
    // No lines give no segments.
    set.makeTraceLines();
    EXPECT_TRUE(set.m_traceSegs.empty());
    // A line of length 0 still gets its own segment. All eight coordinates must be exactly zero,
    // so the degenerate length yields no non-finite value.
    set.addLine(makeLine({{0, 0}, {0, 0}}), true);  // length 0
    set.makeTraceLines();
    ASSERT_EQ(1u, set.m_traceSegs.size());
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0}), flat(set.m_traceSegs[0]));
}

// ---- Colouring --------------------------------------------------------------------------------

TEST_F(ContourSetTest, ColouringByIndexAndBack)
{
    set.addLine(makeLine({{0, 0}, {1, 0}}), true);
    CPseudoColorRGB map;
    set.m_colorize = true;
    // With colouring on, the only line takes the map colour at 0.0 for both line and fill, and its
    // vertices take the inverse of each channel.
    set.colorizeLines(map);
    unsigned char rgb[3];
    map.colorBytes(rgb, 0.0);
    const std::uint32_t c = makeArgb(255, rgb[0], rgb[1], rgb[2]);
    EXPECT_EQ(c, set.getLine(0)->lineColor());
    EXPECT_EQ(c, set.getLine(0)->fillColor());
    EXPECT_EQ(makeArgb(255, 255 - rgb[0], 255 - rgb[1], 255 - rgb[2]), set.getLine(0)->vertexColor());

    set.m_colorize = false;
    set.colorizeLines(map);
    // With colouring off, lines go back to opaque black and vertices to the fixed colour (255, 69,
    // 0).
    EXPECT_EQ(0xff000000u, set.getLine(0)->lineColor());
    EXPECT_EQ(makeArgb(255, 255, 69, 0), set.getLine(0)->vertexColor());
}

TEST_F(ContourSetTest, DrawingOrderIsContoursJunctionsLinesTraceLinesSlicePieces)
{
    addSquare(20, 20, 0.0);
    detect(1, 0.0, 1.0, 1.0);
    ASSERT_EQ(1, set.m_contourNum);
    JunctionRecord j;
    j.x = 15;
    j.y = 15;
    // A hand-made junction record at (15, 15). `m_endIdx` lists which records in `m_lineEnds` are
    // in use; here that is the only one.
    set.m_lineEnds = {j};
    set.m_endIdx = {0};
    set.m_showJunctions = true;
    set.m_showTraceLines = true;
    // Two slice groups placed far from the square (y = 600 and y = -600), so their shifted
    // positions, 100 and -100, cannot be confused with other calls.
    set.m_slicePieces = {{makeLine({{0, 600}, {10, 600}})}, {makeLine({{0, -600}, {10, -600}})}};
    CPseudoColorRGB map;
    gdi::RecordingGraphics g;
    set.draw(g, false, false, false, false, false, map);

    typedef gdi::RecordingGraphics::Op Op;
    // Returns the index of the first recorded call that matches, or -1. A missing call then also
    // fails the ordering checks, because the contour must be call 0 and each later check compares
    // against the one before.
    auto first = [&](auto pred) {
        for (size_t i = 0; i < g.calls.size(); ++i)
            if (pred(g.calls[i]))
                return static_cast<int>(i);
        return -1;
    };
    // Calls are told apart by pen: contours at width 3, plain lines at width 1, trace lines green
    // at width 1.5, and junctions as red polygons.
    const int contour = first([](const auto& c) { return c.op == Op::Lines && c.pen.width == 3.0f; });
    const int junction = first([](const auto& c) { return c.op == Op::Polygon && c.pen.color == 0xffff0000u; });
    const int label = first([](const auto& c) { return c.op == Op::String && c.text == "0"; });
    const int line = first([](const auto& c) { return c.op == Op::Lines && c.pen.width == 1.0f; });
    const int trace = first([](const auto& c) { return c.pen.color == 0xff008000u && c.pen.width == 1.5f; });
    // The slice pieces: group 0 shifted 500 up (y - 500), group 1 as far down.
    const int piece0 =
        first([](const auto& c) { return c.op == Op::Lines && c.points.size() == 2 && c.points[0].Y == 100.0f; });
    const int piece1 =
        first([](const auto& c) { return c.op == Op::Lines && c.points.size() == 2 && c.points[0].Y == -100.0f; });
    EXPECT_EQ(0, contour);
    EXPECT_LT(contour, junction);
    EXPECT_LT(junction, label);
    EXPECT_LT(label, line);
    EXPECT_LT(line, trace);
    EXPECT_LT(trace, piece0);
    EXPECT_LT(piece0, piece1);
    EXPECT_EQ("Candara", g.calls[label].font.family);
    // The pieces keep their own place afterwards.
    EXPECT_FLOAT_EQ(600.0f, set.m_slicePieces[0][0]->m_screenPts[0].Y);
}

TEST_F(ContourSetTest, InputOnlyDrawsTheLoadedLines)
{
    // Three lines loaded, two added since.
    for (int i = 0; i < 5; ++i)
        set.addLine(makeLine({{0, 10.0 * i}, {10, 10.0 * i}}), true);
    set.m_inputLineNum = 3;
    set.m_showInputOnly = true;
    CPseudoColorRGB map;
    auto drawnLines = [&]() {
        gdi::RecordingGraphics g;
        set.draw(g, false, false, false, false, false, map);
        std::vector<float> ys;
        // Each line lies at y = 10 × i, so the first y of every `Lines` call shows which lines
        // were drawn and in what order.
        for (const auto& c : g.calls)
            if (c.op == gdi::RecordingGraphics::Op::Lines)
                ys.push_back(c.points.at(0).Y);
        return ys;
    };
    EXPECT_EQ((std::vector<float>{0, 10, 20}), drawnLines());
    set.m_inputLineNum = 7;  // more than the set holds: every line
    EXPECT_EQ((std::vector<float>{0, 10, 20, 30, 40}), drawnLines());
    set.m_showInputOnly = false;
    set.m_inputLineNum = 3;
    // With show-input-only off, `m_inputLineNum` is ignored and every line is drawn.
    EXPECT_EQ((std::vector<float>{0, 10, 20, 30, 40}), drawnLines());
}

TEST_F(ContourSetTest, SliceGroupsAlternateAboveAndBelow)
{
    // The set and each piece get the same scale 2, so the 500 shift between groups appears as 1000
    // on the screen.
    set.setViewTransform(2.0f, 0.0f, 0.0f);
    set.m_slicePieces = {{makeLine({{0, 0}, {10, 0}})}, {makeLine({{0, 0}, {10, 0}})}, {makeLine({{0, 0}, {10, 0}})}};
    for (auto& group : set.m_slicePieces)
        group[0]->setViewTransform(2.0f, 0.0f, 0.0f);
    CPseudoColorRGB map;
    gdi::RecordingGraphics g;
    set.draw(g, false, false, false, false, false, map);
    std::vector<float> ys;
    for (const auto& c : g.calls)
        if (c.op == gdi::RecordingGraphics::Op::Lines)
            ys.push_back(c.points.at(0).Y);
    // Groups alternate: group 0 up, group 1 down, group 2 up again, all from y = 0.
    EXPECT_EQ((std::vector<float>{-1000, 1000, -1000}), ys);
}

TEST_F(ContourSetTest, GroupHullsTakeTheMapColoursAtWidthOne)
{
    // With three groups, the hull colours are sampled from the map at 0, 0.5 and 1.0.
    set.m_groupNum = 3;
    for (int i = 0; i < 3; ++i) {
        CPolygon* hull = linesettest::makeRect(10.0 * i, 0, 10.0 * i + 5, 5);
        // The width is set to 4 so the test can show that `drawGroupHulls` resets it to 1.
        hull->setLineWidth(4.0f);
        set.m_groupHulls.push_back(hull);
    }
    set.m_showGroupHulls = true;
    CPseudoColorRGB map;
    gdi::RecordingGraphics g;
    set.drawGroupHulls(g, map);
    const double at[3] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        unsigned char rgb[3];
        map.colorBytes(rgb, at[i]);
        EXPECT_EQ(makeArgb(255, rgb[0], rgb[1], rgb[2]), set.m_groupHulls[i]->lineColor());
        EXPECT_EQ(1.0f, set.m_groupHulls[i]->m_penWidth);
    }
    EXPECT_FALSE(g.calls.empty());

    map.m_pfnColorBytes = nullptr;  // no colour function: grey
    set.drawGroupHulls(g, map);
    EXPECT_EQ(makeArgb(255, 102, 102, 102), set.m_groupHulls[1]->lineColor());
}

TEST_F(ContourSetTest, TableColoursFollowTheRunningCounter)
{
    for (int i = 0; i < 3; ++i)
        set.addLine(makeLine({{0, 1.0 * i}, {1, 1.0 * i}}), true);
    // A table entry is the named colour at index k, with its alpha replaced by 120.
    auto tableEntry = [](int k) {
        const std::uint32_t c = namedColor(k);
        return makeArgb(120, argbRed(c), argbGreen(c), argbBlue(c));
    };
    // Each line takes the entry at the counter plus its index: 3, 4 and 5.
    set.colorLinesFromTable(true);  // the counter goes to 3 first
    EXPECT_EQ(3, g_lineColorTableCounter);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tableEntry(3 + i), set.getLine(i)->fillColor());

    CSelectionBox box;
    box.setOwner(&set);
    set.m_pSelBox = &box;
    box.addToSelection(2);
    // Only the selected line is recoloured, yet the counter still advances by the number of lines,
    // from 3 to 6.
    set.colorLinesFromTable(false);  // counter 6: the first selected line takes entry 6
    EXPECT_EQ(6, g_lineColorTableCounter);
    EXPECT_EQ(tableEntry(6), set.getLine(2)->fillColor());
    // The unselected line keeps the entry it got on the previous call.
    EXPECT_EQ(tableEntry(3), set.getLine(0)->fillColor());

    // The lines take 702, then wrap round to 0 and 1.
    g_lineColorTableCounter = 699;  // 702, then round the table
    set.colorLinesFromTable(true);
    EXPECT_EQ(tableEntry(702), set.getLine(0)->fillColor());
    EXPECT_EQ(tableEntry(0), set.getLine(1)->fillColor());
    EXPECT_EQ(tableEntry(1), set.getLine(2)->fillColor());
    // The box is a local object, so the set's pointer to it is cleared before the box is destroyed
    // at the end of the test.
    set.m_pSelBox = nullptr;
}

TEST_F(ContourSetTest, ApplyingSlicePiecesAddsThemAsLines)
{
    set.addLine(makeLine({{0, 0}, {1, 0}}), true);
    set.m_slicePieces = {{makeLine({{0, 1}, {1, 1}})}, {makeLine({{0, 2}, {1, 2}}), makeLine({{0, 3}, {1, 3}})}};
    set.applySlicePieces();
    EXPECT_EQ(4, set.getLineNum());
    EXPECT_TRUE(set.m_slicePieces.empty());
    EXPECT_EQ(3.0, set.getLine(3)->getVertex(0)->y);
}

}  // namespace
