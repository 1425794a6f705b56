#pragma once
// What makes the closed shapes of a line set unusable as a region (for the synthesis and the
// region tools), named so that the user can find and mend it: coordinates too large to work
// with, an outline or hole that encloses nothing, a hole that is not inside its outline, a ring
// that crosses itself, a hole touching or lying on its outline, a hole lying on another hole.
#include <string>

class CMultiPolygon;
class CPolygon;

// The largest coordinate (either sign) a line may have: the raster of the set's regions indexes
// its cells by int, and squared lengths must stay finite in single precision.
constexpr double kMaxShapeCoordinate = 1e9;

// The first defect of the lines from `firstLine` on (0-based; lines are named from 1 in the
// text), as a phrase such as "hole 1 of line 2 lies outside its outline at (150, 10)"; empty when
// there is none. Checked per line in order: its coordinates (every line), then for a closed line
// its outline and holes being degenerate (named with the span of their points), then each hole
// lying within the outline, then sharing no point with it, then the region being one the exact
// operations can cut (no ring crossing or touching itself, no hole sharing more than a corner
// with another hole). The place named is the first of the defect along the ring from its first
// corner: where a hole first passes from inside its outline to outside or back ("crosses its
// outline at"), its first corner outside for a hole apart from the outline ("lies outside its
// outline at") or around it ("encloses its outline at"), the first point of a hole on a stretch
// of the outline or touching it, the first place a ring meets itself or another hole. Numbers
// are written in the shortest form ("3e+300").
std::string firstShapeDefect(const CMultiPolygon& set, int firstLine = 0);

// The first defect of one line (a hole included in it), named as the line numbered `number` (from
// 1); empty when there is none. The check firstShapeDefect makes of each line: whoever writes a
// file of lines can tell which of them it will be refused for.
std::string lineShapeDefect(const CPolygon& line, int number);
