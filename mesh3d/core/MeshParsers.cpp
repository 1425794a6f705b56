// The OFF, OBJ and VRML parsers: from the file's bytes to a MeshSoup.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "mesh3d/core/MeshFiles.h"
#include "mesh3d/core/MeshItemPool.h"
#include "platform/core/Text.h"

void MeshReadReport::fail(int line, const std::string& reason)
{
    if (!error.empty())
        return;
    errorLine = line;
    error = platform::formatString("line %d: %s", line, reason.c_str());
}

void MeshReadReport::skip(int line, const std::string& reason)
{
    if (skipped.empty())
        firstSkippedLine = line;
    skipped.push_back(platform::formatString("line %d: %s", line, reason.c_str()));
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string quoted(std::string_view token)
{
    if (token.size() > 40)
        token = token.substr(0, 40);
    return "\"" + std::string(token) + "\"";
}

// Cuts the data into lines ('\n'; a '\r' before it belongs to the blanks) and lines into
// blank-separated tokens.
class LineScanner {
public:
    explicit LineScanner(std::string_view data) : m_data(data) {}

    // The next line (without its line feed); false at the end of the data.
    bool nextLine()
    {
        if (m_pos >= m_data.size())
            return false;
        const std::size_t end = m_data.find('\n', m_pos);
        const std::size_t stop = end == std::string_view::npos ? m_data.size() : end;
        m_line = m_data.substr(m_pos, stop - m_pos);
        m_pos = end == std::string_view::npos ? m_data.size() : end + 1;
        m_cursor = 0;
        ++m_lineNumber;
        return true;
    }
    // Drops everything from the first '#' of the line.
    void stripComment()
    {
        const std::size_t hash = m_line.find('#');
        if (hash != std::string_view::npos)
            m_line = m_line.substr(0, hash);
    }
    // The next token of the line; empty at its end.
    std::string_view token()
    {
        while (m_cursor < m_line.size() && isBlank(m_line[m_cursor]))
            ++m_cursor;
        const std::size_t start = m_cursor;
        while (m_cursor < m_line.size() && !isBlank(m_line[m_cursor]))
            ++m_cursor;
        return m_line.substr(start, m_cursor - start);
    }
    int lineNumber() const { return m_lineNumber; }
    std::size_t remainingBytes() const { return m_data.size() - m_pos; }

private:
    std::string_view m_data;
    std::string_view m_line;
    std::size_t m_pos = 0;
    std::size_t m_cursor = 0;
    int m_lineNumber = 0;
};

// A finite double, the whole token (a leading '+' allowed).
bool toDouble(std::string_view token, double& value)
{
    if (!token.empty() && token[0] == '+')
        token.remove_prefix(1);
    if (token.empty())
        return false;
    const auto r = std::from_chars(token.data(), token.data() + token.size(), value);
    return r.ec == std::errc() && r.ptr == token.data() + token.size() && std::isfinite(value);
}

// A whole-token integer (a leading '+' allowed).
bool toInteger(std::string_view token, long long& value)
{
    if (!token.empty() && token[0] == '+')
        token.remove_prefix(1);
    if (token.empty())
        return false;
    const auto r = std::from_chars(token.data(), token.data() + token.size(), value);
    return r.ec == std::errc() && r.ptr == token.data() + token.size();
}

// The box of the points read so far. A point that would make the box's size, centre or squared
// diagonal overflow is refused: fitting, the camera and picking all compute with them.
class PointBox {
public:
    bool add(const double p[3])
    {
        double lo[3], hi[3], diagonal2 = 0.0;
        bool finite = true;
        for (int a = 0; a < 3; ++a) {
            lo[a] = m_empty ? p[a] : std::min(m_lo[a], p[a]);
            hi[a] = m_empty ? p[a] : std::max(m_hi[a], p[a]);
            const double size = hi[a] - lo[a];
            diagonal2 += size * size;
            finite = finite && std::isfinite(size) && std::isfinite(lo[a] + hi[a]);
        }
        if (!finite || !std::isfinite(diagonal2))
            return false;
        std::copy(lo, lo + 3, m_lo);
        std::copy(hi, hi + 3, m_hi);
        m_empty = false;
        return true;
    }

private:
    bool m_empty = true;
    double m_lo[3] = {0, 0, 0}, m_hi[3] = {0, 0, 0};
};

const char* const kInfiniteBox = "the point makes the bounding box of the mesh infinite";

bool readPoint(LineScanner& scan, MeshSoup& soup, PointBox& box, MeshReadReport& report)
{
    double xyz[3];
    for (double& c : xyz) {
        const std::string_view t = scan.token();
        if (t.empty()) {
            report.fail(scan.lineNumber(), "a point needs three coordinates");
            return false;
        }
        if (!toDouble(t, c)) {
            report.fail(scan.lineNumber(), "bad coordinate " + quoted(t));
            return false;
        }
    }
    if (!box.add(xyz)) {
        report.fail(scan.lineNumber(), kInfiniteBox);
        return false;
    }
    soup.points.insert(soup.points.end(), xyz, xyz + 3);
    return true;
}

// Appends the facet when it has at least three corners and no corner repeats; else reports it
// skipped. `first` is where its corners begin in soup.corners.
void closeFacet(MeshSoup& soup, std::size_t first, int line, MeshReadReport& report)
{
    const std::size_t n = soup.corners.size() - first;
    if (n < 3) {
        soup.corners.resize(first);
        report.skip(line, platform::formatString("a facet needs three corners, this one has %zu", n));
        return;
    }
    for (std::size_t i = first; i < soup.corners.size(); ++i)
        for (std::size_t k = first; k < i; ++k)
            if (soup.corners[i] == soup.corners[k]) {
                report.skip(line, platform::formatString("corner %zu repeats", soup.corners[i]));
                soup.corners.resize(first);
                return;
            }
    soup.facetEnds.push_back(soup.corners.size());
    soup.facetLines.push_back(line);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// OFF: "OFF" (with optional prefixes ST, C, N), the counts "V F E", V point lines (extra values
// such as colours are ignored), F facet lines "n i1 ... in" (extra values ignored). '#' starts
// a comment.

bool parseOff(std::string_view data, MeshSoup& soup, MeshReadReport& report)
{
    LineScanner scan(data);
    auto nextContentLine = [&]() {
        while (scan.nextLine()) {
            scan.stripComment();
            LineScanner probe = scan;
            if (!probe.token().empty())
                return true;
        }
        return false;
    };
    if (!nextContentLine()) {
        report.error = "the file is empty";
        return false;
    }
    std::string_view keyword = scan.token();
    const bool isOff = keyword.size() >= 3 && keyword.substr(keyword.size() - 3) == "OFF" &&
                       keyword.find_first_not_of("STCN") == keyword.size() - 3;
    if (!isOff) {
        report.fail(scan.lineNumber(), "not an OFF file (it does not start with \"OFF\")");
        return false;
    }
    std::string_view t = scan.token();
    if (t == "BINARY") {
        report.fail(scan.lineNumber(), "binary OFF files are not supported");
        return false;
    }
    if (t.empty()) {
        if (!nextContentLine()) {
            report.fail(scan.lineNumber(), "the counts of points and facets are missing");
            return false;
        }
        t = scan.token();
    }
    long long counts[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (i > 0)
            t = scan.token();
        if (!toInteger(t, counts[i]) || counts[i] < 0) {
            report.fail(scan.lineNumber(), "bad count " + quoted(t));
            return false;
        }
    }
    // Each point needs at least 6 bytes ("0 0 0\n"), each facet 8 ("3 0 1 2\n").
    const long long room = static_cast<long long>(scan.remainingBytes());
    if (counts[0] > room / 6 + 1 || counts[1] > room / 8 + 1) {
        report.fail(scan.lineNumber(), platform::formatString("the file is too short for %lld points and %lld facets",
                                                              counts[0], counts[1]));
        return false;
    }
    const std::size_t pointCount = static_cast<std::size_t>(counts[0]);
    const std::size_t facetCount = static_cast<std::size_t>(counts[1]);
    reserveHugePages(soup.points, 3 * pointCount);
    reserveHugePages(soup.facetEnds, facetCount);
    reserveHugePages(soup.facetLines, facetCount);
    reserveHugePages(soup.corners, 3 * facetCount);
    PointBox box;
    for (std::size_t i = 0; i < pointCount; ++i) {
        if (!nextContentLine()) {
            report.fail(scan.lineNumber(),
                        platform::formatString("the file ends after %zu of %zu points", i, pointCount));
            return false;
        }
        if (!readPoint(scan, soup, box, report))
            return false;
    }
    for (std::size_t i = 0; i < facetCount; ++i) {
        if (!nextContentLine()) {
            report.fail(scan.lineNumber(),
                        platform::formatString("the file ends after %zu of %zu facets", i, facetCount));
            return false;
        }
        const int line = scan.lineNumber();
        const std::string_view nt = scan.token();
        long long n = 0;
        if (!toInteger(nt, n) || n < 0) {
            report.skip(line, "bad corner count " + quoted(nt));
            continue;
        }
        const std::size_t first = soup.corners.size();
        bool bad = false;
        for (long long k = 0; k < n && !bad; ++k) {
            const std::string_view it = scan.token();
            long long index = 0;
            if (it.empty()) {
                report.skip(line, platform::formatString("the facet lists %lld of its %lld corners", k, n));
                bad = true;
            } else if (!toInteger(it, index)) {
                report.skip(line, "bad index " + quoted(it));
                bad = true;
            } else if (index < 0 || static_cast<unsigned long long>(index) >= pointCount) {
                report.skip(line, platform::formatString("index %lld is out of range (%zu points)", index, pointCount));
                bad = true;
            } else {
                soup.corners.push_back(static_cast<std::size_t>(index));
            }
        }
        if (bad) {
            soup.corners.resize(first);
            continue;
        }
        closeFacet(soup, first, line, report);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// OBJ: "v x y z [...]" points, "f c1 c2 c3 ..." facets whose corners are "i", "i/t", "i/t/n" or
// "i//n"; negative indices count back from the last point read. Other statements are ignored.

bool parseObj(std::string_view data, MeshSoup& soup, MeshReadReport& report)
{
    LineScanner scan(data);
    // A pending facet's corners are checked against the final point count at the end, since
    // positive indices may name points that come later in the file.
    std::vector<long long> pendingIndex;  // one-based, resolved
    std::vector<std::size_t> pendingEnds;
    std::vector<int> pendingLines;
    reserveHugePages(soup.points, data.size() / 40 * 3);
    PointBox box;
    while (scan.nextLine()) {
        scan.stripComment();
        const std::string_view keyword = scan.token();
        if (keyword == "v") {
            if (!readPoint(scan, soup, box, report))
                return false;
        } else if (keyword == "f") {
            const int line = scan.lineNumber();
            const std::size_t first = pendingIndex.size();
            const long long known = static_cast<long long>(soup.pointCount());
            bool bad = false;
            for (std::string_view t = scan.token(); !t.empty(); t = scan.token()) {
                const std::string_view head = t.substr(0, t.find('/'));
                long long index = 0;
                if (!toInteger(head, index) || index == 0) {
                    report.skip(line, "bad corner " + quoted(t));
                    bad = true;
                    break;
                }
                if (index < 0) {
                    index = known + index + 1;  // -1 is the last point read so far
                    if (index <= 0) {
                        report.skip(line, platform::formatString("relative index %s reaches before the first point",
                                                                 std::string(head).c_str()));
                        bad = true;
                        break;
                    }
                }
                pendingIndex.push_back(index);
            }
            if (bad) {
                pendingIndex.resize(first);
                continue;
            }
            pendingEnds.push_back(pendingIndex.size());
            pendingLines.push_back(line);
        }
    }
    const std::size_t pointCount = soup.pointCount();
    reserveHugePages(soup.corners, pendingIndex.size());
    reserveHugePages(soup.facetEnds, pendingEnds.size());
    reserveHugePages(soup.facetLines, pendingEnds.size());
    std::size_t begin = 0;
    for (std::size_t f = 0; f < pendingEnds.size(); ++f) {
        const std::size_t end = pendingEnds[f];
        const std::size_t first = soup.corners.size();
        bool bad = false;
        for (std::size_t k = begin; k < end; ++k) {
            const long long index = pendingIndex[k];
            if (static_cast<unsigned long long>(index) > pointCount) {
                report.skip(pendingLines[f],
                            platform::formatString("index %lld is out of range (%zu points)", index, pointCount));
                bad = true;
                break;
            }
            soup.corners.push_back(static_cast<std::size_t>(index - 1));
        }
        begin = end;
        if (bad) {
            soup.corners.resize(first);
            continue;
        }
        closeFacet(soup, first, pendingLines[f], report);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// VRML 2.0: every Shape's IndexedFaceSet gives its coord Coordinate points and its coordIndex
// faces (corner lists ended by -1). Each shape's indices count from its own first point.

namespace {

class WrlLexer {
public:
    explicit WrlLexer(std::string_view data) : m_data(data) {}

    // The next token: a brace or bracket alone, a quoted string, or a run of other characters;
    // blanks, commas and comments separate tokens. Empty at the end of the data.
    std::string_view next()
    {
        for (;;) {
            while (m_pos < m_data.size() && (isBlank(m_data[m_pos]) || m_data[m_pos] == '\n' || m_data[m_pos] == ',')) {
                if (m_data[m_pos] == '\n')
                    ++m_line;
                ++m_pos;
            }
            if (m_pos < m_data.size() && m_data[m_pos] == '#') {
                while (m_pos < m_data.size() && m_data[m_pos] != '\n')
                    ++m_pos;
                continue;
            }
            break;
        }
        if (m_pos >= m_data.size())
            return {};
        const std::size_t start = m_pos;
        const char c = m_data[m_pos];
        if (c == '{' || c == '}' || c == '[' || c == ']') {
            ++m_pos;
        } else if (c == '"') {
            ++m_pos;
            while (m_pos < m_data.size() && m_data[m_pos] != '"') {
                if (m_data[m_pos] == '\\' && m_pos + 1 < m_data.size())
                    ++m_pos;
                if (m_data[m_pos] == '\n')
                    ++m_line;
                ++m_pos;
            }
            if (m_pos < m_data.size())
                ++m_pos;
        } else {
            while (m_pos < m_data.size()) {
                const char d = m_data[m_pos];
                if (isBlank(d) || d == '\n' || d == ',' || d == '#' || d == '{' || d == '}' || d == '[' || d == ']' ||
                    d == '"')
                    break;
                ++m_pos;
            }
        }
        return m_data.substr(start, m_pos - start);
    }
    std::size_t position() const { return m_pos; }
    int line() const { return m_line; }
    void seek(std::size_t pos, int line)
    {
        m_pos = pos;
        m_line = line;
    }

private:
    std::string_view m_data;
    std::size_t m_pos = 0;
    int m_line = 1;
};

struct WrlMark {
    std::size_t pos;
    int line;
};

// Skips one node body or field value that starts with `open` ('{' or '['): the lexer stands
// after the opening token; stops after its closing token or at the end of the data.
void skipNested(WrlLexer& lex)
{
    int depth = 1;
    for (std::string_view t = lex.next(); !t.empty(); t = lex.next()) {
        if (t == "{" || t == "[")
            ++depth;
        else if (t == "}" || t == "]") {
            if (--depth == 0)
                return;
        }
    }
}

// Reads a list of numbers after a field name: "[ n n ... ]" or a lone value. Returns false on a
// token that is not a number (reason in `bad`); the list also ends at the end of the data.
template <class T, class Convert>
bool readNumberList(WrlLexer& lex, std::vector<T>& out, std::size_t loneCount, Convert convert, std::string& bad,
                    int& badLine)
{
    std::string_view t = lex.next();
    if (t != "[") {
        T first;
        if (t.empty() || !convert(t, first)) {
            // Neither a list nor a lone value: the list's bracket is missing.
            bad.clear();
            badLine = lex.line();
            return false;
        }
        for (std::size_t i = 0; i < loneCount; ++i) {
            T value;
            if (i > 0)
                t = lex.next();
            if (t.empty() || !convert(t, value)) {
                bad = std::string(t);
                badLine = lex.line();
                return false;
            }
            out.push_back(value);
        }
        return true;
    }
    for (t = lex.next(); !t.empty() && t != "]"; t = lex.next()) {
        T value;
        if (!convert(t, value)) {
            bad = std::string(t);
            badLine = lex.line();
            return false;
        }
        out.push_back(value);
    }
    return true;
}

// A list that could not be read: a bad value (`bad` holds it) or no list at all.
void failList(MeshReadReport& report, int line, const char* what, const std::string& bad)
{
    if (bad.empty()) {
        report.error = "WRL_parser: [ not found!";
        report.standalone = true;
    } else {
        report.fail(line, what + quoted(bad));
    }
}

}  // namespace

bool parseWrl(std::string_view data, MeshSoup& soup, MeshReadReport& report)
{
    const std::size_t firstLineEnd = data.find('\n');
    const std::string_view firstLine = data.substr(0, std::min(firstLineEnd, std::size_t(9999)));
    if (firstLine.find("#VRML V2.0") == std::string_view::npos) {
        report.error = "WRL Parsing: not version2.0";
        report.standalone = true;
        return false;
    }
    // Where every Shape node begins.
    std::vector<WrlMark> shapes;
    {
        WrlLexer lex(data);
        for (std::string_view t = lex.next(); !t.empty(); t = lex.next())
            if (t == "Shape")
                shapes.push_back({lex.position(), lex.line()});
    }
    bool anyFaceSet = false;
    PointBox box;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const std::size_t limit = s + 1 < shapes.size() ? shapes[s + 1].pos : data.size();
        WrlLexer lex(data.substr(0, limit));
        lex.seek(shapes[s].pos, shapes[s].line);
        std::string_view t = lex.next();
        while (!t.empty() && t != "IndexedFaceSet")
            t = lex.next();
        if (t.empty())
            continue;  // a shape of another geometry (or none)
        anyFaceSet = true;
        if (lex.next() != "{") {
            report.fail(lex.line(), "IndexedFaceSet without its \"{\"");
            return false;
        }
        const std::size_t base = soup.pointCount();
        std::vector<double> points;
        std::vector<long long> indices;
        bool havePoints = false;
        bool haveIndices = false;
        int indexLine = lex.line();
        int pointLine = lex.line();
        std::string bad;
        int badLine = 0;
        // The fields of the IndexedFaceSet node.
        for (t = lex.next(); !t.empty() && t != "}"; t = lex.next()) {
            if (t == "{" || t == "[") {
                skipNested(lex);
            } else if (t == "coord") {
                // coord [DEF name] Coordinate { point [ ... ] }  or  coord USE name
                t = lex.next();
                if (t == "DEF") {
                    lex.next();
                    t = lex.next();
                }
                if (t != "Coordinate") {
                    report.fail(lex.line(), "only an inline \"coord Coordinate\" node is supported, not " + quoted(t));
                    return false;
                }
                if (lex.next() != "{") {
                    report.fail(lex.line(), "Coordinate without its \"{\"");
                    return false;
                }
                for (t = lex.next(); !t.empty() && t != "}"; t = lex.next()) {
                    if (t == "point") {
                        pointLine = lex.line();
                        // Each whole point joins the box as its last coordinate is read.
                        double xyz[3];
                        int coordinate = 0;
                        bool infinite = false;
                        auto convert = [&](std::string_view t, double& value) {
                            if (!toDouble(t, value))
                                return false;
                            xyz[coordinate++] = value;
                            if (coordinate == 3) {
                                coordinate = 0;
                                infinite = !box.add(xyz);
                            }
                            return !infinite;
                        };
                        if (!readNumberList<double>(lex, points, 3, convert, bad, badLine)) {
                            if (infinite)
                                report.fail(badLine, kInfiniteBox);
                            else
                                failList(report, badLine, "bad coordinate ", bad);
                            return false;
                        }
                        havePoints = true;
                    } else if (t == "{" || t == "[") {
                        skipNested(lex);
                    }
                }
            } else if (t == "coordIndex") {
                indexLine = lex.line();
                if (!readNumberList<long long>(lex, indices, 1, toInteger, bad, badLine)) {
                    failList(report, badLine, "bad index ", bad);
                    return false;
                }
                haveIndices = true;
            }
        }
        if (!havePoints) {
            report.error = "WRL_parser: point not found!";
            report.standalone = true;
            return false;
        }
        if (!haveIndices) {
            report.error = "WRL_parser: coordIndex not found!";
            report.standalone = true;
            return false;
        }
        if (points.size() % 3 != 0) {
            report.fail(pointLine, "the point list does not hold whole points");
            return false;
        }
        soup.points.insert(soup.points.end(), points.begin(), points.end());
        const long long shapePoints = static_cast<long long>(points.size() / 3);
        // Faces: corner lists ended by -1 (the last one may end at the list's end).
        std::size_t first = soup.corners.size();
        bool bad_face = false;
        int facetNumber = 0;
        auto endFace = [&]() {
            if (bad_face) {
                soup.corners.resize(first);
            } else if (soup.corners.size() > first) {
                closeFacet(soup, first, indexLine, report);
            }
            first = soup.corners.size();
            bad_face = false;
            ++facetNumber;
        };
        for (long long index : indices) {
            if (index == -1) {
                endFace();
                continue;
            }
            if (bad_face)
                continue;
            if (index < 0 || index >= shapePoints) {
                report.skip(indexLine, platform::formatString("face %d: index %lld is out of range (%lld points)",
                                                              facetNumber, index, shapePoints));
                bad_face = true;
                continue;
            }
            soup.corners.push_back(base + static_cast<std::size_t>(index));
        }
        endFace();
    }
    if (!anyFaceSet) {
        report.error = "WRL_parser: IndexedFaceSet not found!";
        report.standalone = true;
        return false;
    }
    return true;
}
