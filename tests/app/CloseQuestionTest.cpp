// Closing windows that hold work no file holds (offscreen platform): a 2D document's synthesized
// result that "output" or "Record Results" has not written as it stands, and the curve of a 3D
// window that "save curve mesh" has not saved as it stands. The close box, "关闭", Ctrl+F4, "退出"
// and the main window's close (Alt+F4) ask once, naming each; "No" goes back with everything
// there, "Yes" closes. Written or saved work closes without a word, and a termination asks nothing.
#include <deque>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/qt/QtMessageSink.h"
#include "tests/app/MessageBoxPress.h"
#include "tests/app/UnsavedWorkFixture.h"

namespace {
class CloseQuestionTest : public unsavedwork::UnsavedWorkTest {};
}  // namespace
using unsavedwork::Way;

// A 2D window whose synthesized result was never written, or was written and changed since, asks
// before it goes, whichever way it is closed; one whose result stands as written does not.
TEST_F(CloseQuestionTest, AWindowWithAnUnwrittenResultAsksBeforeItCloses)
{
    const std::string question = "The synthesized result of bar.sply has not been written.\nClose anyway?";
    enum class Before {
        Nothing,
        Output,
        Recorded,
        OutputThenZoom,
        OutputThenDrag,
        OutputThenDragKeepingChain,
        RecordedThenInitAndDrag
    };
    struct Case {
        const char* name;
        Before before;
        Way way;
        int answer;
        bool asked;
        bool closed;
    } cases[] = {
        {"never written, close box, No", Before::Nothing, Way::CloseBox, platform::kNo, true, false},
        {"never written, 关闭, No", Before::Nothing, Way::FileClose, platform::kNo, true, false},
        {"never written, Ctrl+F4, No", Before::Nothing, Way::CtrlF4, platform::kNo, true, false},
        {"never written, close box, Yes", Before::Nothing, Way::CloseBox, platform::kYes, true, true},
        {"never written, 关闭, Yes", Before::Nothing, Way::FileClose, platform::kYes, true, true},
        {"never written, Ctrl+F4, Yes", Before::Nothing, Way::CtrlF4, platform::kYes, true, true},
        {"output, close box", Before::Output, Way::CloseBox, platform::kNo, false, true},
        {"output, Ctrl+F4", Before::Output, Way::CtrlF4, platform::kNo, false, true},
        {"Record Results, 关闭", Before::Recorded, Way::FileClose, platform::kNo, false, true},
        {"output then a zoom, close box", Before::OutputThenZoom, Way::CloseBox, platform::kNo, false, true},
        {"output then a drag, Ctrl+F4, No", Before::OutputThenDrag, Way::CtrlF4, platform::kNo, true, false},
        // A hundredth of the edge further: the same pieces in the same order, laid out for another
        // length, make another result.
        {"output then a drag that keeps the chain, close box, No", Before::OutputThenDragKeepingChain, Way::CloseBox,
         platform::kNo, true, false},
        {"Record Results then Init and a drag, close box, Yes", Before::RecordedThenInitAndDrag, Way::CloseBox,
         platform::kYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMosk_2Ddoc* doc = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithSynthesizedBar(doc));
        switch (c.before) {
            case Before::Nothing:
                break;
            case Before::Output:
                ASSERT_NO_FATAL_FAILURE(output(doc, dir.file("out.sply")));
                break;
            case Before::Recorded:
                ASSERT_NO_FATAL_FAILURE(recordResults(doc, dir.file("recorded")));
                break;
            case Before::OutputThenZoom: {
                // The view zoomed in with the wheel: the result is drawn larger, not changed.
                ASSERT_NO_FATAL_FAILURE(output(doc, dir.file("out.sply")));
                QWidget* view = viewOf(doc);
                const QPointF at(view->width() / 2.0, view->height() / 2.0);
                QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(view, &wheel);
                QApplication::processEvents();
                break;
            }
            case Before::OutputThenDrag:
                ASSERT_NO_FATAL_FAILURE(output(doc, dir.file("out.sply")));
                ASSERT_NO_FATAL_FAILURE(dragRightHandleTo(doc, 1.6));
                break;
            case Before::OutputThenDragKeepingChain: {
                ASSERT_NO_FATAL_FAILURE(output(doc, dir.file("out.sply")));
                const std::deque<int> written = doc->lines()->synthesis().m_cagePath.at(0);
                ASSERT_NO_FATAL_FAILURE(dragRightHandleTo(doc, 1.01));
                ASSERT_EQ(doc->lines()->synthesis().m_cagePath.at(0), written);
                break;
            }
            case Before::RecordedThenInitAndDrag:
                ASSERT_NO_FATAL_FAILURE(recordResults(doc, dir.file("recorded")));
                ASSERT_NO_FATAL_FAILURE(synthesize(doc));
                break;
        }
        const std::deque<int> chain = doc->lines()->synthesis().m_cagePath.at(0);
        const int lines = doc->lines()->getLineNum();
        messages.messages.clear();
        messages.questionAnswer = c.answer;
        close(c.way);
        EXPECT_EQ(boxes(), c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
        EXPECT_EQ(isOpen(doc), !c.closed);
        if (!c.closed) {
            // Everything is there as it was: the window, its lines and its result.
            ASSERT_NE(windowOf(doc), nullptr);
            EXPECT_EQ(frame().activeChild(), windowOf(doc));
            EXPECT_EQ(doc->lines()->getLineNum(), lines);
            EXPECT_EQ(doc->lines()->synthesis().m_cagePath.at(0), chain);
            EXPECT_TRUE(frame().isVisible());
            // Asked again at the next close; written, it goes without a word.
            ASSERT_NO_FATAL_FAILURE(output(doc, dir.file("later.sply")));
            expectClosedWithoutAWord(doc, c.way);
        }
        app.reset();
        std::filesystem::remove_all(dir.file("recorded"));
    }
}

// A 3D window whose curve on the surface or "3d bezier" curve has clicked points that "save curve
// mesh" or "save" did not save as they stand asks before it goes; a saved curve, or a window
// without points, does not.
TEST_F(CloseQuestionTest, A3DWindowWithAnUnsavedCurveAsksBeforeItCloses)
{
    const std::string oneCurve = "The curve of fan.obj has not been saved.\nClose anyway?";
    const std::string twoCurves = "The curves of fan.obj have not been saved.\nClose anyway?";
    enum class Before { NoPoints, Clicked, Saved, SavedThenClicked, ClearedAfterClicks, BezierSaved, BothClicked };
    struct Case {
        const char* name;
        Before before;
        Way way;
        int answer;
        std::vector<std::string> asked;
        bool closed;
    } cases[] = {
        {"clicked, close box, No", Before::Clicked, Way::CloseBox, platform::kNo, {oneCurve}, false},
        {"clicked, 关闭, No", Before::Clicked, Way::FileClose, platform::kNo, {oneCurve}, false},
        {"clicked, Ctrl+F4, Yes", Before::Clicked, Way::CtrlF4, platform::kYes, {oneCurve}, true},
        {"clicked, 关闭, Yes", Before::Clicked, Way::FileClose, platform::kYes, {oneCurve}, true},
        {"saved, close box", Before::Saved, Way::CloseBox, platform::kNo, {}, true},
        {"saved, Ctrl+F4", Before::Saved, Way::CtrlF4, platform::kNo, {}, true},
        {"saved then a point more, Ctrl+F4, No", Before::SavedThenClicked, Way::CtrlF4, platform::kNo, {oneCurve},
         false},
        {"no points, 关闭", Before::NoPoints, Way::FileClose, platform::kNo, {}, true},
        {"cleared, close box", Before::ClearedAfterClicks, Way::CloseBox, platform::kNo, {}, true},
        {"3d bezier saved, close box", Before::BezierSaved, Way::CloseBox, platform::kNo, {}, true},
        {"both curves clicked, Ctrl+F4, No", Before::BothClicked, Way::CtrlF4, platform::kNo, {twoCurves}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        CMosk_3Ddoc* doc = openFan("fan.obj");
        ASSERT_NE(doc, nullptr);
        switch (c.before) {
            case Before::NoPoints:
                break;
            case Before::Clicked:
                ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {1, 2, 3}));
                break;
            case Before::Saved:
                ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {1, 2, 3}));
                ASSERT_NO_FATAL_FAILURE(saveCurveMesh(doc, dir.file("curve.p3c")));
                break;
            case Before::SavedThenClicked:
                ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {1, 2, 3}));
                ASSERT_NO_FATAL_FAILURE(saveCurveMesh(doc, dir.file("curve.p3c")));
                ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {5}));
                break;
            case Before::ClearedAfterClicks:
                ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {1, 2, 3}));
                ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_CLEAR));
                break;
            case Before::BezierSaved:
                ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_BEZIER));  // "3d bezier"
                ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {1, 2, 3}));
                dialogs.fileAnswers = {dir.file("curve.spacecurve")};
                ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_SAVE));  // "save"
                ASSERT_TRUE(std::filesystem::exists(dir.file("curve.spacecurve")));
                break;
            case Before::BothClicked:
                ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {1, 2, 3}));
                ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_BEZIER));  // "3d bezier"
                ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {4, 5}));
                break;
        }
        const int points = curvePoints(doc);
        messages.messages.clear();
        messages.questionAnswer = c.answer;
        activate(doc);
        close(c.way);
        EXPECT_EQ(boxes(), c.asked);
        EXPECT_EQ(isOpen(doc), !c.closed);
        if (!c.closed) {
            ASSERT_NE(windowOf(doc), nullptr);
            EXPECT_EQ(frame().activeChild(), windowOf(doc));
            EXPECT_EQ(curvePoints(doc), points);
            // Saved now ("3d bezier" with "save", the curve on the surface with "save curve mesh"),
            // it goes without a word.
            if (c.before == Before::BothClicked) {
                dialogs.fileAnswers = {dir.file("later.spacecurve")};
                ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_SAVE));
            }
            ASSERT_NO_FATAL_FAILURE(saveCurveMesh(doc, dir.file("later.p3c")));
            expectClosedWithoutAWord(doc, c.way);
        }
        app.reset();
    }
}

// "退出" and the main window's close ask one question for everything the windows would lose,
// named in the order of the Window menu; two windows of files of one name are told apart by their
// numbers there. "No" goes back with every window there and no question about changed files;
// "Yes" goes on to the question about a modified document, whose Cancel still keeps everything.
// A termination requested by the system asks nothing.
TEST_F(CloseQuestionTest, ExitAsksOnceForEverythingThatWouldBeLost)
{
    const std::string question =
        "The synthesized result of bar.sply has not been written.\n"
        "The curve of sheet.obj (3) has not been saved.\n"
        "The curve of fan.obj has not been saved.\n"
        "Quit anyway?";
    const std::string saveQuestion = "Save changes to drawing.sply?";
    struct Case {
        const char* name;
        Way way;
        int answer;
        int saveAnswer;
        bool terminated;
        std::vector<std::string> asked;
        bool exited;
    } cases[] = {
        {"退出, No", Way::Exit, platform::kNo, platform::kNo, false, {question}, false},
        {"Alt+F4, No", Way::AltF4, platform::kNo, platform::kNo, false, {question}, false},
        {"退出, Yes, Cancel", Way::Exit, platform::kYes, platform::kCancel, false, {question, saveQuestion}, false},
        {"Alt+F4, Yes, No", Way::AltF4, platform::kYes, platform::kNo, false, {question, saveQuestion}, true},
        {"退出, Yes, No", Way::Exit, platform::kYes, platform::kNo, false, {question, saveQuestion}, true},
        {"terminated", Way::AltF4, platform::kNo, platform::kCancel, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        // 1: a result never written; 2 and 3: two sheets, the first with its curve saved; 4: a
        // curve never saved; 5: a result written; 6: its line deleted since the file was read.
        CMosk_2Ddoc* bar = openBar("bar.sply");
        ASSERT_NE(bar, nullptr);
        ASSERT_NO_FATAL_FAILURE(synthesize(bar));
        CMosk_3Ddoc* savedSheet = openFan("a/sheet.obj");
        ASSERT_NE(savedSheet, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickCurvePoints(savedSheet, {1, 2, 3}));
        ASSERT_NO_FATAL_FAILURE(saveCurveMesh(savedSheet, dir.file("sheet.p3c")));
        CMosk_3Ddoc* sheet = openFan("b/sheet.obj");
        ASSERT_NE(sheet, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickCurvePoints(sheet, {4, 5}));
        CMosk_3Ddoc* fan = openFan("fan.obj");
        ASSERT_NE(fan, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickCurvePoints(fan, {6, 1, 2, 3}));
        CMosk_2Ddoc* written = openBar("done.sply");
        ASSERT_NE(written, nullptr);
        ASSERT_NO_FATAL_FAILURE(synthesize(written));
        ASSERT_NO_FATAL_FAILURE(output(written, dir.file("written.sply")));
        CMosk_2Ddoc* drawing = openBar("drawing.sply");
        ASSERT_NE(drawing, nullptr);
        {
            QWidget* view = viewOf(drawing);
            QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(view, Qt::Key_Delete);
        }
        ASSERT_TRUE(drawing->IsModified());
        const std::vector<platform::Document*> docs{bar, savedSheet, sheet, fan, written, drawing};
        const std::deque<int> chain = bar->lines()->synthesis().m_cagePath.at(0);

        messages.messages.clear();
        messages.questionAnswer = c.answer;
        messages.saveAnswer = c.saveAnswer;
        if (c.terminated) {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            app->requestTermination();
            QApplication::processEvents();
        } else {
            close(c.way);
        }
        EXPECT_EQ(boxes(), c.asked);
        if (c.exited) {
            EXPECT_TRUE(openDocuments().empty());
            EXPECT_FALSE(frame().isVisible());
        } else {
            // A document that went is not read: the test says which, and goes on to the next case.
            bool allOpen = true;
            for (size_t i = 0; i < docs.size(); ++i) {
                const bool open = isOpen(docs[i]) && windowOf(docs[i]);
                EXPECT_TRUE(open) << "document " << i + 1 << " of " << docs.size() << " was closed";
                allOpen = allOpen && open;
            }
            EXPECT_TRUE(frame().isVisible());
            if (!allOpen) {
                app.reset();
                continue;
            }
            EXPECT_EQ(bar->lines()->synthesis().m_cagePath.at(0), chain);
            EXPECT_EQ(curvePoints(sheet), 2);
            EXPECT_EQ(curvePoints(fan), 4);
            EXPECT_TRUE(drawing->IsModified());
        }
        app.reset();
    }
}

// The question on a real message box: No is its default button, so Return keeps the window, and
// so does Escape; only Yes closes it. At exit it asks "Quit anyway?".
TEST_F(CloseQuestionTest, ReturnAndEscapeKeepTheWork)
{
    using qmtest::BoxPress;
    struct Case {
        const char* name;
        Way way;
        BoxPress press;
        bool recorded;  // the recording sink, answering as Return on the real box would
        std::string text;
        bool closed;
    } cases[] = {
        {"Ctrl+F4, Return", Way::CtrlF4, BoxPress::Return, false,
         "The synthesized result of bar.sply has not been written.\nClose anyway?", false},
        {"close box, Escape", Way::CloseBox, BoxPress::Escape, false,
         "The synthesized result of bar.sply has not been written.\nClose anyway?", false},
        {"Ctrl+F4, Yes", Way::CtrlF4, BoxPress::Yes, false,
         "The synthesized result of bar.sply has not been written.\nClose anyway?", true},
        {"退出, Return", Way::Exit, BoxPress::Return, false,
         "The synthesized result of bar.sply has not been written.\nQuit anyway?", false},
        {"Ctrl+F4, Return recorded", Way::CtrlF4, BoxPress::Return, true,
         "The synthesized result of bar.sply has not been written.\nClose anyway?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMosk_2Ddoc* doc = nullptr;
        ASSERT_NO_FATAL_FAILURE(startWithSynthesizedBar(doc));
        activate(doc);
        messages.messages.clear();
        messages.questionAnswer = platform::kYes;
        if (c.recorded) {
            messages.pressDefault = true;
            close(c.way);
            messages.pressDefault = false;
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, c.text);
            EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::QuestionDefaultNo);
        } else {
            platform::QtMessageSink realBoxes;
            platform::MessageSink* previous = platform::setMessageSink(&realBoxes);
            const qmtest::SeenBox seen = qmtest::answerBoxDuring(c.press, [&] { close(c.way); });
            platform::setMessageSink(previous);
            EXPECT_EQ(seen.text, c.text);
            EXPECT_TRUE(seen.noIsDefault);
        }
        EXPECT_EQ(isOpen(doc), !c.closed);
        if (!c.closed) {
            ASSERT_NE(windowOf(doc), nullptr);
            EXPECT_TRUE(doc->lines()->synthesis().hasSynthesizedChain());
            EXPECT_TRUE(frame().isVisible());
        }
        app.reset();
    }
}

// Ctrl+F4 right after a click in a window's panel, or in its "3d curve" dialog, closes that window
// as it does from the window itself: asking first when the window holds work no file holds.
TEST_F(CloseQuestionTest, CtrlF4FromAPanelClosesItsWindow)
{
    enum class Click { Output, Uniform, ControlPoints };
    struct Case {
        const char* name;
        Click click;
        int answer;
        std::vector<std::string> asked;
        bool closed;
    } cases[] = {
        {"\"output\", the result written", Click::Output, platform::kNo, {}, true},
        {"\"uniform\", No",
         Click::Uniform,
         platform::kNo,
         {"The synthesized result of bar.sply has not been written.\nClose anyway?"},
         false},
        {"\"uniform\", Yes",
         Click::Uniform,
         platform::kYes,
         {"The synthesized result of bar.sply has not been written.\nClose anyway?"},
         true},
        {"\"control points\" of the 3d curve dialog, No",
         Click::ControlPoints,
         platform::kNo,
         {"The curve of fan.obj has not been saved.\nClose anyway?"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        platform::Document* doc = nullptr;
        QWidget* clicked = nullptr;
        if (c.click == Click::ControlPoints) {
            CMosk_3Ddoc* fan = openFan("fan.obj");
            ASSERT_NE(fan, nullptr);
            ASSERT_NO_FATAL_FAILURE(clickCurvePoints(fan, {1, 2, 3}));
            ASSERT_NO_FATAL_FAILURE(clickDialog(fan, curvedlg::IDC_CTRL_POINTS));
            clicked = static_cast<DocCurveTools*>(fan->m_curveTools.get())->dialog->item(curvedlg::IDC_CTRL_POINTS);
            doc = fan;
        } else {
            CMosk_2Ddoc* bar = openBar("bar.sply");
            ASSERT_NE(bar, nullptr);
            ASSERT_NO_FATAL_FAILURE(synthesize(bar));
            if (c.click == Click::Output) {
                ASSERT_NO_FATAL_FAILURE(output(bar, dir.file("out.sply")));
            } else {
                ASSERT_NO_FATAL_FAILURE(clickPanel(bar, 1588));  // "uniform"
            }
            clicked = panelOf(bar)->item(c.click == Click::Output ? 1509 : 1588);
            doc = bar;
        }
        ASSERT_NE(clicked, nullptr);
        messages.messages.clear();
        messages.questionAnswer = c.answer;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            QTest::keyClick(clicked, Qt::Key_F4, Qt::ControlModifier);
            QApplication::processEvents();
        }
        EXPECT_EQ(boxes(), c.asked);
        EXPECT_EQ(isOpen(doc), !c.closed);
        if (!c.closed) {
            EXPECT_NE(windowOf(doc), nullptr);
        }
        app.reset();
    }
}
