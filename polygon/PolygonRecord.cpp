// The polygon record text format: three header lines (counts and closed flag, fill, pen), one
// line per vertex, then the records of the holes; and the one-polygon file around one record.
// Everything is written and read in the classic locale. The reader checks every conversion and
// every count before it changes the polygon: a record that fails leaves the polygon untouched.
#include <charconv>
#include <cmath>
#include <ostream>

#include "support/Messages.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonText.h"

namespace {

// Bounds how deeply parseRecord recurses into hole records, whatever the file says.
constexpr int kMaxHoleDepth = 32;

// Scans the fields of one line, scanf-like: blanks before a field or a literal are skipped.
class LineScanner {
public:
    // The scanner holds a reference, so the string must outlive it; parseRecord gives each scanner
    // its own block before the line is read again.
    explicit LineScanner(const std::string& s) : m_s(s) {}

    // Reads a decimal int at the cursor; a leading '+' is skipped because std::from_chars does not
    // accept one. On a non-number or an int overflow it returns false and the cursor does not move
    // past the field.
    bool integer(int& out)
    {
        skipBlanks();
        const char* b = m_s.data() + m_pos;
        const char* e = m_s.data() + m_s.size();
        if (b < e && *b == '+')
            ++b;
        auto r = std::from_chars(b, e, out);
        if (r.ec != std::errc() || r.ptr == b)
            return false;
        m_pos = static_cast<size_t>(r.ptr - m_s.data());
        return true;
    }
    bool real(double& out)
    {
        skipBlanks();
        size_t end = m_pos;
        // The token ends at a blank, a comma or a parenthesis, so "1.5,2" yields 1.5 and leaves
        // the comma for literal().
        while (end < m_s.size() && !isBlank(m_s[end]) && m_s[end] != ',' && m_s[end] != '(' && m_s[end] != ')')
            ++end;
        if (end == m_pos || !platform::parseDouble(m_s.substr(m_pos, end - m_pos), out))
            return false;
        m_pos = end;
        return true;
    }
    bool literal(char c)
    {
        skipBlanks();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Like literal but without consuming the character; it makes the ",<hole count>" part of the
    // header optional.
    bool peek(char c)
    {
        skipBlanks();
        return m_pos < m_s.size() && m_s[m_pos] == c;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_s.size();
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
    void skipBlanks()
    {
        while (m_pos < m_s.size() && isBlank(m_s[m_pos]))
            ++m_pos;
    }
    const std::string& m_s;
    size_t m_pos = 0;
};

// The parsed record, filled completely before applyRecord touches the polygon; holes nest as
// records of their own.
struct RecordData {
    bool closed = false;
    bool fill = false;
    int fillRed = 0, fillGreen = 0, fillBlue = 0, fillAlpha = 0;
    float penWidth = 1.0f;
    int dashStyle = 0;
    int lineRed = 0, lineGreen = 0, lineBlue = 0;
    std::vector<Point2D> pts;
    std::vector<RecordData> holes;
};

bool nextLine(PolygonTextReader& reader, std::string& line, const char* what)
{
    if (reader.readContentLine(line))
        return true;
    reader.fail(std::string("the file ends before the ") + what);
    return false;
}

bool parseRecord(PolygonTextReader& reader, RecordData& rec, int depth)
{
    std::string line;
    if (!nextLine(reader, line, "record header"))
        return false;
    // holes stays 0 when the header has no ",<count>" part, as in "4 1"; "4 1,2" gives four
    // vertices, closed, two holes.
    int n = 0, closed = 0, holes = 0;
    {
        LineScanner sc(line);
        if (!sc.integer(n) || !sc.integer(closed)) {
            reader.fail("expected \"<vertex count> <closed>,<hole count>\"");
            return false;
        }
        if (sc.peek(',')) {
            sc.literal(',');
            if (!sc.integer(holes)) {
                reader.fail("the hole count is not a number");
                return false;
            }
        }
        if (!sc.atEnd()) {
            reader.fail("unexpected text after the hole count");
            return false;
        }
    }
    if (n < 0 || holes < 0) {
        reader.fail("negative vertex or hole count");
        return false;
    }
    // Every vertex takes a line, every hole at least three, and two style lines follow.
    const size_t remaining = reader.remainingLines();
    // The first test keeps remaining - 2 - n from wrapping around as an unsigned value, and the
    // second is reached only once the first passes. With 10 lines left and n = 5, one hole fits (3
    // <= 10 - 2 - 5) and two do not. Huge counts are refused before reserve and resize allocate
    // for them.
    if (static_cast<size_t>(n) + 2 > remaining ||
        static_cast<size_t>(holes) * 3 > remaining - 2 - static_cast<size_t>(n)) {
        reader.fail(platform::formatString("%d vertices and %d holes do not fit in the rest of the file", n, holes));
        return false;
    }
    // depth counts the records above this one; the outer record is depth 0.
    if (holes > 0 && depth >= kMaxHoleDepth) {
        reader.fail(platform::formatString("holes nested deeper than %d levels", kMaxHoleDepth));
        return false;
    }
    // Any nonzero closed value means closed.
    rec.closed = closed != 0;

    if (!nextLine(reader, line, "fill line"))
        return false;
    {
        LineScanner sc(line);
        int fill = 0;
        if (!sc.integer(fill) || !sc.literal('(') || !sc.integer(rec.fillRed) || !sc.literal(',') ||
            !sc.integer(rec.fillGreen) || !sc.literal(',') || !sc.integer(rec.fillBlue) || !sc.literal(')') ||
            !sc.literal(',') || !sc.integer(rec.fillAlpha) || !sc.atEnd()) {
            reader.fail("expected \"<fill> (<red>,<green>,<blue>),<alpha>\"");
            return false;
        }
        rec.fill = fill != 0;
    }

    if (!nextLine(reader, line, "pen line"))
        return false;
    {
        LineScanner sc(line);
        double width = 0.0;
        if (!sc.real(width) || !sc.integer(rec.dashStyle) || !sc.literal('(') || !sc.integer(rec.lineRed) ||
            !sc.literal(',') || !sc.integer(rec.lineGreen) || !sc.literal(',') || !sc.integer(rec.lineBlue) ||
            !sc.literal(')') || !sc.atEnd()) {
            reader.fail("expected \"<pen width> <dash style> (<red>,<green>,<blue>)\"");
            return false;
        }
        // The width is checked after narrowing to float, so a value like 1e300 that is finite as a
        // double but overflows a float is refused.
        if (!std::isfinite(static_cast<float>(width))) {
            reader.fail("the pen width is out of range");
            return false;
        }
        rec.penWidth = static_cast<float>(width);
    }

    rec.pts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (!nextLine(reader, line, "vertex lines"))
            return false;
        LineScanner sc(line);
        double x = 0.0, y = 0.0;
        if (!sc.real(x) || !sc.real(y) || !sc.atEnd()) {
            reader.fail(platform::formatString("vertex %d: expected two finite numbers", i));
            return false;
        }
        rec.pts.emplace_back(x, y);
    }

    // Each hole is parsed at depth + 1, and the first failure stops the whole record.
    rec.holes.resize(static_cast<size_t>(holes));
    for (auto& hole : rec.holes)
        if (!parseRecord(reader, hole, depth + 1))
            return false;
    return true;
}

void applyRecord(CPolygon& poly, const RecordData& rec)
{
    poly.m_closed = rec.closed;
    poly.m_bFill = rec.fill;
    poly.setFillColor(makeArgb(rec.fillAlpha, rec.fillRed, rec.fillGreen, rec.fillBlue));
    poly.setLineWidth(rec.penWidth);
    // The pen colour always gets alpha 255; only the fill carries an alpha in the record.
    poly.setLineColor(makeArgb(255, rec.lineRed, rec.lineGreen, rec.lineBlue));
    poly.setDashStyle(rec.dashStyle);
    // Vertices are appended to those the polygon already holds: readPlyPolygons clears the polygon
    // first, readText does not.
    poly.m_pts.reserve(poly.m_pts.size() + rec.pts.size());
    for (const Point2D& p : rec.pts)
        poly.m_pts.push_back(new Point2D(p));
    for (const RecordData& h : rec.holes) {
        // Each hole is built by the same recursion, so holes of holes keep their nesting, and is
        // then marked not solid.
        auto hole = std::make_shared<CPolygon>();
        applyRecord(*hole, h);
        hole->m_solid = false;
        poly.m_holes.push_back(std::move(hole));
    }
    poly.update(true);
    poly.length();
}

}  // namespace

std::string CPolygon::recordText() const
{
    return recordText({});
}

std::string CPolygon::recordText(const std::vector<const CPolygon*>& moreHoles) const
{
    // Null entries are skipped in both m_holes and moreHoles, so the count in the header matches
    // the hole records that follow.
    std::vector<const CPolygon*> holes;
    for (const auto& hole : m_holes)
        if (hole)
            holes.push_back(hole.get());
    for (const CPolygon* hole : moreHoles)
        if (hole)
            holes.push_back(hole);
    std::string s;
    s += platform::formatClassic("%d\t%d,%d\n", getVertexNum(), m_closed ? 1 : 0, static_cast<int>(holes.size()));
    s += platform::formatClassic("%d\t(%d,%d,%d),%d\n", m_bFill ? 1 : 0, argbRed(m_fillColor), argbGreen(m_fillColor),
                                 argbBlue(m_fillColor), argbAlpha(m_fillColor));
    // %f writes six decimals, so 0.1234567 is written as 0.123457; widths and coordinates lose any
    // precision beyond that.
    s += platform::formatClassic("%f\t%d (%d,%d,%d)\n", static_cast<double>(m_penWidth), m_dashStyle,
                                 argbRed(m_lineColor), argbGreen(m_lineColor), argbBlue(m_lineColor));
    for (const Point2D* p : m_pts)
        s += platform::formatClassic("%f %f\n", p->x, p->y);
    // Each hole writes its own full record, holes included, giving the nested layout parseRecord
    // reads back.
    for (const CPolygon* hole : holes)
        s += hole->recordText();
    return s;
}

bool CPolygon::isWritable() const
{
    // A null vertex also makes the polygon unwritable; holes are checked recursively.
    if (!std::isfinite(m_penWidth))
        return false;
    for (const Point2D* p : m_pts)
        if (!p || !std::isfinite(p->x) || !std::isfinite(p->y))
            return false;
    for (const auto& hole : m_holes)
        if (hole && !hole->isWritable())
            return false;
    return true;
}

bool CPolygon::writeText(std::ostream& out) const
{
    if (!isWritable()) {
        showWarningMessage(
            "CPolygon::writeText() has quit. L %d has a coordinate that is not a finite number; "
            "it is not written.",
            m_id);
        // The stream is marked failed as well, so a caller that only checks the stream still sees
        // that nothing was written.
        out.setstate(std::ios::failbit);
        return false;
    }
    out << recordText();
    return static_cast<bool>(out);
}

bool CPolygon::readText(PolygonTextReader& reader)
{
    RecordData rec;
    if (!parseRecord(reader, rec, 0))
        return false;
    applyRecord(*this, rec);
    return true;
}

bool CPolygon::writePlyPolygonsFile(const std::string& path) const
{
    if (!isWritable()) {
        showWarningMessage(
            "CPolygon::writePlyPolygonsFile() has quit. The polygon has a coordinate that is not a "
            "finite number; %s is left as it was.",
            path.c_str());
        return false;
    }
    // The file is two comment lines, a blank line, the polygon count 1, then the record.
    std::string content = "# PLY -- polygons file\n# one polygon\n\n1\n" + recordText();
    return writeTextFileReplacing(path, content);
}

bool CPolygon::readPlyPolygonsFile(const std::string& path)
{
    PolygonTextReader reader;
    if (!reader.openFile(path)) {
        PolygonTextReader::reportOpenFailure("CPolygon::readPlyPolygonsFile", path);
        return false;
    }
    return readPlyPolygons(reader);
}

bool CPolygon::readPlyPolygonsText(const std::string& text, const std::string& name)
{
    PolygonTextReader reader;
    reader.setText(text, name);
    return readPlyPolygons(reader);
}

bool CPolygon::readPlyPolygons(PolygonTextReader& reader)
{
    std::string line;
    int count = 0;
    // The first two lines are taken as they are, whatever they hold; the count comes from the next
    // content line.
    if (!reader.readLine(line) || !reader.readLine(line)) {
        reader.fail("the file ends inside its header");
    } else if (!reader.readContentLine(line)) {
        reader.fail("the file ends before the polygon count");
    } else {
        LineScanner sc(line);
        // The count is only checked to be a number; one record is read whatever it says.
        if (!sc.integer(count) || !sc.atEnd())
            reader.fail("the polygon count is not a number");
    }
    RecordData rec;
    // Every earlier failure was recorded on the reader, so a single report covers both the header
    // and the record.
    if (reader.failed() || !parseRecord(reader, rec, 0)) {
        reader.report("CPolygon::readPlyPolygonsFile");
        return false;
    }
    // The file's polygon replaces this one, holes included.
    clear();
    m_holes.clear();
    applyRecord(*this, rec);
    return true;
}
