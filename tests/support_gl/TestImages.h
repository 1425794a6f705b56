#pragma once
// Writes small image fixtures with FreeImage.
#include <array>
#include <string>
#include <vector>

namespace qmtest {

using Rgb = std::array<unsigned char, 3>;

// Writes a 24-bit image; pixels are given row by row from the top row of the image. The format
// follows the extension (".bmp", ".png").
bool writeRgbImage(const std::string& path, int width, int height, const std::vector<Rgb>& topDownPixels);

// The colour of glyph cell i in the test font image.
Rgb fontCellColor(int cell);
// Writes "<folder>/data/font.bmp": a 256 x 256 grid of 16 x 16 cells, each of one colour.
bool writeCellFont(const std::string& folder);

}  // namespace qmtest
