// The crossings a result file is written with a warning for, against what the shape reader
// refuses when the file is opened: a polygon whose own edges meet anywhere but at the common point
// of neighbours (a crossing, a touch, a back-track along itself) is both named in the warning and
// refused by the reader; one that is not named opens as a shape that can be synthesized.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linedrawing/MultiPolygon.h"
#include "linedrawing/ShapeDefects.h"
#include "synthesis/ResultFiles.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace {

using synthtest::makeLine;

// A record: an outline and an optional hole in it.
struct RecordPoints {
    std::vector<Point2D> outline;
    std::vector<Point2D> hole;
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
     "out.sply is written, but some of its polygons cross themselves: record 1 (2 crossings).",
     "the outline of line 1 crosses or touches itself"},
    // (5, 0) lies inside the bottom edge: both edges at it touch that edge.
    {"a vertex on an edge",
     {{{{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, {}}},
     "out.sply is written, but some of its polygons cross themselves: record 1 (2 crossings).",
     "the outline of line 1 crosses or touches itself"},
    // Through one point twice: two loops side by side meeting at a waist are taken as a region; a
    // loop inside the other and two loops crossing there are not.
    {"a waist", {{{{0, 0}, {4, 4}, {8, 0}, {8, 8}, {4, 4}, {0, 8}}, {}}}, "", ""},
    {"a loop inside touching at a corner",
     {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 6}, {6, 3}}, {}}},
     "out.sply is written, but some of its polygons cross themselves: record 1 (1 crossing).",
     "the outline of line 1 crosses or touches itself"},
    {"loops crossing at a waist",
     {{{{0, 0}, {4, 4}, {8, 8}, {8, 0}, {4, 4}, {0, 8}}, {}}},
     "out.sply is written, but some of its polygons cross themselves: record 1 (1 crossing).",
     "the outline of line 1 crosses or touches itself"},
    {"a proper crossing",
     {{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {}}},
     "out.sply is written, but some of its polygons cross themselves: record 1 (1 crossing).",
     "the outline of line 1 crosses or touches itself"},
    // The hole's corner (0, 5) on the outline's left side: both hole edges at it touch the side.
    {"a hole touching its outline",
     {{kSquare, {{0, 5}, {4, 7}, {4, 3}}}},
     "out.sply is written, but some of its polygons cross each other: record 1 and record 1 hole 1 (2 crossings).",
     "hole 1 of line 1 touches its outline at (0, 5)"},
    {"a hole running along its outline",
     {{kSquare, {{0, 3}, {0, 7}, {4, 5}}}},
     "out.sply is written, but some of its polygons cross each other: record 1 and record 1 hole 1 (3 crossings).",
     "hole 1 of line 1 lies on its outline: they share more than a corner"},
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
        // The result file's records: each outline with its hole written in its record.
        std::vector<std::unique_ptr<CPolygon>> polygons;
        std::vector<ResultRecord> records;
        // The same outlines as the lines of a shape, each hole in its line.
        CMultiPolygon shape;
        for (const RecordPoints& r : c.records) {
            polygons.push_back(makeLine(r.outline, true));
            records.push_back({polygons.back().get(), {}});
            auto line = makeLine(r.outline, true);
            if (!r.hole.empty()) {
                polygons.push_back(makeLine(r.hole, true));
                records.back().holes.push_back(polygons.back().get());
                line->m_holes.push_back(PolygonPtr(makeLine(r.hole, true).release()));
            }
            shape.addLine(line.release(), true);
        }
        EXPECT_EQ(resultCrossingWarning("out.sply", records), c.warning);
        EXPECT_EQ(firstShapeDefect(shape), c.defect);
    }
}

}  // namespace
