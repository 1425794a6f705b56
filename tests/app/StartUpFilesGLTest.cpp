// The files the program reads by itself when a window opens (the font image and the grid image),
// broken in the start folder or in the program's own data folder: the program is started as a user
// starts it, with a mesh on its command line, in a real OpenGL window (Xvfb).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "support/Messages.h"
#include "support/gl/Texture.h"
#include "platform/qt/QtMessageSink.h"
#include "tests/app/MessageBoxPress.h"
#include "tests/app/RunningAppFixture.h"

namespace {

enum class State { Good, Missing, Empty, Text, CutOff, DamagedPng };

const char* stateName(State s)
{
    switch (s) {
        case State::Good:
            return "good";
        case State::Missing:
            return "missing";
        case State::Empty:
            return "empty";
        case State::Text:
            return "text";
        case State::CutOff:
            return "cut off";
        case State::DamagedPng:
            return "damaged png";
    }
    return "";
}

std::string bundled(const std::string& name)
{
    return std::string(std::getenv("QM_SOURCE_DIR")) + "/data/" + name;
}

// Puts the file `name` of the program's data in the state `s` at `path`.
void makeFile(const std::string& path, const std::string& name, State s)
{
    const std::string good = qmtest::readFile(bundled(name));
    switch (s) {
        case State::Good:
            qmtest::writeFile(path, good);
            break;
        case State::Missing:
            break;
        case State::Empty:
            qmtest::writeFile(path, "");
            break;
        case State::Text:
            qmtest::writeFile(path, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
            break;
        case State::CutOff:
            qmtest::writeFile(path, good.substr(0, good.size() / 2));
            break;
        case State::DamagedPng:
            qmtest::writeFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + "not the chunks of a picture");
            break;
    }
}

class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

}  // namespace

class StartUpFilesTest : public qmtest::RunningAppTest {
protected:
    StartUpFilesTest()
    {
        std::filesystem::create_directory(start.file("data"));
        std::filesystem::create_directory(own.file("data"));
        bundledDataFoldersOverride() = {own.file("data")};
    }
    ~StartUpFilesTest() override
    {
        app.reset();
        bundledDataFoldersOverride().clear();
    }

    // The program started from the start folder with a mesh on its command line, until its 3D
    // window is made; `duringStartUp` holds what was shown before start-up returned.
    void startWithAMesh()
    {
        const std::string mesh = dir.file("fan.obj");
        qmtest::writeFile(mesh, qmtest::kFanObj);
        WorkingFolder cwd(start.path());
        app = std::make_unique<CMoskFalApp>();
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            ASSERT_TRUE(app->InitInstance({mesh}));
            duringStartUp = messages.messages;
            for (int i = 0; i < 200 && !(view() && view()->m_pFont); ++i) {
                QApplication::processEvents();
                QTest::qWait(5);
            }
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
        }
        ASSERT_NE(view(), nullptr);
        ASSERT_NE(view()->m_pFont, nullptr) << "the 3D window was never made";
    }
    CMosk_3Dview* view()
    {
        for (CChildFrame* c : frame().childFrames())
            if (auto* doc = dynamic_cast<CMosk_3Ddoc*>(c->frameDocument()))
                return doc->view();
        return nullptr;
    }
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> texts;
        for (const auto& m : messages.messages) {
            EXPECT_EQ(m.kind, platform::MessageKind::Warning);
            EXPECT_EQ(m.title, "WARNING");
            texts.push_back(m.text);
        }
        return texts;
    }

    qmtest::TempDir start;  // where the program is started from
    qmtest::TempDir own;    // the program's own folder
    std::vector<platform::testing::RecordedMessage> duringStartUp;
};

// Each state of the font image in the start folder and in the program's own data folder: a broken
// one is named by its full path with what is wrong with it, the next place is tried, and the
// program goes on with the font it found or without one. Nothing is shown while the window is made.
TEST_F(StartUpFilesTest, ABrokenFontIsNamedAndTheNextPlaceIsTried)
{
    const std::string inStart = start.file("data/font.bmp");
    const std::string inOwn = own.file("data/font.bmp");
    const struct {
        State start;
        State own;
        std::vector<std::string> warnings;
        std::string used;  // empty: no font
    } cases[] = {
        {State::Empty, State::Good,
         {"Cannot load the texture image: " + inStart + " (the file is empty).\nUsing " + inOwn + " instead."},
         inOwn},
        {State::Text, State::Good,
         {"Cannot load the texture image: " + inStart + " (not an image).\nUsing " + inOwn + " instead."},
         inOwn},
        {State::CutOff, State::Good,
         {"Cannot load the texture image: " + inStart + " (the image is cut off).\nUsing " + inOwn + " instead."},
         inOwn},
        {State::DamagedPng, State::Good,
         {"Cannot load the texture image: " + inStart + " (the image cannot be decoded).\nUsing " + inOwn +
          " instead."},
         inOwn},
        {State::Missing, State::Good, {}, inOwn},
        {State::Good, State::Empty, {}, inStart},
        {State::Missing, State::Missing,
         {"Cannot load the texture image: " + inStart + " (no such file).\nCannot load the texture image: " + inOwn +
          " (no such file).\nGoing on without it."},
         ""},
        {State::Text, State::Empty,
         {"Cannot load the texture image: " + inStart + " (not an image).\nCannot load the texture image: " + inOwn +
          " (the file is empty).\nGoing on without it."},
         ""},
        {State::Missing, State::CutOff,
         {"Cannot load the texture image: " + inStart + " (no such file).\nCannot load the texture image: " + inOwn +
          " (the image is cut off).\nGoing on without it."},
         ""},
    };
    makeFile(own.file("data/grid_100x100.jpg"), "grid_100x100.jpg", State::Good);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("start ") + stateName(c.start) + ", own " + stateName(c.own));
        std::filesystem::remove(inStart);
        std::filesystem::remove(inOwn);
        makeFile(inStart, "font.bmp", c.start);
        makeFile(inOwn, "font.bmp", c.own);
        messages.messages.clear();
        startWithAMesh();
        EXPECT_TRUE(duringStartUp.empty()) << duringStartUp.front().text;
        EXPECT_EQ(warnings(), c.warnings);
        const CTexture* font = view()->m_pFont->texture();
        if (c.used.empty()) {
            EXPECT_EQ(font, nullptr);
        } else {
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->path(), c.used);
            EXPECT_EQ(font->width(), 256);
        }
        // The program goes on: the mesh's window is in front, the grid behind it.
        EXPECT_EQ(front3D(), view()->document());
        ASSERT_NE(view()->m_pTexture, nullptr);
        EXPECT_EQ(view()->m_pTexture->path(), own.file("data/grid_100x100.jpg"));
        app.reset();
    }
}

// The grid image behind the scene, broken the same ways.
TEST_F(StartUpFilesTest, ABrokenGridImageIsNamedAndTheNextPlaceIsTried)
{
    const std::string inStart = start.file("data/grid_100x100.jpg");
    const std::string inOwn = own.file("data/grid_100x100.jpg");
    const struct {
        State start;
        State own;
        std::vector<std::string> warnings;
        std::string used;
    } cases[] = {
        {State::Empty, State::Good,
         {"Cannot load the texture image: " + inStart + " (the file is empty).\nUsing " + inOwn + " instead."},
         inOwn},
        {State::CutOff, State::Good,
         {"Cannot load the texture image: " + inStart + " (the image is cut off or damaged).\nUsing " + inOwn +
          " instead."},
         inOwn},
        {State::Text, State::Missing,
         {"Cannot load the texture image: " + inStart + " (not an image).\nCannot load the texture image: " + inOwn +
          " (no such file).\nGoing on without it."},
         ""},
        {State::Missing, State::Missing,
         {"Cannot load the texture image: " + inStart + " (no such file).\nCannot load the texture image: " + inOwn +
          " (no such file).\nGoing on without it."},
         ""},
    };
    makeFile(own.file("data/font.bmp"), "font.bmp", State::Good);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("start ") + stateName(c.start) + ", own " + stateName(c.own));
        std::filesystem::remove(inStart);
        std::filesystem::remove(inOwn);
        makeFile(inStart, "grid_100x100.jpg", c.start);
        makeFile(inOwn, "grid_100x100.jpg", c.own);
        messages.messages.clear();
        startWithAMesh();
        EXPECT_TRUE(duringStartUp.empty()) << duringStartUp.front().text;
        EXPECT_EQ(warnings(), c.warnings);
        if (c.used.empty()) {
            EXPECT_EQ(view()->m_pTexture, nullptr);
        } else {
            ASSERT_NE(view()->m_pTexture, nullptr);
            EXPECT_EQ(view()->m_pTexture->path(), c.used);
            EXPECT_EQ(view()->m_pTexture->width(), 800);
        }
        ASSERT_NE(view()->m_pFont->texture(), nullptr);
        EXPECT_EQ(front3D(), view()->document());
        app.reset();
    }
}

// With the real message box: the warning about a broken font comes once the 3D window is made
// (its font and its grid are in place when the box shows), Return closes it, and the program goes
// on drawing the mesh in that window.
TEST_F(StartUpFilesTest, TheBoxAboutABrokenFontComesAfterTheWindowIsMade)
{
    makeFile(start.file("data/font.bmp"), "font.bmp", State::Text);
    makeFile(own.file("data/font.bmp"), "font.bmp", State::Good);
    makeFile(own.file("data/grid_100x100.jpg"), "grid_100x100.jpg", State::Good);
    platform::QtMessageSink realBoxes;
    platform::MessageSink* previous = platform::setMessageSink(&realBoxes);
    bool shown = false, windowMadeWhenShown = false;
    const qmtest::SeenBox seen = qmtest::answerBoxDuring(
        qmtest::BoxPress::Return,
        [&] {
            startWithAMesh();
            for (int i = 0; i < 100 && !shown; ++i)
                QTest::qWait(10);
        },
        [&] {
            shown = true;
            CMosk_3Dview* v = view();
            windowMadeWhenShown = v && v->m_pFont && v->m_pTexture;
        });
    platform::setMessageSink(previous);
    EXPECT_EQ(seen.text, "Cannot load the texture image: " + start.file("data/font.bmp") +
                           " (not an image).\nUsing " + own.file("data/font.bmp") + " instead.");
    EXPECT_TRUE(windowMadeWhenShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_NE(view()->m_pFont->texture(), nullptr);
    EXPECT_EQ(view()->m_pFont->texture()->path(), own.file("data/font.bmp"));
    EXPECT_EQ(front3D(), view()->document());
    EXPECT_FALSE(view()->grabFrame().isNull());
}

// A settings file that cannot be read: named by its full path in a warning shown once the windows
// are made, kept aside before the settings are written anew at exit, and the program goes on with
// what could be read of it (here one recent file that no longer exists, after the mesh it opened)
// and defaults for the rest.
TEST_F(StartUpFilesTest, ABrokenSettingsFileIsNamedKeptAndTheProgramGoesOn)
{
    makeFile(own.file("data/font.bmp"), "font.bmp", State::Good);
    makeFile(own.file("data/grid_100x100.jpg"), "grid_100x100.jpg", State::Good);
    const std::string settings = dir.file("broken/settings.ini");
    const std::string gone = dir.file("gone.sply");
    const struct {
        std::string name;
        std::string content;  // "/" for a folder in its place
        std::string warning;
        std::vector<std::string> recent;
        std::uint32_t backColor;  // what was read of it
    } cases[] = {
        {"garbage with one readable entry",
         "this is no settings file\n[[[\n[Recent%20File%20List]\nFile1=" + gone + "\n" + std::string("\x00\x01\x02", 3),
         "The settings file " + settings +
             " is not in the settings format.\nThe settings it does not give start from their defaults; the file is "
             "kept as " + settings + ".broken and written anew at exit.",
         {gone},
         0x000000},
        {"a section that never closes", "[OpenGL back color\nRed=255\n",
         "The settings file " + settings +
             " is not in the settings format.\nThe settings it does not give start from their defaults; the file is "
             "kept as " + settings + ".broken and written anew at exit.",
         {},
         0x0000FF},
        {"a folder", "/",
         "The settings file " + settings +
             " cannot be read.\nThe settings start from their defaults and are not stored at exit.",
         {},
         0x000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.file("broken"));
        std::filesystem::create_directories(dir.file("broken"));
        if (c.content == "/")
            std::filesystem::create_directory(settings);
        else
            qmtest::writeFile(settings, c.content);
        std::unique_ptr<platform::Profile> broken = platform::makeIniProfile(settings);
        platform::setProfile(broken.get());
        messages.messages.clear();
        startWithAMesh();
        EXPECT_TRUE(duringStartUp.empty()) << duringStartUp.front().text;
        EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
        EXPECT_EQ(front3D(), view()->document());
        std::vector<std::string> recent = {dir.file("fan.obj")};
        recent.insert(recent.end(), c.recent.begin(), c.recent.end());
        EXPECT_EQ(app->recentFiles().entries(), recent);
        EXPECT_EQ(app->m_backColor, c.backColor);
        app->ExitInstance(0);
        app.reset();
        platform::setProfile(profile.get());
        if (c.content != "/") {
            EXPECT_EQ(qmtest::readFile(settings + ".broken"), c.content);
            // Written anew: it reads now, with what was read of it.
            std::unique_ptr<platform::Profile> again = platform::makeIniProfile(settings);
            EXPECT_EQ(again->readProblem(), "");
            EXPECT_EQ(again->getString("Recent File List", "File1", ""), dir.file("fan.obj"));
            EXPECT_EQ(again->getString("Recent File List", "File2", ""), c.recent.empty() ? "" : c.recent[0]);
            EXPECT_EQ(again->getInt("OpenGL back color", "Red", -1), static_cast<int>(c.backColor));
        }
    }
}
