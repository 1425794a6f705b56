// Closing windows that hold work no file holds (offscreen platform): a 2D document's synthesized
// result that "output" or "Record Results" has not written as it stands, and the curve of a 3D
// window that "save curve mesh" has not saved as it stands. The close box, "关闭", Ctrl+F4, "退出"
// and the main window's close (Alt+F4) ask once, naming each; "No" goes back with everything
// there, "Yes" closes. Written or saved work closes without a word, and a termination asks nothing.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/ChildFrm.h"
#include "app/MainFrm.h"
#include "app/MoskFal.h"
#include "curves/CurveGlobals.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "doc2d/PanelGlobals.h"
#include "doc2d/PolygonRegionDlg.h"
#include "linedrawing/MultiPolygon.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "platform/qt/MenuBuilder.h"
#include "polygon/Polygon.h"
#include "res/Resources.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/app/RunningAppFixture.h"
#include "tests/common/TestUtil.h"

namespace closequestion {

// How a window, or the whole program, is closed.
enum class Way { CloseBox, FileClose, CtrlF4, Exit, AltF4 };

class CloseQuestionTest : public qmtest::RunningAppTest {
protected:
    // The program with its start-up document closed: only the windows of the test.
    void start()
    {
        app = std::make_unique<CMoskFalApp>();
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(app->InitInstance({}));
        frame().leaveFullScreen();
        for (CChildFrame* c : frame().childFrames())
            c->close();
        QApplication::processEvents();
        ASSERT_TRUE(frame().childFrames().empty());
        messages.messages.clear();
    }
    std::vector<platform::Document*> openDocuments()
    {
        std::vector<platform::Document*> docs = app->template2D()->documents();
        for (platform::Document* d : app->template3D()->documents())
            docs.push_back(d);
        return docs;
    }
    bool isOpen(platform::Document* doc)
    {
        const std::vector<platform::Document*> docs = openDocuments();
        return std::find(docs.begin(), docs.end(), doc) != docs.end();
    }

    // The bar of the test data, as `name` in the test's folder, in a window of its own.
    CMosk_2Ddoc* openBar(const std::string& name)
    {
        const std::string path = dir.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        qmtest::writeFile(path, qmtest::readFile(qmtest::dataPath("synth_bar.sply")));
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        auto* doc = dynamic_cast<CMosk_2Ddoc*>(app->openDocumentRouted(path));
        QApplication::processEvents();
        return doc;
    }
    static CMosk_2Dview* viewOf(CMosk_2Ddoc* doc) { return doc->renderView(); }
    static CDLG_2DSpline_Setting* panelOf(CMosk_2Ddoc* doc) { return viewOf(doc)->polygonDialog(); }
    static void clickPanel(CMosk_2Ddoc* doc, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(panelOf(doc)->item(id));
        ASSERT_NE(button, nullptr) << id;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
        QApplication::processEvents();
    }
    static void typeInPanel(CMosk_2Ddoc* doc, int id, const std::string& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(panelOf(doc)->item(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    // The right handle dragged with the mouse in the document's view until the edge it ends is
    // `factor` times as long as built: the cages are synthesized for that length.
    void dragRightHandleTo(CMosk_2Ddoc* doc, double factor)
    {
        activate(doc);
        CMosk_2Dview* view = viewOf(doc);
        const SynthesisContext& S = doc->lines()->synthesis();
        ASSERT_GE(S.m_handleCages.size(), 2u);
        CPolygon& cage = *S.m_handleCages[1];
        cage.computeBoundingBox();
        const Point2D a = S.m_ArtiGraph_V[static_cast<size_t>(S.m_nodeNeighbours[1][0])], b = S.m_ArtiGraph_V[1];
        const Point2D to = a + (b - a) * factor;
        const QPointF from = view->worldToScreen((cage.m_minX + cage.m_maxX) / 2, (cage.m_minY + cage.m_maxY) / 2);
        const QPointF end = from + view->worldToScreen(to.x, to.y) - view->worldToScreen(b.x, b.y);
        auto send = [view](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(view, &e);
        };
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, from + (end - from) * i / 4, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // "Init synthesis" with "uniform" at 10 slice positions, then a drag of the right handle to
    // 1.3 times its length: the set holds a chain of pieces, the synthesized result.
    void synthesize(CMosk_2Ddoc* doc)
    {
        activate(doc);
        if (!panelOf(doc)->isChecked(1588))
            clickPanel(doc, 1588);  // "uniform"
        typeInPanel(doc, 1474, "10");  // "#Slice:"
        clickPanel(doc, 1284);  // "Init synthesis"
        ASSERT_TRUE(hasSynthesisModel(*doc->lines())) << ::testing::PrintToString(boxes());
        dragRightHandleTo(doc, 1.3);
        ASSERT_TRUE(doc->lines()->synthesis().hasSynthesizedChain());
    }
    // "output" of the document's panel into `file`.
    void output(CMosk_2Ddoc* doc, const std::string& file)
    {
        activate(doc);
        dialogs.fileAnswers = {file};
        clickPanel(doc, 1509);  // "output"
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    // "Record Results" of the document's view into `folder`, the current result alone.
    void recordResults(CMosk_2Ddoc* doc, const std::string& folder)
    {
        activate(doc);
        typeInPanel(doc, 1627, "1");  // "screen shot loops="
        std::filesystem::create_directories(folder);
        dialogs.folderAnswers = {folder};
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            ASSERT_TRUE(viewOf(doc)->runCommand(33030));  // "Record Results"
        }
        bool written = false;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            written = written || e.path().extension() == ".sply";
        ASSERT_TRUE(written);
    }

    // A fan mesh as `name` in the test's folder, in a window of its own, with the "3d curve"
    // dialog open ("space curve").
    CMosk_3Ddoc* openFan(const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        CMosk_3Ddoc* doc = openMeshText(name, qmtest::kFanObj);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        if (doc)
            frame().executeCommand(doc3d::ID_SPACE_CURVE);
        QApplication::processEvents();
        return doc;
    }
    // Clicks on the given vertices of the document's mesh, its window brought to the front: control
    // points of its current curve.
    void clickCurvePoints(CMosk_3Ddoc* doc, std::initializer_list<int> vertices)
    {
        activate(doc);
        ASSERT_NO_FATAL_FAILURE(addCurvePoints(doc, vertices));
    }
    // The control points of the document's two curves.
    static int curvePoints(CMosk_3Ddoc* doc)
    {
        const auto* tools = static_cast<const DocCurveTools*>(doc->m_curveTools.get());
        return tools ? tools->curves.paramCurve.numCtrlPts() + tools->curves.bezierCurve.numCtrlPts() : 0;
    }
    // A click on the button `id` of the document's "3d curve" dialog.
    void clickDialog(CMosk_3Ddoc* doc, int id)
    {
        activate(doc);
        auto* tools = static_cast<DocCurveTools*>(doc->m_curveTools.get());
        ASSERT_NE(tools, nullptr);
        ASSERT_NE(tools->dialog, nullptr);
        auto* button = qobject_cast<QAbstractButton*>(tools->dialog->item(id));
        ASSERT_NE(button, nullptr) << id;
        qmtest::StdoutCapture out;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // "save curve mesh" of the document's dialog into `file` (a ".p3c" file).
    void saveCurveMesh(CMosk_3Ddoc* doc, const std::string& file)
    {
        dialogs.fileAnswers = {file};
        ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_SAVE_CURVE_MESH));
        ASSERT_TRUE(std::filesystem::exists(file));
    }

    // Closes the active window, or the program, the way given.
    void close(Way way)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        switch (way) {
            case Way::CloseBox:
                frame().activeChild()->close();
                break;
            case Way::FileClose:
                menuItem(res::ID_FILE_CLOSE)->trigger();
                break;
            case Way::CtrlF4:
                QTest::keyClick(frame().activeChild()->renderPane()->viewWidget(), Qt::Key_F4, Qt::ControlModifier);
                break;
            case Way::Exit:
                menuItem(res::ID_APP_EXIT)->trigger();
                break;
            case Way::AltF4:
                // The window manager's close of the main window.
                frame().close();
                break;
        }
        QApplication::processEvents();
    }
    QAction* menuItem(int id)
    {
        for (QAction* a : frame().menuBar()->actions())
            if (QAction* item = a->menu() ? platform::findCommandAction(a->menu(), id) : nullptr)
                return item;
        ADD_FAILURE() << "no menu item " << id;
        static QAction none;
        return &none;
    }
    // Closed the way given, the document goes and nothing is asked.
    void expectClosedWithoutAWord(platform::Document* doc, Way way)
    {
        messages.messages.clear();
        close(way);
        EXPECT_EQ(boxes(), std::vector<std::string>{});
        EXPECT_FALSE(isOpen(doc));
    }
    // The texts of the boxes shown since the last call.
    std::vector<std::string> boxes()
    {
        std::vector<std::string> texts;
        for (const auto& m : messages.messages)
            texts.push_back(m.text);
        messages.messages.clear();
        return texts;
    }
};

}  // namespace closequestion

using closequestion::CloseQuestionTest;
using closequestion::Way;

// A 2D window whose synthesized result was never written, or was written and changed since, asks
// before it goes, whichever way it is closed; one whose result stands as written does not.
TEST_F(CloseQuestionTest, AWindowWithAnUnwrittenResultAsksBeforeItCloses)
{
    const std::string question = "The synthesized result of bar.sply has not been written.\nClose anyway?";
    enum class Before { Nothing, Output, Recorded, OutputThenZoom, OutputThenDrag, RecordedThenInitAndDrag };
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
        {"Record Results then Init and a drag, close box, Yes", Before::RecordedThenInitAndDrag, Way::CloseBox,
         platform::kYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        CMosk_2Ddoc* doc = openBar("bar.sply");
        ASSERT_NE(doc, nullptr);
        ASSERT_NO_FATAL_FAILURE(synthesize(doc));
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
        "Close anyway?";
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
            EXPECT_EQ(openDocuments().size(), docs.size());
            for (platform::Document* d : docs)
                EXPECT_NE(windowOf(d), nullptr) << d->GetPathName();
            EXPECT_TRUE(frame().isVisible());
            EXPECT_EQ(bar->lines()->synthesis().m_cagePath.at(0), chain);
            EXPECT_EQ(curvePoints(sheet), 2);
            EXPECT_EQ(curvePoints(fan), 4);
            EXPECT_TRUE(drawing->IsModified());
        }
        app.reset();
    }
}
