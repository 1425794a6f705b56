// Drawing of the whole line set in its fixed order, the simplified set, group hulls and slice
// pieces, and the colouring of the lines.
#include <algorithm>

#include "support/PseudoColor.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/NamedColors.h"
#include "linedrawing/SelectionBox.h"
#include "platform/gdi/Gdi.h"

namespace {

const std::uint32_t kGrey = makeArgb(255, 102, 102, 102);

// Position i of `count` evenly spread over 0..1; a single entry takes the start of the map.
double spreadPosition(int i, int count)
{
    // Gives i / (count - 1), so with 5 entries the positions are 0, 0.25, 0.5, 0.75 and 1. A count
    // of 1 or less takes 0 instead of dividing by zero.
    return count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
}

// The map's colour at t, opaque; grey when the map has no colour function.
std::uint32_t mapColor(CPseudoColorRGB& map, double t)
{
    if (!map.m_pfnColorBytes)
        return kGrey;
    unsigned char rgb[3];
    map.colorBytes(rgb, t);
    return makeArgb(255, rgb[0], rgb[1], rgb[2]);
}

std::uint32_t complementOf(std::uint32_t c)
{
    // Keeps full opacity and inverts each channel, so (200, 50, 0) becomes (55, 205, 255).
    return makeArgb(255, 255 - argbRed(c), 255 - argbGreen(c), 255 - argbBlue(c));
}

// Slice pieces of even groups are drawn this far above their place, odd groups as far below.
const double kSliceGroupShift = 500.0;

}  // namespace

// The order is the layering: hull, contours, junctions and group hulls lie under the lines. Trace
// lines and slice pieces are drawn last, on top of them.
void CMultiPolygon::draw(gdi::Graphics& g, bool vertices, bool indices, bool normals, bool centreArrows,
                         bool endDirections, CPseudoColorRGB& map)
{
    if (m_showHull && m_pHull)
        m_pHull->draw(g);
    if (m_showContours)
        drawContours(g, map, m_showContourVertices);
    if (m_showJunctions)
        drawJunctions(g, map);
    if (m_showGroupHulls)
        drawGroupHulls(g, map);

    if (m_showTopLevel) {
        drawSimplifiedLines(g, vertices, normals, map);
    } else {
        int n = getLineNum();
        if (m_showInputOnly && m_inputLineNum < n)
            n = std::max(0, m_inputLineNum);
        for (int i = 0; i < n; ++i) {
            const CPolygon* line = m_lines[i];
            line->draw(g);
            if (vertices)
                line->drawVertices(g);
            if (indices)
                line->drawVertexIndices(g);
            if (normals)
                line->drawNormals(g);
            // The id label appears only for lines that the selection box holds.
            if (m_pSelBox && m_pSelBox->findSelected(i) >= 0)
                line->drawIdLabel(g);
            if (centreArrows)
                line->drawCenterArrow(g);
            if (endDirections)
                line->drawEndDirections(g);
        }
    }

    gdi::Pen tracePen(makeArgb(255, 0, 128, 0), 1.5f);
    tracePen.cap = gdi::LineCap::Round;
    if (m_showTraceLines)
        drawTraceLines(g, tracePen);
    // Slice pieces are drawn whatever the display flags; an empty list draws nothing.
    drawSlicePieces(g, vertices, indices);
}

void CMultiPolygon::drawSimplifiedLines(gdi::Graphics& g, bool vertices, bool normals, CPseudoColorRGB& /*map*/)
{
    // m_topLevelLines may hold indices that are no longer in the set; getLine gives null for them,
    // and they are skipped.
    for (int i : m_topLevelLines) {
        const CPolygon* line = getLine(i);
        if (!line)
            continue;
        line->draw(g);
        if (vertices)
            line->drawVertices(g);
        if (normals)
            line->drawNormals(g);
    }
    if (!m_pSelBox)
        return;
    // The second pass draws the selected simplified lines again, so they end up above the
    // unselected ones.
    for (int i : m_topLevelLines) {
        const CPolygon* line = getLine(i);
        if (line && m_pSelBox->findSelected(i) >= 0)
            line->draw(g);
    }
}

void CMultiPolygon::drawGroupHulls(gdi::Graphics& g, CPseudoColorRGB& map)
{
    map.setValueRange(0.0, 1.0);
    // Only hulls that exist and belong to a counted group are drawn. The colour still spreads over
    // m_groupNum, so 4 groups take 0, 1/3, 2/3 and 1.
    const int count = std::min(m_groupNum, static_cast<int>(m_groupHulls.size()));
    for (int i = 0; i < count; ++i) {
        CPolygon* hull = m_groupHulls[i];
        if (!hull)
            continue;
        hull->setLineColor(mapColor(map, spreadPosition(i, m_groupNum)));
        hull->setLineWidth(1.0f);
        hull->draw(g);
    }
}

void CMultiPolygon::drawSlicePieces(gdi::Graphics& g, bool vertices, bool indices)
{
    for (size_t j = 0; j < m_slicePieces.size(); ++j) {
        // Groups alternate by index parity. The shift is scaled by the set's view scale, so at
        // m_scale 0.5 it is 250 in the y offset.
        const double shift = (j % 2 == 0 ? -kSliceGroupShift : kSliceGroupShift) * m_scale;
        for (CPolygon* piece : m_slicePieces[j]) {
            if (!piece)
                continue;
            const float scale = piece->m_scale, ox = piece->m_offsetX, oy = piece->m_offsetY;
            // The piece's own transform is changed only for this draw and restored below. Without
            // the restore, every redraw would add another shift.
            piece->setViewTransform(scale, ox, static_cast<float>(oy + shift));
            piece->draw(g);
            if (vertices)
                piece->drawVertices(g);
            if (indices)
                piece->drawVertexIndices(g);
            piece->setViewTransform(scale, ox, oy);
        }
    }
}

int CMultiPolygon::drawVertexLabels(gdi::Graphics& g)
{
    for (const CPolygon* line : m_lines)
        line->drawVertexCoordinates(g);
    return getLineNum();
}

int CMultiPolygon::drawAllHandles(gdi::Graphics& g)
{
    for (const CPolygon* line : m_lines)
        line->drawBoundingBox(g);
    return getLineNum();
}

void CMultiPolygon::colorizeLines(CPseudoColorRGB& map)
{
    map.setValueRange(0.0, 1.0);
    // Without colouring, every line gets the same fixed line and vertex colours; its fill is left
    // as it was.
    if (!m_colorize) {
        for (CPolygon* line : m_lines) {
            line->setLineColor(makeArgb(255, 0, 0, 0));
            line->m_vertexColor = makeArgb(255, 255, 69, 0);
        }
        return;
    }
    auto paint = [](CPolygon* line, std::uint32_t c) {
        line->setLineColor(c);
        line->setFillColor(c);
        line->m_vertexColor = complementOf(c);
    };
    // When groups are valid, each group gets one colour. Lines that are in no group keep the
    // colours they had before.
    if (m_groupsValid) {
        const int G = static_cast<int>(m_groups.size());
        for (int gi = 0; gi < G; ++gi) {
            const std::uint32_t c = mapColor(map, spreadPosition(gi, G));
            for (int li : m_groups[gi])
                if (CPolygon* line = getLine(li))
                    paint(line, c);
        }
        return;
    }
    const int n = getLineNum();
    for (int i = 0; i < n; ++i)
        paint(m_lines[i], mapColor(map, spreadPosition(i, n)));
}

void CMultiPolygon::colorLinesFromTable(bool all)
{
    // The global counter moves on by the line count at each call, so successive calls start at a
    // different place in the named table.
    g_lineColorTableCounter += getLineNum();
    const long long counter = g_lineColorTableCounter;
    auto tableColor = [](long long k) {
        // The modulo keeps the index in range however large the counter grows. With a counter of
        // 25, 10 named colours and i = 3, the index is 8. The alpha of 120 makes the fill
        // translucent.
        const std::uint32_t c = namedColor(static_cast<int>(k % kNamedColorCount));
        return makeArgb(120, argbRed(c), argbGreen(c), argbBlue(c));
    };
    if (all) {
        for (int i = 0; i < getLineNum(); ++i)
            m_lines[i]->setFillColor(tableColor(counter + i));
        return;
    }
    if (!m_pSelBox)
        return;
    // Here the colour follows the selection order k, not the line index.
    for (int k = 0; k < m_pSelBox->getSelectedNum(); ++k)
        if (CPolygon* line = getLine(m_pSelBox->getSelectedIndex(k)))
            line->setFillColor(tableColor(counter + k));
}

void CMultiPolygon::applySlicePieces()
{
    // addLine takes ownership of each piece and deletes those it refuses. Clearing the list
    // afterwards therefore drops pointers without deleting anything.
    for (auto& group : m_slicePieces)
        for (CPolygon* piece : group)
            if (piece)
                addLine(piece, true);
    m_slicePieces.clear();
}
