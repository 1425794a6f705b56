// The strip decomposition of a line set and the slice positions derived from it ("rsp analyze").
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "linedrawing/SelectionBox.h"
#include "synthesis/StripFilter.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

// The strip decomposition of the region of the set's closed lines (an open stroke beside the
// shape bounds no region to slice), rasterised as they stand.
void decompose(CStripDecomposer& d, CMultiPolygon& source, bool report)
{
    d.reset();
    source.rasterizeRegion(d.m_mask, d.m_width, d.m_height, true);
    d.scanStrips_v();
    d.resizableDecompose_v(report);
}

// The mask of the set's lines at three times the model resolution: the lines scaled by 3 about
// the box centre (computed before). A scaled copy is rasterised, so the lines themselves keep
// their exact coordinates.
void decomposeAtThreePerUnit(CStripDecomposer& d, const CMultiPolygon& set, bool report)
{
    CMultiPolygon scaled;
    const double cx = set.m_centerX, cy = set.m_centerY;
    for (const CPolygon* line : set.m_lines) {
        std::unique_ptr<CPolygon> c = line->clone(false);
        c->scale(3.0, 3.0, cx, cy);  // holes included
        scaled.addLine(c.release(), true);
    }
    decompose(d, scaled, report);
}

// The boundaries of the decomposition in model coordinates, with their classes and colours, and
// the slice positions between their groups along x (the set's box computed before).
std::vector<float> groupedPositions(CStripDecomposer& d, const CMultiPolygon& set)
{
    // Boundaries in model coordinates, with their classes.
    const float minX = static_cast<float>(static_cast<int>(set.m_minX));
    const float minY = static_cast<float>(static_cast<int>(set.m_minY));
    for (StripBoundary& b : d.m_boundaries) {
        b.x0 = minX + b.x0 / 3.0f;
        b.x1 = minX + b.x1 / 3.0f;
        b.y0 = minY + b.y0 / 3.0f;
        b.y1 = minY + b.y1 / 3.0f;
        b.classId = CStripDecomposer::classify(b);
    }

    // Groups along x: a start next to an end always separates; otherwise boundaries closer than
    // the strip length share a group.
    std::vector<std::vector<int>> groups;
    for (size_t i = 0; i < d.m_boundaries.size(); ++i) {
        bool open = i == 0;
        if (!open) {
            const StripBoundary& a = d.m_boundaries[i - 1];
            const StripBoundary& b = d.m_boundaries[i];
            if ((a.classId == 0 && b.classId == 1) || (a.classId == 1 && b.classId == 0))
                open = true;
            else
                open = !(std::fabs(a.x0 - b.x0) < g_stripLength);
        }
        if (open)
            groups.emplace_back();
        groups.back().push_back(static_cast<int>(i));
    }

    // Colours; the first and last x0 of every group, or its mean x0.
    std::vector<float> firstX, lastX, meanX;
    for (size_t g = 0; g < groups.size(); ++g) {
        float sum = 0.0f;
        for (int i : groups[g]) {
            d.m_boundaries[static_cast<size_t>(i)].color = g % 2 == 0 ? 0xFF008000u : 0xFFFF0000u;
            sum += d.m_boundaries[static_cast<size_t>(i)].x0;
        }
        firstX.push_back(d.m_boundaries[static_cast<size_t>(groups[g].front())].x0);
        lastX.push_back(d.m_boundaries[static_cast<size_t>(groups[g].back())].x0);
        meanX.push_back(sum / static_cast<float>(groups[g].size()));
    }

    // Slice positions between consecutive groups.
    std::vector<float> positions;
    if (!d.m_boundaries.empty()) {
        if (g_handleSlice)
            positions.push_back((d.m_boundaries.front().x0 + static_cast<float>(set.m_minX) + 1.0f) / 2.0f);
        for (size_t g = 0; g + 1 < groups.size(); ++g)
            positions.push_back(g_gapGroup ? (lastX[g] + firstX[g + 1]) / 2.0f : (meanX[g] + meanX[g + 1]) / 2.0f);
        if (g_handleSlice)
            positions.push_back((d.m_boundaries.back().x0 + static_cast<float>(set.m_maxX)) / 2.0f);
    }
    return positions;
}

std::string classicNumber(float v)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << v;
    return os.str();
}

}  // namespace

StripRasterSize stripRasterSize(CMultiPolygon& set)
{
    StripRasterSize size;
    if (!set.computeBoundingBox())
        return size;
    // The lines scaled by 3 about the box's centre, and the raster over their box's integer corners
    // (CMultiPolygon::rasterizeRegion).
    auto scaled = [](double v, double c) { return std::trunc(c + 3.0 * (v - c)); };
    const double x0 = scaled(set.m_minX, set.m_centerX), x1 = scaled(set.m_maxX, set.m_centerX);
    const double y0 = scaled(set.m_minY, set.m_centerY), y1 = scaled(set.m_maxY, set.m_centerY);
    size.columns = x1 - x0 + 1.0;
    size.rows = y1 - y0 + 1.0;
    size.fits = size.columns * size.rows <= kMaxStripRasterPixels && size.columns <= kMaxStripRasterSide &&
                size.rows <= kMaxStripRasterSide && std::fabs(x0) < INT_MAX / 2 && std::fabs(y0) < INT_MAX / 2;
    return size;
}

void CMultiPolygon::decomposeStrips()
{
    decompose(synthesis().m_stripDecomposer, *this, true);
}

void CMultiPolygon::analyzeResizableParts()
{
    SynthesisContext& S = synthesis();
    CStripDecomposer& d = S.m_stripDecomposer;
    // 1. The identity view.
    setViewTransform(1.0f, 0.0f, 0.0f);
    if (!computeBoundingBox())
        return;  // an empty set has nothing to rasterise

    // 2. The mask at three times the model resolution.
    decomposeAtThreePerUnit(d, *this, true);
    if (m_pSelBox)
        m_pSelBox->clearSelection();
    computeBoundingBox();

    // 3. to 6. Boundaries in model coordinates, their groups, and the slice positions between them.
    S.m_slicePositions = groupedPositions(d, *this);
    // 7., 8.
    S.m_sliceNum = static_cast<int>(S.m_slicePositions.size());
    std::fputs("slice pos:", stderr);
    for (float x : S.m_slicePositions)
        std::fputs((classicNumber(x) + ", ").c_str(), stdout);
    std::fputs("\n", stderr);

    // 9. One vertical line per position.
    deletePolygons(S.m_sliceLines);
    for (float x : S.m_slicePositions) {
        auto* line = new CPolygon();
        line->addVertices({Point2D(x, -9999.0), Point2D(x, 9999.0)});
        line->setViewTransform(m_scale, m_offsetX, m_offsetY);
        S.m_sliceLines.push_back(line);
    }
}

std::vector<float> stripPositionsKeptAtScale(CMultiPolygon& set, double factor)
{
    if (!set.computeBoundingBox())
        return {};
    // The lines scaled about the centre of their box, as a user scales the whole shape.
    CMultiPolygon copy;
    for (const CPolygon* line : set.m_lines) {
        std::unique_ptr<CPolygon> c = line->clone(false);
        c->scale(factor, factor, set.m_centerX, set.m_centerY);
        copy.addLine(c.release(), true);
    }
    if (!copy.computeBoundingBox())
        return {};
    // The analysis as analyzeResizableParts runs it, on a decomposer of its own and quietly.
    CStripDecomposer d;
    decomposeAtThreePerUnit(d, copy, false);
    copy.computeBoundingBox();
    copy.synthesis().m_slicePositions = groupedPositions(d, copy);
    set.computeBoundingBox();
    return stripPositionsTheFilterKeeps(copy);
}
