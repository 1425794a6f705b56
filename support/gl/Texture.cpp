#include "support/gl/Texture.h"

#include <cstdio>
#include <limits>
#include <new>

#include <FreeImage.h>

#include "support/Messages.h"

namespace {

// Owns a FreeImage bitmap.
struct DibHolder {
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

FIBITMAP* loadStandardBitmap(const std::string& path)
{
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    if (fif == FIF_UNKNOWN)
        fif = FreeImage_GetFIFFromFilename(path.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif))
        return nullptr;
    DibHolder loaded(FreeImage_Load(fif, path.c_str(), 0));
    if (!loaded.dib)
        return nullptr;
    // High-bit-depth and floating-point images become an 8-bit-per-channel bitmap first.
    if (FreeImage_GetImageType(loaded.dib) != FIT_BITMAP) {
        DibHolder standard(FreeImage_ConvertToStandardType(loaded.dib, TRUE));
        if (!standard.dib)
            return nullptr;
        return FreeImage_ConvertTo32Bits(standard.dib);
    }
    return FreeImage_ConvertTo32Bits(loaded.dib);
}

}  // namespace

CTexture::CTexture(const std::string& path, bool mipmaps) : m_path(path), m_mipmaps(mipmaps)
{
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
                          int& height, bool* allocFailed)
{
    if (allocFailed)
        *allocFailed = false;
    width = 0;
    height = 0;
    rgba.clear();
    DibHolder image(loadStandardBitmap(path));
    if (!image.dib)
        return false;
    const unsigned w = FreeImage_GetWidth(image.dib);
    const unsigned h = FreeImage_GetHeight(image.dib);
    if (w == 0 || h == 0 || w > static_cast<unsigned>(std::numeric_limits<int>::max()) ||
        h > static_cast<unsigned>(std::numeric_limits<int>::max()))
        return false;
    const size_t count = static_cast<size_t>(w) * h;
    if (count > std::numeric_limits<size_t>::max() / 4 / 2) {
        if (allocFailed)
            *allocFailed = true;
        return false;
    }
    try {
        rgba.resize(count * 4);
    } catch (const std::bad_alloc&) {
        rgba.clear();
        if (allocFailed)
            *allocFailed = true;
        return false;
    }
    // FreeImage keeps scan line 0 at the bottom of the image, as OpenGL expects.
    for (unsigned y = 0; y < h; ++y) {
        const BYTE* line = FreeImage_GetScanLine(image.dib, static_cast<int>(y));
        unsigned char* out = rgba.data() + static_cast<size_t>(y) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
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
    if (allocFailed || !decodeRGBA(m_path, *m_pixels, w, h, &allocFailed)) {
        m_pixels.reset();
        if (allocFailed)
            std::printf("Fail to allocate the texture\n");
        else
            showWarningMessage("Cannot load the texture image: %s", m_path.c_str());
        return false;
    }
    if (!hasCurrentGLContext()) {
        std::printf("Cannot upload the texture %s: no current OpenGL context\n", m_path.c_str());
        m_pixels.reset();
        return false;
    }

    if (m_textureName == 0)
        glGenTextures(1, &m_textureName);
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (m_mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels->data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels->data());

    m_width = m_texWidth = w;
    m_height = m_texHeight = h;
    m_sExtent = 1.0f;
    m_tExtent = 1.0f;
    m_aspect = static_cast<float>(w) / static_cast<float>(h);
    m_pixels.reset();
    return true;
}
