#pragma once
// Warp control-point pairs (".wcp" files): source and destination points in view client pixels,
// the same number of each.
#include <iosfwd>
#include <vector>

#include <QPoint>

// "Warp Control Points Pairs", "Source n", n lines "x y", "Destination n", n lines "x y".
void writeWarpPairs(std::ostream& out, const std::vector<QPoint>& sources, const std::vector<QPoint>& targets);

enum class WarpPairsRead {
    Loaded,          // both lists replaced
    NotWarpFile,     // wrong header or "Source" keyword: nothing changed, nothing said
    BadDestination,  // no "Destination" part of the same count: both lists emptied, error box shown
    Truncated,       // the file ends before its points: nothing changed, error box shown
};
WarpPairsRead readWarpPairs(std::istream& in, std::vector<QPoint>& sources, std::vector<QPoint>& targets);
