// The polygon set file (".sply") and the polyline file (".arc") of a line set.
//
// Polygon set file, classic "C" locale:
//   # PLY -- polygons file
//   <a second comment line>
//   <empty line>
//   <polygon count>
//   then per polygon an empty line and its record (CPolygon::recordText), holes included.
//
// Polyline file: a header line opens a polyline (unless its first token begins with 'E', which
// ends the file), point lines "x,y" follow, and a line whose first token begins with 'E' closes
// the polyline. Blank lines are skipped.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/Messages.h"
#include "support/Paths.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SynthesisReplaceGuard.h"
#include "platform/core/Text.h"
#include "polygon/PolygonText.h"

namespace {

const char* const kSetHeader = "# PLY -- polygons file\n";
const char* const kSetComment = "# polygon set written by Quillmor\n";

std::string setFileText(const std::vector<const CPolygon*>& polygons)
{
    std::string s = kSetHeader;
    s += kSetComment;
    s += "\n";
    s += platform::formatClassic("%d\n", static_cast<int>(polygons.size()));
    for (const CPolygon* p : polygons) {
        s += "\n";
        s += p->recordText();
    }
    return s;
}

// The first run of non-blank characters of a line; empty for a blank line.
std::string_view firstToken(std::string_view line)
{
    const size_t b = line.find_first_not_of(" \t\f\v");
    if (b == std::string_view::npos)
        return std::string_view();
    const size_t e = line.find_first_of(" \t\f\v", b);
    return line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
}

// A line the record reader would refuse (a coordinate "nan" or "inf") is not written: the save
// is refused with a message and the file is left as it was.
bool allWritable(const std::vector<const CPolygon*>& polygons, const char* method, const char* path)
{
    for (size_t i = 0; i < polygons.size(); ++i) {
        if (!polygons[i]->isWritable()) {
            showWarningMessage(
                "%s() has quit. Line %d has a coordinate that is not a finite number; %s is left as it "
                "was.",
                method, static_cast<int>(i), path);
            return false;
        }
    }
    return true;
}

}  // namespace

bool CMultiPolygon::savePolygons(const char* path) const
{
    if (!path)
        return false;
    size_t n = m_lines.size();
    if (m_showInputOnly && m_inputLineNum >= 0 && static_cast<size_t>(m_inputLineNum) < n)
        n = static_cast<size_t>(m_inputLineNum);
    std::vector<const CPolygon*> polygons(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(n));
    if (!allWritable(polygons, "CMultiPolygon::savePolygons", path))
        return false;
    return writeTextFileReplacing(path, setFileText(polygons));
}

bool CMultiPolygon::saveSimplifiedPolygons(const char* path) const
{
    if (!path)
        return false;
    std::vector<const CPolygon*> polygons;
    for (int i : m_topLevelLines)
        if (const CPolygon* p = getLine(i))  // an index the set no longer has is left out
            polygons.push_back(p);
    if (!allWritable(polygons, "CMultiPolygon::saveSimplifiedPolygons", path))
        return false;
    return writeTextFileReplacing(path, setFileText(polygons));
}

bool CMultiPolygon::loadPolygonsFile(const char* path, bool append)
{
    const char* method = "CMultiPolygon::loadPolygonsFile";
    if (!path)
        return false;
    PolygonTextReader reader;
    if (!reader.openFile(path)) {
        PolygonTextReader::reportOpenFailure(method, path);
        return false;
    }
    // Lines read in place of the set's take its synthesis model with them.
    if (!append && hasSynthesis() && !synthesisMayBeReplaced(*this, "Load"))
        return false;
    return loadPolygons(reader, path, append);
}

bool CMultiPolygon::loadPolygonsText(const std::string& text, const char* name, bool append)
{
    PolygonTextReader reader;
    reader.setText(text, name ? name : "");
    return loadPolygons(reader, name ? name : "", append);
}

bool CMultiPolygon::loadPolygons(PolygonTextReader& reader, const char* path, bool append)
{
    const char* method = "CMultiPolygon::loadPolygonsFile";
    std::string line;
    int count = 0;
    if (!reader.readLine(line) || !reader.readLine(line)) {
        reader.fail("the file ends inside its header");
    } else if (!reader.readContentLine(line)) {
        reader.fail("the file ends before the polygon count");
    } else if (!platform::parseInt(line, count) || count < 0) {
        reader.fail("the polygon count is not a number of 0 or more");
    } else if (static_cast<size_t>(count) * 3 > reader.remainingLines()) {
        // Every record takes at least its three header lines.
        reader.fail(platform::formatString("%d polygons do not fit in the rest of the file", count));
    }
    // Each polygon is finished while it is fresh in the cache: view transform and index.
    const int base = append ? getLineNum() : 0;
    std::vector<std::unique_ptr<CPolygon>> read;
    int leftOut = 0;
    if (!reader.failed()) {
        read.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            auto p = std::make_unique<CPolygon>();
            if (!p->readText(reader))
                break;
            if (p->getVertexNum() < 2) {
                ++leftOut;  // a polygon of fewer than two vertices is dropped
                continue;
            }
            p->setViewTransform(m_scale, m_offsetX, m_offsetY);
            p->m_id = base + static_cast<int>(read.size());
            read.push_back(std::move(p));
        }
    }
    if (reader.failed()) {
        reader.report(method);
        return false;
    }

    m_fileName = getFileName(path);
    m_linesLeftOut = leftOut;
    const int lines = adoptReadLines(read, append);
    std::printf("____________________%d lines've been loaded for the PLY file.\n", lines);
    std::fflush(stdout);
    m_inputLineNum = lines;
    return true;
}

bool CMultiPolygon::loadArcFile(const char* path, bool append, int height)
{
    const char* method = "CMultiPolygon::loadArcFile";
    if (!path)
        return false;
    PolygonTextReader reader;
    if (!reader.openFile(path)) {
        PolygonTextReader::reportOpenFailure(method, path);
        return false;
    }
    // Lines read in place of the set's take its synthesis model with them.
    if (!append && hasSynthesis() && !synthesisMayBeReplaced(*this, "Load"))
        return false;
    return loadArc(reader, path, append, height);
}

bool CMultiPolygon::loadArcText(const std::string& text, const char* name, bool append, int height)
{
    PolygonTextReader reader;
    reader.setText(text, name ? name : "");
    return loadArc(reader, name ? name : "", append, height);
}

bool CMultiPolygon::loadArc(PolygonTextReader& reader, const char* path, bool append, int height)
{
    const char* method = "CMultiPolygon::loadArcFile";
    // Each polyline is finished at its end line, while it is fresh in the cache: view transform,
    // update and index. A polyline of fewer than two points is dropped.
    const int base = append ? getLineNum() : 0;
    std::vector<std::unique_ptr<CPolygon>> read;
    // At most one polyline per two lines (its header and its end): one allocation for the list.
    read.reserve(reader.remainingLines() / 2 + 1);
    // The points of the polyline being read; its vertices are made at its end line, in one array.
    std::vector<Point2D> points;
    int leftOut = 0;
    auto finish = [&](std::unique_ptr<CPolygon> p) {
        p->m_pts.reserve(points.size());
        for (const Point2D& v : points)
            p->m_pts.push_back(new Point2D(v));
        points.clear();
        if (p->getVertexNum() < 2) {
            ++leftOut;
            return;
        }
        p->m_scale = m_scale;
        p->m_offsetX = m_offsetX;
        p->m_offsetY = m_offsetY;
        p->update(true);
        p->m_id = base + static_cast<int>(read.size());
        read.push_back(std::move(p));
    };
    std::unique_ptr<CPolygon> current;
    std::string_view line;
    std::string number;
    while (reader.readLine(line)) {
        const std::string_view token = firstToken(line);
        if (token.empty())
            continue;
        if (!current) {
            if (token[0] == 'E')
                break;  // the end of the polylines
            current = std::make_unique<CPolygon>();
            continue;
        }
        if (token[0] == 'E') {
            finish(std::move(current));
            continue;
        }
        const size_t comma = line.find(',');
        double x = 0.0, y = 0.0;
        auto parse = [&number](std::string_view text, double& out) {
            number.assign(text.data(), text.size());
            return platform::parseDouble(number, out);
        };
        if (comma == std::string_view::npos || !parse(line.substr(0, comma), x) || !parse(line.substr(comma + 1), y)) {
            reader.fail("expected a point \"<x>,<y>\" of two finite numbers");
            break;
        }
        const double flipped = static_cast<double>(height) - y;
        if (!std::isfinite(flipped)) {
            reader.fail("the point is out of range");
            break;
        }
        // The polyline is brought up to date once, at its end line.
        points.emplace_back(x, flipped);
    }
    if (reader.failed()) {
        reader.report(method);
        return false;
    }
    // A file that ends inside a polyline keeps that polyline.
    if (current)
        finish(std::move(current));

    m_fileName = getFileName(path);
    m_linesLeftOut = leftOut;
    const int lines = adoptReadLines(read, append);
    std::printf("%d lines've been loaded from the ARC file.\n", lines);
    std::fflush(stdout);
    // The lines read are the input lines, as after a polygon set file.
    m_inputLineNum = lines;
    return true;
}

int CMultiPolygon::adoptReadLines(std::vector<std::unique_ptr<CPolygon>>& read, bool append)
{
    if (!append)
        reset();
    if (!read.empty())
        invalidateSearchTrees();  // the trees no longer match the lines
    const size_t before = m_lines.size();
    m_lines.reserve(before + read.size());
    for (auto& p : read)
        m_lines.push_back(p.release());
    read.clear();
    // The new lines carry their indices already; the lines the set had get theirs again.
    for (size_t i = 0; i < before; ++i)
        m_lines[i]->m_id = static_cast<int>(i);
    return getLineNum();
}
