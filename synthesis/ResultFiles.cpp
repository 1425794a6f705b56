// Result files: the synthesized shape (its regions, or every placed piece) and the raw pieces
// of the first cage, as polygon set files. The text is built first and replaces the file through
// a temporary file in its folder; a file that cannot be written is reported in an error box and
// any file already there is left as it was.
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
    return writeRecords("CMultiPolygon::writeResultPolygonsFile", path, records);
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
