#pragma once
// The strip decomposition: the region of a line set, rasterised, is read column by column; each
// column splits into continuous vertical sections; sections that continue one-to-one from column
// to column form resizable parts; where parts start, end, split or merge a boundary record is
// made. The line set groups the boundaries along x into slice positions
// (CMultiPolygon::analyzeResizableParts). Columns are scanned left to right only.
#include <cstdint>
#include <utility>
#include <vector>

// Where resizable parts start, end, split or merge.
struct StripBoundary {
    float x0 = 0.0f, x1 = 0.0f;  // columns left and right of the boundary (raster, later model x)
    float y0 = 0.0f, y1 = 0.0f;  // first and last row spanned (raster, later model y)
    std::vector<int> incoming;   // parts that end here
    std::vector<int> outgoing;   // parts that start here
    // 0 a start, 1 an end, 2 a split or pass, 3 a merge (set by the slice analysis).
    int classId = 0;
    std::uint32_t color = 0xFFFFA500u;  // orange when made
};

struct ResizablePart {
    int startColumn = 0;
    int lastColumn = 0;
    int startBoundary = -1;
    int endBoundary = -1;
    std::vector<std::pair<int, int>> sections;  // one (first row, last row) per column
};

class CStripDecomposer {
public:
    using Section = std::pair<int, int>;

    void reset();
    // Fills m_columnSections from m_mask.
    void scanStrips_v();
    // Fills m_boundaries and m_resizableParts from m_columnSections; `report` prints how many
    // parts it found.
    void resizableDecompose_v(bool report = true);
    // The class of a boundary from its incoming and outgoing counts.
    static int classify(const StripBoundary& b);

    int m_width = 0;
    int m_height = 0;
    std::vector<int> m_mask;  // row-major, 1 inside
    std::vector<std::vector<Section>> m_columnSections;
    std::vector<int> m_wrongColumns;
    std::vector<StripBoundary> m_boundaries;
    std::vector<ResizablePart> m_resizableParts;
};
