// The settings store: which file contents are settings, what the store writes, and a file that is
// not settings or cannot be read kept as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <QSettings>

#include <gtest/gtest.h>

#include "tests/common/TestUtil.h"

#include "platform/core/Profile.h"

namespace {

using namespace std::string_literals;

// Reports the type of the path itself, not of what a link points to; the error_code overload keeps
// a missing or unreachable path from throwing.
std::filesystem::file_type typeOf(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type();
}

}  // namespace

// Each case feeds raw bytes to platform::isSettingsText: ';' comments, blank lines, a leading byte
// order mark, entries before any section, %-escaped names, escaped values and continued lines
// pass; a '#' comment, stray text, a bad section line, a nameless or quoted key, an open quote,
// NUL, form feed or non-UTF-8 byte fails the whole file.
TEST(SettingsText, SectionsKeyLinesBlankLinesAndCommentsAreSettingsAndNothingElse)
{
    // The bytes are a std::string so that the cases built with the s suffix keep their embedded
    // NUL bytes; a plain char pointer would end each at its first NUL.
    const struct {
        const char* name;
        std::string bytes;
        bool settings;
    } cases[] = {
        {"an empty file", "", true},
        {"blank lines only", "\n \r\n\t\n", true},
        {"the general section", "[General]\ntop=3\n", true},
        {"a byte order mark first", "\xEF\xBB\xBF[S]\na=1\n", true},
        {"entries before any section", "key before any section = 1\n[S]\nb=2\n", true},
        {"comments, blanks and spaces", "; written by hand\n\n  [OpenGL%20back%20color]  \r\nRed = 12 ; inline\r\n"
                                        "Green=\"3\"\n\n;[not a section\n",
         true},
        {"escaped keys and sections", "[K%E9y%20%5B1%5D]\n%FC%3D%3B%22x=5\nsl\\ash=4\n%U4E2D=6\n", true},
        {"quoted and escaped values", "[S]\nq=say \\\"hi\\\" \\\\ back\nsemi=\"a;b\"\nnl=line1\\nline2\\t\\x1\n"
                                      "eq=\"a=b\"\nempty=\nat=@@ByteArray\nlist=a, b\n",
         true},
        {"a value continued on the next line", "[S]\nlong=first \\\nsecond\nnext=1\n", true},
        {"a line break inside quotes", "[S]\nquoted=\"two\nlines\"\nnext=1\n", true},
        {"UTF-8 text", "[S]\ncjk=/home/用户/形状.sply\n", true},
        {"three lines of plain text", "Dear diary,\ntoday I wrote three lines.\nThe end.\n", false},
        {"one line of text among settings", "[S]\na=1\nremember the colours\nb=2\n", false},
        {"a '#' comment", "# settings\n[S]\na=1\n", false},
        {"\"[[[\"", "[[[\n", false},
        {"a section never closed", "[OpenGL back color\nRed=255\n", false},
        {"text after a section", "[S] and more\na=1\n", false},
        {"an empty section name", "[]\na=1\n", false},
        {"an entry without a name", "[S]\n=1\n", false},
        {"a quoted name", "[S]\n\"a\"=1\n", false},
        {"a quote left open", "[S]\na=\"open\nb=2\n", false},
        {"NUL bytes", "[S]\na=1\0\0\0\n"s, false},
        {"a form feed", "[S]\na=1\f\n", false},
        {"the start of a JPEG", "\xFF\xD8\xFF\xE0\0\x10JFIF\0"s, false},
        {"a byte that is not UTF-8", "[S]\na=M\xFCller\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::isSettingsText(c.bytes), c.settings);
    }
}

// Every kind of value the program stores, written through the store, makes a file that passes and
// reads back as written.
TEST(SettingsText, EveryValueTheProgramStoresMakesAFileThatPassesAndReadsBack)
{
    qmtest::TempDir dir;
    const std::string ini = dir.file("written.conf");
    // INT_MIN, INT_MAX, -1 and values above 255 check that the whole int range survives the text
    // round trip.
    const std::vector<int> ints = {0, 1, 44, 255, -1, 300, INT_MIN, INT_MAX};
    // Each string carries something the text format treats specially: separators, quotes,
    // backslashes, percent signs before escape-like text, brackets, a leading @, control bytes
    // including a NUL kept by the s suffix, non-ASCII text, a trailing backslash and a
    // 5000-character value.
    const std::vector<std::string> strings = {
        "",
        "/home/user/shapes/a.sply",
        "relative/b c.sply",
        " leading and trailing blanks ",
        "semi;colon, comma = equals",
        "quote \" backslash \\ percent %U0041 %20",
        "[brackets] and @at",
        "@ByteArray(x)",
        "tab\there, line\nbreak, return\r, NUL\0, bell\a, escape\x1b"s,
        "delete\x7f and C1 \xc2\x85",
        "/数据/形状 模型.sply",
        "ends in a backslash\\",
        "\"quoted\"",
        std::string(5000, 'x'),
    };
    {
        // The profile lives only in this block, so it is destroyed after sync and before the file
        // is read back and reopened.
        auto profile = platform::makeIniProfile(ini);
        const char* const sections[] = {"OpenGL back color", "OpenGL light ambient color", "OpenGL mat shininess",
                                        "OpenGL predefine mat selection", "Pseudocolor type"};
        for (const char* s : sections)
            for (size_t i = 0; i < ints.size(); ++i)
                EXPECT_TRUE(profile->writeInt(s, "Value" + std::to_string(i), ints[i]));
        for (size_t i = 0; i < strings.size(); ++i)
            EXPECT_TRUE(profile->writeString("Recent File List", "File" + std::to_string(i + 1), strings[i]));
        EXPECT_TRUE(profile->writeString("Settings", "Data Folder", "/data/模型 folder/"));
        // A path whose bytes are no UTF-8 is stored as the toolkit reads it.
        EXPECT_TRUE(profile->writeString("Settings", "Odd", "/tmp/M\xFCller"));
        profile->sync();
    }
    const std::string written = qmtest::readFile(ini);
    // What the store writes must itself pass the format check; on failure the file text is
    // printed.
    EXPECT_TRUE(platform::isSettingsText(written)) << written;
    auto reread = platform::makeIniProfile(ini);
    EXPECT_EQ(reread->readProblem(), "");
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(reread->getInt("OpenGL mat shininess", "Value" + std::to_string(i), 12345), ints[i]);
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(reread->getString("Recent File List", "File" + std::to_string(i + 1), "?"), strings[i]);
    EXPECT_EQ(reread->getString("Settings", "Data Folder", "?"), "/data/模型 folder/");
    // The byte that is not UTF-8 reads back replaced by a three-byte sequence, so this value alone
    // differs from what was written.
    EXPECT_EQ(reread->getString("Settings", "Odd", "?"), "/tmp/M\xEF\xBF\xBDller");
}

// Prose, an image or a damaged file: copied aside as it is before anything is written; the first
// write then starts the file anew with what the program read of it and nothing else.
TEST(SettingsProfile, AFileNotInTheFormatIsCopiedAsideAndStartsAnewWithWhatWasRead)
{
    qmtest::TempDir dir;
    const std::string ini = dir.file("Quillmor.conf");
    // Prose and bytes that are not UTF-8 make the file fail the check, yet two sections in it
    // still parse.
    const std::string original = "My notes\n\xFF\xD8 junk=1\n[Recent%20File%20List]\nFile1=/a.sply\n"
                                 "[Pseudocolor%20type]\nValue=5\nOther=7\n";
    qmtest::writeFile(ini, original);
    auto profile = platform::makeIniProfile(ini);
    // The file is opened all the same, with this problem text, and keeps its path as its name.
    EXPECT_EQ(profile->readProblem(), "not in the settings format");
    EXPECT_EQ(profile->fileName(), ini);
    EXPECT_EQ(profile->getString("Recent File List", "File1", ""), "/a.sply");
    EXPECT_EQ(profile->getInt("Pseudocolor type", "Value", 0), 5);
    // keepBrokenFile copies the unchanged file to the path it returns, the name with .broken
    // added.
    EXPECT_EQ(profile->keepBrokenFile(), ini + ".broken");
    EXPECT_EQ(qmtest::readFile(ini + ".broken"), original);
    profile->sync();
    // A sync with nothing written leaves the broken file untouched.
    EXPECT_EQ(qmtest::readFile(ini), original);  // nothing written yet
    EXPECT_TRUE(profile->writeInt("OpenGL mat shininess", "Value", 60));
    profile->sync();
    // The first write rewrites the whole file: only the entry written and the two entries read
    // through getString and getInt remain, so junk=1 and Other=7, never asked for, are gone; here
    // the sections come out in name order with spaces as %20.
    EXPECT_EQ(qmtest::readFile(ini),
              "[OpenGL%20mat%20shininess]\nValue=60\n\n"
              "[Pseudocolor%20type]\nValue=5\n\n"
              "[Recent%20File%20List]\nFile1=/a.sply\n");
    EXPECT_EQ(qmtest::readFile(ini + ".broken"), original);
}

// No copy can be made (a folder of that name is in the way): the file is never written; what is
// written lives for the run.
TEST(SettingsProfile, AFileNotInTheFormatThatCannotBeCopiedIsLeftAsItIs)
{
    qmtest::TempDir dir;
    const std::string ini = dir.file("Quillmor.conf");
    const std::string original = "three lines\nof plain\ntext\n";
    qmtest::writeFile(ini, original);
    // A non-empty folder at the copy's path makes the copy impossible.
    std::filesystem::create_directory(ini + ".broken");
    qmtest::writeFile(ini + ".broken/inside", "x");
    auto profile = platform::makeIniProfile(ini);
    EXPECT_EQ(profile->readProblem(), "not in the settings format");
    EXPECT_EQ(profile->keepBrokenFile(), "");
    // Without a copy the writes report failure and the file is not replaced.
    EXPECT_FALSE(profile->writeInt("OpenGL mat shininess", "Value", 61));
    EXPECT_FALSE(profile->writeString("Settings", "Data Folder", "/d"));
    profile->sync();
    // The values written are still held in memory and read back for the rest of the run.
    EXPECT_EQ(profile->getInt("OpenGL mat shininess", "Value", 0), 61);
    EXPECT_EQ(profile->getString("Settings", "Data Folder", ""), "/d");
    // Destroying the profile writes nothing either: the file and the folder keep their contents.
    profile.reset();
    EXPECT_EQ(qmtest::readFile(ini), original);
    EXPECT_EQ(qmtest::readFile(ini + ".broken/inside"), "x");
}

// A folder, a named pipe (whose reading would hold the program up) or a file without read
// permission: never opened by the store nor written; what is written lives for the run.
TEST(SettingsProfile, APathThatCannotBeReadIsNeitherOpenedNorWritten)
{
    qmtest::TempDir dir;
    enum class Kind { Folder, Pipe, Unreadable };
    const struct {
        const char* name;
        Kind kind;
        std::filesystem::file_type type;
    } cases[] = {
        {"a folder", Kind::Folder, std::filesystem::file_type::directory},
        {"a named pipe", Kind::Pipe, std::filesystem::file_type::fifo},
        {"a file without read permission", Kind::Unreadable, std::filesystem::file_type::regular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Running as root, the unreadable case cannot be made, so it is skipped.
        if (c.kind == Kind::Unreadable && geteuid() == 0)
            continue;  // the superuser reads it all the same
        const std::string path = dir.file(std::string(c.name) + ".conf");
        if (c.kind == Kind::Folder) {
            std::filesystem::create_directory(path);
            qmtest::writeFile(path + "/inside", "x");
        } else if (c.kind == Kind::Pipe) {
            // A named pipe with no writer: opening it to read would wait for one, so this also
            // checks that the store does not open it.
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else {
            qmtest::writeFile(path, "[S]\na=1\n");
            // Mode 0 takes away all permission, so the valid settings inside cannot be read.
            ASSERT_EQ(chmod(path.c_str(), 0), 0);
        }
        auto profile = platform::makeIniProfile(path);
        EXPECT_EQ(profile->readProblem(), "cannot be read");
        EXPECT_EQ(profile->fileName(), path);
        EXPECT_EQ(profile->getInt("S", "a", -1), -1);
        // The write is refused for the file yet kept in memory, as the read after sync shows.
        EXPECT_FALSE(profile->writeInt("S", "a", 2));
        profile->sync();
        EXPECT_EQ(profile->getInt("S", "a", -1), 2);
        profile.reset();
        // The path keeps its type: no regular file has replaced the folder or the pipe.
        EXPECT_EQ(typeOf(path), c.type);
        if (c.kind == Kind::Folder) {
            EXPECT_EQ(qmtest::readFile(path + "/inside"), "x");
        }
        if (c.kind == Kind::Unreadable) {
            chmod(path.c_str(), 0600);
            EXPECT_EQ(qmtest::readFile(path), "[S]\na=1\n");
        }
    }
}

TEST(SettingsProfile, TheUsersFileIsTheOneTheStoreUses)
{
    // The user's file name must be the one QSettings picks for this organization and application
    // pair.
    EXPECT_EQ(platform::userProfileFileName(),
              QSettings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Quillmor"))
                  .fileName()
                  .toStdString());
    EXPECT_EQ(platform::makeUserProfile()->fileName(), platform::userProfileFileName());
}
