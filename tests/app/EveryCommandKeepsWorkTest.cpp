// Every command a 2D window offers, run over a synthesized result that no file holds (offscreen
// platform): each item of the 2D document's menus and of the tool bar, each button of the
// "Polygon and Region" panel, of the option form and of the closed-contour dialog that is enabled
// at the time, with every file, folder and colour dialog answered as a user who goes on would and
// every question answered No. The commands are read from the menu, tool-bar and template data, so
// that a command added there is swept too. Each must keep the result (in the document, or in the
// file it wrote), or ask the question about it and keep it on "No" as it was, to the pixel; only
// the named erasers ("del") may take it unasked, and they are not run.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "doc2d/ClosedContourDlg.h"
#include "doc2d/Doc2DGlobals.h"
#include "doc2d/OptionFormView2d.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/SelectionBox.h"
#include "polygon/PolygonGlobals.h"
#include "platform/core/DialogBackend.h"
#include "tests/app/UnsavedWorkFixture.h"

namespace {

// Answers every dialog as a user who goes on would: an open dialog with a file of the kind it
// asks for (an L shape for line files, a file that is not there for any other kind), a save
// dialog with a new file of the test's folder, the folder chooser with a folder of it and the
// colour chooser with red.
class GoingOnDialogs final : public platform::DialogBackend {
public:
    GoingOnDialogs(std::string folder, std::string lineFile)
        : m_folder(std::move(folder)), m_lineFile(std::move(lineFile)), m_previous(platform::setDialogBackend(this))
    {
    }
    ~GoingOnDialogs() override { platform::setDialogBackend(m_previous); }
    GoingOnDialogs(const GoingOnDialogs&) = delete;
    GoingOnDialogs& operator=(const GoingOnDialogs&) = delete;

    std::optional<std::string> getFile(const platform::FileDialogRequest& request) override
    {
        std::string ext = request.defaultExtension;
        if (ext.empty() && !request.filters.empty() && !request.filters[0].patterns.empty())
            ext = request.filters[0].patterns[0].substr(std::min<size_t>(2, request.filters[0].patterns[0].size()));
        if (!ext.empty() && ext[0] == '.')
            ext.erase(0, 1);
        if (ext.empty() || ext == "*")
            ext = "txt";
        if (request.mode == platform::FileDialogRequest::Mode::Open)
            return ext == "sply" ? m_lineFile : m_folder + "/missing." + ext;
        return m_folder + "/saved" + std::to_string(++m_saved) + "." + ext;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return m_folder; }
    std::optional<std::uint32_t> chooseColor(std::uint32_t) override { return 0x0000ffu; }

private:
    std::string m_folder, m_lineFile;
    int m_saved = 0;
    platform::DialogBackend* m_previous;
};

enum class Source { Menu, ToolBar, Panel, OptionForm, ContourDialog };

struct Command {
    Source source;
    int id;
    std::string caption;
};

std::string nameOf(const Command& c)
{
    static const char* const sources[] = {"menu", "tool bar", "panel", "option form", "closed-contour dialog"};
    return std::string(sources[static_cast<int>(c.source)]) + " " + std::to_string(c.id) + " \"" + c.caption + "\"";
}

void collectMenu(const std::vector<platform::MenuItemData>& items, std::vector<Command>& out, std::set<int>& seen)
{
    for (const platform::MenuItemData& item : items) {
        if (item.kind == platform::MenuItemData::Kind::Popup)
            collectMenu(item.children, out, seen);
        else if (item.kind == platform::MenuItemData::Kind::Command && item.id && seen.insert(item.id).second)
            out.push_back({Source::Menu, item.id, item.text});
    }
}

// The commands of a 2D window, from the resources.
std::vector<Command> commandsOfA2DWindow()
{
    std::vector<Command> commands;
    std::set<int> seen;
    collectMenu(res::menu(res::IDR_Mosk_2DTYPE).popups, commands, seen);
    for (int id : res::toolBar(res::IDR_MAINFRAME))
        if (id && seen.insert(id).second)
            commands.push_back({Source::ToolBar, id, res::loadString(id)});
    using K = platform::ControlKind;
    for (auto [dialog, source] : {std::pair{res::IDD_POLYGON_REGION, Source::Panel},
                                  std::pair{res::IDD_OPTION_FORM_2D, Source::OptionForm},
                                  std::pair{res::IDD_CLOSED_CONTOUR, Source::ContourDialog}}) {
        const platform::DialogTemplate* t = res::dialogTemplate(dialog);
        if (!t)
            continue;
        for (const platform::ControlTemplate& control : t->controls)
            if (control.id >= 0 && (control.kind == K::PushButton || control.kind == K::DefPushButton ||
                                    control.kind == K::CheckBox || control.kind == K::RadioButton))
                commands.push_back({source, control.id, control.caption});
    }
    return commands;
}

// The commands that erase on purpose, by caption: the panel's "del" buttons.
bool erasesOnPurpose(const Command& c)
{
    return c.source == Source::Panel && c.caption == "del";
}

class EveryCommandKeepsWorkTest : public unsavedwork::UnsavedWorkTest {
protected:
    // The program afresh with the bar synthesized in a window of its own (see synthesize).
    void restart(CMosk_2Ddoc*& doc)
    {
        app.reset();
        // The options a command before may have set (the UI locker among them) at their defaults.
        resetGlobals();
        resetDoc2DGlobals();
        resetLineDrawingGlobals();
        resetPolygonGlobals();
        ASSERT_NO_FATAL_FAILURE(startWithSynthesizedBar(doc));
        ASSERT_TRUE(doc->hasUnwrittenResult());
    }
    QWidget* widgetOf(const Command& c, CMosk_2Ddoc* doc)
    {
        switch (c.source) {
            case Source::Panel:
                return panelOf(doc) ? panelOf(doc)->item(c.id) : nullptr;
            case Source::OptionForm: {
                if (!windowOf(doc))
                    return nullptr;
                for (QWidget* w : windowOf(doc)->findChildren<QWidget*>())
                    if (auto* form = dynamic_cast<COptionFormView2d*>(w))
                        return form->item(c.id);
                return nullptr;
            }
            case Source::ContourDialog: {
                CMosk_2Dview* view = viewOf(doc);
                CDLG_ClosedContourDetection* dialog = view->contourDialog();
                if (!dialog)
                    dialog = view->createContourDialog();
                return dialog->item(c.id);
            }
            default:
                return nullptr;
        }
    }
    // Runs the command as the user would; false when it is not enabled now.
    bool run(const Command& c, CMosk_2Ddoc* doc)
    {
        if (c.source == Source::Menu || c.source == Source::ToolBar) {
            if (!frame().updateCommand(c.id).enabled)
                return false;
            frame().executeCommand(c.id);
            return true;
        }
        auto* button = qobject_cast<QAbstractButton*>(widgetOf(c, doc));
        if (!button || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
        return true;
    }
    QImage rendered(CMosk_2Ddoc* doc)
    {
        CMosk_2Dview* view = viewOf(doc);
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view->render(painter);
        return image;
    }
    // Only the window of `doc`, in front, with the selection the pass wants.
    void prepare(CMosk_2Ddoc* doc, bool everyLineSelected)
    {
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            for (CChildFrame* c : frame().childFrames())
                if (c->frameDocument() != doc)
                    c->close();
            QApplication::processEvents();
        }
        activate(doc);
        doc->clearPick();
        if (everyLineSelected)
            doc->selection()->selectAll();
        viewOf(doc)->update();
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(EveryCommandKeepsWorkTest, EveryCommandOfA2DWindowKeepsAnUnwrittenResultOrAsksFirst)
{
    const std::vector<Command> commands = commandsOfA2DWindow();
    ASSERT_GT(commands.size(), 100u);
    const std::string lineFile = dir.file("l.sply");
    qmtest::writeFile(lineFile, qmtest::readFile(qmtest::dataPath("synth_l.sply")));
    std::filesystem::create_directories(dir.file("chosen"));
    GoingOnDialogs answers(dir.file("chosen"), lineFile);
    // A modal dialog of a command (the print setup, say) is cancelled as soon as it shows.
    QTimer cancelModal;
    cancelModal.setInterval(20);
    QObject::connect(&cancelModal, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    cancelModal.start();

    std::vector<std::string> failures;
    int asked = 0, ran = 0;
    for (const bool everyLineSelected : {false, true}) {
        SCOPED_TRACE(everyLineSelected ? "every line selected" : "nothing selected");
        CMosk_2Ddoc* doc = nullptr;
        ASSERT_NO_FATAL_FAILURE(restart(doc));
        for (const Command& c : commands) {
            if (erasesOnPurpose(c))
                continue;
            prepare(doc, everyLineSelected);
            const QImage before = rendered(doc);
            const std::deque<int> chain = doc->lines()->synthesis().m_cagePath.at(0);
            messages.messages.clear();
            messages.questionAnswer = platform::kNo;
            bool enabled = false;
            {
                qmtest::StdoutCapture out;
                qmtest::StderrCapture err;
                enabled = run(c, doc);
                QApplication::processEvents();
            }
            if (!enabled)
                continue;
            ++ran;
            const std::vector<std::string> shown = boxes();
            const bool question = std::any_of(shown.begin(), shown.end(), [](const std::string& text) {
                return text.find("The synthesized result of bar.sply has not been written.\n") == 0;
            });
            asked += question ? 1 : 0;
            bool again = false;
            if (!isOpen(doc)) {
                failures.push_back(nameOf(c) + ": the document closed");
                again = true;
            } else if (question) {
                const bool kept = hasSynthesisModel(*doc->lines()) && !doc->lines()->synthesis().m_cagePath.empty() &&
                                  doc->lines()->synthesis().m_cagePath[0] == chain && doc->hasUnwrittenResult() &&
                                  rendered(doc) == before;
                if (!kept) {
                    failures.push_back(nameOf(c) + ": asked, but \"No\" did not keep the result as it was");
                    again = true;
                }
            } else if (!hasSynthesisModel(*doc->lines()) || !doc->lines()->synthesis().hasSynthesizedChain()) {
                failures.push_back(nameOf(c) + ": the result went without a question");
                again = true;
            } else if (!doc->hasUnwrittenResult()) {
                again = true;  // written to a file, where it is kept: unwritten work again for the next
            }
            if (again)
                ASSERT_NO_FATAL_FAILURE(restart(doc));
        }
    }
    EXPECT_EQ(failures, std::vector<std::string>{});
    // The sweep reached the commands: some ran, and those that read or build over the result asked.
    EXPECT_GT(ran, 100);
    EXPECT_GT(asked, 0);
}
