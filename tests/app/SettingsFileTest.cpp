// The settings file met at start-up, whatever it holds: a file that is not settings is named in a
// warning and kept aside before anything is written, a good one is read, and the file written at
// exit holds the program's settings.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include <gtest/gtest.h>

#include "app/MoskFal.h"
#include "support/FileDialogs.h"
#include "support/gl/GLBitmapFont.h"
#include "platform/core/Profile.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

namespace {

using namespace std::string_literals;

// The file the program writes with its default settings and no recent files.
const char kDefaults[] =
    "[OpenGL%20back%20color]\nBlue=0\nGreen=0\nRed=0\n\n"
    "[OpenGL%20light%20ambient%20color]\nBlue=0\nGreen=50\nRed=50\n\n"
    "[OpenGL%20light%20diffuse%20color]\nBlue=0\nGreen=200\nRed=200\n\n"
    "[OpenGL%20light%20emission%20color]\nBlue=0\nGreen=100\nRed=100\n\n"
    "[OpenGL%20light%20specular%20color]\nBlue=0\nGreen=100\nRed=100\n\n"
    "[OpenGL%20mat%20shininess]\nValue=60\n\n"
    "[OpenGL%20predefine%20mat%20selection]\nValue=-1\n\n"
    "[Pseudocolor%20type]\nValue=0\n\n"
    "[Recent%20File%20List]\nFile1=\nFile10=\nFile2=\nFile3=\nFile4=\nFile5=\nFile6=\nFile7=\nFile8=\nFile9=\n";

// A file as the program writes it, with settings of its own.
const char kGood[] =
    "[OpenGL%20back%20color]\nBlue=12\nGreen=11\nRed=10\n\n"
    "[OpenGL%20light%20ambient%20color]\nBlue=0\nGreen=50\nRed=50\n\n"
    "[OpenGL%20light%20diffuse%20color]\nBlue=0\nGreen=200\nRed=200\n\n"
    "[OpenGL%20light%20emission%20color]\nBlue=0\nGreen=100\nRed=100\n\n"
    "[OpenGL%20light%20specular%20color]\nBlue=0\nGreen=100\nRed=100\n\n"
    "[OpenGL%20mat%20shininess]\nValue=77\n\n"
    "[OpenGL%20predefine%20mat%20selection]\nValue=2\n\n"
    "[Pseudocolor%20type]\nValue=4\n\n"
    "[Recent%20File%20List]\nFile1=/data/\xE5\xBD\xA2\xE7\x8A\xB6 u.sply\nFile10=\nFile2=\"/data/a;b.sply\"\nFile3=\n"
    "File4=\nFile5=\nFile6=\nFile7=\nFile8=\nFile9=\n";

// The same settings written by hand: comments, blank lines, spaces round the '=', quotes, entries
// left out.
const char kGoodByHand[] =
    "; Quillmor settings\n\n"
    "[OpenGL%20back%20color]\n  Red = 10\nGreen=11 ; the green byte\nBlue=\"12\"\n\n\n"
    "; shine\n[OpenGL%20mat%20shininess]\nValue=77\r\n"
    "[OpenGL%20predefine%20mat%20selection]\nValue=2\n"
    "[Pseudocolor%20type]\nValue=4\n"
    "[Recent%20File%20List]\nFile1=/data/\xE5\xBD\xA2\xE7\x8A\xB6 u.sply\nFile2=\"/data/a;b.sply\"\n";

// Gives the first 3,000 bytes of the grid JPEG from the data folder: binary content with no line
// of settings in it.
std::string jpegBytes()
{
    // Without QM_SOURCE_DIR the path is read from the current folder.
    const char* root = std::getenv("QM_SOURCE_DIR");
    return qmtest::readFile(std::string(root ? root : ".") + "/data/grid_100x100.jpg").substr(0, 3000);
}

}  // namespace

// Unlike the other fixtures it installs no profile of its own: each case builds one over the
// settings file it has just laid out.
class SettingsFileTest : public ::testing::Test {
protected:
    SettingsFileTest() { g_rememberCurrentDirectory = false; }
    ~SettingsFileTest() override
    {
        // The application goes before the global profile is put back, so nothing it does at
        // destruction reaches a profile of a case.
        app.reset();
        platform::setProfile(previousProfile);
        resetFileDialogDefaults();
        resetGLSupportDefaults();
    }

    qmtest::TempDir dir;
    // Taken when the fixture is built, before any case installs its own profile, so each case and
    // the destructor can return to it.
    platform::Profile* previousProfile = platform::profile();
    platform::testing::RecordingMessageSink messages;
    platform::testing::ScriptedDialogBackend dialogs;
    std::unique_ptr<CMoskFalApp> app;
};

TEST_F(SettingsFileTest, AFileThatIsNotSettingsIsNamedKeptAsItWasAndWrittenAnewAtExit)
{
    // Inside a "config" folder that each case removes and makes anew.
    const std::string settings = dir.file("config/Quillmor.conf");
    // Expected for content that is not settings: the file was copied aside as ".broken" and is
    // rewritten at exit.
    const std::string notSettings =
        "The settings file " + settings +
        " is not in the settings format.\nThe settings it does not give start from their defaults; the file is "
        "kept as " + settings + ".broken and written anew at exit.";
    // Expected when the path is a folder or a named pipe: nothing is read and nothing is stored at
    // exit.
    const std::string cannotBeRead = "The settings file " + settings +
                                     " cannot be read.\nThe settings start from their defaults and are not stored "
                                     "at exit.";
    // Expected when ".broken" is already taken by a folder: the file is left as it is and nothing
    // is stored at exit.
    const std::string cannotBeKept =
        "The settings file " + settings +
        " is not in the settings format.\nThe settings it does not give start from their defaults; it cannot be "
        "kept as " + settings + ".broken, so it is left as it is and the settings are not stored at exit.";
    // The defaults, but for what a damaged file gave.
    auto defaultsBut = [](const std::string& from, const std::string& to) {
        std::string s = kDefaults;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    enum class Kind { File, Folder, Pipe, FileWithoutRoomForItsCopy };
    const struct {
        const char* name;
        Kind kind;
        std::string content;
        std::string warning;  // empty: none
        // The red byte is lowest. Red=10, Green=11, Blue=12 give 0x0C0B0A, and a lone Red=255
        // gives 0x0000FF.
        std::uint32_t backColor;
        int shininess;
        std::vector<std::string> recent;
        // Not compared for a folder or a pipe; those are checked by their kind instead.
        std::string atExit;  // the file after exit; for a folder or a pipe, it stays one
    } cases[] = {
        {"three lines of plain text", Kind::File, "Dear diary,\ntoday I wrote three lines.\nThe end.\n", notSettings,
         0x000000, 60, {}, kDefaults},
        {"3,000 bytes of a JPEG", Kind::File, jpegBytes(), notSettings, 0x000000, 60, {}, kDefaults},
        {"settings followed by NULs", Kind::File, "[OpenGL%20mat%20shininess]\nValue=70\n" + std::string(16, '\0'),
         notSettings, 0x000000, 70, {}, defaultsBut("Value=60", "Value=70")},
        {"a section never closed", Kind::File, "[OpenGL back color\nRed=255\n", notSettings, 0x0000FF, 60, {},
         defaultsBut("Blue=0\nGreen=0\nRed=0", "Blue=0\nGreen=0\nRed=255")},
        {"\"[[[\"", Kind::File, "[[[\n", notSettings, 0x000000, 60, {}, kDefaults},
        {"a folder", Kind::Folder, "", cannotBeRead, 0x000000, 60, {}, ""},
        {"a named pipe", Kind::Pipe, "", cannotBeRead, 0x000000, 60, {}, ""},
        {"plain text with a folder in the place of its copy", Kind::FileWithoutRoomForItsCopy,
         "three lines\nof plain\ntext\n", cannotBeKept, 0x000000, 60, {}, "three lines\nof plain\ntext\n"},
        {"an empty file", Kind::File, "", "", 0x000000, 60, {}, kDefaults},
        {"a file as the program writes it", Kind::File, kGood, "", 0x0C0B0A, 77,
         {"/data/\xE5\xBD\xA2\xE7\x8A\xB6 u.sply", "/data/a;b.sply"}, kGood},
        {"a file with comments and blank lines", Kind::File, kGoodByHand, "", 0x0C0B0A, 77,
         {"/data/\xE5\xBD\xA2\xE7\x8A\xB6 u.sply", "/data/a;b.sply"}, kGood},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from an empty folder keeps a ".broken" copy of an earlier case from counting in
        // this one.
        std::filesystem::remove_all(dir.file("config"));
        std::filesystem::create_directories(dir.file("config"));
        // The folder holds a file, so it is not empty and is checked again after exit.
        if (c.kind == Kind::Folder) {
            std::filesystem::create_directory(settings);
            qmtest::writeFile(settings + "/inside", "x");
        } else if (c.kind == Kind::Pipe) {
            // A FIFO with owner read and write, which the profile cannot read as a file.
            ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
        } else {
            qmtest::writeFile(settings, c.content);
        }
        // The settings file was written by the last branch above; a folder with a file in it now
        // takes the place its copy would need.
        if (c.kind == Kind::FileWithoutRoomForItsCopy) {
            std::filesystem::create_directory(settings + ".broken");
            qmtest::writeFile(settings + ".broken/inside", "x");
        }
        // Built only once the path holds what the case wants, and the message log is cleared after
        // it, so the boxes counted are those raised from here on.
        std::unique_ptr<platform::Profile> profile = platform::makeIniProfile(settings);
        platform::setProfile(profile.get());
        messages.messages.clear();
        app = std::make_unique<CMoskFalApp>();
        {
            qmtest::StdoutCapture out;
            ASSERT_TRUE(app->InitInstance({}));
            // Several rounds of events let work posted during start-up run before the boxes are
            // read.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
        }
        std::vector<std::pair<std::string, std::string>> boxes;
        for (const platform::testing::RecordedMessage& m : messages.messages)
            boxes.emplace_back(m.title, m.text);
        if (c.warning.empty()) {
            // The streamed text is only evaluated when the check fails, so front() is reached only
            // when the list has an entry.
            EXPECT_TRUE(boxes.empty()) << boxes.front().second;
        } else {
            EXPECT_EQ(boxes, (std::vector<std::pair<std::string, std::string>>{{"WARNING", c.warning}}));
        }
        // A rejected file's copy holds its bytes unchanged, NULs and JPEG data included.
        if (c.warning == notSettings) {
            EXPECT_EQ(qmtest::readFile(settings + ".broken"), c.content);
        } else if (c.kind != Kind::FileWithoutRoomForItsCopy) {
            EXPECT_FALSE(std::filesystem::exists(settings + ".broken"));
        }
        EXPECT_EQ(app->m_backColor, c.backColor);
        EXPECT_EQ(app->m_shininess, c.shininess);
        EXPECT_EQ(app->recentFiles().entries(), c.recent);

        // The settings are written at exit. The application and the profile are then released and
        // the previous profile restored before the file is read back.
        app->ExitInstance(0);
        app.reset();
        profile.reset();
        platform::setProfile(previousProfile);
        // A folder keeps its file and a pipe stays a pipe. Every other path holds atExit: defaults
        // plus what a damaged file gave, the good settings in the program's own layout, or the
        // untouched text when no copy could be kept.
        if (c.kind == Kind::Folder) {
            EXPECT_TRUE(std::filesystem::is_directory(settings));
            EXPECT_EQ(qmtest::readFile(settings + "/inside"), "x");
        } else if (c.kind == Kind::Pipe) {
            EXPECT_EQ(std::filesystem::status(settings).type(), std::filesystem::file_type::fifo);
        } else {
            EXPECT_EQ(qmtest::readFile(settings), c.atExit);
        }
        // Writing the file anew at exit leaves the copy as it was.
        if (c.warning == notSettings) {
            EXPECT_EQ(qmtest::readFile(settings + ".broken"), c.content);
        }
        // The folder standing where the copy would go still holds its file.
        if (c.kind == Kind::FileWithoutRoomForItsCopy) {
            EXPECT_EQ(qmtest::readFile(settings + ".broken/inside"), "x");
        }
    }
}
