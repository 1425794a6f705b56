// The application shell on the offscreen platform: start-up, open routing, drops, the
// recent-file list, menus, key order, full screen, closing and the settings written at exit.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QPageSetupDialog>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/AboutDlg.h"
#include "app/ChildFrm.h"
#include "app/MainFrm.h"
#include "app/MoreWindowsDlg.h"
#include "app/MoskFal.h"
#include "support/Allocator.h"
#include "support/FileDialogs.h"
#include "support/Messages.h"
#include "support/Paths.h"
#include "support/Stopwatch.h"
#include "support/gl/GLBitmapFont.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/OptionFormView2d.h"
#include "doc2d/PanelGlobals.h"
#include "doc2d/PolygonRegionDlg.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/OptionFormView.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "polygon/Polygon.h"
#include "platform/core/Profile.h"
#include "platform/core/StatusPanes.h"
#include "platform/core/Text.h"
#include "platform/qt/QtMessageSink.h"
#include "platform/testing/Fakes.h"
#include "res/Resources.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/common/NativeWindowRemade.h"
#include "tests/common/OverrideCursor.h"
#include "tests/common/TestUtil.h"

namespace {

bool isModifier(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// A 2D view that records what it sees of the key handling.
class RecordingView : public CMosk_2Dview {
public:
    explicit RecordingView(std::vector<std::string>* log) : m_log(log) {}
    bool preTranslateKey(const QKeyEvent& e) override
    {
        if (!isModifier(e.key()))
            m_log->push_back("pre " + std::to_string(e.key()));
        return false;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!isModifier(e->key()))
            m_log->push_back("key " + std::to_string(e->key()));
    }

private:
    std::vector<std::string>* m_log;
};

// A line and a dot: the dot is left out of the document with a box.
const char kLineAndDotSply[] =
    "# PLY -- polygons file\n# a line and a dot\n\n2\n\n2\t0,0\n1\t(200,250,250),100\n"
    "2.000000\t0 (0,0,0)\n0.000000 0.000000\n10.000000 0.000000\n\n"
    "1\t0,0\n1\t(200,250,250),100\n2.000000\t0 (0,0,0)\n5.000000 5.000000\n";

const char kOneLineSply[] = "# PLY -- polygons file\n# polygon set written by Quillmor\n\n1\n\n2\t0,0\n1\t(200,250,250),100\n"
                            "2.000000\t0 (0,0,0)\n0.000000 0.000000\n10.000000 0.000000\n";

}  // namespace

class ShellTest : public ::testing::Test {
protected:
    ShellTest()
    {
        profile = platform::makeIniProfile(dir.file("settings.ini"));
        previousProfile = platform::setProfile(profile.get());
        g_rememberCurrentDirectory = false;
    }
    ~ShellTest() override
    {
        app.reset();
        platform::setProfile(previousProfile);
        resetFileDialogDefaults();
        resetGLSupportDefaults();
    }

    // Starts the application; returns what start-up printed.
    std::string start(const std::vector<std::string>& args = {})
    {
        app = std::make_unique<CMoskFalApp>();
        qmtest::StdoutCapture out;
        EXPECT_TRUE(app->InitInstance(args));
        return out.take();
    }
    CMainFrame& frame() { return *app->mainFrame(); }
    // A file the shell can open: an empty polygon set for ".sply", a real mesh that the 3D document
    // loads for mesh files (obj, off, wrl in any case), a comment line otherwise.
    std::string file(const std::string& name)
    {
        const std::string p = dir.file(name);
        const bool polygons = name.size() > 5 && name.compare(name.size() - 5, 5, ".sply") == 0;
        const std::string ext = getFileExtension(name);
        const char* fixture = ext == "obj" ? "mesh3d/two_triangles.obj"
                              : ext == "off" ? "mesh3d/tetrahedron.off"
                              : ext == "wrl" ? "mesh3d/two_shapes.wrl"
                                             : nullptr;
        if (polygons)
            qmtest::writeFile(p, "# PLY -- polygons file\n# test\n\n0\n");
        else
            qmtest::writeFile(p, fixture ? qmtest::readFile(qmtest::dataPath(fixture)) : std::string("# test\n"));
        return p;
    }
    // Writes a polygon file of one line as `name` and opens it in its own window.
    platform::Document* openShape(const std::string& name = "shape.sply")
    {
        const std::string path = dir.file(name);
        qmtest::writeFile(path, kOneLineSply);
        return app->openDocumentRouted(path);
    }
    // The Window menu (the one with "Cascade").
    QMenu* windowMenu()
    {
        for (QAction* a : frame().menuBar()->actions())
            if (a->menu() && platform::findCommandAction(a->menu(), res::ID_WINDOW_CASCADE))
                return a->menu();
        return nullptr;
    }
    // The window entries of `menu` as it opens: (text, ticked).
    static std::vector<std::pair<std::string, bool>> windowEntries(QMenu* menu)
    {
        QMetaObject::invokeMethod(menu, "aboutToShow");
        std::vector<std::pair<std::string, bool>> items;
        for (QAction* a : menu->actions())
            if (platform::actionCommandId(a) >= 0xFF00)
                items.emplace_back(a->text().toStdString(), a->isChecked());
        return items;
    }
    std::vector<std::string> childTitles()
    {
        std::vector<std::string> t;
        for (CChildFrame* c : frame().childFrames())
            t.push_back(c->title());
        return t;
    }
    // The program started on a one-line shape file: that document in front, the start-up's empty
    // document behind it, and the panel of each.
    struct ShapeOverStartUp {
        CChildFrame* active = nullptr;
        CChildFrame* startUp = nullptr;
        CDLG_2DSpline_Setting* activePanel = nullptr;
        CDLG_2DSpline_Setting* startUpPanel = nullptr;
    };
    void startOnOneShape(ShapeOverStartUp& s);

    qmtest::TempDir dir;
    std::unique_ptr<platform::Profile> profile;
    platform::Profile* previousProfile = nullptr;
    platform::testing::RecordingMessageSink messages;
    platform::testing::ScriptedDialogBackend dialogs;
    std::unique_ptr<CMoskFalApp> app;
};

TEST_F(ShellTest, StartUpShowsOneEmpty2DDocumentWithItsDialogInFullScreen)
{
    const std::string out = start();
    EXPECT_NE(out.find("Root : " + g_dataRootFolder + "\n"), std::string::npos) << out;
    ASSERT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});
    CChildFrame* child = frame().activeChild();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->has2DPanes());
    auto* view = dynamic_cast<CMosk_2Dview*>(child->renderPane());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->polygonDialog(), nullptr);
    EXPECT_TRUE(view->polygonDialog()->isVisible());
    EXPECT_EQ(view->polygonDialog()->windowTitle(), QStringLiteral("Polygon and Region - Mosk:Falvane"));
    EXPECT_EQ(view->m_editMode, 6);  // the panel opens in "Pick"
    EXPECT_EQ(view->optionView()->m_pView, view);
    EXPECT_TRUE(frame().isFullScreen());
    EXPECT_FALSE(frame().menuBar()->isVisible());
    EXPECT_EQ(frame().m_fullScreenMenu, res::IDR_Mosk_2DTYPE);
    EXPECT_FALSE(g_rememberCurrentDirectory);
    EXPECT_TRUE(messages.messages.empty());
    // Data files are found from the start folder, the views' clock runs.
    EXPECT_EQ(g_glStartFolder, app->m_startFolder);
    EXPECT_EQ(app->m_startFolder, std::filesystem::current_path().string());
    EXPECT_TRUE(g_viewClock.running());
}

TEST_F(ShellTest, CurveOutputTriangulatesWithThePanelsAreaAndSwitch)
{
    start();
    ASSERT_TRUE(curveOutputSteps().triangulationSettings);
    const double area = g_triangleMaxArea;
    const bool cdt = g_triangleConstrained;
    g_triangleMaxArea = 7.5;
    g_triangleConstrained = true;
    double maxArea = 100.0;
    bool constrained = false;
    curveOutputSteps().triangulationSettings(maxArea, constrained);
    g_triangleMaxArea = area;
    g_triangleConstrained = cdt;
    EXPECT_EQ(maxArea, 7.5);
    EXPECT_TRUE(constrained);
}

TEST_F(ShellTest, OpenRoutingByLowerCaseExtension)
{
    start();
    struct Case {
        const char* name;
        bool threeD;
    } cases[] = {
        {"model.OBJ", true}, {"model.obj.bak", false}, {"modelobj", false},   {"bunny.off", true},
        {"scene.Wrl", true}, {"shape.sply", false}, {"photo.png", false},
    };
    for (const Case& c : cases) {
        const std::string path = file(c.name);
        EXPECT_EQ(app->templateForPath(path), c.threeD ? app->template3D() : app->template2D()) << c.name;
        // Files of no line format are images in a 2D window, which cannot show them yet.
        const std::string ext = getFileExtension(path);
        if (!c.threeD && ext != "sply") {
            EXPECT_EQ(app->openDocumentRouted(path), nullptr) << c.name;
            continue;
        }
        platform::Document* doc = app->openDocumentRouted(path);
        ASSERT_NE(doc, nullptr) << c.name;
        EXPECT_EQ(doc->GetDocTemplate(), c.threeD ? app->template3D() : app->template2D()) << c.name;
        EXPECT_EQ(dynamic_cast<CMosk_3Ddoc*>(doc) != nullptr, c.threeD) << c.name;
        ASSERT_EQ(doc->frames().size(), 1u);
        auto* child = dynamic_cast<CChildFrame*>(doc->frames()[0]);
        EXPECT_EQ(child->title(), path);
        EXPECT_EQ(child->has2DPanes(), !c.threeD) << c.name;
        EXPECT_TRUE(app->m_openingPath.empty());
    }
}

TEST_F(ShellTest, CommandLineFileIsRoutedAndTitledWithItsPath)
{
    const std::string mesh = file("part.OBJ");
    start({mesh});
    EXPECT_EQ(childTitles(), (std::vector<std::string>{mesh, "Mosk:Falvane"}));
    ASSERT_EQ(app->template3D()->documents().size(), 1u);
    EXPECT_EQ(app->template3D()->documents()[0]->GetPathName(), mesh);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ShellTest, MissingCommandLineFileIsReportedAndStartUpGoesOn)
{
    const std::string missing = dir.file("nowhere.sply");
    start({missing});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Cannot open file: " + missing + "!");
    EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});
    EXPECT_TRUE(app->m_openingPath.empty());
    // The next new document is an ordinary empty 2D one.
    app->onFileNew();
    EXPECT_EQ(childTitles(), (std::vector<std::string>{"Mosk:Falvane", "Mosk:Falvane"}));
}

TEST_F(ShellTest, ThreeDroppedFilesOpenOnlyTheFirst)
{
    start();
    // A path longer than 253 characters.
    std::string longFolder = dir.path();
    for (int i = 0; i < 3; ++i) {
        longFolder += "/" + std::string(100, char('a' + i));
        std::filesystem::create_directory(longFolder);
    }
    const std::string first = longFolder + "/mesh.off";
    qmtest::writeFile(first, qmtest::readFile(qmtest::dataPath("mesh3d/tetrahedron.off")));
    ASSERT_GT(first.size(), 253u);
    const std::string second = file("b.sply"), third = file("c.obj");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl::fromLocalFile(QString::fromStdString(second)),
                  QUrl::fromLocalFile(QString::fromStdString(third))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame(), &drop);
    // The whole (long) path is used.
    EXPECT_EQ(childTitles(), (std::vector<std::string>{"Mosk:Falvane", first}));
    EXPECT_EQ(app->template3D()->documents().size(), 1u);
}

TEST_F(ShellTest, RecentEntryThatFailsToOpenIsRemoved)
{
    start();
    const std::string good = file("good.sply");
    const std::string gone = file("gone.sply");
    ASSERT_NE(app->openDocumentRouted(gone), nullptr);
    ASSERT_NE(app->openDocumentRouted(good), nullptr);
    EXPECT_EQ(app->recentFiles().entries(), (std::vector<std::string>{good, gone}));
    std::remove(gone.c_str());

    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_MRU_FIRST + 1));
    EXPECT_EQ(app->recentFiles().entries(), std::vector<std::string>{good});
    EXPECT_FALSE(frame().updateCommand(res::ID_FILE_MRU_FIRST + 1).enabled);

    const size_t before = frame().childFrames().size();
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_MRU_FIRST));
    EXPECT_EQ(frame().childFrames().size(), before + 1);  // an open file opens again
    EXPECT_EQ(app->recentFiles().entries(), std::vector<std::string>{good});
}

TEST_F(ShellTest, FileOpenUsesTheOpenFilterAndRemembersNoStartFolderWhenAsked)
{
    start();
    const std::string mesh = file("m.off");
    dialogs.fileAnswers.push_back(mesh);
    dialogs.fileAnswers.push_back(std::nullopt);
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_OPEN));
    EXPECT_TRUE(frame().executeCommand(res::ID_REMEMBER_CURRENT_DIRECTORY));
    EXPECT_TRUE(g_rememberCurrentDirectory);
    EXPECT_TRUE(frame().updateCommand(res::ID_REMEMBER_CURRENT_DIRECTORY).checked);
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_OPEN));
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Open Files");
    EXPECT_FALSE(dialogs.fileRequests[0].startFolder.empty());
    EXPECT_TRUE(dialogs.fileRequests[1].startFolder.empty());
    ASSERT_GE(dialogs.fileRequests[0].filters.size(), 8u);
    EXPECT_EQ(dialogs.fileRequests[0].filters[0].description, "Support Line Files");
    EXPECT_EQ(dialogs.fileRequests[0].filters[3].description, "Support Mesh Files");
    EXPECT_EQ(app->template3D()->documents().size(), 1u);
}

TEST_F(ShellTest, MenusAreDataWithTheirTextsAndIds)
{
    const platform::MenuData& m = res::menu(res::IDR_MAINFRAME);
    ASSERT_EQ(m.popups.size(), 3u);
    EXPECT_EQ(m.popups[0].text, "文件(&F)");
    EXPECT_EQ(m.popups[1].text, "查看(&V)");
    EXPECT_EQ(m.popups[2].text, "帮助(&H)");
    std::vector<std::pair<int, std::string>> file;
    for (const auto& item : m.popups[0].children)
        file.emplace_back(item.id, item.text);
    EXPECT_EQ(file, (std::vector<std::pair<int, std::string>>{{57600, "新建(&N)\tCtrl+N"},
                                                              {57601, "打开(&O)...\tCtrl+O"},
                                                              {0, ""},
                                                              {57606, "打印设置(&R)..."},
                                                              {0, ""},
                                                              {32947, "是否记忆当前目录"},
                                                              {0, ""},
                                                              {57616, "最近文件"},
                                                              {0, ""},
                                                              {57665, "退出(&X)"}}));
    std::vector<std::pair<int, std::string>> view;
    for (const auto& item : m.popups[1].children)
        view.emplace_back(item.id, item.text);
    EXPECT_EQ(view, (std::vector<std::pair<int, std::string>>{
                        {59392, "工具栏(&T)"}, {59393, "状态栏(&S)"}, {32813, "Load Mat File"}}));
    ASSERT_EQ(m.popups[2].children.size(), 1u);
    EXPECT_EQ(m.popups[2].children[0].id, 57664);
    EXPECT_EQ(m.popups[2].children[0].text, "关于 Quillmor(&A)...");

    ASSERT_NE(res::dialogTemplate(res::IDD_ABOUTBOX), nullptr);
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("about Falvane"));
    EXPECT_NE(about.item(res::IDC_ABOUT_CONTACT), nullptr);
}

TEST_F(ShellTest, AFileOfAFormatNoDocumentReadsIsNamedWithTheFormatsThatOpen)
{
    start();
    // No mesh reader reads PLY: neither the Open filter nor the box lists it.
    const std::vector<platform::FileFilter> filters = filtersFromFilterString(app->m_openFilter);
    for (const platform::FileFilter& f : filters)
        for (const std::string& pattern : f.patterns)
            EXPECT_NE(pattern, "*.ply") << f.description;
    for (const char* name : {"shape.ply2", "notes", "model.PLY"}) {
        messages.messages.clear();
        const std::string path = file(name);
        EXPECT_EQ(app->openDocumentRouted(path), nullptr) << name;
        EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"}) << name;
        ASSERT_EQ(messages.messages.size(), 1u) << name;
        const std::string& text = messages.messages[0].text;
        const std::string head = "Cannot open file: " + path +
                                 "!\nThe formats that open are: *.sply *.arc *.obj *.wrl *.off *.";
        EXPECT_EQ(text.substr(0, head.size()), head) << name;
        EXPECT_NE(text.find(" *.png"), std::string::npos) << text;
        EXPECT_EQ(text.find("*.ply "), std::string::npos) << text;
    }
}

TEST_F(ShellTest, AFailedOpenLeavesTheWindowThatWasActiveActive)
{
    start();
    frame().leaveFullScreen();
    frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
    const std::string shape = file("shape.sply");
    ASSERT_NE(app->openDocumentRouted(shape), nullptr);
    frame().activateWindow();
    QTest::qWait(20);
    ASSERT_EQ(frame().activeChild()->title(), shape);
    // Real boxes: the window comes back active when the box closes.
    platform::QtMessageSink boxes;
    platform::MessageSink* previous = platform::setMessageSink(&boxes);
    const std::string brokenMesh = dir.file("broken.off");
    qmtest::writeFile(brokenMesh, "OFF\n3 1 0\n0 0 0\n");
    const std::string brokenLines = dir.file("broken.sply");
    qmtest::writeFile(brokenLines, "# PLY -- polygons file\nxx\n");
    for (const std::string& path : {brokenLines, brokenMesh}) {
        bool boxWasUp = false;
        QTimer::singleShot(50, [&boxWasUp] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                boxWasUp = true;
                box->accept();
            }
        });
        qmtest::StdoutCapture out;
        EXPECT_EQ(app->openDocumentRouted(path), nullptr) << path;
        QTest::qWait(50);
        out.take();
        EXPECT_TRUE(boxWasUp) << path;
        EXPECT_EQ(childTitles(), (std::vector<std::string>{"Mosk:Falvane", shape})) << path;
        ASSERT_NE(frame().activeChild(), nullptr) << path;
        EXPECT_EQ(frame().activeChild()->title(), shape) << path;
    }
    platform::setMessageSink(previous);
}

TEST_F(ShellTest, TheViewsToolBarFollowsThePickTypeListAndStaysLiveWhileTheListHasTheFocus)
{
    start();
    frame().leaveFullScreen();
    frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
    ASSERT_NE(app->openDocumentRouted(file("x.off")), nullptr);
    CChildFrame* child = frame().activeChild();
    auto* view = dynamic_cast<CMosk_3Dview*>(child->renderPane());
    auto* form = dynamic_cast<COptionFormView*>(child->commandPane());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(form, nullptr);
    auto* types = qobject_cast<QComboBox*>(form->item(form3d::IDC_PICK_TYPE));
    ASSERT_NE(types, nullptr);
    auto button = [this](int id) -> QAction* {
        for (QAction* a : frame().m_wndToolBar->actions())
            if (a->property("qmCommandId").toInt() == id)
                return a;
        return nullptr;
    };
    for (int id : {view3d::ID_PICKING, view3d::ID_SPIN_X, view3d::ID_TRACKBALL, view3d::ID_SHOW_AXES})
        ASSERT_NE(button(id), nullptr) << id;
    types->setFocus();
    ASSERT_EQ(types->currentText(), QStringLiteral("1.Points"));
    auto choose = [&](Qt::Key key, const char* entry) {
        QTest::keyClick(types, key);
        QTest::qWait(0);
        EXPECT_EQ(types->currentText().toStdString(), entry);
    };

    // "2.Faces" from the list: picking, and its button is ticked.
    choose(Qt::Key_Down, "2.Faces");
    EXPECT_EQ(view->m_mode, kModePicking);
    EXPECT_TRUE(button(view3d::ID_PICKING)->isEnabled());
    EXPECT_TRUE(button(view3d::ID_PICKING)->isChecked());
    EXPECT_FALSE(button(view3d::ID_TRACKBALL)->isChecked());

    // "0.No Picking": back to the trackball; the view's buttons stay live.
    choose(Qt::Key_Up, "1.Points");
    choose(Qt::Key_Up, "0.No Picking");
    EXPECT_EQ(view->m_mode, kModeTrackball);
    for (int id : {view3d::ID_PICKING, view3d::ID_SPIN_X, view3d::ID_TRACKBALL, view3d::ID_SHOW_AXES})
        EXPECT_TRUE(button(id)->isEnabled()) << id;
    EXPECT_FALSE(button(view3d::ID_PICKING)->isChecked());
    EXPECT_TRUE(button(view3d::ID_TRACKBALL)->isChecked());

    // Picking again; a click on the picking button leaves it (the list still has the focus).
    choose(Qt::Key_Down, "1.Points");
    ASSERT_TRUE(button(view3d::ID_PICKING)->isChecked());
    QTest::mouseClick(frame().m_wndToolBar->widgetForAction(button(view3d::ID_PICKING)), Qt::LeftButton);
    EXPECT_EQ(view->m_mode, kModeTrackball);
    EXPECT_FALSE(button(view3d::ID_PICKING)->isChecked());

    // A spin button in picking mode starts the spin.
    choose(Qt::Key_Down, "2.Faces");
    ASSERT_EQ(view->m_mode, kModePicking);
    QTest::mouseClick(frame().m_wndToolBar->widgetForAction(button(view3d::ID_SPIN_X)), Qt::LeftButton);
    EXPECT_EQ(view->m_mode, kModeSpinX);
    EXPECT_TRUE(view->isTimerRunning(view->trackball()->m_timerId));
    EXPECT_TRUE(button(view3d::ID_SPIN_X)->isChecked());
    EXPECT_FALSE(button(view3d::ID_PICKING)->isChecked());
    QTest::mouseClick(frame().m_wndToolBar->widgetForAction(button(view3d::ID_SPIN_X)), Qt::LeftButton);
    EXPECT_EQ(view->m_mode, kModeTrackball);
}

TEST_F(ShellTest, AnUnreadableFormatOnTheCommandLineGetsOneMessage)
{
    const std::string path = dir.file("shape.ply2");
    qmtest::writeFile(path, "# test\n");
    start({path});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text.rfind("Cannot open file: " + path + "!\nThe formats that open are: ", 0), 0u);
    EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});
}

TEST_F(ShellTest, MenuBarFollowsTheActiveDocumentKind)
{
    start();
    frame().leaveFullScreen();
    EXPECT_EQ(frame().currentMenuId(), res::IDR_Mosk_2DTYPE);
    app->openDocumentRouted(file("x.off"));
    EXPECT_EQ(frame().currentMenuId(), res::IDR_Mosk_3DTYPE);
    QMenu* viewMenu = frame().menuBar()->actions()[2]->menu();
    ASSERT_NE(platform::findCommandAction(viewMenu, res::ID_VIEW_FULLSCREEN), nullptr);
    EXPECT_EQ(platform::findCommandAction(viewMenu, res::ID_VIEW_FULLSCREEN)->text(), QStringLiteral("全屏"));
    app->closeAllDocuments();
    EXPECT_EQ(frame().currentMenuId(), res::IDR_MAINFRAME);
    EXPECT_EQ(frame().menuBar()->actions().size(), 3);
}

TEST_F(ShellTest, UnhandledCommandsAreDisabledInMenusAndToolBar)
{
    start();
    frame().leaveFullScreen();
    EXPECT_FALSE(frame().updateCommand(res::ID_FILE_PRINT).enabled);
    EXPECT_FALSE(frame().executeCommand(res::ID_FILE_PRINT));
    EXPECT_TRUE(frame().updateCommand(res::ID_FILE_NEW).enabled);

    QMenu* fileMenu = frame().menuBar()->actions()[0]->menu();
    platform::updateMenuActions(fileMenu, frame().menuHooks());
    QMenu* editMenu = frame().menuBar()->actions()[1]->menu();
    platform::updateMenuActions(editMenu, frame().menuHooks());
    EXPECT_FALSE(platform::findCommandAction(editMenu, res::ID_EDIT_COPY)->isEnabled());
    EXPECT_TRUE(platform::findCommandAction(fileMenu, res::ID_FILE_OPEN)->isEnabled());
    // Of the tool bar only the 2D document's "Polygon and Region" button and the 2D view's grid
    // button have handlers here.
    for (QAction* a : frame().m_wndToolBar->actions()) {
        if (!a->isSeparator()) {
            const int id = a->property("qmCommandId").toInt();
            EXPECT_EQ(a->isEnabled(), id == 32883 || id == 1062) << a->toolTip().toStdString();
        }
    }
}

TEST_F(ShellTest, KeyOrderIsF12ThenViewThenAcceleratorTable)
{
    std::vector<std::string> log;
    app = std::make_unique<CMoskFalApp>();
    {
        qmtest::StdoutCapture quiet;
        ASSERT_TRUE(app->InitInstance({}));
    }
    frame().m_paneFactories.createRenderPane = [&log](bool) { return new RecordingView(&log); };
    app->onFileNew();
    auto* view = dynamic_cast<RecordingView*>(frame().activeChild()->renderPane());
    ASSERT_NE(view, nullptr);
    view->onCommand(res::ID_FILE_SAVE, [&log] { log.push_back("save"); });

    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"pre " + std::to_string(Qt::Key_S), "save"}));

    log.clear();
    QTest::keyClick(view, Qt::Key_K);  // no accelerator: the view gets the key
    EXPECT_EQ(log, (std::vector<std::string>{"pre " + std::to_string(Qt::Key_K), "key " + std::to_string(Qt::Key_K)}));

    log.clear();
    const bool wasFull = frame().isFullScreen();
    QTest::keyClick(view, Qt::Key_F12);  // F12 comes first and is consumed
    EXPECT_TRUE(log.empty());
    EXPECT_NE(frame().isFullScreen(), wasFull);

    log.clear();
    QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);  // Ctrl+Q reaches the application
    EXPECT_TRUE(g_rememberCurrentDirectory);
    EXPECT_EQ(log, (std::vector<std::string>{"pre " + std::to_string(Qt::Key_Q)}));
}

TEST_F(ShellTest, F12TwiceRestoresMenuBarsAndGeometry)
{
    start();
    frame().leaveFullScreen();
    frame().m_wndStatusBar->hide();  // a hidden bar stays hidden
    const QRect before = frame().geometry();
    CChildFrame* child = frame().activeChild();
    ASSERT_TRUE(child->isMaximized());

    QTest::keyClick(child->renderPane()->viewWidget(), Qt::Key_F12);
    EXPECT_TRUE(frame().isFullScreen());
    EXPECT_FALSE(frame().m_wndToolBar->isVisible());
    EXPECT_FALSE(frame().menuBar()->isVisible());
    EXPECT_NE(frame().m_pFullScreenBar, nullptr);

    QTest::keyClick(child->renderPane()->viewWidget(), Qt::Key_F12);
    EXPECT_FALSE(frame().isFullScreen());
    EXPECT_TRUE(frame().menuBar()->isVisible());
    EXPECT_TRUE(frame().m_wndToolBar->isVisible());
    EXPECT_FALSE(frame().m_wndStatusBar->isVisible());
    EXPECT_EQ(frame().m_pFullScreenBar, nullptr);
    EXPECT_EQ(frame().geometry(), before);
    EXPECT_TRUE(frame().activeChild()->isMaximized());
    EXPECT_EQ(frame().currentMenuId(), res::IDR_Mosk_2DTYPE);
}

TEST_F(ShellTest, F12WithoutAChildDoesNothing)
{
    start();
    app->closeAllDocuments();
    EXPECT_FALSE(frame().isFullScreen());  // closing left full screen
    ASSERT_TRUE(frame().childFrames().empty());
    frame().onViewFullScreen();
    EXPECT_FALSE(frame().isFullScreen());
    EXPECT_TRUE(frame().menuBar()->isVisible());
}

TEST_F(ShellTest, Closing3DDocumentInFullScreenEmptiesPanesAndLeavesFullScreen)
{
    start();
    // Alone: no other window becomes active and writes its own texts.
    app->template2D()->closeAllDocuments();
    platform::Document* doc = app->openDocumentRouted(file("a.obj"));
    ASSERT_NE(doc, nullptr);
    frame().leaveFullScreen();
    frame().enterFullScreen();
    ASSERT_TRUE(frame().isFullScreen());
    for (int i = 0; i < 9; ++i)
        frame().m_wndStatusBar->setPaneText(i, "text");
    doc->OnCloseDocument();
    EXPECT_FALSE(frame().isFullScreen());
    EXPECT_EQ(frame().m_wndStatusBar->paneText(0), "text");
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(frame().m_wndStatusBar->paneText(i), "") << i;
    EXPECT_TRUE(app->template3D()->documents().empty());
}

TEST_F(ShellTest, PaneCreationFailureIsReportedAndTheDocumentAbandoned)
{
    start();
    struct Case {
        int failing;
        const char* message;
    } cases[] = {{0, "Failed to CreateStaticSplitter"},
                 {1, "Failed to create render view pane"},
                 {2, "Failed to create command view pane"}};
    for (const Case& c : cases) {
        messages.messages.clear();
        PaneFactories f = PaneFactories::defaults();
        if (c.failing == 0)
            f.createSplitter = [] { return false; };
        if (c.failing == 1)
            f.createRenderPane = [](bool) -> platform::ViewBase* { return nullptr; };
        if (c.failing == 2)
            f.createCommandPane = [](bool) -> platform::ViewBase* { return nullptr; };
        frame().m_paneFactories = f;
        EXPECT_EQ(app->openDocumentRouted(file("m.sply")), nullptr);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, c.message);
        EXPECT_EQ(app->template2D()->documents().size(), 1u);  // only the start-up document
        EXPECT_TRUE(app->m_openingPath.empty());
    }
}

TEST_F(ShellTest, SplitterKeepsTheCommandPaneCollapsedOnResize)
{
    CMySplitterWnd splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(300, 400);
    splitter.show();
    QTest::qWait(1);
    EXPECT_EQ(splitter.sizes().value(1), 0);
    EXPECT_EQ(splitter.m_topRowHeight, 400 - 137);
    splitter.setSizes({250, 150});  // the user drags the bar
    splitter.resize(300, 120);      // <= 137 pixels: the next resize keeps the rows
    EXPECT_EQ(splitter.m_topRowHeight, 120 - 137);
    splitter.setSizes({60, 60});
    splitter.resize(300, 130);
    EXPECT_GT(splitter.sizes().value(1), 0);
}

TEST_F(ShellTest, StatusBarToolTipFollowsThePaneUnderThePointer)
{
    start();
    frame().leaveFullScreen();
    CTextualStatusBar* bar = frame().m_wndStatusBar;
    EXPECT_EQ(bar->toolTipText(), QStringLiteral("Tool tip for status bar"));
    EXPECT_EQ(bar->objectName(), QStringLiteral("59393"));
    EXPECT_EQ(bar->paneCount(), 9);
    EXPECT_EQ(platform::statusPanes(), bar);
    bar->setPaneText(3, "1024 faces");
    bar->updateToolTipAt(bar->pane(3)->geometry().center());
    EXPECT_EQ(bar->toolTipText(), QStringLiteral("1024 faces"));
    const QRect a = bar->pane(3)->geometry(), b = bar->pane(4)->geometry();
    if (b.left() - a.right() > 1) {  // a gap between panes leaves the text alone
        bar->updateToolTipAt(QPoint(a.right() + 1, a.center().y()));
        EXPECT_EQ(bar->toolTipText(), QStringLiteral("1024 faces"));
    }
}

TEST_F(ShellTest, ExitWritesTheSettingsAndRecentFiles)
{
    profile->writeInt("OpenGL light ambient color", "Red", 300);
    profile->writeInt("Pseudocolor type", "Value", 40);
    start();
    EXPECT_EQ(app->m_ambientColor & 0xFF, 44u);
    EXPECT_EQ(app->m_pseudoColorType, 11);
    const std::string shape = file("s.sply");
    app->openDocumentRouted(shape);
    app->m_shininess = 77;
    frame().close();
    EXPECT_TRUE(app->template2D()->documents().empty());
    EXPECT_EQ(app->ExitInstance(0), 0);

    auto reread = platform::makeIniProfile(dir.file("settings.ini"));
    EXPECT_EQ(reread->getInt("OpenGL mat shininess", "Value", -1), 77);
    EXPECT_EQ(reread->getInt("OpenGL light ambient color", "Red", -1), 44);
    EXPECT_EQ(reread->getInt("OpenGL light diffuse color", "Red", -1), 200);
    EXPECT_EQ(reread->getInt("Pseudocolor type", "Value", -1), 11);
    EXPECT_EQ(reread->getString("Recent File List", "File1", ""), shape);
}

TEST_F(ShellTest, ExitWithoutAStartUpLeavesTheStoredSettingsAlone)
{
    // main() calls ExitInstance also when InitInstance gives up before the settings are read.
    profile->writeInt("OpenGL back color", "Red", 12);
    profile->writeInt("OpenGL mat shininess", "Value", 5);
    profile->writeString("Recent File List", "File1", "/data/kept.sply");
    profile->sync();
    app = std::make_unique<CMoskFalApp>();
    EXPECT_EQ(app->ExitInstance(1), 1);
    app.reset();

    auto reread = platform::makeIniProfile(dir.file("settings.ini"));
    EXPECT_EQ(reread->getInt("OpenGL back color", "Red", -1), 12);
    EXPECT_EQ(reread->getInt("OpenGL mat shininess", "Value", -1), 5);
    EXPECT_EQ(reread->getString("Recent File List", "File1", ""), "/data/kept.sply");
}

TEST_F(ShellTest, DropOfANonLocalFirstItemOpensNothing)
{
    start();
    const std::string local = file("second.sply");
    QMimeData mime;
    mime.setUrls({QUrl(QStringLiteral("https://example.org/first.sply")),
                  QUrl::fromLocalFile(QString::fromStdString(local))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame(), &drop);
    EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});
}

TEST_F(ShellTest, RecentFileMenuShowsAmpersandsOfPaths)
{
    start();
    frame().leaveFullScreen();
    const std::string odd = file("salt&pepper.sply");
    ASSERT_NE(app->openDocumentRouted(odd), nullptr);
    QMenu* fileMenu = frame().menuBar()->actions()[0]->menu();
    fileMenu->popup(QPoint(10, 10));
    QAction* entry = platform::findCommandAction(fileMenu, res::ID_FILE_MRU_FIRST);
    ASSERT_NE(entry, nullptr);
    std::string doubled;
    for (char ch : odd)
        doubled += ch == '&' ? std::string("&&") : std::string(1, ch);
    EXPECT_EQ(entry->text().toStdString(), "&1 " + doubled);
    fileMenu->hide();
    const size_t before = frame().childFrames().size();
    entry->trigger();
    EXPECT_EQ(frame().childFrames().size(), before + 1);
    EXPECT_EQ(frame().activeChild()->title(), odd);
}

TEST_F(ShellTest, ToolBarPromptShowsInTheMessagePaneWhileThePointerIsOnTheButton)
{
    start();
    frame().leaveFullScreen();
    frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
    EXPECT_EQ(frame().m_wndStatusBar->paneText(0), "就绪");
    QAction* pick = nullptr;
    for (QAction* a : frame().m_wndToolBar->actions())
        if (a->property("qmCommandId").toInt() == 32780)
            pick = a;
    ASSERT_NE(pick, nullptr);
    QWidget* button = frame().m_wndToolBar->widgetForAction(pick);
    ASSERT_NE(button, nullptr);
    QTest::mouseMove(button, button->rect().center());
    QTest::qWait(20);
    EXPECT_EQ(frame().m_wndStatusBar->paneText(0), "拾取");
    QTest::mouseMove(frame().centralWidget(), frame().centralWidget()->rect().center());
    QTest::qWait(20);
    EXPECT_EQ(frame().m_wndStatusBar->paneText(0), "就绪");
}

TEST_F(ShellTest, AboutBoxClosesWithEnterAndEscape)
{
    start();
    app->m_modalAbout = false;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        EXPECT_TRUE(frame().executeCommand(res::ID_APP_ABOUT));
        ASSERT_NE(app->m_lastAbout, nullptr);
        QPointer<QWidget> about = app->m_lastAbout;
        ASSERT_TRUE(about->isVisible());
        EXPECT_EQ(about->windowTitle(), QStringLiteral("about Falvane"));
        QTest::keyClick(about, key);
        EXPECT_TRUE(about.isNull() || !about->isVisible()) << key;
        delete about.data();
    }
}

TEST_F(ShellTest, RelativePathsEnterTheRecentListAsFullPaths)
{
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    file("rel.sply");
    start({"./rel.sply"});
    std::filesystem::current_path(here);
    const std::string full = (std::filesystem::path(dir.path()) / "rel.sply").lexically_normal().string();
    ASSERT_FALSE(app->recentFiles().entries().empty());
    EXPECT_EQ(app->recentFiles().entries().front(), full);
    // The entry still opens once the current directory has moved on.
    const size_t before = frame().childFrames().size();
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_MRU_FIRST));
    EXPECT_EQ(frame().childFrames().size(), before + 1);
    EXPECT_EQ(app->recentFiles().entries(), std::vector<std::string>{full});
    // The document saves where it was read from.
    ASSERT_FALSE(app->template2D()->documents().empty());
    EXPECT_EQ(app->template2D()->documents()[0]->GetPathName(), full);
}

TEST_F(ShellTest, PrintSetupShowsThePageSetupDialog)
{
    start();
    frame().leaveFullScreen();
    EXPECT_TRUE(frame().updateCommand(res::ID_FILE_PRINT_SETUP).enabled);
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (qobject_cast<QPageSetupDialog*>(modal))
                shown = QStringLiteral("page setup");
            modal->close();
        }
    });
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_PRINT_SETUP));
    EXPECT_EQ(shown, QStringLiteral("page setup"));
}

TEST_F(ShellTest, WindowMenuListsTheWindowsAndCtrlF4ClosesTheActiveOne)
{
    start();
    frame().leaveFullScreen();
    const std::string shape = file("shape.sply");
    ASSERT_NE(app->openDocumentRouted(shape), nullptr);
    QMenu* menu = windowMenu();
    ASSERT_NE(menu, nullptr);
    auto listed = [menu] { return windowEntries(menu); };
    EXPECT_EQ(listed(), (std::vector<std::pair<std::string, bool>>{{"&1 Mosk:Falvane", false}, {"&2 " + shape, true}}));
    // Choosing an entry activates its window; the list does not grow on every opening.
    QAction* first = platform::findCommandAction(menu, 0xFF00);
    ASSERT_NE(first, nullptr);
    first->trigger();
    EXPECT_EQ(frame().activeChild()->title(), "Mosk:Falvane");
    EXPECT_EQ(listed(), (std::vector<std::pair<std::string, bool>>{{"&1 Mosk:Falvane", true}, {"&2 " + shape, false}}));

    // Ctrl+F4 closes the active window and its document.
    QTest::keyClick(frame().activeChild()->renderPane()->viewWidget(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(childTitles(), std::vector<std::string>{shape});
    EXPECT_EQ(app->template2D()->documents().size(), 1u);
}

TEST_F(ShellTest, MoreWindowsListsEveryWindowBeyondTheNinthAndActivatesTheOneChosen)
{
    start();
    frame().leaveFullScreen();
    QMenu* menu = windowMenu();
    ASSERT_NE(menu, nullptr);
    auto listed = [menu] {
        std::vector<std::string> items;
        for (const auto& [text, ticked] : windowEntries(menu))
            items.push_back(text);
        return items;
    };
    std::vector<std::string> titles = {"Mosk:Falvane"};
    for (int i = 1; i <= 9; ++i) {
        titles.push_back(file("shape" + std::to_string(i) + ".sply"));
        ASSERT_NE(app->openDocumentRouted(titles.back()), nullptr);
        if (i == 8) {
            // Nine windows: all numbered, no more entry.
            const std::vector<std::string> items = listed();
            ASSERT_EQ(items.size(), 9u);
            EXPECT_EQ(items.back(), "&9 " + titles.back());
        }
    }
    // Ten: the nine numbered ones, then "More windows…".
    std::vector<std::string> items = listed();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[8], "&9 " + titles[8]);
    EXPECT_EQ(items[9], "More windows…");
    QAction* more = platform::findCommandAction(menu, 0xFF09);
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(more->isEnabled());

    // The dialog lists all ten, the active (last opened) one selected; the tenth is chosen.
    std::vector<std::string> shown;
    int selectedAtStart = -2;
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<CMoreWindowsDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        for (int i = 0; i < dlg->list()->count(); ++i)
            shown.push_back(dlg->list()->item(i)->text().toStdString());
        selectedAtStart = dlg->selected();
        dlg->list()->setCurrentRow(0);
        QTest::keyClick(dlg->list(), Qt::Key_Down);
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    more->trigger();
    EXPECT_EQ(shown, titles);
    EXPECT_EQ(selectedAtStart, 9);
    EXPECT_EQ(frame().activeChild()->title(), titles[1]);

    // Cancel changes nothing; the tenth window is reached as well.
    QTimer::singleShot(0, [] {
        if (auto* dlg = dynamic_cast<CMoreWindowsDlg*>(QApplication::activeModalWidget()))
            dlg->reject();
    });
    more->trigger();
    EXPECT_EQ(frame().activeChild()->title(), titles[1]);
    QTimer::singleShot(0, [] {
        if (auto* dlg = dynamic_cast<CMoreWindowsDlg*>(QApplication::activeModalWidget())) {
            dlg->list()->setCurrentRow(9);
            dlg->accept();
        }
    });
    more->trigger();
    EXPECT_EQ(frame().activeChild()->title(), titles[9]);
}

TEST_F(ShellTest, AboutBoxShowsItsWholeTextAndClosesWithOk)
{
    start();
    app->m_modalAbout = false;
    EXPECT_TRUE(frame().executeCommand(res::ID_APP_ABOUT));
    QPointer<QWidget> about = app->m_lastAbout;
    ASSERT_NE(about, nullptr);
    QPushButton* ok = nullptr;
    QPushButton* contact = nullptr;
    for (QPushButton* b : about->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("OK"))
            ok = b;
        else if (b->text().contains(QStringLiteral("workbench")))
            contact = b;
    }
    ASSERT_NE(contact, nullptr);
    EXPECT_LE(contact->sizeHint().width(), contact->width());
    EXPECT_LE(contact->sizeHint().height(), contact->height());
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(about->rect().contains(ok->geometry()));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(about.isNull() || !about->isVisible());
    delete about.data();
}

TEST_F(ShellTest, SelectionMenuTextsAreDistinct)
{
    const platform::MenuData& menu = res::menu(res::IDR_Mosk_2DTYPE);
    for (const auto& popup : menu.popups) {
        if (popup.text != "Selection")
            continue;
        std::set<std::string> texts;
        for (const auto& item : popup.children)
            if (item.kind == platform::MenuItemData::Kind::Command) {
                EXPECT_TRUE(texts.insert(item.text).second) << item.text;
            }
        EXPECT_EQ(texts.size(), 18u);
    }
}

TEST_F(ShellTest, TerminationWhileTheStartUpBoxShowsEndsTheStartUp)
{
    // Real (modal) boxes: the signal arrives while "Cannot open file" waits for the user.
    platform::QtMessageSink boxes;
    platform::MessageSink* previous = platform::setMessageSink(&boxes);
    const std::string missing = dir.file("nowhere.sply");
    app = std::make_unique<CMoskFalApp>();
    bool boxWasUp = false;
    QTimer::singleShot(50, [this, &boxWasUp] {
        boxWasUp = QApplication::activeModalWidget() != nullptr;
        app->requestTermination();
    });
    {
        qmtest::StdoutCapture quiet;
        EXPECT_TRUE(app->InitInstance({missing}));
    }
    platform::setMessageSink(previous);
    EXPECT_TRUE(boxWasUp);
    EXPECT_TRUE(app->terminationRequested());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Start-up went no further: no empty document, no full screen.
    EXPECT_TRUE(frame().childFrames().empty());
    EXPECT_FALSE(frame().isFullScreen());
}

TEST_F(ShellTest, F12TwiceGivesANormalWindowItsPlaceBack)
{
    start();
    frame().leaveFullScreen();
    frame().showNormal();
    frame().setGeometry(120, 90, 700, 500);
    const QRect before = frame().geometry();
    frame().onViewFullScreen();
    EXPECT_TRUE(frame().isFullScreen());
    frame().onViewFullScreen();
    EXPECT_FALSE(frame().isMaximized());
    EXPECT_EQ(frame().geometry(), before);
}

TEST_F(ShellTest, TheViewsCtrlSAndCtrlQActOnceInThe2DWindow)
{
    start();
    frame().leaveFullScreen();
    const std::string shape = dir.file("shape.sply");
    qmtest::writeFile(shape, "# PLY -- polygons file\n# one line\n\n1\n\n2\t0,0\n1\t(200,250,250),100\n"
                             "2.000000\t0 (0,0,0)\n0.000000 0.000000\n10.000000 0.000000\n");
    ASSERT_NE(app->openDocumentRouted(shape), nullptr);
    QWidget* view = frame().activeChild()->renderPane()->viewWidget();
    const std::string original = qmtest::readFile(shape);

    // Ctrl+S: the save dialog of the lines (cancelled), no File Save over the opened file.
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Save Polygons");
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(qmtest::readFile(shape), original);

    // Ctrl+Q: the line colour (cancelled); remember-current-directory stays as it was.
    dialogs.colorAnswers = {std::nullopt};
    QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.colorAnswers.empty());
    EXPECT_FALSE(g_rememberCurrentDirectory);

    // File Save from the menu asks first.
    messages.questionAnswer = platform::kNo;
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_SAVE));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Overwrite original files?");
}


namespace {
// A dialog during which a termination signal arrives: it runs `during`, then is cancelled, as the
// signal's handler cancels every modal box. Records the titles of the dialogs asked for.
class TerminateInDialog final : public platform::DialogBackend {
public:
    explicit TerminateInDialog(std::function<void()> during)
        : m_during(std::move(during)), m_previous(platform::setDialogBackend(this))
    {
    }
    ~TerminateInDialog() override { platform::setDialogBackend(m_previous); }
    std::optional<std::string> getFile(const platform::FileDialogRequest& request) override
    {
        titles.push_back(request.title);
        m_during();
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string& title, const std::string&) override
    {
        titles.push_back(title);
        m_during();
        return std::nullopt;
    }
    std::optional<std::uint32_t> chooseColor(std::uint32_t) override
    {
        titles.push_back("colour");
        m_during();
        return std::nullopt;
    }
    std::vector<std::string> titles;

private:
    std::function<void()> m_during;
    platform::DialogBackend* m_previous;
};

CMosk_2Dview* view2D(CChildFrame* child)
{
    return child ? dynamic_cast<CMosk_2Dview*>(child->renderPane()) : nullptr;
}
// Writes the one-line shape to `path`, opens it and deletes its line with Ctrl+A, Delete in its
// window: the line is gone from the window, not from the file.
CMosk_2Ddoc* openAndDeleteTheLine(CMoskFalApp& app, const std::string& path)
{
    qmtest::writeFile(path, kOneLineSply);
    auto* doc = dynamic_cast<CMosk_2Ddoc*>(app.openDocumentRouted(path));
    if (!doc)
        return nullptr;
    QWidget* view = app.mainFrame()->activeChild()->renderPane()->viewWidget();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Delete);
    return doc;
}
void clickItem(CDLG_2DSpline_Setting* panel, int id)
{
    QWidget* w = panel->item(id);
    ASSERT_NE(w, nullptr) << id;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
}
}  // namespace

void ShellTest::startOnOneShape(ShapeOverStartUp& s)
{
    const std::string shape = dir.file("shape.sply");
    qmtest::writeFile(shape, kOneLineSply);
    start({shape});
    ASSERT_EQ(frame().childFrames().size(), 2u);
    s.active = frame().activeChild();
    ASSERT_EQ(s.active->title(), shape);
    s.startUp = frame().childFrames().back();
    ASSERT_NE(s.startUp, s.active);
    s.activePanel = view2D(s.active)->polygonDialog();
    s.startUpPanel = view2D(s.startUp)->polygonDialog();
    ASSERT_NE(s.activePanel, nullptr);
    ASSERT_NE(s.startUpPanel, nullptr);
    ASSERT_NE(s.activePanel, s.startUpPanel);
}

// Closing a 2D document whose lines were changed asks "Save changes to ...?" however it is
// closed; Cancel keeps it open, No closes it as the file was, Yes writes the lines first.
TEST_F(ShellTest, ClosingAModifiedDocumentAsksToSaveItsChanges)
{
    enum class How { CtrlF4, CloseBox, FileClose, Exit };
    struct Case {
        const char* name;
        How how;
        int answer;
        bool closed;
        bool written;
    } cases[] = {
        {"Ctrl+F4, Cancel", How::CtrlF4, platform::kCancel, false, false},
        {"close box, Cancel", How::CloseBox, platform::kCancel, false, false},
        {"File Close, Cancel", How::FileClose, platform::kCancel, false, false},
        {"File Exit, Cancel", How::Exit, platform::kCancel, false, false},
        {"Ctrl+F4, No", How::CtrlF4, platform::kNo, true, false},
        {"close box, Yes", How::CloseBox, platform::kYes, true, true},
        {"File Exit, No", How::Exit, platform::kNo, true, false},
        {"File Exit, Yes", How::Exit, platform::kYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        frame().leaveFullScreen();
        const std::string shape = dir.file("shape.sply");
        CMosk_2Ddoc* doc = openAndDeleteTheLine(*app, shape);
        ASSERT_NE(doc, nullptr);
        QWidget* view = frame().activeChild()->renderPane()->viewWidget();
        ASSERT_EQ(doc->lines()->getLineNum(), 0);
        messages.messages.clear();
        messages.saveAnswer = c.answer;

        switch (c.how) {
            case How::CtrlF4:
                QTest::keyClick(view, Qt::Key_F4, Qt::ControlModifier);
                break;
            case How::CloseBox:
                frame().activeChild()->close();
                break;
            case How::FileClose:
                frame().executeCommand(res::ID_FILE_CLOSE);
                break;
            case How::Exit:
                frame().executeCommand(res::ID_APP_EXIT);
                break;
        }
        QApplication::processEvents();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::YesNoCancel);
        EXPECT_EQ(messages.messages[0].text, "Save changes to shape.sply?");
        const std::vector<platform::Document*> docs = app->template2D()->documents();
        EXPECT_EQ(std::find(docs.begin(), docs.end(), doc) == docs.end(), c.closed);
        if (!c.closed) {
            EXPECT_EQ(childTitles(), (std::vector<std::string>{"Mosk:Falvane", shape}));
            EXPECT_TRUE(frame().isVisible());
        }
        if (c.written)
            EXPECT_EQ(qmtest::readFile(shape), "# PLY -- polygons file\n# polygon set written by Quillmor\n\n0\n");
        else
            EXPECT_EQ(qmtest::readFile(shape), kOneLineSply);
        app.reset();
    }
}

namespace {
// Answers the save questions in turn (Cancel once the answers run out) and records every box.
class SaveAnswers final : public platform::MessageSink {
public:
    explicit SaveAnswers(std::deque<int> answers)
        : m_answers(std::move(answers)), m_previous(platform::setMessageSink(this))
    {
    }
    ~SaveAnswers() override { platform::setMessageSink(m_previous); }
    int show(platform::MessageKind kind, const std::string&, const std::string& text) override
    {
        texts.push_back(text);
        if (kind != platform::MessageKind::YesNoCancel)
            return platform::kOk;
        if (m_answers.empty())
            return platform::kCancel;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    std::vector<std::string> texts;

private:
    std::deque<int> m_answers;
    platform::MessageSink* m_previous;
};
}  // namespace

// File Exit with two modified documents asks about each in turn: a.sply lost its line, b.sply only
// had its line colour changed. Cancel, or a save that fails, keeps the application running with
// every document open.
TEST_F(ShellTest, ExitAsksAboutEveryModifiedDocument)
{
    const std::string bWritten =
        "# PLY -- polygons file\n# polygon set written by Quillmor\n\n1\n\n2\t0,0\n"
        "1\t(200,250,250),100\n2.000000\t0 (1,2,3)\n0.000000 0.000000\n10.000000 0.000000\n";
    const std::string aWritten = "# PLY -- polygons file\n# polygon set written by Quillmor\n\n0\n";
    struct Case {
        const char* name;
        std::deque<int> answers;
        bool aUnwritable;
        std::vector<std::string> boxes;
        bool aSaved, bSaved, exited;
    };
    const std::string askA = "Save changes to a.sply?", askB = "Save changes to b.sply?";
    const std::vector<Case> cases = {
        {"Yes, Yes", {platform::kYes, platform::kYes}, false, {askA, askB}, true, true, true},
        {"No, Yes", {platform::kNo, platform::kYes}, false, {askA, askB}, false, true, true},
        {"Yes, Cancel", {platform::kYes, platform::kCancel}, false, {askA, askB}, true, false, false},
        {"Cancel", {platform::kCancel}, false, {askA}, false, false, false},
        {"a cannot be written", {platform::kYes, platform::kYes}, true, {askA, "Cannot write "}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        frame().leaveFullScreen();
        std::filesystem::remove_all(dir.file("docs"));
        std::filesystem::create_directories(dir.file("docs"));
        const std::string a = dir.file("docs/a.sply"), b = dir.file("b.sply");
        CMosk_2Ddoc* docA = openAndDeleteTheLine(*app, a);
        ASSERT_NE(docA, nullptr);
        qmtest::writeFile(b, kOneLineSply);
        auto* docB = dynamic_cast<CMosk_2Ddoc*>(app->openDocumentRouted(b));
        ASSERT_NE(docB, nullptr);
        QTest::keyClick(frame().activeChild()->renderPane()->viewWidget(), Qt::Key_A, Qt::ControlModifier);
        dialogs.colorAnswers = {0x00030201u};
        clickItem(view2D(frame().activeChild())->polygonDialog(), 1441);  // "lineColor"
        ASSERT_TRUE(docA->IsModified());
        ASSERT_TRUE(docB->IsModified());
        if (c.aUnwritable)
            std::filesystem::remove_all(dir.file("docs"));

        SaveAnswers answers(c.answers);
        frame().executeCommand(res::ID_APP_EXIT);
        QApplication::processEvents();
        ASSERT_EQ(answers.texts.size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i)
            EXPECT_EQ(answers.texts[i].rfind(c.boxes[i], 0), 0u) << answers.texts[i];
        if (!c.aUnwritable) {
            EXPECT_EQ(qmtest::readFile(a), c.aSaved ? aWritten : std::string(kOneLineSply));
        }
        EXPECT_EQ(qmtest::readFile(b), c.bSaved ? bWritten : std::string(kOneLineSply));
        const std::vector<platform::Document*> docs = app->template2D()->documents();
        EXPECT_EQ(docs.empty(), c.exited);
        if (!c.exited) {
            EXPECT_EQ(docs.size(), 3u);
            EXPECT_TRUE(frame().isVisible());
            EXPECT_EQ(docA->IsModified(), !c.aSaved);
            EXPECT_EQ(docB->IsModified(), !c.bSaved);
        }
        app.reset();
    }
}

TEST_F(ShellTest, UnchangedDocumentsCloseWithoutAQuestionAndAnUntitledOneAsksForAFile)
{
    start();
    frame().leaveFullScreen();
    const std::string shape = dir.file("shape.sply");
    qmtest::writeFile(shape, kOneLineSply);
    ASSERT_NE(app->openDocumentRouted(shape), nullptr);
    // Opened and looked at only: closes at once.
    QTest::keyClick(frame().activeChild()->renderPane()->viewWidget(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});

    // The start-up document gets a line from the panel's "Add"; Yes asks where to save it.
    auto* doc = dynamic_cast<CMosk_2Ddoc*>(app->template2D()->documents().front());
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->lines()->loadPolygonsFile(shape.c_str(), true));
    messages.saveAnswer = platform::kYes;
    dialogs.fileAnswers = {std::nullopt};
    QTest::keyClick(frame().activeChild()->renderPane()->viewWidget(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Save changes to Mosk:Falvane?");
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Save Polygons");
    // The save was cancelled: the document stays.
    EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});

    // Saved this time: the window is titled with the new file, and it closes.
    const std::string saved = dir.file("drawn.sply");
    dialogs.fileAnswers = {saved};
    frame().executeCommand(res::ID_FILE_CLOSE);
    QApplication::processEvents();
    EXPECT_TRUE(childTitles().empty());
    EXPECT_EQ(qmtest::readFile(saved), kOneLineSply);
}

// Save As: the windows name the new file, and its dialog starts in the document's folder.
TEST_F(ShellTest, SaveAsRetitlesTheWindowsAndStartsInTheDocumentsFolder)
{
    start();
    frame().leaveFullScreen();
    std::filesystem::create_directories(dir.file("shapes"));
    const std::string shape = dir.file("shapes/shape.sply");
    qmtest::writeFile(shape, kOneLineSply);
    ASSERT_NE(app->openDocumentRouted(shape), nullptr);
    const std::string copy = dir.file("shapes/copy.sply");
    dialogs.fileAnswers = {copy};
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_SAVE_AS));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].startFolder, dir.file("shapes"));
    EXPECT_EQ(qmtest::readFile(copy), kOneLineSply);
    EXPECT_EQ(frame().activeChild()->title(), copy);
    EXPECT_EQ(frame().activeChild()->windowTitle().toStdString(), copy);
    EXPECT_EQ(frame().windowTitle().toStdString(), "Falvane@2013 - [" + copy + "]");
    EXPECT_EQ(frame().activeChild()->frameDocument()->GetTitle(), "copy.sply");
    // The file saved as heads the recent-file list, as after a 3D Save As.
    EXPECT_EQ(app->recentFiles().entries(), (std::vector<std::string>{copy, shape}));

    // File Open starts in the active document's folder too.
    dialogs.fileAnswers = {std::nullopt};
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_OPEN));
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[1].startFolder, dir.file("shapes"));

    // Ctrl+S in the view writes the lines, from the same folder; written, they close unasked.
    QWidget* view = frame().activeChild()->renderPane()->viewWidget();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    clickItem(view2D(frame().activeChild())->polygonDialog(), 1087);  // "Reverse"
    ASSERT_TRUE(frame().activeChild()->frameDocument()->IsModified());
    const std::string reversed = dir.file("shapes/reversed.sply");
    dialogs.fileAnswers = {reversed};
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.fileRequests.size(), 3u);
    EXPECT_EQ(dialogs.fileRequests[2].startFolder, dir.file("shapes"));
    EXPECT_EQ(qmtest::readFile(reversed), "# PLY -- polygons file\n# polygon set written by Quillmor\n\n1\n\n2\t0,0\n"
                                          "1\t(200,250,250),100\n2.000000\t0 (0,0,0)\n10.000000 0.000000\n"
                                          "0.000000 0.000000\n");
    messages.messages.clear();
    QTest::keyClick(view, Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});
    EXPECT_EQ(app->recentFiles().entries(), (std::vector<std::string>{reversed, copy, shape}));
}

// The panel's "Save" under another name (its button, Ctrl+S in the panel or in the view): the
// document is that file from then on, as after File Save As: its windows and its panel are titled
// with it, and Ctrl+F4 closes it unasked. A save that wrote only the input lines ("Input" ticked)
// or nothing at all leaves the document as it was, and closing asks.
TEST_F(ShellTest, ThePanelsSaveUnderAnotherNameMakesTheDocumentThatFile)
{
    const std::string reversed = "# PLY -- polygons file\n# polygon set written by Quillmor\n\n1\n\n2\t0,0\n"
                                 "1\t(200,250,250),100\n2.000000\t0 (0,0,0)\n10.000000 0.000000\n0.000000 0.000000\n";
    auto view = [this] { return frame().activeChild()->renderPane()->viewWidget(); };
    struct Case {
        const char* name;
        std::function<void(CDLG_2DSpline_Setting*)> save;
    };
    const std::vector<Case> cases = {
        {"Save", [](CDLG_2DSpline_Setting* p) { clickItem(p, 32869); }},
        {"Ctrl+S in the panel",
         [](CDLG_2DSpline_Setting* p) { QTest::keyClick(p->item(1085), Qt::Key_S, Qt::ControlModifier); }},
        {"Ctrl+S in the view", [view](CDLG_2DSpline_Setting*) { QTest::keyClick(view(), Qt::Key_S, Qt::ControlModifier); }},
    };
    const std::string shape = dir.file("shape.sply"), other = dir.file("other.sply");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        frame().leaveFullScreen();
        qmtest::writeFile(shape, kOneLineSply);
        std::filesystem::remove(other);
        auto* doc = dynamic_cast<CMosk_2Ddoc*>(app->openDocumentRouted(shape));
        ASSERT_NE(doc, nullptr);
        CDLG_2DSpline_Setting* panel = view2D(frame().activeChild())->polygonDialog();
        ASSERT_NE(panel, nullptr);
        QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
        clickItem(panel, 1087);  // "Reverse"
        ASSERT_TRUE(doc->IsModified());

        dialogs.fileAnswers = {other};
        c.save(panel);
        EXPECT_EQ(qmtest::readFile(other), reversed);
        EXPECT_EQ(qmtest::readFile(shape), kOneLineSply);
        EXPECT_EQ(doc->m_path, other);
        EXPECT_EQ(doc->GetPathName(), other);
        EXPECT_EQ(doc->GetTitle(), "other.sply");
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(frame().activeChild()->title(), other);
        EXPECT_EQ(frame().activeChild()->windowTitle().toStdString(), other);
        EXPECT_EQ(frame().windowTitle().toStdString(), "Falvane@2013 - [" + other + "]");
        EXPECT_EQ(panel->windowTitle().toStdString(), "Polygon and Region - other.sply");

        // Its own file has the change: it closes unasked.
        messages.messages.clear();
        QTest::keyClick(view(), Qt::Key_F4, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});
        app.reset();
    }

    // Only the input lines written, or nothing: still shape.sply, changed, and Ctrl+F4 asks.
    struct Kept {
        const char* name;
        bool inputTicked;
        std::string path;
        std::string box;
    };
    const std::string nowhere = dir.file("nowhere/other.sply");
    const std::vector<Kept> kept = {
        {"\"Input\" ticked", true, other,
         "\"Input\" is ticked: " + other + " holds the input lines only, 1 of the 2 lines. The others are not saved."},
        {"cannot be written", false, nowhere, "Cannot write " + nowhere},
    };
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.name);
        start();
        frame().leaveFullScreen();
        qmtest::writeFile(shape, kOneLineSply);
        auto* doc = dynamic_cast<CMosk_2Ddoc*>(app->openDocumentRouted(shape));
        ASSERT_NE(doc, nullptr);
        CDLG_2DSpline_Setting* panel = view2D(frame().activeChild())->polygonDialog();
        ASSERT_NE(panel, nullptr);
        auto* drawn = new CPolygon();  // a line drawn after the input
        drawn->m_pts = {new Point2D(0.0, 10.0), new Point2D(10.0, 10.0)};
        drawn->update(true);
        doc->lines()->addLine(drawn, true);
        if (k.inputTicked)
            clickItem(panel, 1442);  // "Input"
        messages.messages.clear();
        dialogs.fileAnswers = {k.path};
        clickItem(panel, 32869);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, k.box);
        EXPECT_EQ(doc->m_path, shape);
        EXPECT_EQ(doc->GetTitle(), "shape.sply");
        EXPECT_EQ(frame().activeChild()->title(), shape);
        EXPECT_EQ(panel->windowTitle().toStdString(), "Polygon and Region - shape.sply");
        EXPECT_TRUE(doc->IsModified());

        messages.messages.clear();
        messages.saveAnswer = platform::kCancel;
        QTest::keyClick(view(), Qt::Key_F4, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "Save changes to shape.sply?");
        EXPECT_EQ(childTitles(), (std::vector<std::string>{"Mosk:Falvane", shape}));
        EXPECT_EQ(qmtest::readFile(shape), kOneLineSply);
        app.reset();
    }
}

// The panel works on its document's lines: it goes when the document closes, at once, and a
// guide curve of those lines does not outlive them at exit.
TEST_F(ShellTest, APanelGoesWithItsDocument)
{
    resetSynthesisGlobals();
    start();
    frame().leaveFullScreen();
    const std::string shape = dir.file("shape.sply");
    qmtest::writeFile(shape, kOneLineSply);
    ASSERT_NE(app->openDocumentRouted(shape), nullptr);
    CMosk_2Dview* view = view2D(frame().activeChild());
    ASSERT_NE(view, nullptr);
    QPointer<CDLG_2DSpline_Setting> panel = view->polygonDialog();
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(panel->isVisible());

    QTest::keyClick(view, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(panel.isNull());
    // Had it stayed, its "All" would reach the closed document's lines.
    if (panel)
        clickItem(panel, 1086);
    QApplication::processEvents();
    EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});

    // The guide curve: "onCurve" ticked, the line selected and "set" in the opened shape's panel.
    ASSERT_NE(app->openDocumentRouted(shape), nullptr);
    view = view2D(frame().activeChild());
    panel = view->polygonDialog();
    ASSERT_FALSE(panel.isNull());
    clickItem(panel, 1525);
    ASSERT_TRUE(g_onCurve);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    clickItem(panel, 1542);
    ASSERT_NE(view->document()->lines()->synthesis().m_guideCurve, nullptr);
    // Exit by a termination signal while the panel's "Load" shows its file dialog: the documents
    // and the panel close once the handler has returned (a use of a freed panel or document stops
    // the test under ASan).
    {
        TerminateInDialog terminate([this] { app->requestTermination(); });
        clickItem(panel, 32868);
        EXPECT_EQ(terminate.titles, std::vector<std::string>{"Load Polygons"});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app->template2D()->documents().empty());
    EXPECT_TRUE(panel.isNull());
    app.reset();
    resetSynthesisGlobals();
}

// A termination signal while any of a panel's dialogs is open closes every document once the
// handler that opened the dialog has returned (it goes on with its document, which is whole).
TEST_F(ShellTest, TerminationDuringAPanelsDialogClosesEverythingSafely)
{
    struct Case {
        const char* name;
        std::function<void(CDLG_2DSpline_Setting*)> run;
        const char* dialog;
        bool synthesized = false;  // a result to write: a shape synthesized and dragged to a chain
    };
    const std::vector<Case> cases = {
        {"Load", [](CDLG_2DSpline_Setting* p) { clickItem(p, 32868); }, "Load Polygons"},
        {"Ctrl+L in the panel",
         [](CDLG_2DSpline_Setting* p) { QTest::keyClick(p->item(1085), Qt::Key_L, Qt::ControlModifier); },
         "Load Polygons"},
        {"0 in the view",
         [this](CDLG_2DSpline_Setting*) {
             QTest::keyClick(frame().activeChild()->renderPane()->viewWidget(), Qt::Key_0);
         },
         "Load Polygons"},
        {"Save", [](CDLG_2DSpline_Setting* p) { clickItem(p, 32869); }, "Save Polygons"},
        {"Add", [](CDLG_2DSpline_Setting* p) { clickItem(p, 32870); }, "Load Polygons"},
        {"output", [](CDLG_2DSpline_Setting* p) { clickItem(p, 1509); }, "Save Polygons", true},
        {"load scrpt", [](CDLG_2DSpline_Setting* p) { clickItem(p, 1663); }, "Load Synth Parameter Script"},
        {"save scrpt", [](CDLG_2DSpline_Setting* p) { clickItem(p, 1664); }, "Save Synth Parameter Script"},
        {"lineColor", [](CDLG_2DSpline_Setting* p) { clickItem(p, 1441); }, "colour"},
        {"fillColor", [](CDLG_2DSpline_Setting* p) { clickItem(p, 1443); }, "colour"},
        {"loadTexTo", [](CDLG_2DSpline_Setting* p) { clickItem(p, 1642); }, "Load filled texture image"},
    };
    const std::string bar = qmtest::readFile(qmtest::dataPath("synth_bar_two_holes.sply"));
    ASSERT_FALSE(bar.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.synthesized) {
            resetSynthesisGlobals();
            resetPanelGlobals();
        }
        start();
        frame().leaveFullScreen();
        const std::string shape = dir.file("shape.sply");
        const std::string content = c.synthesized ? bar : std::string(kOneLineSply);
        qmtest::writeFile(shape, content);
        ASSERT_NE(app->openDocumentRouted(shape), nullptr)
            << (messages.messages.empty() ? std::string() : messages.messages.back().text);
        QTest::keyClick(frame().activeChild()->renderPane()->viewWidget(), Qt::Key_A, Qt::ControlModifier);
        QPointer<CDLG_2DSpline_Setting> panel = view2D(frame().activeChild())->polygonDialog();
        ASSERT_FALSE(panel.isNull());
        if (c.synthesized) {
            CMultiPolygon& set = *view2D(frame().activeChild())->document()->lines();
            {
                qmtest::StdoutCapture out;
                qmtest::StderrCapture err;
                clickItem(panel, 1284);  // "Init synthesis"
            }
            SynthesisContext& S = set.synthesis();
            ASSERT_GE(S.m_ArtiGraph_V.size(), 2u) << messages.messages.size();
            S.m_selectedNode = 1;
            {
                qmtest::StdoutCapture out;
                qmtest::StderrCapture err;
                set.moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + 45.0, S.m_ArtiGraph_Vcur[1].y);
                set.resynthesizeAllCages(true);
            }
            ASSERT_TRUE(S.hasSynthesizedChain());
        }
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        {
            TerminateInDialog terminate([this] { app->requestTermination(); });
            c.run(panel);
            EXPECT_EQ(terminate.titles, std::vector<std::string>{c.dialog});
        }
        EXPECT_FALSE(app->template2D()->documents().empty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(app->template2D()->documents().empty());
        EXPECT_TRUE(panel.isNull());
        EXPECT_EQ(qmtest::readFile(shape), content);
        app.reset();
    }
    resetSynthesisGlobals();

    // The signal arrives while "Load" asks whether to save the changed lines first: the box is
    // cancelled, nothing is written and nothing is loaded.
    struct TerminateInQuestion final : platform::MessageSink {
        explicit TerminateInQuestion(CMoskFalApp& app) : app(app), previous(platform::setMessageSink(this)) {}
        ~TerminateInQuestion() override { platform::setMessageSink(previous); }
        int show(platform::MessageKind, const std::string&, const std::string& text) override
        {
            texts.push_back(text);
            app.requestTermination();
            return platform::kCancel;
        }
        CMoskFalApp& app;
        platform::MessageSink* previous;
        std::vector<std::string> texts;
    };
    start();
    frame().leaveFullScreen();
    const std::string shape = dir.file("shape.sply");
    ASSERT_NE(openAndDeleteTheLine(*app, shape), nullptr);
    QPointer<CDLG_2DSpline_Setting> panel = view2D(frame().activeChild())->polygonDialog();
    ASSERT_FALSE(panel.isNull());
    {
        TerminateInQuestion question(*app);
        clickItem(panel, 32868);
        EXPECT_EQ(question.texts, std::vector<std::string>{"Save changes to shape.sply?"});
    }
    EXPECT_TRUE(dialogs.fileRequests.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app->template2D()->documents().empty());
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(qmtest::readFile(shape), kOneLineSply);
    app.reset();
}

namespace {
// Every box is up while a termination signal arrives: the signal's handler runs, and the box
// returns as a cancelled box does. Records the texts; the documents must still be open when the box
// returns to the code that showed it.
class TerminateAtEveryBox final : public platform::MessageSink {
public:
    explicit TerminateAtEveryBox(CMoskFalApp& app) : m_app(app), m_previous(platform::setMessageSink(this)) {}
    ~TerminateAtEveryBox() override { platform::setMessageSink(m_previous); }
    int show(platform::MessageKind kind, const std::string&, const std::string& text) override
    {
        texts.push_back(text);
        const std::vector<platform::Document*> before = m_app.template2D()->documents();
        m_app.requestTermination();
        EXPECT_EQ(m_app.template2D()->documents(), before) << "the documents closed under the box \"" << text << "\"";
        if (kind == platform::MessageKind::Question || kind == platform::MessageKind::QuestionDefaultNo)
            return platform::kNo;
        return kind == platform::MessageKind::YesNoCancel || kind == platform::MessageKind::OkCancel ? platform::kCancel
                                                                                                      : platform::kOk;
    }
    std::vector<std::string> texts;

private:
    CMoskFalApp& m_app;
    platform::MessageSink* m_previous;
};
}  // namespace

// A termination signal while any box of a panel command or key is up: the box is cancelled, the
// handler that showed it goes on with its document, its view and its lines, which are whole, and
// the windows close once it has returned. No further box is shown.
TEST_F(ShellTest, TerminationUnderAnyBoxOfThePanelWaitsForTheHandler)
{
    const std::string dots = dir.file("dots.sply");
    qmtest::writeFile(dots, kLineAndDotSply);
    const std::string broken = dir.file("broken.sply");
    qmtest::writeFile(broken, "# PLY -- polygons file\n\nlots\n");
    const std::string bowtie = "# PLY -- polygons file\n# an outline that crosses itself\n\n1\n\n4\t1,0\n"
                               "1\t(200,250,250),255\n1.000000\t0 (0,0,0)\n0.000000 0.000000\n100.000000 40.000000\n"
                               "100.000000 0.000000\n0.000000 40.000000\n";
    const std::string inputOnly = dir.file("input.sply");
    const std::string nowhere = dir.file("nowhere/shape.sply");
    const std::string leftOut = "Lines of fewer than two vertices were left out of " + dots + ": 1 of 2.";
    const std::string brokenBox = "CMultiPolygon::loadPolygonsFile() has quit. " + broken +
                                  ", line 3: the polygon count is not a number of 0 or more";

    using Panel = CDLG_2DSpline_Setting;
    struct Case {
        const char* name;
        std::string shape;                   // the file opened first (its lines are then selected)
        std::function<void(Panel*)> prepare;  // before the box-raising command
        std::function<void(Panel*)> run;
        std::string box;
    };
    auto view = [this] { return frame().activeChild()->renderPane()->viewWidget(); };
    auto inputTicked = [this](Panel* p) {
        auto* doc = dynamic_cast<CMosk_2Ddoc*>(frame().activeChild()->frameDocument());
        auto* drawn = new CPolygon();  // a line drawn after the input
        drawn->m_pts = {new Point2D(0.0, 10.0), new Point2D(10.0, 10.0)};
        drawn->update(true);
        doc->lines()->addLine(drawn, true);
        clickItem(p, 1442);  // "Input"
        dialogs.fileAnswers = {dir.file("input.sply")};
    };
    auto answer = [this](const std::string& path) { return [this, path](Panel*) { dialogs.fileAnswers = {path}; }; };
    const std::string inputBox = "\"Input\" is ticked: " + inputOnly +
                                 " holds the input lines only, 1 of the 2 lines. The others are not saved.";
    const std::vector<Case> cases = {
        {"Save, \"Input\" ticked", kOneLineSply, inputTicked, [](Panel* p) { clickItem(p, 32869); }, inputBox},
        {"Ctrl+S in the panel, \"Input\" ticked", kOneLineSply, inputTicked,
         [](Panel* p) { QTest::keyClick(p->item(1085), Qt::Key_S, Qt::ControlModifier); }, inputBox},
        {"Ctrl+S in the view, \"Input\" ticked", kOneLineSply, inputTicked,
         [view](Panel*) { QTest::keyClick(view(), Qt::Key_S, Qt::ControlModifier); }, inputBox},
        {"Save where no folder is", kOneLineSply, answer(nowhere), [](Panel* p) { clickItem(p, 32869); },
         "Cannot write " + nowhere},
        {"Init synthesis, no shape", "# PLY -- polygons file\n# empty\n\n0\n", nullptr,
         [](Panel* p) { clickItem(p, 1284); },
         "Init synthesis: there is no shape to synthesize. Open or draw a closed outline first."},
        {"Init synthesis, an outline that crosses itself", bowtie, nullptr, [](Panel* p) { clickItem(p, 1284); },
         "Init synthesis: the outline of line 1 crosses or touches itself at (50, 20). Mend the shape and press "
         "\"Init synthesis\" again; nothing was changed."},
        {"Load, the lines changed", kOneLineSply, [](Panel* p) { clickItem(p, 1087); },
         [](Panel* p) { clickItem(p, 32868); }, "Save changes to shape.sply?"},
        {"Load, a dot left out", kOneLineSply, answer(dots), [](Panel* p) { clickItem(p, 32868); }, leftOut},
        {"0 in the panel, a dot left out", kOneLineSply, answer(dots),
         [](Panel* p) { QTest::keyClick(p->item(1085), Qt::Key_0); }, leftOut},
        {"Ctrl+L in the panel, a dot left out", kOneLineSply, answer(dots),
         [](Panel* p) { QTest::keyClick(p->item(1085), Qt::Key_L, Qt::ControlModifier); }, leftOut},
        {"0 in the view, a dot left out", kOneLineSply, answer(dots),
         [view](Panel*) { QTest::keyClick(view(), Qt::Key_0); }, leftOut},
        {"Ctrl+L in the view, a dot left out", kOneLineSply, answer(dots),
         [view](Panel*) { QTest::keyClick(view(), Qt::Key_L, Qt::ControlModifier); }, leftOut},
        {"Load, a broken file", kOneLineSply, answer(broken), [](Panel* p) { clickItem(p, 32868); }, brokenBox},
        {"Add, a dot left out", kOneLineSply, answer(dots), [](Panel* p) { clickItem(p, 32870); }, leftOut},
        {"Add, a broken file", kOneLineSply, answer(broken), [](Panel* p) { clickItem(p, 32870); }, brokenBox},
        {"load of onCurve, a broken file", kOneLineSply,
         [answer, broken](Panel* p) {
             clickItem(p, 1525);  // "onCurve"
             answer(broken)(p);
         },
         [](Panel* p) { clickItem(p, 1537); }, brokenBox},
        {"Enter, a screen-shot count that is no number", kOneLineSply, [](Panel* p) { p->setItemText(1627, "x"); },
         [](Panel* p) {
             p->item(1627)->setFocus();
             QTest::keyClick(p->item(1627), Qt::Key_Return);
         },
         "Please enter an integer."},
        {"dump raw piece, no pieces", kOneLineSply, nullptr, [](Panel* p) { clickItem(p, 1624); },
         "There are no pieces to dump: run \"Init synthesis\" first."},
        {"triangulate, no area", kOneLineSply, [](Panel* p) { p->setItemText(1198, "x"); },
         [](Panel* p) { clickItem(p, 1114); }, "The triangle area \"x\" is not a positive number."},
        {"3d cookie, no thickness", kOneLineSply, [](Panel* p) { p->setItemText(1514, "x"); },
         [](Panel* p) { clickItem(p, 1512); }, "The thickness \"x\" is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSynthesisGlobals();
        start();
        frame().leaveFullScreen();
        const std::string shape = dir.file("shape.sply");
        qmtest::writeFile(shape, c.shape);
        auto* doc = dynamic_cast<CMosk_2Ddoc*>(app->openDocumentRouted(shape));
        ASSERT_NE(doc, nullptr);
        QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
        QPointer<Panel> panel = view2D(frame().activeChild())->polygonDialog();
        ASSERT_FALSE(panel.isNull());
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        if (c.prepare)
            c.prepare(panel);
        messages.messages.clear();
        std::vector<std::string> texts;
        {
            TerminateAtEveryBox boxes(*app);
            c.run(panel);
            texts = boxes.texts;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], c.box);
        // The handler had its document to the end; the windows close afterwards.
        const std::vector<platform::Document*> open = app->template2D()->documents();
        EXPECT_NE(std::find(open.begin(), open.end(), doc), open.end());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(app->template2D()->documents().empty());
        EXPECT_TRUE(panel.isNull());
        EXPECT_EQ(qmtest::readFile(shape), c.shape);
        app.reset();
    }
    resetSynthesisGlobals();
}

// Each 2D document has its own panel, titled with the document's name and opened a step away
// from the others; "Init synthesis" in it works on its own document.
TEST_F(ShellTest, EachDocumentHasItsOwnPanel)
{
    resetSynthesisGlobals();
    resetPanelGlobals();
    start();
    frame().leaveFullScreen();
    CDLG_2DSpline_Setting* first = view2D(frame().activeChild())->polygonDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Polygon and Region - Mosk:Falvane"));

    // A shape that "Init synthesis" accepts (a refused one leaves the view in its edit mode).
    const std::string shape = dir.file("shape.sply");
    qmtest::writeFile(shape, qmtest::readFile(qmtest::dataPath("synth_bar_two_holes.sply")));
    auto* doc = dynamic_cast<CMosk_2Ddoc*>(app->openDocumentRouted(shape));
    ASSERT_NE(doc, nullptr);
    CDLG_2DSpline_Setting* second = view2D(frame().activeChild())->polygonDialog();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Polygon and Region - shape.sply"));
    // The second opens a title bar below the first, in the same column.
    EXPECT_EQ(second->y(), first->y() + 24);
    EXPECT_EQ(second->x() + second->width(), first->x() + first->width());

    clickItem(second, 1284);  // "Init synthesis"
    EXPECT_TRUE(doc->lines()->hasSynthesis());
    EXPECT_EQ(view2D(frame().activeChild())->m_editMode, CMosk_2Dview::kModeSynthesis);

    // Save As names the new file in the panel too.
    const std::string copy = dir.file("copy.sply");
    dialogs.fileAnswers = {copy};
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_SAVE_AS));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Polygon and Region - copy.sply"));
    app.reset();
    resetSynthesisGlobals();
    resetPanelGlobals();
}

// The synthesis options are one set for the process: a panel shows them as they are in force
// when it opens and when its document becomes active again.
TEST_F(ShellTest, PanelsShowTheOptionsInForce)
{
    resetSynthesisGlobals();
    resetPanelGlobals();
    start();
    frame().leaveFullScreen();
    CChildFrame* startChild = frame().activeChild();
    CDLG_2DSpline_Setting* first = view2D(startChild)->polygonDialog();
    auto checked = [](CDLG_2DSpline_Setting* panel, int id) {
        auto* b = qobject_cast<QAbstractButton*>(panel->item(id));
        return b && b->isChecked();
    };
    ASSERT_TRUE(checked(first, 1659));
    clickItem(first, 1659);  // "#hole*" "Auto" off
    ASSERT_FALSE(g_autoHoles);
    clickItem(first, 1493);  // "region" off
    ASSERT_FALSE(g_showResultRegion);
    // "#part*" 3 and "autoCor*" 0.2 typed.
    auto typeInto = [](CDLG_2DSpline_Setting* panel, int id, const char* text) {
        auto* edit = qobject_cast<QLineEdit*>(panel->item(id));
        ASSERT_NE(edit, nullptr) << id;
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    typeInto(first, 1586, "3");
    typeInto(first, 1523, "0.2");
    ASSERT_EQ(g_targetComponents, 3);

    const std::string shape = dir.file("shape.sply");
    qmtest::writeFile(shape, kOneLineSply);
    ASSERT_NE(app->openDocumentRouted(shape), nullptr);
    CDLG_2DSpline_Setting* second = view2D(frame().activeChild())->polygonDialog();
    EXPECT_FALSE(checked(second, 1659));
    EXPECT_TRUE(second->item(1658)->isEnabled());
    EXPECT_FALSE(checked(second, 1493));
    // Opening the document kept the typed values; both panels show them.
    EXPECT_EQ(g_targetComponents, 3);
    EXPECT_FLOAT_EQ(g_autoCor, 0.2f);
    for (CDLG_2DSpline_Setting* panel : {first, second}) {
        EXPECT_EQ(panel->itemText(1586), "3");
        EXPECT_EQ(panel->itemText(1523), "0.2");
        EXPECT_EQ(qobject_cast<QSlider*>(panel->item(1585))->value(), 3);
    }

    // Changed in the second panel; the first, whose document is not active, shows it at once.
    clickItem(second, 1659);
    ASSERT_TRUE(g_autoHoles);
    typeInto(second, 1586, "5");
    EXPECT_TRUE(checked(first, 1659));
    EXPECT_FALSE(first->item(1658)->isEnabled());
    EXPECT_EQ(first->itemText(1586), "5");
    EXPECT_EQ(qobject_cast<QSlider*>(first->item(1585))->value(), 5);
    frame().mdiArea()->setActiveSubWindow(startChild);
    EXPECT_TRUE(checked(first, 1659));
    EXPECT_FALSE(first->item(1658)->isEnabled());
    app.reset();
    resetSynthesisGlobals();
    resetPanelGlobals();
}

// The synthesis options the "3d curve" dialog sets show at once in every visible panel, though
// no 2D document becomes active: opening the dialog turns "seamless" on, its "region" box and
// its "frameAlign" and "close/open" change the options of the panels' "region", "frameAlign" and
// "loopy".
TEST_F(ShellTest, PanelsShowTheOptionsTheCurveDialogSets)
{
    resetSynthesisGlobals();
    resetPanelGlobals();
    start();
    frame().leaveFullScreen();
    std::vector<CDLG_2DSpline_Setting*> panels{view2D(frame().activeChild())->polygonDialog()};
    ASSERT_NE(openShape(), nullptr);
    panels.push_back(view2D(frame().activeChild())->polygonDialog());
    auto checked = [](CDLG_2DSpline_Setting* panel, int id) {
        auto* b = qobject_cast<QAbstractButton*>(panel->item(id));
        return b && b->isChecked();
    };
    for (CDLG_2DSpline_Setting* panel : panels) {
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        ASSERT_FALSE(checked(panel, 1477));  // "seamless"
        ASSERT_TRUE(checked(panel, 1493));   // "region"
        ASSERT_FALSE(checked(panel, 1533));  // "loopy"
        ASSERT_EQ(panel->itemText(1532), "0.80");
    }

    auto* meshDoc = dynamic_cast<CMosk_3Ddoc*>(app->openDocumentRouted(file("a.off")));
    ASSERT_NE(meshDoc, nullptr);
    {
        qmtest::StdoutCapture out;
        meshDoc->runCommand(doc3d::ID_SPACE_CURVE);
    }
    CDLG_3DCurve* curve = curveToolsOf(*meshDoc).dialog.get();
    ASSERT_NE(curve, nullptr);
    ASSERT_TRUE(g_seamless);
    for (CDLG_2DSpline_Setting* panel : panels)
        EXPECT_TRUE(checked(panel, 1477));

    auto* region = qobject_cast<QAbstractButton*>(curve->item(curvedlg::IDC_REGION));
    ASSERT_NE(region, nullptr);
    region->setChecked(true);
    QTest::mouseClick(region, Qt::LeftButton, Qt::NoModifier, QPoint(6, region->height() / 2));
    ASSERT_FALSE(g_showResultRegion);
    auto* align = qobject_cast<QLineEdit*>(curve->item(curvedlg::IDC_FRAME_ALIGN));
    ASSERT_NE(align, nullptr);
    align->selectAll();
    QTest::keyClicks(align, "0.5");
    ASSERT_FLOAT_EQ(g_frameAlign, 0.5f);
    auto* closeOpen = qobject_cast<QAbstractButton*>(curve->item(curvedlg::IDC_CLOSE_OPEN));
    ASSERT_NE(closeOpen, nullptr);
    {
        qmtest::StdoutCapture out;
        QTest::mouseClick(closeOpen, Qt::LeftButton);
    }
    ASSERT_FALSE(g_notLoopy);
    for (CDLG_2DSpline_Setting* panel : panels) {
        EXPECT_FALSE(checked(panel, 1493));
        EXPECT_EQ(panel->itemText(1532), "0.5");
        EXPECT_TRUE(checked(panel, 1533));
    }
    app.reset();
    resetSynthesisGlobals();
    resetPanelGlobals();
}

// The status bar shows the active document's texts as soon as its window is active.
TEST_F(ShellTest, StatusPanesFollowTheActiveDocumentAtOnce)
{
    start();
    frame().leaveFullScreen();
    CChildFrame* startChild = frame().activeChild();
    const std::string shape = dir.file("shape.sply");
    qmtest::writeFile(shape, kOneLineSply);
    ASSERT_NE(app->openDocumentRouted(shape), nullptr);
    CChildFrame* shapeChild = frame().activeChild();
    CMosk_2Dview* shapeView = view2D(shapeChild);
    shapeView->setTransform(1.6f, -109.8f, -76.2f);
    frame().mdiArea()->setActiveSubWindow(shapeChild);
    frame().mdiArea()->setActiveSubWindow(startChild);
    CMosk_2Dview* startView = view2D(startChild);
    startView->setTransform(2.0f, 10.0f, 20.0f);
    frame().mdiArea()->setActiveSubWindow(shapeChild);
    EXPECT_EQ(frame().m_wndStatusBar->paneText(1), " Zoom:1.600,O(-109.8,-76.2)");
    EXPECT_EQ(frame().m_wndStatusBar->paneText(8), " #Lines:1, #allV:2");
    frame().mdiArea()->setActiveSubWindow(startChild);
    EXPECT_EQ(frame().m_wndStatusBar->paneText(1), " Zoom:2.000,O(10.0,20.0)");
    EXPECT_EQ(frame().m_wndStatusBar->paneText(8), " #Lines:0, #allV:0");
    // The whole zoom text fits its pane.
    QLabel* zoom = frame().m_wndStatusBar->pane(1);
    frame().mdiArea()->setActiveSubWindow(shapeChild);
    EXPECT_GE(zoom->contentsRect().width(), zoom->fontMetrics().horizontalAdvance(zoom->text()));
    // Closing the active window: the one left active shows its own texts.
    QTest::keyClick(shapeView, Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(frame().m_wndStatusBar->paneText(1), " Zoom:2.000,O(10.0,20.0)");
    EXPECT_EQ(frame().m_wndStatusBar->paneText(8), " #Lines:0, #allV:0");
}

// A 3D window rewrites the panes it owns as soon as it becomes active and empties the panes only
// a 2D window writes; a 2D window made active again writes its own texts back.
TEST_F(ShellTest, StatusPanesOfA3DWindowAreItsOwnAtOnce)
{
    start();
    frame().leaveFullScreen();
    CChildFrame* startChild = frame().activeChild();
    view2D(startChild)->setTransform(2.0f, 10.0f, 20.0f);
    ASSERT_NE(app->openDocumentRouted(file("a.off")), nullptr);
    CChildFrame* meshChild = frame().activeChild();
    ASSERT_NE(meshChild, startChild);
    auto* meshView = dynamic_cast<CMosk_3Dview*>(meshChild->renderPane());
    ASSERT_NE(meshView, nullptr);
    // Opened: the new window's texts, nothing of the 2D window's.
    QApplication::processEvents();
    EXPECT_EQ(frame().m_wndStatusBar->paneText(1), "");
    EXPECT_EQ(frame().m_wndStatusBar->paneText(2),
              "WndSize: " + std::to_string(meshView->m_wndWidth) + " x " + std::to_string(meshView->m_wndHeight));
    EXPECT_EQ(frame().m_wndStatusBar->paneText(4), "#v 4, #f 4, #e 6");
    EXPECT_EQ(frame().m_wndStatusBar->paneText(8), "");
    for (int round = 0; round < 2; ++round) {
        frame().mdiArea()->setActiveSubWindow(startChild);
        EXPECT_EQ(frame().m_wndStatusBar->paneText(1), " Zoom:2.000,O(10.0,20.0)");
        EXPECT_EQ(frame().m_wndStatusBar->paneText(8), " #Lines:0, #allV:0");
        frame().mdiArea()->setActiveSubWindow(meshChild);
        QApplication::processEvents();
        EXPECT_EQ(frame().m_wndStatusBar->paneText(1), "") << round;
        EXPECT_EQ(frame().m_wndStatusBar->paneText(2),
                  "WndSize: " + std::to_string(meshView->m_wndWidth) + " x " + std::to_string(meshView->m_wndHeight));
        EXPECT_EQ(frame().m_wndStatusBar->paneText(3), "1 component ");
        EXPECT_EQ(frame().m_wndStatusBar->paneText(4), "#v 4, #f 4, #e 6");
        EXPECT_EQ(frame().m_wndStatusBar->paneText(5), "no boundary");
        EXPECT_EQ(frame().m_wndStatusBar->paneText(6), "genus 0");
        EXPECT_EQ(frame().m_wndStatusBar->paneText(8), "") << round;
    }
}

// Restored (not maximised), a document window is a usable window: the whole area when it is the
// only one, a step down the cascade otherwise; closing a maximised one leaves the others usable.
TEST_F(ShellTest, RestoredDocumentWindowsHaveAUsableSize)
{
    start();
    frame().leaveFullScreen();
    frame().resize(1200, 900);
    QApplication::processEvents();
    CChildFrame* startChild = frame().activeChild();
    startChild->showNormal();
    QApplication::processEvents();
    EXPECT_GE(startChild->width(), 400);
    EXPECT_GE(startChild->height(), 300);

    const std::string shape = dir.file("shape.sply");
    qmtest::writeFile(shape, kOneLineSply);
    ASSERT_NE(app->openDocumentRouted(shape), nullptr);
    CChildFrame* shapeChild = frame().activeChild();
    ASSERT_NE(shapeChild, startChild);
    EXPECT_TRUE(shapeChild->isMaximized());
    shapeChild->showNormal();
    QApplication::processEvents();
    EXPECT_GE(shapeChild->width(), 400);
    EXPECT_GE(shapeChild->height(), 300);
    EXPECT_NE(shapeChild->pos(), startChild->pos());
    EXPECT_GE(view2D(shapeChild)->height(), 200);

    // Maximised, then closed: the window left behind is still a window.
    shapeChild->showMaximized();
    QTest::keyClick(view2D(shapeChild), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(frame().childFrames().size(), 1u);
    CChildFrame* left = frame().childFrames().front();
    left->showNormal();
    QApplication::processEvents();
    EXPECT_GE(left->height(), 300);
    EXPECT_GE(view2D(left)->height(), 200);
}

// Pointing at a tool-bar button shows its prompt as the tip; the panel's button names the panel.
TEST_F(ShellTest, ToolBarButtonsShowTheirPromptsAsTips)
{
    start();
    frame().leaveFullScreen();
    frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
    std::map<int, std::string> tips;
    for (QAction* a : frame().m_wndToolBar->actions()) {
        const int id = a->property("qmCommandId").toInt();
        QWidget* button = frame().m_wndToolBar->widgetForAction(a);
        if (id == 0 || !button)
            continue;
        QHelpEvent help(QEvent::ToolTip, button->rect().center(), button->mapToGlobal(button->rect().center()));
        QApplication::sendEvent(button, &help);
        tips[id] = QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
        QToolTip::hideText();
    }
    EXPECT_EQ(tips[32774], "初始化CG");
    EXPECT_EQ(tips[32780], "拾取");
    EXPECT_EQ(tips[32832], "绕Z轴旋转");
    EXPECT_EQ(tips[32883], "Polygon and Region");
}

// A file named on the command line is what the user sees after start-up: every start-up step
// still runs (the empty document opens with its panel), but the file's window is the active
// one, in full screen, with the keys and the status texts; leaving full screen keeps it.
TEST_F(ShellTest, StartUpWithAFileLeavesThatFilesWindowActiveInFront)
{
    resetSynthesisGlobals();
    const std::string shape = dir.file("shape.sply");
    qmtest::writeFile(shape, kOneLineSply);
    start({shape});
    EXPECT_EQ(childTitles(), (std::vector<std::string>{shape, "Mosk:Falvane"}));
    CChildFrame* active = frame().activeChild();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->title(), shape);
    EXPECT_EQ(frame().windowTitle(), QString::fromStdString("Falvane@2013 - [" + shape + "]"));
    EXPECT_TRUE(frame().isFullScreen());
    EXPECT_TRUE(active->isMaximized());
    CMosk_2Dview* view = view2D(active);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame().focusWidget(), view);
    EXPECT_EQ(frame().m_wndStatusBar->paneText(8), " #Lines:1, #allV:2");
    for (CChildFrame* child : frame().childFrames())
        EXPECT_TRUE(view2D(child)->polygonDialog()->isVisible()) << child->title();

    // "Init synthesis" of the panel in front works on the shape the user sees.
    clickItem(view->polygonDialog(), 1284);
    EXPECT_TRUE(view->document()->lines()->hasSynthesis());

    frame().leaveFullScreen();
    EXPECT_EQ(frame().activeChild(), active);
    EXPECT_TRUE(active->isMaximized());
    app.reset();
    resetSynthesisGlobals();
}

// Panels open beside the drawing (over the right edge of a window that fills the screen), each a
// title bar below the last while the screen's height holds them, and wide enough for their
// titles: nine documents leave the middle of the screen free.
TEST_F(ShellTest, PanelsOpenBesideTheDrawingWithTheirTitlesWhole)
{
    start();
    const QRect screen = frame().screen()->availableGeometry();
    std::vector<CDLG_2DSpline_Setting*> panels{view2D(frame().activeChild())->polygonDialog()};
    for (int i = 1; i < 9; ++i) {
        ASSERT_NE(openShape("shape" + std::to_string(i) + ".sply"), nullptr);
        panels.push_back(view2D(frame().activeChild())->polygonDialog());
    }
    QFont bold = panels[0]->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int column = (screen.bottom() + 1 - 480 - (screen.top() + 74)) / 24 + 1;
    ASSERT_GE(column, 2);
    for (size_t i = 0; i < panels.size(); ++i) {
        CDLG_2DSpline_Setting* p = panels[i];
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(p->windowTitle().toStdString());
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->x() + p->width(), screen.right() + 1);
        EXPECT_GT(p->x(), screen.center().x());
        EXPECT_GE(p->width(), fm.horizontalAdvance(p->windowTitle()) + 3 * fm.height());
        EXPECT_EQ(p->y(), screen.top() + 74 + 24 * static_cast<int>(i % static_cast<size_t>(column)));
        EXPECT_LE(p->y() + p->height(), screen.bottom() + 1);
    }
    EXPECT_EQ(panels[1]->windowTitle(), QStringLiteral("Polygon and Region - shape1.sply"));
}

// After a click in a panel the keys work as in the drawing: the panel's own shortcuts first, then
// the keys of the panel's view, then the menu accelerators. A key that the focused control uses
// stays with it, and the keys act on the panel's document, which comes to the front when another
// window is active.
TEST_F(ShellTest, KeysInAPanelReachItsViewAndTheMenuAccelerators)
{
    start();
    frame().leaveFullScreen();
    CChildFrame* startChild = frame().activeChild();
    auto* doc = dynamic_cast<CMosk_2Ddoc*>(openShape());
    ASSERT_NE(doc, nullptr);
    CMosk_2Dview* view = view2D(frame().activeChild());
    CDLG_2DSpline_Setting* panel = view->polygonDialog();
    clickItem(panel, 1074);  // "Pick"
    QWidget* button = panel->item(1074);

    dialogs.fileAnswers = {std::nullopt};
    QTest::keyClick(button, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Open Files");

    QTest::keyClick(button, Qt::Key_1);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePolygon);
    QTest::keyClick(button, Qt::Key_S);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    QTest::keyClick(button, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(doc->selection()->getSelectedNum(), 1);

    // Ctrl+S is the panel's "Save" of the lines (cancelled), not File Save.
    dialogs.fileAnswers = {std::nullopt};
    QTest::keyClick(button, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[1].title, "Save Polygons");
    EXPECT_TRUE(messages.messages.empty());

    // Typing in a field, and an arrow on a slider, stay with the control.
    auto* index = qobject_cast<QLineEdit*>(panel->item(1450));
    ASSERT_NE(index, nullptr);
    index->clear();
    QTest::keyClick(index, Qt::Key_1);
    EXPECT_EQ(index->text(), QStringLiteral("1"));
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    auto* slider = qobject_cast<QSlider*>(panel->item(1439));
    ASSERT_NE(slider, nullptr);
    const int position = slider->value();
    const double x = doc->lines()->getLine(0)->getVertex(0)->x;
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), position + 1);
    EXPECT_EQ(doc->lines()->getLine(0)->getVertex(0)->x, x);  // the selection did not move

    // Another window active: the key brings the panel's own document forward and acts on it,
    // and a command of the accelerator table reaches the panel's view.
    frame().mdiArea()->setActiveSubWindow(startChild);
    QTest::keyClick(button, Qt::Key_2);
    EXPECT_EQ(frame().activeChild()->renderPane(), view);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModeDrawCurve);
    EXPECT_EQ(view2D(startChild)->m_editMode, CMosk_2Dview::kModePick);
    std::vector<std::string> ran;
    view->onCommand(1063, [&ran] { ran.push_back("panel's view"); });
    view2D(startChild)->onCommand(1063, [&ran] { ran.push_back("active view"); });
    QTest::keyClick(button, Qt::Key_I);
    EXPECT_EQ(ran, std::vector<std::string>{"panel's view"});

    // A menu of the frame keeps its keys (a letter picks an item there, it runs no accelerator).
    QMenu menu(&frame());
    menu.addAction(QStringLiteral("item"));
    menu.popup(QPoint(10, 10));
    QTest::keyClick(&menu, Qt::Key_I);
    menu.close();
    EXPECT_EQ(ran, std::vector<std::string>{"panel's view"});
}

// Maximising the active window refits its lines: the zoom pane shows the new zoom at once. A
// window that is not the active one leaves the panes to the active one when it is resized.
TEST_F(ShellTest, TheZoomPaneFollowsAResizeOfTheActiveWindowOnly)
{
    start();
    frame().leaveFullScreen();
    frame().resize(1000, 800);
    QApplication::processEvents();
    CChildFrame* startChild = frame().activeChild();
    ASSERT_NE(openShape(), nullptr);
    CChildFrame* shapeChild = frame().activeChild();
    CMosk_2Dview* view = view2D(shapeChild);
    auto zoomText = [](const CMosk_2Dview* v) {
        return platform::formatString(" Zoom:%0.3f,O(%0.1f,%0.1f)", v->m_zoom, v->m_origin[0], v->m_origin[1]);
    };
    shapeChild->showNormal();
    QApplication::processEvents();
    const std::string restored = zoomText(view);
    EXPECT_EQ(frame().m_wndStatusBar->paneText(1), restored);
    shapeChild->showMaximized();
    QApplication::processEvents();
    EXPECT_NE(zoomText(view), restored);
    EXPECT_EQ(frame().m_wndStatusBar->paneText(1), zoomText(view));

    frame().mdiArea()->setActiveSubWindow(startChild);
    const std::string startTexts[] = {frame().m_wndStatusBar->paneText(1), frame().m_wndStatusBar->paneText(2)};
    EXPECT_EQ(startTexts[0], zoomText(view2D(startChild)));
    view->resize(300, 200);
    EXPECT_EQ(frame().m_wndStatusBar->paneText(1), startTexts[0]);
    EXPECT_EQ(frame().m_wndStatusBar->paneText(2), startTexts[1]);
}

namespace {
// The bar with two holes of the synthesis fixtures, written as `name` in `dir` and opened.
CMosk_2Ddoc* openBar(CMoskFalApp& app, qmtest::TempDir& dir, const std::string& name)
{
    const std::string path = dir.file(name);
    qmtest::writeFile(path, qmtest::readFile(qmtest::dataPath("synth_bar_two_holes.sply")));
    return dynamic_cast<CMosk_2Ddoc*>(app.openDocumentRouted(path));
}
CChildFrame* childOf(CMainFrame& frame, const CMosk_2Ddoc* doc)
{
    for (CChildFrame* c : frame.childFrames())
        if (c->frameDocument() == doc)
            return c;
    return nullptr;
}
}  // namespace

// The keys and clicks of a panel act on the drawing the user sees: in full screen, with the
// second shape in front, Ctrl+A and Delete in the first shape's panel bring the first shape's
// window to the front and empty that one; a click in a panel brings its window forward too.
TEST_F(ShellTest, APanelBringsItsDocumentToTheFrontBeforeItActs)
{
    start();
    ASSERT_TRUE(frame().isFullScreen());
    auto* first = dynamic_cast<CMosk_2Ddoc*>(openShape("first.sply"));
    auto* second = dynamic_cast<CMosk_2Ddoc*>(openShape("second.sply"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CChildFrame* firstChild = childOf(frame(), first);
    CChildFrame* secondChild = childOf(frame(), second);
    ASSERT_EQ(frame().activeChild(), secondChild);
    CDLG_2DSpline_Setting* firstPanel = view2D(firstChild)->polygonDialog();
    CDLG_2DSpline_Setting* secondPanel = view2D(secondChild)->polygonDialog();
    ASSERT_NE(firstPanel, nullptr);
    ASSERT_NE(secondPanel, nullptr);

    QWidget* pick = firstPanel->item(1074);  // "Pick", a button of the panel
    ASSERT_NE(pick, nullptr);
    QTest::keyClick(pick, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(frame().activeChild(), firstChild);
    EXPECT_TRUE(firstChild->isMaximized());
    QTest::keyClick(pick, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(frame().activeChild(), firstChild);
    EXPECT_EQ(first->lines()->getLineNum(), 0);
    EXPECT_EQ(second->lines()->getLineNum(), 1);
    EXPECT_EQ(frame().windowTitle(), QString::fromStdString("Falvane@2013 - [" + dir.file("first.sply") + "]"));
    EXPECT_EQ(frame().m_wndStatusBar->paneText(8), " #Lines:0, #allV:0");

    // A click on a control of the other panel brings the second shape forward.
    QWidget* curve = secondPanel->item(1081);  // "curve" box: a click shows it again
    ASSERT_NE(curve, nullptr);
    QTest::mouseClick(curve, Qt::LeftButton, Qt::NoModifier, QPoint(6, curve->height() / 2));
    EXPECT_EQ(frame().activeChild(), secondChild);
    EXPECT_EQ(frame().m_wndStatusBar->paneText(8), " #Lines:1, #allV:2");
    app.reset();
}

// At the start-up size (full screen) each document's fitted drawing lies beside the panels, not
// under them: for the first, the second and the third shape opened.
TEST_F(ShellTest, FittedDrawingsLieOutsideThePanels)
{
    start();
    ASSERT_TRUE(frame().isFullScreen());
    // The drawing's box in the view, and whether it keeps clear of every panel.
    auto expectBesideThePanels = [this](CMosk_2Ddoc* doc) {
        CMosk_2Dview* view = view2D(childOf(frame(), doc));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(doc->lines()->computeBoundingBox());
        const CMultiPolygon& set = *doc->lines();
        const QPointF a = view->worldToScreen(set.m_minX, set.m_minY);
        const QPointF b = view->worldToScreen(set.m_maxX, set.m_maxY);
        const QRectF box = QRectF(a, b).normalized();
        // Drawn at a useful size, inside the view.
        EXPECT_GT(box.width(), view->width() / 3.0);
        EXPECT_TRUE(QRectF(view->rect()).contains(box));
        for (CChildFrame* child : frame().childFrames()) {
            CDLG_2DSpline_Setting* panel = view2D(child)->polygonDialog();
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(panel->isVisible());
            const QRect frameRect = panel->frameGeometry();
            const QRectF inView(view->mapFromGlobal(frameRect.topLeft()), frameRect.size());
            EXPECT_FALSE(inView.intersects(box)) << panel->windowTitle().toStdString();
        }
    };
    std::vector<CMosk_2Ddoc*> docs;
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        docs.push_back(openBar(*app, dir, "bar" + std::to_string(k) + ".sply"));
        ASSERT_NE(docs.back(), nullptr);
        QApplication::processEvents();
        ASSERT_EQ(frame().childFrames().size(), static_cast<size_t>(k + 1));
        expectBesideThePanels(docs.back());
    }
    // The first shape brought forward again (a click in its panel) is still beside them.
    CDLG_2DSpline_Setting* firstPanel = view2D(childOf(frame(), docs[0]))->polygonDialog();
    QWidget* label = firstPanel->item(1081);  // the "curve" box: a press alone changes nothing
    ASSERT_NE(label, nullptr);
    QTest::mousePress(label, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(frame().activeChild(), childOf(frame(), docs[0]));
    expectBesideThePanels(docs[0]);
    app.reset();
}

namespace {
int g_memoryReleases = 0;
void countRelease() { ++g_memoryReleases; }
}  // namespace

// The memory of a closed document goes back to the system: once its window has gone, the heap's
// free memory is released (malloc_trim; the call is recorded here in its place).
TEST_F(ShellTest, ClosingADocumentGivesItsMemoryBack)
{
    const ReleaseFreeMemoryFn previous = setReleaseFreeMemoryFn(&countRelease);
    g_memoryReleases = 0;
    start();
    CMosk_2Ddoc* doc = openBar(*app, dir, "bar.sply");
    ASSERT_NE(doc, nullptr);
    QPointer<CChildFrame> child = childOf(frame(), doc);
    ASSERT_FALSE(child.isNull());
    QApplication::processEvents();
    EXPECT_EQ(g_memoryReleases, 0);
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_CLOSE));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(child.isNull());
    EXPECT_GE(g_memoryReleases, 1);
    app.reset();
    setReleaseFreeMemoryFn(previous);
}

// Closing the maximised window leaves the others maximised: the one that comes to the front
// shows maximised, and so does each one brought forward after it (not their restored places in
// the cascade), in full screen and out of it.
TEST_F(ShellTest, MaximisedWindowsStayMaximisedWhenAnotherCloses)
{
    for (const bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "normal frame");
        start();
        if (!fullScreen)
            frame().leaveFullScreen();
        ASSERT_NE(openShape("a.sply"), nullptr);
        ASSERT_NE(openShape("b.sply"), nullptr);
        QApplication::processEvents();
        ASSERT_TRUE(frame().activeChild()->isMaximized());
        EXPECT_TRUE(frame().executeCommand(res::ID_FILE_CLOSE));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_EQ(frame().childFrames().size(), 2u);
        CChildFrame* front = frame().activeChild();
        ASSERT_NE(front, nullptr);
        EXPECT_TRUE(front->isMaximized()) << front->title();
        for (CChildFrame* child : frame().childFrames()) {
            frame().activateChild(child);
            QApplication::processEvents();
            EXPECT_TRUE(child->isMaximized()) << child->title();
        }
        app.reset();
    }
}

// A message box does not change which panel is in front: with a file opened at start-up, the
// box that a click in its panel brought up closes, the window system hands the focus to the
// start-up document's panel (another window of the program), and still the file's panel is the
// active window, raised over the other one.
TEST_F(ShellTest, AfterAMessageBoxTheActiveDocumentsPanelStaysInFront)
{
    ShapeOverStartUp started;
    ASSERT_NO_FATAL_FAILURE(startOnOneShape(started));
    CChildFrame* active = started.active;
    CDLG_2DSpline_Setting* activePanel = started.activePanel;
    CDLG_2DSpline_Setting* otherPanel = started.startUpPanel;
    const std::vector<QWidget*> panels{activePanel, otherPanel};
    EXPECT_EQ(platform::lastRaisedOf(panels), activePanel);

    activePanel->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), activePanel);
    {
        platform::QtMessageSink boxes;
        platform::MessageSink* recording = platform::setMessageSink(&boxes);
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
        });
        showWarningMessage("%s", "No cage to synthesize");
        platform::setMessageSink(recording);
    }
    otherPanel->activateWindow();  // the window system's choice
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(frame().activeChild(), active);
    EXPECT_EQ(QApplication::activeWindow(), activePanel);
    EXPECT_EQ(platform::lastRaisedOf(panels), activePanel);
    app.reset();
}

// A box that comes up while no window of the program is active (a file dialog has just gone) or
// while the window manager has made the first document's panel the active window belongs to the
// active document's panel: the window manager raises a box's owner with it, and a box of no window
// is one of the whole program, under which it stacks every panel anew, the first document's on
// top. The active document's panel stays in front, and the one active before is active again.
TEST_F(ShellTest, AMessageBoxBelongsToTheActiveDocumentsPanel)
{
    ShapeOverStartUp started;
    ASSERT_NO_FATAL_FAILURE(startOnOneShape(started));
    CChildFrame* active = started.active;
    CDLG_2DSpline_Setting* activePanel = started.activePanel;
    CDLG_2DSpline_Setting* firstPanel = started.startUpPanel;  // the start-up's empty document's
    const std::vector<QWidget*> panels{activePanel, firstPanel};
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const std::vector<Case> cases = {
        {"no active window", [] { QApplication::setActiveWindow(nullptr); }},
        {"the first document's panel active", [firstPanel] { QApplication::setActiveWindow(firstPanel); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activePanel->activateWindow();
        QApplication::processEvents();
        c.before();
        QWidget* owner = nullptr;
        QWindow* ownerWindow = nullptr;
        std::string text;
        {
            platform::QtMessageSink boxes;
            platform::MessageSink* recording = platform::setMessageSink(&boxes);
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                owner = box->parentWidget();
                ownerWindow = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
                text = box->text().toStdString();
                QTest::keyClick(box, Qt::Key_Return);
            });
            showWarningMessage("%s", "A result crosses itself");
            platform::setMessageSink(recording);
        }
        EXPECT_EQ(text, "A result crosses itself");
        EXPECT_EQ(owner, activePanel);
        ASSERT_NE(ownerWindow, nullptr);
        EXPECT_EQ(ownerWindow, activePanel->windowHandle());
        QApplication::processEvents();
        EXPECT_EQ(frame().activeChild(), active);
        EXPECT_EQ(platform::lastRaisedOf(panels), activePanel);
    }
    app.reset();
}

namespace {
// The drawing's box of `doc` in its view's coordinates.
QRectF drawingBox(CMosk_2Dview* view, CMosk_2Ddoc* doc)
{
    if (!doc->lines()->computeBoundingBox())
        return {};
    const CMultiPolygon& set = *doc->lines();
    return QRectF(view->worldToScreen(set.m_minX, set.m_minY), view->worldToScreen(set.m_maxX, set.m_maxY))
        .normalized();
}
// The frame of `panel` in `view`'s coordinates.
QRectF panelInView(const CMosk_2Dview* view, const QWidget* panel)
{
    const QRect frameRect = panel->frameGeometry();
    return QRectF(view->mapFromGlobal(frameRect.topLeft()), frameRect.size());
}
// The tool button of command `id` on the frame's main tool bar.
QWidget* toolButtonOf(CMainFrame& frame, int id)
{
    for (QAction* a : frame.m_wndToolBar->actions())
        if (a->property("qmCommandId").toInt() == id)
            return frame.m_wndToolBar->widgetForAction(a);
    return nullptr;
}
}  // namespace

// The user moves a panel over the drawing, widens it, hides it (Escape) and shows it again (the
// document's command): a drawing kept fitted moves out from under it each time, takes the room
// the hidden panel left, and the panel comes back where the user put it, at the user's size.
TEST_F(ShellTest, AFittedDrawingMakesRoomForAPanelMovedResizedHiddenAndShownAgain)
{
    start();
    CMosk_2Ddoc* doc = openBar(*app, dir, "bar.sply");
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    CMosk_2Dview* view = view2D(childOf(frame(), doc));
    ASSERT_NE(view, nullptr);
    CDLG_2DSpline_Setting* panel = view->polygonDialog();
    ASSERT_NE(panel, nullptr);
    auto settle = [] {
        QApplication::processEvents();
        QApplication::processEvents();
    };
    // The drawing inside the view, clear of every shown panel.
    auto expectClear = [&](const char* step) {
        SCOPED_TRACE(step);
        const QRectF box = drawingBox(view, doc);
        EXPECT_GT(box.width(), 10.0);
        EXPECT_TRUE(QRectF(view->rect()).contains(box));
        for (CChildFrame* child : frame().childFrames()) {
            CDLG_2DSpline_Setting* p = view2D(child)->polygonDialog();
            if (p && p->isVisible()) {
                EXPECT_FALSE(panelInView(view, p).intersects(box)) << p->windowTitle().toStdString();
            }
        }
        return box;
    };
    settle();  // the window takes its place
    const QRectF atStart = expectClear("opened");

    // Moved by its frame onto the middle of the drawing.
    const QPoint middle = view->mapToGlobal(atStart.center().toPoint());
    const QPoint moved(middle.x() - panel->width() / 2, middle.y() - 100);
    panel->move(moved);
    settle();
    ASSERT_EQ(panel->pos(), moved);
    expectClear("moved");

    // Widened by its frame (over the drawing again).
    const QSize wide(panel->width() + 200, panel->height());
    panel->resize(wide);
    settle();
    ASSERT_EQ(panel->size(), wide);
    const QRectF besideTheWidePanel = expectClear("widened");

    // Hidden: the drawing takes the room the panel left.
    QTest::keyClick(panel->item(1081), Qt::Key_Escape);
    settle();
    ASSERT_FALSE(panel->isVisible());
    const QRectF alone = expectClear("hidden");
    EXPECT_GT(alone.width(), besideTheWidePanel.width());

    // Shown again by its document's command: where the user put it, at the user's size, and the
    // drawing moves out from under it once more.
    ASSERT_TRUE(frame().executeCommand(doc2d_cmd::ID_SHOW_SPLINE_SETTING));
    settle();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), moved);
    EXPECT_EQ(panel->size(), wide);
    const QRectF back = expectClear("shown again");
    EXPECT_EQ(back, besideTheWidePanel);
    app.reset();
}

// While a 3D window is in front the 2D documents' panels keep out of its way: none lies over its
// tool buttons (拾取 among them), whether the mesh was named at start-up or opened later, in full
// screen and out of it. They come back where they were with a 2D window, the active document's
// panel in front; a panel the user hid stays hidden.
TEST_F(ShellTest, PanelsKeepOutOfA3DWindowsWayAndComeBackWithA2DWindow)
{
    struct Case {
        const char* name;
        bool meshAtStartUp;
    };
    for (const Case& c : {Case{"mesh named at start-up", true}, Case{"mesh opened later", false}}) {
        SCOPED_TRACE(c.name);
        const std::string mesh = file("sheet.off");
        start(c.meshAtStartUp ? std::vector<std::string>{mesh} : std::vector<std::string>{});
        CMosk_2Ddoc* shape = openBar(*app, dir, "bar.sply");
        ASSERT_NE(shape, nullptr);
        CChildFrame* shapeChild = childOf(frame(), shape);
        CChildFrame* startChild = frame().childFrames()[c.meshAtStartUp ? 1 : 0];
        ASSERT_TRUE(view2D(startChild));
        CDLG_2DSpline_Setting* shapePanel = view2D(shapeChild)->polygonDialog();
        CDLG_2DSpline_Setting* startPanel = view2D(startChild)->polygonDialog();
        ASSERT_TRUE(shapePanel && startPanel);
        // The user hid the start-up document's panel.
        QTest::keyClick(startPanel->item(1081), Qt::Key_Escape);
        ASSERT_FALSE(startPanel->isVisible());
        CChildFrame* meshChild = nullptr;
        if (c.meshAtStartUp) {
            meshChild = frame().childFrames()[0];
            frame().activateChild(meshChild);
        } else {
            // Opened through File > Open from the shape's panel, the pointer resting on that panel:
            // the panel's going and the window system's choices after the dialog leave the mesh's
            // window in front.
            shapePanel->activateWindow();
            QApplication::processEvents();
            const QRect panelFrame = shapePanel->frameGeometry();
            QCursor::setPos(shapePanel->screen(), panelFrame.center());
            dialogs.fileAnswers = {mesh};
            QTest::keyClick(shapePanel->item(1081), Qt::Key_O, Qt::ControlModifier);
            QApplication::processEvents();
            // The window system, which gave the panel the focus back after the dialog, tells it
            // so after the panel went.
            QEvent activation(QEvent::WindowActivate);
            QApplication::sendEvent(shapePanel, &activation);
            QApplication::processEvents();
            QCursor::setPos(shapePanel->screen(), 0, 0);
            meshChild = frame().activeChild();
        }
        QApplication::processEvents();
        ASSERT_NE(meshChild, nullptr);
        ASSERT_EQ(frame().activeChild(), meshChild);
        ASSERT_FALSE(meshChild->has2DPanes());
        const QPoint shapePanelPlace = shapePanel->pos();

        for (const bool fullScreen : {true, false}) {
            SCOPED_TRACE(fullScreen ? "full screen" : "normal frame");
            if (!fullScreen)
                frame().leaveFullScreen();
            QApplication::processEvents();
            EXPECT_EQ(frame().isFullScreen(), fullScreen);
            EXPECT_EQ(frame().activeChild(), meshChild);
            const QRect drawing(meshChild->renderPane()->viewWidget()->mapToGlobal(QPoint(0, 0)),
                                meshChild->renderPane()->viewWidget()->size());
            QWidget* pick = toolButtonOf(frame(), 32780);
            ASSERT_NE(pick, nullptr);
            const QRect pickButton(pick->mapToGlobal(QPoint(0, 0)), pick->size());
            for (CDLG_2DSpline_Setting* p : {shapePanel, startPanel})
                if (p->isVisible()) {
                    EXPECT_FALSE(p->frameGeometry().intersects(drawing)) << p->windowTitle().toStdString();
                    if (!fullScreen) {
                        EXPECT_FALSE(p->frameGeometry().intersects(pickButton)) << p->windowTitle().toStdString();
                    }
                }
        }
        // 拾取 reaches the 3D window: picking on.
        auto* view3D = dynamic_cast<CMosk_3Dview*>(meshChild->renderPane());
        ASSERT_NE(view3D, nullptr);
        QTest::mouseClick(toolButtonOf(frame(), 32780), Qt::LeftButton);
        EXPECT_EQ(view3D->m_mode, 4);

        // The shape's window in front again: its panel is back where it was, in front of the
        // others; the hidden one stays hidden.
        frame().activateChild(shapeChild);
        QApplication::processEvents();
        EXPECT_EQ(frame().activeChild(), shapeChild);
        EXPECT_TRUE(shapePanel->isVisible());
        EXPECT_EQ(shapePanel->pos(), shapePanelPlace);
        EXPECT_FALSE(startPanel->isVisible());
        EXPECT_EQ(platform::lastRaisedOf({shapePanel, startPanel}), shapePanel);
        // Out of the 3D window's way again once it is in front, and back when it closes.
        frame().activateChild(meshChild);
        QApplication::processEvents();
        EXPECT_FALSE(shapePanel->isVisible());
        meshChild->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_NE(frame().activeChild(), nullptr);
        EXPECT_TRUE(frame().activeChild()->has2DPanes());
        EXPECT_TRUE(shapePanel->isVisible());
        EXPECT_EQ(shapePanel->pos(), shapePanelPlace);
        app.reset();
    }
}

// A panel activated by the window system without a click in it (a click on its title bar), or
// the wheel turned over one of its sliders, brings its document's window to the front, as a
// click in its body does. The activation that comes of a panel's showing (a document opening)
// brings nothing forward.
TEST_F(ShellTest, APanelActivatedByItsFrameOrTheWheelBringsItsDocumentForward)
{
    enum class How { FrameClick, WheelOverSlider };
    for (const How how : {How::FrameClick, How::WheelOverSlider}) {
        SCOPED_TRACE(how == How::FrameClick ? "frame click" : "wheel over a slider");
        start();
        auto* first = dynamic_cast<CMosk_2Ddoc*>(openShape("first.sply"));
        auto* second = dynamic_cast<CMosk_2Ddoc*>(openShape("second.sply"));
        ASSERT_TRUE(first && second);
        QApplication::processEvents();
        CChildFrame* firstChild = childOf(frame(), first);
        CChildFrame* secondChild = childOf(frame(), second);
        ASSERT_EQ(frame().activeChild(), secondChild);
        CDLG_2DSpline_Setting* firstPanel = view2D(firstChild)->polygonDialog();
        ASSERT_NE(firstPanel, nullptr);
        if (how == How::FrameClick) {
            // What the window manager does on a click on the frame: the pointer is there.
            const QRect frameRect = firstPanel->frameGeometry();
            QCursor::setPos(firstPanel->screen(), frameRect.left() + frameRect.width() / 2, frameRect.top() + 2);
            firstPanel->activateWindow();
            QApplication::processEvents();
            QCursor::setPos(firstPanel->screen(), 0, 0);
        } else {
            auto* slider = qobject_cast<QSlider*>(firstPanel->item(1585));  // "#part*"
            ASSERT_NE(slider, nullptr);
            const QPoint at = slider->rect().center();
            QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(slider, &wheel);
        }
        EXPECT_EQ(frame().activeChild(), firstChild);
        EXPECT_EQ(frame().windowTitle(), QString::fromStdString("Falvane@2013 - [" + dir.file("first.sply") + "]"));
        EXPECT_EQ(platform::lastRaisedOf({firstPanel, view2D(secondChild)->polygonDialog()}), firstPanel);
        app.reset();
    }
}

namespace {
using qmtest::overrideShape;
const int kWait = static_cast<int>(Qt::WaitCursor);

// While it lives, every text written to the C library's standard output (printf), from inside
// the work that reports its steps there, is recorded with the override cursor in force then.
class CursorAtEachConsoleText {
public:
    // The cursor at the first text that contains `part`; -2 when none does.
    int at(const std::string& part) const
    {
        for (const auto& [text, cursor] : texts)
            if (text.find(part) != std::string::npos)
                return cursor;
        return -2;
    }
    std::vector<std::pair<std::string, int>> texts;

private:
    qmtest::CStreamTap m_tap{stdout, [this](const std::string& text) { texts.emplace_back(text, overrideShape()); }};
};

// Records the override cursor in force at each status-pane text and at each box, and passes both on.
class CursorAtEachStatusTextAndBox final : public platform::StatusPanes, public platform::MessageSink {
public:
    CursorAtEachStatusTextAndBox()
        : m_panes(platform::setStatusPanes(this)), m_boxes(platform::setMessageSink(this))
    {
    }
    ~CursorAtEachStatusTextAndBox() override
    {
        platform::setStatusPanes(m_panes);
        platform::setMessageSink(m_boxes);
    }
    int paneCount() const override { return m_panes ? m_panes->paneCount() : 9; }
    bool setPaneText(int index, const std::string& text) override
    {
        log.push_back("pane " + std::to_string(overrideShape()));
        return m_panes ? m_panes->setPaneText(index, text) : true;
    }
    std::string paneText(int index) const override { return m_panes ? m_panes->paneText(index) : std::string(); }
    int show(platform::MessageKind kind, const std::string& title, const std::string& text) override
    {
        log.push_back("box " + std::to_string(overrideShape()));
        return m_boxes ? m_boxes->show(kind, title, text) : platform::kOk;
    }
    // The log with runs of the same entry written once.
    std::vector<std::string> runs() const
    {
        std::vector<std::string> r;
        for (const std::string& e : log)
            if (r.empty() || r.back() != e)
                r.push_back(e);
        return r;
    }
    std::vector<std::string> log;

private:
    platform::StatusPanes* m_panes;
    platform::MessageSink* m_boxes;
};

int g_cursorAtRelease = -2;
void recordCursorAtRelease()
{
    g_cursorAtRelease = overrideShape();
}
}  // namespace

// Opening a document (File Open, or a path routed as the command line and a drop route it) reads
// and lays out its file under the wait cursor; a box raised meanwhile (a dot left out of the
// file) is shown with the usual cursor and the wait cursor comes back for the rest of the work.
// Closing it (File Close) frees it under the wait cursor too, its window's memory included. The
// cursor is gone when each command returns.
TEST_F(ShellTest, OpeningAndClosingADocumentRunUnderTheWaitCursor)
{
    const std::string dots = dir.file("dots.sply");
    qmtest::writeFile(dots, kLineAndDotSply);
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const std::vector<Case> cases = {
        {"File Open",
         [this, &dots] {
             dialogs.fileAnswers = {dots};
             EXPECT_TRUE(frame().executeCommand(res::ID_FILE_OPEN));
         }},
        {"a routed path", [this, &dots] { EXPECT_NE(app->openDocumentRouted(dots), nullptr); }},
    };
    const ReleaseFreeMemoryFn previousRelease = setReleaseFreeMemoryFn(&recordCursorAtRelease);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        frame().leaveFullScreen();
        ASSERT_EQ(overrideShape(), -1);
        std::vector<std::string> opening;
        int atLoad = -2;
        {
            CursorAtEachStatusTextAndBox record;
            CursorAtEachConsoleText console;
            c.open();
            opening = record.runs();
            atLoad = console.at("lines've been loaded");
        }
        EXPECT_EQ(atLoad, kWait);
        // The box, then the status line of the opened lines under the wait cursor again.
        EXPECT_EQ(opening, (std::vector<std::string>{"box -1", "pane " + std::to_string(kWait)}));
        EXPECT_EQ(overrideShape(), -1);
        ASSERT_EQ(frame().activeChild()->frameDocument()->GetPathName(), dots);
        QApplication::processEvents();

        // Closing asks first (the file lost a dot): "No" closes it.
        messages.saveAnswer = platform::kNo;
        std::vector<std::string> closing;
        g_cursorAtRelease = -2;
        {
            CursorAtEachStatusTextAndBox record;
            EXPECT_TRUE(frame().executeCommand(res::ID_FILE_CLOSE));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            closing = record.runs();
        }
        // The question before the close, then the window in front again under the wait cursor.
        EXPECT_EQ(closing, (std::vector<std::string>{"box -1", "pane " + std::to_string(kWait)}));
        EXPECT_EQ(g_cursorAtRelease, kWait);
        EXPECT_EQ(overrideShape(), -1);
        EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});
        app.reset();
    }
    setReleaseFreeMemoryFn(previousRelease);
}

// A termination signal while a panel command shows its refusal: the box closes, the handler
// drops the input given meanwhile and returns, and the windows close at once, before any further
// event comes to the event loop (not at the next mouse move). "Init synthesis" refuses an outline
// that crosses itself before its analysis; "rsp analyze" refuses a shape whose raster would be too
// large under its wait cursor, whose end works through the queue after the box.
TEST_F(ShellTest, TerminationDuringTheRefusalOfInitSynthesisClosesAtOnce)
{
    struct Case {
        const char* name;
        const char* shape;
        int button;
        const char* box;
    };
    const Case cases[] = {
        {"Init synthesis, an outline that crosses itself",
         "# PLY -- polygons file\n# an outline that crosses itself\n\n1\n\n4\t1,0\n1\t(200,250,250),255\n"
         "1.000000\t0 (0,0,0)\n0.000000 0.000000\n100.000000 40.000000\n100.000000 0.000000\n0.000000 40.000000\n",
         1284, "Init synthesis: the outline of line 1 crosses or touches itself at (50, 20)"},
        {"rsp analyze, a raster too large",
         "# PLY -- polygons file\n# a square of 30000 units\n\n1\n\n4\t1,0\n1\t(200,250,250),255\n"
         "1.000000\t0 (0,0,0)\n0.000000 0.000000\n30000.000000 0.000000\n30000.000000 30000.000000\n"
         "0.000000 30000.000000\n",
         1590, "CMultiPolygon::rasterizeRegion() has quit. The mask would be too large (90001 x 90001)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSynthesisGlobals();
        start();
        frame().leaveFullScreen();
        const std::string shape = dir.file("shape.sply");
        qmtest::writeFile(shape, c.shape);
        ASSERT_NE(app->openDocumentRouted(shape), nullptr);
        QWidget* view = frame().activeChild()->renderPane()->viewWidget();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QPointer<CDLG_2DSpline_Setting> panel = view2D(frame().activeChild())->polygonDialog();
        ASSERT_FALSE(panel.isNull());
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));

        std::vector<std::string> log;
        QEventLoop loop;  // stands for the application's event loop
        QObject::connect(panel, &QObject::destroyed, [&] {
            log.push_back("closed");
            loop.quit();
        });
        QTimer nextEvent;  // the next event from outside, long after the handler has returned
        nextEvent.setSingleShot(true);
        QObject::connect(&nextEvent, &QTimer::timeout, [&] {
            log.push_back("next event");
            loop.quit();
        });
        std::vector<std::string> texts;
        QTimer::singleShot(0, [&] {
            {
                qmtest::StdoutCapture out;
                qmtest::StderrCapture err;
                TerminateAtEveryBox boxes(*app);
                clickItem(panel, c.button);
                texts = boxes.texts;
            }
            log.push_back("handler returned");
            nextEvent.start(2000);
        });
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a close still waiting
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind(c.box, 0), 0u) << texts[0];
        EXPECT_EQ(log, (std::vector<std::string>{"handler returned", "closed"}));
        EXPECT_TRUE(app->template2D()->documents().empty());
        EXPECT_EQ(qmtest::readFile(shape), c.shape);
        app.reset();
    }
    resetSynthesisGlobals();
}

// Lines loaded into an open document (the panel's "Load" and "Add", "0" in the view) are read
// under the wait cursor; the box telling of a dot left out is shown with the usual cursor, and the
// cursor is gone when the command returns.
TEST_F(ShellTest, LoadingLinesIntoADocumentRunsUnderTheWaitCursor)
{
    const std::string dots = dir.file("dots.sply");
    qmtest::writeFile(dots, kLineAndDotSply);
    struct Case {
        const char* name;
        std::function<void(CDLG_2DSpline_Setting*, QWidget* view)> run;
    };
    const std::vector<Case> cases = {
        {"Load", [](CDLG_2DSpline_Setting* p, QWidget*) { clickItem(p, 32868); }},
        {"Add", [](CDLG_2DSpline_Setting* p, QWidget*) { clickItem(p, 32870); }},
        {"0 in the view", [](CDLG_2DSpline_Setting*, QWidget* view) { QTest::keyClick(view, Qt::Key_0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        frame().leaveFullScreen();
        QWidget* view = frame().activeChild()->renderPane()->viewWidget();
        CDLG_2DSpline_Setting* panel = view2D(frame().activeChild())->polygonDialog();
        ASSERT_NE(panel, nullptr);
        dialogs.fileAnswers = {dots};
        std::vector<std::string> boxes;
        int atLoad = -2;
        {
            CursorAtEachStatusTextAndBox record;
            CursorAtEachConsoleText console;
            c.run(panel, view);
            atLoad = console.at("lines've been loaded");
            for (const std::string& e : record.runs())
                if (e.rfind("box", 0) == 0)
                    boxes.push_back(e);
        }
        EXPECT_EQ(atLoad, kWait);
        EXPECT_EQ(boxes, std::vector<std::string>{"box -1"});
        EXPECT_EQ(overrideShape(), -1);
        app.reset();
    }
}

namespace {

// Remakes the frame's native window where Qt does: as the first 3D window joins the frame.
class RemakeTheFrameWindowAsA3DWindowJoins final : public QObject {
public:
    explicit RemakeTheFrameWindowAsA3DWindowJoins(CMainFrame& frame) : m_frame(frame) { qApp->installEventFilter(this); }
    ~RemakeTheFrameWindowAsA3DWindowJoins() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange && remakes == 0)
            if (auto* child = dynamic_cast<CChildFrame*>(watched); child && !child->has2DPanes() && child->mdiArea()) {
                ++remakes;
                qmtest::NativeWindowRemade::of(&m_frame);
            }
        return false;
    }
    int remakes = 0;

private:
    CMainFrame& m_frame;
};

// The shown top-level windows of the program.
std::set<QWidget*> windowsOnScreen()
{
    std::set<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown.insert(w);
    return shown;
}

// Opens `mesh` with Ctrl+O in the active window's drawing.
void openWithCtrlO(CMainFrame& frame, platform::testing::ScriptedDialogBackend& dialogs, const std::string& mesh)
{
    dialogs.fileAnswers = {mesh};
    QTest::keyClick(frame.activeChild()->renderPane()->viewWidget(), Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
}

// What a window manager does on a click on `panel`'s title bar: the pointer is there, and the
// panel is activated.
void clickTitleBar(CDLG_2DSpline_Setting* panel)
{
    const QRect frameRect = panel->frameGeometry();
    QCursor::setPos(panel->screen(), frameRect.left() + frameRect.width() / 2, frameRect.top() + 2);
    panel->activateWindow();
    QApplication::processEvents();
    QCursor::setPos(panel->screen(), 0, 0);
}
}  // namespace

// Qt makes the frame's native window anew when the first 3D window joins it. The panels stay
// transient for the frame's window, the new one, so that the window manager keeps them above it:
// out of the 3D window's way meanwhile and back with the ladder's window, or on the screen all the
// while (each is mapped again once the new window shows, as the window manager reads the owner
// when it maps a window). A click on a panel's title bar then brings its document forward, and the
// drawing clicked twice leaves the panels where they are.
TEST_F(ShellTest, PanelsStayAboveTheFrameWhenItsNativeWindowIsMadeAnew)
{
    for (const bool byAMesh : {true, false}) {
        SCOPED_TRACE(byAMesh ? "a mesh opened" : "the panels on the screen");
        start();
        CMosk_2Ddoc* ladder = openBar(*app, dir, "ladder.sply");
        ASSERT_NE(ladder, nullptr);
        CChildFrame* ladderChild = childOf(frame(), ladder);
        CChildFrame* startChild = frame().childFrames()[0];
        CDLG_2DSpline_Setting* ladderPanel = view2D(ladderChild)->polygonDialog();
        CDLG_2DSpline_Setting* startPanel = view2D(startChild)->polygonDialog();
        ASSERT_TRUE(ladderPanel && startPanel);
        QApplication::processEvents();
        QPointer<QWindow> before = frame().windowHandle();
        ASSERT_FALSE(before.isNull());
        ASSERT_EQ(ladderPanel->windowHandle()->transientParent(), before.data());
        std::map<CDLG_2DSpline_Setting*, int> remaps;
        for (CDLG_2DSpline_Setting* p : {ladderPanel, startPanel})
            QObject::connect(p->windowHandle(), &QWindow::visibleChanged, p, [&remaps, p](bool on) { remaps[p] += on; });

        if (byAMesh) {
            RemakeTheFrameWindowAsA3DWindowJoins remake(frame());
            openWithCtrlO(frame(), dialogs, file("sheet.off"));
            ASSERT_EQ(remake.remakes, 1);
            ASSERT_FALSE(frame().activeChild()->has2DPanes());
            EXPECT_FALSE(ladderPanel->isVisible());
            frame().activateChild(ladderChild);
        } else {
            qmtest::NativeWindowRemade::of(&frame());
        }
        QApplication::processEvents();
        ASSERT_TRUE(before.isNull());  // the window went
        QWindow* now = frame().windowHandle();
        ASSERT_NE(now, nullptr);
        for (CDLG_2DSpline_Setting* p : {ladderPanel, startPanel}) {
            SCOPED_TRACE(p->windowTitle().toStdString());
            EXPECT_TRUE(p->isVisible());
            EXPECT_EQ(p->windowHandle()->transientParent(), now);
            EXPECT_EQ(remaps[p], 1);  // mapped again: back from the 3D window's way, or remapped
        }

        // The user works in the drawing, then clicks the start-up panel's title bar.
        frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
        QTest::qWait(CDLG_2DSpline_Setting::kShowActivationGraceMs + 100);
        clickTitleBar(startPanel);
        EXPECT_EQ(frame().activeChild(), startChild);
        QWidget* drawing = startChild->renderPane()->viewWidget();
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QApplication::processEvents();
        for (CDLG_2DSpline_Setting* p : {ladderPanel, startPanel}) {
            EXPECT_TRUE(p->isVisible());
            EXPECT_EQ(p->windowHandle()->transientParent(), frame().windowHandle());
        }
        app.reset();
    }
}

namespace {
// While it lives the window system activates none of `windows` as they show (a window manager may
// leave the focus where it is when it maps a window): their activation is not delivered.
class NoActivationAsTheyShow final : public QObject {
public:
    explicit NoActivationAsTheyShow(std::vector<QWidget*> windows) : m_windows(std::move(windows))
    {
        qApp->installEventFilter(this);
    }
    ~NoActivationAsTheyShow() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::WindowActivate &&
               std::find(m_windows.begin(), m_windows.end(), watched) != m_windows.end();
    }

private:
    std::vector<QWidget*> m_windows;
};
}  // namespace

// After each visit to a 3D window the panels come back. Where the window system activates none of
// them as they show, a later click on a panel's title bar is the user's: it brings the panel's
// document forward, after every visit. The activation that a show brings, the pointer resting on
// the panel then, still brings nothing forward.
TEST_F(ShellTest, AfterA3DVisitTheFirstClickOnAPanelsTitleBarBringsItsDocumentForward)
{
    start();
    CMosk_2Ddoc* ladder = openBar(*app, dir, "ladder.sply");
    ASSERT_NE(ladder, nullptr);
    platform::Document* mesh = app->openDocumentRouted(file("sheet.off"));
    ASSERT_NE(mesh, nullptr);
    QApplication::processEvents();
    CChildFrame* ladderChild = childOf(frame(), ladder);
    CChildFrame* startChild = frame().childFrames()[0];
    CChildFrame* meshChild = frame().activeChild();
    ASSERT_FALSE(meshChild->has2DPanes());
    CDLG_2DSpline_Setting* ladderPanel = view2D(ladderChild)->polygonDialog();
    CDLG_2DSpline_Setting* startPanel = view2D(startChild)->polygonDialog();
    ASSERT_TRUE(ladderPanel && startPanel);

    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        frame().activateChild(meshChild);
        QApplication::processEvents();
        ASSERT_FALSE(startPanel->isVisible());
        {
            NoActivationAsTheyShow none({ladderPanel, startPanel});
            frame().activateChild(ladderChild);
            QApplication::processEvents();
        }
        ASSERT_TRUE(startPanel->isVisible());
        ASSERT_EQ(frame().activeChild(), ladderChild);
        frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
        QTest::qWait(CDLG_2DSpline_Setting::kShowActivationGraceMs + 100);
        clickTitleBar(startPanel);
        EXPECT_EQ(frame().activeChild(), startChild);
        EXPECT_EQ(frame().windowTitle(), QStringLiteral("Falvane@2013 - [Mosk:Falvane]"));
    }

    // The window system activates the panels as they show, the pointer resting on the start-up
    // panel: the ladder stays in front.
    frame().activateChild(meshChild);
    QApplication::processEvents();
    const QRect startFrame = startPanel->frameGeometry();
    QCursor::setPos(startPanel->screen(), startFrame.center());
    frame().activateChild(ladderChild);
    QApplication::processEvents();
    QCursor::setPos(startPanel->screen(), 0, 0);
    EXPECT_TRUE(startPanel->isVisible());
    EXPECT_EQ(frame().activeChild(), ladderChild);
    app.reset();
}

// Opening a mesh (its 3D window makes Qt build the frame's native window anew) leaves the frame as
// it was: in full screen (the window manager is told so, and the frame keeps the screen), or
// maximised. In full screen no window of the program but the frame and the panels is on the
// screen.
TEST_F(ShellTest, OpeningAMeshKeepsTheFramesMode)
{
    for (const bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "maximised");
        start();
        CMosk_2Ddoc* ladder = openBar(*app, dir, "ladder.sply");
        ASSERT_NE(ladder, nullptr);
        if (!fullScreen) {
            frame().leaveFullScreen();
            frame().showMaximized();
        }
        QApplication::processEvents();
        const Qt::WindowState mode = fullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized;
        ASSERT_TRUE(frame().windowState() & mode);
        const QRect place = frame().geometry();
        if (fullScreen) {
            std::set<QWidget*> expected{&frame()};
            for (CChildFrame* c : frame().childFrames())
                expected.insert(view2D(c)->polygonDialog());
            EXPECT_EQ(windowsOnScreen(), expected);
        }

        RemakeTheFrameWindowAsA3DWindowJoins remake(frame());
        openWithCtrlO(frame(), dialogs, file("sheet.off"));
        ASSERT_EQ(remake.remakes, 1);
        ASSERT_FALSE(frame().activeChild()->has2DPanes());
        EXPECT_EQ(frame().isFullScreen(), fullScreen);
        EXPECT_TRUE(frame().windowState() & mode);
        EXPECT_EQ(frame().windowHandle()->windowStates() & ~Qt::WindowActive, Qt::WindowStates(mode));
        EXPECT_EQ(frame().geometry(), place);
        EXPECT_EQ(frame().menuBar()->isVisible(), !fullScreen);
        if (fullScreen) {
            EXPECT_EQ(windowsOnScreen(), std::set<QWidget*>{&frame()});  // the panels keep out of the way
            // F12 twice: a normal frame, then full screen again.
            QTest::keyClick(frame().activeChild()->renderPane()->viewWidget(), Qt::Key_F12);
            EXPECT_FALSE(frame().isFullScreen());
            EXPECT_EQ(frame().windowHandle()->windowStates() & Qt::WindowFullScreen, Qt::WindowStates());
            QTest::keyClick(frame().activeChild()->renderPane()->viewWidget(), Qt::Key_F12);
            EXPECT_TRUE(frame().isFullScreen());
            EXPECT_EQ(windowsOnScreen(), std::set<QWidget*>{&frame()});
        }
        app.reset();
    }
}

namespace {
// A 2D document that records the override cursor in force each time it is checked for unsaved
// changes (the check reads every line: seconds for a large document).
class CheckedDoc final : public CMosk_2Ddoc {
public:
    bool IsModified() const override
    {
        checks.push_back(overrideShape());
        return CMosk_2Ddoc::IsModified();
    }
    mutable std::vector<int> checks;
};
}  // namespace

// Closing a window (Ctrl+F4, 关闭 of the File menu, its close box) checks its document for unsaved
// changes under the wait cursor, from the start; the question that follows is shown with the usual
// cursor, and the cursor is gone when the window has closed.
TEST_F(ShellTest, ClosingAWindowChecksForUnsavedChangesUnderTheWaitCursor)
{
    struct Case {
        const char* name;
        std::function<void(CChildFrame*)> close;
    };
    const std::vector<Case> cases = {
        {"Ctrl+F4", [](CChildFrame* c) { QTest::keyClick(c->renderPane()->viewWidget(), Qt::Key_F4, Qt::ControlModifier); }},
        // The File menu's 关闭 of a 2D window (this document has no template, so the menu bar
        // shows the frame's own menu: the command is given as the menu item gives it).
        {"关闭", [this](CChildFrame*) { EXPECT_TRUE(frame().executeCommand(res::ID_FILE_CLOSE)); }},
        {"the close box", [](CChildFrame* c) { c->close(); }},
    };
    for (const bool modified : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (modified ? ", modified" : ", unchanged"));
            start();
            frame().leaveFullScreen();
            auto doc = std::make_unique<CheckedDoc>();
            CChildFrame* child = frame().createChildFrame(*app->template2D(), *doc, "");
            ASSERT_NE(child, nullptr);
            ASSERT_TRUE(doc->OnNewDocument());
            for (platform::ViewBase* v : std::vector<platform::ViewBase*>(doc->views()))
                v->OnInitialUpdate();
            child->activateFrame(-1);
            QApplication::processEvents();
            ASSERT_EQ(frame().activeChild(), child);
            if (modified) {
                auto* drawn = new CPolygon();
                drawn->m_pts = {new Point2D(0.0, 10.0), new Point2D(10.0, 10.0)};
                drawn->update(true);
                doc->lines()->addLine(drawn, true);
            }
            messages.saveAnswer = platform::kNo;
            std::vector<std::string> boxes;
            {
                CursorAtEachStatusTextAndBox record;
                c.close(child);
                for (const std::string& e : record.runs())
                    if (e.rfind("box", 0) == 0)
                        boxes.push_back(e);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            EXPECT_EQ(doc->checks, std::vector<int>{kWait});
            EXPECT_EQ(boxes, modified ? std::vector<std::string>{"box -1"} : std::vector<std::string>{});
            EXPECT_TRUE(doc->isClosing());
            EXPECT_EQ(overrideShape(), -1);
            EXPECT_EQ(childTitles(), std::vector<std::string>{"Mosk:Falvane"});
            app.reset();
        }
    }
}

namespace {
// The window of the area under `at` (area viewport coordinates), or null.
QMdiSubWindow* windowAt(QMdiArea* area, const QPoint& at)
{
    for (QWidget* w = area->viewport()->childAt(at); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}
}  // namespace

// 窗口 ▸ 平铺, then 窗口 ▸ 层叠: every window restored to three quarters of the area, with its
// drawing, each a title bar right of and below the one before, whose title bar stays in view; the
// window in front before is the last of the cascade, in front still. 2D windows alone and 2D and
// 3D windows mixed.
TEST_F(ShellTest, CascadeAfterTileShowsEveryWindowWithItsDrawingATitleBarApart)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"five 2D windows", {"a.sply", "b.sply", "c.sply", "d.sply"}},
        {"2D and 3D windows", {"a.sply", "b.obj", "c.sply", "d.off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        frame().leaveFullScreen();
        frame().resize(1400, 900);
        QApplication::processEvents();
        {
            qmtest::StdoutCapture out;
            for (const std::string& f : c.files)
                ASSERT_NE(app->openDocumentRouted(file(f)), nullptr) << f;
        }
        QApplication::processEvents();
        ASSERT_EQ(frame().childFrames().size(), 5u);
        CChildFrame* front = frame().activeChild();
        ASSERT_TRUE(front->isMaximized());
        QMenu* menu = windowMenu();
        ASSERT_NE(menu, nullptr);
        platform::findCommandAction(menu, res::ID_WINDOW_TILE_HORZ)->trigger();
        QApplication::processEvents();
        platform::findCommandAction(menu, res::ID_WINDOW_CASCADE)->trigger();
        QApplication::processEvents();

        QMdiArea* area = frame().mdiArea();
        const QRect whole = area->viewport()->rect();
        const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        ASSERT_EQ(order.size(), 5);
        EXPECT_EQ(order.back(), front);
        EXPECT_EQ(frame().activeChild(), front);
        for (int i = 0; i < order.size(); ++i) {
            auto* child = dynamic_cast<CChildFrame*>(order[i]);
            ASSERT_NE(child, nullptr);
            SCOPED_TRACE(child->title());
            EXPECT_FALSE(child->isMaximized());
            EXPECT_FALSE(child->isMinimized());
            EXPECT_TRUE(whole.contains(child->geometry())) << child->x() << "," << child->y();
            // Three quarters of the area, the drawing most of it.
            EXPECT_EQ(child->width(), whole.width() * 3 / 4);
            EXPECT_EQ(child->height(), whole.height() * 3 / 4);
            const QWidget* drawing = child->renderPane()->viewWidget();
            EXPECT_TRUE(drawing->isVisible());
            EXPECT_GE(drawing->width(), whole.width() * 2 / 3);
            EXPECT_GE(drawing->height(), whole.height() / 2);
            // A title bar below and right of the one before; its own title bar in view above the next.
            const int titleBar = child->contentsMargins().top();
            EXPECT_GE(titleBar, 16);
            if (i > 0) {
                EXPECT_EQ(child->x() - order[i - 1]->x(), titleBar);
                EXPECT_EQ(child->y() - order[i - 1]->y(), titleBar);
            }
            EXPECT_EQ(windowAt(area, child->pos() + QPoint(child->width() / 2, titleBar / 2)), child);
        }
        // The window in front shows its whole drawing.
        const QWidget* drawing = front->renderPane()->viewWidget();
        EXPECT_EQ(windowAt(area, drawing->mapTo(area->viewport(), drawing->rect().center())), front);
        EXPECT_EQ(windowAt(area, drawing->mapTo(area->viewport(), drawing->rect().bottomRight())), front);
        app.reset();
    }
}

// Full screen shows every window bare, also one brought to the front while it lasts (Ctrl+Tab in a
// panel); F12 gives every window its title bar and frame back, the one in front when full screen
// began too: 平铺 shows each window with its title bar, and after 层叠 each window brought to the
// front from the 窗口 menu shows its own title bar above its drawing.
TEST_F(ShellTest, EveryWindowHasItsTitleBarAgainAfterFullScreen)
{
    start();
    frame().leaveFullScreen();
    frame().resize(1400, 900);
    {
        qmtest::StdoutCapture out;
        ASSERT_NE(openShape("a.sply"), nullptr);
        ASSERT_NE(openShape("b.sply"), nullptr);
    }
    QApplication::processEvents();
    const std::vector<CChildFrame*> children = frame().childFrames();
    ASSERT_EQ(children.size(), 3u);
    CChildFrame* first = frame().activeChild();
    ASSERT_EQ(first->title(), dir.file("b.sply"));
    QTest::keyClick(first->renderPane()->viewWidget(), Qt::Key_F12);
    ASSERT_TRUE(frame().isFullScreen());
    // Ctrl+Tab in the panel of the window in front brings the one in front before it.
    QTest::keyClick(view2D(first)->polygonDialog(), Qt::Key_Tab, Qt::ControlModifier);
    QApplication::processEvents();
    CChildFrame* second = frame().activeChild();
    ASSERT_NE(second, first);
    ASSERT_TRUE(frame().isFullScreen());
    for (CChildFrame* child : children) {
        SCOPED_TRACE(child->title());
        EXPECT_TRUE(child->windowFlags().testFlag(Qt::FramelessWindowHint));
    }
    EXPECT_TRUE(second->isMaximized());
    EXPECT_EQ(second->contentsMargins().top(), 0);  // no title bar over the drawing

    QTest::keyClick(second->renderPane()->viewWidget(), Qt::Key_F12);
    ASSERT_FALSE(frame().isFullScreen());
    QApplication::processEvents();
    EXPECT_EQ(frame().activeChild(), second);
    EXPECT_TRUE(second->isMaximized());
    for (CChildFrame* child : children) {
        SCOPED_TRACE(child->title());
        EXPECT_FALSE(child->windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    QMenu* menu = windowMenu();
    ASSERT_NE(menu, nullptr);
    QMdiArea* area = frame().mdiArea();
    const int titleBarHeight = CChildFrame::cascadeStep(*first);
    platform::findCommandAction(menu, res::ID_WINDOW_TILE_HORZ)->trigger();
    QApplication::processEvents();
    for (CChildFrame* child : children) {
        SCOPED_TRACE(std::string("tiled: ") + child->title());
        EXPECT_FALSE(child->isMaximized());
        EXPECT_EQ(child->contentsMargins().top(), titleBarHeight);
        EXPECT_EQ(windowAt(area, child->pos() + QPoint(child->width() / 2, titleBarHeight / 2)), child);
    }

    platform::findCommandAction(menu, res::ID_WINDOW_CASCADE)->trigger();
    QApplication::processEvents();
    for (size_t i = 0; i < children.size(); ++i) {
        CChildFrame* child = children[i];
        SCOPED_TRACE(std::string("cascaded, brought to the front: ") + child->title());
        windowEntries(menu);  // the menu as it opens lists the windows
        QAction* entry = platform::findCommandAction(menu, 0xFF00 + static_cast<int>(i));
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        QApplication::processEvents();
        ASSERT_EQ(frame().activeChild(), child);
        EXPECT_EQ(child->contentsMargins().top(), titleBarHeight);
        EXPECT_EQ(windowAt(area, child->pos() + QPoint(child->width() / 2, titleBarHeight / 2)), child);
        // The drawing begins below the window's own title bar.
        const QWidget* drawing = child->renderPane()->viewWidget();
        EXPECT_EQ(drawing->mapTo(area->viewport(), QPoint(0, 0)).y(), child->y() + titleBarHeight);
    }
}

// 文件 ▸ 另存为 in a 3D window: "Cancel" to "Overwrite original model?" writes nothing and the
// window keeps its file; OK writes the mesh, and from then on the document stands for the new
// file: the window's title, the main window's, the 窗口 menu and the recent-file list name it,
// the mesh holds it, the next 另存为 proposes it and File Open starts in its folder.
TEST_F(ShellTest, SaveAsInA3DWindowNamesTheNewFile)
{
    start();
    frame().leaveFullScreen();
    const std::string mesh = file("model.off");  // a tetrahedron
    {
        qmtest::StdoutCapture out;
        ASSERT_NE(app->openDocumentRouted(mesh), nullptr);
    }
    auto* doc = dynamic_cast<CMosk_3Ddoc*>(frame().activeChild()->frameDocument());
    ASSERT_NE(doc, nullptr);
    QAction* saveAs = nullptr;
    for (QAction* a : frame().menuBar()->actions())
        if (QAction* item = a->menu() ? platform::findCommandAction(a->menu(), res::ID_FILE_SAVE_AS) : nullptr)
            saveAs = item;
    ASSERT_NE(saveAs, nullptr);
    EXPECT_EQ(saveAs->text(), QStringLiteral("另存为(&A)..."));
    std::filesystem::create_directories(dir.file("out"));
    const std::string saved = dir.file("out/nef_out.obj");
    qmtest::writeFile(saved, "old contents\n");
    const std::vector<std::string> recentBefore = app->recentFiles().entries();
    ASSERT_EQ(recentBefore.front(), mesh);
    auto namesOf = [this, doc](const std::string& path, const std::string& title) {
        SCOPED_TRACE(path);
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_EQ(doc->m_meshPath, path);
        EXPECT_EQ(childTitles(), (std::vector<std::string>{"Mosk:Falvane", path}));
        EXPECT_EQ(frame().activeChild()->windowTitle().toStdString(), path);
        EXPECT_EQ(frame().windowTitle().toStdString(), "Falvane@2013 - [" + path + "]");
        EXPECT_EQ(windowEntries(windowMenu()),
                  (std::vector<std::pair<std::string, bool>>{{"&1 Mosk:Falvane", false}, {"&2 " + path, true}}));
    };

    // Cancel: nothing written, nothing renamed.
    messages.okCancelAnswer = platform::kCancel;
    dialogs.fileAnswers = {saved};
    {
        qmtest::StdoutCapture out;
        saveAs->trigger();
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::OkCancel);
    EXPECT_EQ(messages.messages[0].text, "Overwrite original model?");
    EXPECT_EQ(qmtest::readFile(saved), "old contents\n");
    namesOf(mesh, "model.off");
    EXPECT_EQ(app->recentFiles().entries(), recentBefore);

    // OK: written, and named everywhere.
    messages.okCancelAnswer = platform::kOk;
    dialogs.fileAnswers = {saved};
    {
        qmtest::StdoutCapture out;
        saveAs->trigger();
    }
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].text, "Overwrite original model?");
    EXPECT_EQ(qmtest::readFile(saved), "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n");
    namesOf(saved, "nef_out.obj");
    ASSERT_NE(doc->m_pMesh, nullptr);
    EXPECT_EQ(doc->m_pMesh->m_name, saved);
    ASSERT_GE(app->recentFiles().entries().size(), 2u);
    EXPECT_EQ(app->recentFiles().entries()[0], saved);
    EXPECT_EQ(app->recentFiles().entries()[1], mesh);

    // The next 另存为 proposes the new file; File Open starts in its folder.
    dialogs.fileAnswers = {std::nullopt};
    saveAs->trigger();
    ASSERT_EQ(dialogs.fileRequests.size(), 3u);
    EXPECT_EQ(dialogs.fileRequests[0].initialName, mesh);
    EXPECT_EQ(dialogs.fileRequests[2].initialName, saved);
    dialogs.fileAnswers = {std::nullopt};
    EXPECT_TRUE(frame().executeCommand(res::ID_FILE_OPEN));
    ASSERT_EQ(dialogs.fileRequests.size(), 4u);
    EXPECT_EQ(dialogs.fileRequests[3].startFolder, dir.file("out"));
    EXPECT_EQ(messages.messages.size(), 2u);
}

namespace {
// The override cursor at each step of a close, from the first to the freeing of the window.
std::vector<std::string> g_closeSteps;
void closeStep(const std::string& step)
{
    g_closeSteps.push_back(step + " " + std::to_string(overrideShape()));
}
void windowFreed()
{
    closeStep("window freed");
}

// A 2D document that tells each step of its close: asked whether it may close (its check for
// unsaved changes, the question), closed, freed.
class CloseStepsDoc final : public CMosk_2Ddoc {
public:
    ~CloseStepsDoc() override { closeStep("document freed"); }
    bool SaveModified() override
    {
        closeStep("asked");
        const bool mayClose = CMosk_2Ddoc::SaveModified();
        closeStep("answered");
        return mayClose;
    }
    bool IsModified() const override
    {
        closeStep("checked");
        return CMosk_2Ddoc::IsModified();
    }
    void OnCloseDocument() override
    {
        closeStep("closing");
        CMosk_2Ddoc::OnCloseDocument();
    }
};

// Each box, with the cursor it is shown with, among the steps; the answers come from `answers`.
class CloseStepBoxes final : public platform::MessageSink {
public:
    explicit CloseStepBoxes(platform::MessageSink& answers)
        : m_answers(answers), m_previous(platform::setMessageSink(this))
    {
    }
    ~CloseStepBoxes() override { platform::setMessageSink(m_previous); }
    int show(platform::MessageKind kind, const std::string& title, const std::string& text) override
    {
        closeStep("box");
        return m_answers.show(kind, title, text);
    }

private:
    platform::MessageSink& m_answers;
    platform::MessageSink* m_previous;
};

// Tells the steps of the main window's end: hidden (off the screen), then freed.
class MainWindowEnd final : public QObject {
public:
    explicit MainWindowEnd(QWidget& frame)
    {
        frame.installEventFilter(this);
        QObject::connect(&frame, &QObject::destroyed, this, [] { closeStep("main window freed"); });
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            closeStep("main window hidden");
        return false;
    }
};

QAction* menuCommand(QMenuBar* bar, int id)
{
    for (QAction* a : bar->actions())
        if (QAction* item = a->menu() ? platform::findCommandAction(a->menu(), id) : nullptr)
            return item;
    return nullptr;
}
}  // namespace

// Closing a document's window or the program shows the wait cursor from the close's first step
// (asking the document whether it may close) to the freeing of the window: through the check for
// unsaved changes, after the question (shown with the usual cursor) and between the steps, while
// the document closes and is freed, and while its window is freed. The cursor is gone afterwards.
// 关闭 of the File menu, Ctrl+F4, the window's close box, 退出 and the main window's close box. An
// exit runs as in the program, from the event loop that it ends: the main window goes off the
// screen, the loop ends, the document's window is freed, then the main window with the
// application; the wait cursor lasts to the last of them.
TEST_F(ShellTest, AClosesWaitCursorLastsFromItsFirstStepToTheWindowsFreeing)
{
    struct Case {
        const char* name;
        std::function<void(CChildFrame*)> close;
        bool exits;
    };
    const std::vector<Case> cases = {
        {"关闭", [this](CChildFrame*) { menuCommand(frame().menuBar(), res::ID_FILE_CLOSE)->trigger(); }, false},
        {"Ctrl+F4", [](CChildFrame* c) { QTest::keyClick(c->renderPane()->viewWidget(), Qt::Key_F4, Qt::ControlModifier); },
         false},
        {"the window's close box", [](CChildFrame* c) { c->close(); }, false},
        {"退出", [this](CChildFrame*) { menuCommand(frame().menuBar(), res::ID_APP_EXIT)->trigger(); }, true},
        {"the main window's close box", [this](CChildFrame*) { frame().close(); }, true},
    };
    const std::string w = std::to_string(kWait);
    const ReleaseFreeMemoryFn previousRelease = setReleaseFreeMemoryFn(&windowFreed);
    for (const bool modified : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (modified ? ", modified" : ", unchanged"));
            start();
            frame().leaveFullScreen();
            // The 2D documents tell their steps; the one of the start-up goes first.
            app->template2D()->closeAllDocuments();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app->m_template2D = std::make_unique<platform::DocTemplate>(
                res::IDR_Mosk_2DTYPE, [] { return std::make_unique<CloseStepsDoc>(); },
                [this](platform::DocTemplate& t, platform::Document& d, const std::string& path) -> platform::DocFrame* {
                    return frame().createChildFrame(t, d, path);
                });
            auto* doc = dynamic_cast<CloseStepsDoc*>(openShape());
            ASSERT_NE(doc, nullptr);
            QApplication::processEvents();
            CChildFrame* child = frame().activeChild();
            ASSERT_EQ(child->frameDocument(), doc);
            if (modified) {
                auto* drawn = new CPolygon();
                drawn->m_pts = {new Point2D(0.0, 10.0), new Point2D(10.0, 10.0)};
                drawn->update(true);
                doc->lines()->addLine(drawn, true);
            }
            messages.saveAnswer = platform::kNo;
            g_closeSteps.clear();
            if (!c.exits) {
                CloseStepBoxes boxes(messages);
                c.close(child);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                CloseStepBoxes boxes(messages);
                MainWindowEnd end(frame());
                QTimer giveUp;  // an exit that ends no loop fails the case instead of hanging
                giveUp.setSingleShot(true);
                QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
                giveUp.start(60000);
                QTimer::singleShot(0, &frame(), [&c, child] { c.close(child); });
                EXPECT_EQ(QApplication::exec(), 0);
                giveUp.stop();
                EXPECT_TRUE(app->template2D()->documents().empty());
                EXPECT_TRUE(frame().childFrames().empty());
                app->ExitInstance(0);
                app.reset();
            }
            std::vector<std::string> expected = {"asked " + w, "checked " + w};
            if (modified)
                expected.push_back("box -1");
            for (const char* step : {"answered", "closing", "document freed"})
                expected.push_back(std::string(step) + " " + w);
            if (c.exits)
                expected.push_back("main window hidden " + w);
            expected.push_back("window freed " + w);
            if (c.exits)
                expected.push_back("main window freed " + w);
            EXPECT_EQ(g_closeSteps, expected);
            EXPECT_EQ(overrideShape(), -1);
            if (app) {
                EXPECT_TRUE(app->template2D()->documents().empty());
                EXPECT_TRUE(frame().childFrames().empty());
                app.reset();
            }
        }
    }
    setReleaseFreeMemoryFn(previousRelease);
}

// An exit that does not come to its end leaves no wait cursor behind: one refused at the question
// (Cancel: the main window stays, with its windows), and one whose event loop goes on all the same
// (a loop that the exit does not end): the usual cursor is back before the application goes.
TEST_F(ShellTest, AnExitThatEndsNothingLeavesNoWaitCursor)
{
    struct Case {
        const char* name;
        int answer;
    };
    const Case cases[] = {{"Cancel", platform::kCancel}, {"the event loop goes on", platform::kNo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        frame().leaveFullScreen();
        ASSERT_NE(openAndDeleteTheLine(*app, dir.file("shape.sply")), nullptr);
        messages.saveAnswer = c.answer;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [this, &loop] {
            menuCommand(frame().menuBar(), res::ID_APP_EXIT)->trigger();
            QTimer::singleShot(50, &loop, &QEventLoop::quit);
        });
        loop.exec();
        EXPECT_EQ(overrideShape(), -1);
        ASSERT_TRUE(app);
        EXPECT_EQ(frame().childFrames().size(), c.answer == platform::kCancel ? 2u : 0u);
        EXPECT_EQ(frame().isVisible(), c.answer == platform::kCancel);
        app.reset();
        EXPECT_EQ(overrideShape(), -1);
    }
}

namespace {
// Counts the paints of a widget.
class PaintCount final : public QObject {
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};
}  // namespace

// A 2D view that gets the focus back (a menu closes over it, as before File Close) sets its status
// texts again, which the status bar shows already: its drawing is not painted at once then (a large
// one took seconds before the command chosen in the menu began), but in its turn.
TEST_F(ShellTest, AViewGettingTheFocusBackDoesNotPaintItsDrawingAtOnce)
{
    start();
    frame().leaveFullScreen();
    ASSERT_NE(openShape(), nullptr);
    QWidget* view = frame().activeChild()->renderPane()->viewWidget();
    view->setFocus();
    QApplication::processEvents();
    const std::vector<std::string> texts = [this] {
        std::vector<std::string> t;
        for (int i = 0; i < 9; ++i)
            t.push_back(frame().m_wndStatusBar->paneText(i));
        return t;
    }();
    PaintCount count(view);
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(view, &back);
    EXPECT_EQ(count.paints, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(frame().m_wndStatusBar->paneText(i), texts[static_cast<size_t>(i)]) << i;
    QApplication::processEvents();
    EXPECT_EQ(count.paints, 1);
}

// The main window names the active document whatever the window area does to its windows:
// started on a file, F12, two more files; 平铺, maximised again, 层叠, and the restore of the
// window itself.
TEST_F(ShellTest, TheMainWindowNamesTheActiveDocumentAfterTileAndCascade)
{
    const std::string first = dir.file("first.sply");
    qmtest::writeFile(first, kOneLineSply);
    start({first});
    QTest::keyClick(frame().activeChild()->renderPane()->viewWidget(), Qt::Key_F12);
    ASSERT_FALSE(frame().isFullScreen());
    ASSERT_NE(openShape("a.sply"), nullptr);
    ASSERT_NE(openShape("b.sply"), nullptr);
    QApplication::processEvents();
    const std::string named = "Falvane@2013 - [" + dir.file("b.sply") + "]";
    ASSERT_EQ(frame().windowTitle().toStdString(), named);
    QMenu* menu = windowMenu();
    ASSERT_NE(menu, nullptr);
    const struct {
        const char* name;
        std::function<void()> step;
    } steps[] = {
        {"平铺", [menu] { platform::findCommandAction(menu, res::ID_WINDOW_TILE_HORZ)->trigger(); }},
        {"maximised", [this] { frame().activeChild()->showMaximized(); }},
        {"层叠", [menu] { platform::findCommandAction(menu, res::ID_WINDOW_CASCADE)->trigger(); }},
        {"maximised, then restored", [this] {
             frame().activeChild()->showMaximized();
             frame().activeChild()->showNormal();
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.step();
        QApplication::processEvents();
        EXPECT_EQ(frame().activeChild()->title(), dir.file("b.sply"));
        EXPECT_EQ(frame().windowTitle().toStdString(), named);
    }
}

// 层叠 in window areas from smaller than a cascaded window to large, with one to twelve windows,
// one of them minimised: every other window restored at the same size (three quarters of the
// area, no less than 480 x 360, no more than the area) and whole in the area, each a title bar
// below and right of the one before until the area has no room and the cascade starts again at
// the top left; the active window last and in front with its title bar in view; the minimised
// one left as it was.
TEST_F(ShellTest, CascadeKeepsEveryWindowInAreasOfAnySize)
{
    const QSize frames[] = {QSize(520, 420), QSize(900, 700), QSize(1400, 900), QSize(2400, 1500)};
    for (const int count : {1, 3, 12}) {
        start();
        frame().leaveFullScreen();
        {
            qmtest::StdoutCapture out;
            for (int i = 1; i < count; ++i)
                ASSERT_NE(openShape("s" + std::to_string(i) + ".sply"), nullptr);
        }
        QMdiArea* area = frame().mdiArea();
        QMdiSubWindow* minimised = nullptr;
        QRect minimisedPlace;
        if (count > 2) {
            // Its own minimise button, on a window of the cascade (not the active one).
            EXPECT_TRUE(frame().executeCommand(res::ID_WINDOW_CASCADE));
            minimised = area->subWindowList(QMdiArea::CreationOrder)[1];
            ASSERT_NE(minimised, area->currentSubWindow());
            minimised->showMinimized();
            QApplication::processEvents();
            ASSERT_TRUE(minimised->isMinimized());
        }
        for (const QSize& size : frames) {
            SCOPED_TRACE(std::to_string(count) + " windows, frame " + std::to_string(size.width()) + " x " +
                         std::to_string(size.height()));
            frame().resize(size);
            QApplication::processEvents();
            if (minimised)
                minimisedPlace = minimised->geometry();
            // The active window; the minimised one, when its button made it the active one, stays so.
            CChildFrame* active = frame().activeChild();
            ASSERT_NE(active, nullptr);
            EXPECT_TRUE(frame().executeCommand(res::ID_WINDOW_CASCADE));
            QApplication::processEvents();

            const QRect whole = area->viewport()->rect();
            const QSize expected = QSize(whole.width() * 3 / 4, whole.height() * 3 / 4).expandedTo(QSize(480, 360)).boundedTo(whole.size());
            std::vector<QMdiSubWindow*> cascaded;
            for (QMdiSubWindow* w : area->subWindowList(QMdiArea::ActivationHistoryOrder))
                if (w != minimised)
                    cascaded.push_back(w);
            ASSERT_EQ(cascaded.size(), static_cast<size_t>(minimised ? count - 1 : count));
            EXPECT_EQ(frame().activeChild(), active);
            QMdiSubWindow* front = cascaded.back();
            if (active != minimised) {
                EXPECT_EQ(front, active);
            }
            for (size_t i = 0; i < cascaded.size(); ++i) {
                QMdiSubWindow* w = cascaded[i];
                SCOPED_TRACE(i);
                EXPECT_FALSE(w->isMaximized());
                EXPECT_FALSE(w->isMinimized());
                EXPECT_EQ(w->size(), expected);
                EXPECT_TRUE(whole.contains(w->geometry())) << w->x() << "," << w->y();
                EXPECT_EQ(w->x(), w->y());
                if (i == 0) {
                    EXPECT_EQ(w->pos(), QPoint(0, 0));
                } else if (w->x() != 0) {
                    EXPECT_EQ(w->x() - cascaded[i - 1]->x(), w->contentsMargins().top());
                } else {
                    // Started again: the next step would have left the area.
                    const int step = cascaded[i - 1]->contentsMargins().top();
                    const QRect last = cascaded[i - 1]->geometry();
                    EXPECT_TRUE(last.right() + step > whole.right() || last.bottom() + step > whole.bottom());
                }
            }
            const int titleBar = front->contentsMargins().top();
            EXPECT_EQ(windowAt(area, front->pos() + QPoint(front->width() / 2, titleBar / 2)), front);
            EXPECT_EQ(windowAt(area, front->geometry().center()), front);
            if (minimised) {
                EXPECT_TRUE(minimised->isMinimized());
                EXPECT_EQ(minimised->geometry(), minimisedPlace);
            }
        }
        app.reset();
    }
}

// Full screen is left by F12 only while a window remains: closing the window in front (Ctrl+F4
// in its drawing or in its panel, a 2D or a 3D one, over a 2D or a 3D one) brings the next one to
// the front bare and maximised, still in full screen; closing the last window leaves full screen,
// so that the menus show. Closing the main window leaves it as well.
TEST_F(ShellTest, ClosingADocumentKeepsFullScreenWhileAWindowRemains)
{
    struct Case {
        const char* name;
        const char* behind;  // opened first over the start-up document (none: the start-up one)
        const char* front;   // the window closed first
        bool keyInPanel;
    } cases[] = {
        {"2D over the start-up document, Ctrl+F4 in the drawing", nullptr, "front.sply", false},
        {"2D over the start-up document, Ctrl+F4 in its panel", nullptr, "front.sply", true},
        {"3D over the start-up document", nullptr, "front.obj", false},
        {"2D over a 3D document", "behind.off", "front.sply", false},
    };
    auto flush = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    auto closeFront = [&](bool keyInPanel) {
        CChildFrame* child = frame().activeChild();
        ASSERT_NE(child, nullptr);
        CMosk_2Dview* view = view2D(child);
        QWidget* target = keyInPanel && view ? static_cast<QWidget*>(view->polygonDialog())
                                             : child->renderPane()->viewWidget();
        ASSERT_NE(target, nullptr);
        qmtest::StdoutCapture out;
        QTest::keyClick(target, Qt::Key_F4, Qt::ControlModifier);
        flush();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        std::string behindTitle = "Mosk:Falvane";
        {
            qmtest::StdoutCapture out;
            if (c.behind) {
                app->template2D()->closeAllDocuments();
                behindTitle = file(c.behind);
                ASSERT_NE(app->openDocumentRouted(behindTitle), nullptr);
            }
            ASSERT_NE(app->openDocumentRouted(file(c.front)), nullptr);
        }
        flush();
        if (!frame().isFullScreen())
            frame().enterFullScreen();  // a 3D window opened alone
        ASSERT_TRUE(frame().isFullScreen());
        ASSERT_EQ(frame().childFrames().size(), 2u);
        ASSERT_EQ(frame().activeChild()->title(), dir.file(c.front));

        closeFront(c.keyInPanel);
        ASSERT_EQ(childTitles(), std::vector<std::string>{behindTitle});
        EXPECT_TRUE(frame().isFullScreen());
        EXPECT_FALSE(frame().menuBar()->isVisible());
        EXPECT_FALSE(frame().m_wndToolBar->isVisible());
        CChildFrame* remaining = frame().activeChild();
        ASSERT_NE(remaining, nullptr);
        EXPECT_TRUE(remaining->isMaximized());
        EXPECT_TRUE(remaining->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(remaining->contentsMargins().top(), 0);  // no title bar over the drawing

        // The last window: full screen ends, with the menus and bars as they were before it.
        closeFront(false);
        EXPECT_TRUE(frame().childFrames().empty());
        EXPECT_FALSE(frame().isFullScreen());
        EXPECT_TRUE(frame().menuBar()->isVisible());
        EXPECT_TRUE(frame().m_wndToolBar->isVisible());
        EXPECT_EQ(frame().currentMenuId(), res::IDR_MAINFRAME);
        app.reset();
    }

    // Closing the main window in full screen closes every document and leaves full screen.
    start();
    ASSERT_NE(openShape("a.sply"), nullptr);
    flush();
    ASSERT_TRUE(frame().isFullScreen());
    frame().close();
    EXPECT_TRUE(app->template2D()->documents().empty());
    EXPECT_FALSE(frame().isFullScreen());
}


namespace {

// True when some pixel within `radius` of `p` differs from the white background.
bool drawnNear(const QImage& image, QPoint p, int radius = 3)
{
    for (int y = p.y() - radius; y <= p.y() + radius; ++y)
        for (int x = p.x() - radius; x <= p.x() + radius; ++x)
            if (image.rect().contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

}  // namespace

// Every tool of the panel's "Manage Lines" row (read from the panel's template, from "Polygon" to
// "Move V"), chosen in a new empty document (文件 ▸ 新建) by a click on its button: a click, a
// drag and a click in the drawing leave on the screen and in the document what the tool makes.
// The panel opens in "Pick" and shows no drawing tool ticked, so that none is promised that the
// clicks would not draw with; the tool chosen is the one ticked.
TEST_F(ShellTest, EachToolDrawsWhereItIsClickedInANewDocument)
{
    std::vector<platform::ControlTemplate> tools;
    {
        bool inRow = false;
        for (const platform::ControlTemplate& c : res::makePolygonRegionTemplate().controls) {
            inRow = inRow || c.caption == "Polygon";
            if (inRow && (c.kind == platform::ControlKind::RadioButton || c.kind == platform::ControlKind::PushButton))
                tools.push_back(c);
            if (c.caption == "Move V")
                break;
        }
    }
    std::vector<std::string> captions;
    for (const platform::ControlTemplate& t : tools)
        captions.push_back(t.caption);
    ASSERT_EQ(captions, (std::vector<std::string>{"Polygon", "draw curve", "■ ", "●", "Pick", "Move V"}));
    const std::vector<int> radios = {1070, 1071, 1072, 1073};

    // The gestures: a click at a, a drag from b to c, a click at d (client pixels of the view).
    const QPoint a(100, 100), b(150, 110), c(210, 170), d(120, 190);
    // What each tool leaves: the edit mode, the outline being drawn (screen points), the lines
    // added (screen points of the first), and the places that must show a mark.
    struct Expect {
        int mode;
        std::vector<QPoint> drawing;
        int lines;
        std::vector<QPointF> firstLine;  // the first vertices of the line added
        std::vector<QPoint> marked;
    };
    const std::map<std::string, Expect> expected = {
        {"Polygon", {2, {a, c, d}, 0, {}, {a, c, d, (a + c) / 2, (c + d) / 2}}},
        {"draw curve", {3, {a, c, d}, 0, {}, {a, c, d}}},
        {"■ ", {4, {}, 1, {b, QPoint(c.x(), b.y()), c, QPoint(b.x(), c.y())}, {b, c, QPoint(c.x(), b.y())}}},
        // The ellipse inscribed in the dragged box: 60 sides, the first vertex at its right end.
        {"●", {5, {}, 1, {QPointF(210, 140)}, {QPoint(210, 140), QPoint(180, 110), QPoint(180, 170)}}},
        {"Pick", {6, {}, 0, {}, {}}},
        {"Move V", {7, {}, 0, {}, {}}},
    };

    start();
    for (const platform::ControlTemplate& tool : tools) {
        SCOPED_TRACE(tool.caption);
        const Expect& e = expected.at(tool.caption);
        {
            qmtest::StdoutCapture out;
            ASSERT_TRUE(frame().executeCommand(res::ID_FILE_NEW));
        }
        QApplication::processEvents();
        CMosk_2Dview* view = view2D(frame().activeChild());
        ASSERT_NE(view, nullptr);
        CMosk_2Ddoc* doc = view->document();
        ASSERT_EQ(doc->lines()->getLineNum(), 0);
        CDLG_2DSpline_Setting* panel = view->polygonDialog();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
        for (int id : radios)
            EXPECT_FALSE(qobject_cast<QAbstractButton*>(panel->item(id))->isChecked()) << id;

        clickItem(panel, tool.id);
        QApplication::processEvents();
        ASSERT_EQ(view->m_editMode, e.mode);
        for (int id : radios)
            EXPECT_EQ(qobject_cast<QAbstractButton*>(panel->item(id))->isChecked(), id == tool.id) << id;

        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, a);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, b);
        QTest::mouseMove(view, (b + c) / 2);
        QTest::mouseMove(view, c);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, c);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, d);
        QApplication::processEvents();

        std::vector<QPoint> drawn;
        if (const CPolygon* outline = doc->drawing())
            for (const Point2D* p : outline->m_pts) {
                const QPointF s = view->worldToScreen(p->x, p->y);
                drawn.push_back(s.toPoint());
            }
        EXPECT_EQ(drawn, e.drawing);
        ASSERT_EQ(doc->lines()->getLineNum(), e.lines);
        if (e.lines > 0) {
            const CPolygon& line = *doc->lines()->getLine(0);
            EXPECT_TRUE(line.closed());
            EXPECT_EQ(line.getVertexNum(), tool.caption == "●" ? 60 : 4);
            for (size_t k = 0; k < e.firstLine.size(); ++k) {
                const QPointF s = view->worldToScreen(line.m_pts[k]->x, line.m_pts[k]->y);
                EXPECT_NEAR(s.x(), e.firstLine[k].x(), 1e-6) << "vertex " << k;
                EXPECT_NEAR(s.y(), e.firstLine[k].y(), 1e-6) << "vertex " << k;
            }
        }

        QImage image(view->size(), QImage::Format_ARGB32);
        {
            QPainter painter(&image);
            view->render(painter);
        }
        for (const QPoint& p : e.marked)
            EXPECT_TRUE(drawnNear(image, p)) << "nothing drawn at " << p.x() << ", " << p.y();
        if (e.marked.empty()) {  // the tools that draw nothing leave the drawing blank
            for (const QPoint& p : {a, b, c, d, (b + c) / 2})
                EXPECT_FALSE(drawnNear(image, p)) << "drawn at " << p.x() << ", " << p.y();
        }
    }

    // Select all (Ctrl+A) and "Invert" end the outline and go back to "Pick", "boundary" goes back
    // to "Pick" and "move slc" takes the mouse for the slices: the tool buttons show no drawing
    // tool ticked any more.
    struct Leave {
        const char* name;
        int panelButton;  // 0: Ctrl+A in the drawing
        int mode;
        bool outlineEnded;
    } leaves[] = {{"Ctrl+A", 0, CMosk_2Dview::kModePick, true},
                  {"Invert", 1506, CMosk_2Dview::kModePick, true},
                  {"boundary", 1502, CMosk_2Dview::kModePick, false},
                  {"move slc", 1657, CMosk_2Dview::kModeMoveSlice, false}};
    for (const Leave& l : leaves) {
        SCOPED_TRACE(l.name);
        CMosk_2Dview* view = view2D(frame().activeChild());
        CDLG_2DSpline_Setting* panel = view->polygonDialog();
        clickItem(panel, 1070);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, d);
        ASSERT_TRUE(qobject_cast<QAbstractButton*>(panel->item(1070))->isChecked());
        if (l.panelButton)
            clickItem(panel, l.panelButton);
        else
            QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(view->m_editMode, l.mode);
        if (l.outlineEnded) {
            EXPECT_EQ(view->document()->drawing(), nullptr);
        }
        for (int id : radios)
            EXPECT_FALSE(qobject_cast<QAbstractButton*>(panel->item(id))->isChecked()) << id;
    }
}

// Every command that sets the view's edit mode (the panel's tools, selection, synthesis and slice
// commands, the view's tool keys and its warp pairs), given while a drawing tool is ticked: the
// tool buttons then tick the tool of the mode set and no other (none for the modes that draw
// nothing), and a drag in the drawing does the work of the tool ticked: a vertex added to the
// outline for "Polygon" and "draw curve", a line for "■ " and "●", nothing drawn when none is.
TEST_F(ShellTest, TheToolTicksFollowEveryCommandThatSetsTheViewsMode)
{
    using V = CMosk_2Dview;
    using Command = std::function<void(V*, CDLG_2DSpline_Setting*)>;
    const std::map<int, int> tickOfMode = {
        {V::kModePolygon, 1070}, {V::kModeDrawCurve, 1071}, {V::kModeRectangle, 1072}, {V::kModeEllipse, 1073}};
    const std::map<int, int> modeOfTick = {
        {1070, V::kModePolygon}, {1071, V::kModeDrawCurve}, {1072, V::kModeRectangle}, {1073, V::kModeEllipse}};
    auto buttons = [](std::vector<int> ids) -> Command {
        return [ids](V*, CDLG_2DSpline_Setting* panel) {
            for (int id : ids)
                clickItem(panel, id);
        };
    };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) -> Command {
        return [k, mods](V* view, CDLG_2DSpline_Setting*) { QTest::keyClick(view, k, mods); };
    };
    const std::string pairs = dir.file("pairs.wcp");
    qmtest::writeFile(pairs, "Warp Control Points Pairs\nSource 1\n3 4\nDestination 1\n5 6\n");
    const Command loadWarpPairs = [this, pairs](V* view, CDLG_2DSpline_Setting*) {
        dialogs.fileAnswers = {pairs};
        EXPECT_TRUE(view->runCommand(32951));  // "Load Warp Control Point Pairs"
    };

    struct Case {
        std::string name;
        int tool;  // the drawing tool ticked before the command
        Command command;
        int mode;
        bool image = false;  // in a document of an image, not of the bar shape
    };
    std::vector<Case> cases;
    for (int tool : {1070, 1071, 1072, 1073}) {
        cases.push_back({"Init synthesis", tool, buttons({1284}), V::kModeSynthesis});
        cases.push_back({"put", tool, buttons({1520}), V::kModePut});
        cases.push_back({"put, put", tool, buttons({1520, 1520}), V::kModeSynthesis});
        cases.push_back({"onCurve, put, put", tool, buttons({1525, 1520, 1520}), V::kModeDrawCurve});
    }
    const std::vector<Case> others = {
        {"Polygon", 1072, buttons({1070}), V::kModePolygon},
        {"draw curve", 1070, buttons({1071}), V::kModeDrawCurve},
        {"■ ", 1073, buttons({1072}), V::kModeRectangle},
        {"●", 1071, buttons({1073}), V::kModeEllipse},
        {"Pick", 1070, buttons({1074}), V::kModePick},
        {"Move V", 1071, buttons({1075}), V::kModeMoveVertex},
        {"All", 1072, buttons({1086}), V::kModePick},
        {"Invert", 1073, buttons({1506}), V::kModePick},
        {"boundary", 1071, buttons({1502}), V::kModePick},
        {"edit holes, nothing selected", 1070, buttons({1518}), V::kModePolygon},
        {"move slc", 1071, buttons({1657}), V::kModeMoveSlice},
        {"key 1", 1071, key(Qt::Key_1), V::kModePolygon},
        {"key 2", 1070, key(Qt::Key_2), V::kModeDrawCurve},
        {"key 3", 1073, key(Qt::Key_3), V::kModeRectangle},
        {"key 4", 1072, key(Qt::Key_4), V::kModeEllipse},
        {"key S", 1071, key(Qt::Key_S), V::kModePick},
        {"key M", 1070, key(Qt::Key_M), V::kModeMoveVertex},
        {"Ctrl+A", 1072, key(Qt::Key_A, Qt::ControlModifier), V::kModePick},
        {"Load Warp Control Point Pairs", 1070, loadWarpPairs, V::kModeWarp, true},
        {"Load Warp Control Point Pairs", 1073, loadWarpPairs, V::kModeWarp, true},
    };
    cases.insert(cases.end(), others.begin(), others.end());

    const std::string bar = qmtest::readFile(qmtest::dataPath("synth_bar_two_holes.sply"));
    ASSERT_FALSE(bar.empty());
    start();
    messages.saveAnswer = platform::kNo;  // closing: the lines the drags drew are not kept
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " after " + std::to_string(c.tool));
        std::string path;
        if (c.image) {
            path = qmtest::dataPath("images/gradient_30x40.png");
        } else {
            path = dir.file("shape" + std::to_string(++opened) + ".sply");
            qmtest::writeFile(path, bar);
        }
        ASSERT_NE(app->openDocumentRouted(path), nullptr);
        QApplication::processEvents();
        V* view = view2D(frame().activeChild());
        ASSERT_NE(view, nullptr);
        CDLG_2DSpline_Setting* panel = view->polygonDialog();
        ASSERT_NE(panel, nullptr);
        CMosk_2Ddoc* doc = view->document();
        if (!c.image) {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            clickItem(panel, 1284);  // "Init synthesis": a model for "put"
            ASSERT_TRUE(doc->lines()->hasSynthesis());
        }
        clickItem(panel, c.tool);
        ASSERT_EQ(view->m_editMode, modeOfTick.at(c.tool));
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            c.command(view, panel);
            QApplication::processEvents();
        }
        EXPECT_EQ(view->m_editMode, c.mode);
        std::set<int> ticked;
        for (const auto& [id, mode] : modeOfTick)
            if (qobject_cast<QAbstractButton*>(panel->item(id))->isChecked())
                ticked.insert(id);
        const auto tick = tickOfMode.find(c.mode);
        EXPECT_EQ(ticked, tick == tickOfMode.end() ? std::set<int>{} : std::set<int>{tick->second});

        // A drag in an empty corner of the drawing.
        const auto vertices = [doc] { return doc->drawing() ? doc->drawing()->getVertexNum() : 0; };
        const int verticesBefore = vertices(), linesBefore = doc->lines()->getLineNum();
        const QPoint from(view->width() - 60, view->height() - 60), to(view->width() - 20, view->height() - 20);
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
            QTest::mouseMove(view, (from + to) / 2);
            QTest::mouseMove(view, to);
            QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
            QApplication::processEvents();
        }
        const bool outlineTool = ticked.count(1070) || ticked.count(1071);
        const bool shapeTool = ticked.count(1072) || ticked.count(1073);
        EXPECT_EQ(vertices(), verticesBefore + (outlineTool ? 1 : 0));
        EXPECT_EQ(doc->lines()->getLineNum(), linesBefore + (shapeTool ? 1 : 0));

        const size_t children = frame().childFrames().size();
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            EXPECT_TRUE(frame().executeCommand(res::ID_FILE_CLOSE));
            QApplication::processEvents();
        }
        ASSERT_EQ(frame().childFrames().size(), children - 1);
        resetSynthesisGlobals();  // "onCurve" and the options Init synthesis set
        resetPanelGlobals();
    }
}
