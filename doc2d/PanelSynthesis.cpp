// The synthesis operations of the panel: the line set's cage drivers, deformation and result files.
#include "doc2d/PanelSynthesis.h"

#include "linedrawing/MultiPolygon.h"
#include "polygon/Polygon.h"
#include "synthesis/SynthesisCanvas.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

// Fills each driver with a lambda that forwards to the CMultiPolygon member of the same name,
// except clearSlotMaps, which calls the free function. Int modes become bools as mode != 0, so 1
// gives true.
SynthesisDrivers libraryDrivers()
{
    SynthesisDrivers d;
    d.synthesizeAllCages = [](CMultiPolygon& set, int mode) {
        set.synthesizeAllCages(mode != 0);
    };
    d.synthesizeSingleObjectAllCages = [](CMultiPolygon& set) {
        set.synthesizeSingleObjectAllCages();
    };
    d.synthesizeForTarget = [](CMultiPolygon& set, CPolygon* target, int mode) {
        // Without a target the guide curve set by "set" or "load" leads.
        if (target) {
            set.synthesizeForTarget(*target, mode != 0);
        } else {
            // The member takes a reference, so a null target becomes a default-constructed
            // CPolygon.
            const CPolygon none;
            set.synthesizeForTarget(none, mode != 0);
        }
    };
    d.synthesizeAllCagesAndDeform = [](CMultiPolygon& set) {
        set.synthesizeAllCagesAndDeform();
    };
    d.updateDeformation = [](CMultiPolygon& set) {
        set.updateDeformation();
    };
    d.bendResultAlongTarget = [](CMultiPolygon& set) {
        set.bendResultAlongTarget();
    };
    d.clearSlotMaps = [](CMultiPolygon& set) {
        ::clearSlotMaps(set);  // the selected cage's pins (every cage's when none is selected)
    };
    d.writeResultPolygonsFile = [](CMultiPolygon& set, const std::string& path, int mode) {
        return set.writeResultPolygonsFile(path.c_str(), mode != 0);
    };
    d.writePolygonsFile = [](CMultiPolygon& set, const std::string& path) {
        return set.writePolygonsFile(path.c_str());
    };
    return d;
}

}  // namespace

SynthesisDrivers& synthesisDrivers()
{
    // The table is built on the first call. Drivers replaced through this reference stay in force
    // for the process until resetSynthesisDrivers.
    static SynthesisDrivers drivers = libraryDrivers();
    return drivers;
}

void resetSynthesisDrivers()
{
    // Assigning a fresh table over the static replaces every installed spy.
    synthesisDrivers() = libraryDrivers();
}

std::vector<int> firstCagePath(CMultiPolygon& lines)
{
    // No synthesis or no cage gives an empty list. Otherwise cage 0's path is copied into ints,
    // which onNext compares before and after.
    if (!lines.hasSynthesis())
        return {};
    const SynthesisContext& c = lines.synthesis();
    if (c.m_cagePath.empty())
        return {};
    return std::vector<int>(c.m_cagePath[0].begin(), c.m_cagePath[0].end());
}
