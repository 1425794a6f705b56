#pragma once
// What the result file writer decides around the write: whether there is a result at all, and
// which polygons of the file cross or touch themselves or each other and which records the shape
// reader would refuse (the warning that goes with the file).
#include <string>
#include <vector>

class CMultiPolygon;
class CPolygon;

// Whether the set has a synthesis model in which no chain of pieces has been found: the result
// file is refused, and a caller that asks for a file name first can refuse before asking.
bool modelWithoutChain(CMultiPolygon& set);

// The error box text of that refusal by the step `step` (the writer's method, or the command that
// refuses before the writer is reached) for the file at `path`; with an empty path (no file
// chosen yet), "no file is written".
std::string modelWithoutChainText(const std::string& step, const std::string& path);

// A record of a result file: a line and the holes written inside its record after its own.
struct ResultRecord {
    const CPolygon* line = nullptr;
    std::vector<const CPolygon*> holes;
};

// The warning for a result file of these records at `path`; empty when it needs none. Decided on
// the records as the file holds them (its text read back with the shape reader's record parser,
// every number with the six decimals written), so that what the warning says is what opening the
// file finds. Crossings are counted as pairs of edges that meet ("record 1 (3 crossings)"): a
// polygon's own edges where the shape reader would refuse the polygon as a region
// (selfContactCount: crossings, touches, back-tracks along itself); an outline and a hole of its
// record at any common point; two holes of one record crossing or sharing a stretch; polygons of
// different records crossing. Open strokes are checked against themselves only. Then each record
// the shape reader would refuse as a shape to synthesize is named with the reader's reason
// (lineShapeDefect): "record 2 (hole 1 of line 2 lies outside its outline)".
std::string resultFileWarning(const char* path, const std::vector<ResultRecord>& records);

// The records of the file the set's synthesized result would be written as (by
// writeResultPolygonsFile, not in 3D) that the shape reader would refuse, named as the warning
// names them: "record 1 (hole 1 of line 1 crosses its outline at (120, 20))"; empty when it would
// take them all or there is no result to write. Asked before a file is chosen, so that a shape
// the program refuses need not replace a good file.
std::string resultRecordsRefused(CMultiPolygon& set);

// The crossings of the file the set's synthesized result would be written as, named as the
// warning names them: "some of its polygons cross each other: records 1 and 2 (2 crossings)";
// empty when none cross or there is no result to write.
std::string resultRecordsCrossing(CMultiPolygon& set);

// Writes the records as the result file `path` for the step `method` ("CMultiPolygon::...", named
// in the error boxes), then shows the warning of resultFileWarning when there is one. A record
// with a coordinate that is not a finite number, or a file that cannot be written, is reported in
// an error box and nothing is written (false).
bool writeResultRecords(const char* method, const char* path, const std::vector<ResultRecord>& records);
