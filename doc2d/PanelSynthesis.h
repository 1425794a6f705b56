#pragma once
// The synthesis operations the "Polygon and Region" panel runs, behind one table of function
// objects: the panel calls only these, so its re-run dispatch can be driven by a test spy and
// the drivers are wired in one place (PanelSynthesis.cpp).
#include <functional>
#include <string>
#include <vector>

class CMultiPolygon;
class CPolygon;

struct SynthesisDrivers {
    // Every cage (mode: 0 keep, 1 rebuild the tables).
    std::function<void(CMultiPolygon&, int mode)> synthesizeAllCages;
    // Every cage, synthesized until the result is one object.
    std::function<void(CMultiPolygon&)> synthesizeSingleObjectAllCages;
    // Against the target outline (null: the guide curve), or along the guide curve in onCurve mode.
    std::function<void(CMultiPolygon&, CPolygon* target, int mode)> synthesizeForTarget;
    std::function<void(CMultiPolygon&)> synthesizeAllCagesAndDeform;
    std::function<void(CMultiPolygon&)> updateDeformation;
    std::function<void(CMultiPolygon&)> bendResultAlongTarget;
    std::function<void(CMultiPolygon&)> clearSlotMaps;
    // The synthesized result as a polygon file (">>" of "Record Results", "output").
    std::function<bool(CMultiPolygon&, const std::string& path, int mode)> writeResultPolygonsFile;
    // The raw pieces as a polygon file ("dump raw piece").
    std::function<bool(CMultiPolygon&, const std::string& path)> writePolygonsFile;
};

// The drivers in force; they start as the line set's own operations.
SynthesisDrivers& synthesisDrivers();
// Puts the library's drivers back (tests that installed spies call it).
void resetSynthesisDrivers();

// The chosen piece indices of cage 0; empty when there is no cage.
std::vector<int> firstCagePath(CMultiPolygon& lines);
