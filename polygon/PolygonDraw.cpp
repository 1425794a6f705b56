// Drawing a polygon through the gdi layer: fill, outline, the master draw with its offset
// twins and PCA box, the overlays (vertex dots, indices, coordinates, normals, centre arrow,
// bounding box, id label), the texture and the two free functions drawArrow and drawLineWithDot.
#include <cmath>
#include <utility>
#include <string>

#include "support/Messages.h"
#include "platform/core/Text.h"
#include "platform/gdi/Gdi.h"
#include "polygon/Polygon.h"

namespace {

std::vector<gdi::PointF> toGdi(const std::vector<PointF>& pts)
{
    std::vector<gdi::PointF> out;
    out.reserve(pts.size());
    for (const PointF& p : pts)
        out.emplace_back(p.X, p.Y);
    return out;
}

gdi::Path toGdiPath(const PolygonPath& path)
{
    // Alternate (even-odd) filling leaves regions covered an even number of times unfilled. Closed
    // figures are added as polygons and open ones as polylines.
    gdi::Path out(gdi::FillMode::Alternate);
    for (const PathFigure& f : path.figures) {
        if (f.closed)
            out.addPolygon(toGdi(f.points));
        else
            out.addLines(toGdi(f.points));
    }
    return out;
}

gdi::TexturePtr textureOf(const std::shared_ptr<PolygonTexture>& t)
{
    // Yields null when there is no texture or no image loaded in it.
    if (!t || !t->image)
        return nullptr;
    return std::static_pointer_cast<const gdi::Texture>(t->image);
}

// The polygon pens: round caps and join.
gdi::Pen toGdiPen(const PolygonPen& pen, bool textured)
{
    gdi::Pen p(pen.color, pen.width);
    p.dashStyle = pen.dashStyle;
    p.cap = gdi::LineCap::Round;
    p.join = gdi::LineJoin::Round;
    // Only a textured pen takes the texture, and it may still be null.
    if (textured)
        p.texture = textureOf(pen.texture);
    return p;
}

gdi::PointF screenOf(const CPolygon& poly, const Point2D& p)
{
    return poly.worldToScreen(p);
}

// Screen point of vertex i (cyclic), from the cached screen points when they are current.
gdi::PointF screenVertex(const CPolygon& poly, int i)
{
    int k = poly.cyclicIndex(i);
    // The cached screen point is used only while the cache has one entry per vertex; otherwise the
    // point is transformed from world coordinates.
    if (poly.m_screenPts.size() == poly.m_pts.size())
        return poly.m_screenPts[static_cast<size_t>(k)];
    return screenOf(poly, *poly.m_pts[static_cast<size_t>(k)]);
}

void fillCircle(gdi::Graphics& g, const gdi::Brush& brush, float x, float y, float r)
{
    g.fillEllipse(brush, x - r, y - r, 2.0f * r, 2.0f * r);
}

}  // namespace

void CPolygon::fillPath(gdi::Graphics& g) const
{
    // Texture filling takes precedence, and a solid brush is never used as a fallback for it.
    if (m_bTextureFill) {
        // No texture loaded yet: nothing to fill with.
        gdi::TexturePtr t = textureOf(m_textureBrush);
        if (t)
            g.fillPath(gdi::Brush::textured(t), toGdiPath(m_path));
        return;
    }
    if (m_fillBrush)
        g.fillPath(gdi::Brush::solid(m_fillBrush->color), toGdiPath(m_path));
}

bool CPolygon::setTextureFromFile(const std::string& path)
{
    gdi::Status status = gdi::Status::Ok;
    gdi::TexturePtr texture = gdi::Texture::fromFile(path, &status);
    // If loading fails, a warning is shown and the current texture brush is kept.
    if (!texture) {
        showWarningMessage("Cannot load texture image: %s", path.c_str());
        return false;
    }
    auto brush = std::make_shared<PolygonTexture>();
    brush->fileName = path;
    brush->image = std::const_pointer_cast<gdi::Texture>(texture);
    m_textureBrush = brush;
    // The texture pen gets the same brush object, and holes are restyled from this polygon after
    // the change.
    if (m_texturePen)
        m_texturePen->texture = brush;
    for (auto& hole : m_holes)
        if (hole)
            hole->copyStyle(*this);
    return true;
}

void CPolygon::drawOutline(gdi::Graphics& g) const
{
    // m_bTextureOutline picks the pen, so a textured outline is never drawn with the plain pen.
    const std::shared_ptr<PolygonPen>& source = m_bTextureOutline ? m_texturePen : m_pen;
    if (!source)
        return;
    gdi::Pen pen = toGdiPen(*source, m_bTextureOutline);
    if (m_bTextureOutline && !pen.texture)
        return;  // no texture loaded yet
    if (m_screenPts.size() < 2)
        return;
    // An open line draws only its own points, and holes are outlined only on closed polygons, with
    // the same pen.
    if (!m_closed) {
        g.drawLines(pen, toGdi(m_screenPts));
        return;
    }
    g.drawPolygon(pen, toGdi(m_screenPts));
    for (const auto& hole : m_holes)
        if (hole && hole->m_screenPts.size() >= 2)
            g.drawPolygon(pen, toGdi(hole->m_screenPts));
}

void CPolygon::draw(gdi::Graphics& g) const
{
    const CPolygon* p = this;
    // Walks a chain: this polygon, then its PCA box polygon while m_showPCABBox is set on the
    // current one, and so on. The offset twins are drawn recursively under their own flags.
    // Filling needs both closed and m_bFill; a pen width of exactly 0 skips the outline.
    while (p) {
        if (p->m_closed && p->m_bFill)
            p->fillPath(g);
        if (p->m_penWidth != 0.0f)
            p->drawOutline(g);
        if (p->m_showId)
            p->drawIdLabel(g);
        if (p->m_showOffsetTwins) {
            if (p->m_offsetTwinMinus)
                p->m_offsetTwinMinus->draw(g);
            if (p->m_offsetTwinPlus)
                p->m_offsetTwinPlus->draw(g);
        }
        p = p->m_showPCABBox ? p->m_pcaBoxPolygon.get() : nullptr;
    }
}

// ---- Overlays ----------------------------------------------------------------------------------

void CPolygon::drawVertices(gdi::Graphics& g, std::optional<std::uint32_t> color, float r) const
{
    const int n = getVertexNum();
    if (n == 0)
        return;
    // A radius of -1 means 1.5 times the pen width; for example, width 2 gives radius 3.
    if (r == -1.0f)
        r = 1.5f * m_penWidth;
    gdi::Brush brush = gdi::Brush::solid(color ? *color : m_vertexColor);
    for (int i = 0; i < n; ++i) {
        gdi::PointF s = screenVertex(*this, i);
        fillCircle(g, brush, s.X, s.Y, r);
    }
    // Selected vertices get a second dot of twice the radius, in the same brush, over the first.
    for (int i : m_selectedVertices) {
        gdi::PointF s = screenVertex(*this, i);
        fillCircle(g, brush, s.X, s.Y, 2.0f * r);
    }
}

void CPolygon::drawVertexIndices(gdi::Graphics& g) const
{
    const gdi::Font font{"Candara", 12.0f, gdi::FontStyleRegular};
    const gdi::Brush brush = gdi::Brush::solid(gdi::makeArgb(255, 139, 0, 0));
    for (int i = 0; i < getVertexNum(); ++i) {
        std::string text = std::to_string(i);
        g.drawString(text, static_cast<int>(text.size()), font, screenVertex(*this, i), brush);
    }
}

void CPolygon::drawVertexCoordinates(gdi::Graphics& g) const
{
    const gdi::Font font{"Arial", 9.0f, gdi::FontStyleRegular};
    const gdi::Brush brush = gdi::Brush::solid(gdi::makeArgb(255, 0, 0, 0));
    for (int i = 0; i < getVertexNum(); ++i) {
        const Point2D& p = *m_pts[static_cast<size_t>(i)];
        // The label shows world coordinates and is placed 35 px left of and 20 px above the vertex
        // on screen.
        std::string text = platform::formatClassic("[%0.1f, %0.1f]", p.x, p.y);
        gdi::PointF s = screenVertex(*this, i);
        g.drawString(text, static_cast<int>(text.size()), font, gdi::PointF(s.X - 35.0f, s.Y - 20.0f), brush);
    }
}

void CPolygon::drawNormals(gdi::Graphics& g) const
{
    const gdi::Pen pen(gdi::makeArgb(255, 0, 0, 0), 1.5f);
    const int n = getVertexNum();
    // Stops at the shorter of the vertex and normal lists; each normal is drawn 10 px long in
    // screen units, with no y flip.
    for (int i = 0; i < n && static_cast<size_t>(i) < m_normals.size(); ++i) {
        gdi::PointF s = screenVertex(*this, i);
        const Point2D& nr = m_normals[static_cast<size_t>(i)];
        g.drawLine(pen, s.X, s.Y, static_cast<float>(s.X + 10.0 * nr.x), static_cast<float>(s.Y + 10.0 * nr.y));
    }
}

void CPolygon::drawCenterArrow(gdi::Graphics& g) const
{
    const int n = getVertexNum();
    if (n == 0)
        return;
    // For n = 4 this gives k = 2, and for n = 5 it gives k = 3.
    const int k = n % 2 == 0 ? n / 2 : n / 2 + 1;
    gdi::PointF from = screenOf(*this, m_labelPoint);
    gdi::PointF to = screenVertex(*this, k);
    drawArrow(g, from.X, from.Y, to.X, to.Y, gdi::makeArgb(255, 128, 0, 128), 18.0f);
}

void CPolygon::drawEndDirections(gdi::Graphics& g) const
{
    const int n = getVertexNum();
    if (m_closed || n == 0)
        return;
    const std::uint32_t color = gdi::makeArgb(255, 128, 0, 128);
    const gdi::PointF first = screenVertex(*this, 0);
    const gdi::PointF last = screenVertex(*this, n - 1);
    // The directions are pixel offsets, used without flipping y.
    drawArrow(g, first.X, first.Y, first.X + 20.0f * static_cast<float>(m_startDir.x),
              first.Y + 20.0f * static_cast<float>(m_startDir.y), color, 12.0f);
    drawLineWithDot(g, last.X, last.Y, last.X + 20.0f * static_cast<float>(m_endDir.x),
                    last.Y + 20.0f * static_cast<float>(m_endDir.y), color, 4.0f);
}

void CPolygon::drawBoundingBox(gdi::Graphics& g) const
{
    gdi::Pen pen(gdi::makeArgb(255, 222, 184, 135), 1.0f);
    pen.cap = gdi::LineCap::Round;
    pen.join = gdi::LineJoin::Round;
    // Handles 0 and 4 are the rectangle's corners; with a negative m_scale they are swapped before
    // the extent b - a is taken. Handles 0..7 get 6 px squares and handle 8 (the anchor) an 8 px
    // circle.
    PointF a = m_screenHandles[0];
    PointF b = m_screenHandles[4];
    if (m_scale < 0.0f)
        std::swap(a, b);
    g.drawRectangle(pen, a.X, a.Y, b.X - a.X, b.Y - a.Y);
    const gdi::Brush handleBrush = gdi::Brush::solid(gdi::makeArgb(255, 50, 205, 50));
    for (int k = 0; k < 8; ++k) {
        const PointF& h = m_screenHandles[static_cast<size_t>(k)];
        g.fillRectangle(handleBrush, h.X - 3.0f, h.Y - 3.0f, 6.0f, 6.0f);
    }
    const PointF& anchor = m_screenHandles[8];
    g.fillEllipse(gdi::Brush::solid(gdi::makeArgb(255, 255, 99, 71)), anchor.X - 4.0f, anchor.Y - 4.0f, 8.0f, 8.0f);
}

void CPolygon::drawIdLabel(gdi::Graphics& g) const
{
    const gdi::Brush brush = gdi::Brush::solid(gdi::makeArgb(255, 0, 0, 139));
    gdi::PointF c = screenOf(*this, m_labelPoint);
    // The dot's radius is twice the pen width, and the id text sits 6 px right of and 9 px above
    // the label point.
    fillCircle(g, brush, c.X, c.Y, 2.0f * m_penWidth);
    const gdi::Font font{"Arial", 12.0f, gdi::FontStyleRegular};
    std::string text = std::to_string(m_id);
    g.drawString(text, static_cast<int>(text.size()), font, gdi::PointF(c.X + 6.0f, c.Y - 9.0f), brush);
}

// ---- Free functions ----------------------------------------------------------------------------

void drawArrow(gdi::Graphics& g, float x1, float y1, float x2, float y2, std::uint32_t argb, float barb)
{
    // Each barb is this backward direction rotated by the angle one way and the other, so the
    // barbs open from the tip back toward the start.
    Point2D d(static_cast<double>(x1) - x2, static_cast<double>(y1) - y2);  // from the end back to the start
    d.normalize();
    const Point3D axis(0.0, 0.0, 1.0);
    const Quaternion left = quaternionFromAxisAngle(axis, 0.2617993877991494);
    const Quaternion right = quaternionFromAxisAngle(axis, -0.2617993877991494);
    const Point3D v(d.x, d.y, 0.0);
    Point3D b1 = rotateByQuaternion(left, v);
    Point3D b2 = rotateByQuaternion(right, v);
    // Both barbs are scaled to barb pixels; z is unused.
    b1.x *= barb;
    b1.y *= barb;
    b2.x *= barb;
    b2.y *= barb;
    gdi::Pen pen(argb, 2.0f);
    pen.cap = gdi::LineCap::Round;
    g.drawLine(pen, x1, y1, x2, y2);
    g.drawLine(pen, x2, y2, static_cast<float>(x2 + b1.x), static_cast<float>(y2 + b1.y));
    g.drawLine(pen, x2, y2, static_cast<float>(x2 + b2.x), static_cast<float>(y2 + b2.y));
}

void drawLineWithDot(gdi::Graphics& g, float x1, float y1, float x2, float y2, std::uint32_t argb, float r)
{
    g.drawLine(gdi::Pen(argb, 1.0f), x1, y1, x2, y2);
    // The dot of radius r is centred on the end point.
    g.fillEllipse(gdi::Brush::solid(argb), x2 - r, y2 - r, 2.0f * r, 2.0f * r);
}
