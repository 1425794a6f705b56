// Commands that read a file over work no file holds (offscreen platform): the panel's "Load" over
// a 2D document's unwritten synthesized result, "load" and "open curve" of the "3d curve" dialog
// over an unsaved curve. They ask the question the close asks, with "Load anyway?" or "Open
// anyway?": "No" leaves everything as it was and shows no file dialog, "Yes" goes on. Over work a
// file holds they ask nothing, and what they read counts as saved.
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/qt/QtMessageSink.h"
#include "tests/app/MessageBoxPress.h"
#include "tests/app/UnsavedWorkFixture.h"

namespace {
class ReplaceQuestionTest : public unsavedwork::UnsavedWorkTest {};
}  // namespace
using unsavedwork::Way;

// "Load" of the panel, and Ctrl+L in the view, replace the lines of the bar by those of l.sply.
TEST_F(ReplaceQuestionTest, LoadOverAnUnwrittenResultAsksFirst)
{
    const std::string question = "The synthesized result of bar.sply has not been written.\nLoad anyway?";
    enum class Before { NotSynthesized, Synthesized, Output, OutputThenDrag };
    enum class How { PanelLoad, CtrlLInView };
    struct Case {
        const char* name;
        Before before;
        How how;
        int answer;
        bool asked;
        bool loaded;
    } cases[] = {
        {"never written, Load, No", Before::Synthesized, How::PanelLoad, platform::kNo, true, false},
        {"never written, Load, Yes", Before::Synthesized, How::PanelLoad, platform::kYes, true, true},
        {"never written, Ctrl+L, No", Before::Synthesized, How::CtrlLInView, platform::kNo, true, false},
        {"never written, Ctrl+L, Yes", Before::Synthesized, How::CtrlLInView, platform::kYes, true, true},
        {"output then a drag, Load, No", Before::OutputThenDrag, How::PanelLoad, platform::kNo, true, false},
        {"output, Load", Before::Output, How::PanelLoad, platform::kNo, false, true},
        {"no synthesis, Load", Before::NotSynthesized, How::PanelLoad, platform::kNo, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        const std::string other = dir.file("l.sply");
        qmtest::writeFile(other, qmtest::readFile(qmtest::dataPath("synth_l.sply")));
        CMosk_2Ddoc* doc = openBar("bar.sply");
        ASSERT_NE(doc, nullptr);
        if (c.before != Before::NotSynthesized) {
            ASSERT_NO_FATAL_FAILURE(synthesize(doc));
        }
        if (c.before == Before::Output || c.before == Before::OutputThenDrag) {
            ASSERT_NO_FATAL_FAILURE(output(doc, dir.file("out.sply")));
        }
        if (c.before == Before::OutputThenDrag) {
            ASSERT_NO_FATAL_FAILURE(dragRightHandleTo(doc, 1.6));
        }
        const bool synthesized = c.before != Before::NotSynthesized;
        const std::deque<int> chain = synthesized ? doc->lines()->synthesis().m_cagePath.at(0) : std::deque<int>{};
        const int vertices = doc->lines()->getLine(0)->getVertexNum();

        messages.messages.clear();
        messages.questionAnswer = c.answer;
        dialogs.fileRequests.clear();
        dialogs.fileAnswers = {other};
        activate(doc);
        if (c.how == How::PanelLoad) {
            ASSERT_NO_FATAL_FAILURE(clickPanel(doc, 32868));  // "Load"
        } else {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            QTest::keyClick(viewOf(doc), Qt::Key_L, Qt::ControlModifier);
            QApplication::processEvents();
        }
        std::vector<std::string> shown = boxes();
        if (c.loaded && !shown.empty() && shown.back().find("lines") != std::string::npos)
            shown.pop_back();  // what the reader tells about the lines it read
        EXPECT_EQ(shown, c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
        EXPECT_EQ(dialogs.fileRequests.size(), c.loaded ? 1u : 0u);
        ASSERT_TRUE(isOpen(doc));
        if (c.loaded) {
            EXPECT_EQ(doc->GetTitle(), "l.sply");
            EXPECT_FALSE(doc->hasUnwrittenResult());
            expectClosedWithoutAWord(doc, Way::CtrlF4);
        } else {
            // The lines and their result as they were; asked again at the close.
            EXPECT_EQ(doc->GetTitle(), "bar.sply");
            EXPECT_EQ(doc->lines()->getLine(0)->getVertexNum(), vertices);
            EXPECT_TRUE(doc->hasUnwrittenResult());
            const std::vector<std::deque<int>>& paths = doc->lines()->synthesis().m_cagePath;
            ASSERT_FALSE(paths.empty());
            EXPECT_EQ(paths[0], chain);
        }
        app.reset();
    }
}

// "load" (the "3d bezier" curve, a ".spacecurve" file) and "open curve" (the curve on a surface,
// a ".p3c" file) read over the document's current curve.
TEST_F(ReplaceQuestionTest, LoadAndOpenCurveOverAnUnsavedCurveAskFirst)
{
    enum class Command { Load, OpenCurve };
    struct Case {
        const char* name;
        Command command;
        bool pointAddedSinceSave;
        int answer;
        std::vector<std::string> asked;
    } cases[] = {
        {"load, unsaved, No", Command::Load, true, platform::kNo,
         {"The curve of fan.obj has not been saved.\nLoad anyway?"}},
        {"load, unsaved, Yes", Command::Load, true, platform::kYes,
         {"The curve of fan.obj has not been saved.\nLoad anyway?"}},
        {"load, saved", Command::Load, false, platform::kNo, {}},
        {"open curve, unsaved, No", Command::OpenCurve, true, platform::kNo,
         {"The curve of fan.obj has not been saved.\nOpen anyway?"}},
        {"open curve, unsaved, Yes", Command::OpenCurve, true, platform::kYes,
         {"The curve of fan.obj has not been saved.\nOpen anyway?"}},
        {"open curve, saved", Command::OpenCurve, false, platform::kNo, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        CMosk_3Ddoc* doc = openFan("fan.obj");
        ASSERT_NE(doc, nullptr);
        // Three points saved to the file the command reads back.
        std::string file;
        if (c.command == Command::Load) {
            ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_BEZIER));  // "3d bezier"
            ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {1, 2, 3}));
            file = dir.file("curve.spacecurve");
            dialogs.fileAnswers = {file};
            ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_SAVE));  // "save"
            ASSERT_TRUE(std::filesystem::exists(file));
        } else {
            ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {1, 2, 3}));
            file = dir.file("curve.p3c");
            ASSERT_NO_FATAL_FAILURE(saveCurveMesh(doc, file));
        }
        if (c.pointAddedSinceSave) {
            ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {5}));
        }
        const int points = curvePoints(doc);
        const bool goesOn = c.asked.empty() || c.answer == platform::kYes;

        messages.messages.clear();
        messages.questionAnswer = c.answer;
        dialogs.fileRequests.clear();
        dialogs.fileAnswers = {file};
        ASSERT_NO_FATAL_FAILURE(
            clickDialog(doc, c.command == Command::Load ? curvedlg::IDC_LOAD : curvedlg::IDC_OPEN_CURVE));
        EXPECT_EQ(boxes(), c.asked);
        EXPECT_EQ(dialogs.fileRequests.size(), goesOn ? 1u : 0u);
        if (goesOn) {
            // The curve as the file holds it, which counts as saved: the window closes unasked.
            EXPECT_EQ(curvePoints(doc), 3);
            expectClosedWithoutAWord(doc, Way::CloseBox);
        } else {
            EXPECT_EQ(curvePoints(doc), points);
            messages.questionAnswer = platform::kNo;
            close(Way::CloseBox);
            EXPECT_EQ(boxes(), std::vector<std::string>{"The curve of fan.obj has not been saved.\nClose anyway?"});
            EXPECT_TRUE(isOpen(doc));
        }
        app.reset();
    }
}

// "Init synthesis" builds the model anew over the dragged, unwritten result: it asks first, with
// the real box whose default is No. "No" (a click, Return or Escape) keeps the result to the pixel
// and the close still asks about it; "Yes" builds the new model, which holds no result until a
// drag: the close asks nothing then, and asks again after a drag. Over a written result nothing
// is asked.
TEST_F(ReplaceQuestionTest, InitSynthesisOverAnUnwrittenResultAsksFirst)
{
    const std::string question = "The synthesized result of bar.sply has not been written.\nInit synthesis anyway?";
    const std::string atClose = "The synthesized result of bar.sply has not been written.\nClose anyway?";
    struct Case {
        const char* name;
        bool writtenBefore;
        qmtest::BoxPress press;
        bool asked;
        bool rebuilt;
    } cases[] = {
        {"No", false, qmtest::BoxPress::No, true, false},
        {"Return", false, qmtest::BoxPress::Return, true, false},
        {"Escape", false, qmtest::BoxPress::Escape, true, false},
        {"Yes", false, qmtest::BoxPress::Yes, true, true},
        {"written before", true, qmtest::BoxPress::No, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMosk_2Ddoc* doc = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithSynthesizedBar(doc));
        if (c.writtenBefore) {
            ASSERT_NO_FATAL_FAILURE(output(doc, dir.file("out.sply")));
        }
        const std::deque<int> chain = doc->lines()->synthesis().m_cagePath.at(0);
        CMosk_2Dview* view = viewOf(doc);
        auto rendered = [view] {
            QImage image(view->size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            view->render(painter);
            return image;
        };
        const QImage before = rendered();
        messages.messages.clear();
        platform::QtMessageSink realBoxes;
        platform::MessageSink* previous = platform::setMessageSink(&realBoxes);
        const qmtest::SeenBox seen =
            qmtest::answerBoxDuring(c.press, [&] { clickPanel(doc, 1284); });  // "Init synthesis"
        platform::setMessageSink(previous);
        EXPECT_EQ(seen.text, c.asked ? question : std::string());
        if (c.asked) {
            EXPECT_TRUE(seen.noIsDefault);
        }
        ASSERT_TRUE(hasSynthesisModel(*doc->lines()));
        if (!c.rebuilt) {
            ASSERT_FALSE(doc->lines()->synthesis().m_cagePath.empty());
            EXPECT_EQ(doc->lines()->synthesis().m_cagePath[0], chain);
            EXPECT_TRUE(rendered() == before);
            messages.questionAnswer = platform::kNo;
            close(Way::CtrlF4);
            EXPECT_EQ(boxes(), std::vector<std::string>{atClose});
            EXPECT_TRUE(isOpen(doc));
        } else {
            // A new model, nothing synthesized from it yet: nothing to lose at the close.
            EXPECT_FALSE(doc->lines()->synthesis().hasSynthesizedChain());
            EXPECT_FALSE(doc->hasUnwrittenResult());
            ASSERT_NO_FATAL_FAILURE(dragRightHandleTo(doc, 1.3));
            messages.questionAnswer = platform::kNo;
            close(Way::CtrlF4);
            EXPECT_EQ(boxes(), std::vector<std::string>{atClose});
            EXPECT_TRUE(isOpen(doc));
            ASSERT_NO_FATAL_FAILURE(output(doc, dir.file("again.sply")));
            expectClosedWithoutAWord(doc, Way::CtrlF4);
        }
        app.reset();
    }
}
