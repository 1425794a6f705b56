#pragma once
// The image a 2D view shows under its lines, as the view and the document's status texts see it.
#include <string>

#include <QImage>

class QPainter;
class QRect;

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
    // What is drawn over the image when the view shows its grid; `painter` is in image pixels,
    // `imageRect` is the image's place on the screen. Nothing by default.
    virtual void drawOverlay(QPainter&, const QRect&) const {}
};

// Loads an image file for a 2D document; null (the reason told in a message box) when the file
// is no image the image library reads.
CViewImage* loadViewImage(const std::string& path);
