// The synthesis operations of the panel. The cage drivers, the deformation and the result writer
// are not in the synthesis library yet: until they are, the entries do nothing (the writers say
// so), and the panel's controls still set every option.
#include "doc2d/PanelSynthesis.h"

#include "app/support/Messages.h"
#include "linedrawing/MultiPolygon.h"
#include "synthesis/SynthesisContext.h"

CMultiPolygon* g_guideCurveInLines = nullptr;

namespace {

SynthesisDrivers libraryDrivers()
{
    SynthesisDrivers d;
    d.synthesizeAllCages = [](CMultiPolygon&, int) {};
    d.synthesizeSingleObjectAllCages = [](CMultiPolygon&) {};
    d.synthesizeForTarget = [](CMultiPolygon&, CPolygon*, int) {};
    d.synthesizeAllCagesAndDeform = [](CMultiPolygon&) {};
    d.updateDeformation = [](CMultiPolygon&) {};
    d.bendResultAlongTarget = [](CMultiPolygon&) {};
    d.clearSlotMaps = [](CMultiPolygon&) {};
    d.writeResultPolygonsFile = [](CMultiPolygon&, const std::string&, int) {
        showWarningMessage("The synthesis result cannot be written yet: this build has no result writer.");
        return false;
    };
    d.writePolygonsFile = [](CMultiPolygon&, const std::string&) {
        showWarningMessage("The raw pieces cannot be written yet: this build has no result writer.");
        return false;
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
