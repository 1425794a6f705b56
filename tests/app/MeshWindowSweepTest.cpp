// Every command a 3D window offers, run over a window whose curves hold points no file holds
// (offscreen platform): each item of its menu bar (menu 129) and of the tool bar, each button of
// its option form (form 101) and of its "3d curve" dialog (dialog 170) that is enabled, taken from
// the menu data, the tool bar and the dialog templates, so that a command added to any of them is
// swept too. File dialogs are answered with a file of the kind they ask for; every question with
// its "No" or "OK"; other modal windows are closed. Each command keeps the work (both curves with
// all their points, the mesh they lie on, the question at the close), or asks the question about
// it and keeps everything after "No", or erases on purpose ("clear" and "Delete Select CtrPt").
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "app/UnsavedWork.h"
#include "mesh3d/OptionFormView.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/core/DialogBackend.h"
#include "tests/app/UnsavedWorkFixture.h"

namespace {

// A triangle: the mesh a file dialog that asks for a mesh is given.
constexpr char kTriangleObj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// Answers a file dialog by what it asks for: an open dialog with the first file of `in` whose
// extension one of its filters names (cancelled when there is none), a save dialog with a file of
// `out` named "fan" and the extension of its first filter (a mesh saved under another name would
// give the window a new title), the folder dialog with `in`.
class AnswerByKind final : public platform::DialogBackend {
public:
    AnswerByKind(std::string in, std::string out)
        : m_in(std::move(in)), m_out(std::move(out)), m_previous(platform::setDialogBackend(this))
    {
    }
    ~AnswerByKind() override { platform::setDialogBackend(m_previous); }
    AnswerByKind(const AnswerByKind&) = delete;
    AnswerByKind& operator=(const AnswerByKind&) = delete;

    std::optional<std::string> getFile(const platform::FileDialogRequest& request) override
    {
        asked.push_back(request.title);
        std::vector<std::string> extensions;
        for (const platform::FileFilter& filter : request.filters)
            for (const std::string& pattern : filter.patterns)
                if (pattern.rfind("*.", 0) == 0 && pattern != "*.*")
                    extensions.push_back(pattern.substr(2));
        if (request.mode == platform::FileDialogRequest::Mode::Save) {
            const std::string ext = !extensions.empty() ? extensions.front() : request.defaultExtension;
            return m_out + "/fan" + (ext.empty() ? "" : "." + ext);
        }
        for (const std::string& ext : extensions)
            for (const auto& entry : std::filesystem::directory_iterator(m_in))
                if (entry.path().extension() == "." + ext)
                    return entry.path().string();
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string& title, const std::string&) override
    {
        asked.push_back(title);
        return m_in;
    }
    std::optional<std::uint32_t> chooseColor(std::uint32_t) override { return std::nullopt; }

    std::vector<std::string> asked;

private:
    std::string m_in, m_out;
    platform::DialogBackend* m_previous;
};

// Closes every modal window other than the boxes of the message sink while it lives (print and
// page set-up dialogs), as Escape would.
class ModalCloser {
public:
    ModalCloser()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                closed.push_back(dialog->windowTitle().toStdString());
                dialog->reject();
            }
        });
        m_timer.start();
    }
    std::vector<std::string> closed;

private:
    QTimer m_timer;
};

enum class Where { Menu, ToolBar, OptionForm, CurveDialog };

struct Command {
    Where where;
    int id;
    std::string text;
};

const char* whereName(Where where)
{
    switch (where) {
        case Where::Menu:
            return "menu";
        case Where::ToolBar:
            return "tool bar";
        case Where::OptionForm:
            return "option form";
        case Where::CurveDialog:
            return "3d curve";
    }
    return "";
}

void addMenuCommands(const std::vector<platform::MenuItemData>& items, const std::string& path,
                     std::vector<Command>& commands)
{
    for (const platform::MenuItemData& item : items) {
        if (item.kind == platform::MenuItemData::Kind::Popup)
            addMenuCommands(item.children, path + item.text + " > ", commands);
        else if (item.kind == platform::MenuItemData::Kind::Command)
            commands.push_back({Where::Menu, item.id, path + item.text});
    }
}

void addButtons(Where where, int templateId, std::vector<Command>& commands)
{
    const platform::DialogTemplate* t = res::dialogTemplate(templateId);
    ASSERT_NE(t, nullptr) << templateId;
    for (const platform::ControlTemplate& control : t->controls) {
        using K = platform::ControlKind;
        if (control.id >= 0 && (control.kind == K::PushButton || control.kind == K::DefPushButton ||
                                control.kind == K::CheckBox || control.kind == K::RadioButton))
            commands.push_back({where, control.id, control.caption});
    }
}

// Every command of a 3D window, in the order of the menu bar, the tool bar, the form and the dialog.
std::vector<Command> commandsOfA3DWindow()
{
    std::vector<Command> commands;
    addMenuCommands(res::menu(res::IDR_Mosk_3DTYPE).popups, "", commands);
    for (int id : res::toolBar(res::IDR_MAINFRAME))
        if (id != 0)
            commands.push_back({Where::ToolBar, id, res::loadString(id)});
    addButtons(Where::OptionForm, res::IDD_OPTION_FORM_3D, commands);
    addButtons(Where::CurveDialog, res::IDD_3DCURVE, commands);
    return commands;
}

// The commands that erase the current curve's points on purpose.
bool erasesOnPurpose(const Command& c)
{
    return c.where == Where::CurveDialog && (c.id == curvedlg::IDC_CLEAR || c.id == curvedlg::IDC_DELETE_CTRPT);
}

class MeshWindowSweepTest : public unsavedwork::UnsavedWorkTest {
protected:
    static DocCurveTools& toolsOf(CMosk_3Ddoc* doc) { return *static_cast<DocCurveTools*>(doc->m_curveTools.get()); }

    // The fan in a window of its own; each of its two curves has three points saved to a file of
    // the "in" folder ("save curve mesh" and "save") and a fourth added since; the current curve
    // is the curve on a surface or the "3d bezier" spline. The folder also holds a mesh.
    CMosk_3Ddoc* fanWithUnsavedCurves(bool splineCurrent)
    {
        std::filesystem::create_directories(dir.file("in"));
        std::filesystem::remove_all(dir.file("out"));
        std::filesystem::create_directories(dir.file("out"));
        qmtest::writeFile(dir.file("in/triangle.obj"), kTriangleObj);
        CMosk_3Ddoc* doc = openFan("fan.obj");
        if (!doc)
            return nullptr;
        clickCurvePoints(doc, {1, 2, 3});
        saveCurveMesh(doc, dir.file("in/surface.p3c"));
        clickCurvePoints(doc, {5});
        clickDialog(doc, curvedlg::IDC_BEZIER);  // "3d bezier"
        clickCurvePoints(doc, {1, 2, 3});
        dialogs.fileAnswers = {dir.file("in/spline.spacecurve")};
        clickDialog(doc, curvedlg::IDC_SAVE);  // "save"
        clickCurvePoints(doc, {6});
        if (!splineCurrent)
            clickDialog(doc, curvedlg::IDC_PARAM);  // "param curve"
        return doc;
    }

    // The widget or action of `c` in `doc`'s window, brought up to date as a user would see it:
    // null when it is disabled or hidden.
    QObject* enabledControl(CMosk_3Ddoc* doc, const Command& c)
    {
        activate(doc);
        switch (c.where) {
            case Where::Menu:
                for (QAction* top : frame().menuBar()->actions()) {
                    QMenu* menu = top->menu();
                    if (!menu || !platform::findCommandAction(menu, c.id))
                        continue;
                    // Each pop-up on the way is refreshed as it opens.
                    std::vector<QMenu*> open{menu};
                    while (!open.empty()) {
                        QMenu* m = open.back();
                        open.pop_back();
                        QMetaObject::invokeMethod(m, "aboutToShow");
                        for (QAction* a : m->actions())
                            if (a->menu())
                                open.push_back(a->menu());
                    }
                    QAction* action = platform::findCommandAction(menu, c.id);
                    return action->isEnabled() && action->isVisible() ? action : nullptr;
                }
                ADD_FAILURE() << "no menu item " << c.id;
                return nullptr;
            case Where::ToolBar:
                for (QAction* a : frame().m_wndToolBar->actions())
                    if (a->property("qmCommandId").toInt() == c.id)
                        return a->isEnabled() ? a : nullptr;
                ADD_FAILURE() << "no tool bar button " << c.id;
                return nullptr;
            case Where::OptionForm:
            case Where::CurveDialog: {
                platform::DialogItems* items = nullptr;
                if (c.where == Where::OptionForm)
                    items = doc->view() ? doc->view()->optionView() : nullptr;
                else
                    items = toolsOf(doc).dialog.get();
                if (!items) {
                    ADD_FAILURE() << "no " << whereName(c.where);
                    return nullptr;
                }
                auto* button = qobject_cast<QAbstractButton*>(items->item(c.id));
                if (!button) {
                    ADD_FAILURE() << "no button " << c.id;
                    return nullptr;
                }
                return button->isEnabled() && button->isVisible() ? button : nullptr;
            }
        }
        return nullptr;
    }
    static void run(QObject* control)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        if (auto* action = qobject_cast<QAction*>(control))
            action->trigger();
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
        QApplication::processEvents();
    }

    bool wroteAFile()
    {
        return !std::filesystem::is_empty(dir.file("out"));
    }

    // Runs every command over the curves of fanWithUnsavedCurves(splineCurrent); returns the
    // commands that were run.
    std::vector<std::string> sweep(bool splineCurrent)
    {
        std::vector<std::string> ran;
        for (const Command& c : commandsOfA3DWindow()) {
            const std::string name = std::string(whereName(c.where)) + " " + std::to_string(c.id) + " \"" + c.text + "\"";
            SCOPED_TRACE(name);
            EXPECT_NO_FATAL_FAILURE(start());
            if (!app)
                continue;
            CMosk_3Ddoc* doc = fanWithUnsavedCurves(splineCurrent);
            if (!doc) {
                ADD_FAILURE() << "the fan did not open";
                break;
            }
            DocCurveTools& tools = toolsOf(doc);
            EXPECT_EQ(tools.curves.paramCurve.numCtrlPts(), 4);
            EXPECT_EQ(tools.curves.bezierCurve.numCtrlPts(), 4);
            EXPECT_EQ(tools.curves.currentCurve == &tools.curves.bezierCurve, splineCurrent);
            Enriched_polyhedron* mesh = doc->m_pMesh;
            const std::vector<double> surfaceCurve = curveShapeKey(tools.curves.paramCurve);
            const std::vector<double> spline = curveShapeKey(tools.curves.bezierCurve);
            spaceCurve_Base* current = tools.curves.currentCurve;

            QObject* control = enabledControl(doc, c);
            if (!control) {
                app.reset();
                continue;
            }
            ran.push_back(name);
            messages.messages.clear();
            messages.questionAnswer = platform::kNo;
            {
                AnswerByKind files(dir.file("in"), dir.file("out"));
                ModalCloser modal;
                run(control);
            }
            bool asked = false;
            for (const auto& m : messages.messages)
                asked = asked || m.kind == platform::MessageKind::QuestionDefaultNo;
            messages.messages.clear();

            if (!isOpen(doc) || !doc->m_pMesh) {
                ADD_FAILURE() << "the window or its mesh is gone";
                app.reset();
                continue;
            }
            EXPECT_EQ(doc->m_pMesh, mesh);
            EXPECT_EQ(doc->m_pMesh->size_of_vertices(), 7u);
            const bool erased = erasesOnPurpose(c);
            if (asked) {
                // Asked and answered "No": the curves as they were.
                EXPECT_EQ(curveShapeKey(tools.curves.paramCurve), surfaceCurve);
                EXPECT_EQ(curveShapeKey(tools.curves.bezierCurve), spline);
            } else {
                // Kept, maybe edited (turned round, closed, its tangents shortened): every point
                // is still there, but for the current curve under a command that erases.
                if (!(erased && current == &tools.curves.paramCurve)) {
                    EXPECT_EQ(tools.curves.paramCurve.numCtrlPts(), 4);
                }
                if (!(erased && current == &tools.curves.bezierCurve)) {
                    EXPECT_EQ(tools.curves.bezierCurve.numCtrlPts(), 4);
                }
            }
            // Both curves are still asked about at the close; one only when the command wrote the
            // other to a file. (Named by the window alone: the command may have opened another
            // window of the same file.)
            if (!erased) {
                const std::vector<std::string> unsaved = unsavedWorkOf({windowOf(doc)}, {doc});
                const std::vector<std::string> both{"The curves of fan.obj have not been saved"};
                const std::vector<std::string> one{"The curve of fan.obj has not been saved"};
                EXPECT_TRUE(unsaved == both || (unsaved == one && wroteAFile())) << ::testing::PrintToString(unsaved);
            }
            app.reset();
        }
        return ran;
    }
};

}  // namespace

TEST_F(MeshWindowSweepTest, EveryCommandOverAnUnsavedCurveOnASurfaceKeepsItOrAsks)
{
    const std::vector<std::string> ran = sweep(false);
    // The sweep reached the commands that replace the mesh and those that read a curve.
    for (const char* name : {"menu 32939 \"网格工具 > Load Another Mesh\"", "menu 32914 \"网格工具 > Batch Load Mesh\"",
                             "3d curve 1649 \"ruled Surface\"", "3d curve 1114 \"open curve\"",
                             "3d curve 33024 \"load\"", "3d curve 1606 \"param curve To bezier\""})
        EXPECT_NE(std::find(ran.begin(), ran.end(), name), ran.end()) << name;
}

TEST_F(MeshWindowSweepTest, EveryCommandOverAnUnsavedSplineKeepsItOrAsks)
{
    const std::vector<std::string> ran = sweep(true);
    for (const char* name : {"menu 32939 \"网格工具 > Load Another Mesh\"", "3d curve 33024 \"load\"",
                             "3d curve 1607 \"short tangent\""})
        EXPECT_NE(std::find(ran.begin(), ran.end(), name), ran.end()) << name;
}
