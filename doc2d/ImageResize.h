#pragma once
// The image of a 2D window: the decoded pixels as 32-bit blue-green-red-alpha values in the
// image library's row order (bottom row first), a saliency map of the same size, the coarse grid
// of 15 x 20 cells laid over the image and the picked image points with their ".pip" files.
// The image library (FreeImage) decodes and encodes the files.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "doc2d/ViewImage.h"

class QPainter;
class QRect;
struct FIBITMAP;

// One cell of the grid: corners P0..P3 in image pixels (P0 top-left, P1 below it, P2 bottom-right,
// P3 right of P0), its edges, its grid-point indices and its position class in the grid.
class Quad {
public:
    struct Point {
        double x = 0.0;
        double y = 0.0;
    };
    // Position classes.
    enum Class {
        kLeftColumn = 0,
        kRightColumn = 1,
        kTopRow = 2,
        kBottomRow = 3,
        kInterior = 4,
        kTopLeft = 5,
        kBottomLeft = 6,
        kTopRight = 7,
        kBottomRight = 8
    };

    Quad() = default;
    Quad(const Point& p0, const Point& p1, const Point& p2, const Point& p3, int index,
         const std::array<int, 4>& cornerIndices, int cls);
    virtual ~Quad() = default;

    std::array<Point, 4> m_corners{};
    std::array<Point, 4> m_edges{};  // P1 - P0, P2 - P1, P3 - P2, P0 - P3
    int m_index = -1;
    std::array<int, 4> m_cornerIndices{{0, 0, 0, 0}};
    int m_class = kInterior;
    float m_size2 = 0.0f;  // sum of the squared edge lengths
    double m_weight = 1.0;
};

class Image_Resize : public CViewImage {
public:
    // A pixel as the buffer holds it: blue, green, red, alpha.
    using Pixel = std::array<std::uint8_t, 4>;

    Image_Resize();
    ~Image_Resize() override;
    Image_Resize(const Image_Resize&) = delete;
    Image_Resize& operator=(const Image_Resize&) = delete;

    // Decodes `path` (format from the contents, else from the name). On success the pixels, the
    // size and the grid are replaced; on failure (reported on the console) nothing changes.
    // `withResizingData` asks for the content-aware resizing buffers, which nothing fills.
    bool LoadFromFile(const char* path, bool withResizingData = false);
    // Red, green and blue of the pixel (x, y), y counted from the top; false outside the image.
    bool getPixelRGB(int x, int y, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
    // Writes the pixels to `path` in the format of its extension, at the bit depth of the loaded
    // file where that format can hold it. False (reported on the console) on failure.
    bool Save(const char* path);
    // Decodes a saliency image and rescales it (bilinear) to the image size.
    bool LoadSalienceMap(const char* path);
    // Draws the cells: left column red, right column green, top row blue, bottom row black (width
    // 2), the others grey (width 1). `painter` is in image pixel coordinates; `imageRect` is where
    // the image lies on the screen (unused: the caller sets the painter's transform).
    void drawGrid(QPainter& painter, const QRect& imageRect) const;
    // The ".pip" file of the picked points; an empty list is refused with a message.
    bool savePickedImagePoints(std::ostream& out) const;
    // Reads a ".pip" file; a refused file leaves the list as it was.
    bool LoadPickPointPairs(std::istream& in);

    // CViewImage
    int width() const override { return m_curWidth; }
    int height() const override { return m_curHeight; }
    bool getPixelRGB(int x, int y, int& r, int& g, int& b) const override;
    bool save(const std::string& path) override { return Save(path.c_str()); }
    QImage displayImage() const override;
    void drawOverlay(QPainter& painter, const QRect& imageRect) const override { drawGrid(painter, imageRect); }

    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_curWidth = 0;
    int m_curHeight = 0;
    std::vector<Pixel> m_pixels;
    std::vector<Pixel> m_saliency;
    const int m_gridCols = 15;
    const int m_gridRows = 20;
    const int m_gridPointCols = 16;
    const int m_gridPointRows = 21;
    const int m_quadCount = 300;
    const int m_gridPointCount = 336;
    std::vector<Quad> m_quads;
    std::vector<std::array<int, 2>> m_pickedPoints;

    // The loaded file's bit depth and whether it was grey, so that Save writes it back alike.
    int m_sourceBpp = 0;
    bool m_sourceGrey = false;

private:
    void buildGrid();

    FIBITMAP* m_pSource = nullptr;    // the decoded file
    FIBITMAP* m_pSaliency = nullptr;  // the decoded saliency file
};

// Makes sure the image library is ready (it is once per process).
void initImageLibrary();
