#pragma once
// Screen shots of the 2D view as 24-bit BMP files: a 14-byte file header, a 40-byte information
// header and the rows bottom-up, three bytes per pixel (blue, green, red), each row padded with
// zero bytes to a multiple of 4.
#include <string>

class QImage;

// The whole file for a picture (its alpha is dropped).
std::string bitmapFileBytes(const QImage& picture);
// Writes the file through a temporary file in the same folder; false when it cannot be written.
bool writeBitmapFile(const std::string& path, const QImage& picture);
