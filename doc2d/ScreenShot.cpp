/*
 * Builds a 24-bit BMP file in memory from a QImage and writes it through the platform's replacing
 * file writer.
 */
#include "doc2d/ScreenShot.h"

#include <cstdint>

#include <QImage>

#include "platform/core/ReplacingFile.h"

namespace {

// Little-endian, low byte first, as BMP headers store their numbers.
void put16(std::string& out, std::uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string bitmapFileBytes(const QImage& picture)
{
    // RGB32 makes every scan line an array of QRgb values, whatever the source format was.
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const std::uint32_t width = static_cast<std::uint32_t>(img.width());
    const std::uint32_t height = static_cast<std::uint32_t>(img.height());
    // Row bytes are rounded up to a multiple of 4: width 3 gives 9 pixel bytes and a row of 12.
    const std::uint32_t rowSize = ((width * 24 + 31) / 32) * 4;
    const std::uint32_t imageSize = rowSize * height;
    std::string out;
    out.reserve(54 + imageSize);
    // File header.
    out += "BM";
    put32(out, 54 + imageSize);
    put16(out, 0);
    put16(out, 0);
    // The pixel data starts right after the 14-byte and 40-byte headers.
    put32(out, 54);
    // Information header: positive height (rows bottom-up), 1 plane, 24 bits, no compression,
    // image size 0, no resolution, no colour table.
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    // The last image row is written first, to match the positive height.
    for (int y = static_cast<int>(height) - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            out += static_cast<char>(qBlue(line[x]));
            out += static_cast<char>(qGreen(line[x]));
            out += static_cast<char>(qRed(line[x]));
        }
        // Zero bytes fill each row up to the row size computed above.
        out.append(rowSize - width * 3, '\0');
    }
    return out;
}

bool writeBitmapFile(const std::string& path, const QImage& picture)
{
    return platform::writeFileReplacing(path, bitmapFileBytes(picture));
}
