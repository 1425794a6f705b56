// The view's keys over a synthesized result no file holds, with no "Polygon and Region" panel:
// Ctrl+L and 0 run the document's own "Load", which asks before its file dialog; a key held down
// runs no command that opens a dialog or asks first a second time.
#include <deque>
#include <string>
#include <vector>

#include <QKeyEvent>

#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/common/TestUtil.h"
#include "tests/doc2d/Doc2DFixture.h"

namespace {

class UnwrittenResultKeysTest : public Doc2DTest {
protected:
    UnwrittenResultKeysTest() { resetSynthesisGlobals(); }
    ~UnwrittenResultKeysTest() override { resetSynthesisGlobals(); }

    // The bar of the test data, initialised at 10 uniform slice positions and its right handle
    // moved out to 1.3 times its edge: the set holds a synthesized chain that no file holds.
    void synthesizeBar()
    {
        // Read again over the result of a case before, which may go.
        messages.questionAnswer = platform::kYes;
        ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar.sply")));
        doc.SetTitle("bar.sply");
        g_uniformSlicing = true;
        g_targetComponents = 1;  // as the panel starts: one part, the holes found by themselves
        SynthesisContext& S = lines().synthesis();
        S.m_sliceNum = 10;
        bool built = false;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            lines().analyzeResizableParts();
            S.m_sliceNum = 10;
            built = lines().initSynthesis();
        }
        ASSERT_TRUE(built) << ::testing::PrintToString(messages.messages.size());
        view->setTransform(view->m_zoom, view->m_origin[0], view->m_origin[1]);
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            // The right handle to 1.3 times the length of the edge it ends.
            S.m_selectedNode = 1;
            const Point2D a = S.m_ArtiGraph_V[static_cast<size_t>(S.m_nodeNeighbours[1][0])], b = S.m_ArtiGraph_V[1];
            const Point2D to = a + (b - a) * 1.3;
            lines().moveGraphNodeAlongDirection(1.0, 0.0, to.x, to.y);
            lines().resynthesizeAllCages(true);
        }
        ASSERT_TRUE(S.hasSynthesizedChain());
        ASSERT_TRUE(doc.hasUnwrittenResult());
    }
    // A key pressed in the view, as the window system delivers it (`repeat`: held down).
    void press(Qt::Key key, Qt::KeyboardModifiers mods, bool repeat)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        QKeyEvent e(QEvent::KeyPress, key, mods, QString(), repeat);
        QApplication::sendEvent(view.get(), &e);
    }
    std::vector<std::string> boxes() { return messages.takeTexts(); }
    QImage rendered()
    {
        QImage img(view->size(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        view->render(p);
        return img;
    }
};

}  // namespace

// Ctrl+L and 0 over the unwritten result: "No" shows no file dialog and keeps the lines and the
// result as they were, to the pixel, and the result is still unwritten; "Yes" goes on to the
// dialog and reads the file chosen.
TEST_F(UnwrittenResultKeysTest, LoadKeysWithoutAPanelAskBeforeTheirFileDialog)
{
    const std::string question = "The synthesized result of bar.sply has not been written.\nLoad anyway?";
    qmtest::TempDir dir;
    const std::string other = dir.file("l.sply");
    qmtest::writeFile(other, qmtest::readFile(qmtest::dataPath("synth_l.sply")));
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int answer;
    } cases[] = {
        {"Ctrl+L, No", Qt::Key_L, Qt::ControlModifier, platform::kNo},
        {"0, No", Qt::Key_0, Qt::NoModifier, platform::kNo},
        {"Ctrl+L, Yes", Qt::Key_L, Qt::ControlModifier, platform::kYes},
        {"0, Yes", Qt::Key_0, Qt::NoModifier, platform::kYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(synthesizeBar());
        ASSERT_EQ(view->polygonDialog(), nullptr);
        const std::deque<int> chain = lines().synthesis().m_cagePath.at(0);
        const int vertices = lines().getLine(0)->getVertexNum();
        const QImage before = rendered();
        messages.messages.clear();
        messages.questionAnswer = c.answer;
        dialogs.fileRequests.clear();
        dialogs.fileAnswers = {other};
        press(c.key, c.mods, false);
        std::vector<std::string> shown = boxes();
        if (c.answer == platform::kYes && shown.size() > 1)
            shown.resize(1);  // then what the reader tells about the lines it read
        EXPECT_EQ(shown, std::vector<std::string>{question});
        if (c.answer == platform::kNo) {
            EXPECT_TRUE(dialogs.fileRequests.empty());
            EXPECT_EQ(lines().getLine(0)->getVertexNum(), vertices);
            ASSERT_TRUE(hasSynthesisModel(lines()));
            EXPECT_EQ(lines().synthesis().m_cagePath.at(0), chain);
            EXPECT_TRUE(doc.hasUnwrittenResult());
            EXPECT_TRUE(rendered() == before);
        } else {
            EXPECT_EQ(dialogs.fileRequests.size(), 1u);
            EXPECT_EQ(dialogs.fileRequests.at(0).title, "Load Polygons");
            EXPECT_FALSE(hasSynthesisModel(lines()));
            EXPECT_FALSE(doc.hasUnwrittenResult());
            EXPECT_EQ(doc.m_path, other);
        }
    }
}

// A key held down: the window system sends its press again, marked as a repeat. The keys of the
// view that open a dialog or ask first ("Load" by Ctrl+L and 0, "Save" by Ctrl+S, the line colour
// by Ctrl+Q) run once for the press and not for its repeats; the arrows move the selection on
// every repeat.
TEST_F(UnwrittenResultKeysTest, AKeyHeldDownOpensNoSecondDialogOrQuestion)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } cases[] = {
        {"0", Qt::Key_0, Qt::NoModifier},
        {"Ctrl+L", Qt::Key_L, Qt::ControlModifier},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier},
    };
    ASSERT_NO_FATAL_FAILURE(synthesizeBar());
    messages.questionAnswer = platform::kNo;
    // What the key opened: questions, file dialogs and colour dialogs.
    auto opened = [this] {
        const size_t shown = boxes().size() + dialogs.fileRequests.size() + (dialogs.colorAnswers.empty() ? 1 : 0);
        dialogs.fileRequests.clear();
        dialogs.colorAnswers = {std::nullopt};
        return shown;
    };
    dialogs.colorAnswers = {std::nullopt};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.key, c.mods, false);
        EXPECT_EQ(opened(), 1u);
        for (int k = 0; k < 3; ++k)
            press(c.key, c.mods, true);
        EXPECT_EQ(opened(), 0u);
        press(c.key, c.mods, false);  // released and pressed again
        EXPECT_EQ(opened(), 1u);
    }
    EXPECT_TRUE(doc.hasUnwrittenResult());

    // The arrows repeat: three repeats of Right after its press move the selection by 4.
    sel().selectAll();
    const double x = vertex(0, 0).x;
    press(Qt::Key_Right, Qt::NoModifier, false);
    for (int k = 0; k < 3; ++k)
        press(Qt::Key_Right, Qt::NoModifier, true);
    EXPECT_DOUBLE_EQ(vertex(0, 0).x, x + 4.0);
}
