/*
 * Loads image files through FreeImage into OpenGL textures. loadStandardBitmap screens a path
 * (existence, file type, cut-off bitmaps, decoder complaints) and returns a 32-bit bitmap.
 * decodeRGBA copies that bitmap into a bottom-up RGBA byte buffer. CTexture's constructor decodes
 * the file again through loadWithFreeImage and uploads it into a texture object, keeping only the
 * sizes afterwards. loadBundledTexture tries candidate paths in order with decodeRGBA and builds a
 * CTexture from the first that decodes; it warns about earlier places that exist but failed.
 */
#include "support/gl/Texture.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>

#include <FreeImage.h>

#include "support/Messages.h"

namespace {

// Owns a FreeImage bitmap.
struct DibHolder {
    // Unloads the bitmap on every return path of the loaders; copying is deleted so that one
    // bitmap is never unloaded twice.
    FIBITMAP* dib = nullptr;
    explicit DibHolder(FIBITMAP* d) : dib(d) {}
    ~DibHolder()
    {
        if (dib)
            FreeImage_Unload(dib);
    }
    DibHolder(const DibHolder&) = delete;
    DibHolder& operator=(const DibHolder&) = delete;
};

// Set while an image is decoded: the image library reports a damaged or cut-off file (a JPEG that
// ends early, a bad chunk) through its message callback, and may still hand back a picture whose
// missing part is made up.
thread_local bool t_decodeComplained = false;

// Any message during the load counts as a complaint; its format and text are ignored.
void noteDecodeMessage(FREE_IMAGE_FORMAT, const char*)
{
    t_decodeComplained = true;
}

uint32_t readLittleEndian(const unsigned char* p, int bytes)
{
    // Reads the bytes least significant first: {0x36, 0x04, 0x00, 0x00} gives 0x436.
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// A Windows bitmap whose header promises more bytes than the file holds: the library reads the
// missing rows as whatever follows and reports nothing.
bool bitmapIsCutOff(const std::string& path, uintmax_t fileSize)
{
    std::ifstream in(path, std::ios::binary);
    // 54 bytes hold the 14-byte file header and a 40-byte info header; a shorter file counts as
    // cut off.
    unsigned char h[54] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h))
        return true;  // not even its headers
    // Offsets 2, 10 and 14 hold the declared file size, the pixel data offset and the info header
    // size.
    const uint32_t declaredSize = readLittleEndian(h + 2, 4);
    const uint32_t pixelOffset = readLittleEndian(h + 10, 4);
    const uint32_t infoSize = readLittleEndian(h + 14, 4);
    // Headers under 40 bytes lack the fields below, so only the declared size is compared.
    if (infoSize < 40)
        return declaredSize > fileSize;
    const int64_t width = static_cast<int32_t>(readLittleEndian(h + 18, 4));
    const int64_t height = static_cast<int32_t>(readLittleEndian(h + 22, 4));
    const uint32_t bitsPerPixel = readLittleEndian(h + 28, 2);
    const uint32_t compression = readLittleEndian(h + 30, 4);
    if (compression != 0 || width <= 0 || bitsPerPixel == 0)  // packed rows: the library checks them
        return declaredSize > fileSize;
    // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes per
    // row.
    const uint64_t stride = (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    // A negative height marks a top-down bitmap; only its magnitude counts toward the size.
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
    return static_cast<uint64_t>(pixelOffset) + stride * rows > fileSize;
}

FIBITMAP* loadStandardBitmap(const std::string& path, std::string* problem)
{
    auto fail = [problem](const char* why) -> FIBITMAP* {
        if (problem)
            *problem = why;
        return nullptr;
    };
    // The error_code overloads keep the checks from throwing; a failed status reads as a missing
    // file.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (path.empty() || !std::filesystem::exists(status))
        return fail("no such file");
    if (!std::filesystem::is_regular_file(status))
        return fail("not a file");
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return fail("cannot be read");
    if (size == 0)
        return fail("the file is empty");
    // FreeImage identifies the type from the file's contents, not from its extension.
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
        return fail("not an image");
    if (fif == FIF_BMP && bitmapIsCutOff(path, size))
        return fail("the image is cut off");
    // The flag is cleared and the handler installed only for this load, then removed so that later
    // library messages are not counted.
    t_decodeComplained = false;
    FreeImage_SetOutputMessage(noteDecodeMessage);
    DibHolder loaded(FreeImage_Load(fif, path.c_str(), 0));
    FreeImage_SetOutputMessage(nullptr);
    // Only the JPEG reader speaks of damage this way; the other readers' notes are not about it.
    if (!loaded.dib || (fif == FIF_JPEG && t_decodeComplained))
        return fail(loaded.dib ? "the image is cut off or damaged" : "the image cannot be decoded");
    // High-bit-depth and floating-point images become an 8-bit-per-channel bitmap first.
    FIBITMAP* converted = nullptr;
    if (FreeImage_GetImageType(loaded.dib) != FIT_BITMAP) {
        // TRUE scales the values linearly into 0..255 during the conversion.
        DibHolder standard(FreeImage_ConvertToStandardType(loaded.dib, TRUE));
        if (standard.dib)
            converted = FreeImage_ConvertTo32Bits(standard.dib);
    } else {
        converted = FreeImage_ConvertTo32Bits(loaded.dib);
    }
    if (!converted)
        return fail("the image cannot be decoded");
    // The returned bitmap is separate from loaded, which is unloaded on return; the caller owns
    // it.
    return converted;
}

}  // namespace

CTexture::CTexture(const std::string& path, bool mipmaps) : m_path(path), m_mipmaps(mipmaps)
{
    // Pixels exist only while loading. A failed load is reported by message and leaves
    // m_textureName at 0.
    loadWithFreeImage();
    m_pixels.reset();
}

CTexture::~CTexture()
{
    m_pixels.reset();
    if (m_textureName != 0 && hasCurrentGLContext())
        glDeleteTextures(1, &m_textureName);
}

void CTexture::bind() const
{
    glBindTexture(GL_TEXTURE_2D, m_textureName);
}

GLint CTexture::minFilterWithoutMipmaps(GLint minFilter)
{
    // Maps the two ..._MIPMAP_LINEAR filters to GL_LINEAR and any other value to GL_NEAREST, so no
    // mipmap filter is set on a texture without levels.
    if (minFilter == GL_NEAREST_MIPMAP_LINEAR || minFilter == GL_LINEAR_MIPMAP_LINEAR)
        return GL_LINEAR;
    return GL_NEAREST;
}

void CTexture::setParameters(GLint magFilter, GLint minFilter, GLint wrapS, GLint wrapT, GLint envMode)
{
    if (!m_mipmaps)
        minFilter = minFilterWithoutMipmaps(minFilter);
    bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
}

bool CTexture::decodeRGBA(const std::string& path, std::vector<unsigned char>& rgba, int& width,
                          int& height, bool* allocFailed, std::string* problem)
{
    // Outputs are reset first, so every failure leaves no pixels and a zero size, and leaves the
    // problem empty unless a step sets it.
    if (allocFailed)
        *allocFailed = false;
    if (problem)
        problem->clear();
    width = 0;
    height = 0;
    rgba.clear();
    DibHolder image(loadStandardBitmap(path, problem));
    if (!image.dib)
        return false;
    const unsigned w = FreeImage_GetWidth(image.dib);
    const unsigned h = FreeImage_GetHeight(image.dib);
    if (w == 0 || h == 0 || w > static_cast<unsigned>(std::numeric_limits<int>::max()) ||
        h > static_cast<unsigned>(std::numeric_limits<int>::max())) {
        if (problem)
            *problem = "the image has no pixels";
        return false;
    }
    const size_t count = static_cast<size_t>(w) * h;
    // The bound keeps count * 4 well inside size_t; exceeding it is reported as an allocation
    // failure, like bad_alloc below.
    if (count > std::numeric_limits<size_t>::max() / 4 / 2) {
        if (problem)
            *problem = "the image is too large";
        if (allocFailed)
            *allocFailed = true;
        return false;
    }
    try {
        rgba.resize(count * 4);
    } catch (const std::bad_alloc&) {
        rgba.clear();
        if (problem)
            *problem = "the image is too large";
        if (allocFailed)
            *allocFailed = true;
        return false;
    }
    // FreeImage keeps scan line 0 at the bottom of the image, as OpenGL expects.
    for (unsigned y = 0; y < h; ++y) {
        const BYTE* line = FreeImage_GetScanLine(image.dib, static_cast<int>(y));
        unsigned char* out = rgba.data() + static_cast<size_t>(y) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
            // The FI_RGBA_* offsets follow FreeImage's byte order for the platform. Alpha is
            // forced to 255, so any transparency in the image is dropped.
            out[4 * x + 0] = line[4 * x + FI_RGBA_RED];
            out[4 * x + 1] = line[4 * x + FI_RGBA_GREEN];
            out[4 * x + 2] = line[4 * x + FI_RGBA_BLUE];
            out[4 * x + 3] = 255;
        }
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool CTexture::loadWithFreeImage()
{
    int w = 0;
    int h = 0;
    bool allocFailed = false;
    try {
        m_pixels = std::make_unique<std::vector<unsigned char>>();
    } catch (const std::bad_alloc&) {
        allocFailed = true;
    }
    // Short-circuit: after an allocation failure decodeRGBA is not called and the null m_pixels is
    // never dereferenced.
    if (allocFailed || !decodeRGBA(m_path, *m_pixels, w, h, &allocFailed)) {
        m_pixels.reset();
        if (allocFailed)
            std::printf("Fail to allocate the texture\n");
        else
            showWarningMessage("Cannot load the texture image: %s", m_path.c_str());
        return false;
    }
    // Decoding works without GL, but the upload needs a current context; without one the texture
    // stays unnamed.
    if (!hasCurrentGLContext()) {
        std::printf("Cannot upload the texture %s: no current OpenGL context\n", m_path.c_str());
        m_pixels.reset();
        return false;
    }

    // A name made by an earlier load is reused.
    if (m_textureName == 0)
        glGenTextures(1, &m_textureName);
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    // Each row is 4 * w bytes, always a multiple of 2, so this alignment never adds padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // gluBuild2DMipmaps rescales an image whose sides are not powers of two before building the
    // levels, whereas glTexImage2D takes the size as given.
    if (m_mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels->data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels->data());

    // The image fills the whole texture, so image and texture sizes match and both extents are 1.
    m_width = m_texWidth = w;
    m_height = m_texHeight = h;
    m_sExtent = 1.0f;
    m_tExtent = 1.0f;
    m_aspect = static_cast<float>(w) / static_cast<float>(h);
    m_pixels.reset();
    return true;
}

std::unique_ptr<CTexture> loadBundledTexture(const std::vector<std::string>& places, bool mipmaps)
{
    std::string report;
    std::string everyPlace;
    for (const std::string& place : places) {
        std::vector<unsigned char> rgba;
        int w = 0;
        int h = 0;
        bool allocFailed = false;
        std::string problem;
        // Decoding here only tests the place; the pixels are thrown away and CTexture decodes the
        // same file again.
        if (CTexture::decodeRGBA(place, rgba, w, h, &allocFailed, &problem)) {
            rgba.clear();
            rgba.shrink_to_fit();
            // Problems at earlier places are shown only once a later place succeeds.
            if (!report.empty())
                showWarningMessage("%sUsing %s instead.", report.c_str(), place.c_str());
            return std::make_unique<CTexture>(place, mipmaps);
        }
        const std::string line = "Cannot load the texture image: " + place + " (" + problem + ").\n";
        everyPlace += line;
        // A copy that is simply not there is no fault: the next place is the usual one then.
        if (problem != "no such file")
            report += line;
    }
    // When every place fails, all of them are listed, the missing ones included.
    showWarningMessage("%sGoing on without it.", everyPlace.c_str());
    return nullptr;
}
