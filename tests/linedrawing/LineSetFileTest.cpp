// The polygon set file and the polyline file of the line set.
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "platform/testing/Fakes.h"
#include "tests/linedrawing/LineSetTestUtil.h"
#include "tests/common/TestUtil.h"

using namespace linesettest;
using platform::testing::RecordingMessageSink;

namespace {

// A square with a square hole, then an open polyline.
const char* const kHoledSet =
    "# PLY -- polygons file\n"
    "# drawn by hand\n"
    "\n"
    "2\n"
    "\n"
    "4\t1,1\n"
    "1\t(200,250,250),120\n"
    "2.000000\t0 (0,0,255)\n"
    "0.000000 0.000000\n"
    "10.000000 0.000000\n"
    "10.000000 10.000000\n"
    "0.000000 10.000000\n"
    "4\t1,0\n"
    "0\t(0,0,0),255\n"
    "1.000000\t0 (0,0,0)\n"
    "2.000000 2.000000\n"
    "2.000000 4.000000\n"
    "4.000000 4.000000\n"
    "4.000000 2.000000\n"
    "\n"
    "3\t0,0\n"
    "0\t(200,250,250),255\n"
    "1.500000\t3 (255,0,0)\n"
    "20.500000 1.250000\n"
    "21.000000 2.000000\n"
    "22.000000 -3.500000\n";

// What the set writes back: the same but for its own second line.
const char* const kHoledSetSaved =
    "# PLY -- polygons file\n"
    "# polygon set written by Quillmor\n"
    "\n"
    "2\n"
    "\n"
    "4\t1,1\n"
    "1\t(200,250,250),120\n"
    "2.000000\t0 (0,0,255)\n"
    "0.000000 0.000000\n"
    "10.000000 0.000000\n"
    "10.000000 10.000000\n"
    "0.000000 10.000000\n"
    "4\t1,0\n"
    "0\t(0,0,0),255\n"
    "1.000000\t0 (0,0,0)\n"
    "2.000000 2.000000\n"
    "2.000000 4.000000\n"
    "4.000000 4.000000\n"
    "4.000000 2.000000\n"
    "\n"
    "3\t0,0\n"
    "0\t(200,250,250),255\n"
    "1.500000\t3 (255,0,0)\n"
    "20.500000 1.250000\n"
    "21.000000 2.000000\n"
    "22.000000 -3.500000\n";

// Each test resets both groups of globals, so settings changed by an earlier test cannot change
// how this one loads or saves.
class LineSetFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetPolygonGlobals();
        resetLineDrawingGlobals();
    }
    // Temporary folder for the test; dir.file(name) gives a path inside it for each input and
    // output file.
    qmtest::TempDir dir;
    // Collects every warning the set posts. Tests that succeed expect it to stay empty, and tests
    // that fail expect exactly one message.
    RecordingMessageSink sink;
};

// A load followed by a save gives back the loaded text except for the second comment line, which
// the set writes itself.
TEST_F(LineSetFileTest, HoledPolygonSetLoadsAndSavesBackIdentical)
{
    const std::string in = dir.file("shape.sply"), out = dir.file("out.sply");
    qmtest::writeFile(in, kHoledSet);
    CMultiPolygon set;
    qmtest::StdoutCapture console;
    ASSERT_TRUE(set.loadPolygonsFile(in.c_str(), false));
    EXPECT_EQ(console.take(), "____________________2 lines've been loaded for the PLY file.\n");
    ASSERT_EQ(set.getLineNum(), 2);
    EXPECT_EQ(set.getLine(0)->m_holes.size(), 1u);
    EXPECT_EQ(set.m_inputLineNum, 2);
    // Only the file's name is kept, not the temporary folder in front of it.
    EXPECT_EQ(set.m_fileName, "shape.sply");
    ASSERT_TRUE(set.savePolygons(out.c_str()));
    EXPECT_EQ(qmtest::readFile(out), kHoledSetSaved);
    EXPECT_TRUE(sink.messages.empty());
}

// The infinity is put in after the line is added. Saving then fails before the target is touched,
// so the kHoledSet text written beforehand is read back unchanged.
TEST_F(LineSetFileTest, SaveRefusesANonFiniteLineAndKeepsTheOldFile)
{
    const std::string out = dir.file("out.sply");
    qmtest::writeFile(out, kHoledSet);
    CMultiPolygon set;
    set.addLine(makeLine({{0, 0}, {5, 0}}), true);
    set.addLine(makeLine({{0, 0}, {5, 0}, {5, 5}}), true);
    set.getLine(1)->m_pts[2]->x = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(set.savePolygons(out.c_str()));
    EXPECT_EQ(qmtest::readFile(out), kHoledSet);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text,
              "CMultiPolygon::savePolygons() has quit. Line 1 has a coordinate that is not a "
              "finite number; " +
                  out + " is left as it was.");
}

TEST_F(LineSetFileTest, RoundTripUnderACommaDecimalLocale)
{
    const std::string in = dir.file("shape.sply"), out = dir.file("out.sply");
    qmtest::writeFile(in, kHoledSet);
    // The current locale name is copied into a string first, because the pointer setlocale returns
    // may be overwritten by the next setlocale call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Both common spellings of the German locale name are tried, and the test is skipped when
    // neither is installed.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    CMultiPolygon set;
    // Load and save run under the comma locale, but their results are only asserted after the
    // locale is restored. A failing ASSERT returns from the test, and asserting first would leave
    // the locale switched for the tests that follow.
    const bool loaded = set.loadPolygonsFile(in.c_str(), false);
    const bool saved = set.savePolygons(out.c_str());
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(saved);
    // Reading 20.5 rather than 20 from "20.500000" shows the point is still taken as the decimal
    // point while the comma locale is active.
    EXPECT_DOUBLE_EQ(set.getLine(1)->m_pts[0]->x, 20.5);
    EXPECT_EQ(qmtest::readFile(out), kHoledSetSaved);
}

// In append mode the loaded lines go after the three already present: 3 + 2 = 5. All five count as
// input, and the new lines keep numbering from 3, so the last one has id 4.
TEST_F(LineSetFileTest, AppendingCountsEveryLineAsInput)
{
    const std::string in = dir.file("shape.sply");
    qmtest::writeFile(in, kHoledSet);
    CMultiPolygon set;
    fillTagged(set, 3);
    qmtest::StdoutCapture console;
    ASSERT_TRUE(set.loadPolygonsFile(in.c_str(), true));
    EXPECT_EQ(console.take(), "____________________5 lines've been loaded for the PLY file.\n");
    EXPECT_EQ(set.getLineNum(), 5);
    EXPECT_EQ(set.m_inputLineNum, 5);
    EXPECT_EQ(set.getLine(4)->m_id, 4);
}

TEST_F(LineSetFileTest, EmptySetFileAndInputOnlySaving)
{
    const std::string in = dir.file("empty.sply"), out = dir.file("out.sply");
    // A count of 0 is a valid file, and loading it in replace mode leaves the set with no lines.
    qmtest::writeFile(in, "# PLY -- polygons file\n#\n\n0\n");
    CMultiPolygon set;
    fillTagged(set, 2);
    qmtest::StdoutCapture console;
    ASSERT_TRUE(set.loadPolygonsFile(in.c_str(), false));
    EXPECT_EQ(console.take(), "____________________0 lines've been loaded for the PLY file.\n");
    EXPECT_EQ(set.getLineNum(), 0);

    fillTagged(set, 3);
    // With m_showInputOnly set, savePolygons writes only the first m_inputLineNum lines. Here that
    // is one line, and the header count is 1.
    set.m_inputLineNum = 1;
    set.m_showInputOnly = true;
    ASSERT_TRUE(set.savePolygons(out.c_str()));
    EXPECT_EQ(qmtest::readFile(out),
              "# PLY -- polygons file\n# polygon set written by Quillmor\n\n1\n\n"
              "2\t0,0\n1\t(200,250,250),100\n1.000000\t0 (0,0,0)\n0.000000 0.000000\n0.000000 1.000000\n");
    set.m_inputLineNum = 7;  // more than the set holds: every line is written
    ASSERT_TRUE(set.savePolygons(out.c_str()));
    // The header count becomes 3, the number of lines the set actually holds.
    EXPECT_NE(qmtest::readFile(out).find("\n3\n"), std::string::npos);

    set.m_topLevelLines = {2, 9};  // an index the set no longer has is left out
    // saveSimplifiedPolygons writes the lines listed in m_topLevelLines. Only index 2 exists, so
    // its vertices (2,0) and (2,1) are written under a count of 1.
    ASSERT_TRUE(set.saveSimplifiedPolygons(out.c_str()));
    EXPECT_EQ(qmtest::readFile(out),
              "# PLY -- polygons file\n# polygon set written by Quillmor\n\n1\n\n"
              "2\t0,0\n1\t(200,250,250),100\n1.000000\t0 (0,0,0)\n2.000000 0.000000\n2.000000 1.000000\n");
    // A path inside a folder that does not exist makes the save return false.
    EXPECT_FALSE(set.savePolygons(dir.file("missing/folder/x.sply").c_str()));
}

TEST_F(LineSetFileTest, FailedLoadKeepsThePreviousLines)
{
    struct Case {
        std::string name;
        std::string text;
        std::string reason;
    };
    // Each reason gives the 1-based line of the file. In badvertex the text "1.0 abc" is the tenth
    // line and vertex 1 counting from 0. In toomany the count is refused before any polygon is
    // read. In infinite, "inf" is rejected like a word that is not a number.
    const std::vector<Case> cases = {
        {"badvertex.sply",
         "# PLY -- polygons file\n#\n\n1\n\n3\t0,0\n0\t(1,2,3),255\n1.000000\t0 (0,0,0)\n"
         "1.0 2.0\n1.0 abc\n3.0 4.0\n",
         "line 10: vertex 1: expected two finite numbers"},
        {"badcount.sply", "# PLY -- polygons file\n#\n\nmany\n",
         "line 4: the polygon count is not a number of 0 or more"},
        {"toomany.sply",
         "# PLY -- polygons file\n#\n\n1000000\n\n2\t0,0\n0\t(1,2,3),255\n1.000000\t0 (0,0,0)\n0 0\n1 1\n",
         "line 4: 1000000 polygons do not fit in the rest of the file"},
        {"infinite.sply", "# PLY -- polygons file\n#\n\n1\n\n2\t0,0\n0\t(1,2,3),255\n1.000000\t0 (0,0,0)\n0 0\ninf 1\n",
         "line 10: vertex 1: expected two finite numbers"},
    };
    for (const Case& c : cases) {
        sink.messages.clear();
        const std::string path = dir.file(c.name);
        qmtest::writeFile(path, c.text);
        CMultiPolygon set;
        fillTagged(set, 3);
        // The file name and input count are set by hand so the test can check that a failed load
        // leaves them as they were.
        set.m_fileName = "before.sply";
        set.m_inputLineNum = 3;
        EXPECT_FALSE(set.loadPolygonsFile(path.c_str(), false)) << c.name;
        EXPECT_EQ(tags(set), "0 1 2") << c.name;
        EXPECT_EQ(set.m_fileName, "before.sply");
        EXPECT_EQ(set.m_inputLineNum, 3);
        ASSERT_EQ(sink.messages.size(), 1u) << c.name;
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        // Every warning has the same form: the function name, "has quit.", the path, a comma, and
        // the reason.
        EXPECT_EQ(sink.messages[0].text, "CMultiPolygon::loadPolygonsFile() has quit. " + path + ", " + c.reason);
    }

    sink.messages.clear();
    CMultiPolygon set;
    fillTagged(set, 2);
    const std::string missing = dir.file("missing.sply");
    // A missing file fails both loaders, and each posts its own warning, which makes two messages.
    // The two lines already in the set stay.
    EXPECT_FALSE(set.loadPolygonsFile(missing.c_str(), false));
    EXPECT_FALSE(set.loadArcFile(missing.c_str(), false, 100));
    EXPECT_EQ(set.getLineNum(), 2);
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text,
              "CMultiPolygon::loadPolygonsFile() has quit. Cannot open the file " + missing + ".");
}

TEST_F(LineSetFileTest, ArcFileFlipsHeightAndCountsInputLines)
{
    const std::string path = dir.file("drawing.arc");
    // Lines end in CRLF. With a height of 100 each y is flipped: 20 becomes 80 and 40 becomes 60.
    qmtest::writeFile(path, "P1\r\n10,20\r\n30,40\r\nEND\r\n");
    CMultiPolygon set;
    fillTagged(set, 2);
    qmtest::StdoutCapture console;
    // Replace mode drops the two lines added before, leaving only the polyline read from the file.
    ASSERT_TRUE(set.loadArcFile(path.c_str(), false, 100));
    EXPECT_EQ(console.take(), "1 lines've been loaded from the ARC file.\n");
    ASSERT_EQ(set.getLineNum(), 1);
    const CPolygon* line = set.getLine(0);
    EXPECT_FALSE(line->closed());
    ASSERT_EQ(line->getVertexNum(), 2);
    EXPECT_DOUBLE_EQ(line->m_pts[0]->x, 10.0);
    EXPECT_DOUBLE_EQ(line->m_pts[0]->y, 80.0);
    EXPECT_DOUBLE_EQ(line->m_pts[1]->x, 30.0);
    EXPECT_DOUBLE_EQ(line->m_pts[1]->y, 60.0);
    EXPECT_EQ(set.m_fileName, "drawing.arc");
    // The lines read are the input lines: input-only drawing and saving find them.
    EXPECT_EQ(set.m_inputLineNum, 1);
    // With input-only saving on, the one line read from the file is still written, because the
    // loader counted it as input.
    set.m_showInputOnly = true;
    const std::string out = dir.file("out.sply");
    ASSERT_TRUE(set.savePolygons(out.c_str()));
    EXPECT_EQ(qmtest::readFile(out),
              "# PLY -- polygons file\n# polygon set written by Quillmor\n\n1\n\n"
              "2\t0,0\n1\t(200,250,250),100\n1.000000\t0 (0,0,0)\n10.000000 80.000000\n30.000000 60.000000\n");
}

TEST_F(LineSetFileTest, ArcFileEdgeCases)
{
    struct Case {
        std::string text;
        int lines;
    };
    const std::vector<Case> cases = {
        {"END\nP1\n1,2\n3,4\nE\n", 0},                       // the first header ends the file
        {"a\n1,1\n2,2\nE\n\nb\n 5, 6\n7,8\n9,9\nEND\n", 2},  // blank lines are skipped
        {"a\n1,1\nE\nb\n2,2\n3,3\nE\n", 1},                  // a one-point polyline is dropped
        {"a\n1,1\n2,2\n", 1},                                // a file that ends inside a polyline keeps it
        {"a\n1,1\n2,2\nE\nEOF\nb\n3,3\n4,4\nE\n", 1},        // reading stops at an 'E' header
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("case.arc");
        qmtest::writeFile(path, c.text);
        CMultiPolygon set;
        qmtest::StdoutCapture console;
        // Each case appends into an empty set with a height of 0. The printed count and the line
        // count must both match the expected number.
        ASSERT_TRUE(set.loadArcFile(path.c_str(), true, 0)) << c.text;
        EXPECT_EQ(console.take(), std::to_string(c.lines) + " lines've been loaded from the ARC file.\n");
        EXPECT_EQ(set.getLineNum(), c.lines) << c.text;
    }
    // None of these texts is treated as an error.
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(LineSetFileTest, ArcFileWithABadPointKeepsTheSet)
{
    const std::string path = dir.file("bad.arc");
    // The third line "2;2" has no comma between its numbers, so the load fails and the set keeps
    // its lines tagged 0 and 1.
    qmtest::writeFile(path, "a\n1,1\n2;2\nE\n");
    CMultiPolygon set;
    fillTagged(set, 2);
    EXPECT_FALSE(set.loadArcFile(path.c_str(), false, 10));
    EXPECT_EQ(tags(set), "0 1");
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "CMultiPolygon::loadArcFile() has quit. " + path +
                                         ", line 3: expected a point \"<x>,<y>\" of two finite numbers");
}

}  // namespace
