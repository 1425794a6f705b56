#pragma once
// An OpenGL 2D texture made from an image file: the image is loaded with FreeImage, converted to
// RGBA bytes, uploaded (with or without mipmaps) and the CPU copy is freed at once.
#include <memory>
#include <string>
#include <vector>

#include "support/gl/GLHeaders.h"

class CTexture {
public:
    // Loads and uploads the image at `path`; the texture stays bound. Needs a current GL context
    // for the upload. A file that cannot be read is reported with a warning box and leaves a 0x0
    // texture with texture name 0 and aspect 1.
    CTexture(const std::string& path, bool mipmaps);
    virtual ~CTexture();
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    // Binds the texture name to GL_TEXTURE_2D.
    void bind() const;
    // Binds, then sets both filters, both wrap modes and the environment mode. Without mipmaps the
    // minification filter is first reduced to GL_LINEAR or GL_NEAREST (see minFilterWithoutMipmaps).
    void setParameters(GLint magFilter, GLint minFilter, GLint wrapS, GLint wrapT, GLint envMode);

    // Loads the image, fills the RGBA copy and uploads it. Returns false (and leaves the sizes at 0)
    // when the file cannot be read or the pixels cannot be allocated.
    bool loadWithFreeImage();

    // Decodes an image file into RGBA bytes, 4 per pixel, row 0 the bottom row of the image.
    // Every image is converted to a standard 32-bit bitmap first. Returns false when the file cannot
    // be read; `allocFailed` tells an allocation failure apart, and `problem` says what is wrong
    // with the file ("no such file", "the file is empty", "not an image", "the image is cut off",
    // "the image is cut off or damaged", ...). A file cut off before its end is refused, also when
    // the image library would make up the missing part.
    static bool decodeRGBA(const std::string& path, std::vector<unsigned char>& rgba, int& width,
                           int& height, bool* allocFailed = nullptr, std::string* problem = nullptr);
    // The minification filter used for a texture without mipmaps.
    static GLint minFilterWithoutMipmaps(GLint minFilter);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int textureWidth() const { return m_texWidth; }
    int textureHeight() const { return m_texHeight; }
    float sExtent() const { return m_sExtent; }
    float tExtent() const { return m_tExtent; }
    float aspect() const { return m_aspect; }
    const std::string& path() const { return m_path; }
    GLuint textureName() const { return m_textureName; }
    bool hasMipmaps() const { return m_mipmaps; }
    bool isLoaded() const { return m_width > 0 && m_height > 0; }

private:
    std::unique_ptr<std::vector<unsigned char>> m_pixels;  // CPU copy; empty outside a load
    int m_width = 0;
    int m_height = 0;
    int m_texWidth = 0;
    int m_texHeight = 0;
    float m_sExtent = 1.0f;
    float m_tExtent = 1.0f;
    float m_aspect = 1.0f;
    std::string m_path;
    GLuint m_textureName = 0;
    bool m_mipmaps = false;
};

// Loads a file the program ships (the font, the grid image) from the first of `places` (full paths,
// in order) that holds a readable image. Each place before it that holds a broken file (empty, not
// an image, cut off) is named in one warning, with the place used instead; when no place holds a
// readable image, every place is named and null is returned: the caller goes on without it.
std::unique_ptr<CTexture> loadBundledTexture(const std::vector<std::string>& places, bool mipmaps);
