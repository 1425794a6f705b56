#pragma once
// A texture-mapped bitmap font of 256 display lists with printf-style output, and labels drawn at
// the screen positions of 3D points.
//
// The font image is a 16 x 16 grid of glyph cells covering the whole image: glyph i lies in column
// i mod 16 and row i div 16, row 0 at the top. Glyphs 0..127 are character set 0, 128..255 set 1;
// character code c of set s uses glyph c - 32 + 128 s, so both sets hold the codes 32..159.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "support/gl/GLHeaders.h"

class CTexture;

// Folder the application started in. The font image is read from "<folder>/data/font.bmp"; with an
// empty folder (the default) it is relative to the current directory. Where it is not there, the
// program's own data folder is read (locateBundledFile). The shell sets it at start-up.
extern std::string g_glStartFolder;
// Restores every setting of the OpenGL helpers to its default.
void resetGLSupportDefaults();
// The path of the font image for the current start folder.
std::string fontImagePath();
// Every place the font image is looked for, as full paths in the order they are tried: the start
// folder's (the current directory's when none is set), then the program's own.
std::vector<std::string> fontImagePlaces();

class CGLBitmapFont {
public:
    // Loads the font texture and compiles the 256 glyph lists into the current GL context. Without a
    // current context "Create Font Fails!\n" is printed and the font has no lists. A broken image
    // in the start folder gives way to the program's own (loadBundledTexture says so); with no
    // readable image there is no texture and the glyph quads are drawn untextured.
    CGLBitmapFont();
    ~CGLBitmapFont();
    CGLBitmapFont(const CGLBitmapFont&) = delete;
    CGLBitmapFont& operator=(const CGLBitmapFont&) = delete;

    // Deletes the display lists and the font texture (call with the font's context current).
    void release();

    // Draws formatted text with its origin at `position` in eye coordinates (the current matrix is
    // replaced by the identity). Set 0 is scaled by `scale`; a set above 1 counts as 1 and is drawn
    // unscaled. The text is cut at 255 bytes; bytes the font has no glyph for (below 32, above 159:
    // line breaks, bytes of multi-byte characters) are skipped. Nothing happens for a null format.
    void print(const double position[3], const double scale[3], int set, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    // Draws label i at the window position of points[i] in red, with the attributes saved and
    // restored. With `keepDepth` false the labels are placed at eye depth -18; with it, at the points'
    // own depth, as large on the screen as at -18, in any projection. Extra points or labels
    // beyond the shorter of the two lists are ignored.
    void drawLabels(const std::vector<std::array<double, 3>>& points, bool keepDepth, int viewportWidth,
                    int viewportHeight, const double scale[3], const std::vector<std::string>& labels);

    // The glyph indices print draws for `text` in `set` (skipping bytes outside the font).
    static std::vector<int> glyphsForText(const std::string& text, int set);
    // Texture coordinates of glyph i at its four corners, in the order (0, 16), (16, 16), (16, 0),
    // (0, 0) of the glyph quad: uv[k][0] = u, uv[k][1] = v.
    static void glyphTexCoords(int glyph, float uv[4][2]);
    // The character set print uses: 0 for set <= 0, otherwise 1.
    static int effectiveSet(int set) { return set <= 0 ? 0 : 1; }

    GLuint listBase() const { return m_listBase; }
    GLuint textureName() const { return m_textureName; }
    const CTexture* texture() const { return m_texture.get(); }

private:
    GLuint m_listBase = 0;
    GLuint m_textureName = 0;
    std::unique_ptr<CTexture> m_texture;
};

// Draws "0", "X", "Y" and "Z" at the origin and beyond the tips of the unit axes; nothing without a font.
void drawAxisLabels(bool keepDepth, int viewportWidth, int viewportHeight, CGLBitmapFont* font);
