// Commands that replace the mesh of a 3D window (offscreen platform): "Load Another Mesh" and
// "Batch Load Mesh" of the mesh tools menu, and "ruled Surface" of the "3d curve" dialog. The curve
// on a surface lies on the current mesh and goes with it; while it is unsaved they ask "The curve
// of fan.obj has not been saved.\nLoad anyway?" (No the default) before they show their file or
// folder dialog: "No" keeps the mesh, the curve and the question at the close; "Yes" goes on as
// before.
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "app/UnsavedWork.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/qt/QtMessageSink.h"
#include "tests/app/MessageBoxPress.h"
#include "tests/app/UnsavedWorkFixture.h"

namespace {

// A square of two triangles: the mesh read in place of the fan (seven vertices).
constexpr char kSquareObj[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n";

class MeshReplaceQuestionTest : public unsavedwork::UnsavedWorkTest {
protected:
    // The fan in a window of its own with three points of its curve on a surface; `saved`: written
    // to curve.p3c ("save curve mesh") as they stand.
    CMosk_3Ddoc* fanWithCurve(bool saved)
    {
        CMosk_3Ddoc* doc = openFan("fan.obj");
        if (!doc)
            return nullptr;
        clickCurvePoints(doc, {1, 2, 3});
        if (saved)
            saveCurveMesh(doc, dir.file("curve.p3c"));
        return doc;
    }
    static DocCurveTools& toolsOf(CMosk_3Ddoc* doc) { return *static_cast<DocCurveTools*>(doc->m_curveTools.get()); }
    static std::vector<double> curveOnSurface(CMosk_3Ddoc* doc) { return curveShapeKey(toolsOf(doc).curves.paramCurve); }
    // A menu command of the 3D window, as a click on its item of the menu bar.
    void runMenuCommand(CMosk_3Ddoc* doc, int id)
    {
        activate(doc);
        QAction* action = menuItem(id);
        ASSERT_TRUE(action->isEnabled()) << id;
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        action->trigger();
        QApplication::processEvents();
    }
    // After "No": the fan and the curve on it as they were, still unsaved.
    void expectFanAndCurveKept(CMosk_3Ddoc* doc, Enriched_polyhedron* mesh, const std::vector<double>& curve)
    {
        EXPECT_EQ(doc->m_pMesh, mesh);
        EXPECT_EQ(doc->m_pMesh->size_of_vertices(), 7u);
        EXPECT_EQ(curveOnSurface(doc), curve);
        EXPECT_EQ(unsavedWorkOf(frame().childFrames(), {doc}),
                  std::vector<std::string>{"The curve of fan.obj has not been saved"});
    }
    // After "Yes": the mesh read in its place, and the curve gone with the fan.
    static void expectMeshLoadedAndCurveGone(CMosk_3Ddoc* doc)
    {
        ASSERT_NE(doc->m_pMesh, nullptr);
        EXPECT_EQ(doc->m_pMesh->size_of_vertices(), 4u);
        EXPECT_EQ(toolsOf(doc).curves.paramCurve.numCtrlPts(), 0);
    }
};

}  // namespace
using unsavedwork::Way;

TEST_F(MeshReplaceQuestionTest, LoadAnotherMeshAndBatchLoadOverAnUnsavedCurveAskFirst)
{
    const std::string question = "The curve of fan.obj has not been saved.\nLoad anyway?";
    enum class Command { LoadAnother, BatchLoad };
    struct Case {
        const char* name;
        Command command;
        bool curveSaved;
        int answer;
        bool asked;
    } cases[] = {
        {"Load Another Mesh, unsaved, No", Command::LoadAnother, false, platform::kNo, true},
        {"Load Another Mesh, unsaved, Yes", Command::LoadAnother, false, platform::kYes, true},
        {"Load Another Mesh, saved", Command::LoadAnother, true, platform::kNo, false},
        {"Batch Load Mesh, unsaved, No", Command::BatchLoad, false, platform::kNo, true},
        {"Batch Load Mesh, unsaved, Yes", Command::BatchLoad, false, platform::kYes, true},
        {"Batch Load Mesh, saved", Command::BatchLoad, true, platform::kNo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        const std::string square = dir.file("batch/square.obj");
        std::filesystem::create_directories(dir.file("batch"));
        qmtest::writeFile(square, kSquareObj);
        CMosk_3Ddoc* doc = fanWithCurve(c.curveSaved);
        ASSERT_NE(doc, nullptr);
        if (!c.curveSaved) {
            ASSERT_EQ(toolsOf(doc).curves.paramCurve.numCtrlPts(), 3);
        }
        Enriched_polyhedron* mesh = doc->m_pMesh;
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->size_of_vertices(), 7u);
        const std::vector<double> curve = curveOnSurface(doc);
        const bool goesOn = !c.asked || c.answer == platform::kYes;

        messages.messages.clear();
        messages.questionAnswer = c.answer;
        dialogs.fileRequests.clear();
        dialogs.fileAnswers = {square};
        dialogs.folderAnswers = {dir.file("batch")};
        ASSERT_NO_FATAL_FAILURE(runMenuCommand(
            doc, c.command == Command::LoadAnother ? doc3d::ID_LOAD_ANOTHER_MESH : doc3d::ID_BATCH_LOAD_MESH));
        EXPECT_EQ(boxes(), c.asked ? std::vector<std::string>{question} : std::vector<std::string>{});
        // The file or folder dialog came only after "Yes" (or with nothing to ask about).
        const bool dialogShown = c.command == Command::LoadAnother ? dialogs.fileRequests.size() == 1
                                                                   : dialogs.folderAnswers.empty();
        EXPECT_EQ(dialogShown, goesOn);
        ASSERT_TRUE(isOpen(doc));
        if (goesOn) {
            expectMeshLoadedAndCurveGone(doc);
            expectClosedWithoutAWord(doc, Way::CtrlF4);
        } else {
            // The mesh and the curve on it as they were; the close still asks.
            expectFanAndCurveKept(doc, mesh, curve);
            messages.questionAnswer = platform::kNo;
            close(Way::CtrlF4);
            EXPECT_EQ(boxes(), std::vector<std::string>{"The curve of fan.obj has not been saved.\nClose anyway?"});
            EXPECT_TRUE(isOpen(doc));
        }
        app.reset();
    }
}

// The real box: No is its default, so Return and Escape keep the curve, as No does; Yes loads.
TEST_F(MeshReplaceQuestionTest, LoadAnotherMeshAsksInARealBoxWhoseDefaultKeepsTheCurve)
{
    struct Case {
        qmtest::BoxPress press;
        bool loaded;
    } cases[] = {
        {qmtest::BoxPress::Return, false},
        {qmtest::BoxPress::Escape, false},
        {qmtest::BoxPress::No, false},
        {qmtest::BoxPress::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.press));
        ASSERT_NO_FATAL_FAILURE(start());
        const std::string square = dir.file("square.obj");
        qmtest::writeFile(square, kSquareObj);
        CMosk_3Ddoc* doc = fanWithCurve(false);
        ASSERT_NE(doc, nullptr);
        Enriched_polyhedron* mesh = doc->m_pMesh;
        const std::vector<double> curve = curveOnSurface(doc);
        dialogs.fileRequests.clear();
        dialogs.fileAnswers = {square};
        activate(doc);
        QAction* action = menuItem(doc3d::ID_LOAD_ANOTHER_MESH);

        platform::QtMessageSink realBoxes;
        platform::MessageSink* previous = platform::setMessageSink(&realBoxes);
        const qmtest::SeenBox seen = qmtest::answerBoxDuring(c.press, [&] {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            action->trigger();
            QApplication::processEvents();
        });
        platform::setMessageSink(previous);

        EXPECT_EQ(seen.text, "The curve of fan.obj has not been saved.\nLoad anyway?");
        EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_TRUE(seen.noIsDefault);
        EXPECT_EQ(dialogs.fileRequests.size(), c.loaded ? 1u : 0u);
        if (c.loaded) {
            EXPECT_EQ(doc->m_pMesh->size_of_vertices(), 4u);
        } else {
            EXPECT_EQ(doc->m_pMesh, mesh);
            EXPECT_EQ(curveOnSurface(doc), curve);
        }
        app.reset();
    }
}

// Every replacement of the mesh passes through the question, whatever reaches it: the document's
// own loads called directly, and "ruled Surface", which reads its 3d model in its file dialog and
// asks before the model takes the fan's place. "No" deletes the mesh read and keeps the fan.
TEST_F(MeshReplaceQuestionTest, EveryReplacementOfTheMeshAsks)
{
    enum class How { LoadAnotherMesh, BatchLoadMesh, ReplaceCurrentMesh, RuledSurface };
    struct Case {
        const char* name;
        How how;
        int answer;
    } cases[] = {
        {"loadAnotherMesh, No", How::LoadAnotherMesh, platform::kNo},
        {"loadAnotherMesh, Yes", How::LoadAnotherMesh, platform::kYes},
        {"batchLoadMesh, No", How::BatchLoadMesh, platform::kNo},
        {"batchLoadMesh, Yes", How::BatchLoadMesh, platform::kYes},
        {"replaceCurrentMesh, No", How::ReplaceCurrentMesh, platform::kNo},
        {"replaceCurrentMesh, Yes", How::ReplaceCurrentMesh, platform::kYes},
        {"ruled Surface, No", How::RuledSurface, platform::kNo},
        {"ruled Surface, Yes", How::RuledSurface, platform::kYes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        std::filesystem::create_directories(dir.file("batch"));
        const std::string square = dir.file("batch/square.obj");
        qmtest::writeFile(square, kSquareObj);
        CMosk_3Ddoc* doc = fanWithCurve(false);
        ASSERT_NE(doc, nullptr);
        Enriched_polyhedron* mesh = doc->m_pMesh;
        const std::vector<double> curve = curveOnSurface(doc);
        messages.messages.clear();
        messages.questionAnswer = c.answer;
        if (c.how == How::RuledSurface) {
            dialogs.fileAnswers = {square};
            ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_RULED_SURFACE));
        } else {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            switch (c.how) {
                case How::LoadAnotherMesh:
                    EXPECT_EQ(doc->loadAnotherMesh(square), c.answer == platform::kYes);
                    break;
                case How::BatchLoadMesh:
                    doc->batchLoadMesh(dir.file("batch"));
                    break;
                case How::ReplaceCurrentMesh: {
                    Enriched_polyhedron* loaded = nullptr;
                    ASSERT_TRUE(LoadMesh(square, loaded, true, doc->m_normalizeFactor, true));
                    EXPECT_EQ(doc->replaceCurrentMesh(loaded), c.answer == platform::kYes);
                    break;
                }
                case How::RuledSurface:
                    break;
            }
        }
        EXPECT_EQ(boxes(), std::vector<std::string>{"The curve of fan.obj has not been saved.\nLoad anyway?"});
        if (c.answer == platform::kYes)
            expectMeshLoadedAndCurveGone(doc);
        else
            expectFanAndCurveKept(doc, mesh, curve);
        app.reset();
    }
}

// The question is about the curve on a surface alone: an unsaved "3d bezier" spline does not lie on
// the mesh, stays as it is through the load, and is asked about at the close.
TEST_F(MeshReplaceQuestionTest, AnUnsavedBezierSplineStaysThroughTheLoadUnasked)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string square = dir.file("square.obj");
    qmtest::writeFile(square, kSquareObj);
    CMosk_3Ddoc* doc = openFan("fan.obj");
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_BEZIER));  // "3d bezier"
    ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {1, 2, 3}));
    const std::vector<double> spline = curveShapeKey(toolsOf(doc).curves.bezierCurve);
    messages.messages.clear();
    messages.questionAnswer = platform::kNo;
    dialogs.fileAnswers = {square};
    ASSERT_NO_FATAL_FAILURE(runMenuCommand(doc, doc3d::ID_LOAD_ANOTHER_MESH));
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_EQ(doc->m_pMesh->size_of_vertices(), 4u);
    EXPECT_EQ(curveShapeKey(toolsOf(doc).curves.bezierCurve), spline);
    close(Way::CtrlF4);
    EXPECT_EQ(boxes(), std::vector<std::string>{"The curve of fan.obj has not been saved.\nClose anyway?"});
    EXPECT_TRUE(isOpen(doc));
}

// "param curve To bezier" puts the curve on a surface, turned into a spline, in place of the "3d
// bezier" spline: unsaved points of the spline are asked about first, "No" keeping it.
TEST_F(MeshReplaceQuestionTest, ParamCurveToBezierOverAnUnsavedSplineAsksFirst)
{
    struct Case {
        const char* name;
        bool splineSaved;
        int answer;
        std::vector<std::string> asked;
        bool replaced;
    } cases[] = {
        {"unsaved, No", false, platform::kNo, {"The curve of fan.obj has not been saved.\nReplace anyway?"}, false},
        {"unsaved, Yes", false, platform::kYes, {"The curve of fan.obj has not been saved.\nReplace anyway?"}, true},
        {"saved", true, platform::kNo, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        CMosk_3Ddoc* doc = openFan("fan.obj");
        ASSERT_NE(doc, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_BEZIER));  // "3d bezier"
        ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {1, 2}));
        if (c.splineSaved) {
            dialogs.fileAnswers = {dir.file("spline.spacecurve")};
            ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_SAVE));  // "save"
        }
        ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_PARAM));  // "param curve"
        ASSERT_NO_FATAL_FAILURE(clickCurvePoints(doc, {4, 1, 6}));
        // The curve on a surface saved: only the spline's points can be at stake.
        ASSERT_NO_FATAL_FAILURE(saveCurveMesh(doc, dir.file("curve.p3c")));
        DocCurveTools& tools = toolsOf(doc);
        const std::vector<double> spline = curveShapeKey(tools.curves.bezierCurve);
        ASSERT_EQ(tools.curves.bezierCurve.numCtrlPts(), 2);

        messages.messages.clear();
        messages.questionAnswer = c.answer;
        ASSERT_NO_FATAL_FAILURE(clickDialog(doc, curvedlg::IDC_TO_BEZIER));
        EXPECT_EQ(boxes(), c.asked);
        if (c.replaced) {
            EXPECT_NE(curveShapeKey(tools.curves.bezierCurve), spline);
            EXPECT_EQ(tools.curves.currentCurve, &tools.curves.bezierCurve);
        } else {
            EXPECT_EQ(curveShapeKey(tools.curves.bezierCurve), spline);
            EXPECT_EQ(tools.curves.currentCurve, &tools.curves.paramCurve);
            close(Way::CtrlF4);
            EXPECT_EQ(boxes(), std::vector<std::string>{"The curve of fan.obj has not been saved.\nClose anyway?"});
            EXPECT_TRUE(isOpen(doc));
        }
        app.reset();
    }
}
