// Result files: the synthesized shape (its regions, or every placed piece) and the raw pieces
// of the first cage, as polygon set files. By region, each outline is written with the holes it
// holds inside its own record, as a shape is drawn, so that the file opens as the shape shown.
// The text is built first and replaces the file through a temporary file in its folder; a file
// that cannot be written is reported in an error box and any file already there is left as it
// was. A set without a synthesized chain writes no result, nor does a chain whose pieces make no
// region. A result is checked as its text reads back: records that cross themselves or each
// other, and records the shape reader would refuse, are named in a warning after the write; the
// refused records can also be named before a file is chosen (resultRecordsRefused).
#include "synthesis/ResultFiles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "linedrawing/ShapeDefects.h"
#include "platform/core/Text.h"
#include "polygon/EdgeContacts.h"
#include "polygon/PolygonText.h"
#include "support/Messages.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

const char* const kResultHeader = "# PLY -- polygons file\n# synthesis result\n\n";

std::string countLine(size_t n)
{
    return platform::formatClassic("%d\n", static_cast<int>(n));
}

using FileRecord = ResultRecord;

// A polygon of a result file: the line of record `record` (numbered from 1), or its hole `hole`
// (numbered from 1 among all the record's holes).
struct FilePolygon {
    const CPolygon* polygon;
    int record;
    int hole;  // 0 for the record's line
    // "record 2", "record 1 hole 3"
    std::string name() const
    {
        return hole ? platform::formatClassic("record %d hole %d", record, hole)
                    : platform::formatClassic("record %d", record);
    }
};

// The records a piece writes (lone regions, then each section's sub-lines and holes): one per
// drawable.
void appendPieceRecords(std::vector<FileRecord>& out, const CPiece& p)
{
    for (const CPolygon* r : p.m_loneRegions)
        out.push_back({r, {}});
    for (const CPieceSection& s : p.m_sections) {
        for (const CPolygon* line : s.orderedSubLines())
            out.push_back({line, {}});
        for (const CPolygon* h : s.m_outlineHoles)
            out.push_back({h, {}});
    }
}

void appendOutlineRecords(std::vector<FileRecord>& out, const CPiece& p)
{
    for (const CPolygon* o : p.m_outlines)
        out.push_back({o, {}});
}

// The box of a polygon's vertices (at least one).
struct VertexBox {
    double lox, loy, hix, hiy;
    bool meets(const VertexBox& o) const { return !(hix < o.lox || o.hix < lox || hiy < o.loy || o.hiy < loy); }
};

VertexBox boxOf(const CPolygon& p)
{
    const Point2D& first = *p.vertices().front();
    VertexBox b{first.x, first.y, first.x, first.y};
    for (const Point2D* v : p.vertices()) {
        b.lox = std::min(b.lox, v->x);
        b.loy = std::min(b.loy, v->y);
        b.hix = std::max(b.hix, v->x);
        b.hiy = std::max(b.hiy, v->y);
    }
    return b;
}

double ringArea(const CPolygon& ring)
{
    return std::fabs(signedRingArea(ring.vertices()));
}

bool hasHoles(const CPolygon& p)
{
    return std::any_of(p.m_holes.begin(), p.m_holes.end(), [](const auto& h) { return h != nullptr; });
}

// Whether most vertices of `inner` lie in the region of `outer` (a vertex on a shared point or
// a fold does not decide it).
bool holds(const CPolygon& outer, const CPolygon& inner)
{
    const auto& v = inner.vertices();
    size_t in = 0;
    for (size_t k = 0; k < v.size(); ++k) {
        if (pointInRing(outer.vertices(), *v[k]))
            ++in;
        if (2 * in > v.size() || 2 * (in + v.size() - k - 1) <= v.size())
            break;
    }
    return 2 * in > v.size();
}

// Whether `inner` lies in the region of `outer` and not in one of its holes: an island in a hole
// of a region with holes of its own is not held by it.
bool holdsInItsRegion(const CPolygon& outer, const CPolygon& inner)
{
    if (!holds(outer, inner))
        return false;
    return std::none_of(outer.m_holes.begin(), outer.m_holes.end(), [&inner](const auto& h) {
        return h && h->getVertexNum() >= 3 && holds(*h, inner);
    });
}

// The regions of the result as file records: a closed region held by an odd number of others
// is a hole of the smallest one that holds it, written in that region's record; the rest (outer
// outlines, islands inside holes, open strokes) are records of their own, in region order.
std::vector<FileRecord> regionRecords(const std::vector<CPolygon*>& regions)
{
    const size_t n = regions.size();
    struct Ring {
        bool closed = false;
        double area = 0.0;
        VertexBox box{};
    };
    std::vector<Ring> ring(n);
    for (size_t i = 0; i < n; ++i) {
        const CPolygon& r = *regions[i];
        if (r.closed() && r.getVertexNum() >= 3)
            ring[i] = {true, ringArea(r), boxOf(r)};
    }
    std::vector<int> depth(n, 0), holder(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (!ring[i].closed)
            continue;
        for (size_t j = 0; j < n; ++j) {
            const Ring& o = ring[j];
            if (j == i || !o.closed || !(o.area > ring[i].area) || !o.box.meets(ring[i].box) ||
                !holdsInItsRegion(*regions[j], *regions[i]))
                continue;
            ++depth[i];
            if (holder[i] < 0 || o.area < ring[static_cast<size_t>(holder[i])].area)
                holder[i] = static_cast<int>(j);
        }
    }
    std::vector<FileRecord> records;
    std::vector<int> recordOf(n, -1);
    // A region with holes of its own is an outline, never a hole of another: a record's header
    // counts the hole records that follow it, none of which holds records of its own.
    auto isHole = [&](size_t i) {
        return depth[i] % 2 == 1 && holder[i] >= 0 && depth[static_cast<size_t>(holder[i])] == depth[i] - 1 &&
               !hasHoles(*regions[i]);
    };
    for (size_t i = 0; i < n; ++i)
        if (!isHole(i)) {
            recordOf[i] = static_cast<int>(records.size());
            records.push_back({regions[i], {}});
        }
    for (size_t i = 0; i < n; ++i)
        if (isHole(i))
            records[static_cast<size_t>(recordOf[static_cast<size_t>(holder[i])])].holes.push_back(regions[i]);
    return records;
}

// Every polygon the records write that a warning may name: each record's line, then the holes
// added to it (numbered after the line's own holes).
std::vector<FilePolygon> filePolygons(const std::vector<FileRecord>& records)
{
    std::vector<FilePolygon> out;
    for (size_t k = 0; k < records.size(); ++k) {
        const FileRecord& r = records[k];
        const int record = static_cast<int>(k + 1);
        out.push_back({r.line, record, 0});
        int hole = 0;
        for (const auto& h : r.line->m_holes)
            if (h)
                ++hole;
        for (const CPolygon* h : r.holes)
            out.push_back({h, record, ++hole});
    }
    return out;
}

// The text of a result file of the records.
std::string resultFileText(const std::vector<FileRecord>& records)
{
    std::string text = kResultHeader;
    text += countLine(records.size());
    for (const FileRecord& r : records) {
        // A hole taken from the regions is written clockwise, as holes are: a region traced the
        // other way round is turned, so that the record reads back as its outline's hole.
        std::vector<std::unique_ptr<CPolygon>> turned;
        std::vector<const CPolygon*> holes;
        for (const CPolygon* h : r.holes) {
            if (h->closed() && h->getVertexNum() >= 3 && signedRingArea(h->vertices()) > 0.0) {
                turned.push_back(h->clone(false));
                turned.back()->reverse();
                holes.push_back(turned.back().get());
            } else {
                holes.push_back(h);
            }
        }
        text += r.line->recordText(holes);
    }
    return text;
}

bool writeResultText(const char* method, const char* path, const std::vector<FileRecord>& records,
                     const std::string& text)
{
    for (const FilePolygon& p : filePolygons(records))
        if (!p.polygon->isWritable()) {
            showErrorMessage(
                "%s() has quit. A result polygon has a coordinate that is not a finite number; %s "
                "is not written.",
                method, path);
            return false;
        }
    if (!writeTextFileReplacing(path, text)) {
        showErrorMessage("Cannot open file: %s!", path);
        return false;
    }
    return true;
}

// The contacts of the polygons of a file, counted in pairs of edges: each polygon's own, and
// those between two closed polygons.
struct ContactCounts {
    std::vector<long long> self;
    std::map<std::pair<size_t, size_t>, long long> mutual;
};

// Whether a meeting of closed polygons a and b is one the warning names: a crossing; within one
// record also any common point of the outline and a hole (the hole would be refused), and a
// stretch that two holes share (they may meet at a point).
bool countsBetween(const FilePolygon& a, const FilePolygon& b, EdgeContact how)
{
    if (how == EdgeContact::Cross)
        return true;
    if (a.record != b.record)
        return false;
    return a.hole == 0 || b.hole == 0 || how == EdgeContact::Overlap;
}

ContactCounts contactCounts(const std::vector<FilePolygon>& polygons)
{
    std::vector<ContactPath> paths;
    paths.reserve(polygons.size());
    for (const FilePolygon& p : polygons)
        paths.push_back({&p.polygon->vertices(), p.polygon->closed()});
    ContactCounts counts;
    for (const FilePolygon& p : polygons)
        counts.self.push_back(selfContactCount(p.polygon->vertices(), p.polygon->closed()));
    forEachEdgeContact(paths, [&](int first, int second, EdgeContact how) {
        const auto a = static_cast<size_t>(first), b = static_cast<size_t>(second);
        if (a == b)
            return;
        // Open strokes may run across the outlines in the shape as drawn.
        if (polygons[a].polygon->closed() && polygons[b].polygon->closed() &&
            countsBetween(polygons[a], polygons[b], how))
            ++counts.mutual[{a, b}];
    });
    return counts;
}

std::string crossings(long long c)
{
    return platform::formatClassic(" (%lld crossing%s)", c, c == 1 ? "" : "s");
}

// The polygons that cross or touch themselves, as "record 1 (3 crossings), record 2 hole 1
// (1 crossing)" (records numbered from 1 in file order); empty when none does.
std::string selfCrossingList(const std::vector<FilePolygon>& polygons, const ContactCounts& counts)
{
    std::string list;
    for (size_t k = 0; k < polygons.size(); ++k) {
        if (counts.self[k] == 0)
            continue;
        if (!list.empty())
            list += ", ";
        list += polygons[k].name() + crossings(counts.self[k]);
    }
    return list;
}

// The closed polygons that cross each other (an outline and a hole, two outlines), as
// "records 1 and 2 (4 crossings), record 1 and record 1 hole 2 (2 crossings)", in file order;
// empty when none do.
std::string mutualCrossingList(const std::vector<FilePolygon>& polygons, const ContactCounts& counts)
{
    std::string list;
    for (const auto& [pair, c] : counts.mutual) {
        const FilePolygon& a = polygons[pair.first];
        const FilePolygon& b = polygons[pair.second];
        if (!list.empty())
            list += ", ";
        list += a.hole == 0 && b.hole == 0 ? platform::formatClassic("records %d and %d", a.record, b.record)
                                           : a.name() + " and " + b.name();
        list += crossings(c);
    }
    return list;
}

// The records of a result file as the shape reader finds them in its text: each read back with
// the reader's own record parser, so that every number is the one the file holds. Null for a
// record that cannot be read back.
std::vector<std::unique_ptr<CPolygon>> recordsAsRead(const std::string& text, const char* path)
{
    PolygonTextReader reader;
    reader.setText(text, path);
    std::string line;
    int count = 0;
    std::vector<std::unique_ptr<CPolygon>> read;
    if (!reader.readLine(line) || !reader.readLine(line) || !reader.readContentLine(line) ||
        !platform::parseInt(line, count))
        return read;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<CPolygon>();
        read.push_back(p->readText(reader) ? std::move(p) : nullptr);
        if (reader.failed())
            break;
    }
    return read;
}

// Why the shape reader would refuse each record (as a shape "Init synthesis" takes), in the
// reader's own words, as "record 1 (the outline of line 1 crosses or touches itself at (10, 6))";
// empty when it takes them all. The reader leaves out a line of fewer than two vertices, and
// numbers the lines it keeps.
std::string refusedRecordList(const std::vector<std::unique_ptr<CPolygon>>& read, size_t records)
{
    std::string list;
    int lineNumber = 0;
    for (size_t k = 0; k < records; ++k) {
        std::string why;
        if (k >= read.size() || !read[k])
            why = "it cannot be read back";
        else if (read[k]->getVertexNum() >= 2)
            why = lineShapeDefect(*read[k], ++lineNumber);
        if (why.empty())
            continue;
        if (!list.empty())
            list += ", ";
        list += platform::formatClassic("record %d (", static_cast<int>(k + 1)) + why + ")";
    }
    return list;
}

// "some of its polygons cross themselves: record 1 (3 crossings); some cross each other: records 1
// and 2 (2 crossings)"; empty when none do.
std::string crossingText(const std::string& self, const std::string& mutual)
{
    if (self.empty() && mutual.empty())
        return std::string();
    std::string text = "some of its polygons cross ";
    if (!self.empty())
        text += "themselves: " + self;
    if (!self.empty() && !mutual.empty())
        text += "; some cross ";
    if (!mutual.empty())
        text += "each other: " + mutual;
    return text;
}

// The warning for a result written with crossings or with records the reader refuses; empty when
// there are none.
std::string resultWarning(const char* path, const std::string& crossing, const std::string& refused)
{
    if (crossing.empty() && refused.empty())
        return std::string();
    std::string text = std::string(path) + " is written, but ";
    if (!crossing.empty()) {
        text += crossing;
        if (refused.empty())
            return text + ".";
        text += ". Opened again, it ";
    } else {
        text += "opened again it ";
    }
    return text + "is a shape that \"Init synthesis\" refuses: " + refused + ".";
}

// The crossings of the records read back, each record's holes counted after its line, as
// crossingText says them.
std::string crossingsAsRead(std::vector<std::unique_ptr<CPolygon>>& read)
{
    std::vector<PolygonPtr> holes;
    std::vector<FileRecord> written;
    for (const auto& p : read) {
        if (!p)
            continue;
        written.push_back({p.get(), {}});
        for (PolygonPtr& h : p->m_holes)
            if (h) {
                written.back().holes.push_back(h.get());
                holes.push_back(std::move(h));
            }
        p->m_holes.clear();
    }
    const std::vector<FilePolygon> polygons = filePolygons(written);
    const ContactCounts counts = contactCounts(polygons);
    return crossingText(selfCrossingList(polygons, counts), mutualCrossingList(polygons, counts));
}

// The warning for the result file of the records at `path` whose text is `text`, decided on the
// records as the file holds them.
std::string resultFileWarning(const char* path, const std::vector<FileRecord>& records, const std::string& text)
{
    std::vector<std::unique_ptr<CPolygon>> read = recordsAsRead(text, path);
    const std::string refused = refusedRecordList(read, records.size());
    return resultWarning(path, crossingsAsRead(read), refused);
}

// The records the set's result is written as: the result assembled, then its regions (each outline
// with the holes it holds) or, with "save pieceBypiece", every placed piece's drawables.
std::vector<FileRecord> resultRecordsOf(CMultiPolygon& set, bool with3D)
{
    SynthesisContext& S = set.synthesis();
    set.assembleResultPieces();
    std::vector<FileRecord> records;
    if (!g_savePieceByPiece) {
        if (g_onCurve && !g_notLoopy)
            set.regionizeLoop(with3D);
        else
            set.regionize(true, with3D);
        records = regionRecords(S.m_Regions);
    } else {
        for (const CPiece& h : S.m_ResultHandle)
            appendPieceRecords(records, h);
        for (const auto& cage : S.m_ResultPiece)
            for (const CPiece& p : cage)
                appendPieceRecords(records, p);
    }
    return records;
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

bool modelWithoutChain(CMultiPolygon& set)
{
    return hasSynthesisModel(set) && !set.synthesis().hasSynthesizedChain();
}

std::string modelWithoutChainText(const std::string& step, const std::string& path)
{
    return step + " has quit. There is no synthesized result: no chain of pieces has been found; " +
           (path.empty() ? std::string("no file is written.") : path + " is not written.");
}

std::string resultFileWarning(const char* path, const std::vector<ResultRecord>& records)
{
    return resultFileWarning(path, records, resultFileText(records));
}

std::string resultRecordsRefused(CMultiPolygon& set)
{
    if (!hasSynthesisModel(set) || modelWithoutChain(set))
        return std::string();
    const std::vector<FileRecord> records = resultRecordsOf(set, false);
    return refusedRecordList(recordsAsRead(resultFileText(records), ""), records.size());
}

std::string resultRecordsCrossing(CMultiPolygon& set)
{
    if (!hasSynthesisModel(set) || modelWithoutChain(set))
        return std::string();
    std::vector<std::unique_ptr<CPolygon>> read = recordsAsRead(resultFileText(resultRecordsOf(set, false)), "");
    return crossingsAsRead(read);
}

bool writeResultRecords(const char* method, const char* path, const std::vector<ResultRecord>& records)
{
    const std::string text = resultFileText(records);
    if (!writeResultText(method, path, records, text))
        return false;
    if (const std::string warning = resultFileWarning(path, records, text); !warning.empty())
        showWarningMessage("%s", warning.c_str());
    return true;
}

bool CMultiPolygon::writeResultPolygonsFile(const char* path, bool with3D)
{
    if (!checkPath(path))
        return false;
    if (modelWithoutChain(*this)) {
        showErrorMessage("%s", modelWithoutChainText("CMultiPolygon::writeResultPolygonsFile()", path).c_str());
        return false;
    }
    std::vector<FileRecord> records = resultRecordsOf(*this, with3D);
    // A chain whose pieces make no region would write a file of no records, read back as an
    // empty shape: that is no result.
    if (records.empty() && synthesis().hasSynthesizedChain()) {
        showErrorMessage(
            "CMultiPolygon::writeResultPolygonsFile() has quit. The result is empty: the chain of pieces makes no "
            "region; %s is not written.",
            path);
        return false;
    }
    return writeResultRecords("CMultiPolygon::writeResultPolygonsFile", path, records);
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
    auto add = [&](std::vector<FileRecord>& out, const CPiece& p) {
        if (g_dumpByRegion)
            appendOutlineRecords(out, p);
        else
            appendPieceRecords(out, p);
    };
    // The records are taken with the pieces moved apart and written before they move back.
    std::vector<CPiece>& pieces = S.m_Piece[0];
    std::vector<FileRecord> records;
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
    const bool ok = writeResultText("CMultiPolygon::writePolygonsFile", path, records, resultFileText(records));
    offset = 5.0f;
    for (CPiece& p : pieces) {
        p.translate(-offset, 0.0);
        offset += 5.0f;
    }
    S.m_Handle[1].translate(-last, 0.0);
    return ok;
}
