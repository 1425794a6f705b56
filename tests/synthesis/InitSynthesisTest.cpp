// "Init synthesis" on whole shapes: the console sequence, the cages and pieces it builds, its
// repeatability, and the shapes it must refuse or survive.
#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"
#include "synthesis/InitRefusal.h"
#include "synthesis/StripFilter.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

using synthtest::makeLine;
using synthtest::makeRect;

class InitSynthesis : public ::testing::Test {
protected:
    void SetUp() override { synthtest::resetAllGlobals(); }
    void TearDown() override { synthtest::resetAllGlobals(); }

    // "Init synthesis" as the panel runs it: the strip decomposition, then the initialisation.
    bool init(CMultiPolygon& set)
    {
        qmtest::StdoutCapture o;
        qmtest::StderrCapture e;
        if (!g_uniformSlicing)
            set.analyzeResizableParts();
        o.take();
        e.take();
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        const bool ok = set.initSynthesis();
        outText = out.take();
        errText = err.take();
        return ok;
    }

    // One WARNING box, with this text.
    void expectWarning(const std::string& text)
    {
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text, text);
    }

    platform::testing::RecordingMessageSink sink;
    std::string outText, errText;
};

TEST_F(InitSynthesis, TheConsoleSequenceOnABarWithTwoHoles)
{
    auto set = synthtest::loadFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    ASSERT_TRUE(init(*set));
    EXPECT_EQ(outText,
              "initAritulatedGraph...done\n"
              "forming individual shape for each piece...done.\n");
    EXPECT_EQ(errText,
              "initSimilarDeformEqu...done.\n"
              "formSliceCage...done.\n"
              "initIntersection...done\n"
              "rankIntersectionFromTop...done.\n"
              "we filter out 0 lines.\n"
              "formSliceCage...done.\n"
              "formSliceCageSubLine...done.\n"
              "formHandleCage...done\n"
              "formHandleShape...done\n"
              "initIntersection...done\n"
              "rankIntersectionFromTop...done.\n"
              "analyze ...m_Handle[i].m_width 14.6667\n"
              "m_Handle[i].m_width 15.3333\n"
              "handle done...\n"
              "m_Piece[i][j].m_width 22.5\n"
              "m_Piece[i][j].m_width 22.5\n"
              "m_Piece[i][j].m_width 22.5\n"
              "m_Piece[i][j].m_width 22.5\n"
              "maxWidth 22.5\n"
              "piece done.\n"
              "initAllPieceMergeCost\n"
              "smoothWt 0.8 center_align_thred 99999 width_diff_thred 99999 thin_portal_width_thred 0 "
              "mosk_jumpBound 20\n"
              "max center misalign:[0] max width diff:[0] min width sum:[20].\n"
              "...done.\n");
    EXPECT_TRUE(sink.messages.empty());

    const SynthesisContext& S = set->synthesis();
    EXPECT_EQ(S.m_sliceNum, 5);
    ASSERT_EQ(S.m_Piece.size(), 1u);
    EXPECT_EQ(S.m_Piece[0].size(), 6u);
    EXPECT_EQ(S.m_cagePieceNum[0], 4);
    EXPECT_FLOAT_EQ(g_minSliceWidth, 22.5f);
    EXPECT_FLOAT_EQ(g_maxSliceWidth, 22.5f);
    EXPECT_EQ(g_brokenPieceCount, 0);
    EXPECT_EQ(S.m_handleNum, 2);
    EXPECT_EQ(S.m_selectedNode, -1);
}

TEST_F(InitSynthesis, AnOpenStrokeEndingInsideAPieceIsKeptWhole)
{
    // A stroke along y = 25 from inside the left handle to the middle of a slice: its first part
    // (free start, end on a cut) and its last part (start on a cut, free end) are pieces too.
    auto set = synthtest::loadFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    set->addLine(synthtest::makeSegment(5, 25, 70, 25).release(), true);
    ASSERT_TRUE(init(*set));
    const SynthesisContext& S = set->synthesis();
    // The x spans of the drawn open lines along the stroke, over the handles and the slices.
    std::vector<std::pair<double, double>> spans;
    auto collect = [&](const CPiece& p) {
        for (const CPolygon* d : p.m_drawables) {
            if (d->closed() || d->getVertexNum() < 2)
                continue;
            bool along = true;
            for (const Point2D* v : d->vertices())
                along = along && v->y == 25.0;
            if (along)
                spans.emplace_back(std::min(d->firstVertex()->x, d->lastVertex()->x),
                                   std::max(d->firstVertex()->x, d->lastVertex()->x));
        }
    };
    for (const CPiece& h : S.m_Handle)
        collect(h);
    for (size_t j = 1; j + 1 < S.m_Piece[0].size(); ++j)
        collect(S.m_Piece[0][j]);
    std::sort(spans.begin(), spans.end());
    ASSERT_FALSE(spans.empty());
    EXPECT_DOUBLE_EQ(spans.front().first, 5.0);
    double reach = spans.front().first;
    for (const auto& [a, b] : spans) {
        EXPECT_LE(a, reach + 1e-9) << "a gap in the stroke before x = " << a;
        reach = std::max(reach, b);
    }
    EXPECT_DOUBLE_EQ(reach, 70.0);
    // The free ends meet no crossing; the ends on the cuts do.
    int freeEnds = 0;
    for (size_t j = 0; j < S.m_Handle.size() + S.m_Piece[0].size(); ++j) {
        const CPiece& p = j < S.m_Handle.size() ? S.m_Handle[j] : S.m_Piece[0][j - S.m_Handle.size()];
        for (const CPieceSection& s : p.m_sections)
            for (const auto& [a, b] : s.m_cutPairs)
                for (const auto& [ia, ib] : s.m_subLineCrossings[static_cast<size_t>(a)][static_cast<size_t>(b)]) {
                    freeEnds += (ia < 0) + (ib < 0);
                    EXPECT_FALSE(ia < 0 && ib < 0);
                }
    }
    EXPECT_GE(freeEnds, 2);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(InitSynthesis, TheUniformExample)
{
    // Box 0..100 x 0..40, five uniform slice positions.
    CMultiPolygon set;
    set.addLine(makeRect(0, 0, 100, 40).release(), true);
    g_uniformSlicing = true;
    set.synthesis().m_sliceNum = 5;
    ASSERT_TRUE(init(set));
    const SynthesisContext& S = set.synthesis();
    // The cage: S = (2, 20), E = (98, 20), width 42 (the ratios are floats: 2 up to 1e-7).
    const CPolygon* cage = S.m_sliceCages[0];
    ASSERT_EQ(cage->getVertexNum(), 4);
    EXPECT_NEAR(cage->getVertex(0)->x, 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(cage->getVertex(0)->y, -1.0);
    EXPECT_NEAR(cage->getVertex(2)->x, 98.0, 1e-6);
    EXPECT_DOUBLE_EQ(cage->getVertex(2)->y, 41.0);
    EXPECT_EQ(S.m_sliceWidths[0], (std::vector<float>{24, 24, 24, 24}));
    ASSERT_EQ(S.m_cutLines[0].size(), 5u);
    const double cutX[] = {2, 26, 50, 74, 98};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(S.m_cutLines[0][k]->getVertex(0)->x, cutX[k], 1e-6);
        EXPECT_DOUBLE_EQ(S.m_cutLines[0][k]->getVertex(0)->y, -1.0);  // from the top (low y)
        EXPECT_DOUBLE_EQ(S.m_cutLines[0][k]->getVertex(1)->y, 41.0);
        EXPECT_EQ(S.m_cutLines[0][k]->m_id, static_cast<int>(k));
    }
    ASSERT_EQ(S.m_Piece[0].size(), 6u);
    const double pieceX[] = {14, 38, 62, 86};
    for (size_t j = 1; j <= 4; ++j) {
        EXPECT_NEAR(S.m_Piece[0][j].m_refPoint[0], pieceX[j - 1], 1e-6);
        EXPECT_DOUBLE_EQ(S.m_Piece[0][j].m_refPoint[1], 20.0);
        EXPECT_FLOAT_EQ(S.m_Piece[0][j].m_width, 24.0f);
        EXPECT_FALSE(S.m_Piece[0][j].isBroken());
        EXPECT_EQ(S.m_Piece[0][j].m_sections.size(), 1u);
    }
    EXPECT_EQ(S.m_Piece[0][0].m_width, 0.0f);
    EXPECT_EQ(S.m_Piece[0][0].m_refPoint[0], 0.0);
    EXPECT_EQ(S.m_Piece[0][5].m_refPoint[0], 100.0);
    EXPECT_FLOAT_EQ(S.m_Handle[0].m_width, 2.0f);
    EXPECT_FLOAT_EQ(S.m_Handle[1].m_width, 2.0f);
    // Per-cage lists of the later steps, one entry per cage.
    EXPECT_EQ(S.m_searchGraphs.size(), 1u);
    EXPECT_EQ(S.m_placeSlots.size(), 1u);
    EXPECT_EQ(S.m_JoinCuts[0].capacity() >= 100, true);
    EXPECT_NEAR(S.m_cageAxis0[0][0].x, 2.0, 1e-6);
    EXPECT_NEAR(S.m_cageAxis0[0][1].x, 98.0, 1e-6);
    // The handles: their parts of the shape, and the drawn squares of side 100.
    ASSERT_EQ(S.m_Handle[0].m_outlines.size(), 1u);
    EXPECT_EQ(S.m_Handle[0].m_sections.size(), 1u);
    EXPECT_DOUBLE_EQ(S.m_handleCages[1]->getVertex(0)->x, 150.0);
}

TEST_F(InitSynthesis, AUniformSliceCountBeyondWhatTheCageHoldsIsRefusedAndChangesNothing)
{
    // Box 0..50 x 0..40: the cage axis runs 48 units, so at most 3 x 48 + 1 = 145 positions.
    CMultiPolygon set;
    set.addLine(makeRect(0, 0, 50, 40).release(), true);
    g_uniformSlicing = true;
    SynthesisContext& S = set.synthesis();
    S.m_sliceNum = 5;
    ASSERT_TRUE(init(set));
    EXPECT_EQ(maxUniformSliceNum(set), 145);
    const CPolygon* firstCut = S.m_cutLines[0][1];
    for (int n : {146, 200000}) {
        SCOPED_TRACE(n);
        sink.messages.clear();
        S.m_sliceNum = n;
        EXPECT_FALSE(init(set));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text,
                  "Init synthesis: #Slice " + std::to_string(n) +
                      " is more than this shape's cages can hold; at most 145 slice positions fit (a slice no "
                      "narrower than a third of a unit). Nothing was changed.");
        EXPECT_EQ(outText, "");
        // The model of the last initialisation is whole.
        ASSERT_EQ(S.m_Piece.size(), 1u);
        EXPECT_EQ(S.m_Piece[0].size(), 6u);
        EXPECT_EQ(S.m_mergeCost[0].size(), 6u);
        ASSERT_EQ(S.m_cutLines[0].size(), 5u);
        EXPECT_EQ(S.m_cutLines[0][1], firstCut);
        EXPECT_NEAR(firstCut->getVertex(0)->x, 13.0, 1e-6);
    }
    // The limit itself is accepted.
    sink.messages.clear();
    S.m_sliceNum = 145;
    ASSERT_TRUE(init(set));
    EXPECT_EQ(S.m_Piece[0].size(), 146u);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(InitSynthesis, AUniformSliceCountBeyondWhatADragStepHoldsIsRefused)
{
    // Long boxes: the raster would allow thousands of positions (2881 on the 1000 x 40 box), but
    // a step's search would then build billions of edges. 211 positions keep a step within 1 GB
    // and a few seconds, also dragged a tenth longer.
    for (double length : {1000.0, 3000.0}) {
        SCOPED_TRACE(length);
        synthtest::resetAllGlobals();
        CMultiPolygon set;
        set.addLine(makeRect(0, 0, length, 40).release(), true);
        g_uniformSlicing = true;
        EXPECT_EQ(maxUniformSliceNum(set), 211);
        EXPECT_TRUE(uniformSliceLimit(set).byStep);
        for (int n : {212, 2881, 8191}) {
            SCOPED_TRACE(n);
            sink.messages.clear();
            set.synthesis().m_sliceNum = n;
            EXPECT_FALSE(init(set));
            expectWarning("Init synthesis: #Slice " + std::to_string(n) +
                          " is more than a drag step can handle on this shape; at most 211 slice positions keep a "
                          "step within about 1 GB of memory and a few seconds. Nothing was changed.");
            EXPECT_FALSE(set.hasSynthesis() && !set.synthesis().m_Piece.empty());
        }
    }
    // Three cages share a step: a lower limit.
    g_graphLayout = 0;
    CMultiPolygon ring;
    ring.addLine(makeRect(0, 0, 3000, 3000).release(), true);
    EXPECT_EQ(maxUniformSliceNum(ring), 153);
    // The model's edge count: a uniform box at its own length, "large table" off, joins every
    // two pieces of successive layers, the ends once each, and no more.
    synthtest::resetAllGlobals();
    CMultiPolygon set;
    set.addLine(makeRect(0, 0, 200, 40).release(), true);
    g_uniformSlicing = true;
    g_largeTable = false;
    set.synthesis().m_sliceNum = 21;
    ASSERT_TRUE(init(set));
    {
        qmtest::StderrCapture err;
        set.synthesizeAllCages(true);
    }
    const double k = 21, edges = static_cast<double>(set.synthesis().m_searchGraphs[0].edges.size());
    EXPECT_EQ(edges, (k - 2) * (k - 1) * (k - 1) + 2 * (k - 1));
}

// A layout whose cages have no length (a vertical stroke, whose box has no width, or no line at
// all) holds no slice: the limit says so at once (it searched every count up to past the largest
// int before: every count "fitted" cages of no length), and "uniform" Init refuses it.
TEST_F(InitSynthesis, AUniformInitOnCagesOfNoLengthIsRefused)
{
    struct Case {
        const char* name;
        std::vector<std::unique_ptr<CPolygon>> lines;
    };
    std::vector<Case> cases;
    cases.push_back({"no line", {}});
    cases.push_back({"a vertical stroke", {}});
    cases.back().lines.push_back(makeLine({{50, 0}, {50, 100}}, false));
    cases.push_back({"a point of a stroke", {}});
    cases.back().lines.push_back(makeLine({{50, 50}, {50, 50}}, false));
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        synthtest::resetAllGlobals();
        sink.messages.clear();
        CMultiPolygon set;
        for (auto& line : c.lines)
            set.addLine(line.release(), true);
        g_uniformSlicing = true;
        const UniformSliceLimit limit = uniformSliceLimit(set);
        EXPECT_TRUE(limit.noCageLength);
        EXPECT_EQ(limit.positions, 0);
        EXPECT_EQ(maxUniformSliceNum(set), 0);
        if (c.lines.empty() && set.getLineNum() == 0)
            continue;  // Init refuses an empty set before the limit
        set.synthesis().m_sliceNum = 11;
        EXPECT_FALSE(init(set));
        expectWarning(
            "Init synthesis: the shape has no length along its cages (its outline is no wider than a point where "
            "the cages run), so it cannot be cut into slices. Nothing was changed.");
        EXPECT_FALSE(hasSynthesisModel(set));
        // At the strip positions, which find nothing to cut, equal slices are not proposed.
        g_uniformSlicing = false;
        sink.messages.clear();
        EXPECT_FALSE(init(set));
        expectWarning("Init synthesis: 0 slice position(s) cut the shape; at least 3 are needed. The shape cannot be "
                      "synthesized at the places where its parts change, nor cut into equal slices: it has no length "
                      "along its cages.");
        EXPECT_FALSE(hasSynthesisModel(set));
    }
}

// The sizes the refusals of a shape too large to analyse or too small to cut advise are sizes Init
// takes, and a little beyond them it refuses again; the box of a refused shape keeps the earlier
// model. The checks of the refusal run before anything is analysed (no raster of the large
// shape is built here).
TEST_F(InitSynthesis, AShapeScaledToTheSizeItsRefusalAdvisesIsTaken)
{
    const struct {
        double width, height;
        bool refused;
    } cases[] = {
        {1e6, 2e5, true},        {12300, 2460, true},     {12200, 2440, false},
        {1e-6, 4e-7, true},      {0.694, 0.2776, true},   {0.695, 0.278, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        CMultiPolygon set;
        set.addLine(makeRect(0, 0, c.width, c.height).release(), true);
        EXPECT_EQ(initSynthesisShapeRefusal(set, 6).empty(), !c.refused) << initSynthesisShapeRefusal(set, 6);
    }
    // The smallest box cut into three slice positions, and a refused one after it: the model stays.
    CMultiPolygon set;
    set.addLine(makeRect(0, 0, 0.695, 0.278).release(), true);
    g_uniformSlicing = true;
    set.synthesis().m_sliceNum = 3;
    ASSERT_TRUE(init(set));
    ASSERT_EQ(set.synthesis().m_Piece.at(0).size(), 4u);
    set.getLine(0)->scale(1e-3, 1e-3, 0.0, 0.0);
    EXPECT_FALSE(init(set));
    expectWarning("Init synthesis: the shape is too small to cut: its cages are 0.0006672 units long and a slice "
                  "is at least a third of a unit wide, so 1 slice position fits where Init needs 3. It must be at "
                  "least 0.702 units wide, 1010 times its size, more than the mouse scales it by (a right corner "
                  "of a line's box dragged across the view with Shift held scales it about 1.5 times, and the view "
                  "keeps its zoom): draw the shape again at least that wide (a right double-click in the view shows "
                  "one unit per pixel) or open a file that holds it at that size and press \"Init synthesis\" "
                  "again; nothing was changed.");
    EXPECT_EQ(set.synthesis().m_Piece.at(0).size(), 4u);
    EXPECT_EQ(errText, "");
}

// How a shape too small to cut is to be scaled: a shape one drag of a line's box brings to size is
// scaled with the mouse; one that must grow further is drawn again or opened at its size, as the
// drags do not get there in a few steps.
TEST_F(InitSynthesis, AShapeTooSmallIsScaledByADragOrDrawnAgainAtItsSize)
{
    const struct {
        double width;
        const char* refusal;
    } cases[] = {
        {0.6,
         "Init synthesis: the shape is too small to cut: its cages are 0.576 units long and a slice is at least a "
         "third of a unit wide, so 2 slice positions fit where Init needs 3. Scale the shape about its centre up to "
         "at least 0.702 units wide and press \"Init synthesis\" again; nothing was changed. To scale it, press "
         "\"All\" in the \"Polygon and Region\" panel with \"Group\" unticked and drag a right corner of a line's "
         "box outwards with Shift held (each line scales about its own centre)."},
        {0.4,
         "Init synthesis: the shape is too small to cut: its cages are 0.384 units long and a slice is at least a "
         "third of a unit wide, so 2 slice positions fit where Init needs 3. It must be at least 0.702 units wide, "
         "1.75 times its size, more than the mouse scales it by (a right corner of a line's box dragged across the "
         "view with Shift held scales it about 1.5 times, and the view keeps its zoom): draw the shape again at least "
         "that wide (a right double-click in the view shows one unit per pixel) or open a file that holds it at that "
         "size and press \"Init synthesis\" again; nothing was changed."},
    };
    g_uniformSlicing = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        CMultiPolygon set;
        set.addLine(makeRect(0, 0, c.width, c.width * 0.4).release(), true);
        EXPECT_EQ(initSynthesisShapeRefusal(set, 3), c.refusal);
    }
}

// What a size refusal tells the user to do, read from its text: the factor to scale the shape by
// about the centre of its box, whether to tick "uniform", and the "#Slice:" counts to set (the
// ends of the range named, or none).
struct AdviceRead {
    bool read = false;
    double factor = 0.0;
    bool tickUniform = false;
    std::vector<int> slices;
};

AdviceRead readAdvice(const std::string& text, double width, double height)
{
    AdviceRead a;
    std::smatch m;
    static const std::regex up(
        R"((?:Scale the shape about its centre up to at least|It must be at least) ([0-9.e+-]+) units wide)");
    static const std::regex down(R"(Scale the shape about its centre down to at most ([0-9.e+-]+) x ([0-9.e+-]+) units)");
    if (std::regex_search(text, m, up)) {
        a.factor = std::stod(m[1]) / width;
    } else if (std::regex_search(text, m, down)) {
        const double w = std::stod(m[1]), h = std::stod(m[2]);
        a.factor = width > 0.0 && height > 0.0 ? std::min(w / width, h / height) : width > 0.0 ? w / width : h / height;
    } else {
        return a;
    }
    a.read = true;
    a.tickUniform = text.find("tick \"uniform\"") != std::string::npos;
    static const std::regex range(R"(set "#Slice:" to a number from 3 to ([0-9]+) and press)");
    static const std::regex one(R"(set "#Slice:" to ([0-9]+) and press)");
    if (std::regex_search(text, m, range))
        a.slices = {3, std::stoi(m[1])};
    else if (std::regex_search(text, m, one))
        a.slices = {std::stoi(m[1])};
    return a;
}

// A shape refused as too small or too large, in either slicing mode and with "#Slice:" counts
// from too few to more than any size holds, scaled as its refusal advises, with the settings it
// names, is taken by "Init synthesis": pieces are made and no box is shown. A shape cut at its
// strip positions is analysed as the panel analyses it; near the raster's limit (some twenty
// seconds of analysis) it is not, and the refusal's own check is asked instead.
TEST_F(InitSynthesis, FollowingTheAdviceOfASizeRefusalGivesAShapeInitTakes)
{
    using Make = std::function<std::unique_ptr<CMultiPolygon>()>;
    auto box = [](double w, double h) -> Make {
        return [w, h] {
            auto set = std::make_unique<CMultiPolygon>();
            set->addLine(makeRect(0, 0, w, h).release(), true);
            return set;
        };
    };
    const Make boxWithHole = [] {
        auto set = std::make_unique<CMultiPolygon>();
        auto outline = makeRect(0, 0, 120, 40);
        auto hole = makeRect(40, 10, 80, 30);
        hole->reverse();
        outline->m_holes.push_back(PolygonPtr(hole.release()));
        outline->update(true);
        set->addLine(outline.release(), true);
        return set;
    };
    const Make ellipse = [] {
        std::vector<Point2D> points;
        for (int k = 0; k < 48; ++k) {
            const double t = 2.0 * M_PI * k / 48.0;
            points.emplace_back(50.0 + 50.0 * std::cos(t), 20.0 + 20.0 * std::sin(t));
        }
        auto set = std::make_unique<CMultiPolygon>();
        set->addLine(makeLine(points, true).release(), true);
        return set;
    };
    const Make ladder = [] {
        auto set = std::make_unique<CMultiPolygon>();
        EXPECT_TRUE(set->loadPolygonsFile(
            (std::string(std::getenv("QM_SOURCE_DIR")) + "/data/samples/ladder.sply").c_str(), false));
        return set;
    };
    const struct {
        const char* name;
        Make make;
    } shapes[] = {
        {"a box 5:2", box(100, 40)},   {"a square", box(50, 50)},        {"a box 12:1", box(240, 20)},
        {"a box 1:4", box(40, 160)},   {"a box with a hole", boxWithHole}, {"an ellipse", ellipse},
        {"the ladder", ladder},
    };
    // 0: the strip positions; else "uniform" with this "#Slice:".
    const int slicings[] = {0, 2, 3, 6, 40, 1000};  // one in force, the panel's 6, more than any size holds
    for (const auto& shape : shapes) {
        for (double scale : {1e-8, 1e5}) {
            for (int slicing : slicings) {
                SCOPED_TRACE(std::string(shape.name) + (scale < 1.0 ? ", tiny" : ", huge") +
                             (slicing ? ", uniform #Slice " + std::to_string(slicing) : ", strips"));
                synthtest::resetAllGlobals();
                sink.messages.clear();
                std::unique_ptr<CMultiPolygon> set = shape.make();
                ASSERT_TRUE(set->computeBoundingBox());
                for (int i = 0; i < set->getLineNum(); ++i)
                    set->getLine(i)->scale(scale, scale, 0.0, 0.0);
                ASSERT_TRUE(set->computeBoundingBox());
                g_uniformSlicing = slicing > 0;
                set->synthesis().m_sliceNum = slicing;
                const std::string refusal = initSynthesisShapeRefusal(*set, slicing);
                ASSERT_NE(refusal, "");
                const AdviceRead advice = readAdvice(refusal, set->m_boxWidth, set->m_boxHeight);
                ASSERT_TRUE(advice.read) << refusal;
                // Scaled about the centre of the box, as advised.
                const double cx = set->m_centerX, cy = set->m_centerY;
                for (int i = 0; i < set->getLineNum(); ++i)
                    set->getLine(i)->scale(advice.factor, advice.factor, cx, cy);
                if (advice.tickUniform)
                    g_uniformSlicing = true;
                EXPECT_TRUE(g_uniformSlicing || advice.slices.empty()) << refusal;
                std::vector<int> counts = advice.slices;
                if (counts.empty())
                    counts.push_back(slicing);
                for (int n : counts) {
                    SCOPED_TRACE(refusal);
                    SCOPED_TRACE(n);
                    set->synthesis().m_sliceNum = n;
                    EXPECT_EQ(initSynthesisShapeRefusal(*set, n), "");
                    if (!g_uniformSlicing && scale > 1.0)
                        continue;  // an analysis at the raster's limit
                    if (n > 50) {
                        // Hundreds of pieces with their merge costs: the count within the limit
                        // Init holds uniform slices to is enough.
                        EXPECT_GE(maxUniformSliceNum(*set), n);
                        continue;
                    }
                    sink.messages.clear();
                    ASSERT_TRUE(init(*set));
                    EXPECT_TRUE(sink.messages.empty());
                    ASSERT_TRUE(hasSynthesisModel(*set));
                    if (g_uniformSlicing) {
                        EXPECT_EQ(set->synthesis().m_Piece.at(0).size(), static_cast<size_t>(n) + 1);
                    }
                }
                // "At least" that wide: larger shapes are taken too. The strip positions of a
                // small raster come and go with the pixels; uniform slices fit in growing numbers.
                if (scale < 1.0) {
                    for (double more : {1.5, 3.0}) {
                        SCOPED_TRACE(more);
                        for (int i = 0; i < set->getLineNum(); ++i)
                            set->getLine(i)->scale(more, more, cx, cy);
                        set->synthesis().m_sliceNum = counts.front();
                        EXPECT_EQ(initSynthesisShapeRefusal(*set, counts.front()), "");
                        if (g_uniformSlicing) {
                            EXPECT_GE(maxUniformSliceNum(*set), counts.front());
                        } else {
                            EXPECT_TRUE(init(*set));
                        }
                    }
                }
            }
        }
    }
}

// A shape a hair thick and tens of millions of units long (or tall) has a raster of fewer pixels
// than the bound, but the analysis keeps a record for every column and walks every row of a
// column through a tree: some ten gigabytes. It is refused by the side of its raster; at the size
// advised the analysis runs, and Init takes the shape with the settings named.
TEST_F(InitSynthesis, AThinShapeIsRefusedByTheSideOfItsRasterAndAnalysedAtTheSizeAdvised)
{
    const struct {
        double width, height;
        const char* box;
    } cases[] = {
        {4e7, 0.5,
         "Init synthesis: the shape is too large to analyse: its box of 4e+07 x 0.5 units makes a strip raster of "
         "1.2e+08 x 2 pixels (three per unit), more than the 4.19e+06 columns or rows the analysis can hold. Scale the "
         "shape about its centre down to at most 1.38e+06 x 0.0172 units, tick \"uniform\", set \"#Slice:\" to a "
         "number from 3 to 211 and press \"Init synthesis\" again; nothing was changed. To scale it, press \"All\" "
         "in the \"Polygon and Region\" panel, tick \"Group\" and drag a right corner of the selection box inwards "
         "with Shift held."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        synthtest::resetAllGlobals();
        sink.messages.clear();
        CMultiPolygon set;
        set.addLine(makeRect(0, 0, c.width, c.height).release(), true);
        const std::string refusal = initSynthesisShapeRefusal(set, 6);
        EXPECT_EQ(refusal, c.box);
        const AdviceRead advice = readAdvice(refusal, c.width, c.height);
        ASSERT_TRUE(advice.read);
        set.computeBoundingBox();
        set.getLine(0)->scale(advice.factor, advice.factor, set.m_centerX, set.m_centerY);
        EXPECT_EQ(initSynthesisShapeRefusal(set, 6), "");
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            set.analyzeResizableParts();
        }
        EXPECT_EQ(static_cast<double>(set.synthesis().m_stripDecomposer.m_width) *
                      set.synthesis().m_stripDecomposer.m_height,
                  stripRasterSize(set).columns * stripRasterSize(set).rows);
        ASSERT_TRUE(advice.tickUniform);
        g_uniformSlicing = true;
        set.synthesis().m_sliceNum = advice.slices.front();
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        EXPECT_TRUE(set.initSynthesis());
        EXPECT_TRUE(sink.messages.empty());
    }
    // As tall, it cannot be brought within the raster's rows and still hold three slice positions
    // across: no size is advised.
    CMultiPolygon tall;
    tall.addLine(makeRect(0, 0, 0.5, 4e7).release(), true);
    EXPECT_EQ(initSynthesisShapeRefusal(tall, 6),
              "Init synthesis: the shape is too large to analyse: its box of 0.5 x 4e+07 units makes a strip raster of "
              "2 x 1.2e+08 pixels (three per unit), more than the 4.19e+06 columns or rows the analysis can hold. No "
              "size of the shape is both analysed and cut into three slice positions; nothing was changed.");
}

TEST_F(InitSynthesis, CrossingsOfACutAndTheirOrderOnBothSides)
{
    // A diamond: the cut through its tips crosses the outline at two vertices, once each.
    CMultiPolygon set;
    set.addLine(makeLine({{0, 20}, {50, 0}, {100, 20}, {50, 40}}, true).release(), true);
    g_uniformSlicing = true;
    set.synthesis().m_sliceNum = 3;  // cuts at x = 2, 50, 98
    ASSERT_TRUE(init(set));
    const SynthesisContext& S = set.synthesis();
    ASSERT_EQ(S.m_sliceHits[0].size(), 3u);
    ASSERT_EQ(S.m_sliceHits[0][1].size(), 2u);
    EXPECT_NEAR(S.m_sliceHits[0][1][0].point.y, 0.0, 1e-6);  // from the cut's first vertex (the top)
    EXPECT_NEAR(S.m_sliceHits[0][1][1].point.y, 40.0, 1e-6);
    // A shared cut is listed in opposite orders on its two sides.
    for (size_t k = 1; k + 1 < S.m_Piece[0].size(); ++k) {
        const auto& right = S.m_Piece[0][k].m_cutRecords[1].m_points;
        const auto& left = S.m_Piece[0][k + 1].m_cutRecords[0].m_points;
        ASSERT_EQ(right.size(), left.size());
        ASSERT_FALSE(right.empty());
        for (size_t i = 0; i < right.size(); ++i)
            EXPECT_EQ(right[i], left[left.size() - 1 - i]);
    }
    EXPECT_TRUE(S.m_Piece[0][0].m_cutRecords[0].m_points.empty());
    EXPECT_TRUE(S.m_Piece[0].back().m_cutRecords[1].m_points.empty());
}

// A diamond 100 x 40 whose side tips lie at x = 0 and x = 100, with strip positions at the
// quarters and the tips.
std::unique_ptr<CMultiPolygon> diamondAtQuarters()
{
    auto set = std::make_unique<CMultiPolygon>();
    set->addLine(makeLine({{0, 20}, {50, 0}, {100, 20}, {50, 40}}, true).release(), true);
    set->synthesis().m_slicePositions = {0, 25, 50, 75, 100};
    return set;
}

TEST_F(InitSynthesis, ATangentCutIsFiltered)
{
    // The cuts at the diamond's side tips touch it at one point: dropped.
    auto diamond = diamondAtQuarters();
    CMultiPolygon& set = *diamond;
    SynthesisContext& S = set.synthesis();
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    set.computeBoundingBox();
    set.initAritulatedGraph();
    set.resliceAndFilter();
    out.take();
    EXPECT_NE(err.take().find("we filter out 2 lines.\n"), std::string::npos);
    EXPECT_EQ(S.m_slicePositions, (std::vector<float>{25, 50, 75}));
    EXPECT_EQ(S.m_sliceNum, 3);
}

TEST_F(InitSynthesis, StripPositionsTheFilterWouldLeaveTooFewOfAreRefusedBeforeTheReset)
{
    // The diamond: its tip cuts are dropped. Five positions keep three; four keep two.
    auto set = diamondAtQuarters();
    {
        qmtest::StderrCapture err;
        qmtest::StdoutCapture out;
        ASSERT_TRUE(set->initSynthesis());
    }
    SynthesisContext& S = set->synthesis();
    const CPolygon* cut = S.m_cutLines[0][1];
    S.m_slicePositions = {0, 25, 75, 100};
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    EXPECT_FALSE(set->initSynthesis());
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(err.take(), "");
    expectWarning(
        "Init synthesis: 2 slice position(s) cut the shape; at least 3 are needed. The shape cannot be synthesized at "
        "the places where its parts change; tick \"uniform\" and set \"#Slice:\" to a number from 3 to 211 to cut it "
        "into equal slices instead.");
    // The model of the last initialisation is whole.
    ASSERT_EQ(S.m_Piece.size(), 1u);
    EXPECT_EQ(S.m_Piece[0].size(), 4u);
    EXPECT_EQ(S.m_cutLines[0][1], cut);
}

TEST_F(InitSynthesis, ThinCutsAreFiltered)
{
    // The cut at x = 60 crosses only a 1-unit sliver (below 0.05 x 40).
    CMultiPolygon set;
    set.addLine(makeLine({{0, 0}, {50, 0}, {50, 39}, {70, 39}, {70, 0}, {120, 0}, {120, 40}, {0, 40}}, true).release(),
                true);
    SynthesisContext& S = set.synthesis();
    S.m_slicePositions = {10, 30, 60, 90, 110};
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    set.computeBoundingBox();
    set.initAritulatedGraph();
    set.resliceAndFilter();
    EXPECT_NE(err.take().find("we filter out 1 lines.\n"), std::string::npos);
    EXPECT_EQ(S.m_slicePositions, (std::vector<float>{10, 30, 90, 110}));
}

// Everything of a model that a second initialisation must reproduce.
std::string modelText(const SynthesisContext& S)
{
    std::ostringstream os;
    for (float x : S.m_slicePositions)
        os << x << ' ';
    for (const auto& cage : S.m_Piece)
        for (const CPiece& p : cage) {
            os << "|" << p.m_refPoint[0] << ' ' << p.m_width << ' ' << int(p.m_broken) << ' ' << p.m_sections.size()
               << ' ' << p.m_loneRegions.size();
            for (const CPolygon* d : p.m_drawables)
                os << ' ' << d->recordText();
            for (const CPieceCut& r : p.m_cutRecords)
                for (const auto& pt : r.m_points)
                    os << ' ' << pt[0] << ',' << pt[1];
        }
    for (const auto& table : S.m_mergeCost)
        for (const auto& row : table)
            for (float c : row)
                os << ' ' << c;
    for (const auto& table : S.m_mergeSlide)
        for (const auto& row : table)
            for (float c : row)
                os << ' ' << c;
    return os.str();
}

TEST_F(InitSynthesis, InitialisingTwiceGivesTheSameModel)
{
    auto set = synthtest::loadFixture("synth_bar_hole.sply");
    ASSERT_TRUE(set);
    ASSERT_TRUE(init(*set));
    const std::string first = modelText(set->synthesis());
    const std::string console = errText;
    ASSERT_TRUE(init(*set));
    EXPECT_EQ(modelText(set->synthesis()), first);
    EXPECT_EQ(errText, console);
}

// A line added to an initialised set that encloses nothing is named by the initialisation itself,
// before anything is reset: the model built before stays as it was.
TEST_F(InitSynthesis, ADegenerateRingIsRefusedByNameAndTheModelIsKept)
{
    auto set = synthtest::loadFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    ASSERT_TRUE(init(*set));
    const std::string before = modelText(set->synthesis());
    ASSERT_TRUE(set->addLine(makeLine({{200, 0}, {230, 0}}, true).release(), true));
    for (bool uniform : {false, true}) {
        SCOPED_TRACE(uniform ? "uniform" : "strips");
        g_uniformSlicing = uniform;
        sink.messages.clear();
        EXPECT_FALSE(init(*set));
        expectWarning(
            "Init synthesis: the outline of line 2 is degenerate: its 2 vertices lie on 2 distinct point(s) from "
            "(200, 0) to (230, 0) and enclose no area. Mend the shape and press \"Init synthesis\" again; nothing "
            "was changed.");
        EXPECT_EQ(modelText(set->synthesis()), before);
    }
}

TEST_F(InitSynthesis, ShapesWithFewerThanThreeSlicePositionsAreRefused)
{
    for (const char* name : {"synth_bar.sply", "synth_u.sply", "synth_l.sply"}) {
        SCOPED_TRACE(name);
        auto set = synthtest::loadFixture(name);
        ASSERT_TRUE(set);
        sink.messages.clear();
        EXPECT_FALSE(init(*set));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text,
                  "Init synthesis: 1 slice position(s) cut the shape; at least 3 are needed. The shape cannot be "
                  "synthesized at the places where its parts change; tick \"uniform\" and set \"#Slice:\" to a "
                  "number from 3 to 211 to cut it into equal slices instead.");
        const SynthesisContext& S = set->synthesis();
        EXPECT_TRUE(S.m_Piece.empty());
        EXPECT_TRUE(S.m_mergeCost.empty());
        // The graph solve after a refusal divides by nothing.
        EXPECT_TRUE(S.m_cageAxis0.empty());
        set->synthesis().m_selectedNode = 1;
        set->moveGraphNodeAlongDirection(1, 0, 200, 0);
        set->solveGraphDeformation();
        EXPECT_TRUE(S.m_cageMaxPieces.empty());
    }
    // Uniform slicing with fewer than three positions: refused as well.
    auto set = synthtest::loadFixture("synth_u.sply");
    g_uniformSlicing = true;
    set->synthesis().m_sliceNum = 2;
    sink.messages.clear();
    EXPECT_FALSE(init(*set));
    EXPECT_EQ(sink.messages.size(), 1u);
}

TEST_F(InitSynthesis, ARefusalSaysWhatWouldWork)
{
    // Plain capitals change too little along x to be cut at their strips: the refusal points to
    // equal slices, which then cut them.
    // clang-format off
    const struct {
        const char* name;
        std::vector<Point2D> outline;
        int most;  // the uniform slice positions its cages hold
    } letters[] = {
        {"C", {{0, 0}, {60, 0}, {60, 15}, {15, 15}, {15, 85}, {60, 85}, {60, 100}, {0, 100}}, 173},
        {"H", {{0, 0}, {15, 0}, {15, 43}, {45, 43}, {45, 0}, {60, 0}, {60, 100}, {45, 100}, {45, 57}, {15, 57},
               {15, 100}, {0, 100}}, 173},
        {"L", {{0, 0}, {15, 0}, {15, 85}, {55, 85}, {55, 100}, {0, 100}}, 159},
        {"T", {{0, 0}, {60, 0}, {60, 14}, {37, 14}, {37, 100}, {23, 100}, {23, 14}, {0, 14}}, 173},
        {"U", {{0, 0}, {15, 0}, {15, 85}, {45, 85}, {45, 0}, {60, 0}, {60, 100}, {0, 100}}, 173},
    };
    // clang-format on
    for (const auto& [name, outline, most] : letters) {
        SCOPED_TRACE(name);
        synthtest::resetAllGlobals();
        sink.messages.clear();
        CMultiPolygon set;
        set.addLine(makeLine(outline, true).release(), true);
        EXPECT_FALSE(init(set));
        ASSERT_EQ(sink.messages.size(), 1u);
        const std::string& text = sink.messages[0].text;
        EXPECT_EQ(text.substr(text.find(" slice position(s)")),
                  " slice position(s) cut the shape; at least 3 are needed. The shape cannot be synthesized at the "
                  "places where its parts change; tick \"uniform\" and set \"#Slice:\" to a number from 3 to " +
                      std::to_string(most) + " to cut it into equal slices instead.");
        // What the message proposes works, at the foot of the range and, on the L, at its top
        // (the others hold as many: hundreds of pieces take seconds under the sanitizers).
        g_uniformSlicing = true;
        for (int n : {3, most}) {
            if (n == most && std::string(name) != "L")
                continue;
            sink.messages.clear();
            set.synthesis().m_sliceNum = n;
            EXPECT_TRUE(init(set));
            EXPECT_EQ(set.synthesis().m_Piece[0].size(), static_cast<size_t>(n) + 1);
            EXPECT_TRUE(sink.messages.empty());
        }
    }
}

TEST_F(InitSynthesis, AnOutlineThatCrossesItselfIsNamedInBothSlicingModes)
{
    // A bow tie alone; a bar whose right end folds over itself beside a plain bar.
    for (const auto& [withPlainBar, uniform] : {std::pair{false, false}, std::pair{true, false},
                                                std::pair{false, true}, std::pair{true, true}}) {
        SCOPED_TRACE(withPlainBar);
        SCOPED_TRACE(uniform);
        g_uniformSlicing = uniform;
        sink.messages.clear();
        CMultiPolygon set;
        CPolygon* crossing = withPlainBar ? makeLine({{0, 0}, {100, 0}, {80, 40}, {100, 40}, {0, 40}}, true).release()
                                          : makeLine({{0, 0}, {100, 40}, {100, 0}, {0, 40}}, true).release();
        set.addLine(crossing, true);
        if (withPlainBar)
            set.addLine(makeRect(200, 0, 300, 40).release(), true);
        int number = 0;
        for (int i = 0; i < set.getLineNum(); ++i)
            if (set.getLine(i) == crossing)
                number = i + 1;
        set.synthesis().m_sliceNum = 5;
        EXPECT_FALSE(init(set));
        // The bar's top runs back along itself from (100, 40), over the end (80, 40) of the side
        // coming up; the bow tie's sides cross at (50, 20).
        expectWarning("Init synthesis: the outline of line " + std::to_string(number) +
                      " crosses or touches itself at " + (withPlainBar ? "(80, 40)" : "(50, 20)") +
                      ". Mend the shape and press \"Init synthesis\" again; nothing was changed.");
        EXPECT_FALSE(hasSynthesisModel(set));
    }
    g_uniformSlicing = false;
}

TEST_F(InitSynthesis, ARefusalBeforeTheResetKeepsTheModel)
{
    auto set = synthtest::loadFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    ASSERT_TRUE(init(*set));
    SynthesisContext& S = set->synthesis();
    const CPolygon* cut = S.m_cutLines[0][1];
    const size_t cages = S.m_cutLines.size(), cuts = S.m_cutLines[0].size();
    const std::vector<float> positions = S.m_slicePositions;
    const std::string before = modelText(S);
    // Too few strip positions, and a uniform count below three.
    for (bool uniform : {false, true}) {
        SCOPED_TRACE(uniform);
        sink.messages.clear();
        g_uniformSlicing = uniform;
        S.m_slicePositions = {60.0f};
        S.m_sliceNum = 2;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        EXPECT_FALSE(set->initSynthesis());
        EXPECT_EQ(out.take(), "");
        EXPECT_EQ(err.take(), "");
        ASSERT_EQ(sink.messages.size(), 1u);
        // A reset would have emptied the cut lists (and deleted their lines): their sizes tell,
        // before any line is looked at.
        ASSERT_EQ(S.m_cutLines.size(), cages);
        ASSERT_EQ(S.m_cutLines[0].size(), cuts);
        EXPECT_EQ(S.m_cutLines[0][1], cut);
        S.m_slicePositions = positions;  // as the strip decomposition left them
        EXPECT_EQ(modelText(S), before);
    }
    EXPECT_EQ(sink.messages[0].text,
              "Init synthesis: #Slice 2 gives too few slice positions; at least 3 are needed. Set \"#Slice:\" to a "
              "number from 3 to 211; nothing was changed.");
}

TEST_F(InitSynthesis, TheFilterWorkedOutBeforehandKeepsWhatTheFilterKeeps)
{
    // What "Init synthesis" checks before the reset against what the filter then keeps: every
    // built-in layout, shapes with and without holes, a diamond whose tip cuts touch it at one
    // point, and filter ratios from the default to the whole height.
    std::vector<std::pair<std::string, std::function<std::unique_ptr<CMultiPolygon>()>>> shapes = {
        {"bar with two holes", [] { return synthtest::loadFixture("synth_bar_two_holes.sply"); }},
        {"bar with a hole", [] { return synthtest::loadFixture("synth_bar_hole.sply"); }},
        {"diamond", [] { return diamondAtQuarters(); }},
    };
    int refused = 0, accepted = 0;
    for (const auto& [name, make] : shapes)
        for (int layout = 0; layout <= 5; ++layout)
            for (float ratio : {0.05f, 0.5f, 0.7f, 1.0f}) {
                SCOPED_TRACE(testing::Message() << name << ", layout " << layout << ", ratio " << ratio);
                synthtest::resetAllGlobals();
                g_graphLayout = layout;
                g_sliceFilterRatio = ratio;
                auto set = make();
                ASSERT_TRUE(set);
                qmtest::StdoutCapture out;
                qmtest::StderrCapture err;
                if (set->synthesis().m_slicePositions.empty())
                    set->analyzeResizableParts();
                const std::vector<float> positions = set->synthesis().m_slicePositions;
                const std::vector<float> predicted = stripPositionsTheFilterKeeps(*set);
                EXPECT_EQ(set->synthesis().m_slicePositions, positions);
                set->initAritulatedGraph();
                set->resliceAndFilter();
                EXPECT_EQ(set->synthesis().m_slicePositions, predicted);
                (predicted.size() < 3 ? refused : accepted) += 1;
            }
    // Both outcomes occur in the table.
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
}

// A synthesis as the user sees it: the model, the graph as dragged, the cages, cuts and handle
// outlines, the chosen chains with their result pieces and regions, and the status line.
std::string synthesisText(const SynthesisContext& S)
{
    std::ostringstream os;
    os << modelText(S);
    auto polygons = [&os](const char* name, const std::vector<CPolygon*>& list) {
        os << "\n" << name << ":";
        for (const CPolygon* p : list)
            os << ' ' << (p ? p->recordText() : "null");
    };
    polygons("cages", S.m_sliceCages);
    for (const auto& cuts : S.m_cutLines)
        polygons("cuts", cuts);
    polygons("handles", S.m_handleCages);
    os << "\nnodes:";
    for (const Point2D& v : S.m_ArtiGraph_Vcur)
        os << ' ' << v.x << ',' << v.y;
    os << "\npaths:";
    for (const auto& path : S.m_cagePath) {
        os << " [";
        for (int j : path)
            os << ' ' << j;
        os << " ]";
    }
    for (const auto& cage : S.m_resultPoints)
        for (const Point2D& p : cage)
            os << ' ' << p.x << ',' << p.y;
    os << "\nresult:";
    for (const auto& cage : S.m_ResultPiece)
        for (const CPiece& p : cage)
            for (const CPolygon* d : p.m_drawables)
                os << ' ' << d->recordText();
    for (const CPiece& h : S.m_ResultHandle)
        for (const CPolygon* d : h.m_drawables)
            os << ' ' << d->recordText();
    os << "\nregions:";
    for (const CPolygon* r : S.m_Regions)
        os << ' ' << r->recordText();
    os << "\nstatus: " << S.m_topologyStatus.solved << ' ' << S.m_topologyStatus.components << ' '
       << S.m_topologyStatus.holes << ' ' << S.m_hasSolution;
    for (const SynthesisContext::CageOutcome& o : S.m_cageOutcomes)
        os << " (" << o.ran << ' ' << o.found << ' ' << o.cost << ' ' << o.length << ')';
    return os.str();
}

TEST_F(InitSynthesis, AFilterRefusalOnAnyLayoutKeepsTheEarlierSynthesis)
{
    // The bar with two holes, its strip positions at x = 14.7, 37.2, 59.7, 82.2 and 104.7: the
    // cuts at the second and the fourth cross a hole (20 of the bar's 30 units in y).
    struct Case {
        const char* name;
        int layout;                  // of the accepted initialisation
        std::function<void()> then;  // what makes the next one refuse
        int kept;                    // the positions the filter keeps then
        int most;                    // the uniform slice positions the cages then hold
    };
    const std::vector<Case> cases = {
        // The cages of layout 0 run aslant far from the bar: few of their cuts cross it.
        {"layout 5, then layout 0", 5, [] { g_graphLayout = 0; }, 0, 153},
        // A level cage of layout 4 whose cuts must cross all of the bar's height.
        {"layout 4, then \"filterThin\" 1", 4, [] { g_sliceFilterRatio = 1.0f; }, 0, 211},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        synthtest::resetAllGlobals();
        g_targetComponents = 1;
        g_targetHoles = 2;
        g_graphLayout = c.layout;
        auto set = synthtest::loadFixture("synth_bar_two_holes.sply");
        ASSERT_TRUE(set);
        ASSERT_TRUE(init(*set));
        SynthesisContext& S = set->synthesis();
        // A drag of the right handle and the result of it, with its regions and status line.
        synthtest::dragNodeOneBy(*set, 25.0);
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            set->assembleResultPieces();
            set->regionize(true, false);
        }
        ASSERT_FALSE(S.m_ResultPiece.empty());
        const CPolygon* cut = S.m_cutLines[0][1];
        const size_t cages = S.m_cutLines.size(), cuts = S.m_cutLines[0].size();
        const size_t resultCages = S.m_ResultPiece.size(), regions = S.m_Regions.size();
        const std::vector<float> positions = S.m_slicePositions;
        const bool seamless = g_seamless;
        const std::string before = synthesisText(S);

        c.then();
        sink.messages.clear();
        EXPECT_FALSE(init(*set));
        EXPECT_EQ(outText, "");
        EXPECT_EQ(errText, "");
        expectWarning("Init synthesis: " + std::to_string(c.kept) +
                      " slice position(s) cut the shape; at least 3 are needed. The shape cannot be synthesized at "
                      "the places where its parts change; tick \"uniform\" and set \"#Slice:\" to a number from 3 "
                      "to " + std::to_string(c.most) + " to cut it into equal slices instead.");
        // A reset would have emptied these lists (and deleted what they held): their sizes tell,
        // before anything they point to is looked at.
        ASSERT_EQ(S.m_cutLines.size(), cages);
        ASSERT_EQ(S.m_cutLines[0].size(), cuts);
        ASSERT_EQ(S.m_ResultPiece.size(), resultCages);
        ASSERT_EQ(S.m_Regions.size(), regions);
        EXPECT_EQ(S.m_cutLines[0][1], cut);
        EXPECT_EQ(g_seamless, seamless);
        EXPECT_EQ(S.m_slicePositions, positions);  // the strip decomposition found them again
        EXPECT_EQ(synthesisText(S), before);
    }
}

TEST_F(InitSynthesis, UniformSlicesOfAUAndAnL)
{
    g_uniformSlicing = true;
    for (const char* name : {"synth_u.sply", "synth_l.sply"}) {
        SCOPED_TRACE(name);
        auto set = synthtest::loadFixture(name);
        ASSERT_TRUE(set);
        set->synthesis().m_sliceNum = 7;
        ASSERT_TRUE(init(*set));
        const SynthesisContext& S = set->synthesis();
        ASSERT_EQ(S.m_Piece[0].size(), 8u);
        for (size_t j = 1; j + 1 < S.m_Piece[0].size(); ++j)
            EXPECT_FALSE(S.m_Piece[0][j].isBroken());
        EXPECT_EQ(g_brokenPieceCount, 0);
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(InitSynthesis, AnOpenLineIsClippedNotRefused)
{
    auto set = synthtest::loadFixture("synth_bar_two_holes.sply");
    ASSERT_TRUE(set);
    set->addLine(makeLine({{-10, 5}, {60, 5}, {130, 6}}, false).release(), true);
    ASSERT_TRUE(init(*set));
    EXPECT_TRUE(sink.messages.empty());
    const SynthesisContext& S = set->synthesis();
    int open = 0;
    for (const CPolygon* p : S.m_cageSubLines[0])
        if (!p->closed()) {
            ++open;
            for (const Point2D* v : p->vertices()) {
                EXPECT_GE(v->x, S.m_sliceCages[0]->getVertex(0)->x - 1e-9);
                EXPECT_LE(v->x, S.m_sliceCages[0]->getVertex(1)->x + 1e-9);
            }
        }
    EXPECT_EQ(open, 1);
}

TEST_F(InitSynthesis, ACutAlongAnEdgeKeepsItsMessageAndTheModelStaysConsistent)
{
    // A step whose vertical edge lies on the cut x = 26.
    CMultiPolygon set;
    set.addLine(makeLine({{0, 0}, {100, 0}, {100, 40}, {26, 40}, {26, 20}, {0, 20}}, true).release(), true);
    set.synthesis().m_slicePositions = {10, 26, 50, 74, 90};
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    ASSERT_TRUE(set.initSynthesis());
    outText = out.take();
    err.take();
    EXPECT_NE(outText.find("is segment."), std::string::npos);
    // The pieces beside the cut see an odd number of on-cut vertices: one box for the operation.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "ERROR");
    EXPECT_EQ(sink.messages[0].text, " CPiece::categorize(): odd number of intersections on close polygon!!");
    const SynthesisContext& S = set.synthesis();
    const size_t n = S.m_Piece[0].size();
    ASSERT_EQ(S.m_mergeCost[0].size(), n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            const float c = S.m_mergeCost[0][i][j];
            EXPECT_TRUE(c == -1.0f || (std::isfinite(c) && c >= 0.0f)) << i << "," << j << ": " << c;
        }
    // Every crossing a sub-line ends at exists in its piece's record.
    for (const CPiece& p : S.m_Piece[0])
        for (const CPieceSection& s : p.m_sections)
            for (const auto& row : s.m_subLineCrossings)
                for (const auto& cell : row)
                    for (const auto& [a, b] : cell) {
                        EXPECT_GE(a, -1);
                        EXPECT_GE(b, -1);
                    }
}

TEST_F(InitSynthesis, TwoDocumentsInitialisedOneAfterTheOther)
{
    auto first = synthtest::loadFixture("synth_bar_two_holes.sply");
    auto second = synthtest::loadFixture("synth_bar_hole.sply");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(init(*first));
    const std::string model = modelText(first->synthesis());
    ASSERT_TRUE(init(*second));
    EXPECT_EQ(modelText(first->synthesis()), model);
    EXPECT_EQ(first->synthesis().m_Piece[0].size(), 6u);
    EXPECT_EQ(second->synthesis().m_Piece[0].size(), 4u);
    second.reset();
    first->restoreAllPieceShapes();
    first->setViewTransform(2.0f, 0.0f, 0.0f);
    EXPECT_EQ(modelText(first->synthesis()), model);
}

TEST_F(InitSynthesis, RestoreUndoesMovesOfThePieces)
{
    auto set = synthtest::loadFixture("synth_bar_hole.sply");
    ASSERT_TRUE(set);
    ASSERT_TRUE(init(*set));
    const std::string model = modelText(set->synthesis());
    for (auto& cage : set->synthesis().m_Piece)
        for (CPiece& p : cage)
            p.translate(5.0, 3.0);
    for (CPiece& h : set->synthesis().m_Handle)
        h.translate(5.0, 3.0);
    EXPECT_NE(modelText(set->synthesis()), model);
    set->restoreAllPieceShapes();
    EXPECT_EQ(modelText(set->synthesis()), model);
    qmtest::StderrCapture err;
    set->reinitializePieceShapeDeformation();
    EXPECT_EQ(err.take(), "reinitializePieceShapeDeformation...done.\n");
}

}  // namespace

namespace {

// A region the exact operations would refuse is named before anything is cut, also with
// "uniform" on (the cutting once refused it cage by cage and went on without it).
TEST(InitSynthesisInput, ARegionTheExactOperationsWouldRefuseIsNamedBeforeTheCutting)
{
    synthtest::resetAllGlobals();
    platform::testing::RecordingMessageSink sink;
    CMultiPolygon set;
    set.addLine(synthtest::makeRect(0, 0, 100, 40).release(), true);
    // A bow tie inside the bar: its boundary crosses itself.
    set.addLine(synthtest::makeLine({{20, 10}, {80, 30}, {80, 10}, {20, 30}}, true).release(), true);
    g_uniformSlicing = true;
    set.synthesis().m_sliceNum = 5;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        EXPECT_FALSE(set.initSynthesis());
        EXPECT_EQ(err.take(), "");  // nothing was cut
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text,
              "Init synthesis: the outline of line 2 crosses or touches itself at (50, 20). Mend the shape and press "
              "\"Init synthesis\" again; nothing was changed.");
    EXPECT_FALSE(hasSynthesisModel(set));
    synthtest::resetAllGlobals();
}

}  // namespace

namespace {

class PieceAnalysisOfShapes : public ::testing::Test {
protected:
    void SetUp() override { synthtest::resetAllGlobals(); }
    void TearDown() override { synthtest::resetAllGlobals(); }
    std::string initUniform(CMultiPolygon& set, int slices)
    {
        g_uniformSlicing = true;
        set.synthesis().m_sliceNum = slices;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        EXPECT_TRUE(set.initSynthesis());
        out.take();
        return err.take();
    }
    platform::testing::RecordingMessageSink sink;
};

TEST_F(PieceAnalysisOfShapes, AGapBreaksThePiecesBesideIt)
{
    CMultiPolygon set;
    set.addLine(synthtest::makeRect(0, 0, 40, 40).release(), true);
    set.addLine(synthtest::makeRect(60, 0, 100, 40).release(), true);
    const std::string err = initUniform(set, 5);  // cuts at 2, 26, 50, 74, 98
    EXPECT_NE(err.find("cage 0 piece 2 broken.\nm_Piece[i][j].m_width 24\ncage 0 piece 3 broken.\n"),
              std::string::npos);
    EXPECT_EQ(g_brokenPieceCount, 2);
    EXPECT_FALSE(set.synthesis().m_Piece[0][1].isBroken());
    EXPECT_TRUE(set.synthesis().m_Piece[0][2].isBroken());
    // Nothing joins across the gap.
    EXPECT_EQ(set.synthesis().m_mergeCost[0][2][3], -1.0f);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(PieceAnalysisOfShapes, LoneRegionsAreReportedOnTheConsoleOrOnceInABox)
{
    CMultiPolygon set;
    set.addLine(synthtest::makeRect(0, 0, 100, 40).release(), true);
    set.addLine(synthtest::makeRect(30, 10, 34, 14).release(), true);  // an island in piece 2
    std::string err = initUniform(set, 5);
    EXPECT_NE(err.find("cage 0 piece 2 has 1 lone regions.\n"), std::string::npos);
    EXPECT_TRUE(sink.messages.empty());  // uniform slices: no box

    // At the strip positions the decomposition should have prevented them: one box.
    g_uniformSlicing = false;
    SynthesisContext& S = set.synthesis();
    S.m_slicePositions = {2, 26, 50, 74, 98};
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture e;
        ASSERT_TRUE(set.initSynthesis());
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text, "it should not get any lone region by using reeb graph slicing detection!");
}

}  // namespace

namespace {

TEST(InitSynthesisInput, AnEmptySetIsRefused)
{
    synthtest::resetAllGlobals();
    platform::testing::RecordingMessageSink sink;
    CMultiPolygon set;
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    EXPECT_FALSE(set.initSynthesis());
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(set.synthesis().m_Piece.empty());
    synthtest::resetAllGlobals();
}

TEST(InitSynthesisInput, TheFixedTestLayoutsBuildConsistentTables)
{
    // Layouts 0 to 4 are fixed graphs in model units, far from the shape: their cages hold little
    // or nothing of it, but every table must match its cage.
    platform::testing::RecordingMessageSink sink;
    for (int layout = 0; layout <= 4; ++layout) {
        SCOPED_TRACE(layout);
        synthtest::resetAllGlobals();
        g_graphLayout = layout;
        g_uniformSlicing = true;
        CMultiPolygon set;
        set.addLine(synthtest::makeRect(100, 100, 400, 400).release(), true);
        set.synthesis().m_sliceNum = 4;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            ASSERT_TRUE(set.initSynthesis());
        }
        const SynthesisContext& S = set.synthesis();
        ASSERT_EQ(S.m_Piece.size(), static_cast<size_t>(S.m_edgeNum));
        ASSERT_EQ(S.m_Handle.size(), static_cast<size_t>(S.m_nodeNum));
        for (size_t c = 0; c < S.m_Piece.size(); ++c) {
            EXPECT_EQ(S.m_Piece[c].size(), 5u);
            EXPECT_EQ(S.m_mergeCost[c].size(), 5u);
        }
        for (size_t h = 0; h < S.m_Handle.size(); ++h)
            EXPECT_EQ(S.m_Handle[h].m_cutRecords.size(), S.m_nodeEdges[h].size());
    }
    synthtest::resetAllGlobals();
}

}  // namespace
