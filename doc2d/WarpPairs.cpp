/*
 * Writes and reads the text form of warp point pairs. Reading fills local lists and hands them to
 * the caller only after both parts are read in full.
 */
#include "doc2d/WarpPairs.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

#include "support/Messages.h"

namespace {

// Reads up to `n` points, never more than the stream holds; false when it ends before.
bool readPoints(std::istream& in, unsigned long n, std::vector<QPoint>& points)
{
    points.clear();
    for (unsigned long i = 0; i < n; ++i) {
        int x = 0, y = 0;
        if (!(in >> x >> y))
            return false;
        points.emplace_back(x, y);
    }
    return true;
}

}  // namespace

void writeWarpPairs(std::ostream& out, const std::vector<QPoint>& sources, const std::vector<QPoint>& targets)
{
    // Only as many pairs as the shorter list holds are written, so both counts in the file are
    // equal.
    const size_t n = std::min(sources.size(), targets.size());
    out << "Warp Control Points Pairs\n";
    out << "Source " << n << "\n";
    for (size_t i = 0; i < n; ++i)
        out << sources[i].x() << " " << sources[i].y() << "\n";
    out << "Destination " << n << "\n";
    for (size_t i = 0; i < n; ++i)
        out << targets[i].x() << " " << targets[i].y() << "\n";
}

WarpPairsRead readWarpPairs(std::istream& in, std::vector<QPoint>& sources, std::vector<QPoint>& targets)
{
    std::string w1, w2, w3, w4, word;
    in >> w1 >> w2 >> w3 >> w4;
    // The header is read as four words and joined, so any whitespace between the words still
    // matches.
    if (w1 + w2 + w3 + w4 != "WarpControlPointsPairs")
        return WarpPairsRead::NotWarpFile;
    in >> word;
    if (word != "Source")
        return WarpPairsRead::NotWarpFile;
    auto truncated = [] {
        showErrorMessage("load warp control pair:the file ends before all its points are read.");
        return WarpPairsRead::Truncated;
    };
    unsigned long n = 0;
    std::vector<QPoint> src, dst;
    // A missing or unreadable count is treated like points that end early.
    if (!(in >> n) || !readPoints(in, n, src))
        return truncated();
    unsigned long m = 0;
    word.clear();
    in >> word;
    const bool counted = static_cast<bool>(in >> m);
    // The destination count must equal the source count read above.
    if (word != "Destination" || !counted || m != n) {
        showErrorMessage("load warp control pair:file type wrong when loading destination points.");
        // Only this failure empties the caller's lists; the other failures leave them as they
        // were.
        sources.clear();
        targets.clear();
        return WarpPairsRead::BadDestination;
    }
    if (!readPoints(in, n, dst))
        return truncated();
    sources = std::move(src);
    targets = std::move(dst);
    return WarpPairsRead::Loaded;
}
