// The synthesis operations of the panel: the line set's cage drivers, deformation and result files.
#include "doc2d/PanelSynthesis.h"

#include "linedrawing/MultiPolygon.h"
#include "polygon/Polygon.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

CMultiPolygon* g_guideCurveInLines = nullptr;

void forgetStaleGuideCurve(CMultiPolygon& lines)
{
    if (!g_guideCurve || g_guideCurveInLines != &lines)
        return;
    for (CPolygon* line : lines.m_lines)
        if (line == g_guideCurve)
            return;
    g_guideCurve = nullptr;
    g_guideCurveSet = false;
    g_guideCurveInLines = nullptr;
}

namespace {

SynthesisDrivers libraryDrivers()
{
    SynthesisDrivers d;
    d.synthesizeAllCages = [](CMultiPolygon& set, int mode) {
        forgetStaleGuideCurve(set);
        set.synthesizeAllCages(mode != 0);
    };
    d.synthesizeSingleObjectAllCages = [](CMultiPolygon& set) {
        forgetStaleGuideCurve(set);
        set.synthesizeSingleObjectAllCages();
    };
    d.synthesizeForTarget = [](CMultiPolygon& set, CPolygon* target, int mode) {
        forgetStaleGuideCurve(set);
        // Without a target the guide curve set by "set" or "load" leads.
        if (target) {
            set.synthesizeForTarget(*target, mode != 0);
        } else {
            const CPolygon none;
            set.synthesizeForTarget(none, mode != 0);
        }
    };
    d.synthesizeAllCagesAndDeform = [](CMultiPolygon& set) {
        forgetStaleGuideCurve(set);
        set.synthesizeAllCagesAndDeform();
    };
    d.updateDeformation = [](CMultiPolygon& set) {
        forgetStaleGuideCurve(set);
        set.updateDeformation();
    };
    d.bendResultAlongTarget = [](CMultiPolygon& set) {
        forgetStaleGuideCurve(set);
        set.bendResultAlongTarget();
    };
    d.clearSlotMaps = [](CMultiPolygon& set) {
        if (set.hasSynthesis())
            for (auto& slots : set.synthesis().m_placeSlots)
                slots.clear();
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
    static SynthesisDrivers drivers = libraryDrivers();
    return drivers;
}

void resetSynthesisDrivers()
{
    synthesisDrivers() = libraryDrivers();
}

bool hasSynthesisModel(CMultiPolygon& lines)
{
    return lines.hasSynthesis() && !lines.synthesis().m_Piece.empty();
}

std::vector<int> firstCagePath(CMultiPolygon& lines)
{
    if (!lines.hasSynthesis())
        return {};
    const SynthesisContext& c = lines.synthesis();
    if (c.m_cagePath.empty())
        return {};
    return std::vector<int>(c.m_cagePath[0].begin(), c.m_cagePath[0].end());
}
