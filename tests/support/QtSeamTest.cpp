// The Qt message sink and dialog backend, driven through their real widgets (offscreen platform).
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/core/Console.h"
#include "platform/qt/QtDialogBackend.h"
#include "platform/qt/QtMessageSink.h"
#include "tests/common/TestUtil.h"

namespace {

// Runs `act` on the modal dialog as soon as it is shown.
void whenModal(std::function<void(QWidget*)> act)
{
    // The timer is armed before the blocking call that opens the dialog, so it fires inside that
    // dialog's own event loop; if no modal widget is up yet, it re-arms itself every 10 ms until
    // one is. `act` is copied into each lambda, so it stays alive after whenModal returns.
    QTimer::singleShot(10, [act]() {
        if (QWidget* w = QApplication::activeModalWidget())
            act(w);
        else
            whenModal(act);
    });
}

// What the callback read off the box. It is held through a shared_ptr because the lambda is copied
// on every re-arm and runs later, so all copies must write to the one record that the test reads
// once show returns.
struct BoxSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

TEST(QtMessageSink, IconsButtonsAndAnswers)
{
    platform::QtMessageSink sink;
    // The Framework kind reuses the warning icon and Error gets the critical one; every kind in
    // this table shows only an OK button.
    const struct {
        platform::MessageKind kind;
        QMessageBox::Icon icon;
    } cases[] = {
        {platform::MessageKind::Information, QMessageBox::Information},
        {platform::MessageKind::Warning, QMessageBox::Warning},
        {platform::MessageKind::Error, QMessageBox::Critical},
        {platform::MessageKind::Framework, QMessageBox::Warning},
    };
    for (const auto& c : cases) {
        auto seen = std::make_shared<BoxSeen>();
        whenModal([seen](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->buttons = box->standardButtons();
            // Clicking OK closes the box, which ends the modal loop and lets show return kOk.
            box->button(QMessageBox::Ok)->click();
        });
        // The text mixes non-ASCII and ASCII characters, so the comparison below with fromUtf8
        // checks that the sink decodes the std::string as UTF-8.
        EXPECT_EQ(sink.show(c.kind, "WARNING", "网格 p is not closed."), platform::kOk);
        EXPECT_EQ(seen->title, QStringLiteral("WARNING"));
        EXPECT_EQ(seen->text, QString::fromUtf8("网格 p is not closed."));
        EXPECT_EQ(seen->icon, c.icon);
        EXPECT_EQ(seen->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // The init-capture `button = button` copies the structured binding into the lambda, because
    // the binding itself is not captured directly.
    for (auto [button, answer] :
         {std::pair{QMessageBox::Yes, platform::kYes}, std::pair{QMessageBox::No, platform::kNo}}) {
        auto seen = std::make_shared<BoxSeen>();
        whenModal([seen, button = button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            seen->icon = box->icon();
            seen->buttons = box->standardButtons();
            box->button(button)->click();
        });
        // A Question shows exactly Yes and No with the question icon, and the answer code follows
        // the button that was clicked.
        EXPECT_EQ(sink.show(platform::MessageKind::Question, "Quillmor", "Overwrite original files?"), answer);
        EXPECT_EQ(seen->icon, QMessageBox::Question);
        EXPECT_EQ(seen->buttons, QMessageBox::Yes | QMessageBox::No);
    }

    // The save question before a close (Yes, No, Cancel) and the OK/Cancel question before an
    // overwrite: both with the warning icon, and Escape (NoButton here) cancels.
    const auto yesNoCancel = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    const auto okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    struct Row {
        platform::MessageKind kind;
        const char* text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton press;
        int answer;
    };
    // Each row names the button to press; NoButton stands for pressing Escape. In both kinds,
    // Escape must give kCancel.
    for (const Row& row : {
             Row{platform::MessageKind::YesNoCancel, "Save changes to shape.sply?", yesNoCancel, QMessageBox::Yes,
                 platform::kYes},
             Row{platform::MessageKind::YesNoCancel, "Save changes to shape.sply?", yesNoCancel, QMessageBox::No,
                 platform::kNo},
             Row{platform::MessageKind::YesNoCancel, "Save changes to shape.sply?", yesNoCancel, QMessageBox::Cancel,
                 platform::kCancel},
             Row{platform::MessageKind::YesNoCancel, "Save changes to shape.sply?", yesNoCancel,
                 QMessageBox::NoButton, platform::kCancel},
             Row{platform::MessageKind::OkCancel, "Overwrite original model?", okCancel, QMessageBox::Ok, platform::kOk},
             Row{platform::MessageKind::OkCancel, "Overwrite original model?", okCancel, QMessageBox::Cancel,
                 platform::kCancel},
             Row{platform::MessageKind::OkCancel, "Overwrite original model?", okCancel, QMessageBox::NoButton,
                 platform::kCancel},
         }) {
        auto seen = std::make_shared<BoxSeen>();
        whenModal([seen, button = row.press](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            seen->text = box->text();
            seen->icon = box->icon();
            seen->buttons = box->standardButtons();
            // Escape is sent as a key event, because there is no button to click for it. The box
            // then answers with its Cancel button.
            if (button == QMessageBox::NoButton) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
            } else {
                box->button(button)->click();
            }
        });
        // The row's text and button are streamed into the failure message, which tells the rows
        // apart.
        EXPECT_EQ(sink.show(row.kind, "Quillmor", row.text), row.answer) << row.text << " " << row.press;
        EXPECT_EQ(seen->text, QString::fromUtf8(row.text));
        EXPECT_EQ(seen->icon, QMessageBox::Warning);
        EXPECT_EQ(seen->buttons, row.buttons);
    }
}

TEST(QtDialogBackend, OpenDialogShowsFiltersFolderAndReturnsTheChoice)
{
    qmtest::TempDir tmp;
    qmtest::writeFile(tmp.file("a.sply"), "");
    platform::FileDialogRequest r;
    r.mode = platform::FileDialogRequest::Mode::Open;
    r.title = "Open polygons";
    // Two filters, the second with two patterns. The check below expects the second to appear as
    // "All Supported Files (*.sply *.arc)" and the first one unchanged, with the first one
    // selected.
    r.filters = {{"SPLY Files (*.sply)", {"*.sply"}}, {"All Supported Files", {"*.sply", "*.arc"}}};
    r.defaultExtension = "sply";
    r.initialName = "*.sply";
    r.startFolder = tmp.path();
    r.fileMustExist = true;

    auto seen = std::make_shared<QStringList>();
    whenModal([seen, &tmp](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        *seen << d->windowTitle() << d->nameFilters() << d->selectedNameFilter() << d->directory().absolutePath();
        // Only the Qt-drawn dialog is a QFileDialog widget that activeModalWidget can find and the
        // test can drive, so the backend must ask for it.
        EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
        d->selectFile(QString::fromStdString(tmp.file("a.sply")));
        // accept is reached through QDialog's public declaration; the call is virtual, so the file
        // dialog's own accept still runs.
        static_cast<QDialog*>(d)->accept();
    });
    platform::QtDialogBackend backend;
    // Accepting with a selected file returns its full path; rejecting (below) returns nullopt.
    EXPECT_EQ(backend.getFile(r), std::optional<std::string>(tmp.file("a.sply")));
    EXPECT_EQ(*seen, (QStringList{"Open polygons", "SPLY Files (*.sply)", "All Supported Files (*.sply *.arc)",
                                  "SPLY Files (*.sply)", QString::fromStdString(tmp.path())}));

    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(backend.getFile(r), std::nullopt);
}

TEST(QtDialogBackend, ColoursTravelAsColorRef)
{
    // The packed layout is 0x00BBGGRR, with red in the low byte. For example, 0x00332211 gives red
    // 0x11, green 0x22 and blue 0x33.
    EXPECT_EQ(platform::colorFromColorRef(0x00332211u), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(platform::colorRefFromColor(QColor(0x11, 0x22, 0x33)), 0x00332211u);

    auto initial = std::make_shared<QColor>();
    whenModal([initial](QWidget* w) {
        auto* d = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(d, nullptr);
        *initial = d->currentColor();
        d->setCurrentColor(QColor(1, 2, 3));
        static_cast<QDialog*>(d)->accept();
    });
    platform::QtDialogBackend backend;
    // The dialog opens on the passed colour, and the picked QColor(1, 2, 3) comes back packed as
    // 0x00030201.
    EXPECT_EQ(backend.chooseColor(0x00332211u), std::optional<std::uint32_t>(0x00030201u));
    EXPECT_EQ(*initial, QColor(0x11, 0x22, 0x33));
}

}  // namespace

// QApplication is built before InitGoogleTest, so it takes out the Qt arguments it knows (such as
// -platform) before googletest parses the rest. It lives for the whole run because every test
// creates widgets.
int main(int argc, char** argv)
{
    platform::initConsole();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
