#include "doc2d/ViewImage.h"

#include "app/support/Messages.h"

CViewImage* loadViewImage(const std::string& path)
{
    showWarningMessage(
        "Cannot open %s: images cannot be shown in 2D windows yet (polygon files are .sply, "
        "polylines .arc).",
        path.c_str());
    return nullptr;
}
