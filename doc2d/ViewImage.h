#pragma once
// The image a 2D view shows under its lines, as the view and the document's status texts see it.
#include <string>

#include <QImage>

class CViewImage {
public:
    virtual ~CViewImage() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Colour of the pixel (x, y), y counted from the top; false outside the image.
    virtual bool getPixelRGB(int x, int y, int& r, int& g, int& b) const = 0;
    // Writes the image to `path` in the format of its extension; false (reported) on failure.
    virtual bool save(const std::string& path) = 0;
    // The picture as it is drawn (32 bits, top row first).
    virtual QImage displayImage() const = 0;
};

// Loads an image file for a 2D document. Images are not shown in 2D windows yet: this reports
// that the file cannot be opened and returns null.
CViewImage* loadViewImage(const std::string& path);
