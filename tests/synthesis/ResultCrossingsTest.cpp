// The crossings a result file is written with a warning for, against what the shape reader
// refuses when the file is opened: a polygon whose own edges meet anywhere but at the common point
// of neighbours (a crossing, a touch, a back-track along itself) is both named in the warning and
// refused by the reader; one that is not named opens as a shape that can be synthesized. The
// warning is decided on the numbers as the file holds them, six decimals each, and names every
// record the reader would refuse with the reader's own reason.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linedrawing/MultiPolygon.h"
#include "linedrawing/ShapeDefects.h"
#include "platform/testing/Fakes.h"
#include "synthesis/ResultFiles.h"
#include "tests/common/TestUtil.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

using synthtest::makeLine;

// A record: an outline and the holes in it.
struct RecordPoints {
    std::vector<Point2D> outline;
    std::vector<std::vector<Point2D>> holes;
};

// The records of a result file, each outline with its holes written in its record, and the same
// outlines as the lines of a shape, each hole in its line.
struct RecordsAndShape {
    std::vector<std::unique_ptr<CPolygon>> polygons;
    std::vector<ResultRecord> records;
    CMultiPolygon shape;

    explicit RecordsAndShape(const std::vector<RecordPoints>& points)
    {
        for (const RecordPoints& r : points) {
            polygons.push_back(makeLine(r.outline, true));
            records.push_back({polygons.back().get(), {}});
            auto line = makeLine(r.outline, true);
            for (const std::vector<Point2D>& hole : r.holes) {
                polygons.push_back(makeLine(hole, true));
                records.back().holes.push_back(polygons.back().get());
                line->m_holes.push_back(PolygonPtr(makeLine(hole, true).release()));
            }
            shape.addLine(line.release(), true);
        }
    }
};

struct CrossingCase {
    const char* name;
    std::vector<RecordPoints> records;
    const char* warning;  // the box text for the file "out.sply"; empty for none
    const char* defect;   // what the reader says of the records as lines of a shape; empty for none
};

const std::vector<Point2D> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

const CrossingCase kCrossingCases[] = {
    {"a square", {{kSquare, {}}}, "", ""},
    {"a square with a straight vertex and repeated points",
     {{{{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {}}},
     "",
     ""},
    // Up the right side to the corner and back down to (10, 6): the two edges run along each other
    // (one pair), and the next edge starts on the side (a touch: one more pair).
    {"a back-track along itself",
     {{{{0, 0}, {10, 0}, {10, 10}, {10, 6}, {0, 10}}, {}}},
     "out.sply is written, but some of its polygons cross themselves: record 1 (2 crossings). Opened again, it is a "
     "shape that \"Init synthesis\" refuses: record 1 (the outline of line 1 crosses or touches itself at (10, 6)).",
     "the outline of line 1 crosses or touches itself at (10, 6)"},
    // (5, 0) lies inside the bottom edge: both edges at it touch that edge.
    {"a vertex on an edge",
     {{{{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, {}}},
     "out.sply is written, but some of its polygons cross themselves: record 1 (2 crossings). Opened again, it is a "
     "shape that \"Init synthesis\" refuses: record 1 (the outline of line 1 crosses or touches itself at (5, 0)).",
     "the outline of line 1 crosses or touches itself at (5, 0)"},
    // Through one point twice: two loops side by side meeting at a waist are taken as a region; a
    // loop inside the other and two loops crossing there are not.
    {"a waist", {{{{0, 0}, {4, 4}, {8, 0}, {8, 8}, {4, 4}, {0, 8}}, {}}}, "", ""},
    {"a loop inside touching at a corner",
     {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 6}, {6, 3}}, {}}},
     "out.sply is written, but some of its polygons cross themselves: record 1 (1 crossing). Opened again, it is a "
     "shape that \"Init synthesis\" refuses: record 1 (the outline of line 1 crosses or touches itself at (0, 0)).",
     "the outline of line 1 crosses or touches itself at (0, 0)"},
    {"loops crossing at a waist",
     {{{{0, 0}, {4, 4}, {8, 8}, {8, 0}, {4, 4}, {0, 8}}, {}}},
     "out.sply is written, but some of its polygons cross themselves: record 1 (1 crossing). Opened again, it is a "
     "shape that \"Init synthesis\" refuses: record 1 (the outline of line 1 crosses or touches itself at (4, 4)).",
     "the outline of line 1 crosses or touches itself at (4, 4)"},
    {"a proper crossing",
     {{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {}}},
     "out.sply is written, but some of its polygons cross themselves: record 1 (1 crossing). Opened again, it is a "
     "shape that \"Init synthesis\" refuses: record 1 (the outline of line 1 crosses or touches itself at (5, 5)).",
     "the outline of line 1 crosses or touches itself at (5, 5)"},
    // The hole's corner (0, 5) on the outline's left side: both hole edges at it touch the side.
    {"a hole touching its outline",
     {{kSquare, {{{0, 5}, {4, 7}, {4, 3}}}}},
     "out.sply is written, but some of its polygons cross each other: record 1 and record 1 hole 1 (2 crossings). "
     "Opened again, it is a shape that \"Init synthesis\" refuses: record 1 (hole 1 of line 1 touches its outline at "
     "(0, 5)).",
     "hole 1 of line 1 touches its outline at (0, 5)"},
    {"a hole running along its outline",
     {{kSquare, {{{0, 3}, {0, 7}, {4, 5}}}}},
     "out.sply is written, but some of its polygons cross each other: record 1 and record 1 hole 1 (3 crossings). "
     "Opened again, it is a shape that \"Init synthesis\" refuses: record 1 (hole 1 of line 1 lies on its outline: "
     "they share more than a corner at (0, 3)).",
     "hole 1 of line 1 lies on its outline: they share more than a corner at (0, 3)"},
    // Separate lines may meet and overlap in a shape: the reader takes them, the warning names
    // crossings only.
    {"two records meeting at a corner", {{kSquare, {}}, {{{10, 10}, {20, 10}, {20, 20}, {10, 20}}, {}}}, "", ""},
    {"two records crossing",
     {{kSquare, {}}, {{{5, 5}, {15, 5}, {15, 15}, {5, 15}}, {}}},
     "out.sply is written, but some of its polygons cross each other: records 1 and 2 (2 crossings).",
     ""},
};

TEST(ResultCrossings, TheWarningCountsWhatTheReaderRefuses)
{
    for (const CrossingCase& c : kCrossingCases) {
        SCOPED_TRACE(c.name);
        const RecordsAndShape r(c.records);
        EXPECT_EQ(resultFileWarning("out.sply", r.records), c.warning);
        EXPECT_EQ(firstShapeDefect(r.shape), c.defect);
    }
}

struct WrittenCase {
    const char* name;
    std::vector<RecordPoints> records;
    const char* asDrawn;  // what the reader says of the records' own doubles as lines of a shape
    const char* warning;  // the box at write time for the file "out.sply"
    const char* verdict;  // what the reader says of the file written
};

// A bar 300 x 60, as the bundled ladder's outline.
const std::vector<Point2D> kBar{{0, 0}, {300, 0}, {300, 60}, {0, 60}};

const WrittenCase kWrittenCases[] = {
    // Written as 0.000000, the tip lies on the bottom side.
    {"a tip 4e-7 above a side",
     {{{{0, 0}, {10, 0}, {10, 10}, {5, 4e-7}, {0, 10}}, {}}},
     "",
     "out.sply is written, but some of its polygons cross themselves: record 1 (2 crossings). Opened again, it is a "
     "shape that \"Init synthesis\" refuses: record 1 (the outline of line 1 crosses or touches itself at (5, 0)).",
     "the outline of line 1 crosses or touches itself at (5, 0)"},
    // The ladder's first hole with its bottom 1e-7 above the outline's: written on it.
    {"a hole 1e-7 above its outline",
     {{kBar, {{{30, 1e-7}, {30, 45}, {60, 45}, {60, 1e-7}}}}},
     "",
     "out.sply is written, but some of its polygons cross each other: record 1 and record 1 hole 1 (3 crossings). "
     "Opened again, it is a shape that \"Init synthesis\" refuses: record 1 (hole 1 of line 1 lies on its outline: "
     "they share more than a corner at (30, 0)).",
     "hole 1 of line 1 lies on its outline: they share more than a corner at (30, 0)"},
    // A hair-thin spike 2e-7 high: written, its point lies on the line it came from, the way back
    // runs along the way out and over the corner (206.140126, 40.553936) it left from.
    {"a back-track the rounding makes collinear",
     {{{{200, 30}, {206.140126, 40.553936}, {202.136504, 40.5539362}, {207.496919, 40.553936}, {210, 50}, {195, 50}},
       {}}},
     "",
     "out.sply is written, but some of its polygons cross themselves: record 1 (2 crossings). Opened again, it is a "
     "shape that \"Init synthesis\" refuses: record 1 (the outline of line 1 crosses or touches itself at (206.14, "
     "40.5539)).",
     "the outline of line 1 crosses or touches itself at (206.14, 40.5539)"},
    // The second hole's corner on the first's right side.
    {"two holes touching at a point of a side",
     {{kBar, {{{50, 10}, {50, 20}, {70, 20}, {70, 10}}, {{70, 15}, {80, 20}, {80, 10}}}}},
     "holes 1 and 2 of line 1 share a point at (70, 15)",
     "out.sply is written, but opened again it is a shape that \"Init synthesis\" refuses: record 1 (holes 1 and 2 "
     "of line 1 share a point at (70, 15)).",
     "holes 1 and 2 of line 1 share a point at (70, 15)"},
    {"a hole inside another",
     {{kBar, {{{50, 10}, {50, 50}, {90, 50}, {90, 10}}, {{60, 20}, {60, 30}, {70, 30}, {70, 20}}}}},
     "holes 1 and 2 of line 1 overlap or share more than a corner at (60, 20)",
     "out.sply is written, but opened again it is a shape that \"Init synthesis\" refuses: record 1 (holes 1 and 2 "
     "of line 1 overlap or share more than a corner at (60, 20)).",
     "holes 1 and 2 of line 1 overlap or share more than a corner at (60, 20)"},
    // The second record is refused, the first is not named.
    {"a hole outside its outline",
     {{kSquare, {}}, {kBar, {{{320, 10}, {320, 20}, {330, 20}, {330, 10}}}}},
     "hole 1 of line 2 lies outside its outline at (320, 10)",
     "out.sply is written, but opened again it is a shape that \"Init synthesis\" refuses: record 2 (hole 1 of line "
     "2 lies outside its outline at (320, 10)).",
     "hole 1 of line 2 lies outside its outline at (320, 10)"},
    // The reader leaves out the record of one point and numbers the lines it keeps: the refused
    // record 2 is its line 1, as a shape holds no line of one point.
    {"a record of one point before a refused one",
     {{{{5, 5}}, {}}, {kBar, {{{290, 10}, {290, 20}, {310, 20}, {310, 10}}}}},
     "hole 1 of line 1 crosses its outline at (300, 20)",
     "out.sply is written, but some of its polygons cross each other: record 2 and record 2 hole 1 (2 crossings). "
     "Opened again, it is a shape that \"Init synthesis\" refuses: record 2 (hole 1 of line 1 crosses its outline "
     "at (300, 20)).",
     "hole 1 of line 1 crosses its outline at (300, 20)"},
    {"a ring on two points",
     {{{{0, 0}, {10, 0}}, {}}, {{{0, 0}, {10, 0}, {10, 0}, {0, 0}}, {}}},
     "the outline of line 1 is degenerate: its 2 vertices lie on 2 distinct point(s) from (0, 0) to (10, 0) and "
     "enclose no area",
     "out.sply is written, but opened again it is a shape that \"Init synthesis\" refuses: record 1 (the outline of "
     "line 1 is degenerate: its 2 vertices lie on 2 distinct point(s) from (0, 0) to (10, 0) and enclose no area), "
     "record 2 (the outline of line 2 is degenerate: its 4 vertices lie on 2 distinct point(s) from (0, 0) to "
     "(10, 0) and enclose no area).",
     "the outline of line 1 is degenerate: its 2 vertices lie on 2 distinct point(s) from (0, 0) to (10, 0) and "
     "enclose no area"},
    {"two records the reader takes", {{kSquare, {}}, {kBar, {{{50, 10}, {50, 20}, {70, 20}, {70, 10}}}}}, "", "", ""},
};

// Written with the writer of the result files and opened with the shape reader: the warning at
// write time names each record the reader refuses, with the reason the reader gives on opening
// the file, also where the records' own doubles pass and only the six decimals of the file meet.
TEST(ResultCrossings, TheFileIsCheckedAsTheReaderReadsIt)
{
    for (const WrittenCase& c : kWrittenCases) {
        SCOPED_TRACE(c.name);
        const RecordsAndShape r(c.records);
        EXPECT_EQ(firstShapeDefect(r.shape), c.asDrawn);
        qmtest::TempDir dir;
        const std::string file = dir.file("out.sply");
        platform::testing::RecordingMessageSink sink;
        ASSERT_TRUE(writeResultRecords("writer", file.c_str(), r.records));
        // The box names the file by its path.
        std::string box;
        for (const auto& m : sink.messages) {
            EXPECT_EQ(m.title, "WARNING");
            EXPECT_EQ(m.text.rfind(file, 0), 0u);
            box += "out.sply" + m.text.substr(std::min(file.size(), m.text.size()));
        }
        EXPECT_LE(sink.messages.size(), 1u);
        EXPECT_EQ(box, c.warning);
        CMultiPolygon back;
        {
            qmtest::StdoutCapture out;
            ASSERT_TRUE(back.loadPolygonsFile(file.c_str(), false));
        }
        // A record of fewer than two points is no line of the shape.
        EXPECT_EQ(back.getLineNum(), std::count_if(c.records.begin(), c.records.end(), [](const RecordPoints& r) {
                      return r.outline.size() >= 2;
                  }));
        const std::string verdict = firstShapeDefect(back);
        EXPECT_EQ(verdict, c.verdict);
        // What opening the file finds is the reason the box gave for the first record it names.
        if (!verdict.empty())
            EXPECT_NE(box.find(" refuses: record "), std::string::npos);
        if (const size_t named = box.find(" refuses: record "); named != std::string::npos)
            EXPECT_EQ(box.find(" (" + verdict + ")", named), box.find(" (", named));
    }
}

}  // namespace
