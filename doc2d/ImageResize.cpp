/*
 * Loads an image into a bottom-up buffer of 32-bit blue-green-red-alpha pixels, lays a grid of
 * quads over it, and writes it back to a file at the depth it came with. LoadFromFile decodes
 * through the image library, keeps the decoded bitmap in m_pSource, records its depth and greyness
 * for Save, and rebuilds the grid. getPixelRGB, displayImage and Save all read that one buffer,
 * flipping rows where they need top-down order. A saliency map is rescaled to the loaded image's
 * size, so it is refused while the image has no size. Picked image points go out in a small text
 * format that LoadPickPointPairs reads back.
 */
#include "doc2d/ImageResize.h"

#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

#include <FreeImage.h>
#include <QPainter>
#include <QPen>
#include <QRect>

#include "support/Messages.h"
#include "support/Paths.h"
#include "platform/core/ReplacingFile.h"

namespace {

// Owns a bitmap of the image library.
struct Dib {
    // The owned bitmap, unloaded when the Dib goes unless release took it first; copies are
    // deleted so no bitmap is unloaded twice.
    FIBITMAP* p = nullptr;
    explicit Dib(FIBITMAP* dib = nullptr) : p(dib) {}
    ~Dib()
    {
        if (p)
            FreeImage_Unload(p);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;
    // Hands the bitmap to the caller, who must unload it; the Dib then frees nothing.
    FIBITMAP* release()
    {
        FIBITMAP* d = p;
        p = nullptr;
        return d;
    }
};

// Decodes `path`: the format from the contents, else from the name.
FIBITMAP* decode(const char* path)
{
    initImageLibrary();
    // The signature in the file's contents wins; the name's extension is only the fallback, so a
    // misnamed file still decodes.
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path, 0);
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(path);
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
        return nullptr;
    FIBITMAP* dib = FreeImage_Load(fif, path, 0);
    // A bitmap with no width or height counts as a failed decode, so callers never see an empty
    // image.
    if (dib && (FreeImage_GetWidth(dib) == 0 || FreeImage_GetHeight(dib) == 0)) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    return dib;
}

// A 32-bit copy of a decoded image (null when the library cannot convert it).
FIBITMAP* to32Bits(FIBITMAP* dib)
{
    // Standard bitmaps convert directly; any other image type (16-bit or floating-point samples)
    // is first scaled to a standard bitmap, which the Dib frees once the 32-bit copy exists.
    if (FreeImage_GetImageType(dib) == FIT_BITMAP)
        return FreeImage_ConvertTo32Bits(dib);
    Dib standard(FreeImage_ConvertToStandardType(dib, TRUE));
    return standard.p ? FreeImage_ConvertTo32Bits(standard.p) : nullptr;
}

// Copies a 32-bit bitmap scan line by scan line (bottom row first), four bytes per pixel.
std::vector<Image_Resize::Pixel> pixelsOf(FIBITMAP* dib32)
{
    const unsigned w = FreeImage_GetWidth(dib32);
    const unsigned h = FreeImage_GetHeight(dib32);
    std::vector<Image_Resize::Pixel> pixels(static_cast<size_t>(w) * h);
    for (unsigned row = 0; row < h; ++row)
        std::memcpy(pixels[static_cast<size_t>(row) * w].data(), FreeImage_GetScanLine(dib32, static_cast<int>(row)),
                    static_cast<size_t>(w) * 4);
    return pixels;
}

// The image library's file access over a C stream.
unsigned DLL_CALLCONV readProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    // These four adapt the library's file interface to a C stream, so Save can write through the
    // FILE of a ReplacingFile; each returns what the C call returns.
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned DLL_CALLCONV writeProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}
int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin)
{
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
long DLL_CALLCONV tellProc(fi_handle handle)
{
    return std::ftell(static_cast<FILE*>(handle));
}

}  // namespace

// After the first call the library has formats registered and the count is above zero, so later
// calls skip the initialisation.
void initImageLibrary()
{
    // The shared library initialises itself when it is loaded; a static build needs the call.
    if (FreeImage_GetFIFCount() <= 0)
        FreeImage_Initialise(FALSE);
}

// ---- Quad

Quad::Quad(const Point& p0, const Point& p1, const Point& p2, const Point& p3, int index,
           const std::array<int, 4>& cornerIndices, int cls)
    : m_corners{{p0, p1, p2, p3}}, m_index(index), m_cornerIndices(cornerIndices), m_class(cls)
{
    // m_edges[i] runs from corner i to corner i+1, wrapping to corner 0; m_size2 sums their
    // squared lengths, so a 64 by 48 quad gives 48² + 64² + 48² + 64² = 12800.
    double size2 = 0.0;
    for (int i = 0; i < 4; ++i) {
        const Point& a = m_corners[static_cast<size_t>(i)];
        const Point& b = m_corners[static_cast<size_t>((i + 1) % 4)];
        m_edges[static_cast<size_t>(i)] = {b.x - a.x, b.y - a.y};
        size2 += (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    }
    m_size2 = static_cast<float>(size2);
}

// ---- Image_Resize

Image_Resize::Image_Resize() = default;

// Only the two decoded bitmaps are held as raw library pointers; the pixel and saliency vectors
// free themselves.
Image_Resize::~Image_Resize()
{
    if (m_pSource)
        FreeImage_Unload(m_pSource);
    if (m_pSaliency)
        FreeImage_Unload(m_pSaliency);
}

// A second load replaces the first image; the message about an earlier load is only printed and
// does not stop it.
bool Image_Resize::LoadFromFile(const char* path, bool withResizingData)
{
    if (m_pSource)
        std::printf("#Image_Resize::LoadFromFile# : already loaded a image file!\n");
    if (!path) {
        std::printf("#Image_Resize::LoadFromFile# : ERROR! check file name!\n");
        return false;
    }
    // Decoded and converted aside: a file that fails keeps the image that was there.
    Dib loaded(decode(path));
    // A failed decode leaves loaded empty, so the conversion is skipped and the same failure path
    // is taken.
    Dib dib32(loaded.p ? to32Bits(loaded.p) : nullptr);
    if (!dib32.p) {
        std::printf("#Image_Resize::LoadFromFile# : Error in Read Image File itself!\n ");
        return false;
    }
    m_pixels = pixelsOf(dib32.p);
    m_imageWidth = static_cast<int>(FreeImage_GetWidth(dib32.p));
    m_imageHeight = static_cast<int>(FreeImage_GetHeight(dib32.p));
    m_curWidth = m_imageWidth;
    m_curHeight = m_imageHeight;
    // A source of a non-standard type counts as 24 bits, so Save tries 24-bit output first for it.
    m_sourceBpp = FreeImage_GetImageType(loaded.p) == FIT_BITMAP ? static_cast<int>(FreeImage_GetBPP(loaded.p)) : 24;
    // Lets Save write an 8-bit copy of a grey source as greyscale rather than as a quantized
    // palette.
    m_sourceGrey = FreeImage_GetColorType(loaded.p) == FIC_MINISBLACK;
    if (m_pSource)
        FreeImage_Unload(m_pSource);
    // The original decoded bitmap is kept; the 32-bit copy is freed by its Dib when the function
    // returns.
    m_pSource = loaded.release();
    // A saliency map of the old size no longer fits.
    if (m_saliency.size() != m_pixels.size())
        m_saliency.clear();
    // Runs after the new width and height are set, because the quads are cut from them.
    buildGrid();
    (void)withResizingData;  // the content-aware resizing is not run by any command
    return true;
}

void Image_Resize::buildGrid()
{
    // Each quad is a width/columns by height/rows cell: a 640 by 480 image on a 10 by 8 grid gives
    // 64 by 48 quads.
    const double qw = static_cast<double>(m_imageWidth) / m_gridCols;
    const double qh = static_cast<double>(m_imageHeight) / m_gridRows;
    m_quads.clear();
    m_quads.reserve(static_cast<size_t>(m_quadCount));
    const int lastCol = m_gridCols - 1;
    const int lastRow = m_gridRows - 1;
    for (int r = 0; r < m_gridRows; ++r) {
        for (int c = 0; c < m_gridCols; ++c) {
            // The four corner cells are tested first, so they never fall into the left, right, top
            // or bottom classes.
            int cls = Quad::kInterior;
            if (c == 0 && r == 0)
                cls = Quad::kTopLeft;
            else if (c == 0 && r == lastRow)
                cls = Quad::kBottomLeft;
            else if (c == lastCol && r == 0)
                cls = Quad::kTopRight;
            else if (c == lastCol && r == lastRow)
                cls = Quad::kBottomRight;
            else if (c == 0)
                cls = Quad::kLeftColumn;
            else if (c == lastCol)
                cls = Quad::kRightColumn;
            else if (r == 0)
                cls = Quad::kTopRow;
            else if (r == lastRow)
                cls = Quad::kBottomRow;
            // k grid points make one row of grid points; the corner indices follow the corners'
            // order (top-left, bottom-left, bottom-right, top-right), so with k = 11, the quad at
            // r = 1, c = 2 takes points 13, 24, 25 and 14.
            const int k = m_gridPointCols;
            m_quads.emplace_back(
                Quad::Point{c * qw, r * qh}, Quad::Point{c * qw, (r + 1) * qh}, Quad::Point{(c + 1) * qw, (r + 1) * qh},
                Quad::Point{(c + 1) * qw, r * qh}, r * m_gridCols + c,
                std::array<int, 4>{{k * r + c, k * (r + 1) + c, k * (r + 1) + c + 1, k * r + c + 1}}, cls);
        }
    }
}

bool Image_Resize::getPixelRGB(int x, int y, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const
{
    // Coordinates are top-down, so an out-of-range point reads nothing and returns false with the
    // outputs untouched.
    if (x < 0 || x > m_curWidth - 1 || y < 0 || y > m_curHeight - 1)
        return false;
    // y = 0 is the top row, which is the buffer's last row: with a height of 100 it reads row 99.
    const size_t row = static_cast<size_t>(m_curHeight - y - 1);
    const Pixel& p = m_pixels[row * static_cast<size_t>(m_curWidth) + static_cast<size_t>(x)];
    // Bytes are stored blue, green, red, alpha, so red is byte 2.
    r = p[2];
    g = p[1];
    b = p[0];
    return true;
}

// Widens the byte version's result; the outputs stay unchanged when the point is outside the
// image.
bool Image_Resize::getPixelRGB(int x, int y, int& r, int& g, int& b) const
{
    std::uint8_t rr = 0, gg = 0, bb = 0;
    if (!getPixelRGB(x, y, rr, gg, bb))
        return false;
    r = rr;
    g = gg;
    b = bb;
    return true;
}

QImage Image_Resize::displayImage() const
{
    if (m_curWidth <= 0 || m_curHeight <= 0 || m_pixels.empty())
        return QImage();
    // The buffer's rows run bottom-up; the picture's top-down. Blue-green-red-alpha bytes are
    // ARGB32 on a little-endian machine.
    QImage img(m_curWidth, m_curHeight, QImage::Format_ARGB32);
    const size_t rowBytes = static_cast<size_t>(m_curWidth) * 4;
    for (int y = 0; y < m_curHeight; ++y)
        std::memcpy(img.scanLine(y), m_pixels[static_cast<size_t>(m_curHeight - 1 - y) * m_curWidth].data(), rowBytes);
    return img;
}

bool Image_Resize::Save(const char* path)
{
    auto fail = [] {
        std::printf("#Image_Resize::Save# : Saving file itself error!\n");
        return false;
    };
    initImageLibrary();
    // The output format comes only from the file name's extension.
    if (!path || m_imageWidth <= 0 || m_imageHeight <= 0)
        return fail();
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(path);
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(fif))
        return fail();
    // The RGBA masks describe the same byte order as the buffer, so its rows can be copied in
    // unchanged, bottom row first as the library expects.
    Dib dib32(
        FreeImage_Allocate(m_imageWidth, m_imageHeight, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!dib32.p)
        return fail();
    for (int row = 0; row < m_imageHeight; ++row)
        std::memcpy(FreeImage_GetScanLine(dib32.p, row), m_pixels[static_cast<size_t>(row) * m_imageWidth].data(),
                    static_cast<size_t>(m_imageWidth) * 4);

    // Back to the depth of the loaded file where the format can hold it, else the nearest depth
    // the format can: the file is written as it came, not widened to 32 bits.
    auto converted = [&](int bpp) -> FIBITMAP* {
        if (!FreeImage_FIFSupportsExportBPP(fif, bpp))
            return nullptr;
        if (bpp == 32)
            return FreeImage_Clone(dib32.p);
        if (bpp == 24)
            return FreeImage_ConvertTo24Bits(dib32.p);
        if (bpp == 8) {
            // A grey source goes back to greyscale; a coloured one is reduced from a 24-bit copy
            // to a palette by the Wu quantizer.
            if (m_sourceGrey)
                return FreeImage_ConvertToGreyscale(dib32.p);
            Dib dib24(FreeImage_ConvertTo24Bits(dib32.p));
            return dib24.p ? FreeImage_ColorQuantize(dib24.p, FIQ_WUQUANT) : nullptr;
        }
        return nullptr;
    };
    // The loaded depth is tried first, then the others in order: a 1-bit or 8-bit source tries 8,
    // 24, 32; a 24-bit source tries 24, 32, 8.
    std::vector<int> depths;
    if (m_sourceBpp == 32)
        depths = {32, 24, 8};
    else if (m_sourceBpp > 0 && m_sourceBpp <= 8)
        depths = {8, 24, 32};
    else
        depths = {24, 32, 8};
    Dib out;
    // Keeps the first depth that the format exports and whose conversion succeeds; out stays empty
    // when none does.
    for (int bpp : depths)
        if ((out.p = converted(bpp)) != nullptr)
            break;
    if (!out.p)
        return fail();
    // Through a temporary file: a failed write leaves the original file as it was.
    platform::ReplacingFile file(path);
    FreeImageIO io{readProc, writeProc, seekProc, tellProc};
    // commit runs only after the image was written in full, so a failed write never reaches it.
    if (!file.file() || !FreeImage_SaveToHandle(fif, out.p, &io, static_cast<fi_handle>(file.file()), 0) ||
        !file.commit())
        return fail();
    std::printf("save to :%ssuccessfullly!\n", path);
    return true;
}

bool Image_Resize::LoadSalienceMap(const char* path)
{
    if (!path) {
        std::printf("#Image_Resize::LoadSalienceMap# : ERROR! check file name!\n");
        return false;
    }
    Dib loaded(decode(path));
    // The map is rescaled to the loaded image, so it is refused until an image with a size has
    // been loaded.
    if (!loaded.p || m_imageWidth <= 0 || m_imageHeight <= 0) {
        std::printf("#Image_Resize::LoadSalienceMap# : Error in Read Salience Image !\n ");
        return false;
    }
    Dib standard(FreeImage_GetImageType(loaded.p) == FIT_BITMAP ? nullptr
                                                                : FreeImage_ConvertToStandardType(loaded.p, TRUE));
    // Standard bitmaps are used as decoded; standard then stays empty and the decoded map is the
    // source.
    FIBITMAP* source = standard.p ? standard.p : loaded.p;
    // Rescaled bilinearly to exactly the image's width and height, the 32-bit map lines up pixel
    // for pixel with m_pixels.
    Dib scaled(FreeImage_Rescale(source, m_imageWidth, m_imageHeight, FILTER_BILINEAR));
    Dib dib32(scaled.p ? FreeImage_ConvertTo32Bits(scaled.p) : nullptr);
    if (!dib32.p) {
        std::printf("#Image_Resize::LoadSalienceMap# : Error in Read Salience Image !\n ");
        return false;
    }
    m_saliency = pixelsOf(dib32.p);
    if (m_pSaliency)
        FreeImage_Unload(m_pSaliency);
    // The decoded map is kept as loaded; the rescaled and converted copies are freed by their
    // Dibs.
    m_pSaliency = loaded.release();
    std::printf("Load Saliency from: %s\n", getFileName(path).c_str());
    return true;
}

void Image_Resize::drawGrid(QPainter& painter, const QRect&) const
{
    auto pen = [](QColor c, qreal w) {
        QPen p(c, w);
        // Cosmetic pens keep their width in device pixels whatever transform the painter carries.
        p.setCosmetic(true);
        return p;
    };
    const QPen grey = pen(QColor(128, 128, 128), 1.0);
    const QPen red = pen(QColor(224, 0, 0), 2.0);
    const QPen green = pen(QColor(0, 224, 0), 2.0);
    const QPen blue = pen(QColor(0, 0, 224), 2.0);
    const QPen black = pen(QColor(0, 0, 0), 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Quads are drawn in row order and neighbours share edges, so a later quad's colour overdraws
    // the shared edge; corner and interior quads fall to the grey default.
    for (const Quad& q : m_quads) {
        switch (q.m_class) {
            case Quad::kLeftColumn:
                painter.setPen(red);
                break;
            case Quad::kRightColumn:
                painter.setPen(green);
                break;
            case Quad::kTopRow:
                painter.setPen(blue);
                break;
            case Quad::kBottomRow:
                painter.setPen(black);
                break;
            default:
                painter.setPen(grey);
                break;
        }
        for (int i = 0; i < 4; ++i) {
            const Quad::Point& a = q.m_corners[static_cast<size_t>(i)];
            const Quad::Point& b = q.m_corners[static_cast<size_t>((i + 1) % 4)];
            // Corners are truncated to whole pixels before drawing.
            painter.drawLine(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                             static_cast<int>(b.y));
        }
    }
    painter.restore();
}

// ---- picked image points

bool Image_Resize::savePickedImagePoints(std::ostream& out) const
{
    // An empty list writes nothing and tells the user instead.
    if (m_pickedPoints.empty()) {
        showInfoMessage("no image points to save.");
        return false;
    }
    // LoadPickPointPairs reads this header as three words, then the word Points and the count,
    // then one x y pair per line.
    out << "Picked Image Points\n";
    out << "Points " << m_pickedPoints.size() << "\n";
    for (const auto& p : m_pickedPoints)
        out << p[0] << " " << p[1] << "\n";
    // True only while the stream has no error after the last write.
    return static_cast<bool>(out);
}

bool Image_Resize::LoadPickPointPairs(std::istream& in)
{
    std::string a, b, c;
    in >> a >> b >> c;
    // The three words must join to the expected text, so the header written by
    // savePickedImagePoints passes, whatever spacing or line breaks lie between its words.
    if (a + b + c != "PickedImagePoints") {
        showErrorMessage("LoadPickedImagePoints: file type is not right at %dth line.", 1);
        return false;
    }
    std::string word;
    unsigned long n = 0;
    in >> word;
    // A missing word, a different word or a count that does not parse all refuse the file before
    // any point is read.
    if (word != "Points" || !(in >> n)) {
        showErrorMessage("LoadPickPointPairs: the %dth line content is not right.", 2);
        return false;
    }
    // A count of zero is refused, so a successful load never leaves the list empty.
    if (n == 0) {
        showErrorMessage("LoadPickPointPairs: size of points is zero.");
        return false;
    }
    // As many points as the file holds, never as many as a count claims: a short file is
    // refused and the old list stays.
    std::vector<std::array<int, 2>> points;
    for (unsigned long i = 0; i < n; ++i) {
        std::array<int, 2> p{};
        if (!(in >> p[0] >> p[1])) {
            // Reports how many pairs were read before the stream failed, out of the count the file
            // claimed.
            showErrorMessage("LoadPickPointPairs: the file ends after %lu of %lu points.", i, n);
            return false;
        }
        points.push_back(p);
    }
    m_pickedPoints = std::move(points);
    return true;
}
