/*
 * Loads an image file into an Image_Resize; on success the caller owns the returned object, on
 * failure it gets null.
 */
#include "doc2d/ViewImage.h"

#include <memory>

#include "support/Messages.h"
#include "doc2d/ImageResize.h"

CViewImage* loadViewImage(const std::string& path)
{
    auto image = std::make_unique<Image_Resize>();
    if (!image->LoadFromFile(path.c_str(), false)) {
        showWarningMessage("Cannot open %s: it is no image the image library reads.", path.c_str());
        return nullptr;
    }
    return image.release();
}
