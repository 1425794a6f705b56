// Result files: the synthesized shape (its regions, or every placed piece) and the raw pieces
// of the first cage, as polygon set files. The text is built first and replaces the file through
// a temporary file in its folder; a file that cannot be written is reported in an error box and
// any file already there is left as it was. A set without a synthesized chain writes no result,
// and a result whose records cross themselves or each other is written with a warning that says
// which.
#include <algorithm>
#include <string>
#include <vector>

#include "support/Messages.h"
#include "platform/core/Text.h"
#include "polygon/PolygonText.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

const char* const kResultHeader = "# PLY -- polygons file\n# synthesis result\n\n";

std::string countLine(size_t n)
{
    return platform::formatClassic("%d\n", static_cast<int>(n));
}

// The records a piece writes (lone regions, then each section's sub-lines and holes): one per
// drawable.
void appendPieceRecords(std::vector<const CPolygon*>& out, const CPiece& p)
{
    for (const CPolygon* r : p.m_loneRegions)
        out.push_back(r);
    for (const CPieceSection& s : p.m_sections) {
        for (const CPolygon* line : s.orderedSubLines())
            out.push_back(line);
        for (const CPolygon* h : s.m_outlineHoles)
            out.push_back(h);
    }
}

void appendOutlineRecords(std::vector<const CPolygon*>& out, const CPiece& p)
{
    for (const CPolygon* o : p.m_outlines)
        out.push_back(o);
}

bool writeRecords(const char* method, const char* path, const std::vector<const CPolygon*>& records)
{
    for (const CPolygon* p : records)
        if (!p->isWritable()) {
            showErrorMessage(
                "%s() has quit. A result polygon has a coordinate that is not a finite number; %s "
                "is not written.",
                method, path);
            return false;
        }
    std::string text = kResultHeader;
    text += countLine(records.size());
    for (const CPolygon* p : records)
        text += p->recordText();
    if (!writeTextFileReplacing(path, text)) {
        showErrorMessage("Cannot open file: %s!", path);
        return false;
    }
    return true;
}

// Twice the signed area of the triangle (a, b, c).
double turn(const Point2D& a, const Point2D& b, const Point2D& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether the segments ab and cd cross at one point inside both (touching does not count).
bool segmentsCross(const Point2D& a, const Point2D& b, const Point2D& c, const Point2D& d)
{
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
        return false;
    const double d1 = turn(a, b, c), d2 = turn(a, b, d), d3 = turn(c, d, a), d4 = turn(c, d, b);
    return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

// The pairs of edges of the polygon that cross each other.
int selfCrossingCount(const CPolygon& p)
{
    const auto& v = p.vertices();
    const size_t n = v.size();
    if (n < 4)
        return 0;
    const size_t edges = p.closed() ? n : n - 1;
    int count = 0;
    for (size_t i = 0; i < edges; ++i)
        for (size_t j = i + 2; j < edges; ++j) {
            if (i == 0 && j == n - 1 && p.closed())
                continue;  // the closing edge meets the first one at vertex 0
            if (segmentsCross(*v[i], *v[(i + 1) % n], *v[j], *v[(j + 1) % n]))
                ++count;
        }
    return count;
}

// The records that cross themselves, as "record 1 (3 crossings), record 4 (1 crossing)"
// (numbered from 1 in file order); empty when none does.
std::string selfCrossingList(const std::vector<const CPolygon*>& records)
{
    std::string list;
    for (size_t k = 0; k < records.size(); ++k) {
        const int c = selfCrossingCount(*records[k]);
        if (c == 0)
            continue;
        if (!list.empty())
            list += ", ";
        list += platform::formatClassic("record %d (%d crossing%s)", static_cast<int>(k + 1), c, c == 1 ? "" : "s");
    }
    return list;
}

// The pairs of edges, one of each closed polygon, that cross each other.
int mutualCrossingCount(const CPolygon& a, const CPolygon& b)
{
    const auto& u = a.vertices();
    const auto& v = b.vertices();
    if (u.size() < 2 || v.size() < 2)
        return 0;
    auto box = [](const std::vector<Point2D*>& pts, Point2D& lo, Point2D& hi) {
        lo = hi = *pts.front();
        for (const Point2D* p : pts) {
            lo.x = std::min(lo.x, p->x);
            lo.y = std::min(lo.y, p->y);
            hi.x = std::max(hi.x, p->x);
            hi.y = std::max(hi.y, p->y);
        }
    };
    Point2D aLo, aHi, bLo, bHi;
    box(u, aLo, aHi);
    box(v, bLo, bHi);
    if (aHi.x < bLo.x || bHi.x < aLo.x || aHi.y < bLo.y || bHi.y < aLo.y)
        return 0;
    int count = 0;
    for (size_t i = 0; i < u.size(); ++i)
        for (size_t j = 0; j < v.size(); ++j)
            if (segmentsCross(*u[i], *u[(i + 1) % u.size()], *v[j], *v[(j + 1) % v.size()]))
                ++count;
    return count;
}

// The closed records that cross each other (an outline and a hole, two outlines), as
// "records 1 and 2 (4 crossings)"; empty when none do. Open strokes are left out: they may
// run across the outlines in the shape as drawn.
std::string mutualCrossingList(const std::vector<const CPolygon*>& records)
{
    std::string list;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i]->closed())
            continue;
        for (size_t j = i + 1; j < records.size(); ++j) {
            if (!records[j]->closed())
                continue;
            const int c = mutualCrossingCount(*records[i], *records[j]);
            if (c == 0)
                continue;
            if (!list.empty())
                list += ", ";
            list += platform::formatClassic("records %d and %d (%d crossing%s)", static_cast<int>(i + 1),
                                            static_cast<int>(j + 1), c, c == 1 ? "" : "s");
        }
    }
    return list;
}

// The warning for a result written with crossings; empty when there are none.
std::string crossingWarning(const char* path, const std::string& self, const std::string& mutual)
{
    if (self.empty() && mutual.empty())
        return std::string();
    std::string text = std::string(path) + " is written, but some of its polygons cross ";
    if (!self.empty())
        text += "themselves: " + self;
    if (!self.empty() && !mutual.empty())
        text += "; some cross ";
    if (!mutual.empty())
        text += "each other: " + mutual;
    return text + ".";
}

bool checkPath(const char* path)
{
    if (!path || !*path) {
        showErrorMessage("the file path name is empty : %s!", path ? path : "");
        return false;
    }
    return true;
}

}  // namespace

bool CMultiPolygon::writeResultPolygonsFile(const char* path, bool with3D)
{
    if (!checkPath(path))
        return false;
    SynthesisContext& S = synthesis();
    if (!S.m_Piece.empty() && !S.hasSynthesizedChain()) {
        showErrorMessage(
            "CMultiPolygon::writeResultPolygonsFile() has quit. There is no synthesized result: no chain of pieces "
            "has been found; %s is not written.",
            path);
        return false;
    }
    assembleResultPieces();
    std::vector<const CPolygon*> records;
    if (!g_savePieceByPiece) {
        if (g_onCurve && !g_notLoopy)
            regionizeLoop(with3D);
        else
            regionize(true, with3D);
        records.assign(S.m_Regions.begin(), S.m_Regions.end());
    } else {
        for (const CPiece& h : S.m_ResultHandle)
            appendPieceRecords(records, h);
        for (const auto& cage : S.m_ResultPiece)
            for (const CPiece& p : cage)
                appendPieceRecords(records, p);
    }
    const std::string crossing = crossingWarning(path, selfCrossingList(records), mutualCrossingList(records));
    if (!writeRecords("CMultiPolygon::writeResultPolygonsFile", path, records))
        return false;
    if (!crossing.empty())
        showWarningMessage("%s", crossing.c_str());
    return true;
}

bool CMultiPolygon::writePolygonsFile(const char* path)
{
    if (!checkPath(path))
        return false;
    SynthesisContext& S = synthesis();
    if (S.m_Handle.size() < 2 || S.m_Piece.empty()) {
        showErrorMessage(
            "CMultiPolygon::writePolygonsFile() has quit. There are no pieces: run Init synthesis "
            "first; %s is not written.",
            path);
        return false;
    }
    auto add = [&](std::vector<const CPolygon*>& out, const CPiece& p) {
        if (g_dumpByRegion)
            appendOutlineRecords(out, p);
        else
            appendPieceRecords(out, p);
    };
    // The records are taken with the pieces moved apart and written before they move back.
    std::vector<CPiece>& pieces = S.m_Piece[0];
    std::vector<const CPolygon*> records;
    add(records, S.m_Handle[0]);
    float offset = 5.0f;
    for (CPiece& p : pieces) {
        p.translate(offset, 0.0);
        offset += 5.0f;
    }
    const double last = 5.0 * static_cast<double>(pieces.size() + 1);
    S.m_Handle[1].translate(last, 0.0);
    for (const CPiece& p : pieces)
        add(records, p);
    add(records, S.m_Handle[1]);
    const bool ok = writeRecords("CMultiPolygon::writePolygonsFile", path, records);
    offset = 5.0f;
    for (CPiece& p : pieces) {
        p.translate(-offset, 0.0);
        offset += 5.0f;
    }
    S.m_Handle[1].translate(-last, 0.0);
    return ok;
}
