/*
 * Writes image fixtures through FreeImage. writeCellFont fills a top-down 256 x 256 pixel grid,
 * giving each 16 x 16 block the colour from fontCellColor for its cell. It then passes the grid to
 * writeRgbImage, which flips the rows into FreeImage's bottom-up bitmap and saves it in the format
 * named by the file's extension.
 */
#include "tests/support_gl/TestImages.h"

#include <filesystem>

#include <FreeImage.h>

namespace qmtest {

bool writeRgbImage(const std::string& path, int width, int height, const std::vector<Rgb>& topDownPixels)
{
    FIBITMAP* dib = FreeImage_Allocate(width, height, 24);
    if (!dib)
        return false;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const Rgb& p = topDownPixels[static_cast<size_t>(row * width + x)];
            RGBQUAD q{};
            q.rgbRed = p[0];
            q.rgbGreen = p[1];
            q.rgbBlue = p[2];
            // FreeImage keeps scanline 0 at the bottom, so top-down row 0 goes to y = height - 1.
            FreeImage_SetPixelColor(dib, static_cast<unsigned>(x), static_cast<unsigned>(height - 1 - row), &q);
        }
    }
    // An extension FreeImage does not know gives false without writing; the bitmap is freed on
    // every path after allocation.
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(path.c_str());
    const bool ok = fif != FIF_UNKNOWN && FreeImage_Save(fif, dib, path.c_str(), 0);
    FreeImage_Unload(dib);
    return ok;
}

Rgb fontCellColor(int cell)
{
    // Red falls as green rises, so each of the 256 cells has its own colour: cell 0 is (255, 0,
    // 128), cell 255 is (0, 255, 128).
    return {static_cast<unsigned char>(255 - cell), static_cast<unsigned char>(cell), 128};
}

bool writeCellFont(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/data");
    std::vector<Rgb> pixels(256 * 256);
    for (int row = 0; row < 256; ++row)
        for (int x = 0; x < 256; ++x)
            pixels[static_cast<size_t>(row * 256 + x)] = fontCellColor((row / 16) * 16 + x / 16);
    return writeRgbImage(folder + "/data/font.bmp", 256, 256, pixels);
}

}  // namespace qmtest
