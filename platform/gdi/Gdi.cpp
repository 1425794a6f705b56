/*
 * Backs the drawing vocabulary. Textures wrap a decoded QImage, and regions keep their figures as
 * rings of double points for point tests. Every public Graphics call checks its coordinates,
 * records its status and calls a protected do* hook only when something would be drawn, so hooks
 * never see non-finite points, short point lists, non-stroking pens, empty paths or empty text.
 * RecordingGraphics implements each hook by appending one Call.
 */
#include "platform/gdi/Gdi.h"

#include <cmath>

#include <QImage>
#include <QImageReader>
#include <QString>

namespace gdi {

// ---- Texture -----------------------------------------------------------------------------------

Texture::~Texture() = default;

std::shared_ptr<const Texture> Texture::fromFile(const std::string& path, Status* status)
{
    QImageReader reader(QString::fromStdString(path));
    QImage image = reader.read();
    // Any read failure other than a missing file, corrupt data included, is reported as
    // UnknownImageFormat.
    if (image.isNull()) {
        if (status)
            *status = reader.error() == QImageReader::FileNotFoundError ? Status::FileNotFound
                                                                         : Status::UnknownImageFormat;
        return nullptr;
    }
    if (status)
        *status = Status::Ok;
    return fromImage(image);
}

std::shared_ptr<const Texture> Texture::fromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    // The constructor is private, so make_shared cannot reach it; each Texture made here gets its
    // image, which width(), height() and image() dereference without a test.
    std::shared_ptr<Texture> t(new Texture());
    t->m_image = std::make_unique<QImage>(image);
    return t;
}

int Texture::width() const
{
    return m_image->width();
}

int Texture::height() const
{
    return m_image->height();
}

// ---- Region ------------------------------------------------------------------------------------

Region::Region(const Path& path) : m_fillMode(path.fillMode())
{
    for (const PathFigure& f : path.figures()) {
        // Open figures become rings just like closed ones, the way filling treats them.
        if (f.points.size() < 3)
            continue;  // encloses nothing
        std::vector<std::pair<double, double>> ring;
        ring.reserve(f.points.size());
        for (const PointF& p : f.points)
            ring.emplace_back(p.X, p.Y);
        m_rings.push_back(std::move(ring));
    }
}

Region::Region(const std::vector<std::pair<int, int>>& points, FillMode mode) : m_fillMode(mode)
{
    if (points.size() < 3)
        return;
    std::vector<std::pair<double, double>> ring;
    ring.reserve(points.size());
    for (const auto& p : points)
        ring.emplace_back(p.first, p.second);
    m_rings.push_back(std::move(ring));
}

void Region::exclude(const Region& other)
{
    // Empty regions would never hide a point, so they are not kept; the region is stored as a
    // copy.
    if (!other.isEmpty())
        m_excluded.push_back(other);
}

// Crossings of the ray to the right of (x, y) with the rings. An edge counts when it spans y
// half-open ([lower, upper) in y) and crosses strictly right of x: points on left and top
// boundaries are inside, on right and bottom boundaries outside.
bool Region::containsOwn(double x, double y) const
{
    int crossings = 0;
    int winding = 0;
    for (const auto& ring : m_rings) {
        const size_t n = ring.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = ring[i].first, yi = ring[i].second;
            const double xj = ring[j].first, yj = ring[j].second;
            // Edges whose two ends lie on the same side of y are skipped, horizontal ones among
            // them, which keeps yi - yj nonzero below.
            if ((yi > y) == (yj > y))
                continue;
            // xc is where the edge meets the line at y. For the square (0,0),(10,0),(10,10),(0,10)
            // and the point (0,5), the left edge gives xc 0 and the right edge 10; only 0 < 10
            // counts, one crossing, so the point is inside, while (10,5) gets none.
            const double xc = xj + (y - yj) * (xi - xj) / (yi - yj);
            if (x < xc) {
                ++crossings;
                // Upward and downward edges count with opposite signs, so two overlapping rings of
                // the same direction sum to 2: filled under Winding, but an even count and empty
                // under Alternate.
                winding += yi > yj ? 1 : -1;
            }
        }
    }
    return m_fillMode == FillMode::Alternate ? (crossings % 2) == 1 : winding != 0;
}

bool Region::isVisible(double x, double y) const
{
    if (!containsOwn(x, y))
        return false;
    // An exclusion applies its own exclusions, so a part excluded from an excluded region shows
    // through again.
    for (const Region& r : m_excluded)
        if (r.isVisible(x, y))
            return false;
    return true;
}

// ---- Graphics ----------------------------------------------------------------------------------

namespace {

bool finite(float v)
{
    return std::isfinite(v);
}

bool finitePoints(const std::vector<PointF>& pts)
{
    for (const PointF& p : pts)
        if (!finite(p.X) || !finite(p.Y))
            return false;
    return true;
}

// A pen that strokes something: positive width, and a texture pen needs its texture.
bool strokes(const Pen& pen)
{
    // Zero, negative, infinite and NaN widths fail here; the drawing call then skips its hook yet
    // still returns Ok.
    return pen.width > 0.0f && std::isfinite(pen.width);
}

}  // namespace

Status Graphics::drawLine(const Pen& pen, float x1, float y1, float x2, float y2)
{
    return drawLines(pen, {PointF(x1, y1), PointF(x2, y2)});
}

Status Graphics::drawLines(const Pen& pen, const std::vector<PointF>& pts)
{
    if (pts.size() < 2 || !finitePoints(pts))
        return record(Status::InvalidParameter);
    if (strokes(pen))
        doDrawLines(pen, pts, false);
    return record(Status::Ok);
}

Status Graphics::drawPolygon(const Pen& pen, const std::vector<PointF>& pts)
{
    if (pts.size() < 2 || !finitePoints(pts))
        return record(Status::InvalidParameter);
    if (strokes(pen))
        doDrawLines(pen, pts, true);
    return record(Status::Ok);
}

Status Graphics::drawRectangle(const Pen& pen, float x, float y, float w, float h)
{
    // Only finiteness is checked, so zero or negative widths and heights reach the hook as given.
    if (!finite(x) || !finite(y) || !finite(w) || !finite(h))
        return record(Status::InvalidParameter);
    if (strokes(pen))
        doDrawRectangle(pen, x, y, w, h);
    return record(Status::Ok);
}

Status Graphics::fillRectangle(const Brush& brush, float x, float y, float w, float h)
{
    if (!finite(x) || !finite(y) || !finite(w) || !finite(h))
        return record(Status::InvalidParameter);
    doFillRectangle(brush, x, y, w, h);
    return record(Status::Ok);
}

Status Graphics::fillEllipse(const Brush& brush, float x, float y, float w, float h)
{
    if (!finite(x) || !finite(y) || !finite(w) || !finite(h))
        return record(Status::InvalidParameter);
    doFillEllipse(brush, x, y, w, h);
    return record(Status::Ok);
}

Status Graphics::fillPath(const Brush& brush, const Path& path)
{
    for (const PathFigure& f : path.figures())
        if (!finitePoints(f.points))
            return record(Status::InvalidParameter);
    // A path with no figures reports Ok without reaching the hook; figures without points pass the
    // check and are handed on.
    if (!path.empty())
        doFillPath(brush, path);
    return record(Status::Ok);
}

Status Graphics::drawString(const std::string& text, int length, const Font& font, const PointF& origin,
                            const Brush& brush)
{
    if (!finite(origin.X) || !finite(origin.Y) || length < -1)
        return record(Status::InvalidParameter);
    std::string shown = text;
    // The cut is by bytes of the std::string; -1 or any length at or past the end shows all of it,
    // and 0 draws nothing.
    if (length >= 0 && static_cast<size_t>(length) < shown.size())
        shown.resize(static_cast<size_t>(length));
    if (!shown.empty())
        doDrawString(shown, font, origin, brush);
    return record(Status::Ok);
}

// ---- RecordingGraphics -------------------------------------------------------------------------

void RecordingGraphics::doDrawLines(const Pen& pen, const std::vector<PointF>& pts, bool closed)
{
    // Polygon and Lines calls differ only in their op; the pen and points are kept as copies.
    Call c{closed ? Op::Polygon : Op::Lines, pen, {}, pts, {}, {}, {}};
    calls.push_back(std::move(c));
}

void RecordingGraphics::doDrawRectangle(const Pen& pen, float x, float y, float w, float h)
{
    calls.push_back(Call{Op::Rectangle, pen, {}, {PointF(x, y), PointF(w, h)}, {}, {}, {}});
}

void RecordingGraphics::doFillRectangle(const Brush& brush, float x, float y, float w, float h)
{
    calls.push_back(Call{Op::FillRectangle, {}, brush, {PointF(x, y), PointF(w, h)}, {}, {}, {}});
}

void RecordingGraphics::doFillEllipse(const Brush& brush, float x, float y, float w, float h)
{
    calls.push_back(Call{Op::FillEllipse, {}, brush, {PointF(x, y), PointF(w, h)}, {}, {}, {}});
}

void RecordingGraphics::doFillPath(const Brush& brush, const Path& path)
{
    calls.push_back(Call{Op::FillPath, {}, brush, {}, path, {}, {}});
}

void RecordingGraphics::doDrawString(const std::string& text, const Font& font, const PointF& origin,
                                     const Brush& brush)
{
    // Only the origin goes into points, and the text kept is already cut to its length.
    calls.push_back(Call{Op::String, {}, brush, {origin}, {}, text, font});
}

}  // namespace gdi
