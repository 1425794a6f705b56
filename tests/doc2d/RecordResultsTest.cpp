// "Record Results" with a scripted ">>" step: the loop and its retries, the console lines, the
// files of each new result, the time-stamped names and the "done." box.
#include <filesystem>
#include <set>

#include "doc2d/RecordResults.h"
#include "platform/core/Text.h"
#include "tests/doc2d/Doc2DFixture.h"
#include "tests/common/TestUtil.h"

namespace {

std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// A synthesis stand-in: ">>" raises the weight by 0.0003 and reports the scripted answers in
// turn (then "no change"); the result file holds the weight it was written at.
struct ScriptedSynthesis {
    std::vector<bool> answers;
    size_t next = 0;
    int steps = 0;
    double weight = 0.08;
    int loops = 3;

    RecordResultsSteps steps_()
    {
        RecordResultsSteps s;
        s.loopCount = [this] { return loops; };
        s.nextResult = [this] {
            ++steps;
            weight += 0.0003;
            return next < answers.size() ? bool(answers[next++]) : false;
        };
        s.repetitionWeight = [this] { return weight; };
        s.writeResult = [this](const std::string& path) {
            qmtest::writeFile(path, platform::formatString("%0.5f\n", weight));
            return true;
        };
        return s;
    }
};

}  // namespace

class RecordResultsTest : public Doc2DTest {
protected:
    qmtest::TempDir dir;
};

TEST(RecordResultsNames, StampBaseNameAndUniqueness)
{
    qmtest::TempDir dir;
    // 2026-03-04 05:06:07 local time.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    EXPECT_EQ(recordingTimeStamp(std::mktime(&t)), "20260304050607");
    EXPECT_EQ(recordingBaseName(dir.path(), "20260304050607", 0.08),
              dir.path() + "/20260304050607_synthResult_0.08000");
    EXPECT_EQ(recordingBaseName("out/", "s", 0.123456), "out/s_synthResult_0.12346");

    // A second recording in the same second takes the next free stamp; other files do not count.
    EXPECT_EQ(uniqueRecordingStamp(dir.path(), "20260304050607"), "20260304050607");
    qmtest::writeFile(dir.file("20260304050607.txt"), "");
    EXPECT_EQ(uniqueRecordingStamp(dir.path(), "20260304050607"), "20260304050607");
    qmtest::writeFile(dir.file("20260304050607_synthResult_0.08000.bmp"), "");
    EXPECT_EQ(uniqueRecordingStamp(dir.path(), "20260304050607"), "20260304050607_2");
    qmtest::writeFile(dir.file("20260304050607_2_synthResult_0.08000.sply"), "");
    EXPECT_EQ(uniqueRecordingStamp(dir.path(), "20260304050607"), "20260304050607_3");
}

TEST(RecordResultsLoop, RetriesEachIndexUpTo50TimesAndKeepsEveryNewResult)
{
    struct Case {
        const char* name;
        int loops;
        std::vector<bool> answers;
        int steps;  // ">>" runs
        int kept;
    };
    const std::vector<bool> none;
    std::vector<bool> lateChange(49, false);
    lateChange.push_back(true);  // the 50th try of index 1 brings a new result
    const Case cases[] = {
        {"no loops", 0, none, 0, 0},
        {"first result only", 1, none, 0, 1},
        {"every step new", 4, {true, true, true}, 3, 4},
        {"never new", 3, none, 100, 1},
        {"new on the last try", 2, lateChange, 50, 2},
        {"one retry", 3, {false, true, true}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSynthesis synth;
        synth.answers = c.answers;
        std::vector<std::string> shots, results;
        RecordingOutput out;
        out.saveScreenShot = [&](const std::string& p) {
            shots.push_back(p);
            return true;
        };
        out.writeResult = [&](const std::string& p) {
            results.push_back(p);
            return true;
        };
        qmtest::StdoutCapture console;
        EXPECT_EQ(runResultRecording(c.loops, "f", "S", synth.steps_(), out).kept, c.kept);
        const std::string text = console.take();
        EXPECT_EQ(synth.steps, c.steps);
        ASSERT_EQ(static_cast<int>(shots.size()), c.kept);
        ASSERT_EQ(results.size(), shots.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_EQ(shots[i].substr(0, 16), "f/S_synthResult_");
            EXPECT_EQ(shots[i].substr(shots[i].size() - 4), ".bmp");
            EXPECT_EQ(results[i], shots[i].substr(0, shots[i].size() - 4) + ".sply");
        }
        EXPECT_EQ(text.rfind("max screen shot loops=" + std::to_string(c.loops) + "\n", 0), 0u) << text;
    }
}

TEST(RecordResultsLoop, ConsoleLines)
{
    ScriptedSynthesis synth;
    synth.answers = {false, true};
    RecordingOutput out;
    out.saveScreenShot = [](const std::string&) { return true; };
    out.writeResult = [](const std::string&) { return true; };
    qmtest::StdoutCapture console;
    runResultRecording(2, "f", "S", synth.steps_(), out);
    EXPECT_EQ(console.take(),
              "max screen shot loops=2\n"
              "i=0,repeat=0\n"
              "new results\n"
              "save result to:f/S_synthResult_0.08000.bmp\n"
              "i=1,repeat=0\n"
              "i=1,repeat=1\n"
              "new results\n"
              "save result to:f/S_synthResult_0.08060.bmp\n");
}

TEST_F(RecordResultsTest, TheCommandWritesEachResultIntoTheChosenFolder)
{
    lines().addLine(makeRect(10, 10, 100, 100), true);
    view->resize(40, 30);
    // Without the panel's synthesis steps the command says what is missing.
    EXPECT_TRUE(view->runCommand(33030));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "Information");
    messages.messages.clear();

    ScriptedSynthesis synth;
    synth.answers = {true, false, true};
    view->m_recordSteps = synth.steps_();

    // A cancelled folder chooser records nothing.
    EXPECT_TRUE(view->runCommand(33030));
    EXPECT_EQ(synth.steps, 0);
    EXPECT_TRUE(messages.messages.empty());

    dialogs.folderAnswers = {dir.path()};
    EXPECT_TRUE(view->runCommand(33030));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "done.");
    const std::set<std::string> first = filesIn(dir.path());
    ASSERT_EQ(first.size(), 6u);  // three results, a picture and a polygon file each
    std::set<std::string> stamps;
    for (const std::string& name : first) {
        const size_t at = name.find("_synthResult_");
        ASSERT_NE(at, std::string::npos) << name;
        stamps.insert(name.substr(0, at));
        EXPECT_TRUE(name.size() > 5 &&
                    (name.substr(name.size() - 4) == ".bmp" || name.substr(name.size() - 5) == ".sply"))
            << name;
    }
    ASSERT_EQ(stamps.size(), 1u);
    const std::string stamp = *stamps.begin();
    ASSERT_EQ(stamp.size(), 14u);
    EXPECT_EQ(first.count(stamp + "_synthResult_0.08000.bmp"), 1u);
    EXPECT_EQ(first.count(stamp + "_synthResult_0.08030.sply"), 1u);
    EXPECT_EQ(first.count(stamp + "_synthResult_0.08090.bmp"), 1u);
    EXPECT_EQ(qmtest::readFile(dir.file(stamp + "_synthResult_0.08090.sply")), "0.08090\n");
    // The picture is the view's.
    const std::string bmp = qmtest::readFile(dir.file(stamp + "_synthResult_0.08000.bmp"));
    EXPECT_EQ(bmp.size(), 54u + 120u * 30u);

    // A second recording (here in the same second, or a later one) overwrites none of them.
    synth.weight = 0.08;
    synth.answers = {true};
    synth.next = 0;
    synth.loops = 1;
    dialogs.folderAnswers = {dir.path()};
    EXPECT_TRUE(view->runCommand(33030));
    const std::set<std::string> second = filesIn(dir.path());
    EXPECT_EQ(second.size(), 8u);
}

// Each result is asked about before anything of it is written: the current one before the folder
// is chosen, each later one before its picture. "No" to the current one ends the command with
// nothing chosen, written or shown after it; "No" to a later one keeps what was recorded and the
// last box says where the recording stopped.
TEST_F(RecordResultsTest, EachResultIsAskedAboutBeforeItsFolderAndPicture)
{
    lines().addLine(makeRect(10, 10, 100, 100), true);
    view->resize(40, 30);
    struct Case {
        const char* name;
        std::vector<bool> writeAnswers;  // the answers of the questions, in turn
        int questions;
        bool folderChosen;
        std::set<std::string> weights;  // of the results recorded (a picture and a polygon file each)
        std::vector<std::string> boxes;
    } cases[] = {
        {"all written", {true, true, true}, 3, true, {"0.08000", "0.08030", "0.08060"}, {"done."}},
        {"the current one not", {false}, 1, false, {}, {}},
        {"the second one not", {true, false}, 2, true, {"0.08000"},
         {"Recording stopped after 1 result: the next result was not written."}},
        {"the third one not", {true, true, false}, 3, true, {"0.08000", "0.08030"},
         {"Recording stopped after 2 results: the next result was not written."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qmtest::TempDir folder;
        ScriptedSynthesis synth;
        synth.answers = {true, true};
        RecordResultsSteps steps = synth.steps_();
        std::vector<std::string> order;
        size_t asked = 0;
        steps.confirmResult = [&] {
            order.push_back("asked");
            return asked < c.writeAnswers.size() && c.writeAnswers[asked++];
        };
        RecordResultsSteps& installed = view->m_recordSteps;
        installed = steps;
        installed.writeResult = [&](const std::string& path) {
            order.push_back("written");
            return steps.writeResult(path);
        };
        messages.messages.clear();
        dialogs.folderAnswers = {folder.path()};
        {
            qmtest::StdoutCapture console;
            EXPECT_TRUE(view->runCommand(33030));
        }
        EXPECT_EQ(static_cast<int>(asked), c.questions);
        EXPECT_EQ(dialogs.folderAnswers.empty(), c.folderChosen);
        // Every result asked about before it is written.
        for (size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(order[k], k % 2 == 0 ? "asked" : "written") << k;
        std::set<std::string> expected;
        for (const std::string& name : filesIn(folder.path())) {
            const size_t at = name.find("_synthResult_");
            ASSERT_NE(at, std::string::npos) << name;
            expected.insert(name.substr(at + 13));
        }
        std::set<std::string> written;
        for (const std::string& w : c.weights) {
            written.insert(w + ".bmp");
            written.insert(w + ".sply");
        }
        EXPECT_EQ(expected, written);
        std::vector<std::string> boxes;
        for (const auto& m : messages.messages)
            boxes.push_back(m.text);
        EXPECT_EQ(boxes, c.boxes);
        view->m_recordSteps = RecordResultsSteps{};
    }
}
