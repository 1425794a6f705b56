#pragma once
// A region on the integer points of a raster, filled row by row: the rings of group 0 filled
// together by the alternate rule, less the inside of every later group (each group's rings
// again filled together by the alternate rule). A point on a left or top boundary is inside, on a
// right or bottom boundary outside: the same points as the drawing layer's region test
// (gdi::Region::isVisible) takes for a path of group 0's rings with one excluded region per later
// group, given the same coordinates.
//
// Each edge is visited for the rows it spans only, and each row is filled from its sorted
// crossings, so the cost grows with the vertices plus the crossings and the cells of the window,
// not with their product.
#include <cstddef>
#include <vector>

class RegionRowFill {
public:
    struct Ring {
        std::vector<double> x, y;
    };

    // Adds a ring to `group` (0: the region; 1, 2, ...: regions taken out of it). A ring of fewer
    // than three points encloses nothing and is left out.
    void addRing(std::size_t group, Ring ring);
    bool empty() const { return m_groups.empty() || m_groups[0].empty(); }

    // Sets to 1 every cell (row r0..r1, column c0..c1) of the row-major `mask`, `cols` cells
    // wide, whose point (x0 + c, y0 + r) lies inside the region; other cells keep their value.
    void fill(std::vector<int>& mask, int cols, int x0, int y0, int c0, int c1, int r0, int r1);

    // The (edge, row) pairs examined by the fills so far: the measure of the work done.
    std::size_t edgeTests() const { return m_edgeTests; }

private:
    std::vector<std::vector<Ring>> m_groups;
    std::size_t m_edgeTests = 0;
};
