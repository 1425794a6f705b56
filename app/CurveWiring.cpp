#include "app/CurveWiring.h"

#include <algorithm>

#include "app/MoskFal.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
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
}
