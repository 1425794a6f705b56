#pragma once
// What the result file writer decides before it writes: whether there is a result at all, and
// which polygons of the result cross or touch themselves or each other (the warning that goes
// with the file).
#include <string>
#include <vector>

class CMultiPolygon;
class CPolygon;

// Whether the set has a synthesis model in which no chain of pieces has been found: the result
// file is refused, and a caller that asks for a file name first can refuse before asking.
bool modelWithoutChain(CMultiPolygon& set);

// The error box text of that refusal for the file at `path`; with an empty path (no file chosen
// yet), "no file is written".
std::string modelWithoutChainText(const std::string& path);

// A record of a result file: a line and the holes written inside its record after its own.
struct ResultRecord {
    const CPolygon* line = nullptr;
    std::vector<const CPolygon*> holes;
};

// The warning for a result file of these records at `path`; empty when it needs none. Counted as
// pairs of edges that meet ("record 1 (3 crossings)"): a polygon's own edges where the shape
// reader would refuse the polygon as a region (selfContactCount: crossings, touches, back-tracks
// along itself); an outline and a hole written in its record at any common point; two holes of
// one record crossing or sharing a stretch; polygons of different records crossing. Open strokes
// are checked against themselves only.
std::string resultCrossingWarning(const char* path, const std::vector<ResultRecord>& records);
