// The defects of a line set's shapes that make them unusable as regions, and how they are named.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "linedrawing/ShapeDefects.h"
#include "tests/linedrawing/LineSetTestUtil.h"

using namespace linesettest;

namespace {

// A ring of the points with the holes given (each a ring), closed.
CPolygon* ringWithHoles(const std::vector<Point2D>& outline, const std::vector<std::vector<Point2D>>& holes)
{
    CPolygon* p = makeLine(outline, true);
    for (const auto& h : holes)
        p->m_holes.push_back(PolygonPtr(makeLine(h, true)));
    p->update(true);
    return p;
}

}  // namespace

TEST(ShapeDefects, TheFirstDefectIsNamedWithItsLineAndHole)
{
    const std::vector<Point2D> bar = {{0, 0}, {120, 0}, {120, 30}, {0, 30}};
    const std::vector<Point2D> hole = {{50, 10}, {50, 20}, {70, 20}, {70, 10}};
    const struct {
        const char* name;
        std::vector<CPolygon*> lines;  // handed to the set
        int firstLine;
        const char* defect;
    } cases[] = {
        {"a bar with a hole", {ringWithHoles(bar, {hole})}, 0, ""},
        {"a hole touching its outline at a corner", {ringWithHoles(bar, {{{0, 0}, {5, 10}, {10, 5}}})}, 0,
         "hole 1 of line 1 touches its outline at (0, 0)"},
        {"a hole whose corner lies inside an edge of its outline",
         {ringWithHoles({{0, 0}, {250, 0}, {250, 60}, {0, 60}}, {{{125, 0}, {110, 30}, {140, 30}}})},
         0,
         "hole 1 of line 1 touches its outline at (125, 0)"},
        {"an outline whose corner lies inside an edge of its hole",
         {ringWithHoles({{0, 0}, {100, 0}, {100, 60}, {55, 60}, {50, 30}, {45, 60}, {0, 60}},
                        {{{40, 10}, {40, 30}, {60, 30}, {60, 10}}})},
         0,
         "hole 1 of line 1 touches its outline at (50, 30)"},
        {"a hole along its outline from a corner",
         {ringWithHoles(bar, {{{0, 0}, {10, 10}, {10, 0}}})},
         0,
         "hole 1 of line 1 lies on its outline: they share more than a corner at (0, 0)"},
        {"an open line of two points", {makeLine({{0, 0}, {5, 5}})}, 0, ""},
        {"a ring with corners at 3e300",
         {makeRect(0, 0, 120, 30), makeLine({{0, 0}, {3e300, 0}, {3e300, 3e300}, {0, 3e300}}, true)},
         0,
         "line 2 has a coordinate too large to work with: 3e+300 (the limit is 1e+09 either way)"},
        {"an open line far away, negative", {makeLine({{0, 0}, {-2.5e9, 1}})}, 0,
         "line 1 has a coordinate too large to work with: -2.5e+09 (the limit is 1e+09 either way)"},
        {"a hole at 3e300", {ringWithHoles(bar, {{{0, 0}, {1, 0}, {3e300, 1}}})}, 0,
         "line 1 has a coordinate too large to work with: 3e+300 (the limit is 1e+09 either way)"},
        {"a ring of two vertices", {makeLine({{0, 0}, {10, 0}}, true)}, 0,
         "the outline of line 1 is degenerate: its 2 vertices lie on 2 distinct point(s) from (0, 0) to (10, 0) and "
         "enclose no area"},
        {"a ring of four equal points", {makeLine({{3, 3}, {3, 3}, {3, 3}, {3, 3}}, true)}, 0,
         "the outline of line 1 is degenerate: its 4 vertices lie on 1 distinct point(s) at (3, 3) and enclose no area"},
        {"a ring on one straight line", {makeLine({{0, 0}, {10, 10}, {5, 5}, {20, 20}}, true)}, 0,
         "the outline of line 1 is degenerate: its vertices lie on one straight line from (0, 0) to (20, 20) and enclose "
         "no area"},
        {"a flat hole", {ringWithHoles(bar, {hole, {{60, 12}, {60, 12}, {61, 12}}})}, 0,
         "hole 2 of line 1 is degenerate: its 3 vertices lie on 2 distinct point(s) from (60, 12) to (61, 12) and "
         "enclose no area"},
        {"a hole outside its outline", {ringWithHoles(bar, {hole, {{150, 10}, {150, 20}, {170, 20}, {170, 10}}})}, 0,
         "hole 2 of line 1 lies outside its outline at (150, 10)"},
        // Outside but for one corner on the outline's corner: the first corner outside is named.
        {"a hole outside touching its outline's corner",
         {ringWithHoles(bar, {{{120, 30}, {130, 40}, {140, 30}}})},
         0,
         "hole 1 of line 1 lies outside its outline at (130, 40)"},
        {"a hole across its outline", {ringWithHoles(bar, {{{110, 10}, {110, 20}, {130, 20}, {130, 10}}})}, 0,
         "hole 1 of line 1 crosses its outline at (120, 20)"},
        // One corner pokes out through the right side; the crossing named is the first along the hole.
        {"a hole with one corner outside its outline",
         {ringWithHoles(bar, {{{100, 10}, {125, 15}, {100, 20}}})},
         0,
         "hole 1 of line 1 crosses its outline at (120, 14)"},
        // Every corner lies outside, yet the hole runs across the outline from side to side.
        {"a hole laid over its outline", {ringWithHoles(bar, {{{-10, 10}, {-10, 20}, {130, 20}, {130, 10}}})}, 0,
         "hole 1 of line 1 crosses its outline at (0, 20)"},
        // Every corner of the hole lies inside; its sides cross the notch cut into the outline.
        {"a hole across a notch of its outline",
         {ringWithHoles({{0, 0}, {100, 0}, {100, 60}, {55, 60}, {50, 30}, {45, 60}, {0, 60}},
                        {{{40, 40}, {60, 40}, {60, 50}, {40, 50}}})},
         0,
         "hole 1 of line 1 crosses its outline at (48.3333, 40)"},
        // Every corner of the hole lies on a tip of the star it encloses: the place named is the
        // middle of its first side, which runs outside the star.
        {"a hole around a star through its tips",
         {ringWithHoles({{50, 0}, {60, 40}, {100, 50}, {60, 60}, {50, 100}, {40, 60}, {0, 50}, {40, 40}},
                        {{{50, 0}, {100, 50}, {50, 100}, {0, 50}}})},
         0,
         "hole 1 of line 1 encloses its outline at (75, 25)"},
        {"a hole around a star through its tips, drawn the other way",
         {ringWithHoles({{50, 0}, {60, 40}, {100, 50}, {60, 60}, {50, 100}, {40, 60}, {0, 50}, {40, 40}},
                        {{{0, 50}, {50, 100}, {100, 50}, {50, 0}}})},
         0,
         "hole 1 of line 1 encloses its outline at (25, 75)"},
        {"a bow tie", {makeLine({{0, 0}, {300, 60}, {300, 0}, {0, 60}}, true)}, 0,
         "the outline of line 1 crosses or touches itself at (150, 30)"},
        {"an outline through one of its own corners",
         {makeLine({{0, 0}, {100, 0}, {100, 50}, {50, 0}, {0, 50}}, true)},
         0,
         "the outline of line 1 crosses or touches itself at (50, 0)"},
        // A tick 5 long on a glyph 356 wide: the top side runs left to 206, on to 202 and back to
        // 207 along itself; walking the ring, the first place met again is 207.
        {"an outline with a tick back along its top side",
         {makeLine({{0, 0}, {356, 0}, {356, 200}, {206, 200}, {202, 200}, {207, 200}, {0, 200}}, true)},
         0,
         "the outline of line 1 crosses or touches itself at (207, 200)"},
        // Of two crossings on one side, the one nearer the side's start.
        {"an outline crossing itself twice",
         {makeLine({{0, 0}, {100, 0}, {100, 40}, {60, 40}, {60, -10}, {40, -10}, {40, 50}, {0, 50}}, true)},
         0,
         "the outline of line 1 crosses or touches itself at (40, 0)"},
        {"a hole resting on its outline",
         {ringWithHoles({{0, 0}, {200, 0}, {200, 60}, {0, 60}}, {{{80, 0}, {100, 30}, {120, 0}}})},
         0,
         "hole 1 of line 1 lies on its outline: they share more than a corner at (80, 0)"},
        {"a hole crossing itself", {ringWithHoles(bar, {hole, {{80, 5}, {100, 25}, {100, 5}, {80, 25}}})}, 0,
         "hole 2 of line 1 crosses or touches itself at (90, 15)"},
        {"two holes overlapping",
         {ringWithHoles(bar, {hole, {{60, 15}, {60, 25}, {80, 25}, {80, 15}}})},
         0,
         "holes 1 and 2 of line 1 overlap or share more than a corner at (60, 20)"},
        {"two holes along one side",
         {ringWithHoles(bar, {hole, {{70, 12}, {70, 18}, {80, 18}, {80, 12}}})},
         0,
         "holes 1 and 2 of line 1 overlap or share more than a corner at (70, 18)"},
        {"a hole inside another",
         {ringWithHoles(bar, {{{40, 5}, {40, 25}, {80, 25}, {80, 5}}, hole})},
         0,
         "holes 1 and 2 of line 1 overlap or share more than a corner at (50, 10)"},
        {"a hole inside another touching it at a corner",
         {ringWithHoles(bar, {{{40, 5}, {40, 25}, {80, 25}, {80, 5}}, {{40, 5}, {50, 20}, {60, 10}}})},
         0,
         "holes 1 and 2 of line 1 overlap or share more than a corner at (40, 5)"},
        {"two holes sharing a point of a side",
         {ringWithHoles(bar, {hole, {{70, 15}, {80, 20}, {80, 10}}})},
         0,
         "holes 1 and 2 of line 1 share a point at (70, 15)"},
        // The outline's two loops meet at a waist, which the region operations take: what is
        // wrong is the holes of its left loop, not the outline.
        {"an outline with a waist holding two overlapping holes",
         {ringWithHoles({{0, 0}, {40, 20}, {80, 0}, {80, 40}, {40, 20}, {0, 40}},
                        {{{5, 15}, {5, 25}, {15, 25}, {15, 15}}, {{10, 18}, {10, 28}, {18, 28}, {18, 18}}})},
         0,
         "holes 1 and 2 of line 1 overlap or share more than a corner at (10, 25)"},
        {"an outline with a waist and a hole in each loop",
         {ringWithHoles({{0, 0}, {40, 20}, {80, 0}, {80, 40}, {40, 20}, {0, 40}},
                        {{{5, 15}, {5, 25}, {15, 25}, {15, 15}}, {{65, 15}, {65, 25}, {75, 25}, {75, 15}}})},
         0,
         ""},
        {"two holes meeting at a corner",
         {ringWithHoles(bar, {hole, {{70, 20}, {70, 25}, {80, 25}, {80, 20}}})},
         0,
         ""},
        {"the defect before the lines asked about",
         {makeLine({{0, 0}, {10, 0}}, true), makeRect(0, 0, 5, 5)},
         1,
         ""},
        {"the defect among the lines asked about",
         {makeRect(0, 0, 5, 5), makeLine({{0, 0}, {10, 0}}, true)},
         1,
         "the outline of line 2 is degenerate: its 2 vertices lie on 2 distinct point(s) from (0, 0) to (10, 0) and "
         "enclose no area"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMultiPolygon set;
        for (CPolygon* line : c.lines)
            set.addLine(line, true);
        ASSERT_EQ(set.getLineNum(), static_cast<int>(c.lines.size()));
        EXPECT_EQ(firstShapeDefect(set, c.firstLine), c.defect);
    }
}

// How a hole lies against its outline, the square 0..100, is named as what it is (outside,
// across, around, on it or touching it) at the first place of it along the hole from its first
// corner. Each hole is checked as drawn and reversed, inside each way round of the outline: the
// outline's turn changes nothing; the hole's changes only where its walk meets the defect first.
TEST(ShapeDefects, AHoleIsNamedByHowItLiesAgainstItsOutline)
{
    const std::vector<Point2D> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const struct {
        const char* name;
        std::vector<Point2D> hole;
        const char* asDrawn;   // the defect of the hole as listed
        const char* reversed;  // and of its corners in the other order
    } cases[] = {
        {"a hole wholly outside", {{150, 10}, {170, 10}, {170, 30}},
         "hole 1 of line 1 lies outside its outline at (150, 10)",
         "hole 1 of line 1 lies outside its outline at (170, 30)"},
        // Two corners on the outline, one outside: its side from (60, 0) to (100, 40) runs inside.
        {"a hole half inside, touching at two corners", {{100, 40}, {120, -20}, {60, 0}},
         "hole 1 of line 1 crosses its outline at (100, 40)", "hole 1 of line 1 crosses its outline at (60, 0)"},
        // It passes out through the outline's corner and back in across an edge: drawn either
        // way, the corner comes first along it.
        {"a hole leaving through a corner of its outline", {{50, 50}, {150, 150}, {150, 50}},
         "hole 1 of line 1 crosses its outline at (100, 100)", "hole 1 of line 1 crosses its outline at (100, 100)"},
        // A corner inside, two outside, and no side across an edge: it leaves and comes back
        // through the outline's corners.
        {"a hole through two corners of its outline", {{50, 50}, {150, 150}, {150, -50}},
         "hole 1 of line 1 crosses its outline at (100, 100)", "hole 1 of line 1 crosses its outline at (100, 100)"},
        // The first side runs across the whole square, right to left: it meets the right edge
        // first and the left edge after.
        {"a bar laid across its outline from the right", {{120, 40}, {-20, 40}, {-20, 60}, {120, 60}},
         "hole 1 of line 1 crosses its outline at (100, 40)", "hole 1 of line 1 crosses its outline at (100, 60)"},
        {"a hole around its outline", {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}},
         "hole 1 of line 1 encloses its outline at (-10, -10)",
         "hole 1 of line 1 encloses its outline at (-10, 110)"},
        {"a hole around its outline through its corners", {{50, -50}, {150, 50}, {50, 150}, {-50, 50}},
         "hole 1 of line 1 encloses its outline at (50, -50)", "hole 1 of line 1 encloses its outline at (-50, 50)"},
        {"a hole outside along an edge of its outline", {{100, 20}, {140, 20}, {140, 60}, {100, 60}},
         "hole 1 of line 1 lies outside its outline at (140, 20)",
         "hole 1 of line 1 lies outside its outline at (140, 60)"},
        {"a hole outside touching a corner of its outline", {{100, 100}, {120, 110}, {110, 120}},
         "hole 1 of line 1 lies outside its outline at (120, 110)",
         "hole 1 of line 1 lies outside its outline at (110, 120)"},
        {"a hole inside touching a corner of its outline", {{0, 0}, {20, 10}, {10, 20}},
         "hole 1 of line 1 touches its outline at (0, 0)", "hole 1 of line 1 touches its outline at (0, 0)"},
        {"a hole inside touching two edges", {{50, 0}, {100, 50}, {50, 50}},
         "hole 1 of line 1 touches its outline at (50, 0)", "hole 1 of line 1 touches its outline at (100, 50)"},
        {"a hole inside along an edge", {{20, 0}, {60, 0}, {40, 30}},
         "hole 1 of line 1 lies on its outline: they share more than a corner at (20, 0)",
         "hole 1 of line 1 lies on its outline: they share more than a corner at (60, 0)"},
        {"a hole inside", {{20, 20}, {60, 20}, {40, 50}}, "", ""},
        {"a hole of repeated corners", {{40, 40}, {40, 40}, {40, 40}},
         "hole 1 of line 1 is degenerate: its 3 vertices lie on 1 distinct point(s) at (40, 40) and enclose no area",
         "hole 1 of line 1 is degenerate: its 3 vertices lie on 1 distinct point(s) at (40, 40) and enclose no area"},
        {"a hole of collinear corners", {{10, 10}, {30, 30}, {20, 20}, {30, 30}},
         "hole 1 of line 1 is degenerate: its vertices lie on one straight line from (10, 10) to (30, 30) and "
         "enclose no area",
         "hole 1 of line 1 is degenerate: its vertices lie on one straight line from (10, 10) to (30, 30) and "
         "enclose no area"},
    };
    for (const auto& c : cases)
        for (const bool reversed : {false, true})
            for (const bool clockwiseOutline : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (reversed ? ", reversed" : "") +
                             (clockwiseOutline ? ", outline clockwise" : ""));
                std::vector<Point2D> hole = c.hole;
                if (reversed)
                    std::reverse(hole.begin(), hole.end());
                std::vector<Point2D> outline = square;
                if (clockwiseOutline)
                    std::reverse(outline.begin(), outline.end());
                CMultiPolygon set;
                set.addLine(ringWithHoles(outline, {hole}), true);
                EXPECT_EQ(firstShapeDefect(set), reversed ? c.reversed : c.asDrawn);
            }
}
