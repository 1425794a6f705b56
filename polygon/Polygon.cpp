// Construction, destruction, style, vertex access, screen transform, bounding box, handles,
// anchor and the factors of a dragged handle.
#include "polygon/Polygon.h"

#include <cmath>
#include <new>

#include "support/Messages.h"

namespace {

// Wraps a stored colour setting in a ColorRef so that the setting and the `alpha` become one ARGB
// value.
std::uint32_t argbFromSetting(std::uint32_t colorRef, int alpha)
{
    return argbFromColorRef(ColorRef{colorRef}, alpha);
}

}  // namespace

// Fills the style from the global defaults: the fill gets alpha 100 and the line gets alpha 255.
// Without `withVertexColor` the vertex colour is opaque black. Both pens take the line colour, the
// pen width and the current `m_dashStyle`.
void CPolygon::initStyleFromSettings(bool withVertexColor)
{
    m_bFill = g_polygonDefaultFill != 0;
    m_fillColor = argbFromSetting(g_polygonDefaultFillRGB, 100);
    m_lineColor = argbFromSetting(g_polygonDefaultLineRGB, 255);
    m_vertexColor = withVertexColor ? argbFromSetting(g_polygonDefaultVertexRGB, 255) : 0xff000000u;
    m_penWidth = static_cast<float>(g_polygonDefaultPenWidth);
    // The three are separate objects, shared separately, in one allocation: a large line set
    // makes one allocation per line instead of three.
    struct StyleBlock {
        PolygonPen pen, texturePen;
        PolygonBrush brush;
    };
    auto block = std::make_shared<StyleBlock>(StyleBlock{PolygonPen{m_lineColor, m_penWidth, m_dashStyle, nullptr},
                                                         PolygonPen{m_lineColor, m_penWidth, m_dashStyle, nullptr},
                                                         PolygonBrush{m_fillColor}});
    // Each aliasing `shared_ptr` points at one member but owns the whole block. The block is freed
    // only when the last of the three handles is dropped, whichever polygon holds it after
    // `copyStyle`.
    m_pen = std::shared_ptr<PolygonPen>(block, &block->pen);
    m_texturePen = std::shared_ptr<PolygonPen>(block, &block->texturePen);
    m_fillBrush = std::shared_ptr<PolygonBrush>(block, &block->brush);
}

CPolygon::CPolygon()
{
    initStyleFromSettings(true);
}

CPolygon::CPolygon(int n)
{
    // Work polygons get pens and brushes too, so that every setter is safe on them.
    initStyleFromSettings(false);
    // If allocation fails, the vertices made so far are deleted, so the polygon is left empty
    // rather than half-built. `update(true)` still runs after that.
    try {
        // A zero or negative `n` reserves nothing and the loop adds no vertex.
        m_pts.reserve(n > 0 ? static_cast<size_t>(n) : 0);
        for (int i = 0; i < n; ++i)
            m_pts.push_back(new Point2D());
    } catch (const std::bad_alloc&) {
        deleteVertices();
        frameworkMessageBox("Unable to allocate sufficient memory for polygon");
    }
    update(true);
}

CPolygon::~CPolygon()
{
    // Each hole is emptied through its own `clear` even if another owner still holds it. The
    // handles themselves go away with `m_holes`.
    clear();
    for (auto& hole : m_holes)
        if (hole)
            hole->clear();
    // Frees any vertex objects still left in `m_pts` after `clear`.
    deleteVertices();
}

void CPolygon::deleteVertices()
{
    for (Point2D* p : m_pts)
        delete p;
    m_pts.clear();
}

// ---- Style -------------------------------------------------------------------------------------

void CPolygon::copyStyle(const CPolygon& source)
{
    m_penWidth = source.m_penWidth;
    m_lineColor = source.m_lineColor;
    m_vertexColor = source.m_vertexColor;
    m_fillColor = source.m_fillColor;
    m_bFill = source.m_bFill;
    m_bTextureFill = source.m_bTextureFill;
    m_bTextureOutline = source.m_bTextureOutline;
    m_fillBrush = source.m_fillBrush;
    m_textureBrush = source.m_textureBrush;
    m_pen = source.m_pen;
    m_texturePen = source.m_texturePen;
    m_dashStyle = source.m_dashStyle;
    // After sharing the source's pens, the pens get this polygon's dash style, which at this point
    // equals the source's.
    if (m_pen)
        m_pen->dashStyle = m_dashStyle;
    if (m_texturePen)
        m_texturePen->dashStyle = m_dashStyle;
    // Holes take the same style. A hole that is the source itself is skipped so that it is not
    // copied onto itself.
    for (auto& hole : m_holes)
        if (hole && hole.get() != &source)
            hole->copyStyle(source);
}

void CPolygon::setLineColor(std::uint32_t argb)
{
    m_lineColor = argb;
    // The pen may be shared after `copyStyle`. Every polygon sharing it then draws in the new
    // colour, although their own `m_lineColor` is unchanged.
    if (m_pen)
        m_pen->color = argb;
}

void CPolygon::setLineColor(int red, int green, int blue, int alpha)
{
    // `makeArgb` takes alpha first, then red, green and blue.
    setLineColor(makeArgb(alpha, red, green, blue));
}

void CPolygon::setLineColor(ColorRef rgb)
{
    setLineColor(argbFromColorRef(rgb, 255));
}

void CPolygon::setFillColor(std::uint32_t argb)
{
    m_fillColor = argb;
    // As with the pen, a shared brush recolours every polygon that holds it.
    if (m_fillBrush)
        m_fillBrush->color = argb;
}

void CPolygon::setFillColor(int red, int green, int blue, int alpha)
{
    setFillColor(makeArgb(alpha, red, green, blue));
}

void CPolygon::setFillColor(ColorRef rgb, int alpha)
{
    setFillColor(argbFromColorRef(rgb, alpha));
}

void CPolygon::setDashStyle(int style)
{
    m_dashStyle = style;
    if (m_pen)
        m_pen->dashStyle = style;
    if (m_texturePen)
        m_texturePen->dashStyle = style;
}

void CPolygon::setLineWidth(float width)
{
    m_penWidth = width;
    if (m_pen)
        m_pen->width = width;
    if (m_texturePen)
        m_texturePen->width = width;
}

// ---- Vertices ----------------------------------------------------------------------------------

int CPolygon::getVertexNumWithHoles() const
{
    int n = getVertexNum();
    for (const auto& hole : m_holes)
        if (hole)
            n += hole->getVertexNum();
    return n;
}

// Adds `n` back after the remainder so that negative indices wrap. With n = 5, i = -7 gives -2 and
// then 3, and i = 12 gives 2. With no vertices the result is 0.
int CPolygon::cyclicIndex(int i) const
{
    int n = getVertexNum();
    if (n <= 0)
        return 0;
    int r = i % n;
    return r < 0 ? r + n : r;
}

Point2D* CPolygon::getVertex(int i) const
{
    int n = getVertexNum();
    if (n == 0)
        return nullptr;
    // Only closed polygons wrap. On a closed polygon i = -1 gives the last vertex; on an open one
    // it gives null.
    if (!m_closed && (i < 0 || i >= n))
        return nullptr;
    return m_pts[static_cast<size_t>(cyclicIndex(i))];
}

Point2D* CPolygon::vertexAt(int i) const
{
    // The caller must ensure there is at least one vertex, because no emptiness check is made
    // here.
    return m_pts[static_cast<size_t>(cyclicIndex(i))];
}

// ---- Screen transform --------------------------------------------------------------------------

PointF CPolygon::worldToScreen(double x, double y) const
{
    // Scale 2 and offset (10, 5) take world (3, 4) to screen (16, 13). `screenToWorld` undoes
    // this: (16 - 10) / 2 = 3.
    return PointF(static_cast<float>(x * m_scale + m_offsetX), static_cast<float>(y * m_scale + m_offsetY));
}

void CPolygon::screenToWorld(double sx, double sy, double& x, double& y) const
{
    x = (sx - m_offsetX) / m_scale;
    y = (sy - m_offsetY) / m_scale;
}

void CPolygon::screenToWorldInt(int sx, int sy, double& x, double& y) const
{
    screenToWorld(static_cast<double>(sx), static_cast<double>(sy), x, y);
}

// ---- Bounding box, handles and anchor ----------------------------------------------------------

void CPolygon::computeBoundingBox()
{
    // An empty polygon keeps the inverted box of these values; one with points starts from its
    // first, so that coordinates beyond them (a drawing in large units) get their true box.
    m_minX = m_minY = 99999.0;
    m_maxX = m_maxY = -99999.0;
    if (!m_pts.empty()) {
        m_minX = m_maxX = m_pts.front()->x;
        m_minY = m_maxY = m_pts.front()->y;
    }
    // The first point is compared again, which changes nothing.
    for (const Point2D* p : m_pts) {
        if (p->x < m_minX)
            m_minX = p->x;
        if (p->y < m_minY)
            m_minY = p->y;
        if (p->x > m_maxX)
            m_maxX = p->x;
        if (p->y > m_maxY)
            m_maxY = p->y;
    }
    // The handles run counterclockwise (y up) from the min corner. For a box from (0, 0) to (4,
    // 2), handle 1 is (0, 1), handle 3 is (2, 2) and handle 5 is (4, 1). Handle 8, the anchor, is
    // not touched here.
    double cx = (m_minX + m_maxX) * 0.5;
    double cy = (m_minY + m_maxY) * 0.5;
    m_bboxCenter.set(cx, cy);
    m_handles[0].set(m_minX, m_minY);
    m_handles[1].set(m_minX, cy);
    m_handles[2].set(m_minX, m_maxY);
    m_handles[3].set(cx, m_maxY);
    m_handles[4].set(m_maxX, m_maxY);
    m_handles[5].set(m_maxX, cy);
    m_handles[6].set(m_maxX, m_minY);
    m_handles[7].set(cx, m_minY);
}

Point2D CPolygon::getHandle(int k) const
{
    // Index 8 returns the anchor; an index outside 0..8 returns a default `Point2D`.
    if (k < 0 || k > 8)
        return Point2D();
    return m_handles[static_cast<size_t>(k)];
}

void CPolygon::setAnchor(const Point2D& p)
{
    m_handles[8] = p;
    // The anchor's screen image uses the view transform current at this call.
    m_screenHandles[8] = worldToScreen(p);
}

void CPolygon::moveAnchor(const Point2D& v)
{
    setAnchor(m_handles[8] + v);
}

void CPolygon::setAnchorToCenter()
{
    // Handles 0 and 4 are opposite corners, so this is the box centre as of the last
    // `computeBoundingBox`.
    setAnchor((m_handles[0] + m_handles[4]) * 0.5);
}

void CPolygon::setAnchorToHandle(int k)
{
    if (k < 0 || k > 8)
        return;
    setAnchor(m_handles[static_cast<size_t>(k)]);
}

void CPolygon::setAnchorToVertex(int i)
{
    // An empty polygon, or an index outside an open polygon, leaves the anchor unchanged.
    if (const Point2D* p = getVertex(i))
        setAnchor(*p);
}

void CPolygon::setAnchorToFirstVertex()
{
    setAnchorToVertex(0);
}

double CPolygon::rotationAngle(double ax, double ay, double bx, double by) const
{
    const Point2D& c = m_handles[8];
    // The anchor is the base of both directions, anchor to A and anchor to B.
    return angleBetweenDifferences(c, Point2D(ax, ay), c, Point2D(bx, by));
}

double CPolygon::scaleFactorX(double oldX, double newX) const
{
    double d = oldX - m_handles[8].x;
    // A point within the pick tolerance of the anchor gives factor 1 instead of a division by
    // nearly zero. With anchor x = 2, old 6 and new 10, the factor is (10 - 2) / (6 - 2) = 2.
    if (std::fabs(d) < g_worldPickTolerance)
        return 1.0;
    return (newX - m_handles[8].x) / d;
}

double CPolygon::scaleFactorY(double oldY, double newY) const
{
    double d = oldY - m_handles[8].y;
    if (std::fabs(d) < g_worldPickTolerance)
        return 1.0;
    return (newY - m_handles[8].y) / d;
}

double CPolygon::shearScaleX(double oldX, double oldY, double newX, double newY) const
{
    (void)newY;
    // Horizontal move per unit of height above the anchor. With anchor y = 1, old (3, 5) and new
    // (7, 5), the result is (7 - 3) / (5 - 1) = 1. Near the anchor's height the result is 0,
    // meaning no shear.
    double d = oldY - m_handles[8].y;
    if (std::fabs(d) < g_worldPickTolerance)
        return 0.0;
    return (newX - oldX) / d;
}

double CPolygon::shearScaleY(double oldX, double oldY, double newX, double newY) const
{
    (void)newX;
    // The mirror of `shearScaleX`: vertical move per unit of horizontal distance from the anchor,
    // and 0 near the anchor's x.
    double d = oldX - m_handles[8].x;
    if (std::fabs(d) < g_worldPickTolerance)
        return 0.0;
    return (newY - oldY) / d;
}
