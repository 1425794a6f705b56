#pragma once
// The "Polygon and Region" panel of a 2D view, opened as the document opens it, with helpers that
// click, type and press keys in its controls, and a spy that stands in for the synthesis drivers.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>

#include "doc2d/PanelGlobals.h"
#include "doc2d/PanelSynthesis.h"
#include "doc2d/PolygonRegionDlg.h"
#include "platform/core/MessageSink.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/doc2d/Doc2DFixture.h"
#include "tests/common/TestUtil.h"

// Runs `atBox` as each box shows (to note what the view and the panel show while it is up), then
// hands the box on to the sink in force before it.
class WhileBoxIsUp final : public platform::MessageSink {
public:
    explicit WhileBoxIsUp(std::function<void()> atBox)
        : m_atBox(std::move(atBox)), m_previous(platform::setMessageSink(this))
    {
    }
    ~WhileBoxIsUp() override { platform::setMessageSink(m_previous); }
    WhileBoxIsUp(const WhileBoxIsUp&) = delete;
    WhileBoxIsUp& operator=(const WhileBoxIsUp&) = delete;
    int show(platform::MessageKind kind, const std::string& title, const std::string& text) override
    {
        m_atBox();
        return m_previous ? m_previous->show(kind, title, text) : platform::kOk;
    }

private:
    std::function<void()> m_atBox;
    platform::MessageSink* m_previous;
};

// Records every driver call as a text: "all(m)", "single", "target(m)", "deform", "bend", ...
struct DriverSpy {
    std::vector<std::string> calls;
    // Called after each synthesizeAllCages (tests change the result path there).
    std::function<void(CMultiPolygon&)> afterAllCages;

    void install()
    {
        SynthesisDrivers& d = synthesisDrivers();
        d.synthesizeAllCages = [this](CMultiPolygon& set, int m) {
            calls.push_back("all(" + std::to_string(m) + ")");
            if (afterAllCages)
                afterAllCages(set);
        };
        d.synthesizeSingleObjectAllCages = [this](CMultiPolygon&) { calls.push_back("single"); };
        d.synthesizeForTarget = [this](CMultiPolygon&, CPolygon* target, int m) {
            calls.push_back(std::string(target ? "target(" : "guide(") + std::to_string(m) + ")");
        };
        d.synthesizeAllCagesAndDeform = [this](CMultiPolygon&) { calls.push_back("allAndDeform"); };
        d.updateDeformation = [this](CMultiPolygon&) { calls.push_back("deform"); };
        d.bendResultAlongTarget = [this](CMultiPolygon&) { calls.push_back("bend"); };
        d.clearSlotMaps = [this](CMultiPolygon&) { calls.push_back("clearSlots"); };
    }
};

class PanelTest : public Doc2DTest {
protected:
    PanelTest()
    {
        resetSynthesisGlobals();
        resetPanelGlobals();
        resetSynthesisDrivers();
        doc.onShowSplineSetting();  // creates and opens the panel (view in mode 3 before)
        dlg = view->polygonDialog();
        EXPECT_NE(dlg, nullptr);
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
    }
    ~PanelTest() override
    {
        // The view owns the panel; it goes with the view.
        view.reset();
        resetSynthesisDrivers();
        resetSynthesisGlobals();
        resetPanelGlobals();
    }
    // The guide curve of the document's line set and whether one is set.
    CPolygon* guideCurve() { return lines().synthesis().m_guideCurve; }
    bool guideCurveSet() { return lines().synthesis().m_guideCurveSet; }

    // The graph drag of the view, quietly: node 1 moved along x by `by` from where it was built,
    // then the interactive re-synthesis.
    void stretchBy(double by)
    {
        SynthesisContext& S = lines().synthesis();
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        S.m_selectedNode = 1;
        lines().moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + by, S.m_ArtiGraph_Vcur[1].y);
        lines().resynthesizeAllCages(true);
    }

    QWidget* w(int id) { return dlg->item(id); }
    void clickButton(int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(w(id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }
    // Types `text` into the edit as a user does (replacing what it held).
    void type(int id, const std::string& text)
    {
        auto* e = qobject_cast<QLineEdit*>(w(id));
        ASSERT_NE(e, nullptr) << id;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromStdString(text));
    }
    void keyOn(int id, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = w(id);
        target->setFocus();
        QTest::keyClick(target, key, mods);
    }
    // The user's ways to the panel's "Load" (replace the lines by a polygon file's): its button,
    // its keys with the focus in the panel and in the view.
    struct LoadWay {
        const char* name;
        std::function<void()> load;
    };
    std::vector<LoadWay> waysToLoad()
    {
        return {
            {"panel button", [this] { clickButton(32868); }},
            {"panel 0", [this] { keyOn(1085, Qt::Key_0); }},
            {"panel Ctrl+L", [this] { keyOn(1085, Qt::Key_L, Qt::ControlModifier); }},
            {"view 0", [this] { QTest::keyClick(view.get(), Qt::Key_0); }},
            {"view Ctrl+L", [this] { QTest::keyClick(view.get(), Qt::Key_L, Qt::ControlModifier); }},
        };
    }
    std::string text(int id) { return dlg->itemText(id); }
    QSlider* slider(int id) { return qobject_cast<QSlider*>(w(id)); }
    // Lets the coalesced re-runs happen.
    void settle() { QCoreApplication::processEvents(); }

    // The "#hole*" "Auto" unticked and `holes` typed as the count wanted; the re-runs let happen.
    void wantHoles(const std::string& holes)
    {
        if (dlg->isChecked(1659))
            clickButton(1659);  // "Auto"
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        type(1658, holes);
        settle();
    }
    // "uniform" ticked, `slices` typed into "#Slice:" and "Init synthesis" pressed quietly; false
    // when Init made no model.
    bool initUniform(const std::string& slices)
    {
        if (!dlg->isChecked(1588))
            clickButton(1588);  // "uniform"
        type(1474, slices);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);  // "Init synthesis"
        return hasSynthesisModel(lines());
    }
    // A box from the origin, `width` x 40, drawn at `scale`, initialised quietly with "uniform" at
    // `slices` positions and "large table" as `largeTable`; false when Init made no model.
    bool initUniformBox(double width, float scale, const std::string& slices, bool largeTable)
    {
        addRects({{0, 0, width, 40}});
        view->setTransform(scale, 20.0f, 100.0f);
        if (dlg->isChecked(1580) != largeTable)
            clickButton(1580);  // "large table"
        return initUniform(slices);
    }
    // Opens a file of the test data and presses "Init synthesis", its console output captured.
    void openAndInit(const std::string& name)
    {
        ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath(name)));
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        clickButton(1284);  // "Init synthesis"
    }
    // The middle of the right handle's cage on the screen, where a mouse drag of the handle starts.
    QPoint rightHandleOnScreen()
    {
        CPolygon& outline = *lines().synthesis().m_handleCages[1];
        outline.computeBoundingBox();
        return screen((outline.m_minX + outline.m_maxX) / 2, (outline.m_minY + outline.m_maxY) / 2);
    }

    // The right handle dragged with the mouse until the edge it ends is `factor` times as long as
    // built.
    void dragRightHandleTo(double factor)
    {
        const SynthesisContext& S = lines().synthesis();
        const QPoint at = rightHandleOnScreen();
        const Point2D a = S.m_ArtiGraph_V[static_cast<size_t>(S.m_nodeNeighbours[1][0])], b = S.m_ArtiGraph_V[1];
        const Point2D to = a + (b - a) * factor;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        doc2dtest::drag(view.get(), at, screen(to.x, to.y));
    }
    // Node 1 moved 45 along x and the cages synthesized again, as a drag of the right handle ends:
    // the set holds a chain found at its present length.
    void dragToAChain()
    {
        SynthesisContext& S = lines().synthesis();
        S.m_selectedNode = 1;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            lines().moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + 45.0, S.m_ArtiGraph_Vcur[1].y);
            lines().resynthesizeAllCages(true);
        }
        ASSERT_FALSE(firstCagePath(lines()).empty());
    }
    // "output" into `file`, then "Record Results" into `folder`, each answered `answer` if it asks
    // (every question asked must be `question`): the questions asked and what each wrote.
    // `folderChosen`: "Record Results" showed its folder dialog; `pictures`: it wrote a screen shot.
    struct WrittenResults {
        int questions = 0;
        bool output = false, recorded = false;
        bool folderChosen = false, pictures = false;
    };
    WrittenResults writeOutputAndRecord(const std::string& file, const std::string& folder, int answer,
                                        const std::string& question)
    {
        messages.messages.clear();
        messages.questionAnswer = answer;
        std::filesystem::create_directory(folder);
        dialogs.fileAnswers.assign(1, file);
        dialogs.folderAnswers.assign(1, folder);
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            clickButton(1509);                     // "output"
            EXPECT_TRUE(view->runCommand(33030));  // "Record Results"
        }
        WrittenResults w;
        for (const auto& m : messages.messages)
            if (m.kind == platform::MessageKind::QuestionDefaultNo) {
                EXPECT_EQ(m.text, question);
                ++w.questions;
            }
        w.output = std::filesystem::exists(file);
        w.folderChosen = dialogs.folderAnswers.empty();
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            w.recorded = w.recorded || e.path().extension() == ".sply";
            w.pictures = w.pictures || e.path().extension() == ".bmp";
        }
        return w;
    }

    CDLG_2DSpline_Setting* dlg = nullptr;
};
