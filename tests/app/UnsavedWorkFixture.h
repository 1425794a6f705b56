#pragma once
// The whole application with windows that hold work no file holds (offscreen platform): 2D
// documents of the synthesis bar with a synthesized result, 3D documents of a fan mesh with the
// "3d curve" dialog open, and the ways to write, save and close them through the real widgets.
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

namespace unsavedwork {

// How a window, or the whole program, is closed.
enum class Way { CloseBox, FileClose, CtrlF4, Exit, AltF4 };

class UnsavedWorkTest : public qmtest::RunningAppTest {
protected:
    // The program with its start-up document closed: only the windows of the test.
    void start() { startWithoutWindows(); }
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
    // The right handle dragged with the mouse in the document's view by `factor` - 1 times the
    // length of the edge it ends as built: from the built pose, the edge ends `factor` times as
    // long. The cages are synthesized for that length.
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
    // The program with the bar, synthesized, in a window of its own (see synthesize).
    void startWithSynthesizedBar(CMosk_2Ddoc*& doc)
    {
        ASSERT_NO_FATAL_FAILURE(start());
        doc = openBar("bar.sply");
        ASSERT_NE(doc, nullptr);
        ASSERT_NO_FATAL_FAILURE(synthesize(doc));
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
    std::vector<std::string> boxes() { return messages.takeTexts(); }
};

}  // namespace unsavedwork
