#pragma once
// A small 2D drawing vocabulary for the polygon and view code: ARGB colours, pens with dash
// codes, solid and texture brushes, paths filled with the alternate rule, regions with a point
// test, fonts by name and text placed by its top-left corner. Everything is drawn through the
// abstract Graphics context; PainterGraphics (PainterGraphics.h) draws with a QPainter and
// RecordingGraphics keeps the calls for tests.
//
// Every drawing call returns its Status and the context remembers the last one (lastStatus());
// callers that do not care ignore it. Nothing here throws.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/PointF.h"

class QImage;

namespace gdi {

enum class Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    FileNotFound = 10,
    UnknownImageFormat = 13,
};

// 32-bit ARGB: alpha in the top byte, then red, green and blue.
using Argb = std::uint32_t;
constexpr Argb makeArgb(int a, int r, int g, int b)
{
    return (static_cast<Argb>(a & 0xff) << 24) | (static_cast<Argb>(r & 0xff) << 16) |
           (static_cast<Argb>(g & 0xff) << 8) | static_cast<Argb>(b & 0xff);
}

// Dash codes of a pen. Any other value draws solid.
enum DashStyle { DashSolid = 0, DashDash = 1, DashDot = 2, DashDashDot = 3, DashDashDotDot = 4, DashCustom = 5 };

enum class LineCap { Flat, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class FillMode { Alternate, Winding };

// A decoded image for texture brushes, shared between the brushes and pens that use it.
class Texture {
public:
    // Reads an image file (UTF-8 path); null with `status` set when it cannot be read.
    static std::shared_ptr<const Texture> fromFile(const std::string& path, Status* status = nullptr);
    static std::shared_ptr<const Texture> fromImage(const QImage& image);
    ~Texture();
    int width() const;
    int height() const;
    const QImage& image() const { return *m_image; }

private:
    Texture() = default;
    std::unique_ptr<QImage> m_image;
};
using TexturePtr = std::shared_ptr<const Texture>;

// A solid brush, or a texture brush tiling its image from the origin of the target.
struct Brush {
    Argb color = 0xff000000u;
    TexturePtr texture;  // set: a texture brush

    static Brush solid(Argb c) { return Brush{c, nullptr}; }
    static Brush textured(TexturePtr t) { return Brush{0xff000000u, std::move(t)}; }
    bool isTexture() const { return texture != nullptr; }
};

// A pen. Width 0 (or less) draws nothing. A pen with a texture paints its strokes with it.
struct Pen {
    Argb color = 0xff000000u;
    float width = 1.0f;
    int dashStyle = DashSolid;
    LineCap cap = LineCap::Flat;
    LineJoin join = LineJoin::Miter;
    TexturePtr texture;

    Pen() = default;
    Pen(Argb c, float w) : color(c), width(w) {}
    Pen& withCap(LineCap c)
    {
        cap = c;
        return *this;
    }
    Pen& withJoin(LineJoin j)
    {
        join = j;
        return *this;
    }
    Pen& withDash(int d)
    {
        dashStyle = d;
        return *this;
    }
};

enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2 };

// A font by family name; a family that is not installed falls back to a sans-serif face.
struct Font {
    std::string family;
    float pointSize = 12.0f;
    int style = FontStyleRegular;
};

// One figure of a path: a closed polygon or an open run of connected lines.
struct PathFigure {
    std::vector<PointF> points;
    bool closed = false;
};

// Figures are never connected to each other. Filling treats open figures as closed.
class Path {
public:
    Path() = default;
    explicit Path(FillMode mode) : m_fillMode(mode) {}
    void reset() { m_figures.clear(); }
    void addPolygon(const std::vector<PointF>& pts) { m_figures.push_back(PathFigure{pts, true}); }
    void addLines(const std::vector<PointF>& pts) { m_figures.push_back(PathFigure{pts, false}); }
    void addPath(const Path& other) { m_figures.insert(m_figures.end(), other.m_figures.begin(), other.m_figures.end()); }
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode m) { m_fillMode = m; }
    const std::vector<PathFigure>& figures() const { return m_figures; }
    bool empty() const { return m_figures.empty(); }

private:
    FillMode m_fillMode = FillMode::Alternate;
    std::vector<PathFigure> m_figures;
};

// A region: the inside of a path (under its fill mode) minus any excluded regions. A point on
// a left or top boundary is inside, on a right or bottom boundary outside, so that integer
// points are counted the way pixels are filled.
class Region {
public:
    Region() = default;  // empty: contains nothing
    explicit Region(const Path& path);
    // A polygon region from integer points.
    Region(const std::vector<std::pair<int, int>>& points, FillMode mode);
    void exclude(const Region& other);
    bool isVisible(double x, double y) const;
    bool isEmpty() const { return m_rings.empty(); }

private:
    bool containsOwn(double x, double y) const;
    FillMode m_fillMode = FillMode::Alternate;
    std::vector<std::vector<std::pair<double, double>>> m_rings;
    std::vector<Region> m_excluded;
};

// The drawing context.
class Graphics {
public:
    virtual ~Graphics() = default;

    Status drawLine(const Pen& pen, float x1, float y1, float x2, float y2);
    Status drawLines(const Pen& pen, const std::vector<PointF>& pts);  // connected, open
    Status drawPolygon(const Pen& pen, const std::vector<PointF>& pts);  // closed outline
    Status drawRectangle(const Pen& pen, float x, float y, float w, float h);
    Status fillRectangle(const Brush& brush, float x, float y, float w, float h);
    Status fillEllipse(const Brush& brush, float x, float y, float w, float h);
    Status fillPath(const Brush& brush, const Path& path);
    // Text with its layout box's top-left corner at `origin`; `length` characters of the UTF-8
    // text (-1: all of it).
    Status drawString(const std::string& text, int length, const Font& font, const PointF& origin,
                      const Brush& brush);

    Status lastStatus() const { return m_lastStatus; }

protected:
    // The checked calls: pens are drawable (width > 0), brushes and point lists valid.
    virtual void doDrawLines(const Pen& pen, const std::vector<PointF>& pts, bool closed) = 0;
    virtual void doDrawRectangle(const Pen& pen, float x, float y, float w, float h) = 0;
    virtual void doFillRectangle(const Brush& brush, float x, float y, float w, float h) = 0;
    virtual void doFillEllipse(const Brush& brush, float x, float y, float w, float h) = 0;
    virtual void doFillPath(const Brush& brush, const Path& path) = 0;
    virtual void doDrawString(const std::string& text, const Font& font, const PointF& origin, const Brush& brush) = 0;

private:
    Status record(Status s)
    {
        m_lastStatus = s;
        return s;
    }
    Status m_lastStatus = Status::Ok;
};

// Keeps every call that would draw something, for tests.
class RecordingGraphics final : public Graphics {
public:
    enum class Op { Lines, Polygon, Rectangle, FillRectangle, FillEllipse, FillPath, String };
    struct Call {
        Op op;
        Pen pen;
        Brush brush;
        std::vector<PointF> points;  // lines and polygons; rectangles and ellipses: (x, y), (w, h)
        Path path;
        std::string text;
        Font font;
    };
    std::vector<Call> calls;

protected:
    void doDrawLines(const Pen& pen, const std::vector<PointF>& pts, bool closed) override;
    void doDrawRectangle(const Pen& pen, float x, float y, float w, float h) override;
    void doFillRectangle(const Brush& brush, float x, float y, float w, float h) override;
    void doFillEllipse(const Brush& brush, float x, float y, float w, float h) override;
    void doFillPath(const Brush& brush, const Path& path) override;
    void doDrawString(const std::string& text, const Font& font, const PointF& origin, const Brush& brush) override;
};

}  // namespace gdi
