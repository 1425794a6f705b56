/*
 * Tests the file dialog helpers against a scripted dialog backend and a recording message sink.
 * Each test queues answers, calls a helper, then checks the recorded requests, the console line,
 * any message box and the working directory. A queued answer is a path, an empty string (an empty
 * path) or `std::nullopt` (a cancel), and a request records mode, title, filters, default
 * extension, start folder and so on. A parameterized suite drives all six helpers through
 * `runHelper` for the behaviour they share. The other tests cover the data-folder setting and its
 * profile storage, stream reopening and truncation, multi-extension filters, folder listing and
 * folder browsing. The fixture resets the dialog defaults at both ends and puts the working
 * directory back, because tests change both.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "platform/core/Profile.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

namespace fs = std::filesystem;
using platform::FileDialogRequest;
using platform::FileFilter;
using platform::MessageKind;

namespace {

// Scripted dialogs, recorded boxes, a scratch folder, and the current directory put back afterwards.
class FileDialogs : public testing::Test {
protected:
    // Defaults are reset before anything else so that a setting changed by an earlier test, such
    // as the data folder, does not carry over.
    void SetUp() override
    {
        resetFileDialogDefaults();
        m_savedCwd = fs::current_path();
    }
    void TearDown() override
    {
        // This runs before the members are destroyed, so the process leaves the scratch folder
        // before `TempDir` removes it; tests `chdir` into it directly or through remember mode.
        fs::current_path(m_savedCwd);
        resetFileDialogDefaults();
    }

    // `fileAnswers` is consumed one entry per dialog shown; `fileRequests` keeps every request in
    // order, so index 0 is the first dialog of the test.
    platform::testing::ScriptedDialogBackend dialogs;
    // Every box raised by a helper lands in `messages`; tests that expect silence check it is
    // empty.
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir tmp;

private:
    // Captured after the defaults reset and restored in `TearDown`.
    fs::path m_savedCwd;
};

// The `ASSERT` aborts only this helper on a size mismatch, so the loop never indexes past the
// shorter vector; the index streamed into each `EXPECT` names the failing filter.
void expectFilters(const std::vector<FileFilter>& actual, const std::vector<FileFilter>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].description, expected[i].description) << "filter " << i;
        EXPECT_EQ(actual[i].patterns, expected[i].patterns) << "filter " << i;
    }
}

// The extension "SPLY" gives the filter label "SPLY Files (*.sply)", the pattern, the default
// extension "sply" and the initial name "*.sply", all lowercased. The folder "image_contours\\"
// exists under the working directory yet the dialog still starts in the bundled data folder.
TEST_F(FileDialogs, SaveDialogBuildsOneExtensionFilterAndStartsInTheDataFolder)
{
    // The relative caller folder then resolves inside the scratch folder, where it is created, so
    // the test shows that even an existing data sub-folder is not used as the start.
    fs::current_path(tmp.path());
    fs::create_directories(tmp.file("image_contours"));
    const std::string chosen = tmp.file("out.sply");
    dialogs.fileAnswers.push_back(chosen);
    // The non-empty starting value shows the helper overwrites the path on success.
    std::string path = "unchanged";
    qmtest::StdoutCapture out;
    ASSERT_TRUE(saveFileDialog(path, "SPLY", "Save the polygons", "image_contours\\"));
    // Only the file name is printed, not the full path the dialog returned.
    EXPECT_EQ(out.take(), "#Saving into: out.sply\n");
    EXPECT_EQ(path, chosen);

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& r = dialogs.fileRequests[0];
    EXPECT_EQ(r.mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(r.title, "Save the polygons");
    expectFilters(r.filters, {{"SPLY Files (*.sply)", {"*.sply"}}});
    EXPECT_EQ(r.selectedFilter, 0);
    EXPECT_EQ(r.defaultExtension, "sply");
    EXPECT_EQ(r.initialName, "*.sply");
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_EQ(r.startFolder, bundledDataFolder());
    EXPECT_TRUE(sink.messages.empty());
}


// The upper-case "OBJ" is lowercased for the filter, while the chosen name keeps its case
// ("cat.OBJ") in the path and the console line. The folder "somewhere\\else\\" does not exist, so
// the start is the bundled folder.
TEST_F(FileDialogs, OpenDialogsStartInTheDataFolderSetting)
{
    EXPECT_EQ(openDialogDataFolder(), bundledDataFolder());
    EXPECT_EQ(getFileName(bundledDataFolder()), "data");

    const std::string chosen = tmp.file("cat.OBJ");
    dialogs.fileAnswers.push_back(chosen);
    std::string path;
    qmtest::StdoutCapture out;
    ASSERT_TRUE(openFileDialog(path, "OBJ", "Open a mesh", "somewhere\\else\\"));
    EXPECT_EQ(out.take(), "#Loading from: cat.OBJ\n");
    EXPECT_EQ(path, chosen);
    const FileDialogRequest& r = dialogs.fileRequests.at(0);
    EXPECT_EQ(r.mode, FileDialogRequest::Mode::Open);
    expectFilters(r.filters, {{"OBJ Files (*.obj)", {"*.obj"}}});
    EXPECT_EQ(r.defaultExtension, "obj");
    EXPECT_EQ(r.initialName, "*.obj");
    EXPECT_FALSE(r.overwritePrompt);
    EXPECT_EQ(r.startFolder, bundledDataFolder());

    // Backslashes in the setting are turned into forward slashes before they reach the dialog, as
    // the next check shows.
    setOpenDialogDataFolder("D:\\My Documents\\MODEL");
    openFileDialog(path, "obj", "Open a mesh", "");
    EXPECT_EQ(dialogs.fileRequests.at(1).startFolder, "D:/My Documents/MODEL");
    // An empty setting means no setting: the getter falls back to the bundled folder.
    setOpenDialogDataFolder("");
    EXPECT_EQ(openDialogDataFolder(), bundledDataFolder());
}

// With an INI profile installed, the setting is written under section "Settings", key "Data
// Folder". Once the profile is swapped back, the getter returns the bundled folder again, so the
// value read after the reset came from the installed profile.
TEST_F(FileDialogs, DataFolderSettingIsKeptInTheProfile)
{
    auto profile = platform::makeIniProfile(tmp.file("settings.ini"));
    platform::Profile* previous = platform::setProfile(profile.get());
    setOpenDialogDataFolder(tmp.file("models"));
    resetFileDialogDefaults();  // forgets the in-memory value; the profile still has it
    EXPECT_EQ(openDialogDataFolder(), tmp.file("models"));
    EXPECT_EQ(profile->getString("Settings", "Data Folder", ""), tmp.file("models"));
    platform::setProfile(previous);
    EXPECT_EQ(openDialogDataFolder(), bundledDataFolder());
}

// Every dialog helper, driven the same way, for the cases that apply to all of them.
enum class Helper { OpenPath, SavePath, OpenStream, SaveStream, OpenMultiPath, OpenMultiStream };

// One result shape for every helper, so the parameterized tests can compare them uniformly.
struct HelperRun {
    bool ok = false;            // result, or the stream is open and good
    bool streamFailed = false;  // only for the stream helpers
    // Starts as "unchanged" so a test can tell whether the helper wrote the path.
    std::string path = "unchanged";
};

// Each helper gets the title "T" and the caller folder `f`. The single-extension ones use "sply"
// and the multi ones {"obj","off"}; the scripted answer is returned whatever the filter, so a
// .sply answer serves them all. For streams, `ok` needs both `is_open()` and `good()`. Both
// streams are local, so any opened file is closed on return.
HelperRun runHelper(Helper h, const std::string& f = "f")
{
    HelperRun run;
    std::ifstream in;
    std::ofstream out;
    switch (h) {
        case Helper::OpenPath:
            run.ok = openFileDialog(run.path, "sply", "T", f);
            break;
        case Helper::SavePath:
            run.ok = saveFileDialog(run.path, "sply", "T", f);
            break;
        case Helper::OpenMultiPath:
            run.ok = openFileDialogMultiExt(run.path, {"obj", "off"}, "T", f);
            break;
        case Helper::OpenStream:
            openFileStream(in, "sply", "T", f);
            run.ok = in.is_open() && in.good();
            run.streamFailed = in.fail();
            break;
        case Helper::OpenMultiStream:
            openFileStreamMultiExt(in, {"obj", "off"}, "T", f);
            run.ok = in.is_open() && in.good();
            run.streamFailed = in.fail();
            break;
        case Helper::SaveStream:
            saveFileStream(out, "sply", "T", f);
            run.ok = out.is_open() && out.good();
            run.streamFailed = out.fail();
            break;
    }
    return run;
}

bool isStream(Helper h)
{
    return h == Helper::OpenStream || h == Helper::SaveStream || h == Helper::OpenMultiStream;
}

// Picks which console prefix ("#Saving into:" or "#Loading from:") a test expects.
bool isSave(Helper h)
{
    return h == Helper::SavePath || h == Helper::SaveStream;
}

// Runs every `TEST_P` below once per `Helper` value, on top of the scripted fixture.
class EachDialogHelper : public FileDialogs, public testing::WithParamInterface<Helper> {};

// A cancelled dialog prints nothing, raises no box and leaves the path alone. The stream helpers
// still leave their stream in the failed state, so a caller can test `fail()` after a cancel.
TEST_P(EachDialogHelper, CancelIsSilentAndChangesNothing)
{
    dialogs.fileAnswers.push_back(std::nullopt);
    qmtest::StdoutCapture out;
    HelperRun run = runHelper(GetParam());
    EXPECT_EQ(out.take(), "");
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.path, "unchanged");
    EXPECT_EQ(run.streamFailed, isStream(GetParam()));
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(dialogs.fileRequests.size(), 1u);
}

// An empty path is not treated as a cancel: it raises exactly one framework box, while the path
// stays untouched and the stream fails as on cancel.
TEST_P(EachDialogHelper, EmptyPathShowsTheEmptyPathBox)
{
    dialogs.fileAnswers.push_back(std::string());
    qmtest::StdoutCapture out;
    HelperRun run = runHelper(GetParam());
    EXPECT_EQ(out.take(), "");
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.path, "unchanged");
    EXPECT_EQ(run.streamFailed, isStream(GetParam()));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Framework);
    EXPECT_EQ(sink.messages[0].title, "Quillmor");
    EXPECT_EQ(sink.messages[0].text, "the file path name is empty : !");
}

// With remember mode on, the request carries an empty start folder and the working directory moves
// to the folder of the chosen file. The file is created first so that the open streams succeed.
TEST_P(EachDialogHelper, RememberCurrentDirectoryGivesNoStartFolderAndFollowsTheChoice)
{
    g_rememberCurrentDirectory = true;
    fs::create_directories(tmp.file("x"));
    const std::string chosen = tmp.file("x/y.sply");
    qmtest::writeFile(chosen, "");
    dialogs.fileAnswers.push_back(chosen);
    qmtest::StdoutCapture out;
    HelperRun run = runHelper(GetParam());
    EXPECT_EQ(out.take(), isSave(GetParam()) ? "#Saving into: y.sply\n" : "#Loading from: y.sply\n");
    EXPECT_TRUE(run.ok);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].startFolder, "");
    // `canonical` is used because `current_path` returns the resolved path, which may differ
    // textually from the scratch path.
    EXPECT_EQ(fs::current_path(), fs::canonical(tmp.file("x")));
    EXPECT_TRUE(sink.messages.empty());
}

// Open and save alike: the data folder setting, whatever data sub-folder the caller names (they
// are relative to the folder the program was started in, here one that has them all), unless the
// caller names a folder of the user's own files that exists (the open document's).
TEST_P(EachDialogHelper, StartsInTheDataFolderUnlessGivenAFolderOfTheUsersFiles)
{
    // Relative caller folders resolve here, so the data sub-folders exist. This proves they are
    // recognised by their role and not skipped for being missing. For example, "image_contours/",
    // "\\matlab_file" and "" all start in the bundled folder. An existing absolute "shapes" with
    // or without a trailing "/" starts there, with the slash dropped. A missing "gone" falls back
    // to bundled. A set data folder replaces bundled but does not beat an existing user folder.
    fs::current_path(tmp.path());
    for (const char* sub : {"image_contours", "matlab_file", "view", "shapes", "models"})
        fs::create_directories(tmp.file(sub));
    struct Case {
        std::string callerFolder;
        std::string dataFolderSet;  // empty: the bundled one
        std::string start;
    };
    const std::string bundled = bundledDataFolder();
    const std::vector<Case> cases = {
        {"image_contours/", "", bundled},
        {"image_contours\\", "", bundled},
        {"\\matlab_file", "", bundled},
        {"view\\", "", bundled},
        {"", "", bundled},
        {tmp.file("shapes"), "", tmp.file("shapes")},
        {tmp.file("shapes") + "/", "", tmp.file("shapes")},
        {tmp.file("gone"), "", bundled},
        {"image_contours/", tmp.file("models"), tmp.file("models")},
        {tmp.file("shapes"), tmp.file("models"), tmp.file("shapes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("caller folder \"" + c.callerFolder + "\", data folder \"" + c.dataFolderSet + "\"");
        // Applied per case; an empty value restores the bundled folder.
        setOpenDialogDataFolder(c.dataFolderSet);
        // Cleared so index 0 is this case's request, and each case is then cancelled so no file or
        // directory is touched.
        dialogs.fileRequests.clear();
        dialogs.fileAnswers.push_back(std::nullopt);
        runHelper(GetParam(), c.callerFolder);
        ASSERT_EQ(dialogs.fileRequests.size(), 1u);
        EXPECT_EQ(dialogs.fileRequests[0].startFolder, c.start);
    }
    // Put back so the data folder does not leak into the next helper's run.
    setOpenDialogDataFolder("");
}

// Remember mode is off by default, so the directory stays put and a real start folder is passed.
TEST_P(EachDialogHelper, WithoutRememberTheCurrentDirectoryStays)
{
    const fs::path before = fs::current_path();
    fs::create_directories(tmp.file("x"));
    const std::string chosen = tmp.file("x/y.sply");
    qmtest::writeFile(chosen, "");
    dialogs.fileAnswers.push_back(chosen);
    qmtest::StdoutCapture out;
    EXPECT_TRUE(runHelper(GetParam()).ok);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_NE(dialogs.fileRequests.at(0).startFolder, "");
}

// One instance of each parameterized test per helper, six in all.
INSTANTIATE_TEST_SUITE_P(All, EachDialogHelper,
                         testing::Values(Helper::OpenPath, Helper::SavePath, Helper::OpenStream, Helper::SaveStream,
                                         Helper::OpenMultiPath, Helper::OpenMultiStream));

// A missing file prints no "#Loading from:" line, since that line appears only after a successful
// open. The box quotes the full path returned by the dialog and the stream is left failed.
TEST_F(FileDialogs, MissingFileShowsCannotOpenAndFailsTheStream)
{
    const std::string missing = tmp.file("gone.sply");
    dialogs.fileAnswers.push_back(missing);
    std::ifstream in;
    qmtest::StdoutCapture out;
    openFileStream(in, "sply", "Open", "");
    EXPECT_EQ(out.take(), "");
    EXPECT_TRUE(in.fail());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Framework);
    EXPECT_EQ(sink.messages[0].text, "Cannot open file: " + missing + "!");

    // A folder that cannot hold the file fails the save stream the same way.
    dialogs.fileAnswers.push_back(tmp.file("no/such/folder/out.sply"));
    std::ofstream o;
    saveFileStream(o, "sply", "Save", "");
    EXPECT_TRUE(o.fail());
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[1].text, "Cannot open file: " + tmp.file("no/such/folder/out.sply") + "!");
}

// The stream starts open on a.arc with `eofbit` set. Reading "second" proves the helper let go of
// the old file, opened b.arc and left the stream in a good state.
TEST_F(FileDialogs, OpenStreamReopensAStreamThatWasAlreadyOpen)
{
    qmtest::writeFile(tmp.file("a.arc"), "first\n");
    qmtest::writeFile(tmp.file("b.arc"), "second\n");
    std::ifstream in(tmp.file("a.arc"));
    in.setstate(std::ios::eofbit);
    dialogs.fileAnswers.push_back(tmp.file("b.arc"));
    qmtest::StdoutCapture out;
    openFileStream(in, "arc", "Open", "");
    EXPECT_EQ(out.take(), "#Loading from: b.arc\n");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "second");
}

// The new content is shorter than the old, so any leftover bytes would show up if the file were
// not truncated.
TEST_F(FileDialogs, SaveStreamTruncates)
{
    qmtest::writeFile(tmp.file("o.txt"), "old content that is long\n");
    dialogs.fileAnswers.push_back(tmp.file("o.txt"));
    std::ofstream out;
    qmtest::StdoutCapture console;
    saveFileStream(out, "txt", "Save", "");
    out << "new\n";
    out.close();
    EXPECT_EQ(qmtest::readFile(tmp.file("o.txt")), "new\n");
}

// With several extensions, each label is the upper-cased extension plus "Files " with a trailing
// space and no pattern in brackets. The extensions are followed by one filter combining all their
// patterns and a catch-all "*". There is no default extension or initial name, and the file must
// exist. "Picked_Mesh_Objets\\" is a data sub-folder, so the start is the data folder.
TEST_F(FileDialogs, MultiExtensionFilterListsEachThenAllSupportedThenAll)
{
    dialogs.fileAnswers.push_back(std::nullopt);
    std::ifstream in;
    openFileStreamMultiExt(in, {"obj", "OFF"}, "Open a mesh", "Picked_Mesh_Objets\\");
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& r = dialogs.fileRequests[0];
    EXPECT_EQ(r.mode, FileDialogRequest::Mode::Open);
    EXPECT_EQ(r.title, "Open a mesh");
    expectFilters(r.filters, {{"OBJ Files ", {"*.obj"}},
                              {"OFF Files ", {"*.off"}},
                              {"All Supported Files", {"*.obj", "*.off"}},
                              {"All Files", {"*"}}});
    EXPECT_EQ(r.selectedFilter, 0);
    EXPECT_EQ(r.defaultExtension, "");
    EXPECT_EQ(r.initialName, "");
    EXPECT_TRUE(r.fileMustExist);
    EXPECT_EQ(r.startFolder, openDialogDataFolder());
}

// An empty extension list is refused before any dialog: false, path untouched, stream failed, and
// no box.
TEST_F(FileDialogs, MultiExtensionWithNoExtensionsShowsNoDialog)
{
    std::string path = "unchanged";
    EXPECT_FALSE(openFileDialogMultiExt(path, {}, "T", ""));
    EXPECT_EQ(path, "unchanged");
    std::ifstream in;
    openFileStreamMultiExt(in, {}, "T", "");
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_TRUE(sink.messages.empty());
}

// Matching is exact and case-sensitive on the last extension. "a.objx", the dot-less "obj" and
// "c.obj.off" are left out, while the directory "sub.obj" is included. Results are full paths in
// name order and replace the list's previous content.
TEST_F(FileDialogs, ListFilesWithExactExtension)
{
    for (const char* name : {"a.obj", "a.OBJ", "a.objx", "b.obj", "obj", "c.off.obj", "c.obj.off"})
        qmtest::writeFile(tmp.file(name), "");
    fs::create_directories(tmp.file("sub.obj"));
    std::vector<std::string> list = {"stale"};
    listFilesWithExtension(tmp.path(), "obj", list);
    EXPECT_EQ(list, (std::vector<std::string>{tmp.file("a.obj"), tmp.file("b.obj"), tmp.file("c.off.obj"),
                                              tmp.file("sub.obj")}));

    // A trailing "/" on the folder still yields the plain joined path, and "OBJ" now matches only
    // "a.OBJ".
    listFilesWithExtension(tmp.path() + "/", "OBJ", list);
    EXPECT_EQ(list, std::vector<std::string>{tmp.file("a.OBJ")});

    // A folder that does not exist gives an empty list.
    listFilesWithExtension(tmp.file("missing"), "obj", list);
    EXPECT_TRUE(list.empty());
}

// The start folder gets the same backslash-to-slash conversion as the data folder, and values of
// any length are kept whole. A cancelled browse returns false and leaves the output alone; an
// answer is copied out unchanged.
TEST_F(FileDialogs, BrowseFolderStartsWhereSetAndReturnsTheChoice)
{
    setBrowseFolderStart("Human_image\\faces");
    EXPECT_EQ(browseFolderStart(), "Human_image/faces");
    setBrowseFolderStart(std::string(1000, 'd'));  // no fixed-size buffer to overflow
    EXPECT_EQ(browseFolderStart().size(), 1000u);

    std::string folder = "unchanged";
    dialogs.folderAnswers.push_back(std::nullopt);
    EXPECT_FALSE(browseForFolder(folder, "Choose"));
    EXPECT_EQ(folder, "unchanged");
    dialogs.folderAnswers.push_back(tmp.path());
    EXPECT_TRUE(browseForFolder(folder, "Choose"));
    EXPECT_EQ(folder, tmp.path());
}

}  // namespace
