#pragma once
// The region of one line of a set on the integer points of a raster, row by row: the line's
// outline (an open line is closed implicitly) minus each of its holes, every ring filled by the
// alternate rule. A point on a left or top boundary is inside, on a right or bottom boundary
// outside: the same points as the drawing layer's region test (gdi::Region::isVisible) takes,
// with the ring points rounded to float as that test's paths hold them.
//
// Each edge is visited for the rows it spans only, and each row is filled from its sorted
// crossings (RegionRowFill), so the cost grows with the vertices plus the crossings and the cells
// of the line's box, not with their product.
#include <cstddef>
#include <vector>

#include "polygon/RegionRowFill.h"

class CPolygon;

class LineRegionRaster {
public:
    // The outline of `line` and its holes of three points or more; a line of fewer than three
    // points encloses nothing.
    explicit LineRegionRaster(const CPolygon& line);

    // Sets to 1 every cell (row r0..r1, column c0..c1) of the row-major `mask`, `cols` cells
    // wide, whose point (x0 + c, y0 + r) lies inside the region; other cells keep their value.
    void fill(std::vector<int>& mask, int cols, int x0, int y0, int c0, int c1, int r0, int r1)
    {
        m_rows.fill(mask, cols, x0, y0, c0, c1, r0, r1);
    }

    // The (edge, row) pairs examined by the fills so far: the measure of the work done.
    std::size_t edgeTests() const { return m_rows.edgeTests(); }

private:
    RegionRowFill m_rows;  // the outline in group 0, each hole in a group of its own
};
