// "save curve mesh" after a control point of the curve was dragged with the mouse in a real 3D
// window (OpenGL, Xvfb), with the bundled ladder laid as a ring along a loop on the bundled sheet
// and "real mesh" showing it: the curve is written as it stands, the walls only while they are
// those made along the curve as it stands and do not fold over themselves.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>

#include "curves/CurveGlobals.h"
#include "curves/CurveOutput.h"
#include "curves/ParamCurve.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/testing/Fakes.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "synthesis/Walls3D.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/CurveViewFixture.h"
#include "tests/curves/LadderOnSheet.h"
#include "tests/curves/LadderOnSheetGL.h"
#include "tests/mesh3d/GLViewTestUtil.h"
#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/synthesis/SynthesisTestUtil.h"

using namespace curvedlg;

namespace {

constexpr int kViewSize = 160;

using curvetest::sheetVertex;

// The bundled sheet in a real 3D window with its "3d curve" dialog, the bundled ladder initialised
// and linked, and the ladder laid as a ring along a round loop of twelve points ("close/open",
// "synth", "output"), shown bent along it ("synthing", "real mesh") with "set dragging" ticked.
class CurveMeshSave : public curvetest::LadderOnSheetGL {
protected:
    CurveMeshSave() : LadderOnSheetGL(kViewSize) {}
    void SetUp() override
    {
        LadderOnSheetGL::SetUp();
        if (!view)
            return;
        ASSERT_NO_FATAL_FAILURE(curvetest::openAndLinkLadder(ladder, samples));
        for (const auto& [x, y] : {std::pair{97.5, 0.0}, {82.5, 45.0}, {45.0, 82.5}, {0.0, 97.5}, {-45.0, 82.5},
                                   {-82.5, 45.0}, {-97.5, 0.0}, {-82.5, -45.0}, {-45.0, -82.5}, {0.0, -97.5},
                                   {45.0, -82.5}, {82.5, -45.0}}) {
            view->m_lastVertex = sheetVertex(x, y);
            qmtest::StdoutCapture out;
            mesh3DViewHooks().curveEditClick(*view, 10, 10);
        }
        for (int id : {IDC_CLOSE_OPEN, IDC_SYNTH, IDC_OUTPUT, IDC_SYNTHING, IDC_REAL_MESH, IDC_SET_DRAGGING})
            click(id);
        ASSERT_TRUE(g_paramCurve->m_closed && g_curveSynthing && g_realMesh);
        ASSERT_NE(g_paramCurve->m_curveMesh, nullptr);
        ASSERT_TRUE(messages.messages.empty()) << boxes();
        if (view->m_mode != kModePicking)
            view->runCommand(view3d::ID_PICKING);
        ASSERT_EQ(view->m_mode, kModePicking);
    }
    // A button of the dialog clicked with the mouse; what it wrote on the console.
    std::string click(int id) { return clickIn(doc, id); }
    // Where the sheet's point nearest to (x, y) shows in the window.
    QPointF windowPointOfSheet(double x, double y)
    {
        doc.m_pMesh->ensureIndexed();
        const Enriched_polyhedron::Point& p = doc.m_pMesh->m_vertexHandles.at(sheetVertex(x, y))->point();
        Vec3 w{};
        EXPECT_TRUE(view->projectPoint({p.x(), p.y(), p.z()}, w));
        return QPointF(std::round(w[0]), std::round(kViewSize - w[1]));
    }
    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* c = view->canvas();
        QMouseEvent e(type, p, c->mapToGlobal(p), button, buttons, Qt::ControlModifier);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        QApplication::sendEvent(c, &e);
    }
    // The loop's top point (at (0, 97.5)) dragged with left Ctrl held to the sheet's point nearest
    // to (x, y), in ten mouse steps, and the button released there.
    void dragTopPointTo(double x, double y) { dragTopPointFrom(0.0, 97.5, x, y); }
    // The same from where an earlier drag left it, the sheet's point nearest to (x0, y0).
    void dragTopPointFrom(double x0, double y0, double x, double y)
    {
        const QPointF from = windowPointOfSheet(x0, y0), to = windowPointOfSheet(x, y);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        ASSERT_EQ(view->m_lastCurvePoint, 3);
        constexpr int kSteps = 10;
        for (int k = 1; k <= kSteps; ++k)
            mouse(QEvent::MouseMove, from + (to - from) * (static_cast<double>(k) / kSteps), Qt::NoButton,
                  Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // "save curve mesh" answered with `p3c` and, when asked for, `obj`; the file dialogs it opened.
    std::vector<platform::FileDialogRequest> saveCurveMesh(const std::string& p3c, const std::string& obj,
                                                           std::string* console = nullptr)
    {
        dialogs.fileRequests.clear();
        dialogs.fileAnswers = {p3c, obj};
        const std::string said = click(IDC_SAVE_CURVE_MESH);
        if (console)
            *console = said;
        return dialogs.fileRequests;
    }
    // The curve as a ".p3c" file written now.
    std::string curveAsWritten()
    {
        const std::string path = dir.file("now.p3c");
        EXPECT_TRUE(g_paramCurve->writeP3c(path));
        return qmtest::readFile(path);
    }
    // The vertices of a mesh file.
    static std::unique_ptr<Enriched_polyhedron> readMesh(const std::string& path)
    {
        Enriched_polyhedron* mesh = nullptr;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        EXPECT_TRUE(LoadMesh(path, mesh, false, 1.0, false));
        return std::unique_ptr<Enriched_polyhedron>(mesh);
    }

    platform::testing::ScriptedDialogBackend dialogs;
    meshtest::RecordingStatusPanes panes;
};

// The heights of a mesh's vertices, to a hundredth.
std::set<long> heights(const Enriched_polyhedron& mesh)
{
    std::set<long> z;
    for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v)
        z.insert(std::lround(v->point().z() * 100.0));
    return z;
}

}  // namespace

// A drag of the loop's top point to the sheet's point nearest to (x, y), with the status bar's
// text at the release and the box of "save curve mesh" afterwards.
struct DragCase {
    const char* name;
    double x, y;
    const char* status;
    const char* box;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class CurveMeshSaveAfterDrag : public CurveMeshSave, public ::testing::WithParamInterface<DragCase> {};

// Dragged into a fold (the top point to the sheet's centre) or only a little (the top point 7.5
// units outward), the walls shown are the ring made along the loop before the drag, bent along the
// loop as the drag left it: the status bar says so at the release, and "save curve mesh" writes the
// curve as it stands and, instead of asking for a walls file, says in a box why none is written
// (both lengths, and the fold's place) and what to press.
TEST_P(CurveMeshSaveAfterDrag, TheCurveIsSavedAndTheWallsAreNot)
{
    if (!view)
        return;
    const DragCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(dragTopPointTo(c.x, c.y));
    EXPECT_EQ(panes.paneText(0), c.status);
    messages.messages.clear();
    const std::string p3c = dir.file("loop.p3c"), obj = dir.file("loop.obj");
    const auto asked = saveCurveMesh(p3c, obj);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].defaultExtension, "p3c");
    EXPECT_EQ(qmtest::readFile(p3c), curveAsWritten());
    EXPECT_FALSE(std::filesystem::exists(obj));
    ASSERT_EQ(messages.messages.size(), 1u) << boxes();
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    EXPECT_EQ(messages.messages[0].text, c.box);
}

INSTANTIATE_TEST_SUITE_P(Drags, CurveMeshSaveAfterDrag,
                         ::testing::Values(
                             DragCase{"IntoAFold", 0.0, 0.0,
                                      "The walls shown are bent along the changed curve: the walls were made along "
                                      "the curve when it was 600.781 units long, and it is now 705.106 units long. "
                                      "Press \"synth\", then \"output\", for walls along it.",
                                      "No walls file is written: the walls were made along the curve when it was "
                                      "600.781 units long, and it is now 705.106 units long; bent along it, they fold "
                                      "over themselves: at 83.2 units from its start the curve turns with a radius of "
                                      "10.1 units, and the slab reaches 47.4 units toward the inside of that turn. "
                                      "Press \"synth\", then \"output\", for walls along the curve as it stands."},
                             DragCase{"ALittleOutward", 0.0, 105.0,
                                      "The walls shown are bent along the changed curve: the walls were made along "
                                      "the curve when it was 600.781 units long, and it is now 606.463 units long. "
                                      "Press \"synth\", then \"output\", for walls along it.",
                                      "No walls file is written: the walls were made along the curve when it was "
                                      "600.781 units long, and it is now 606.463 units long. Press \"synth\", then "
                                      "\"output\", for walls along the curve as it stands."}),
                         [](const auto& info) { return std::string(info.param.name); });

// With "real mesh" off the mesh file holds the flat slab, even of a ring shown bent before: after a
// little drag, "real mesh" unticked, "save curve mesh" writes the curve and the ring lying flat.
// After "synth" and "output" along the dragged loop it writes the new flat slab, and with "real
// mesh" ticked again the walls along the loop as it stands. The console and the status bar say
// which was written.
TEST_F(CurveMeshSave, TheFlatSlabWhileRealMeshIsOffAndTheWallsAlongTheCurveAsItStands)
{
    if (!view)
        return;
    ASSERT_NO_FATAL_FAILURE(dragTopPointTo(0.0, 105.0));
    click(IDC_REAL_MESH);
    ASSERT_FALSE(g_realMesh);
    messages.messages.clear();
    std::string console;
    auto save = [&](const std::string& name) {
        const std::string p3c = dir.file(name + ".p3c"), obj = dir.file(name + ".obj");
        const auto asked = saveCurveMesh(p3c, obj, &console);
        EXPECT_TRUE(messages.messages.empty()) << boxes();
        EXPECT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked.back().defaultExtension, "obj");
        EXPECT_EQ(qmtest::readFile(p3c), curveAsWritten());
        return readMesh(obj);
    };

    const std::unique_ptr<Enriched_polyhedron> oldRing = save("old");
    ASSERT_NE(oldRing, nullptr);
    EXPECT_NE(console.find("the flat slab (\"real mesh\" is off) was written to " + dir.file("old.obj") + "\n"),
              std::string::npos)
        << console;
    EXPECT_EQ(panes.paneText(0), "the flat slab (\"real mesh\" is off) was written to " + dir.file("old.obj"));
    EXPECT_EQ(heights(*oldRing), (std::set<long>{-1000, 1000}));
    EXPECT_EQ(oldRing->size_of_vertices(), g_paramCurve->m_curveMesh->size_of_vertices());

    click(IDC_SYNTH);
    click(IDC_OUTPUT);
    ASSERT_TRUE(messages.messages.empty()) << boxes();
    const std::unique_ptr<Enriched_polyhedron> newRing = save("new");
    ASSERT_NE(newRing, nullptr);
    EXPECT_EQ(panes.paneText(0), "the flat slab (\"real mesh\" is off) was written to " + dir.file("new.obj"));
    EXPECT_EQ(heights(*newRing), (std::set<long>{-1000, 1000}));

    click(IDC_REAL_MESH);
    ASSERT_TRUE(g_realMesh);
    ASSERT_TRUE(messages.messages.empty()) << boxes();
    const std::unique_ptr<Enriched_polyhedron> walls = save("walls");
    ASSERT_NE(walls, nullptr);
    EXPECT_NE(console.find("the walls along the curve were written to " + dir.file("walls.obj") + "\n"),
              std::string::npos)
        << console;
    EXPECT_EQ(panes.paneText(0), "the walls along the curve were written to " + dir.file("walls.obj"));
    // The walls as shown, bent along the loop: the file's box is the shown mesh's.
    Enriched_polyhedron& shown = *g_paramCurve->m_curveMesh;
    shown.computeBoundingBox();
    walls->computeBoundingBox();
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(walls->m_boxMin[a], shown.m_boxMin[a], 1e-6) << a;
        EXPECT_NEAR(walls->m_boxMax[a], shown.m_boxMax[a], 1e-6) << a;
    }
    EXPECT_GT(heights(*walls).size(), 2u);
}

namespace {

// Focus leaves the view and comes back to it, as the window system gives it back when a file
// dialog or a box of the window's own command closes.
void focusComesBack(QWidget& view)
{
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&view, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&view, &in);
    QApplication::processEvents();
}

}  // namespace

// What a command of the window said in the status bar stays there when focus comes back to the
// window from the command's file dialog: "save curve mesh" of the flat slab and of the walls, and
// the release of a drag. A window brought to the front after another one's turn (a 2D window)
// says its curve's closure.
TEST_F(CurveMeshSave, FocusComingBackFromACommandsFileDialogLeavesWhatItSaid)
{
    if (!view)
        return;
    const std::string slab = dir.file("slab.obj"), walls = dir.file("walls.obj");
    const struct {
        const char* name;
        std::function<void()> command;
        std::string said;
    } commands[] = {
        {"save the walls", [&] { saveCurveMesh(dir.file("a.p3c"), walls); },
         "the walls along the curve were written to " + walls},
        {"save the flat slab",
         [&] {
             click(IDC_REAL_MESH);
             saveCurveMesh(dir.file("b.p3c"), slab);
             click(IDC_REAL_MESH);
         },
         "the flat slab (\"real mesh\" is off) was written to " + slab},
        {"drag", [&] { dragTopPointTo(0.0, 105.0); },
         "The walls shown are bent along the changed curve: the walls were made along the curve when it was "
         "600.781 units long, and it is now 606.463 units long. Press \"synth\", then \"output\", for walls along "
         "it."},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        c.command();
        ASSERT_TRUE(messages.messages.empty()) << boxes();
        ASSERT_EQ(panes.paneText(0), c.said);
        focusComesBack(*view);
        EXPECT_EQ(panes.paneText(0), c.said);
    }
    curveDialogsStepAside();
    focusComesBack(*view);
    EXPECT_EQ(panes.paneText(0), "the curve is closed: its last point joins its first");
}

// With "synthing" off a drag leaves the walls where they were: the curve mesh shown ("real mesh")
// keeps every vertex, and so do the walls laid by "synth"; the status bar says so at the release,
// with both lengths, and what to press.
TEST_F(CurveMeshSave, WithoutSynthingTheStatusBarSaysTheWallsStayWhereTheyWere)
{
    if (!view)
        return;
    click(IDC_SYNTHING);
    ASSERT_FALSE(g_curveSynthing);
    const struct {
        const char* name;
        bool realMesh;
        double x, y;
        const char* said;
    } drags[] = {
        {"real mesh", true, 0.0, 105.0,
         "The walls shown stay where they were before the drag (\"synthing\" is off): the walls were made along the "
         "curve when it was 600.781 units long, and it is now 606.463 units long. Press \"synth\", then \"output\", "
         "for walls along it."},
        {"walls", false, 0.0, 112.5,
         "The walls shown stay where they were laid before the drag (\"synthing\" is off): they were laid along the "
         "curve when it was 600.781 units long, and it is now 616.266 units long. Press \"synth\" for walls along it."},
    };
    auto same = [](const Point3D& a, const Point3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    double atX = 0.0, atY = 97.5;
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        if (g_realMesh != d.realMesh)
            click(IDC_REAL_MESH);
        ASSERT_EQ(g_realMesh, d.realMesh);
        std::vector<Point3D> before;
        for (auto v = g_paramCurve->m_curveMesh->vertices_begin(); v != g_paramCurve->m_curveMesh->vertices_end(); ++v)
            before.emplace_back(v->point().x(), v->point().y(), v->point().z());
        const std::vector<Point3D> wallsBefore = ladder.lines()->synthesis().m_WallPiecePoints;
        ASSERT_NO_FATAL_FAILURE(dragTopPointFrom(atX, atY, d.x, d.y));
        atX = d.x;
        atY = d.y;
        EXPECT_EQ(panes.paneText(0), d.said);
        size_t i = 0, moved = 0;
        for (auto v = g_paramCurve->m_curveMesh->vertices_begin(); v != g_paramCurve->m_curveMesh->vertices_end();
             ++v, ++i)
            moved += same(Point3D(v->point().x(), v->point().y(), v->point().z()), before[i]) ? 0 : 1;
        EXPECT_EQ(moved, 0u);
        const std::vector<Point3D>& wallsAfter = ladder.lines()->synthesis().m_WallPiecePoints;
        ASSERT_EQ(wallsAfter.size(), wallsBefore.size());
        for (size_t k = 0; k < wallsAfter.size(); ++k)
            EXPECT_TRUE(same(wallsAfter[k], wallsBefore[k])) << k;
        EXPECT_TRUE(messages.messages.empty()) << boxes();
    }
}
