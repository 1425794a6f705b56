// One key, one command, through the running program with its "Polygon and Region" panel open
// (offscreen platform). Keys come as the window system sends them: a ShortcutOverride and the press
// to the focused widget of the window in front, the release to the window in front by the time the
// key is let go, which is the box or dialog that the press opened; a held key sends a release and a
// press of one time stamp again and again, marked as repeats or not, until its release. The
// questions are real boxes and the file dialog a real modal window, each with its own event loop,
// in which those keys arrive.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/core/DialogBackend.h"
#include "platform/qt/QtMessageSink.h"
#include "tests/app/UnsavedWorkFixture.h"

namespace {

const char kQuestion[] = "The synthesized result of bar.sply has not been written.\nLoad anyway?";

// The window system's clock, in milliseconds.
quint64 g_clock = 1000;

// A key as the window system sends it to a window, at `time`: to the window's focused widget, a
// press after its ShortcutOverride. A held key repeats as a release and a press of one time
// stamp, marked as repeats (`repeat`) or, as some come, unmarked.
void sendKey(QWidget* window, bool press, Qt::Key key, Qt::KeyboardModifiers mods, bool repeat, quint64 time)
{
    QWidget* to = window->focusWidget() ? window->focusWidget() : window;
    const QString text = mods == Qt::NoModifier ? QString(QChar(QTest::keyToAscii(key))) : QString();
    if (press) {
        QKeyEvent over(QEvent::ShortcutOverride, key, mods, text, repeat);
        over.setTimestamp(time);
        over.ignore();
        QApplication::sendEvent(to, &over);
    }
    QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, text, repeat);
    e.setTimestamp(time);
    QApplication::sendEvent(to, &e);
    QApplication::processEvents();
}

// A key pressed, and let go a little later (in the window in front by then).
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods)
{
    g_clock += 500;
    sendKey(window, true, key, mods, false, g_clock);
}
void release(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods)
{
    g_clock += 90;
    sendKey(window, false, key, mods, false, g_clock);
}
// `n` repeats of the key held down, each a release and a press of one time stamp.
void repeats(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods, int n, bool marked)
{
    for (int i = 0; i < n; ++i) {
        g_clock += 40;
        sendKey(window, false, key, mods, marked, g_clock);
        sendKey(window, true, key, mods, marked, g_clock);
    }
}

// The user at the keyboard: answers every question with `answer` and cancels every file dialog
// (a modal window of its own here); the first box or dialog to come gets the keys of `inFirst`
// while it is up (the key's release, a held key's repeats). Records what came.
class User final : public platform::DialogBackend {
public:
    explicit User(int answer) : m_answer(answer)
    {
        m_previousSink = platform::setMessageSink(&m_boxes);
        m_previousDialogs = platform::setDialogBackend(this);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerBox(); });
        m_timer.start();
    }
    ~User() override
    {
        platform::setDialogBackend(m_previousDialogs);
        platform::setMessageSink(m_previousSink);
    }

    std::optional<std::string> getFile(const platform::FileDialogRequest& request) override
    {
        fileDialogs.push_back(request.title);
        QDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(QString::fromStdString(request.title));
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            keysWhileUp(&dialog);
            dialog.reject();
        });
        dialog.exec();
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::uint32_t> chooseColor(std::uint32_t) override { return std::nullopt; }

    std::function<void(QWidget*)> inFirst;
    std::vector<std::string> boxes;
    std::vector<std::string> fileDialogs;

private:
    void keysWhileUp(QWidget* modal)
    {
        if (!inFirst)
            return;
        const std::function<void(QWidget*)> keys = std::move(inFirst);
        inFirst = nullptr;
        keys(modal);
    }
    void answerBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || m_busy)
            return;
        m_busy = true;
        boxes.push_back(box->text().toStdString());
        keysWhileUp(box);
        QAbstractButton* button = box->button(m_answer == platform::kYes ? QMessageBox::Yes : QMessageBox::No);
        if (!button)
            button = box->button(QMessageBox::Ok);
        QTest::mouseClick(button, Qt::LeftButton);
        m_busy = false;
    }

    int m_answer;
    bool m_busy = false;
    platform::QtMessageSink m_boxes;
    platform::MessageSink* m_previousSink = nullptr;
    platform::DialogBackend* m_previousDialogs = nullptr;
    QTimer m_timer;
};

// A 2D view that takes no key, and opens a dialog for the key K, in which K is let go; it records
// what it sees of the keys.
class DialogOnKeyView : public CMosk_2Dview {
public:
    explicit DialogOnKeyView(std::vector<std::string>* log) : m_log(log) {}
    bool preTranslateKey(const QKeyEvent& e) override
    {
        if (e.key() != Qt::Key_K)
            return false;
        m_log->push_back("pre K");
        QDialog dialog(this);
        QTimer::singleShot(0, &dialog, [&dialog] {
            release(&dialog, Qt::Key_K, Qt::NoModifier);
            dialog.reject();
        });
        dialog.exec();
        return false;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_K)
            m_log->push_back("key K");
        e->ignore();
    }

private:
    std::vector<std::string>* m_log;
};

enum class Focus { View, PanelButton, WindowArea, MainWindow };
enum class Stroke { TapNo, TapYes, HeldNo, HeldUnmarkedNo };

class KeyOnceTest : public unsavedwork::UnsavedWorkTest {
protected:
    // The widget that has the focus, in the window in front.
    QWidget* focusOn(CMosk_2Ddoc* doc, Focus focus)
    {
        activate(doc);
        QWidget* w = nullptr;
        switch (focus) {
            case Focus::View:
                w = viewOf(doc);
                break;
            case Focus::PanelButton:
                w = panelOf(doc)->item(1085);  // "del"
                break;
            case Focus::WindowArea:
                w = frame().mdiArea();
                break;
            case Focus::MainWindow:
                w = &frame();
                break;
        }
        // The first activation after a box gives the focus back to the window worked in before
        // it: the user clicks again.
        for (int i = 0; i < 3 && QApplication::focusWidget() != w; ++i) {
            w->window()->activateWindow();
            w->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
        }
        return w;
    }
    struct Came {
        std::vector<std::string> boxes;
        std::vector<std::string> fileDialogs;
    };
    // One stroke of the key with the focus on `target`, answered as `stroke` says.
    Came strike(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods, Stroke stroke)
    {
        User user(stroke == Stroke::TapYes ? platform::kYes : platform::kNo);
        QWidget* window = target->window();
        const bool held = stroke == Stroke::HeldNo || stroke == Stroke::HeldUnmarkedNo;
        const bool marked = stroke == Stroke::HeldNo;
        user.inFirst = [=](QWidget* up) {
            if (held)
                repeats(up, key, mods, 3, marked);
            else
                release(up, key, mods);
        };
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        press(window, key, mods);
        if (held) {
            // Still held after the question: it repeats in the window in front again, then is let go.
            repeats(window, key, mods, 3, marked);
            release(window, key, mods);
        }
        QApplication::processEvents();
        return Came{user.boxes, user.fileDialogs};
    }
};

}  // namespace

// Over the unwritten result, 0 and Ctrl+L ask once, wherever the focus is: "No" opens no file
// dialog, "Yes" one; a key held through the question asks once too. Nothing is lost on the way.
TEST_F(KeyOnceTest, OneStrokeOfALoadKeyAsksOnceWhereverTheFocusIs)
{
    CMosk_2Ddoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startWithSynthesizedBar(doc));
    ASSERT_NE(panelOf(doc), nullptr);
    ASSERT_TRUE(panelOf(doc)->isVisible());
    const struct {
        const char* name;
        Focus focus;
    } focuses[] = {
        {"view", Focus::View},
        {"panel's button", Focus::PanelButton},
        {"window area", Focus::WindowArea},
        {"main window", Focus::MainWindow},
    };
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{"0", Qt::Key_0, Qt::NoModifier}, {"Ctrl+L", Qt::Key_L, Qt::ControlModifier}};
    const struct {
        const char* name;
        Stroke stroke;
        std::vector<std::string> fileDialogs;
    } strokes[] = {
        {"tap, No", Stroke::TapNo, {}},
        {"tap, Yes", Stroke::TapYes, {"Load Polygons"}},
        {"held, No", Stroke::HeldNo, {}},
        {"held, repeats unmarked, No", Stroke::HeldUnmarkedNo, {}},
    };
    const std::deque<int> chain = doc->lines()->synthesis().m_cagePath.at(0);
    for (const auto& f : focuses)
        for (const auto& k : keys)
            for (const auto& s : strokes) {
                SCOPED_TRACE(std::string(f.name) + ", " + k.name + ", " + s.name);
                QWidget* target = focusOn(doc, f.focus);
                ASSERT_EQ(QApplication::focusWidget(), target);
                const Came came = strike(target, k.key, k.mods, s.stroke);
                EXPECT_EQ(came.boxes, std::vector<std::string>{kQuestion});
                EXPECT_EQ(came.fileDialogs, s.fileDialogs);
                ASSERT_TRUE(doc->hasUnwrittenResult());
                EXPECT_EQ(doc->lines()->synthesis().m_cagePath.at(0), chain);
            }
}

// With nothing unwritten, a tap of 0 or Ctrl+L in the view opens one file dialog, in which the
// key is let go; cancelled, nothing more comes.
TEST_F(KeyOnceTest, ATapOfALoadKeyOpensOneFileDialog)
{
    ASSERT_NO_FATAL_FAILURE(start());
    CMosk_2Ddoc* doc = openBar("bar.sply");
    ASSERT_NE(doc, nullptr);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{"0", Qt::Key_0, Qt::NoModifier}, {"Ctrl+L", Qt::Key_L, Qt::ControlModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        QWidget* target = focusOn(doc, Focus::View);
        const Came came = strike(target, k.key, k.mods, Stroke::TapNo);
        EXPECT_EQ(came.boxes, std::vector<std::string>{});
        EXPECT_EQ(came.fileDialogs, std::vector<std::string>{"Load Polygons"});
    }
}

// A key that the view leaves goes on to the view's own key handler and up through the widgets
// around it, and is pre-translated once: also when the view opened a dialog in which the key was
// let go before the press went on.
TEST_F(KeyOnceTest, AKeyTheViewLeavesIsPreTranslatedOnceThoughADialogTookItsRelease)
{
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<std::string> log;
    frame().m_paneFactories.createRenderPane = [&log](bool) { return new DialogOnKeyView(&log); };
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        app->onFileNew();
    }
    QWidget* view = frame().activeChild()->renderPane()->viewWidget();
    ASSERT_NE(dynamic_cast<DialogOnKeyView*>(view), nullptr);
    frame().activateWindow();
    view->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), view);
    press(&frame(), Qt::Key_K, Qt::NoModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"pre K", "key K"}));
}
