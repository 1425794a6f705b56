/*
 * Checks the plain-text record of CPolygon and the one-polygon .sply file built on it. A record is
 * a header with vertex count, closed flag and hole count, then a fill line, a pen line and one
 * line per vertex, followed by a full record for each hole. PolygonTextReader feeds readText and
 * keeps the failing line and its reason. The tests round-trip records byte for byte, also under a
 * comma-decimal locale, and accept spaces and CR LF. They check that malformed or non-finite input
 * is refused without touching the polygon, and test the file wrappers with their messages.
 */
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "PolygonTestUtil.h"

#include "platform/testing/Fakes.h"
#include "polygon/PolygonText.h"
#include "tests/common/TestUtil.h"

using polytest::expectCoords;
using polytest::makePoly;
using RecordTest = polytest::PolygonTest;
using platform::testing::RecordingMessageSink;

namespace {

// A closed outer square with two holes. The first hole is unfilled, with its own width 2.5, dash 1
// and red pen, so reading and writing must keep per-hole style; 6.250000 checks that fractions
// survive.
const char* kTwoHoles =
    "4\t1,2\n"
    "1\t(200,250,250),100\n"
    "1.000000\t0 (0,0,0)\n"
    "0.000000 0.000000\n"
    "10.000000 0.000000\n"
    "10.000000 10.000000\n"
    "0.000000 10.000000\n"
    "3\t1,0\n"
    "0\t(0,0,0),255\n"
    "2.500000\t1 (255,0,0)\n"
    "2.000000 2.000000\n"
    "2.000000 4.000000\n"
    "4.000000 4.000000\n"
    "4\t1,0\n"
    "1\t(200,250,250),100\n"
    "1.000000\t0 (0,0,0)\n"
    "6.000000 6.000000\n"
    "6.000000 8.000000\n"
    "8.000000 8.000000\n"
    "8.000000 6.250000\n";

// Reads one record into a new polygon and returns nullptr when readText refuses it. Pass readerOut
// to inspect failedLine() and reason() afterwards.
std::unique_ptr<CPolygon> readRecord(const std::string& text, PolygonTextReader* readerOut = nullptr)
{
    PolygonTextReader local;
    PolygonTextReader& reader = readerOut ? *readerOut : local;
    reader.setText(text, "rec.txt");
    auto p = std::make_unique<CPolygon>();
    if (!p->readText(reader))
        return nullptr;
    return p;
}


}  // namespace

TEST_F(RecordTest, WritesAnOpenTriangleByteExactly)
{
    // A new polygon writes the default style: fill flag 1 with (200,250,250) and alpha 100, pen
    // width 1, dash 0 and a black line. Coordinates use six decimals.
    auto p = makePoly({{0, 0}, {10, 0}, {10, 5}}, false);
    std::ostringstream out;
    p->writeText(out);
    EXPECT_EQ(out.str(),
              "3\t0,0\n"
              "1\t(200,250,250),100\n"
              "1.000000\t0 (0,0,0)\n"
              "0.000000 0.000000\n"
              "10.000000 0.000000\n"
              "10.000000 5.000000\n");
}

TEST_F(RecordTest, PolygonWithTwoHolesRoundTripsByteExactly)
{
    auto p = readRecord(kTwoHoles);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->closed());
    EXPECT_TRUE(p->m_solid);
    ASSERT_EQ(p->m_holes.size(), 2u);
    const CPolygon& h0 = *p->m_holes[0];
    EXPECT_FALSE(h0.m_solid);
    EXPECT_FALSE(p->m_holes[1]->m_solid);
    // Each hole keeps the style of its own record.
    EXPECT_FALSE(h0.m_bFill);
    // Fill flag 0 still carries the record's colour (0,0,0) with alpha 255.
    EXPECT_EQ(h0.fillColor(), 0xFF000000u);
    EXPECT_EQ(h0.m_penWidth, 2.5f);
    EXPECT_EQ(h0.m_dashStyle, 1);
    EXPECT_EQ(h0.lineColor(), 0xFFFF0000u);
    EXPECT_EQ(h0.m_pen->width, 2.5f);
    expectCoords(*p->m_holes[1], {{6, 6}, {6, 8}, {8, 8}, {8, 6.25}});
    // Lengths and box are current after the read.
    EXPECT_EQ(p->m_length, 40.0f);
    EXPECT_EQ(p->m_maxX, 10.0);
    EXPECT_EQ(p->recordText(), kTwoHoles);
}

TEST_F(RecordTest, SpacesInsteadOfTabsAndWindowsLineEndsReadTheSame)
{
    // Fields may be split by spaces instead of tabs, with spaces around the comma, and lines may
    // end in CR LF.
    auto p = readRecord("3 1 , 0\r\n1 (1,2,3),4\r\n2.000000 0 (5,6,7)\r\n0 0\r\n1 0\r\n1 1\r\n");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->closed());
    EXPECT_EQ(p->fillColor(), 0x04010203u);
    EXPECT_EQ(p->lineColor(), 0xFF050607u);
    expectCoords(*p, {{0, 0}, {1, 0}, {1, 1}});
}

TEST_F(RecordTest, MissingHoleCountMeansNoHoles)
{
    // A header without the ",<hole count>" part reads as zero holes.
    auto p = readRecord("2\t0\n1\t(1,2,3),4\n1.0\t0 (0,0,0)\n0 0\n1 1\n");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_holes.size(), 0u);
    EXPECT_EQ(p->getVertexNum(), 2);
}

TEST_F(RecordTest, ReadingAppendsToTheVerticesAlreadyThere)
{
    auto p = makePoly({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false);
    PolygonTextReader reader;
    reader.setText("3\t0,0\n1\t(1,1,1),1\n1\t0 (0,0,0)\n5 5\n6 6\n7 7\n", "r");
    ASSERT_TRUE(p->readText(reader));
    // readText adds to the existing vertices, 4 + 3 = 7, and the screen points follow.
    EXPECT_EQ(p->getVertexNum(), 7);
    EXPECT_EQ(p->m_screenPts.size(), 7u);
}

TEST_F(RecordTest, LineColourIsWrittenWithoutAlphaAndReadsBackOpaque)
{
    auto p = makePoly({{0, 0}, {1, 0}}, false);
    p->setLineColor(makeArgb(128, 10, 20, 30));
    p->setFillColor(makeArgb(300, 1, 2, 3));  // alpha taken as its low byte: 44
    std::string text = p->recordText();
    // The line colour's alpha 128 is not written, so it reads back as 255.
    EXPECT_EQ(text.substr(0, text.find("0.000000 0")), "2\t0,0\n1\t(1,2,3),44\n1.000000\t0 (10,20,30)\n");
    auto q = readRecord(text);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->lineColor(), makeArgb(255, 10, 20, 30));
    EXPECT_EQ(q->fillColor(), makeArgb(44, 1, 2, 3));
}

TEST_F(RecordTest, CommaLocaleRoundTripsByteExactly)
{
    // Numbers must not follow the locale's decimal point: under a comma locale, 2.5 and 6.25 still
    // read and the record writes back unchanged. The test is skipped where no such locale is
    // installed.
    qmtest::CommaDecimalLocale comma;
    if (!comma.ok())
        GTEST_SKIP() << "no comma-decimal locale installed";
    auto p = readRecord(kTwoHoles);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_holes[0]->m_penWidth, 2.5f);
    EXPECT_EQ(p->m_holes[1]->m_pts[3]->y, 6.25);
    EXPECT_EQ(p->recordText(), kTwoHoles);
}

TEST_F(RecordTest, MalformedRecordsAreRefusedAtTheirLine)
{
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep += "1\t1,1\n1\t(1,1,1),1\n1\t0 (0,0,0)\n0 0\n";
    deep += "1\t1,0\n1\t(1,1,1),1\n1\t0 (0,0,0)\n0 0\n";
    const std::string head = "3\t1,0\n1\t(1,1,1),1\n1\t0 (0,0,0)\n";
    struct Case {
        const char* name;
        std::string text;
        int line;
        std::string reason;
    } cases[] = {
        {"truncated", head + "0 0\n1 0\n", 1, "3 vertices and 0 holes do not fit in the rest of the file"},
        {"truncated before blank lines", head + "0 0\n1 0\n\n\n", 7, "the file ends before the vertex lines"},
        {"huge count", "2147483647\t0,0\n1\t(1,1,1),1\n1\t0 (0,0,0)\n0 0\n", 1,
         "2147483647 vertices and 0 holes do not fit in the rest of the file"},
        {"huge hole count", "1\t1,1000000\n1\t(1,1,1),1\n1\t0 (0,0,0)\n0 0\n", 1,
         "1 vertices and 1000000 holes do not fit in the rest of the file"},
        {"negative count", "-1\t0,0\n1\t(1,1,1),1\n1\t0 (0,0,0)\n", 1, "negative vertex or hole count"},
        {"deep nesting", deep, 129, "holes nested deeper than 32 levels"},
        {"nan", head + "0 0\nnan 1\n2 2\n", 5, "vertex 1: expected two finite numbers"},
        {"infinite", head + "0 0\n1 inf\n2 2\n", 5, "vertex 1: expected two finite numbers"},
        {"decimal comma", head + "0 0\n1,5 1\n2 2\n", 5, "vertex 1: expected two finite numbers"},
        {"one coordinate", head + "0 0\n1\n2 2\n", 5, "vertex 1: expected two finite numbers"},
        {"trailing text", head + "0 0 7\n1 1\n2 2\n", 4, "vertex 0: expected two finite numbers"},
        {"fill without brackets", "1\t0,0\n1\t1,1,1,1\n1\t0 (0,0,0)\n0 0\n", 2,
         "expected \"<fill> (<red>,<green>,<blue>),<alpha>\""},
        {"pen not a number", "1\t0,0\n1\t(1,1,1),1\nwide\t0 (0,0,0)\n0 0\n", 3,
         "expected \"<pen width> <dash style> (<red>,<green>,<blue>)\""},
        {"header not a number", "x\t0,0\n", 1, "expected \"<vertex count> <closed>,<hole count>\""},
        {"empty", "", 0, "the file ends before the record header"},
        {"missing hole", "1\t1,1\n1\t(1,1,1),1\n1\t0 (0,0,0)\n0 0\n\n\n\n", 7,
         "the file ends before the record header"},
    };
    for (const auto& c : cases) {
        // Each case starts from a closed two-vertex polygon with the default fill, which a refused
        // record must leave as it is.
        auto p = makePoly({{9, 9}, {8, 8}}, true);
        PolygonTextReader reader;
        reader.setText(c.text, "bad.sply");
        EXPECT_FALSE(p->readText(reader)) << c.name;
        EXPECT_EQ(reader.failedLine(), c.line) << c.name;
        EXPECT_EQ(reader.reason(), c.reason) << c.name;
        // Nothing of the failed record reached the polygon.
        expectCoords(*p, {{9, 9}, {8, 8}});
        EXPECT_TRUE(p->closed()) << c.name;
        EXPECT_TRUE(p->m_holes.empty()) << c.name;
        EXPECT_EQ(p->fillColor(), 0x64C8FAFAu) << c.name;
    }
}

TEST_F(RecordTest, OnePolygonFileRoundTripsAndIgnoresTheComment)
{
    qmtest::TempDir dir;
    auto p = readRecord(kTwoHoles);
    ASSERT_TRUE(p);
    const std::string path = dir.file("one.sply");
    ASSERT_TRUE(p->writePlyPolygonsFile(path));
    // The file holds two comment lines, a blank line, the polygon count 1 and then the record.
    EXPECT_EQ(qmtest::readFile(path), std::string("# PLY -- polygons file\n# one polygon\n\n1\n") + kTwoHoles);

    qmtest::writeFile(dir.file("other.sply"),
                      std::string("# PLY -- polygons file\n# anything at all, 1 2 3\n\n1\n") + kTwoHoles);
    CPolygon q;
    q.m_holes.push_back(makePoly({{0, 0}, {1, 1}}, true));
    q.addVertex(50.0, 50.0);
    // Unlike readText, reading a file replaces the polygon, holes included, instead of appending.
    ASSERT_TRUE(q.readPlyPolygonsFile(dir.file("other.sply")));
    EXPECT_EQ(q.recordText(), kTwoHoles);  // the file's polygon replaces the old one, holes included

    CPolygon missing;
    EXPECT_FALSE(missing.readPlyPolygonsFile(dir.file("nope.sply")));
    // A missing file and a folder that does not exist are both reported by returning false.
    EXPECT_FALSE(p->writePlyPolygonsFile(dir.file("no/such/folder/x.sply")));
}

TEST_F(RecordTest, NonFinitePolygonIsNotWrittenAndTheOldFileStays)
{
    // The reader refuses "nan" and "inf": writing them would make a file that does not load.
    qmtest::TempDir dir;
    const std::string path = dir.file("kept.sply");
    qmtest::writeFile(path, "old contents\n");
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        auto p = makePoly({{0, 0}, {4, 0}, {4, 4}}, true);
        auto hole = makePoly({{1, 1}, {2, 1}, {1, 2}}, true);
        // The non-finite value sits in a hole, so the check has to look into holes too.
        hole->m_pts[1]->y = bad;  // in a hole: found too
        p->m_holes.push_back(PolygonPtr(hole.release()));
        RecordingMessageSink sink;
        EXPECT_FALSE(p->isWritable());
        EXPECT_FALSE(p->writePlyPolygonsFile(path));
        EXPECT_EQ(qmtest::readFile(path), "old contents\n");
        std::ostringstream out;
        p->m_id = 4;
        // m_id shows in writeText's message as "L 4"; the stream gets its fail bit and no text.
        EXPECT_FALSE(p->writeText(out));
        EXPECT_TRUE(out.fail());
        EXPECT_EQ(out.str(), "");
        // One message per refused call: first the file writer's, then writeText's.
        ASSERT_EQ(sink.messages.size(), 2u);
        EXPECT_EQ(sink.messages[0].text,
                  "CPolygon::writePlyPolygonsFile() has quit. The polygon has a coordinate "
                  "that is not a finite number; " +
                      path + " is left as it was.");
        EXPECT_EQ(
            sink.messages[1].text,
            "CPolygon::writeText() has quit. L 4 has a coordinate that is not a finite number; it is not written.");
    }
}

TEST_F(RecordTest, BrokenOnePolygonFileIsReportedWithFileAndLine)
{
    qmtest::TempDir dir;
    const std::string path = dir.file("bad.sply");
    qmtest::writeFile(path, "# PLY -- polygons file\n#\n\n1\n3\t1,0\n1\t(1,1,1),1\n1\t0 (0,0,0)\n0 0\n1 x\n2 2\n");
    platform::testing::RecordingMessageSink sink;
    auto p = makePoly({{9, 9}, {8, 8}}, false);
    // The failure becomes one WARNING message naming the path and line, and the polygon keeps its
    // vertices.
    EXPECT_FALSE(p->readPlyPolygonsFile(path));
    expectCoords(*p, {{9, 9}, {8, 8}});
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text,
              "CPolygon::readPlyPolygonsFile() has quit. " + path + ", line 9: vertex 1: expected two finite numbers");

    // A file that cannot be opened is said in the same box and leaves the polygon as it was.
    sink.messages.clear();
    const std::string missing = dir.file("nope.sply");
    EXPECT_FALSE(p->readPlyPolygonsFile(missing));
    expectCoords(*p, {{9, 9}, {8, 8}});
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text, "CPolygon::readPlyPolygonsFile() has quit. Cannot open the file " + missing + ".");
}

TEST_F(RecordTest, SampleShapeLoads)
{
    // QM_SOURCE_DIR must point at the source tree; without it the test fails rather than skips.
    const char* src = std::getenv("QM_SOURCE_DIR");
    ASSERT_TRUE(src);
    CPolygon p;
    ASSERT_TRUE(p.readPlyPolygonsFile(std::string(src) + "/data/samples/sample.sply"));
    EXPECT_TRUE(p.closed());
    EXPECT_EQ(p.getVertexNum(), 6);
    ASSERT_EQ(p.m_holes.size(), 1u);
    EXPECT_EQ(p.m_holes[0]->getVertexNum(), 4);
    EXPECT_TRUE(p.m_holes[0]->closed());
}
