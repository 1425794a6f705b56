/*
 * Builds a texture-mapped bitmap font and draws text with it. The constructor loads the font image
 * from the start folder or the program's own data, then compiles one display list per glyph. Each
 * list draws a 16-unit textured quad and moves 15 units right for the next glyph. print formats
 * the text, maps its bytes to glyph indices through glyphsForText and plays the matching lists
 * relative to m_listBase. drawLabels projects 3D points to the window and prints a label at each,
 * either at a fixed eye depth or back at the point's own depth, sized so its size on screen stays
 * the same. Building and releasing the font both need a current GL context.
 */
#include "support/gl/GLBitmapFont.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "support/Paths.h"
#include "support/gl/Texture.h"

std::string g_glStartFolder;

void resetGLSupportDefaults()
{
    g_glStartFolder.clear();
}

namespace {

// "data/font.bmp" in the start folder, or in the current directory when none is set.
std::string startFolderFontPath()
{
    const std::string relative = "data/font.bmp";
    // An empty folder gives the bare relative path; otherwise exactly one slash joins the two:
    // "/opt/app" and "/opt/app/" both give "/opt/app/data/font.bmp".
    if (g_glStartFolder.empty())
        return relative;
    std::string folder = g_glStartFolder;
    if (folder.back() != '/')
        folder += '/';
    return folder + relative;
}

}  // namespace

std::string fontImagePath()
{
    return locateBundledFile(startFolderFontPath(), "data/font.bmp");
}

std::vector<std::string> fontImagePlaces()
{
    return bundledFileCandidates(startFolderFontPath(), "data/font.bmp");
}

namespace {

constexpr int kGlyphCount = 256;
constexpr int kFirstCode = 32;   // the blank, glyph 0 of a set
constexpr int kLastCode = 159;   // 32 + 127, the last glyph of a set
// Each glyph cell spans 1/16 of the texture in u and in v, since the image is a 16 x 16 grid.
constexpr float kCell = 1.0f / 16.0f;

}  // namespace

CGLBitmapFont::CGLBitmapFont()
{
    // No GL call is made without a context; m_listBase stays 0, so print draws nothing.
    if (!hasCurrentGLContext()) {
        std::printf("Create Font Fails!\n");
        return;
    }
    // A broken copy in the start folder gives way to the program's own; with none readable the
    // glyph quads are drawn untextured.
    m_texture = loadBundledTexture(fontImagePlaces(), true);
    // When loading fails m_textureName stays 0, and binding it here and in print selects the
    // default texture object.
    if (m_texture) {
        m_texture->setParameters(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_MODULATE);
        m_textureName = m_texture->textureName();
    }

    m_listBase = glGenLists(kGlyphCount);
    // glGenLists returns 0 on failure, the same value print checks for a font without lists.
    if (m_listBase == 0) {
        std::printf("Create Font Fails!\n");
        return;
    }
    // The bind comes before glNewList and is not recorded in the lists, so print binds the texture
    // again each time.
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    for (int i = 0; i < kGlyphCount; ++i) {
        float uv[4][2];
        glyphTexCoords(i, uv);
        glNewList(m_listBase + static_cast<GLuint>(i), GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(uv[0][0], uv[0][1]);
        glVertex2i(0, 16);
        glTexCoord2f(uv[1][0], uv[1][1]);
        glVertex2i(16, 16);
        glTexCoord2f(uv[2][0], uv[2][1]);
        glVertex2i(16, 0);
        glTexCoord2f(uv[3][0], uv[3][1]);
        glVertex2i(0, 0);
        glEnd();
        // Recorded in the list, so each glyph shifts the current matrix by 15 units and the next
        // glyph of a glCallLists run follows on its right.
        glTranslated(15.0, 0.0, 0.0);
        glEndList();
    }
}

CGLBitmapFont::~CGLBitmapFont() = default;

void CGLBitmapFont::release()
{
    // Without a current context nothing is freed and the members keep their values, so release can
    // be called again later with the context current.
    if (!hasCurrentGLContext())
        return;
    if (m_listBase != 0)
        glDeleteLists(m_listBase, kGlyphCount);
    m_listBase = 0;
    m_texture.reset();  // deletes the texture object
    m_textureName = 0;
}

void CGLBitmapFont::glyphTexCoords(int glyph, float uv[4][2])
{
    // Glyph 33 ('A' in set 0, code 65) lies in column 1 and row 2, so u = 0.0625 and v = 1 - 2/16
    // = 0.875. v starts at 1 because row 0 is at the top of the image, while t grows upward.
    const float u = static_cast<float>(glyph % 16) / 16.0f;
    const float v = 1.0f - static_cast<float>(glyph / 16) / 16.0f;
    uv[0][0] = u;
    uv[0][1] = v;
    uv[1][0] = u + kCell;
    uv[1][1] = v;
    uv[2][0] = u + kCell;
    // The lower corners take v - 1/16, so the cell runs downward from v.
    uv[2][1] = v - kCell;
    uv[3][0] = u;
    uv[3][1] = v - kCell;
}

std::vector<int> CGLBitmapFont::glyphsForText(const std::string& text, int set)
{
    // Set 1 gives offset 96, so 'A' (65) maps to glyph 161; set 0 maps it to 33.
    const int offset = -kFirstCode + 128 * effectiveSet(set);
    std::vector<int> glyphs;
    glyphs.reserve(text.size());
    // Bytes are read as unsigned char, so codes 128..159 stay positive and are compared correctly
    // with kLastCode.
    for (unsigned char c : text) {
        if (c < kFirstCode || c > kLastCode)
            continue;
        glyphs.push_back(c + offset);
    }
    return glyphs;
}

void CGLBitmapFont::print(const double position[3], const double scale[3], int set, const char* format, ...)
{
    if (!format || !position || m_listBase == 0)
        return;
    // vsnprintf truncates longer output and still terminates the buffer; n is the untruncated
    // length and is checked only for an encoding error.
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return;

    const std::vector<int> glyphs = glyphsForText(buffer, set);
    // glyphsForText has already dropped out-of-range bytes, so every value is a valid offset from
    // m_listBase.
    std::vector<GLuint> lists(glyphs.begin(), glyphs.end());

    // The identity makes position absolute in eye coordinates, whatever transform the caller had
    // set.
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    glTranslatef(static_cast<float>(position[0]), static_cast<float>(position[1]),
                 static_cast<float>(position[2]));
    // glCallLists adds m_listBase to each glyph index to get the list name.
    glListBase(m_listBase);
    // Only set 0 applies scale; a null scale keeps the glyphs 16 units high.
    if (effectiveSet(set) == 0 && scale)
        glScalef(static_cast<float>(scale[0]), static_cast<float>(scale[1]), static_cast<float>(scale[2]));
    if (!lists.empty())
        glCallLists(static_cast<GLsizei>(lists.size()), GL_UNSIGNED_INT, lists.data());
}

void CGLBitmapFont::drawLabels(const std::vector<std::array<double, 3>>& points, bool keepDepth,
                               int viewportWidth, int viewportHeight, const double scale[3],
                               const std::vector<std::string>& labels)
{
    const size_t count = std::min(points.size(), labels.size());
    // A zero height would make unit 0 and the division by it below meaningless.
    if (count == 0 || viewportHeight == 0)
        return;

    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
    // The caller's matrices and viewport are read before anything changes, because print replaces
    // the current matrix with the identity.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    // Attributes and the current matrix are saved so that the material, colour and enable changes
    // below are undone at the end.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, white);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);

    const double halfWidth = 0.5 * viewportWidth;
    const double halfHeight = 0.5 * viewportHeight;
    // Example: with an 800 x 600 viewport, unit is 75 pixels per eye unit, so window point (475,
    // 375) is placed at eye (1, 1, -18).
    const double unit = 0.125 * viewportHeight;
    // At the points' depth the label goes to the eye point that the projection shows at the
    // point's window position, its glyphs as many window pixels large as at depth -18 (one unit
    // there is `unit` pixels). An orthographic projection spans the same eye units per pixel
    // everywhere; in perspective the point's own depth sets them.
    const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < count; ++i) {
        GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
        if (gluProject(points[i][0], points[i][1], points[i][2], modelview, projection, viewport, &wx,
                       &wy, &wz) != GL_TRUE)
            continue;
        if (!keepDepth) {
            const double at[3] = {(wx - halfWidth) / unit, (wy - halfHeight) / unit, -18.0};
            print(at, scale, 0, "%s", labels[i].c_str());
            continue;
        }
        double at[3], up[3];
        // Unprojecting with an identity modelview gives eye coordinates. The second point, one
        // pixel higher, measures how many eye units one pixel spans at that depth. A failed
        // projection skips the label.
        if (gluUnProject(wx, wy, wz, identity, projection, viewport, &at[0], &at[1], &at[2]) != GL_TRUE ||
            gluUnProject(wx, wy + 1.0, wz, identity, projection, viewport, &up[0], &up[1], &up[2]) != GL_TRUE)
            continue;
        // The ratio rescales from the current viewport height to the height passed in. Example:
        // with both heights 600 and 0.01 eye units per pixel, k = 0.01 * 75 = 0.75.
        const double eyePerPixel = std::hypot(up[0] - at[0], up[1] - at[1], up[2] - at[2]) *
                                   (viewport[3] > 0 ? static_cast<double>(viewport[3]) / viewportHeight : 1.0);
        const double k = eyePerPixel * unit;
        const double sized[3] = {scale[0] * k, scale[1] * k, scale[2] * k};
        print(at, sized, 0, "%s", labels[i].c_str());
    }

    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    glPopAttrib();
}

void drawAxisLabels(bool keepDepth, int viewportWidth, int viewportHeight, CGLBitmapFont* font)
{
    if (!font)
        return;
    // 1.05 passes through float, so L is the float nearest 1.05 widened to double.
    const double L = static_cast<double>(1.05f);
    const std::vector<std::array<double, 3>> points = {
        {0.0, 0.0, 0.0}, {L, -0.07, 0.0}, {-0.1, L, 0.0}, {-0.08, 0.0, L}};
    const std::vector<std::string> labels = {"0", "X", "Y", "Z"};
    // With keepDepth false these make the 16-unit glyphs about 0.22 by 0.17 eye units; the zero z
    // scale flattens them.
    const double scale[3] = {0.0138, 0.0108, 0.0};
    font->drawLabels(points, keepDepth, viewportWidth, viewportHeight, scale, labels);
}
