// Bounding box, raster mask and convex hulls of a line set, and the integer rectangles of the
// selection box.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <new>

#include "support/Messages.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/RegionRaster.h"

// Smallest rectangle holding both: the lesser left and top, the greater right and bottom, so
// {0,0,4,4} and {2,-1,6,3} give {0,-1,6,4}.
IntRect unionRect(const IntRect& r1, const IntRect& r2)
{
    return IntRect{std::min(r1.left, r2.left), std::min(r1.top, r2.top), std::max(r1.right, r2.right),
                   std::max(r1.bottom, r2.bottom)};
}

// Bounds are inclusive, so an inner rectangle sharing an edge with the outer one counts as inside.
// Testing only the top-left and bottom-right corners settles containment when inner has left <=
// right and top <= bottom.
bool rectInRect(const IntRect& inner, const IntRect& outer)
{
    auto inside = [&](int x, int y) {
        return outer.left <= x && x <= outer.right && outer.top <= y && y <= outer.bottom;
    };
    return inside(inner.left, inner.top) && inside(inner.right, inner.bottom);
}

// The first vertex found seeds all four extremes, so no sentinel values are needed. For vertices
// (1,5) and (4,2) the box is x 1..4, y 2..5, centre (2.5,3.5), width and height 3. With no vertex
// at all it returns false and the stored box keeps its previous values.
bool CMultiPolygon::computeBoundingBox()
{
    bool any = false;
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
    for (const CPolygon* line : m_lines) {
        for (const Point2D* p : line->vertices()) {
            if (!any) {
                minX = maxX = p->x;
                minY = maxY = p->y;
                any = true;
                continue;
            }
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
        }
    }
    if (!any)
        return false;
    m_minX = minX;
    m_maxX = maxX;
    m_minY = minY;
    m_maxY = maxY;
    m_centerX = (minX + maxX) / 2.0;
    m_centerY = (minY + maxY) / 2.0;
    m_boxWidth = maxX - minX;
    m_boxHeight = maxY - minY;
    return true;
}

namespace {

// Nonzero cells become opaque red and zero cells transparent green, with cell (r, c) read from
// mask[r * width + c]. Nothing is written when the image cannot be allocated or no temporary
// directory is found.
void writeDebugMask(const std::vector<int>& mask, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return;
    for (int r = 0; r < height; ++r) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int c = 0; c < width; ++c)
            row[c] = mask[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)]
                         ? qRgba(255, 0, 0, 255)
                         : qRgba(0, 255, 0, 0);
    }
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        return;
    // A failure to save is of no consequence to the mask.
    image.save(QString::fromStdString((dir / "linedrawing_mask.png").string()), "PNG");
}

}  // namespace

void CMultiPolygon::rasterizeRegion(std::vector<int>& mask, int& width, int& height, bool closedOnly)
{
    // Clearing first means every early return leaves an empty mask with width and height 0.
    mask.clear();
    width = height = 0;
    if (!computeBoundingBox())
        return;
    const double lo[2] = {std::trunc(m_minX), std::trunc(m_minY)};
    const double hi[2] = {std::trunc(m_maxX), std::trunc(m_maxY)};
    // Cells cover the integer points from the truncated minimum to the truncated maximum, both
    // ends included: x from 2.7 to 10.2 gives columns for 2..10, so w is 9.
    const double w = hi[0] - lo[0] + 1.0, h = hi[1] - lo[1] + 1.0;
    // The negated comparisons also fail on a NaN size or origin. Keeping the origin under INT_MAX
    // / 2 leaves room for the int subtractions below.
    if (!(w * h <= static_cast<double>(INT_MAX)) || !(std::fabs(lo[0]) < INT_MAX / 2) ||
        !(std::fabs(lo[1]) < INT_MAX / 2)) {
        showWarningMessage("CMultiPolygon::rasterizeRegion() has quit. The mask would be too large (%g x %g).", w,
                           h);
        return;
    }
    const int x0 = static_cast<int>(lo[0]), y0 = static_cast<int>(lo[1]);
    const int cols = static_cast<int>(w), rows = static_cast<int>(h);
    try {
        mask.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        mask.clear();
        showWarningMessage("CMultiPolygon::rasterizeRegion() has quit. The mask would be too large (%g x %g).", w,
                           h);
        return;
    }
    width = cols;
    height = rows;
    // The union of the lines' regions, sampled at the integer model points; each line is
    // filled only over its own box.
    for (const CPolygon* line : m_lines) {
        if (line->getVertexNum() < 3 || (closedOnly && !line->closed()))
            continue;  // encloses nothing
        double bx0 = line->vertices()[0]->x, bx1 = bx0, by0 = line->vertices()[0]->y, by1 = by0;
        for (const Point2D* p : line->vertices()) {
            bx0 = std::min(bx0, p->x);
            bx1 = std::max(bx1, p->x);
            by0 = std::min(by0, p->y);
            by1 = std::max(by1, p->y);
        }
        // The line's box is widened to the enclosing integers and clamped to the mask: with x0 = 2
        // and bx0 = 3.4, c0 is 1.
        const int c0 = std::max(0, static_cast<int>(std::floor(bx0)) - x0);
        const int c1 = std::min(cols - 1, static_cast<int>(std::ceil(bx1)) - x0);
        const int r0 = std::max(0, static_cast<int>(std::floor(by0)) - y0);
        const int r1 = std::min(rows - 1, static_cast<int>(std::ceil(by1)) - y0);
        LineRegionRaster(*line).fill(mask, cols, x0, y0, c0, c1, r0, r1);
    }
    if (g_debugWriteRasterImage)
        writeDebugMask(mask, cols, rows);
}

// Null entries and vertices with a non-finite coordinate are skipped. The caller takes the polygon
// allocated here; nullptr comes back when no point remains or the hull computation throws.
CPolygon* CMultiPolygon::convexHullOfPolygons(const std::vector<CPolygon*>& polygons) const
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    std::vector<K::Point_2> pts;
    for (const CPolygon* p : polygons) {
        if (!p)
            continue;
        for (const Point2D* v : p->vertices())
            if (std::isfinite(v->x) && std::isfinite(v->y))
                pts.emplace_back(v->x, v->y);
    }
    if (pts.empty())
        return nullptr;
    std::vector<K::Point_2> hull;
    try {
        CGAL::convex_hull_2(pts.begin(), pts.end(), std::back_inserter(hull));
    } catch (const std::exception& e) {
        showWarningMessage("CMultiPolygon::convexHullOfPolygons() has quit. %s", e.what());
        return nullptr;
    }
    auto* result = new CPolygon();
    std::vector<Point2D> corners;
    corners.reserve(hull.size());
    for (const K::Point_2& p : hull)
        corners.emplace_back(p.x(), p.y());
    result->addVertices(corners);
    // The hull is a closed, unfilled outline in dash style 4, given the set's view transform so it
    // draws with the lines.
    result->setClosed();
    result->m_bFill = false;
    result->m_dashStyle = 4;
    result->setDashStyle(4);
    result->setViewTransform(m_scale, m_offsetX, m_offsetY);
    result->update(true);
    return result;
}

// A null list takes every line. Indices getLine rejects are skipped, and nullptr is returned when
// none is left.
CPolygon* CMultiPolygon::convexHullOfLines(const std::vector<int>* lines) const
{
    std::vector<CPolygon*> polygons;
    if (!lines) {
        polygons = m_lines;
    } else {
        for (int i : *lines)
            if (CPolygon* p = getLine(i))
                polygons.push_back(p);
    }
    if (polygons.empty())
        return nullptr;
    return convexHullOfPolygons(polygons);
}
