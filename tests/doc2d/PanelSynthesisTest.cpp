// The panel's synthesis controls: the re-run procedures over the four switches, the merging of
// re-runs while the user types, "Init synthesis", ">>", the connection modes, the scripts, the
// guide curve and "dump raw piece".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QGuiApplication>

#include "linedrawing/ShapeDefects.h"
#include "platform/core/MessageSink.h"
#include "platform/gdi/Gdi.h"
#include "platform/qt/BusyCursor.h"
#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "synthesis/SynthesisCanvas.h"
#include "synthesis/dp/DPTable.h"
#include "synthesis/dp/SearchGraph.h"
#include "tests/common/OverrideCursor.h"
#include "tests/doc2d/PanelFixture.h"

namespace {
using Calls = std::vector<std::string>;

using qmtest::overrideShape;

// Records every text written to the standard error stream while it lives, with the override
// cursor in force at that moment.
class CursorAtEachErrorText {
public:
    struct Entry {
        std::string text;
        int cursor;
    };
    using Log = std::vector<Entry>;
    Log log() const { return entries; }
    Log entries;

private:
    qmtest::CStreamTap m_hook{stderr, [this](const std::string& text) { entries.push_back(Entry{text, overrideShape()}); }};
};

// The cursor at the first text of `log` that contains `part`; -2 when no text does.
int cursorAt(const CursorAtEachErrorText::Log& log, const std::string& part)
{
    for (const CursorAtEachErrorText::Entry& e : log)
        if (e.text.find(part) != std::string::npos)
            return e.cursor;
    return -2;
}

// Records the override cursor in force when each box is shown, and passes the box on.
class CursorAtEachBox final : public platform::MessageSink {
public:
    CursorAtEachBox() : m_previous(platform::setMessageSink(this)) {}
    ~CursorAtEachBox() override { platform::setMessageSink(m_previous); }
    int show(platform::MessageKind kind, const std::string& title, const std::string& text) override
    {
        cursors.push_back(overrideShape());
        return m_previous ? m_previous->show(kind, title, text) : 0;
    }
    std::vector<int> cursors;

private:
    platform::MessageSink* m_previous;  // the panel fixture's recorder
};

// Runs `action` when a text containing `part` is first written to the standard error stream
// while it lives: from inside the operation that reports its steps there, while it runs.
class ActionAtErrorText {
public:
    ActionAtErrorText(std::string part, std::function<void()> action)
        : m_part(std::move(part)), m_action(std::move(action))
    {
    }
    bool ran = false;

private:
    std::string m_part;
    std::function<void()> m_action;
    qmtest::CStreamTap m_hook{stderr, [this](const std::string& text) {
        if (!ran && text.find(m_part) != std::string::npos) {
            ran = true;
            m_action();
        }
    }};
};
}  // namespace

TEST_F(PanelTest, ReRunDispatchOverTheFourSwitches)
{
    DriverSpy spy;
    spy.install();
    doc.startDrawing();  // a target outline exists
    struct Case {
        bool onCurve, seamless, singleObject, synthing;
        Calls a0, b1, bend;
    };
    const std::vector<Case> cases = {
        {false, false, false, true, {"all(0)"}, {"all(1)"}, {}},
        {false, true, false, true, {"all(0)", "deform"}, {"all(1)", "deform"}, {"deform"}},
        {false, false, true, true, {"all(0)"}, {"single"}, {}},
        {false, true, true, true, {"all(0)", "deform"}, {"single"}, {"deform"}},
        {true, false, false, true, {"target(0)"}, {"target(1)"}, {"bend"}},
        {true, true, true, true, {"target(0)"}, {"target(1)"}, {"bend"}},
        {false, true, false, false, {}, {}, {}},
        {true, false, true, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onCurve << c.seamless << c.singleObject << c.synthing);
        g_onCurve = c.onCurve;
        g_seamless = c.seamless;
        g_singleObject = c.singleObject;
        g_synthing = c.synthing;
        spy.calls.clear();
        type(1658, "2");  // "#hole*": A(0)
        settle();
        EXPECT_EQ(spy.calls, c.a0);
        spy.calls.clear();
        type(1523, "0.1");  // "autoCor*": B(1)
        settle();
        EXPECT_EQ(spy.calls, c.b1);
        spy.calls.clear();
        type(1532, "0.5");  // "frameAlign*": bend
        settle();
        EXPECT_EQ(spy.calls, c.bend);
    }
}

TEST_F(PanelTest, TypingMergesReRunsAndTheLastValueRuns)
{
    DriverSpy spy;
    std::vector<float> seen;
    spy.install();
    synthesisDrivers().synthesizeAllCages = [&](CMultiPolygon&, int) { seen.push_back(g_autoCor); };
    type(1523, "0.085");
    settle();
    EXPECT_EQ(seen, (std::vector<float>{0.085f}));
    EXPECT_FLOAT_EQ(g_autoCor, 0.085f);

    // The slider follows the typed weight (0.085 of 1.0: position 17 of 200); moved, it writes the
    // edit, whose handler asks for the run.
    EXPECT_EQ(slider(1531)->value(), 17);
    seen.clear();
    slider(1531)->setFocus();
    QTest::keyClick(slider(1531), Qt::Key_Right);
    QTest::keyClick(slider(1531), Qt::Key_Right);
    settle();
    EXPECT_EQ(text(1523), "0.095");
    EXPECT_EQ(seen, (std::vector<float>{0.095f}));

    // "synthing*" off: the option changes, nothing runs.
    clickButton(1612);
    EXPECT_FALSE(g_synthing);
    seen.clear();
    type(1523, "0.2");
    settle();
    EXPECT_TRUE(seen.empty());
    EXPECT_FLOAT_EQ(g_autoCor, 0.2f);
}

// A number beyond the range of a float option, pasted into its edit, is not taken: the option
// keeps its value (an infinite weight or length would spoil every cost and point of the synthesis).
TEST_F(PanelTest, AFloatOptionRefusesANumberBeyondItsRange)
{
    const struct {
        int id;
        float* option;
    } cases[] = {
        {1532, &g_frameAlign},
        {1523, &g_autoCor},
        {1603, &g_stripLength},
        {1589, &g_offsetRatio},
    };
    for (const auto& c : cases)
        for (const char* typed : {"1e39", "-3.5e38"}) {
            SCOPED_TRACE(std::to_string(c.id) + " " + typed);
            const float before = *c.option;
            auto* edit = qobject_cast<QLineEdit*>(w(c.id));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->selectAll();
            edit->insert(typed);
            settle();
            EXPECT_EQ(*c.option, before);
            EXPECT_EQ(text(c.id), typed);
        }
}

TEST_F(PanelTest, InitSynthesisOrderAndSideEffects)
{
    // An empty set: nothing.
    clickButton(1284);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);

    lines().loadPolygonsFile(qmtest::dataPath("synth_bar_hole.sply").c_str(), false);
    g_offsetRatio = 0.5f;
    testing::internal::CaptureStderr();
    clickButton(1284);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModeSynthesis);
    EXPECT_EQ(text(1589), "0.05");
    EXPECT_FLOAT_EQ(g_offsetRatio, 0.05f);
    EXPECT_FALSE(view->m_showCurve);
    EXPECT_FALSE(dlg->isChecked(1081));
    EXPECT_TRUE(g_showAuxData);
    EXPECT_TRUE(dlg->isChecked(1481));  // the box shows the option in force
    EXPECT_TRUE(hasSynthesisModel(lines()));
    // "uniform" off: the slice count of the set is shown.
    EXPECT_EQ(text(1474), std::to_string(lines().synthesis().m_sliceNum));
    // The resizable-part analysis runs before the initialisation.
    EXPECT_FALSE(log.empty());
}

TEST_F(PanelTest, ARefusedInitSynthesisLeavesTheViewAsItWas)
{
    // An empty set: said so, nothing changes.
    clickButton(1284);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    EXPECT_EQ(messages.messages[0].text,
              "Init synthesis: there is no shape to synthesize. Open or draw a closed outline first.");
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);

    // A U has one strip position: refused; the user's shape stays in view, the options as they were.
    ASSERT_TRUE(lines().loadPolygonsFile(qmtest::dataPath("synth_u.sply").c_str(), false));
    view->setTransform(2.0f, 50.0f, 40.0f);
    const QImage before = rendered();
    const std::string offRt = text(1589);
    const int sliceNum = lines().synthesis().m_sliceNum;
    for (bool uniform : {false, true}) {
        SCOPED_TRACE(uniform);
        messages.messages.clear();
        if (uniform != dlg->isChecked(1588))
            clickButton(1588);
        if (uniform)
            type(1474, "2");
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_NE(messages.messages[0].text.find(uniform ? "#Slice 2 gives too few" : "tick \"uniform\""),
                  std::string::npos);
        EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
        EXPECT_TRUE(view->m_showCurve);
        EXPECT_TRUE(dlg->isChecked(1081));
        EXPECT_FALSE(g_showAuxData);
        EXPECT_FALSE(dlg->isChecked(1481));
        EXPECT_EQ(text(1589), offRt);
        EXPECT_EQ(lines().synthesis().m_sliceNum, sliceNum);  // the refused count is not kept
        EXPECT_FALSE(hasSynthesisModel(lines()));
        EXPECT_FLOAT_EQ(view->m_zoom, 2.0f);
        EXPECT_TRUE(rendered() == before);
    }
}

// A shape "Init synthesis" cannot work on is named in one box, whatever "uniform" says, before
// anything is analysed or cut; the view, the options and the slice count stay as they were.
TEST_F(PanelTest, InitSynthesisNamesTheShapesDefectInOneBox)
{
    const std::string head = "# PLY -- polygons file\n# a defective shape\n\n1\n";
    const std::string style = "1\t(200,250,250),255\n1.000000\t0 (0,0,0)\n";
    const std::string bar = "4\t1,1\n" + style + "0 0\n120 0\n120 30\n0 30\n";
    const struct {
        const char* name;
        std::string file;
        const char* box;
    } cases[] = {
        {"corners at 3e300", head + "4\t1,0\n" + style + "0 0\n3e300 0\n3e300 3e300\n0 3e300\n",
         "Init synthesis: line 1 has a coordinate too large to work with: 3e+300 (the limit is 1e+09 either way). "
         "Mend the shape and press \"Init synthesis\" again; nothing was changed."},
        {"a hole outside its outline", head + bar + "4\t1,0\n" + style + "150 10\n150 20\n170 20\n170 10\n",
         "Init synthesis: hole 1 of line 1 lies outside its outline at (150, 10). Mend the shape and press \"Init "
         "synthesis\" again; nothing was changed."},
        {"a ring of two vertices", head + "2\t1,0\n" + style + "0 0\n120 0\n",
         "Init synthesis: the outline of line 1 is degenerate: its 2 vertices lie on 2 distinct point(s) from (0, 0) "
         "to (120, 0) and enclose no area. Mend the shape and press \"Init synthesis\" again; nothing was changed."},
        {"a ring of four equal points", head + "4\t1,0\n" + style + "7 7\n7 7\n7 7\n7 7\n",
         "Init synthesis: the outline of line 1 is degenerate: its 4 vertices lie on 1 distinct point(s) at (7, 7) "
         "and enclose no area. Mend the shape and press \"Init synthesis\" again; nothing was changed."},
        {"a bow tie", head + "4\t1,0\n" + style + "0 0\n300 60\n300 0\n0 60\n",
         "Init synthesis: the outline of line 1 crosses or touches itself at (150, 30). Mend the shape and press "
         "\"Init synthesis\" again; nothing was changed."},
        {"a hole resting on its outline",
         head + "4\t1,1\n" + style + "0 0\n200 0\n200 60\n0 60\n3\t1,0\n" + style + "80 0\n100 30\n120 0\n",
         "Init synthesis: hole 1 of line 1 lies on its outline: they share more than a corner at (80, 0). Mend the "
         "shape and press \"Init synthesis\" again; nothing was changed."},
        {"a hole whose corner lies inside an edge of its outline",
         head + "4\t1,1\n" + style + "0 0\n250 0\n250 60\n0 60\n3\t1,0\n" + style + "125 0\n110 30\n140 30\n",
         "Init synthesis: hole 1 of line 1 touches its outline at (125, 0). Mend the shape and press \"Init "
         "synthesis\" again; nothing was changed."},
        {"a hole touching its outline at a corner",
         head + "4\t1,1\n" + style + "0 0\n120 0\n120 30\n0 30\n3\t1,0\n" + style + "0 0\n5 10\n10 5\n",
         "Init synthesis: hole 1 of line 1 touches its outline at (0, 0). Mend the shape and press \"Init "
         "synthesis\" again; nothing was changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lines().loadPolygonsText(c.file, "defect.sply", false));
        view->setTransform(2.0f, 50.0f, 40.0f);
        const int sliceNum = lines().synthesis().m_sliceNum;
        const int mode = view->m_editMode;
        const bool showCurve = view->m_showCurve;
        for (bool uniform : {false, true}) {
            SCOPED_TRACE(uniform ? "uniform" : "strips");
            if (uniform != dlg->isChecked(1588))
                clickButton(1588);
            if (uniform)
                type(1474, "6");
            messages.messages.clear();
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            clickButton(1284);
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].title, "WARNING");
            EXPECT_EQ(messages.messages[0].text, c.box);
            EXPECT_EQ(err.take(), "");  // nothing was analysed
            EXPECT_FALSE(hasSynthesisModel(lines()));
            EXPECT_EQ(lines().synthesis().m_sliceNum, sliceNum);
            EXPECT_EQ(view->m_editMode, mode);
            EXPECT_EQ(view->m_showCurve, showCurve);
            EXPECT_FLOAT_EQ(view->m_zoom, 2.0f);
        }
    }
}

// A shape the strip analysis cannot rasterise, or too small to cut, is refused by "Init synthesis"
// in both slicing modes with one box that says what is too large or too small and what size
// works, before anything is analysed or reset: the synthesis made before the lines were edited
// in place, the handle's drag and "seamless*" stay as they were.
TEST_F(PanelTest, AShapeTooLargeToAnalyseOrTooSmallToCutIsRefusedBeforeAnythingChanges)
{
    using Ring = std::vector<Point2D>;
    const struct {
        const char* name;
        Ring outline;
        std::vector<Ring> holes;
        const char* strips;   // the box with "uniform" off
        const char* uniform;  // and with it on, "#Slice:" 40
    } cases[] = {
        {"a box of a million units with two holes",
         {{0, 0}, {1e6, 0}, {1e6, 2e5}, {0, 2e5}},
         {{{2e5, 5e4}, {2e5, 1.5e5}, {4e5, 1.5e5}, {4e5, 5e4}}, {{6e5, 5e4}, {6e5, 1.5e5}, {8e5, 1.5e5}, {8e5, 5e4}}},
         "Init synthesis: the shape is too large to analyse: its box of 1e+06 x 200000 units makes a strip raster of "
         "3e+06 x 600001 pixels (three per unit), more than the 2.68e+08 pixels the analysis can hold. Scale the shape "
         "about its centre down to at most 12000 x 2410 units and press \"Init synthesis\" again; nothing was changed. "
         "To scale it, press \"All\" in the \"Polygon and Region\" panel, tick \"Group\" and drag a right corner of "
         "the selection box inwards with Shift held.",
         "Init synthesis: the shape is too large to analyse: its box of 1e+06 x 200000 units makes a strip raster of "
         "3e+06 x 600001 pixels (three per unit), more than the 2.68e+08 pixels the analysis can hold. Scale the shape "
         "about its centre down to at most 12000 x 2410 units and press \"Init synthesis\" again; nothing was changed. "
         "To scale it, press \"All\" in the \"Polygon and Region\" panel, tick \"Group\" and drag a right corner of "
         "the selection box inwards with Shift held."},
        {"a box of a millionth of a unit",
         {{0, 0}, {1e-6, 0}, {1e-6, 4e-7}, {0, 4e-7}},
         {},
         "Init synthesis: the shape is too small to cut: its cages are 9.6e-07 units long and a slice is at least a "
         "third of a unit wide, so 1 slice position fits where Init needs 3. It must be at least 0.702 units wide, "
         "702000 times its size, more than the mouse scales it by (a right corner of a line's box dragged across "
         "the view with Shift held scales it about 1.5 times, and the view keeps its zoom): draw the shape again at "
         "least that wide (a right double-click in the view shows one unit per pixel) or open a file that holds it "
         "at that size, tick \"uniform\", set \"#Slice:\" to 3 and press \"Init synthesis\" again; nothing was "
         "changed.",
         "Init synthesis: the shape is too small to cut: its cages are 9.6e-07 units long and a slice is at least a "
         "third of a unit wide, so 1 slice position fits where Init needs 3. It must be at least 13.7 units wide, "
         "1.37e+07 times its size, more than the mouse scales it by (a right corner of a line's box dragged across "
         "the view with Shift held scales it about 1.5 times, and the view keeps its zoom): draw the shape again at "
         "least that wide (a right double-click in the view shows one unit per pixel) or open a file that holds it "
         "at that size and press \"Init synthesis\" again; nothing was changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar_two_holes.sply")));
        view->setTransform(2.0f, 20.0f, 100.0f);
        ASSERT_TRUE(initUniform("6"));
        dragRightHandleTo(1.3);
        SynthesisContext& S = lines().synthesis();
        const std::deque<int> path = S.m_cagePath.at(0);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(dlg->isChecked(1477));  // "seamless*"
        const Point2D node = S.m_ArtiGraph_Vcur[1];
        const std::vector<float> positions = S.m_slicePositions;
        // The lines edited in place into the shape of the case.
        CPolygon& line = *lines().getLine(0);
        auto setRing = [](CPolygon& ring, const Ring& points) {
            ASSERT_EQ(ring.m_pts.size(), points.size());
            for (size_t k = 0; k < points.size(); ++k)
                *ring.m_pts[k] = points[k];
            ring.update(true);
        };
        if (c.holes.empty())
            line.clearHoles();
        for (size_t h = 0; h < c.holes.size(); ++h)
            setRing(*line.m_holes[h], c.holes[h]);
        setRing(line, c.outline);
        ASSERT_TRUE(hasSynthesisModel(lines()));
        for (bool uniform : {false, true}) {
            SCOPED_TRACE(uniform ? "uniform" : "strips");
            if (uniform != dlg->isChecked(1588))
                clickButton(1588);
            if (uniform)
                type(1474, "40");  // the count typed, not the one of the last Init, is advised for
            messages.messages.clear();
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            clickButton(1284);
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].title, "WARNING");
            EXPECT_EQ(messages.messages[0].text, uniform ? c.uniform : c.strips);
            EXPECT_EQ(err.take(), "");  // nothing was analysed
            EXPECT_EQ(S.m_cagePath.at(0), path);
            EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, node.x);
            EXPECT_EQ(S.m_slicePositions, positions);
            EXPECT_EQ(S.m_sliceNum, 6);
            EXPECT_TRUE(g_seamless);
            EXPECT_TRUE(dlg->isChecked(1477));
            EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModeSynthesis);
            EXPECT_FLOAT_EQ(view->m_zoom, 2.0f);
        }
    }
}

// Another document's "Init synthesis" left "auxdata" on: this view, where nothing has been
// searched, shows no status line, and a refused "Init synthesis" here adds none.
TEST_F(PanelTest, ARefusedInitSynthesisDrawsNoStatusLineWithAuxDataOn)
{
    ASSERT_TRUE(lines().loadPolygonsFile(qmtest::dataPath("synth_u.sply").c_str(), false));
    view->setTransform(2.0f, 50.0f, 40.0f);
    const QImage before = rendered();  // the shape alone
    g_showAuxData = true;
    EXPECT_TRUE(rendered() == before);
    for (bool uniform : {false, true}) {
        SCOPED_TRACE(uniform);
        if (uniform != dlg->isChecked(1588))
            clickButton(1588);
        if (uniform)
            type(1474, "2");
        messages.messages.clear();
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "WARNING");
        EXPECT_TRUE(rendered() == before);
    }
}

TEST_F(PanelTest, AnalysisAndInitialisationRunUnderTheWaitCursor)
{
    const int wait = static_cast<int>(Qt::WaitCursor);
    ASSERT_EQ(overrideShape(), -1);
    ASSERT_TRUE(lines().loadPolygonsFile(qmtest::dataPath("synth_bar_hole.sply").c_str(), false));
    // The cursors are read while the console is captured and checked afterwards, so that a
    // failure is reported where it can be read.
    auto click = [this](int id) {
        qmtest::StdoutCapture out;
        CursorAtEachErrorText err;
        clickButton(id);
        return err.log();
    };
    // "Init synthesis": the strip analysis ("slice pos:") and the initialisation ("analyze ...")
    // run under the wait cursor, which is gone when the click returns.
    const CursorAtEachErrorText::Log init = click(1284);
    EXPECT_EQ(cursorAt(init, "slice pos:"), wait);
    EXPECT_EQ(cursorAt(init, "analyze ..."), wait);
    EXPECT_EQ(overrideShape(), -1);
    EXPECT_TRUE(hasSynthesisModel(lines()));
    // "rsp analyze" alone.
    EXPECT_EQ(cursorAt(click(1590), "slice pos:"), wait);
    EXPECT_EQ(overrideShape(), -1);

    // A box raised meanwhile (a U has too few strip positions) is shown with the usual cursor,
    // and the wait cursor does not outlive the click.
    ASSERT_TRUE(lines().loadPolygonsFile(qmtest::dataPath("synth_u.sply").c_str(), false));
    messages.messages.clear();
    CursorAtEachBox boxes;
    EXPECT_EQ(cursorAt(click(1284), "slice pos:"), wait);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("tick \"uniform\""), std::string::npos);
    EXPECT_EQ(boxes.cursors, std::vector<int>{-1});
    EXPECT_EQ(overrideShape(), -1);
}

// A drag step of a handle re-synthesizes, which takes seconds on a large shape: it runs under the
// wait cursor. A step refused inside (over the step's bound) shows its box with the usual cursor,
// the step still running; the cursor is gone when the step returns and after the drag.
TEST_F(PanelTest, ADragStepRunsUnderTheWaitCursor)
{
    ASSERT_TRUE(initUniformBox(1000, 0.3f, "211", false));  // "large table" off
    SynthesisContext& S = lines().synthesis();
    const QPoint at = rightHandleOnScreen();
    const Point2D from = S.m_ArtiGraph_Vcur[1];
    // At the box: the cursor in force, and whether the step's busy scope is open.
    struct AtEachBox final : platform::MessageSink {
        AtEachBox() : previous(platform::setMessageSink(this)) {}
        ~AtEachBox() override { platform::setMessageSink(previous); }
        int show(platform::MessageKind kind, const std::string& title, const std::string& text) override
        {
            seen.push_back(std::to_string(overrideShape()) + (platform::BusyCursor::active() ? " busy" : " idle"));
            return previous ? previous->show(kind, title, text) : platform::kOk;
        }
        platform::MessageSink* previous;
        std::vector<std::string> seen;
    };
    std::vector<int> between;
    std::vector<std::string> boxes;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        AtEachBox atBox;
        sendMouse(view.get(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        // To twice its length, over the step's bound; then on, which that drag no longer steps.
        for (double x : {2200.0, 2300.0}) {
            sendMouse(view.get(), QEvent::MouseMove, screen(x, 20.0), Qt::NoButton, Qt::LeftButton);
            between.push_back(overrideShape());
        }
        sendMouse(view.get(), QEvent::MouseButtonRelease, screen(2300.0, 20.0), Qt::LeftButton, Qt::NoButton);
        boxes = atBox.seen;
    }
    EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, from.x);  // refused: the handle is where it was
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text.rfind("Synthesis: cage 0 would place", 0), 0u) << messages.messages[0].text;
    EXPECT_EQ(boxes, std::vector<std::string>{"-1 busy"});
    EXPECT_EQ(between, (std::vector<int>{-1, -1}));
    EXPECT_EQ(overrideShape(), -1);
    EXPECT_FALSE(platform::BusyCursor::active());
}

// "output" and "dump raw piece" write their files under the wait cursor; a box raised while the
// file is written is shown with the usual cursor, the wait cursor comes back for the rest of the
// work, and it is gone when the click returns.
TEST_F(PanelTest, TheResultFilesAreWrittenUnderTheWaitCursor)
{
    const int wait = static_cast<int>(Qt::WaitCursor);
    ASSERT_TRUE(lines().loadPolygonsFile(qmtest::dataPath("synth_bar_two_holes.sply").c_str(), false));
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
    }
    ASSERT_TRUE(hasSynthesisModel(lines()));
    dragToAChain();  // "output" writes nothing before a chain is found
    std::vector<int> cursors;
    auto work = [&cursors] {
        cursors.push_back(overrideShape());
        showWarningMessage("a box raised while the file is written");
        cursors.push_back(overrideShape());
        return true;
    };
    synthesisDrivers().writeResultPolygonsFile = [work](CMultiPolygon&, const std::string&, int) { return work(); };
    synthesisDrivers().writePolygonsFile = [work](CMultiPolygon&, const std::string&) { return work(); };
    qmtest::TempDir tmp;
    for (const auto& [name, button] : {std::pair{"output", 1509}, std::pair{"dump raw piece", 1624}}) {
        SCOPED_TRACE(name);
        cursors.clear();
        dialogs.fileAnswers.push_back(tmp.file("result.sply"));
        CursorAtEachBox boxes;
        clickButton(button);
        EXPECT_EQ(cursors, (std::vector<int>{wait, wait}));
        EXPECT_EQ(boxes.cursors, std::vector<int>{-1});
        EXPECT_EQ(overrideShape(), -1);
    }
}

// The file dialogs of the panel start in the data folder, not in the folder the program was
// started in (where the data sub-folders the panel names are looked for), whichever the current
// directory is; a document of no file of its own has no folder of its own.
TEST_F(PanelTest, ThePanelsFileDialogsStartInTheDataFolder)
{
    ASSERT_TRUE(lines().loadPolygonsFile(qmtest::dataPath("synth_bar_two_holes.sply").c_str(), false));
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
    }
    ASSERT_TRUE(hasSynthesisModel(lines()));
    dragToAChain();  // "output" asks for no file before a chain is found
    qmtest::TempDir started;  // the folder the program was started in, with the panel's sub-folder
    std::filesystem::create_directories(started.file("image_contours"));
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(started.path());
    const std::vector<std::pair<const char*, int>> buttons = {
        {"output", 1509}, {"Save", 32869}, {"dump raw piece", 1624}, {"save scrpt", 1664}, {"load scrpt", 1663}};
    for (const auto& [name, button] : buttons) {
        SCOPED_TRACE(name);
        dialogs.fileRequests.clear();
        dialogs.fileAnswers.push_back(std::nullopt);
        clickButton(button);
        ASSERT_EQ(dialogs.fileRequests.size(), 1u);
        EXPECT_EQ(dialogs.fileRequests[0].startFolder, bundledDataFolder());
    }
    std::filesystem::current_path(cwd);
}

// A synthesis in view, then an "Init synthesis" whose strip positions the filter of a new graph
// layout leaves too few of: refused, and the view still shows the earlier synthesis (its
// pieces, handles and status line) as it was.
TEST_F(PanelTest, AnInitTheStripFilterRefusesKeepsTheEarlierSynthesisInView)
{
    ASSERT_TRUE(lines().loadPolygonsFile(qmtest::dataPath("synth_bar_two_holes.sply").c_str(), false));
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
    }
    ASSERT_TRUE(hasSynthesisModel(lines()));
    SynthesisContext& S = lines().synthesis();
    {
        // The right handle dragged 25 units to the right, and the result of it.
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        S.m_selectedNode = 1;
        lines().moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + 25.0, S.m_ArtiGraph_Vcur[1].y);
        lines().resynthesizeAllCages(true);
    }
    ASSERT_TRUE(S.m_topologyStatus.solved);
    view->setTransform(2.0f, 20.0f, 40.0f);
    const QImage before = rendered();
    const std::string sliceNum = text(1474);
    messages.messages.clear();
    g_graphLayout = 0;  // cages aslant, far from the bar
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    EXPECT_EQ(messages.messages[0].text,
              "Init synthesis: 0 slice position(s) cut the shape; at least 3 are needed. The shape cannot be "
              "synthesized at the places where its parts change; tick \"uniform\" and set \"#Slice:\" to a number "
              "from 3 to 153 to cut it into equal slices instead.");
    EXPECT_TRUE(hasSynthesisModel(lines()));
    EXPECT_TRUE(S.m_topologyStatus.solved);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModeSynthesis);
    EXPECT_EQ(text(1474), sliceNum);
    EXPECT_FLOAT_EQ(view->m_zoom, 2.0f);
    EXPECT_TRUE(rendered() == before);
}

// "Init synthesis" and "rsp analyze" run for a while on a large outline, the windows frozen: a
// key typed into "thickness" and a click on the other button meanwhile are dropped, not
// delivered once the work is done; a timer that came due runs; typing afterwards goes through.
TEST_F(PanelTest, KeysAndClicksGivenWhileTheAnalysisRunsAreDropped)
{
    ASSERT_TRUE(lines().loadPolygonsFile(qmtest::dataPath("synth_bar_hole.sply").c_str(), false));
    auto* thickness = qobject_cast<QLineEdit*>(w(1603));
    ASSERT_NE(thickness, nullptr);
    for (const auto& [run, other] : {std::pair{1284, 1590}, std::pair{1590, 1284}}) {
        SCOPED_TRACE(run);
        auto* otherButton = qobject_cast<QAbstractButton*>(w(other));
        ASSERT_NE(otherButton, nullptr);
        int otherClicks = 0;
        const QMetaObject::Connection counting =
            QObject::connect(otherButton, &QAbstractButton::clicked, [&otherClicks] { ++otherClicks; });
        const QString typed = thickness->text();
        const float stripLength = g_stripLength;
        bool timerRan = false;
        {
            qmtest::StdoutCapture out;
            ActionAtErrorText hook("slice pos:", [&] {
                QCoreApplication::postEvent(thickness,
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, "9"));
                QCoreApplication::postEvent(thickness,
                                            new QKeyEvent(QEvent::KeyRelease, Qt::Key_9, Qt::NoModifier, "9"));
                const QPointF at(5, 5);
                QCoreApplication::postEvent(otherButton,
                                            new QMouseEvent(QEvent::MouseButtonPress, at, otherButton->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(otherButton,
                                            new QMouseEvent(QEvent::MouseButtonRelease, at, otherButton->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
                QTimer::singleShot(0, [&timerRan] { timerRan = true; });
            });
            clickButton(run);
            EXPECT_TRUE(hook.ran);
            // The event loop goes on: nothing of what was given meanwhile arrives now.
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(thickness->text(), typed);
        EXPECT_FLOAT_EQ(g_stripLength, stripLength);
        EXPECT_EQ(otherClicks, 0);
        EXPECT_TRUE(timerRan);
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_TRUE(hasSynthesisModel(lines()));
        QObject::disconnect(counting);

        // Typed afterwards, a key reaches the edit.
        thickness->setFocus();
        thickness->end(false);
        QTest::keyClick(thickness, Qt::Key_5);
        EXPECT_EQ(thickness->text(), typed + "5");
        QTest::keyClick(thickness, Qt::Key_Backspace);
        EXPECT_EQ(thickness->text(), typed);
    }
}

TEST_F(PanelTest, ASliceCountBeyondTheLimitIsRefusedAndNothingChanges)
{
    // A 1000 x 40 box cut into 6 equal slices, then "#Slice:" 2881 (what its raster would allow).
    lines().addLine(makeRect(0, 0, 1000, 40), true);
    clickButton(1588);
    ASSERT_TRUE(g_uniformSlicing);
    type(1474, "6");
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
    }
    ASSERT_TRUE(hasSynthesisModel(lines()));
    ASSERT_EQ(lines().synthesis().m_Piece[0].size(), 7u);
    view->m_editMode = CMosk_2Dview::kModePick;  // the user went on editing
    view->m_showCurve = true;
    g_showAuxData = false;
    dlg->setCheck(1481, false);
    messages.messages.clear();
    type(1474, "2881");
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    EXPECT_EQ(messages.messages[0].text,
              "Init synthesis: #Slice 2881 is more than a drag step can handle on this shape; at most 211 slice "
              "positions keep a step within about 1 GB of memory and a few seconds. Nothing was changed.");
    EXPECT_EQ(lines().synthesis().m_sliceNum, 6);
    EXPECT_EQ(lines().synthesis().m_Piece[0].size(), 7u);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    EXPECT_TRUE(view->m_showCurve);
    EXPECT_FALSE(g_showAuxData);
    EXPECT_FALSE(dlg->isChecked(1481));
}

TEST_F(PanelTest, NextStepsUntilTheFirstCageChangesOrThirtyTimes)
{
    DriverSpy spy;
    spy.install();
    lines().synthesis().m_cagePath.assign(1, std::deque<int>{1, 2, 3});
    int calls = 0;
    spy.afterAllCages = [&](CMultiPolygon& set) {
        if (++calls == 3 && !set.synthesis().m_cagePath.empty())
            set.synthesis().m_cagePath[0] = std::deque<int>{1, 2, 2};
    };
    EXPECT_TRUE(view->m_recordSteps.nextResult());  // "Record Results" runs ">>"
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(g_autoCor, 0.08f + 3 * 0.0003f);
    EXPECT_EQ(text(1523), "0.08090");
    EXPECT_TRUE(dlg->m_resultChanged);
    EXPECT_TRUE(g_autoCorEditEnabled);
    EXPECT_EQ(spy.calls, (Calls{"all(1)", "all(1)", "all(1)"}));  // writing the text ran nothing

    // A result no step changes: 30 steps.
    calls = 0;
    spy.calls.clear();
    g_seamless = true;
    clickButton(1604);
    EXPECT_EQ(calls, 30);
    EXPECT_FALSE(dlg->m_resultChanged);
    EXPECT_EQ(spy.calls.back(), "deform");

    // No cage at all: the path counts as empty, 30 steps, no result change.
    lines().synthesis().m_cagePath.clear();
    calls = 0;
    clickButton(1604);
    EXPECT_EQ(calls, 30);
    EXPECT_FALSE(dlg->m_resultChanged);
}

TEST_F(PanelTest, ConnectionModeRadios)
{
    struct Case {
        int radio, mode;
        bool centre, width, enabled, centreBox, widthBox;
    };
    // The two boxes show the switches in force; "sliding" counts neither (and disables both).
    for (const Case& c :
         {Case{1584, 0, true, true, true, true, true}, Case{1598, 1, false, false, false, false, false},
          Case{1600, 2, false, true, true, false, true}, Case{1598, 1, false, false, false, false, false}}) {
        SCOPED_TRACE(c.radio);
        clickButton(c.radio);
        EXPECT_EQ(g_connectionMode, c.mode);
        EXPECT_EQ(g_centerAlignCounted, c.centre);
        EXPECT_EQ(g_widthDiffCounted, c.width);
        EXPECT_EQ(w(1618)->isEnabled(), c.enabled);
        EXPECT_EQ(w(1619)->isEnabled(), c.enabled);
        EXPECT_EQ(dlg->isChecked(1618), c.centreBox);
        EXPECT_EQ(dlg->isChecked(1619), c.widthBox);
        EXPECT_TRUE(dlg->isChecked(c.radio));
    }
}

TEST_F(PanelTest, SaveScriptAfterStartUpAndLoadScript)
{
    qmtest::TempDir tmp;
    dialogs.fileAnswers.push_back(tmp.file("p.script"));
    clickButton(1664);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Save Synth Parameter Script");
    EXPECT_EQ(qmtest::readFile(tmp.file("p.script")),
              "8.000000\n0.080000\n20.000000\n99999.000000\n99999.000000\n10\n0\n"
              "0.500000\n1.000000\n0.800000\n1\n");

    dialogs.fileAnswers.push_back(qmtest::dataPath("panel/bar.script"));
    clickButton(1663);
    EXPECT_FLOAT_EQ(g_stripLength, 12.5f);
    // Every option control shows the values read: edits, slider and boxes.
    struct Text {
        int id;
        const char* text;
    };
    for (const Text& t : {Text{1603, "12.5"}, Text{1523, "0.25"}, Text{1602, "7.5"}, Text{1595, "3.5"},
                          Text{1597, "4.5"}, Text{1662, "6"}, Text{1532, "0.6"}}) {
        SCOPED_TRACE(t.id);
        EXPECT_EQ(text(t.id), t.text);
    }
    EXPECT_EQ(slider(1531)->value(), 50);
    EXPECT_FALSE(g_resample);
    EXPECT_FALSE(dlg->isChecked(1515));
}

TEST_F(PanelTest, GuideCurveDeleteRemovesOnlyTheGuideCurve)
{
    DriverSpy spy;
    spy.install();
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}});
    CPolygon* guide = lines().getLine(1);
    CPolygon* last = lines().getLine(2);

    sel().addToSelection(1);
    clickButton(1542);  // "set" without onCurve: nothing
    EXPECT_EQ(guideCurve(), nullptr);
    clickButton(1525);  // onCurve
    EXPECT_TRUE(g_onCurve);
    EXPECT_TRUE(g_seamless);
    clickButton(1542);
    EXPECT_EQ(guideCurve(), guide);
    EXPECT_TRUE(guideCurveSet());
    EXPECT_EQ(spy.calls, (Calls{"guide(1)"}));

    clickButton(1541);  // "del"
    EXPECT_EQ(lines().getLineNum(), 2);
    EXPECT_EQ(lines().getLine(1), last);
    EXPECT_EQ(guideCurve(), nullptr);
    EXPECT_FALSE(guideCurveSet());

    // A guide curve whose line is deleted by other means is forgotten.
    sel().clearSelection();
    sel().addToSelection(0);
    clickButton(1542);
    EXPECT_EQ(guideCurve(), lines().getLine(0));
    clickButton(1085);
    EXPECT_EQ(guideCurve(), nullptr);

    // Closing the window: the set keeps its lines and its guide curve, which is one of them.
    sel().addToSelection(0);
    clickButton(1542);
    CPolygon* kept = guideCurve();
    ASSERT_NE(kept, nullptr);
    const int before = lines().getLineNum();
    view.reset();
    EXPECT_EQ(lines().getLineNum(), before);
    EXPECT_EQ(guideCurve(), kept);
    EXPECT_EQ(lines().getLine(0), kept);
}

TEST_F(PanelTest, DumpRawPieceNeedsAModel)
{
    addRects({{0, 0, 10, 10}});
    clickButton(1624);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "There are no pieces to dump: run \"Init synthesis\" first.");
    EXPECT_TRUE(dialogs.fileRequests.empty());
}

TEST_F(PanelTest, AutoCountsEnableTheirControls)
{
    DriverSpy spy;
    spy.install();
    clickButton(1659);  // "Auto" of #hole* off
    EXPECT_FALSE(g_autoHoles);
    EXPECT_TRUE(w(1637)->isEnabled());
    EXPECT_TRUE(spy.calls.empty());
    clickButton(1596);  // "Auto" of #part* on
    EXPECT_TRUE(g_autoComponents);
    EXPECT_FALSE(w(1586)->isEnabled());
    EXPECT_FALSE(w(1585)->isEnabled());
    EXPECT_EQ(spy.calls, (Calls{"all(0)"}));
}

TEST_F(PanelTest, OnCurveRowSwitches)
{
    DriverSpy spy;
    spy.install();
    // "loopy" does nothing while onCurve is off.
    clickButton(1533);
    EXPECT_TRUE(g_notLoopy);
    EXPECT_TRUE(spy.calls.empty());
    dlg->setCheck(1533, false);

    clickButton(1525);
    EXPECT_TRUE(g_onCurve);
    EXPECT_TRUE(g_seamless);
    EXPECT_TRUE(dlg->isChecked(1477));  // the "seamless*" box shows the option in force
    clickButton(1533);                  // loopy on: synthesized along the curve
    EXPECT_FALSE(g_notLoopy);
    EXPECT_EQ(spy.calls, (Calls{"guide(1)"}));
    clickButton(1631);  // closed ring
    EXPECT_TRUE(g_closedRing);
    EXPECT_EQ(spy.calls.size(), 2u);

    g_seamless = false;
    clickButton(1525);  // off again: the closed ring goes
    EXPECT_FALSE(g_onCurve);
    EXPECT_FALSE(g_closedRing);
    EXPECT_FALSE(dlg->isChecked(1631));
    EXPECT_TRUE(g_seamless);
}

TEST_F(PanelTest, InitSynthesisDragAndOutputWriteAResultThatReadsBack)
{
    ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar_two_holes.sply")));
    clickButton(1284);
    ASSERT_EQ(view->m_editMode, CMosk_2Dview::kModeSynthesis);
    ASSERT_TRUE(hasSynthesisModel(lines()));

    // The graph drag of mode 8: node 1 moved along x, then the interactive re-synthesis.
    SynthesisContext& S = lines().synthesis();
    S.m_selectedNode = 1;
    lines().moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + 45.0, S.m_ArtiGraph_Vcur[1].y);
    lines().resynthesizeAllCages(true);
    ASSERT_FALSE(firstCagePath(lines()).empty());

    qmtest::TempDir tmp;
    dialogs.fileAnswers.push_back(tmp.file("result.sply"));
    clickButton(1509);  // "output"
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Save Polygons");
    const std::string written = qmtest::readFile(tmp.file("result.sply"));
    // One record: the outline holding the three holes of the longer bar.
    EXPECT_EQ(written.rfind("# PLY -- polygons file\n# synthesis result\n\n1\n", 0), 0u);
    CMultiPolygon back;
    ASSERT_TRUE(back.loadPolygonsFile(tmp.file("result.sply").c_str(), false));
    ASSERT_EQ(back.getLineNum(), 1);
    EXPECT_EQ(back.getLine(0)->m_holes.size(), 3u);
    EXPECT_TRUE(messages.messages.empty());

    // ">>" and "Record Results" now step the real synthesis.
    const float before = g_autoCor;
    clickButton(1604);
    EXPECT_GT(g_autoCor, before);
    EXPECT_TRUE(view->m_recordSteps.writeResult(tmp.file("again.sply")));
    EXPECT_EQ(qmtest::readFile(tmp.file("again.sply")).rfind("# PLY -- polygons file\n# synthesis result\n\n1\n", 0),
              0u);

    // "dump raw piece" with a model writes the pieces.
    dialogs.fileAnswers.push_back(tmp.file("raw.sply"));
    clickButton(1624);
    EXPECT_FALSE(qmtest::readFile(tmp.file("raw.sply")).empty());

    // The written result opens as the shape shown, and Init takes it. The result ">>" made was
    // never written: the lines read over it asked first (answered Yes).
    ASSERT_TRUE(doc.OnOpenDocument(tmp.file("result.sply")));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::QuestionDefaultNo);
    EXPECT_EQ(messages.messages[0].text, "The synthesized result of  has not been written.\nLoad anyway?");
    messages.messages.clear();
    clickButton(1284);
    EXPECT_TRUE(hasSynthesisModel(lines()));
    EXPECT_TRUE(messages.messages.empty());
}

// The result goes with the lines it was made from, whichever way they leave the set: deleted by
// "del" or the view's Delete key, replaced by "Load", or taken into the outline as a hole. Nothing
// of it is drawn (the pieces, the handles, the red line), a drag where the handle was changes
// nothing, "output" writes no result, and "Init synthesis" starts again from what is left.
// "output" with no shape at all, or with lines never synthesized, says why in a box, without a
// file dialog.
TEST_F(PanelTest, TheResultGoesWithTheLinesItWasMadeFrom)
{
    const std::string nothing = "There is nothing to write: the document holds no shape. Open or draw a shape, press "
                                "\"Init synthesis\" and drag a handle first.";
    clickButton(1509);  // "output" in the empty start-up document
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "Information");
    EXPECT_EQ(messages.messages[0].text, nothing);
    EXPECT_TRUE(dialogs.fileRequests.empty());

    const struct {
        const char* name;
        std::function<void()> act;
        int linesLeft;
    } ways[] = {
        {"All and del",
         [this] {
             clickButton(1086);  // "All"
             clickButton(1085);  // "del"
         },
         0},
        {"All and the view's Delete key",
         [this] {
             clickButton(1086);
             QTest::keyClick(view.get(), Qt::Key_Delete);
         },
         0},
        {"the small box picked and del",
         [this] {
             clickButton(1074);  // "Pick"
             sel().addToSelection(1);
             clickButton(1085);
         },
         1},
        {"Load of another shape",
         [this] {
             messages.saveAnswer = platform::kNo;  // the box over the bar goes unsaved
             dialogs.fileAnswers.push_back(qmtest::dataPath("synth_bar.sply"));
             clickButton(32868);
         },
         1},
        {"the small box made a hole of the bar",
         [this] {
             clickButton(1074);
             sel().addToSelection(0);
             clickButton(1502);  // "boundary": the bar; the small box is selected now
             clickButton(1187);  // "holes"
         },
         1},
    };
    const QImage white = [this] {
        QImage img(view->size(), QImage::Format_ARGB32);
        img.fill(QColor(255, 255, 255));
        return img;
    }();
    auto curveOff = [this] {
        if (dlg->isChecked(1081))
            clickButton(1081);  // "curve": the lines hidden, the synthesis canvas alone
    };
    qmtest::TempDir tmp;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // The bar with a small box over it between its holes, synthesized and dragged longer.
        ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar_two_holes.sply")));
        lines().addLine(makeRect(55, 10, 65, 20), true);
        view->setTransform(2.0f, 20.0f, 100.0f);
        if (!dlg->isChecked(1588))
            clickButton(1588);  // "uniform"
        type(1474, "6");
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            clickButton(1284);
        }
        ASSERT_TRUE(hasSynthesisModel(lines()));
        const QPoint handle = rightHandleOnScreen();
        dragRightHandleTo(1.3);
        ASSERT_FALSE(firstCagePath(lines()).empty());
        curveOff();
        ASSERT_FALSE(rendered() == white);
        messages.messages.clear();
        dialogs.fileRequests.clear();

        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            way.act();
        }
        messages.messages.clear();
        ASSERT_EQ(lines().getLineNum(), way.linesLeft);
        EXPECT_FALSE(hasSynthesisModel(lines()));
        EXPECT_TRUE(firstCagePath(lines()).empty());
        curveOff();
        EXPECT_TRUE(rendered() == white);
        view->m_editMode = CMosk_2Dview::kModeSynthesis;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            doc2dtest::drag(view.get(), handle, handle + QPoint(60, 0));
        }
        EXPECT_EQ(lines().getLineNum(), way.linesLeft);
        EXPECT_TRUE(rendered() == white);
        EXPECT_TRUE(messages.messages.empty());

        const std::string file = tmp.file("result.sply");
        std::filesystem::remove(file);
        dialogs.fileAnswers.assign(1, file);
        dialogs.fileRequests.clear();
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            clickButton(1509);  // "output"
        }
        if (way.linesLeft == 0) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].title, "Information");
            EXPECT_EQ(messages.messages[0].text, nothing);
            EXPECT_TRUE(dialogs.fileRequests.empty());
            EXPECT_FALSE(std::filesystem::exists(file));
        } else {
            // The lines left hold no synthesis: nothing to write, said before a file is asked for.
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].title, "Information");
            EXPECT_EQ(messages.messages[0].text,
                      "There is nothing to write: the shape has not been synthesized. Press \"Init synthesis\" and "
                      "drag a handle first.");
            EXPECT_TRUE(dialogs.fileRequests.empty());
            EXPECT_FALSE(std::filesystem::exists(file));
            dialogs.fileAnswers.clear();  // the answer no dialog took
        }

        messages.messages.clear();
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            clickButton(1284);
        }
        EXPECT_EQ(hasSynthesisModel(lines()), way.linesLeft > 0);
        if (way.linesLeft == 0) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text,
                      "Init synthesis: there is no shape to synthesize. Open or draw a closed outline first.");
        }
    }
}

// A model in which no chain has been found (just initialised, or dragged only to lengths without
// a solution) has no result: "output" says so before any file dialog, writes nothing and prints
// nothing about saving.
TEST_F(PanelTest, OutputWithoutAChainRefusesBeforeAskingForAFile)
{
    ASSERT_NO_FATAL_FAILURE(openAndInit("synth_bar_two_holes.sply"));
    ASSERT_TRUE(hasSynthesisModel(lines()));
    ASSERT_TRUE(firstCagePath(lines()).empty());
    messages.messages.clear();
    qmtest::TempDir tmp;
    const std::string file = tmp.file("result.sply");
    dialogs.fileAnswers.assign(1, file);
    std::string console;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1509);  // "output"
        console = out.take() + err.take();
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "ERROR");
    // The panel's command refuses: the writer is not reached.
    EXPECT_EQ(messages.messages[0].text,
              "\"output\" has quit. There is no synthesized result: no chain of pieces has been found; no file is "
              "written.");
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(console.find("#Saving into"), std::string::npos);
    EXPECT_EQ(console, "");
}

// Dragged to a length where no chain of the wanted topology exists, the set keeps the last chain
// found; "output" says the file would hold it deformed to this length, and writes only on Yes.
TEST_F(PanelTest, OutputAtALengthWithoutAnAssemblyAsksBeforeWriting)
{
    ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar_two_holes.sply")));
    SynthesisContext& S = lines().synthesis();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
    }
    stretchBy(45.0);
    const std::deque<int> found = S.m_cagePath[0];
    ASSERT_FALSE(found.empty());
    qmtest::TempDir tmp;
    {
        // Where the chain was found: no question.
        dialogs.fileAnswers.push_back(tmp.file("found.sply"));
        qmtest::StderrCapture err;
        clickButton(1509);
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_FALSE(qmtest::readFile(tmp.file("found.sply")).empty());
    }
    g_autoHoles = false;
    g_targetHoles = 40;
    stretchBy(20.0);
    ASSERT_EQ(S.m_cagePath[0], found);  // no chain with 40 holes: the last one stays
    const std::string question =
        "No assembly of the shape was found at its current length: the file would hold the last chain found, "
        "squeezed or stretched to this length. Write it anyway?";
    struct Case {
        int answer;
        bool written;
    };
    for (const Case& c : {Case{platform::kNo, false}, Case{platform::kYes, true}}) {
        SCOPED_TRACE(c.answer);
        messages.messages.clear();
        messages.questionAnswer = c.answer;
        dialogs.fileRequests.clear();
        dialogs.fileAnswers.assign(1, tmp.file("squeezed.sply"));
        qmtest::StderrCapture err;
        clickButton(1509);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::QuestionDefaultNo);
        EXPECT_EQ(messages.messages[0].title, "Quillmor");
        EXPECT_EQ(messages.messages[0].text, question);
        EXPECT_EQ(dialogs.fileRequests.size(), c.written ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(tmp.file("squeezed.sply")), c.written);
    }
}

// The bundled ladder dragged 180 shorter, where no assembly is found: written through "Write it
// anyway?", the last chain squeezed to this length lays two holes over each other. The question
// names the holes that cross before a file is chosen; the box after the write names the record
// and why "Init synthesis" would refuse it, as opening the file does.
TEST_F(PanelTest, ASqueezedResultWrittenAnywayNamesTheRecordTheReaderRefuses)
{
    ASSERT_TRUE(doc.OnOpenDocument(std::string(std::getenv("QM_SOURCE_DIR")) + "/data/samples/ladder.sply"));
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);  // "Init synthesis"
    }
    // Step by step, as a mouse drag goes: the wanted hole count follows the length ("Auto").
    for (double by : {-40.0, -80.0, -120.0, -180.0})
        stretchBy(by);
    ASSERT_EQ(g_targetHoles, 2);
    ASSERT_TRUE(lines().synthesis().keepsAnEarlierChain());
    qmtest::TempDir tmp;
    const std::string file = tmp.file("squeezed.sply");
    messages.questionAnswer = platform::kYes;
    dialogs.fileAnswers.assign(1, file);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1509);  // "output"
    }
    // Asked about the squeezed chain with the polygons it makes cross, then about the shape it
    // makes, both before the write.
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::QuestionDefaultNo);
    EXPECT_EQ(messages.messages[0].text,
              "No assembly of the shape was found at its current length: the file would hold the last chain found, "
              "squeezed or stretched to this length, and some of its polygons cross each other: record 1 hole 1 and "
              "record 1 hole 2 (2 crossings). Write it anyway?");
    EXPECT_EQ(messages.messages[1].kind, platform::MessageKind::QuestionDefaultNo);
    EXPECT_EQ(messages.messages[1].text,
              "The file would hold a shape that \"Init synthesis\" refuses: record 1 (holes 1 and 2 of line 1 overlap "
              "or share more than a corner at (48.9626, 45)). Write it anyway?");
    EXPECT_EQ(messages.messages[2].title, "WARNING");
    EXPECT_EQ(messages.messages[2].text,
              file +
                  " is written, but some of its polygons cross each other: record 1 hole 1 and record 1 hole 2 (2 "
                  "crossings). Opened again, it is a shape that \"Init synthesis\" refuses: record 1 (holes 1 and 2 "
                  "of line 1 overlap or share more than a corner at (48.9626, 45)).");
    CMultiPolygon back;
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(back.loadPolygonsFile(file.c_str(), false));
    }
    EXPECT_EQ(firstShapeDefect(back), "holes 1 and 2 of line 1 overlap or share more than a corner at (48.9626, 45)");
}

// The two-holed bar laid along a half turn of radius 8, tighter than half its height: its outline
// folds across a hole, a result the shape reader refuses. "output" and "Record Results" ask before
// any file is chosen, naming the record and the reader's reason with its place; "No" leaves the
// file there as it was and records nothing, "Yes" writes what opening the file then refuses.
TEST_F(PanelTest, AResultTheReaderRefusesIsAskedAboutBeforeWriting)
{
    openAndInit("synth_bar_two_holes.sply");
    ASSERT_TRUE(hasSynthesisModel(lines()));
    g_targetComponents = 1;
    g_targetHoles = 1;
    g_onCurve = true;
    g_seamless = true;
    // 40 to the right, a half turn of radius 8, back to the left: 165 long.
    const double pi = std::acos(-1.0), r = 8.0;
    std::vector<Point2D> pts{{0, 100}, {20, 100}, {40, 100}};
    for (int k = 1; k <= 16; ++k) {
        const double a = pi / 2 - pi * k / 16.0;
        pts.emplace_back(40 + r * std::cos(a), 100 - r + r * std::sin(a));
    }
    for (int k = 1; k <= 4; ++k)
        pts.emplace_back(40 - (125.0 - r * pi) * k / 4.0, 100 - 2 * r);
    CPolygon guide;
    guide.addVertices(pts);
    SynthesisContext& S = lines().synthesis();
    S.setGuideCurve(&guide);
    struct LetGo {
        SynthesisContext& S;
        ~LetGo() { S.setGuideCurve(nullptr); }
    } letGo{S};  // the guide goes before the document
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        lines().synthesizeForTarget(guide, true);
    }
    ASSERT_FALSE(S.keepsAnEarlierChain());
    type(1627, "1");  // "screen shot loops=": the current result alone
    const std::string reason = "hole 1 of line 1 crosses its outline at (35.8638, 95.0078)";
    const std::string question = "The file would hold a shape that \"Init synthesis\" refuses: record 1 (" + reason +
                                 "). Write it anyway?";
    qmtest::TempDir tmp;
    const std::string file = tmp.file("kept.sply");
    struct Case {
        int answer;
        bool written;
    };
    for (const Case& c : {Case{platform::kNo, false}, Case{platform::kYes, true}}) {
        SCOPED_TRACE(c.answer);
        qmtest::writeFile(file, "# PLY -- polygons file\n# a good shape\n\n0\n");
        dialogs.fileRequests.clear();
        const WrittenResults w =
            writeOutputAndRecord(file, tmp.file(c.written ? "recorded" : "not recorded"), c.answer, question);
        // Asked by "output" before its file dialog, then by "Record Results" before its folder
        // dialog and its picture; "No" ends the recording with no box after the question.
        EXPECT_EQ(w.questions, 2);
        ASSERT_FALSE(messages.messages.empty());
        EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::QuestionDefaultNo);
        EXPECT_EQ(dialogs.fileRequests.size(), c.written ? 1u : 0u);
        EXPECT_EQ(w.recorded, c.written);
        EXPECT_EQ(w.folderChosen, c.written);
        EXPECT_EQ(w.pictures, c.written);
        EXPECT_EQ(messages.messages.back().text, c.written ? "done." : question);
        const std::string text = qmtest::readFile(file);
        if (!c.written) {
            EXPECT_EQ(text, "# PLY -- polygons file\n# a good shape\n\n0\n");
            continue;
        }
        EXPECT_EQ(text.rfind("# PLY -- polygons file\n# synthesis result\n", 0), 0u);
        CMultiPolygon back;
        {
            qmtest::StdoutCapture out;
            ASSERT_TRUE(back.loadPolygonsFile(file.c_str(), false));
        }
        EXPECT_EQ(firstShapeDefect(back), reason);
    }
}

// With "uniform" on the solvers read a cage's piece count, not its length: a mouse drag that
// keeps the count synthesizes nothing, and the chain shown is the one a synthesis at the new
// length chooses. "output" and "Record Results" write it without a question; they ask where the
// last synthesis found no chain for the current count.
TEST_F(PanelTest, AfterAUniformDragOutputAndRecordResultsAskOnlyWhereNoChainWasFound)
{
    addRects({{0, 0, 100, 40}});
    view->setTransform(1.0f, 20.0f, 100.0f);
    if (!dlg->isChecked(1588))
        clickButton(1588);  // "uniform"
    type(1474, "11");
    type(1627, "1");  // "screen shot loops=": the current result alone
    SynthesisContext& S = lines().synthesis();
    auto init = [&] {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
    };
    auto dragTo = [this](double factor) { dragRightHandleTo(factor); };
    const std::string question =
        "No assembly of the shape was found at its current length: the file would hold the last chain found, "
        "squeezed or stretched to this length. Write it anyway?";
    qmtest::TempDir tmp;
    // "output" then "Record Results", each answered `answer` if asked: the questions asked and
    // whether each wrote its polygon file. A recording ends with the box "done."; answered No, it
    // ends at its question, having chosen no folder and written no picture.
    using Written = WrittenResults;
    int run = 0;
    auto writeBoth = [&](int answer) {
        ++run;
        const Written w = writeOutputAndRecord(tmp.file("output" + std::to_string(run) + ".sply"),
                                               tmp.file("record" + std::to_string(run)), answer, question);
        const bool declined = answer == platform::kNo && w.questions > 0;
        EXPECT_EQ(messages.messages.back().text, declined ? question : "done.");
        EXPECT_EQ(w.folderChosen, !declined);
        EXPECT_EQ(w.pictures, !declined);
        return w;
    };

    init();
    dragTo(1.5);
    ASSERT_EQ(S.m_cagePieceNum[0], 15);
    ASSERT_EQ(S.m_cagePath[0].size(), 15u);
    dragTo(1.52);
    EXPECT_EQ(S.m_cagePieceNum[0], 15);
    const std::deque<int> kept = S.m_cagePath[0];
    const Written keptWritten = writeBoth(platform::kNo);
    EXPECT_EQ(keptWritten.questions, 0);
    EXPECT_TRUE(keptWritten.output);
    EXPECT_TRUE(keptWritten.recorded);

    // The same shape initialised afresh and dragged straight to that length chooses that chain.
    init();
    dragTo(1.52);
    EXPECT_EQ(S.m_cagePath[0], kept);

    // More holes than a chain may carry: the drag to 17 pieces finds no chain and keeps the
    // 15 pieces. Asked, "No" writes nothing and "Yes" writes both files.
    g_autoHoles = false;
    g_targetHoles = 40;
    dragTo(1.72);
    ASSERT_EQ(S.m_cagePieceNum[0], 17);
    ASSERT_EQ(S.m_cagePath[0], kept);
    struct Case {
        int answer;
        bool written;
    };
    for (const Case& c : {Case{platform::kNo, false}, Case{platform::kYes, true}}) {
        SCOPED_TRACE(c.answer);
        const Written w = writeBoth(c.answer);
        EXPECT_EQ(w.questions, 2);
        EXPECT_EQ(w.output, c.written);
        EXPECT_EQ(w.recorded, c.written);
    }
}

// A chain chosen with "uniform" at one length, then a drag with "uniform" off to a length where
// no chain of the wanted topology exists: the chain shown is the earlier one, stretched. Ticking
// "uniform" again changes no length and chooses nothing: "output" and "Record Results" still ask,
// as the status line still tells that nothing was found (the piece count that uniform slicing
// keeps was left from the earlier length while "uniform" was off).
TEST_F(PanelTest, ATickOfUniformDoesNotMakeAnEarlierChainCountAsChosen)
{
    ASSERT_TRUE(initUniformBox(100.0, 1.0f, "11", true));
    type(1627, "1");  // "screen shot loops=": the current result alone
    SynthesisContext& S = lines().synthesis();
    auto dragTo = [this](double factor) { dragRightHandleTo(factor); };
    auto statusColour = [this] {
        gdi::RecordingGraphics g;
        drawTopologyStatus(lines(), g);
        return g.calls.empty() ? std::string("(none)") : g.calls[0].brush.color == 0xffff0000u ? "red" : "grey";
    };
    const std::string question =
        "No assembly of the shape was found at its current length: the file would hold the last chain found, "
        "squeezed or stretched to this length. Write it anyway?";
    qmtest::TempDir tmp;
    int run = 0;
    // "output" then "Record Results", each answered No: the questions asked and the files written.
    auto writeBoth = [&](int& questions) {
        ++run;
        const WrittenResults w = writeOutputAndRecord(tmp.file("output" + std::to_string(run) + ".sply"),
                                                      tmp.file("record" + std::to_string(run)), platform::kNo, question);
        questions = w.questions;
        return w.output || w.recorded;
    };

    dragTo(2.0);
    ASSERT_EQ(S.m_cagePieceNum[0], 20);
    ASSERT_EQ(S.m_cagePath[0].size(), 20u);
    EXPECT_EQ(statusColour(), "red");
    EXPECT_TRUE(S.chainChosenAtPresentLength());
    const std::deque<int> chosen = S.m_cagePath[0];

    clickButton(1588);  // "uniform" off
    ASSERT_FALSE(g_uniformSlicing);
    wantHoles("40");
    ASSERT_EQ(g_targetHoles, 40);
    dragTo(2.3);
    ASSERT_EQ(S.m_cagePath[0], chosen);  // nothing with 40 holes: the 20 pieces chosen at 2x stay
    EXPECT_EQ(statusColour(), "grey");
    EXPECT_FALSE(S.chainChosenAtPresentLength());
    int questions = 0;
    EXPECT_FALSE(writeBoth(questions));
    EXPECT_EQ(questions, 2);

    clickButton(1588);  // "uniform" on again: no length changes, no chain is chosen
    ASSERT_TRUE(g_uniformSlicing);
    ASSERT_EQ(S.m_cagePath[0], chosen);
    EXPECT_EQ(statusColour(), "grey");
    EXPECT_FALSE(S.chainChosenAtPresentLength());
    EXPECT_FALSE(writeBoth(questions));
    EXPECT_EQ(questions, 2);
}

// With "large table" off the shortest path chooses the chain: after a mouse drag the canvas
// shows its status line in red, as after the table.
TEST_F(PanelTest, WithoutTheLargeTableADragShowsTheStatusLine)
{
    ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar_two_holes.sply")));
    view->setTransform(2.0f, 20.0f, 150.0f);  // the bar below the status line
    if (dlg->isChecked(1580))
        clickButton(1580);  // "large table" off
    ASSERT_FALSE(g_largeTable);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);  // "Init synthesis"
    }
    ASSERT_TRUE(hasSynthesisModel(lines()));
    ASSERT_TRUE(g_showAuxData);
    auto statusLine = [this] {
        gdi::RecordingGraphics g;
        drawTopologyStatus(lines(), g);
        return g.calls.empty() ? std::string("(none)")
                               : g.calls[0].text + (g.calls[0].brush.color == 0xffff0000u ? " [red]" : " [grey]");
    };
    auto redIn = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == QColor(255, 0, 0))
                    return true;
        return false;
    };
    EXPECT_EQ(statusLine(), "(none)");
    EXPECT_FALSE(redIn(rendered()));
    SynthesisContext& S = lines().synthesis();
    const QPoint at = rightHandleOnScreen();
    const Point2D from = S.m_ArtiGraph_Vcur[1];
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        doc2dtest::drag(view.get(), at, screen(from.x + 45.0, from.y));
    }
    ASSERT_EQ(S.m_cagePath[0].size(), 4u);  // the search places the cage's own count
    EXPECT_EQ(statusLine(), "Num.Components = 1, Num.Holes = 1 [red]");
    EXPECT_TRUE(redIn(rendered()));
}

// A drag step in the view re-synthesizes with "seamless*" on: the panel's box shows it ticked,
// as after any other change of the options.
TEST_F(PanelTest, AGraphDragStepTicksSeamlessInThePanel)
{
    ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar_two_holes.sply")));
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);
    }
    ASSERT_EQ(view->m_editMode, CMosk_2Dview::kModeSynthesis);
    ASSERT_FALSE(g_seamless);
    ASSERT_FALSE(dlg->isChecked(1477));
    SynthesisContext& S = lines().synthesis();
    const QPoint at = rightHandleOnScreen();
    const Point2D dir = S.m_edgeDirs[static_cast<size_t>(S.m_nodeEdges[1][0])];
    const Point2D from = S.m_ArtiGraph_Vcur[1];
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        doc2dtest::drag(view.get(), at, screen(from.x + 45.0 * dir.x, from.y + 45.0 * dir.y));
    }
    ASSERT_TRUE(g_seamless);
    EXPECT_TRUE(dlg->isChecked(1477));
}

// A box at the slice limit of "large table" off: a drag to twice its length is over the step's
// bound. The drag is refused once, with the handle and the result as they were, and the rest of
// that drag asks nothing more; the next drag is a drag of its own.
TEST_F(PanelTest, ADragOverTheStepBoundIsRefusedOnceAndEndsThere)
{
    ASSERT_TRUE(initUniformBox(1000, 0.3f, "211", false));  // "large table" off
    ASSERT_TRUE(messages.messages.empty());
    SynthesisContext& S = lines().synthesis();
    const QPoint at = rightHandleOnScreen();
    const Point2D from = S.m_ArtiGraph_Vcur[1];
    const std::deque<int> path = S.m_cagePath[0];
    const int pieces = S.m_cagePieceNum[0];
    const std::string refused =
        "Synthesis: cage 0 would place 428 pieces from 210 candidates, more than a step can handle within about "
        "1 GB of memory and a few seconds. Drag to a shorter length, or set fewer slices in \"#Slice:\"; the last "
        "result stays.";
    for (int drag = 1; drag <= 2; ++drag) {
        SCOPED_TRACE(drag);
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            sendMouse(view.get(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            for (double length : {2000.0, 2100.0, 2200.0})
                sendMouse(view.get(), QEvent::MouseMove, screen(length, 20.0), Qt::NoButton, Qt::LeftButton);
            sendMouse(view.get(), QEvent::MouseButtonRelease, screen(2200.0, 20.0), Qt::LeftButton, Qt::NoButton);
        }
        ASSERT_EQ(messages.messages.size(), static_cast<size_t>(drag));
        EXPECT_EQ(messages.messages.back().title, "WARNING");
        EXPECT_EQ(messages.messages.back().text, refused);
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, from.x);
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].y, from.y);
        EXPECT_EQ(S.m_cagePath[0], path);
        EXPECT_EQ(S.m_cagePieceNum[0], pieces);
    }
}

// A graph-node drag whose solver runs out of memory at its first step: one ERROR box, the step is
// given up with the handle and the chain as they were (not the last chain stretched along), and
// the rest of the drag does nothing; the next drag is a drag of its own.
class GraphDragOutOfMemoryTest : public PanelTest {
protected:
    struct Case {
        bool largeTable;
        std::function<void()> failNext;
        const char* box;
    };
    void run(const Case& c);
};

TEST_F(GraphDragOutOfMemoryTest, InTheTable)
{
    run({true, [] { dp_testing::failStateAllocationAfter(1); },
         "Not enough memory for the synthesis table of this cage (17 steps, 10 candidates); its synthesis was "
         "abandoned."});
}

TEST_F(GraphDragOutOfMemoryTest, InTheSearch)
{
    run({false, [] { search_testing::failNextGraphBuild(true); },
         "Not enough memory to synthesize cage 0; its last result stays."});
}

void GraphDragOutOfMemoryTest::run(const Case& c)
{
    {
        ASSERT_TRUE(initUniformBox(100, 2.0f, "11", c.largeTable));
        SynthesisContext& S = lines().synthesis();
        auto handleAt = [&] { return rightHandleOnScreen(); };
        // A first drag to 1.5 times the length gives a chain.
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            drag(view.get(), handleAt(), handleAt() + QPoint(100, 0));
        }
        ASSERT_TRUE(messages.messages.empty());
        const Point2D from = S.m_ArtiGraph_Vcur[1];
        const std::deque<int> path = S.m_cagePath[0];
        ASSERT_EQ(path.size(), 15u);
        const std::vector<Point2D> points = S.m_resultPoints[0];
        const Point2D handle = *S.m_handleCages[1]->getVertex(0);
        {
            // While the box is up, the view shows the handle back where it was.
            std::vector<double> nodeAtBox, handleAtBox;
            WhileBoxIsUp atBox([&] {
                nodeAtBox.push_back(S.m_ArtiGraph_Vcur[1].x);
                handleAtBox.push_back(S.m_handleCages[1]->getVertex(0)->x);
            });
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            const QPoint at = handleAt();
            sendMouse(view.get(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            c.failNext();
            for (int dx : {40, 80, 120})
                sendMouse(view.get(), QEvent::MouseMove, at + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
            sendMouse(view.get(), QEvent::MouseButtonRelease, at + QPoint(120, 0), Qt::LeftButton, Qt::NoButton);
            dp_testing::failStateAllocationAfter(0);
            search_testing::failNextGraphBuild(false);
            EXPECT_EQ(nodeAtBox, std::vector<double>{from.x});
            EXPECT_EQ(handleAtBox, std::vector<double>{handle.x});
        }
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "ERROR");
        EXPECT_EQ(messages.messages[0].text, c.box);
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].x, from.x);
        EXPECT_EQ(S.m_ArtiGraph_Vcur[1].y, from.y);
        EXPECT_EQ(S.m_cagePath[0], path);
        EXPECT_EQ(S.m_cagePieceNum[0], 15);
        EXPECT_EQ(S.m_handleCages[1]->getVertex(0)->x, handle.x);
        ASSERT_EQ(S.m_resultPoints[0].size(), points.size());
        for (size_t k = 0; k < points.size(); ++k)
            EXPECT_EQ(S.m_resultPoints[0][k].x, points[k].x) << k;

        // The next drag is taken as any other.
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            drag(view.get(), handleAt(), handleAt() - QPoint(60, 0));
        }
        EXPECT_EQ(messages.messages.size(), 1u);
        EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x, from.x - 30.0, 0.5);
        EXPECT_EQ(S.m_cagePath[0].size(), 12u);
    }
}

// The middle of a slider's handle, in the slider.
QPoint sliderHandleCentre(QSlider* s)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    opt.upsideDown = s->invertedAppearance();
    opt.subControls = QStyle::SC_All;
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
}

// The "autoCor*" slider dragged by the mouse re-synthesizes as it moves; every step running out of
// memory, the drag ends at the first (one ERROR box), the moves after it synthesize nothing, and the
// slider and the weight go back to the value last synthesized. The next drag is a drag of its own.
TEST_F(PanelTest, ASliderDragEndsAtItsFirstGivenUpStep)
{
    ASSERT_TRUE(initUniformBox(100, 2.0f, "11", false));  // "large table" off: the search solver
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        const QPoint at = rightHandleOnScreen();
        drag(view.get(), at, at + QPoint(100, 0));
    }
    ASSERT_TRUE(messages.messages.empty());
    SynthesisContext& S = lines().synthesis();
    const std::deque<int> path = S.m_cagePath[0];
    ASSERT_EQ(path.size(), 15u);

    QSlider* cor = slider(1531);
    ASSERT_NE(cor, nullptr);
    const int value = cor->value();
    const float weight = g_autoCor;
    // Drags the slider from its handle by `dx` pixels in three moves, each step failing when `fail`.
    auto dragSlider = [&](int dx, bool fail) {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        const QPoint from = sliderHandleCentre(cor);
        sendMouse(cor, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int k = 1; k <= 3; ++k) {
            search_testing::failNextGraphBuild(fail);
            sendMouse(cor, QEvent::MouseMove, from + QPoint(dx * k / 3, 0), Qt::NoButton, Qt::LeftButton);
            settle();
        }
        sendMouse(cor, QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
        settle();
        search_testing::failNextGraphBuild(false);
    };
    const int runs = dlg->m_rerunCount;
    dragSlider(60, true);
    EXPECT_EQ(dlg->m_rerunCount, runs + 1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "ERROR");
    EXPECT_EQ(messages.messages[0].text, "Not enough memory to synthesize cage 0; its last result stays.");
    EXPECT_FALSE(cor->isSliderDown());
    EXPECT_EQ(cor->value(), value);
    EXPECT_EQ(text(1523), "0.080");
    EXPECT_FLOAT_EQ(g_autoCor, weight);
    EXPECT_EQ(S.m_cagePath[0], path);

    // The next drag synthesizes at each move.
    dragSlider(60, false);
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_GE(dlg->m_rerunCount, runs + 4);
    EXPECT_GT(cor->value(), value);
    EXPECT_GT(g_autoCor, weight);

    // A drag whose release a box took (it never reaches the slider): the slider and the weight are
    // back at the value last synthesized at once, the slider stays down, and the next key in the
    // panel ends the drag; a weight typed then is synthesized.
    const int later = dlg->m_rerunCount;
    const int synthesized = cor->value();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        const QPoint from = sliderHandleCentre(cor);
        sendMouse(cor, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        search_testing::failNextGraphBuild(true);
        sendMouse(cor, QEvent::MouseMove, from + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
        settle();
        search_testing::failNextGraphBuild(false);
    }
    ASSERT_EQ(messages.messages.size(), 2u);
    ASSERT_TRUE(cor->isSliderDown());
    EXPECT_EQ(cor->value(), synthesized);
    keyOn(1523, Qt::Key_End);
    EXPECT_FALSE(cor->isSliderDown());
    EXPECT_EQ(cor->value(), synthesized);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        type(1523, "0.2");
        settle();
    }
    EXPECT_FLOAT_EQ(g_autoCor, 0.2f);
    EXPECT_EQ(dlg->m_rerunCount, later + 2);
}

// The "autoCor*" slider dragged to weights whose step is over the bound of a step: one box, and by
// the time it shows, the slider and the weight are back at the value last synthesized. They stay
// there for the rest of the drag and after it (the box took the release), so that the next graph
// drag is not refused for that weight; a press on the panel's background ends the drag.
TEST_F(PanelTest, ASliderStepOverTheBoundGivesTheValueBackBeforeItsBox)
{
    type(1523, "0");  // "autoCor*"
    ASSERT_TRUE(initUniformBox(1000, 0.3f, "211", false));  // "large table" off
    SynthesisContext& S = lines().synthesis();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        drag(view.get(), rightHandleOnScreen(), screen(1400.0, 20.0));
    }
    ASSERT_TRUE(messages.messages.empty());
    ASSERT_FALSE(S.m_cagePath[0].empty());
    const std::deque<int> path = S.m_cagePath[0];
    const Point2D node = S.m_ArtiGraph_Vcur[1];
    QSlider* cor = slider(1531);
    ASSERT_NE(cor, nullptr);
    const int value = cor->value();
    ASSERT_EQ(value, 0);
    ASSERT_EQ(g_autoCor, 0.0f);

    std::vector<int> sliderAtBox;
    std::vector<float> weightAtBox;
    std::vector<std::string> textAtBox;
    {
        WhileBoxIsUp atBox([&] {
            sliderAtBox.push_back(cor->value());
            weightAtBox.push_back(g_autoCor);
            textAtBox.push_back(text(1523));
        });
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        const QPoint from = sliderHandleCentre(cor);
        sendMouse(cor, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int dx : {20, 40, 60}) {
            sendMouse(cor, QEvent::MouseMove, from + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
            settle();
        }
        // The box took the release: none reaches the slider.
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    EXPECT_EQ(messages.messages[0].text.rfind("Synthesis: cage 0 would place ", 0), 0u) << messages.messages[0].text;
    EXPECT_EQ(sliderAtBox, std::vector<int>{value});
    EXPECT_EQ(weightAtBox, std::vector<float>{0.0f});
    EXPECT_EQ(textAtBox, std::vector<std::string>{"0.000"});
    EXPECT_EQ(cor->value(), value);
    EXPECT_EQ(g_autoCor, 0.0f);
    EXPECT_EQ(text(1523), "0.000");
    EXPECT_EQ(S.m_cagePath[0], path);

    // A press on the panel's background (no control under it) ends the drag where it was put back.
    ASSERT_TRUE(cor->isSliderDown());
    QPoint background(-1, -1);
    for (int y = 2; y < dlg->height() && background.x() < 0; y += 3)
        for (int x = 2; x < dlg->width() && background.x() < 0; x += 3)
            if (!dlg->childAt(x, y))
                background = QPoint(x, y);
    ASSERT_GE(background.x(), 0);
    sendMouse(dlg, QEvent::MouseButtonPress, background, Qt::LeftButton, Qt::LeftButton);
    sendMouse(dlg, QEvent::MouseButtonRelease, background, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(cor->isSliderDown());
    EXPECT_EQ(cor->value(), value);
    EXPECT_EQ(g_autoCor, 0.0f);

    // The next graph drag is taken, with no box.
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        const QPoint at = rightHandleOnScreen();
        drag(view.get(), at, at + QPoint(15, 0));
    }
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_GT(S.m_ArtiGraph_Vcur[1].x, node.x + 40.0);
}

// A "put" drag whose search runs out of memory: one ERROR box, the pins and the chain as they were,
// and the rest of the drag synthesizes nothing (the search graph given back is not built again).
TEST_F(PanelTest, APutDragWhoseSearchRunsOutOfMemoryIsGivenUpOnceAndEndsThere)
{
    ASSERT_TRUE(initUniformBox(100, 2.0f, "11", false));  // "large table" off
    SynthesisContext& S = lines().synthesis();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        const QPoint at = rightHandleOnScreen();
        drag(view.get(), at, at + QPoint(100, 0));
    }
    ASSERT_TRUE(messages.messages.empty());
    const std::deque<int> path = S.m_cagePath[0];
    ASSERT_EQ(path.size(), 15u);
    clickButton(1520);  // "put"
    ASSERT_EQ(view->m_editMode, CMosk_2Dview::kModePut);
    const Point2D p = S.m_resultPoints[0][5];
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        sendMouse(view.get(), QEvent::MouseButtonPress, screen(p.x, p.y), Qt::LeftButton, Qt::LeftButton);
        ASSERT_EQ(S.m_selectedCage, 0);
        const std::vector<std::map<int, int>> pins = S.m_placeSlots;
        ASSERT_EQ(pins[0].size(), 1u);
        search_testing::failNextGraphBuild(true);
        sendMouse(view.get(), QEvent::MouseMove, screen(p.x + 7, p.y), Qt::NoButton, Qt::LeftButton);
        search_testing::failNextGraphBuild(false);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(S.m_placeSlots, pins);
        for (double dx : {14.0, 21.0})
            sendMouse(view.get(), QEvent::MouseMove, screen(p.x + dx, p.y), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(S.m_placeSlots, pins);
        sendMouse(view.get(), QEvent::MouseButtonRelease, screen(p.x + 21, p.y), Qt::LeftButton, Qt::NoButton);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "ERROR");
    EXPECT_EQ(messages.messages[0].text, "Not enough memory to synthesize cage 0; its last result stays.");
    EXPECT_TRUE(S.m_searchGraphs[0].edges.empty());
    EXPECT_EQ(S.m_cagePath[0], path);
}

TEST_F(PanelTest, AGuideCurveDeletedOutsideThePanelIsForgottenBeforeTheNextRun)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}});
    clickButton(1525);  // onCurve
    sel().addToSelection(1);
    clickButton(1542);  // "set": line 1 leads
    ASSERT_EQ(guideCurve(), lines().getLine(1));
    // The view's Delete key deletes through the document.
    doc.deleteSelected();
    ASSERT_EQ(lines().getLineNum(), 1);
    type(1658, "3");  // a re-run along the curve
    settle();
    EXPECT_EQ(guideCurve(), nullptr);
    EXPECT_FALSE(guideCurveSet());
}

// The bar of synth_bar_two_holes.sply initialised for synthesis, with a straight guide curve of
// length 165 below it taken by "set" along which the result is laid.
class GuideCurveTest : public PanelTest {
protected:
    // `bent`: the guide runs through (80, 70) on its way, so that its box has a height.
    CPolygon* initAlongGuide(bool bent = false)
    {
        EXPECT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar_two_holes.sply")));
        view->setTransform(2.0f, 20.0f, 20.0f);
        clickButton(1284);  // "Init synthesis"
        EXPECT_TRUE(hasSynthesisModel(lines()));
        if (!g_onCurve)
            clickButton(1525);  // "onCurve"
        EXPECT_TRUE(g_onCurve);
        CPolygon* line = new CPolygon();
        line->m_pts = {new Point2D(0.0, 60.0), new Point2D(165.0, 60.0)};
        if (bent)
            line->m_pts.insert(line->m_pts.begin() + 1, new Point2D(80.0, 70.0));
        line->update(true);
        lines().addLine(line, true);
        view->setTransform(2.0f, 20.0f, 20.0f);
        sel().clearSelection();
        sel().addToSelection(lines().getLineNum() - 1);
        clickButton(1542);  // "set"
        EXPECT_EQ(guideCurve(), line);
        EXPECT_FALSE(firstCagePath(lines()).empty());
        return line;
    }
    // Length of the synthesized shape: from node 0 to node 1 of the graph.
    double graphLength()
    {
        const SynthesisContext& S = lines().synthesis();
        return S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x;
    }
};

// The guide curve is a line of the set: removing it by any command of the view forgets it, so the
// next paint of the along-the-curve canvas reads no freed line (run under the address sanitizer).
TEST_F(GuideCurveTest, RemovingTheGuideCurveLineInTheViewForgetsItBeforeThePaint)
{
    struct Case {
        const char* name;
        std::function<void()> remove;
    };
    const std::vector<Case> cases = {
        {"Ctrl+A, Delete",
         [this] {
             QTest::keyClick(view.get(), Qt::Key_S);  // the pick tool
             QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(view.get(), Qt::Key_Delete);
         }},
        {"Ctrl-click erasing down to one vertex",
         [this] {
             QTest::keyClick(view.get(), Qt::Key_M);  // "Move V"
             const Point2D a = *guideCurve()->getVertex(0);
             click(screen(a.x, a.y), Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolygon* line = initAlongGuide();
        rendered();
        c.remove();
        EXPECT_EQ(std::find(lines().m_lines.begin(), lines().m_lines.end(), line), lines().m_lines.end());
        EXPECT_EQ(guideCurve(), nullptr);
        EXPECT_FALSE(guideCurveSet());
        rendered();  // the canvas draws without the curve
        view->selectTool(CMosk_2Dview::kModePick);
    }
}

// With "edit" ticked, dragging a vertex of the guide curve in "Move V" lays the result along the
// changed curve, without any outline being drawn.
TEST_F(GuideCurveTest, EditingTheGuideCurveResynthesizesAlongIt)
{
    CPolygon* guide = initAlongGuide();
    EXPECT_NEAR(graphLength(), 165.0, 0.5);
    clickButton(1540);  // "edit"
    ASSERT_TRUE(g_editGuideCurve);
    ASSERT_EQ(doc.drawing(), nullptr);
    QTest::keyClick(view.get(), Qt::Key_M);
    drag(view.get(), screen(165, 60), screen(200, 60));
    EXPECT_NEAR(guide->m_pts[1]->x, 200.0, 0.5);
    EXPECT_NEAR(graphLength(), 200.0, 0.5);
}

// The guide curve moved in "Pick" (mode 6) is followed at once only with "edit" ticked; in "put"
// (mode 9) a drag of a result point lays the result along the curve as it now is.
TEST_F(GuideCurveTest, MovingTheGuideCurveInPickAndPutModesLaysTheResultAlongIt)
{
    auto targetY = [this] {
        const std::vector<Point2D>& points = lines().synthesis().m_TargetPiecePoints;
        double sum = 0.0;
        for (const Point2D& p : points)
            sum += p.y;
        return points.empty() ? -1.0 : sum / static_cast<double>(points.size());
    };
    CPolygon* guide = initAlongGuide();
    ASSERT_NEAR(targetY(), 60.0, 1.0);

    // Pick: the guide curve selected and dragged 10 down by its line.
    auto dragGuideDown = [&](double from) {
        QTest::keyClick(view.get(), Qt::Key_S);
        sel().clearSelection();
        sel().addToSelection(static_cast<int>(std::find(lines().m_lines.begin(), lines().m_lines.end(), guide) -
                                              lines().m_lines.begin()));
        sel().updateScreenHandles();
        // On the line, away from the handles of its (flat) box.
        drag(view.get(), screen(40, from), screen(40, from + 10));
        EXPECT_NEAR(guide->m_pts[0]->y, from + 10, 0.5);
    };
    dragGuideDown(60);  // "edit" off: the result stays where it was
    EXPECT_NEAR(targetY(), 60.0, 1.0);
    clickButton(1540);  // "edit"
    ASSERT_TRUE(g_editGuideCurve);
    dragGuideDown(70);
    EXPECT_NEAR(targetY(), 80.0, 1.0);
    EXPECT_NEAR(graphLength(), 165.0, 0.5);

    // Put: the curve moved once more with "edit" off, then a result point dragged a little.
    clickButton(1540);
    ASSERT_FALSE(g_editGuideCurve);
    dragGuideDown(80);
    EXPECT_NEAR(targetY(), 80.0, 1.0);
    view->m_editMode = CMosk_2Dview::kModePut;
    const Point2D first = lines().synthesis().m_TargetPiecePoints.front();
    drag(view.get(), screen(first.x, first.y), screen(first.x + 2, first.y));
    EXPECT_NEAR(targetY(), 90.0, 1.0);
}

// Every drag that lays the result along the guide curve ends at its first step beyond the bound:
// one box per drag, with the graph, the result and the dragged line as they were before that
// step. The bar at 100 uniform slices, "large table" off, the guide 0..165; its end is dragged to
// 1100..1250 in four steps.
TEST_F(GuideCurveTest, ADragOfTheGuideCurveIsRefusedOnceAndEndsThere)
{
    struct Case {
        const char* name;
        bool bent;
        Qt::Key tool;
        Point2D from;  // where the drag starts: the guide's end, or the right handle of its box
        const char* refused;
    };
    const Case cases[] = {
        {"Move V", false, Qt::Key_M, {165, 60},
         "Synthesis: cage 0 would place 941 pieces from 99 candidates, more than a step can handle within about 1 "
         "GB of memory and a few seconds. Drag to a shorter length, or set fewer slices in \"#Slice:\"; the last "
         "result stays."},
        {"Pick, right handle", true, Qt::Key_S, {165, 65},
         "Synthesis: cage 0 would place 1744 pieces from 99 candidates, more than a step can handle within about 1 "
         "GB of memory and a few seconds. Drag to a shorter length, or set fewer slices in \"#Slice:\"; the last "
         "result stays."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.messages.clear();
        if (!dlg->isChecked(1588))
            clickButton(1588);  // "uniform"
        if (dlg->isChecked(1580))
            clickButton(1580);  // "large table" off
        type(1474, "100");
        CPolygon* guide = nullptr;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            guide = initAlongGuide(c.bent);
        }
        // Nothing refused; the bar read again over the result of the case before asked about it.
        for (const auto& m : messages.messages)
            ASSERT_EQ(m.kind, platform::MessageKind::QuestionDefaultNo) << m.text;
        messages.messages.clear();
        const double length = graphLength();
        ASSERT_NEAR(length, guide->length(), 1.0);
        if (!g_editGuideCurve)
            clickButton(1540);  // "edit"
        ASSERT_TRUE(g_editGuideCurve);
        SynthesisContext& S = lines().synthesis();
        const std::deque<int> path = S.m_cagePath[0];
        ASSERT_FALSE(path.empty());
        std::vector<Point2D> shape;
        for (const Point2D* p : guide->m_pts)
            shape.push_back(*p);
        QTest::keyClick(view.get(), c.tool);
        if (c.tool == Qt::Key_S) {
            sel().clearSelection();
            sel().addToSelection(lines().getLineNum() - 1);
            sel().updateScreenHandles();
        }
        for (int drag = 1; drag <= 2; ++drag) {
            SCOPED_TRACE(drag);
            {
                qmtest::StdoutCapture out;
                qmtest::StderrCapture err;
                sendMouse(view.get(), QEvent::MouseButtonPress, screen(c.from.x, c.from.y), Qt::LeftButton,
                          Qt::LeftButton);
                for (double x : {1100.0, 1150.0, 1200.0, 1250.0})
                    sendMouse(view.get(), QEvent::MouseMove, screen(x, c.from.y), Qt::NoButton, Qt::LeftButton);
                sendMouse(view.get(), QEvent::MouseButtonRelease, screen(1250, c.from.y), Qt::LeftButton,
                          Qt::NoButton);
            }
            ASSERT_EQ(messages.messages.size(), static_cast<size_t>(drag));
            EXPECT_EQ(messages.messages.back().title, "WARNING");
            EXPECT_EQ(messages.messages.back().text, c.refused);
            ASSERT_EQ(guide->m_pts.size(), shape.size());
            for (size_t k = 0; k < shape.size(); ++k) {
                EXPECT_NEAR(guide->m_pts[k]->x, shape[k].x, 1e-9) << k;
                EXPECT_NEAR(guide->m_pts[k]->y, shape[k].y, 1e-9) << k;
            }
            EXPECT_NEAR(graphLength(), length, 0.5);
            EXPECT_EQ(S.m_cagePath[0], path);
        }
    }
}

// A drag of the guide's end within the bound is laid along the curve as before.
TEST_F(GuideCurveTest, AMoveVDragOfTheGuideCurveWithinTheBoundIsLaidAlongIt)
{
    if (!dlg->isChecked(1588))
        clickButton(1588);  // "uniform"
    if (dlg->isChecked(1580))
        clickButton(1580);  // "large table" off
    type(1474, "100");
    CPolygon* guide = nullptr;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        guide = initAlongGuide();
        clickButton(1540);  // "edit"
        QTest::keyClick(view.get(), Qt::Key_M);
        drag(view.get(), screen(165, 60), screen(180, 60));
    }
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_NEAR(guide->m_pts[1]->x, 180.0, 0.5);
    EXPECT_NEAR(graphLength(), 180.0, 0.5);
}

// The outline drawn in "draw curve" with "onCurve" and no guide curve set is the target of every
// step: a drag of its new end beyond the bound is refused once, the end goes back to where the
// last result was laid, and the rest of the drag does nothing.
TEST_F(PanelTest, DrawingTheTargetBeyondTheBoundIsRefusedOnceAndEndsThere)
{
    ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar_two_holes.sply")));
    view->setTransform(2.0f, 20.0f, 20.0f);
    if (!dlg->isChecked(1588))
        clickButton(1588);  // "uniform"
    if (dlg->isChecked(1580))
        clickButton(1580);  // "large table" off
    type(1474, "100");
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);  // "Init synthesis"
    }
    ASSERT_TRUE(hasSynthesisModel(lines()));
    clickButton(1525);  // "onCurve"
    ASSERT_TRUE(g_onCurve);
    QTest::keyClick(view.get(), Qt::Key_2);  // "draw curve"
    ASSERT_EQ(view->m_editMode, CMosk_2Dview::kModeDrawCurve);
    SynthesisContext& S = lines().synthesis();
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(screen(0, 60));
        sendMouse(view.get(), QEvent::MouseButtonPress, screen(165, 60), Qt::LeftButton, Qt::LeftButton);
        ASSERT_TRUE(messages.messages.empty());
        ASSERT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, 165.0, 1.0);
        for (double x : {1100.0, 1150.0, 1200.0, 1250.0})
            sendMouse(view.get(), QEvent::MouseMove, screen(x, 60), Qt::NoButton, Qt::LeftButton);
        sendMouse(view.get(), QEvent::MouseButtonRelease, screen(1250, 60), Qt::LeftButton, Qt::NoButton);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    EXPECT_EQ(messages.messages[0].text,
              "Synthesis: cage 0 would place 941 pieces from 99 candidates, more than a step can handle within about "
              "1 GB of memory and a few seconds. Drag to a shorter length, or set fewer slices in \"#Slice:\"; the "
              "last result stays.");
    ASSERT_NE(doc.drawing(), nullptr);
    ASSERT_EQ(doc.drawing()->getVertexNum(), 2);
    EXPECT_NEAR(doc.drawing()->m_pts[1]->x, 165.0, 0.5);
    EXPECT_NEAR(S.m_ArtiGraph_Vcur[1].x - S.m_ArtiGraph_Vcur[0].x, 165.0, 1.0);
}

// "load" of the onCurve row takes the last line as the guide curve only when its own "Add" read a
// file: a cancelled "Add" after an earlier one leaves no guide curve.
TEST_F(PanelTest, LoadAfterACancelledAddTakesNoGuideCurve)
{
    DriverSpy spy;
    spy.install();
    qmtest::TempDir tmp;
    const std::string sply = tmp.file("bar.sply");
    qmtest::writeFile(sply, qmtest::readFile(qmtest::dataPath("panel/bar.sply")));
    dialogs.fileAnswers.push_back(sply);
    clickButton(32870);  // "Add" reads the bar
    ASSERT_EQ(lines().getLineNum(), 1);

    clickButton(1525);  // "onCurve"
    spy.calls.clear();
    dialogs.fileAnswers.push_back(std::nullopt);  // the file dialog of "load" is cancelled
    clickButton(1537);  // "load"
    EXPECT_EQ(lines().getLineNum(), 1);
    EXPECT_EQ(guideCurve(), nullptr);
    EXPECT_FALSE(guideCurveSet());
    EXPECT_TRUE(spy.calls.empty());

    // A "load" that reads a file takes its last line.
    dialogs.fileAnswers.push_back(sply);
    clickButton(1537);
    ASSERT_EQ(lines().getLineNum(), 2);
    EXPECT_EQ(guideCurve(), lines().getLine(1));
    EXPECT_EQ(spy.calls, (Calls{"guide(1)"}));
}

namespace {
// True when every pixel of the rectangle is the white background.
bool blank(const QImage& img, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                return false;
    return true;
}
}  // namespace

// Right after "Init synthesis" the canvas is drawn in the view's zoom and origin: the cages stand
// where the bar is on the screen, and nothing is drawn at the model's own scale in the corner.
TEST_F(PanelTest, TheCanvasAfterInitSynthesisUsesTheViewsTransform)
{
    ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar_two_holes.sply")));
    view->setTransform(1.5f, 150.0f, 140.0f);  // the bar 120 x 30 on (150..330, 140..185)
    clickButton(1284);  // "Init synthesis"
    ASSERT_TRUE(hasSynthesisModel(lines()));
    ASSERT_FALSE(view->m_showCurve);  // only the canvas draws
    g_showAuxData = false;              // without the status text in the corner
    const QImage img = rendered();
    EXPECT_TRUE(blank(img, QRect(0, 0, 70, 60)));  // where the model's own scale would put them
    EXPECT_FALSE(blank(img, QRect(150, 140, 180, 45)));
}

// A second 2D document with its view, opened as File Open opens one: its panel opens with it.
class TwoPanelTest : public PanelTest {
protected:
    CDLG_2DSpline_Setting* openSecond(const std::string& path)
    {
        view2 = std::make_unique<CMosk_2Dview>();
        view2->attachDocument(&doc2);
        view2->resize(400, 300);
        EXPECT_TRUE(doc2.OnOpenDocument(path));
        doc2.onShowSplineSetting();
        return view2->polygonDialog();
    }
    ~TwoPanelTest() override { view2.reset(); }

    CMosk_2Ddoc doc2;
    std::unique_ptr<CMosk_2Dview> view2;
};

// The synthesis options are one set for the run: opening another document keeps them as the
// user set them (by typing, by a slider or by a script), and every panel shows them at once.
TEST_F(TwoPanelTest, OpeningADocumentKeepsTheOptionsAndEveryPanelShowsThem)
{
    type(1586, "3");      // "#part*"
    type(1523, "0.2");    // "autoCor*"
    type(1607, "0.75");   // "lock_wt:"
    type(1198, "42.5");   // triangle area
    type(1645, "0.125");  // "filterThin"
    clickButton(1630);    // "unified sli cost" off
    dialogs.fileAnswers.push_back(qmtest::dataPath("panel/bar.script"));
    clickButton(1663);  // "load scrpt": thickness 12.5, "autoCor*" 0.25, "resample" off
    ASSERT_FLOAT_EQ(g_stripLength, 12.5f);

    qmtest::TempDir tmp;
    const std::string shape = tmp.file("shape.sply");
    qmtest::writeFile(shape, qmtest::readFile(qmtest::dataPath("panel/bar.sply")));
    CDLG_2DSpline_Setting* second = openSecond(shape);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, dlg);

    EXPECT_EQ(g_targetComponents, 3);
    EXPECT_FLOAT_EQ(g_autoCor, 0.25f);
    EXPECT_FLOAT_EQ(g_lockWeight, 0.75f);
    EXPECT_DOUBLE_EQ(g_triangleMaxArea, 42.5);
    EXPECT_FLOAT_EQ(g_sliceFilterRatio, 0.125f);
    EXPECT_FLOAT_EQ(g_stripLength, 12.5f);
    EXPECT_EQ(g_targetHoles, 1);
    EXPECT_FALSE(g_unifiedSliceCost);
    EXPECT_FALSE(g_resample);
    struct Text {
        int id;
        const char* text;
    };
    for (CDLG_2DSpline_Setting* panel : {dlg, second}) {
        SCOPED_TRACE(panel == dlg ? "first panel" : "second panel");
        for (const Text& t : {Text{1586, "3"}, Text{1523, "0.25"}, Text{1607, "0.75"}, Text{1198, "42.5"},
                              Text{1645, "0.125"}, Text{1603, "12.5"}, Text{1658, "1"}, Text{1602, "7.5"}}) {
            SCOPED_TRACE(t.id);
            EXPECT_EQ(panel->itemText(t.id), t.text);
        }
        EXPECT_EQ(qobject_cast<QSlider*>(panel->item(1585))->value(), 3);
        EXPECT_EQ(qobject_cast<QSlider*>(panel->item(1531))->value(), 50);
        EXPECT_FALSE(panel->isChecked(1630));
        EXPECT_FALSE(panel->isChecked(1515));
    }

    // Changed in the second panel: the first one, whose document is not active, follows at once.
    ASSERT_TRUE(dlg->isVisible());
    auto* holes = qobject_cast<QLineEdit*>(second->item(1658));
    holes->setEnabled(true);
    holes->setFocus();
    holes->selectAll();
    QTest::keyClicks(holes, "4");
    EXPECT_EQ(g_targetHoles, 4);
    EXPECT_EQ(text(1658), "4");
    EXPECT_EQ(slider(1637)->value(), 4);
    QSlider* part = qobject_cast<QSlider*>(second->item(1585));
    part->setFocus();
    QTest::keyClick(part, Qt::Key_Right);
    EXPECT_EQ(g_targetComponents, 4);
    EXPECT_EQ(text(1586), "4");
    EXPECT_EQ(slider(1585)->value(), 4);
    qobject_cast<QAbstractButton*>(second->item(1515))->click();  // "resample" on
    EXPECT_TRUE(g_resample);
    EXPECT_TRUE(dlg->isChecked(1515));

    // "Load" with the script beside the file: every panel's "resample" shows the value read.
    dialogs.fileAnswers.push_back(shape);
    qmtest::writeFile(tmp.file("shape.script"), qmtest::readFile(qmtest::dataPath("panel/bar.script")));
    qobject_cast<QAbstractButton*>(second->item(32868))->click();
    EXPECT_FALSE(g_resample);
    EXPECT_FALSE(dlg->isChecked(1515));
    EXPECT_FALSE(second->isChecked(1515));

    // ">>" in the second panel steps the weight: the first panel shows the new one too.
    DriverSpy spy;
    spy.install();
    g_autoCorStep = 0.001f;
    qobject_cast<QAbstractButton*>(second->item(1604))->click();
    EXPECT_EQ(std::count(spy.calls.begin(), spy.calls.end(), "all(1)"), 30);
    EXPECT_NEAR(g_autoCor, 0.28f, 1e-6);
    EXPECT_EQ(second->itemText(1523), "0.28000");
    EXPECT_EQ(std::stof(text(1523)), g_autoCor);
    EXPECT_EQ(slider(1531)->value(), 56);  // 0.28 of 1.0
}

// "seamless*" is one switch for every document, and every "Init synthesis" clears it; a document
// whose result was bent seamlessly still draws and writes that result after another document's
// Init: the same picture, the same file, and each record's header counts the holes that follow.
TEST_F(TwoPanelTest, AnotherDocumentsInitLeavesTheResultShownAndWrittenAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(openAndInit("synth_bar_two_holes.sply"));
    ASSERT_TRUE(hasSynthesisModel(lines()));
    view->setTransform(2.0f, 20.0f, 100.0f);
    {
        // The right handle 45 units to the right.
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        const QPoint at = rightHandleOnScreen();
        drag(view.get(), at, at + QPoint(90, 0));
    }
    ASSERT_FALSE(lines().synthesis().m_cagePath[0].empty());
    ASSERT_TRUE(g_seamless);
    ASSERT_TRUE(messages.messages.empty());
    qmtest::TempDir tmp;
    auto output = [&](CDLG_2DSpline_Setting* panel, const std::string& name) {
        dialogs.fileAnswers.push_back(tmp.file(name));
        qobject_cast<QAbstractButton*>(panel->item(1509))->click();  // "output"
        return qmtest::readFile(tmp.file(name));
    };
    const std::string before = output(dlg, "before.sply");
    const QImage shown = rendered();

    CDLG_2DSpline_Setting* second = openSecond(qmtest::dataPath("synth_bar_two_holes.sply"));
    ASSERT_NE(second, nullptr);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        qobject_cast<QAbstractButton*>(second->item(1284))->click();  // "Init synthesis" there
    }
    ASSERT_TRUE(hasSynthesisModel(*doc2.lines()));
    ASSERT_FALSE(g_seamless);

    // Back in the first document: drawn, written by "output" and by "Record Results" as before.
    EXPECT_TRUE(rendered() == shown);
    EXPECT_EQ(output(dlg, "after.sply"), before);
    ASSERT_TRUE(view->m_recordSteps.writeResult(tmp.file("recorded.sply")));
    EXPECT_EQ(qmtest::readFile(tmp.file("recorded.sply")), before);
    EXPECT_TRUE(messages.messages.empty());
    // One record: the outline, 165 long, holding its three holes, each wound clockwise.
    EXPECT_EQ(before,
        "# PLY -- polygons file\n# synthesis result\n\n1\n20\t1,3\n1\t(200,250,250),255\n"
        "1.000000\t0 (0,0,0)\n37.166483 30.000000\n14.666621 30.000000\n-0.000045 30.000000\n"
        "-0.000045 15.000000\n-0.000045 -0.000000\n14.666621 0.000000\n37.166483 0.000000\n"
        "59.666297 0.000000\n82.166115 0.000000\n104.665930 0.000000\n127.165753 0.000000\n"
        "149.665613 0.000000\n164.998949 0.000000\n164.998949 15.000000\n164.998949 30.000000\n"
        "149.665613 30.000000\n127.165753 30.000000\n104.665930 30.000000\n82.166115 30.000000\n"
        "59.666297 30.000000\n8\t1,0\n1\t(200,250,250),255\n1.000000\t0 (0,0,0)\n"
        "37.166483 20.000000\n44.999817 20.000000\n44.999817 15.000000\n44.999817 10.000000\n"
        "37.166483 10.000000\n29.999815 10.000000\n29.999815 15.000000\n29.999815 20.000000\n"
        "8\t1,0\n1\t(200,250,250),255\n1.000000\t0 (0,0,0)\n82.166115 20.000000\n"
        "89.999447 20.000000\n89.999447 15.000000\n89.999447 10.000000\n82.166115 10.000000\n"
        "74.999449 10.000000\n74.999449 15.000000\n74.999449 20.000000\n8\t1,0\n"
        "1\t(200,250,250),255\n1.000000\t0 (0,0,0)\n127.165753 20.000000\n134.999085 20.000000\n"
        "134.999085 15.000000\n134.999085 10.000000\n127.165753 10.000000\n119.999085 10.000000\n"
        "119.999085 15.000000\n119.999085 20.000000\n");
}

// "put" in the put mode clears the pins of the selected cage only (of every cage when none is
// selected), then synthesizes again.
TEST_F(PanelTest, PutClearsThePinsOfTheSelectedCage)
{
    const auto realClear = synthesisDrivers().clearSlotMaps;
    DriverSpy spy;
    spy.install();
    synthesisDrivers().clearSlotMaps = realClear;
    SynthesisContext& S = lines().synthesis();
    addRects({{0, 0, 10, 10}});
    struct Case {
        int selectedCage;
        std::vector<size_t> left;  // the pin counts of the two cages afterwards
    };
    for (const Case& c : {Case{1, {1, 0}}, Case{0, {0, 2}}, Case{-1, {0, 0}}}) {
        SCOPED_TRACE(c.selectedCage);
        S.m_placeSlots = {{{0, 4}}, {{1, 3}, {2, 5}}};
        S.m_selectedCage = c.selectedCage;
        view->m_editMode = CMosk_2Dview::kModePut;
        spy.calls.clear();
        clickButton(1520);  // "put"
        EXPECT_EQ(S.m_placeSlots[0].size(), c.left[0]);
        EXPECT_EQ(S.m_placeSlots[1].size(), c.left[1]);
        EXPECT_EQ(spy.calls, (Calls{"all(1)"}));
        EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModeSynthesis);
    }
}

// A U with a hole near the sides of its right leg, cut at 6 uniform slice positions: a chain of
// four pieces is found 20 shorter; with more holes wanted than any chain has, the right handle
// dragged 180 further in keeps that chain where the length asks for three pieces. "output", asked
// and answered Yes, writes the four pieces squeezed evenly between the handles, the hole squeezed
// with the leg's piece that holds it: the reader takes the file, the hole inside the outline of
// its record, and no box follows the write.
TEST_F(PanelTest, ASqueezedChainIsWrittenWithItsHolesSqueezedInsideTheirPieces)
{
    auto* u = new CPolygon();
    for (const Point2D& v : {Point2D{0, 0}, Point2D{850, 0}, Point2D{850, 400}, Point2D{650, 400}, Point2D{650, 150},
                             Point2D{200, 150}, Point2D{200, 400}, Point2D{0, 400}})
        u->m_pts.push_back(new Point2D(v));
    u->m_closed = true;
    CPolygon* hole = makeRect(672, 200, 830, 350);  // the leg's piece runs from 669.8 to 833
    hole->reverse();
    u->m_holes.push_back(PolygonPtr(hole));
    u->update(true);
    lines().addLine(u, true);
    view->setTransform(0.4f, 20.0f, 20.0f);
    ASSERT_TRUE(initUniform("6"));
    SynthesisContext& S = lines().synthesis();
    const double built = S.m_ArtiGraph_V[1].x - S.m_ArtiGraph_V[0].x;
    dragRightHandleTo((built - 20.0) / built);
    ASSERT_EQ(S.m_cagePath[0].size(), 4u);
    ASSERT_TRUE(S.chainChosenAtPresentLength());
    wantHoles("40");
    dragRightHandleTo((built - 200.0) / built);
    ASSERT_EQ(S.m_cagePieceNum[0], 3);
    ASSERT_EQ(S.m_cagePath[0].size(), 4u);
    ASSERT_TRUE(S.keepsAnEarlierChain());
    qmtest::TempDir tmp;
    const std::string file = tmp.file("u.sply");
    messages.messages.clear();
    messages.questionAnswer = platform::kYes;
    dialogs.fileAnswers.assign(1, file);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1509);  // "output"
    }
    ASSERT_EQ(messages.takeTexts(),
              std::vector<std::string>{"No assembly of the shape was found at its current length: the file would hold "
                                       "the last chain found, squeezed or stretched to this length. Write it anyway?"});
    CMultiPolygon back;
    {
        qmtest::StdoutCapture out;
        ASSERT_TRUE(back.loadPolygonsFile(file.c_str(), false));
    }
    EXPECT_EQ(firstShapeDefect(back), "");
    ASSERT_EQ(back.getLineNum(), 1);
    CPolygon& outline = *back.getLine(0);
    ASSERT_EQ(outline.m_holes.size(), 1u);
    // The outline runs from the left handle to the right one, where the handles now stand.
    outline.computeBoundingBox();
    EXPECT_NEAR(outline.m_minX, 0.0, 3.0);
    EXPECT_NEAR(outline.m_maxX, 650.0, 3.0);
    for (const Point2D* v : outline.m_holes[0]->m_pts)
        EXPECT_TRUE(pointInRing(outline.m_pts, *v)) << v->x << ", " << v->y;
    // The hole within the stretch of the leg's piece, between the junctions its sections meet.
    const auto at = std::find(S.m_cagePath[0].begin(), S.m_cagePath[0].end(), 5);
    ASSERT_NE(at, S.m_cagePath[0].end());
    const size_t j = static_cast<size_t>(at - S.m_cagePath[0].begin());
    const double from = S.m_JoinCutsRev[0].at(j).m_points.at(0)[0], to = S.m_JoinCuts[0].at(j + 1).m_points.at(0)[0];
    CPolygon& inLeg = *outline.m_holes[0];
    inLeg.computeBoundingBox();
    EXPECT_GT(inLeg.m_minX, from);
    EXPECT_LT(inLeg.m_maxX, to);
    // The view draws it so: at x 170, just inside the leg's piece (from 171) and left of the hole
    // squeezed (from 171.3, where unsqueezed it would begin at 168.6), the shape is filled as at
    // x 160 in the piece before; the middle of the hole at x 250 is not.
    view->setTransform(2.0f, -140.0f, -400.0f);
    const QImage img = rendered();
    auto pixelAt = [&](double x, double y) {
        const QPoint p = screen(x, y);
        return img.pixel(p.x(), p.y());
    };
    EXPECT_EQ(pixelAt(170.0, 275.0), pixelAt(160.0, 275.0));
    EXPECT_NE(pixelAt(250.0, 275.0), pixelAt(160.0, 275.0));
}
