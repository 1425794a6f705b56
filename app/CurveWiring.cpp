#include "app/CurveWiring.h"

#include <algorithm>

#include "app/MoskFal.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/PanelGlobals.h"
#include "doc2d/PolygonRegionDlg.h"
#include "mesh3d/ViewHooks.h"

namespace {

std::vector<platform::Document*> openLineSetDocuments()
{
    CMoskFalApp* app = theApp();
    if (!app || !app->template2D())
        return {};
    return app->template2D()->documents();
}

}  // namespace

void installCurveWiring()
{
    installCurveHooks();
    Mesh3DViewHooks& hooks = mesh3DViewHooks();
    hooks.lineSetDocuments = [] { return openLineSetDocuments(); };
    hooks.lineSetOf = [](platform::Document* doc) -> CMultiPolygon* {
        // The document is only followed once it is known to be open.
        const std::vector<platform::Document*> open = openLineSetDocuments();
        if (!doc || std::find(open.begin(), open.end(), doc) == open.end())
            return nullptr;
        auto* doc2d = dynamic_cast<CMosk_2Ddoc*>(doc);
        return doc2d ? doc2d->lines() : nullptr;
    };
    // The curve output triangulates with the "Polygon and Region" panel's area and switch.
    curveOutputSteps().triangulationSettings = [](double& maxArea, bool& constrained) {
        maxArea = g_triangleMaxArea;
        constrained = g_triangleConstrained;
    };
    // The options the "3d curve" dialog sets show in the "Polygon and Region" panels at once.
    curveOptionsChanged() = [] { CDLG_2DSpline_Setting::showOptionsInEveryPanel(); };
}
