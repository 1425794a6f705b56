// The OpenGL helpers drawing into a framebuffer object of a compatibility-profile context; the
// images are probed by pixel.
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include "support/Paths.h"
#include "support/gl/GLBitmapFont.h"
#include "support/gl/GLDraw.h"
#include "support/gl/Texture.h"
#include "platform/testing/Fakes.h"
#include "tests/support_gl/GLTestMain.h"
#include "tests/support_gl/TestImages.h"
#include "tests/common/TestUtil.h"

namespace {

using qmtest::Rgb;

// With identity matrices, clip x maps to pixel (x + 1) x 128, so x = 0.5 lands on pixel 192.
constexpr int kSize = 256;
// Black is the clear colour, so it marks pixels nothing was drawn on.
const Rgb kBlack = {0, 0, 0};

::testing::AssertionResult colorNear(const Rgb& actual, const Rgb& expected, int tolerance = 8)
{
    // Each channel may differ by the tolerance, 8 by default, to absorb filtering and rounding;
    // the failure prints both colours.
    for (int k = 0; k < 3; ++k) {
        if (std::abs(int(actual[k]) - int(expected[k])) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2])
                   << ") expected (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                   << int(expected[2]) << ")";
    }
    return ::testing::AssertionSuccess();
}

Rgb modulateRed(const Rgb& c)
{
    // The expected colour of a font cell drawn under pure red: the cell keeps its red channel,
    // while green and blue drop to 0.
    return {c[0], 0, 0};
}

class GLRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every later step needs a current context; without one the test stops here.
        ASSERT_TRUE(qmtest::makeTestGLContextCurrent()) << "no OpenGL context";
        QOpenGLFramebufferObjectFormat format;
        // The depth attachment gives tests that enable GL_DEPTH_TEST a depth buffer to work with.
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        m_fbo = std::make_unique<QOpenGLFramebufferObject>(kSize, kSize, format);
        // Binding sends all drawing and glReadPixels to the framebuffer object.
        ASSERT_TRUE(m_fbo->bind());
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Lighting, culling, texturing and blending are off and the colour is white, so every test
        // starts from the same plain state.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        clear();
        // This clears shared helper settings such as g_glStartFolder.
        resetGLSupportDefaults();
        // Pending errors are drained so that TearDown's check sees only those raised by the test
        // itself.
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    void TearDown() override
    {
        // Any GL error left by the test fails it here.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        resetGLSupportDefaults();
        // m_fbo is null when SetUp stopped before creating it.
        if (m_fbo)
            m_fbo->release();
        m_fbo.reset();
    }

    void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

    // Window coordinates: (0, 0) is the bottom-left pixel.
    Rgb pixel(int x, int y)
    {
        unsigned char p[4] = {0, 0, 0, 0};
        // Waits for all drawing to finish before the read.
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // One pixel is read as RGBA bytes; alpha is dropped on return.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    // An orthographic projection in pixels.
    void pixelProjection()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel, with (0, 0) at the bottom left.
        glOrtho(0.0, kSize, 0.0, kSize, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
};

// ---------------------------------------------------------------------------------------------
// Textures

class GLTexture : public GLRender {
protected:
    void SetUp() override
    {
        GLRender::SetUp();
        m_path = m_dir.file("red_blue.png");
        // Each test here starts with a 2 x 1 image, red on the left and blue on the right.
        ASSERT_TRUE(qmtest::writeRgbImage(m_path, 2, 1, {{255, 0, 0}, {0, 0, 255}}));
    }
    qmtest::TempDir m_dir;
    std::string m_path;
};

TEST_F(GLTexture, TwoByOneRedBlueUploadsRgbaBytesWithAspectTwo)
{
    // Both upload paths must give the same sizes and bytes.
    for (bool mipmaps : {false, true}) {
        CTexture texture(m_path, mipmaps);
        EXPECT_EQ(texture.width(), 2);
        EXPECT_EQ(texture.height(), 1);
        EXPECT_EQ(texture.textureWidth(), 2);
        EXPECT_EQ(texture.textureHeight(), 1);
        // Aspect is width over height, 2 / 1.
        EXPECT_FLOAT_EQ(texture.aspect(), 2.0f);
        EXPECT_FLOAT_EQ(texture.sExtent(), 1.0f);
        EXPECT_FLOAT_EQ(texture.tExtent(), 1.0f);
        EXPECT_EQ(texture.hasMipmaps(), mipmaps);
        ASSERT_NE(texture.textureName(), 0u);

        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        // The constructor leaves its texture bound.
        EXPECT_EQ(static_cast<GLuint>(bound), texture.textureName()) << "the texture stays bound";

        // The buffer is filled with 7 so any byte the read leaves untouched shows up.
        std::vector<unsigned char> bytes(8, 7);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        EXPECT_EQ(bytes, std::vector<unsigned char>({255, 0, 0, 255, 0, 0, 255, 255})) << "mipmaps " << mipmaps;

        GLint level1Width = -1;
        // With mipmaps, level 1 of a 2 x 1 image is 1 x 1; without them, level 1 is undefined and
        // reports width 0.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
        EXPECT_EQ(level1Width, mipmaps ? 1 : 0);
    }
}

TEST_F(GLTexture, DestructionDeletesTheTextureObject)
{
    GLuint name = 0;
    {
        CTexture texture(m_path, true);
        name = texture.textureName();
        ASSERT_TRUE(glIsTexture(name));
    }
    // The destructor deleted the name.
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(GLTexture, SetParametersReducesTheMinificationFilterWithoutMipmaps)
{
    struct Case {
        bool mipmaps;
        GLint given;
        GLint used;
    };
    const std::vector<Case> cases = {
        {false, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST}, {false, GL_LINEAR, GL_NEAREST},
        {false, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR},  {true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST},
        {true, GL_LINEAR, GL_LINEAR},
    };
    for (const Case& c : cases) {
        CTexture texture(m_path, c.mipmaps);
        // Unbinding first shows that setParameters binds the texture itself.
        glBindTexture(GL_TEXTURE_2D, 0);
        // The arguments are magnification filter, minification filter, wrap s, wrap t and texture
        // environment mode, as checked below; only the minification filter changes, and only
        // without mipmaps.
        texture.setParameters(GL_LINEAR, c.given, GL_CLAMP, GL_REPEAT, GL_REPLACE);
        GLint bound = 0, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0, env = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        EXPECT_EQ(static_cast<GLuint>(bound), texture.textureName());
        EXPECT_EQ(minFilter, c.used) << "mipmaps " << c.mipmaps << " given 0x" << std::hex << c.given;
        EXPECT_EQ(magFilter, GL_LINEAR);
        EXPECT_EQ(wrapS, GL_CLAMP);
        EXPECT_EQ(wrapT, GL_REPEAT);
        EXPECT_EQ(env, GL_REPLACE);
    }
}

TEST_F(GLTexture, UnreadableImageIsReportedAndLeavesNoTexture)
{
    platform::testing::RecordingMessageSink sink;
    const std::string bad = m_dir.file("broken.png");
    // The content starts like a PNG but is not one.
    qmtest::writeFile(bad, "\x89PNG but not really");
    CTexture texture(bad, true);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Cannot load the texture image: " + bad);
    EXPECT_EQ(texture.width(), 0);
    EXPECT_EQ(texture.height(), 0);
    EXPECT_EQ(texture.textureName(), 0u);
    EXPECT_TRUE(std::isfinite(texture.aspect()));
    // TearDown's error check makes this fail if setParameters on a texture with no name raises a
    // GL error.
    texture.setParameters(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, GL_MODULATE);  // harmless
}

// ---------------------------------------------------------------------------------------------
// Bitmap font

// A font whose glyph cells are each filled with one colour, so the cell a glyph samples can be read
// back from the image.
class GLFont : public GLRender {
protected:
    void SetUp() override
    {
        GLRender::SetUp();
        // A font image whose cells are plain colours is written under m_dir, and the start folder
        // then points the constructor at it.
        ASSERT_TRUE(qmtest::writeCellFont(m_dir.path()));
        g_glStartFolder = m_dir.path();
        m_font = std::make_unique<CGLBitmapFont>();
        ASSERT_NE(m_font->listBase(), 0u);
        ASSERT_NE(m_font->texture(), nullptr);
        // 256 pixels wide: 16 cells of 16 pixels.
        ASSERT_EQ(m_font->texture()->width(), 256);
        // Pixel projection and texturing are what print needs to draw textured glyphs at pixel
        // positions.
        pixelProjection();
        glEnable(GL_TEXTURE_2D);
    }
    void TearDown() override
    {
        // The lists are released while the context is still current, before the base TearDown
        // drops the framebuffer.
        m_font->release();
        GLRender::TearDown();
    }

    qmtest::TempDir m_dir;
    std::unique_ptr<CGLBitmapFont> m_font;
};

TEST_F(GLFont, PrintSamplesTheCellOfEachCharacterAndAdvances15)
{
    // At pen (20, 100) with unit scale each glyph covers 16 x 16 pixels, from (20, 100) to (36,
    // 116), with its centre at (28, 108).
    const double at[3] = {20.0, 100.0, 0.0};
    const double unit[3] = {1.0, 1.0, 1.0};
    m_font->print(at, unit, 0, "%c%s", 'A', "B");
    EXPECT_TRUE(colorNear(pixel(28, 108), qmtest::fontCellColor(33)));       // 'A', column 1 row 2
    EXPECT_TRUE(colorNear(pixel(20 + 15 + 8, 108), qmtest::fontCellColor(34)));  // 'B' one pen step on
    // Below the pen's y of 100 nothing is drawn.
    EXPECT_TRUE(colorNear(pixel(28, 96), kBlack));
    // The centre of a third slot, 20 + 30 + 8 = 58, stays black: only two glyphs are drawn.
    EXPECT_TRUE(colorNear(pixel(28 + 30, 108), kBlack));
}

TEST_F(GLFont, PrintSkipsLineBreaksAndBytesOutsideTheFont)
{
    const double at[3] = {20.0, 100.0, 0.0};
    const double unit[3] = {1.0, 1.0, 1.0};
    // The line break and the skipped bytes do not advance the pen: 'A' takes the first slot and
    // the second stays empty.
    m_font->print(at, unit, 0, "\n\xc3\xa9%s\xe4\xb8\xad", "A");
    EXPECT_TRUE(colorNear(pixel(28, 108), qmtest::fontCellColor(33)));
    EXPECT_TRUE(colorNear(pixel(20 + 15 + 8, 108), kBlack));
}

TEST_F(GLFont, SetZeroIsScaledAndSetTwoDrawsSetOneUnscaled)
{
    const double at[3] = {20.0, 100.0, 0.0};
    const double twice[3] = {2.0, 2.0, 1.0};
    // Scale 2 makes the glyph 32 pixels wide, covering 20 to 52 and 100 to 132, so (44, 124) is
    // inside it.
    m_font->print(at, twice, 0, "A");
    EXPECT_TRUE(colorNear(pixel(20 + 24, 100 + 24), qmtest::fontCellColor(33)));

    clear();
    // Set 2 is drawn as set 1, glyph 33 + 128 = 161, and without the scale: 16 pixels, so (44,
    // 124) falls outside it.
    m_font->print(at, twice, 2, "A");
    EXPECT_TRUE(colorNear(pixel(28, 108), qmtest::fontCellColor(161)));
    EXPECT_TRUE(colorNear(pixel(20 + 24, 100 + 24), kBlack));
}

TEST_F(GLFont, PrintWithoutFormatDrawsNothing)
{
    const double at[3] = {20.0, 100.0, 0.0};
    const double unit[3] = {1.0, 1.0, 1.0};
    // A null format draws nothing, and TearDown checks it raised no GL error.
    m_font->print(at, unit, 0, nullptr);
    EXPECT_TRUE(colorNear(pixel(28, 108), kBlack));
}

TEST_F(GLFont, LongTextIsCutAt255Characters)
{
    // The pen starts 254 steps of 15 pixels left of x = 20, so the 255th character lands at 20.
    const double at[3] = {-15.0 * 254 + 20.0, 100.0, 0.0};
    const double unit[3] = {1.0, 1.0, 1.0};
    // 254 blanks, then "AB": glyph 255 ('A') lands at x = 20 and 'B' is cut off.
    m_font->print(at, unit, 0, "%254s%s", "", "AB");
    EXPECT_TRUE(colorNear(pixel(28, 108), qmtest::fontCellColor(33)));
    EXPECT_TRUE(colorNear(pixel(20 + 15 + 8, 108), kBlack));
}

// Labels: a perspective projection in which eye depth -18 spans 4 units above the centre, the
// frame drawLabels places its text in.
void labelProjection()
{
    // fovy = 2 atan(4 / 18) is about 25.06 degrees with aspect 1, so the 256 pixels span 8 units
    // at depth 18, 32 pixels per unit; the translation then moves the points 5 units into the
    // scene.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(2.0 * std::atan(4.0 / 18.0) * 180.0 / M_PI, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.0, 0.0, -5.0);
}

std::array<double, 3> windowPosition(const std::array<double, 3>& p)
{
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    std::array<double, 3> w{};
    // gluProject uses the current matrices and viewport, so the result is in window pixels with
    // the same bottom-left origin as pixel.
    gluProject(p[0], p[1], p[2], mv, pr, vp, &w[0], &w[1], &w[2]);
    return w;
}

TEST_F(GLFont, LabelsAreDrawnInRedAtTheWindowPositionOfTheirPoints)
{
    labelProjection();
    // The caller's state is made distinct, with texturing off, depth test on and the colour green,
    // so the checks below show what drawLabels gives back.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    GLdouble before[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, before);

    const std::vector<std::array<double, 3>> points = {{0.5, 0.3, 0.0}, {-0.6, -0.4, 0.0}};
    const std::array<double, 3> a = windowPosition(points[0]);
    const std::array<double, 3> b = windowPosition(points[1]);
    const double scale[3] = {0.05, 0.05, 1.0};  // glyphs of 0.8 eye units, 25.6 pixels
    m_font->drawLabels(points, false, kSize, kSize, scale, {"A", "Z"});

    // 12 pixels past the point's window position lies inside a glyph about 25.6 pixels wide; drawn
    // in red, only the red of cell 33 ('A') remains.
    EXPECT_TRUE(colorNear(pixel(int(a[0]) + 12, int(a[1]) + 12), modulateRed(qmtest::fontCellColor(33))));
    // 'Z' is byte 90, glyph 90 - 32 = 58.
    EXPECT_TRUE(colorNear(pixel(int(b[0]) + 12, int(b[1]) + 12), modulateRed(qmtest::fontCellColor(58))));
    // The glyph starts at the point's window position, so just below and left of it nothing is
    // drawn.
    EXPECT_TRUE(colorNear(pixel(int(a[0]) - 5, int(a[1]) - 5), kBlack));

    // The caller's state and matrix come back.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[0], 0.0f);
    EXPECT_FLOAT_EQ(color[1], 1.0f);
    GLdouble after[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    // The modelview matrix must come back unchanged, element by element.
    for (int k = 0; k < 16; ++k)
        EXPECT_DOUBLE_EQ(after[k], before[k]) << k;
}

TEST_F(GLFont, LabelsWithMorePointsThanTextsStopAtTheShorterList)
{
    labelProjection();
    const std::vector<std::array<double, 3>> points = {{0.5, 0.3, 0.0}, {-0.6, -0.4, 0.0}};
    const std::array<double, 3> b = windowPosition(points[1]);
    const double scale[3] = {0.05, 0.05, 1.0};
    // One text for two points: the second point gets no label.
    m_font->drawLabels(points, false, kSize, kSize, scale, {"A"});
    // Empty lists draw nothing and must raise no GL error.
    m_font->drawLabels({}, false, kSize, kSize, scale, {});
    EXPECT_TRUE(colorNear(pixel(int(b[0]) + 12, int(b[1]) + 12), kBlack));
}

TEST_F(GLFont, AxisLabelsNameTheTipsOfTheAxes)
{
    labelProjection();
    // Without a font nothing is drawn, and the call must not fail.
    drawAxisLabels(false, kSize, kSize, nullptr);
    // The probe uses the float 1.05f widened to double, the value the x label is expected at.
    const std::array<double, 3> x = windowPosition({static_cast<double>(1.05f), -0.07, 0.0});
    const std::array<double, 3> y = windowPosition({-0.1, static_cast<double>(1.05f), 0.0});
    EXPECT_TRUE(colorNear(pixel(int(x[0]) + 3, int(x[1]) + 2), kBlack)) << "no font, no labels";

    drawAxisLabels(false, kSize, kSize, m_font.get());
    // Glyphs are 16 x 0.0138 by 16 x 0.0108 eye units: about 7 x 5.5 pixels.
    EXPECT_TRUE(colorNear(pixel(int(x[0]) + 3, int(x[1]) + 2), modulateRed(qmtest::fontCellColor('X' - 32))));
    EXPECT_TRUE(colorNear(pixel(int(y[0]) + 3, int(y[1]) + 2), modulateRed(qmtest::fontCellColor('Y' - 32))));
}

// The start folder's own font image is read first: one that cannot be read is named, and the
// program's own is read in its place; with no readable font anywhere every place is named and the
// glyphs are drawn untextured.
TEST_F(GLRender, UnreadableFontImageIsReportedAndGlyphsDrawUntextured)
{
    const std::string bundled = std::string(std::getenv("QM_SOURCE_DIR")) + "/data/font.bmp";
    qmtest::TempDir empty, ownFolder;
    std::filesystem::create_directory(empty.file("data"));
    // The start folder holds a font file that is not an image, so it is tried first and fails.
    qmtest::writeFile(empty.file("data/font.bmp"), "not an image");
    g_glStartFolder = empty.path();
    {
        platform::testing::RecordingMessageSink sink;
        CGLBitmapFont font;
        ASSERT_EQ(sink.messages.size(), 1u);
        // The message gives the failing path with its reason in parentheses, then names the file
        // used instead.
        EXPECT_EQ(sink.messages[0].text, "Cannot load the texture image: " + empty.path() +
                                             "/data/font.bmp (not an image).\nUsing " + bundled + " instead.");
        ASSERT_NE(font.texture(), nullptr);
        EXPECT_EQ(font.texture()->path(), bundled);
        // Released inside the block, while the context is still current.
        font.release();
    }

    // The only data folder now has no font, so the fallback fails too.
    bundledDataFoldersOverride() = {ownFolder.path()};
    platform::testing::RecordingMessageSink sink;
    CGLBitmapFont font;
    // The override is cleared straight away, so a failed assertion below cannot leave it set for
    // later tests.
    bundledDataFoldersOverride().clear();
    ASSERT_EQ(sink.messages.size(), 1u);
    // One message names every place tried with its reason; the second place is the data folder
    // plus "/font.bmp".
    EXPECT_EQ(sink.messages[0].text, "Cannot load the texture image: " + empty.path() +
                                         "/data/font.bmp (not an image).\nCannot load the texture image: " +
                                         ownFolder.path() + "/font.bmp (no such file).\nGoing on without it.");
    EXPECT_EQ(font.texture(), nullptr);
    // With no texture the display lists are still built, so text can still be drawn.
    ASSERT_NE(font.listBase(), 0u);

    pixelProjection();
    glEnable(GL_TEXTURE_2D);
    // Texturing is on but there is no texture, so the glyph should come out in the plain yellow
    // current colour.
    glColor3f(1.0f, 1.0f, 0.0f);
    const double at[3] = {20.0, 100.0, 0.0};
    const double unit[3] = {1.0, 1.0, 1.0};
    font.print(at, unit, 0, "A");
    EXPECT_TRUE(colorNear(pixel(28, 108), {255, 255, 0}));
    font.release();
    // release sets listBase back to 0.
    EXPECT_EQ(font.listBase(), 0u);
}

// Started in the source tree or in a folder without a data/ folder of its own, the font is the
// bundled one, read without a word.
TEST_F(GLRender, BundledFontImageLoadsFromTheStartFolderOrTheProgramsOwn)
{
    const char* source = std::getenv("QM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    qmtest::TempDir elsewhere;
    // The source tree has its own data folder while elsewhere has none; both must give the bundled
    // 256 x 256 font with no message.
    for (const std::string& start : {std::string(source), elsewhere.path()}) {
        SCOPED_TRACE(start);
        platform::testing::RecordingMessageSink sink;
        g_glStartFolder = start;
        CGLBitmapFont font;
        EXPECT_TRUE(sink.messages.empty());
        ASSERT_NE(font.texture(), nullptr);
        EXPECT_EQ(font.texture()->width(), 256);
        EXPECT_EQ(font.texture()->height(), 256);
        EXPECT_NE(font.textureName(), 0u);
        font.release();
    }
}

// ---------------------------------------------------------------------------------------------
// Axes and arrows

TEST_F(GLRender, CoordinateAxesDrawColouredLinesWithHeads)
{
    // With identity matrices the axes run from the origin towards 1 in clip space.
    drawCoordinateAxes();
    // x = 0.5 is pixel 192; the tolerance of 40 allows for the edges of the thin lines.
    EXPECT_TRUE(colorNear(pixel(192, 128), {255, 0, 0}, 40));  // x = 0.5 on the x axis
    EXPECT_TRUE(colorNear(pixel(128, 192), {0, 255, 0}, 40));  // y = 0.5 on the y axis
    EXPECT_TRUE(colorNear(pixel(192, 192), kBlack));
    // The axes start at the origin, so x = -0.5 (pixel 64) is empty.
    EXPECT_TRUE(colorNear(pixel(64, 128), kBlack));  // nothing on the negative side
    // drawCoordinateAxes leaves blending and line smoothing off and the line width at 1.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 1.0f);

    // Zoom onto the tip of the x axis: x 0.85..1.05, y -0.1..0.1.
    clear();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The view now covers 0.2 units on each side, so 256 pixels span the head near x = 1.
    glOrtho(0.85, 1.05, -0.1, 0.1, -2.0, 2.0);
    glMatrixMode(GL_MODELVIEW);
    drawCoordinateAxes();
    auto at = [](double x, double y) {
        return std::array<int, 2>{int((x - 0.85) / 0.2 * kSize), int((y + 0.1) / 0.2 * kSize)};
    };
    // Inside the head: above and below the axis at 0.92, and on the axis at 0.91 and 0.95.
    for (const auto& p : {at(0.92, 0.025), at(0.92, -0.025), at(0.95, 0.0), at(0.91, 0.0)})
        EXPECT_TRUE(colorNear(pixel(p[0], p[1]), {255, 0, 0}, 40)) << p[0] << "," << p[1];
    // Outside: 0.05 above the axis at 0.92, off the axis at 0.88, beyond the tip at 1.02, and off
    // to the side near the tip at 0.98.
    for (const auto& p : {at(0.92, 0.05), at(0.88, 0.025), at(1.02, 0.0), at(0.98, 0.02)})
        EXPECT_TRUE(colorNear(pixel(p[0], p[1]), kBlack, 40)) << p[0] << "," << p[1];
}

// Arrows along z seen from the side: the view turns z onto the screen's x axis.
class GLArrowRender : public GLRender {
protected:
    void SetUp() override
    {
        GLRender::SetUp();
        // Turning 90 degrees about y sends z to screen +x, so arrows along z are seen from the
        // side.
        glRotated(90.0, 0.0, 1.0, 0.0);
    }
    bool filledAt(double x, double y)
    {
        // Maps clip coordinates -1..1 to pixels; a red channel above 128 counts as drawn.
        const Rgb p = pixel(int((x + 1.0) * 0.5 * kSize), int((y + 1.0) * 0.5 * kSize));
        return p[0] > 128;
    }
};

TEST_F(GLArrowRender, ArrowsAlongZPointTheirHeadToTheEnd)
{
    struct Case {
        double from;
        double to;
        double headSide;  // screen x of the head
    };
    // A forward and a reversed arrow: the head must sit at the `to` end, on screen x = headSide.
    for (const Case c : {Case{-0.8, 0.8, 1.0}, Case{0.8, -0.8, -1.0}}) {
        clear();
        CGLArrow arrow(0.1f);
        arrow.setHead(0.4f, 2.0f);  // head radius 0.2 over the last 0.4
        const double p1[3] = {0.0, 0.0, c.from};
        const double p2[3] = {0.0, 0.0, c.to};
        glColor3f(1.0f, 0.0f, 0.0f);
        arrow.draw(p1, p2);
        EXPECT_TRUE(filledAt(0.0, 0.0)) << "shaft, arrow to " << c.to;
        // Height 0.15 lies beyond the shaft radius 0.1 but within the head radius 0.2, just past
        // the head's base at 0.4.
        EXPECT_TRUE(filledAt(0.45 * c.headSide, 0.15)) << "head, arrow to " << c.to;
        EXPECT_FALSE(filledAt(-0.45 * c.headSide, 0.15)) << "no head at the tail, arrow to " << c.to;
        // At x = 0 only the shaft is present, and 0.15 is outside its radius 0.1.
        EXPECT_FALSE(filledAt(0.0, 0.15)) << "shaft is thinner, arrow to " << c.to;
        // The tip is at 0.8, so 0.9 is empty.
        EXPECT_FALSE(filledAt(0.9 * c.headSide, 0.0)) << "ends at the tip, arrow to " << c.to;
    }
}

TEST_F(GLArrowRender, DoubleHeadedArrowAndStick)
{
    CGLArrow arrow(0.1f);
    arrow.setHead(0.4f, 2.0f);
    arrow.setDoubleHeads(true);
    const double p1[3] = {0.0, 0.0, -0.8};
    const double p2[3] = {0.0, 0.0, 0.8};
    glColor3f(1.0f, 0.0f, 0.0f);
    // With two heads, both ends show a head at height 0.15.
    arrow.draw(p1, p2);
    EXPECT_TRUE(filledAt(0.45, 0.15));
    EXPECT_TRUE(filledAt(-0.45, 0.15));
    EXPECT_FALSE(filledAt(0.0, 0.15));

    clear();
    // drawStick reaches at least x = 0.7 on the axis, but shows no head at 0.45 and ends before
    // 0.9.
    arrow.drawStick(p1, p2);
    EXPECT_TRUE(filledAt(0.0, 0.05));
    EXPECT_TRUE(filledAt(0.7, 0.05));
    EXPECT_FALSE(filledAt(0.45, 0.15));
    EXPECT_FALSE(filledAt(0.9, 0.0));
}

TEST_F(GLRender, ArrowInThePlaneLiesAtZeroDepth)
{
    CGLArrow arrow(0.05f);
    arrow.setHead(0.2f, 2.0f);
    const double p1[2] = {-0.5, 0.5};
    const double p2[2] = {0.5, 0.5};
    glColor3f(1.0f, 0.0f, 0.0f);
    // draw2D places the arrow at depth 0, inside the identity depth range; y = 0.5 maps to pixel
    // 192.
    arrow.draw2D(p1, p2);
    EXPECT_TRUE(colorNear(pixel(128, 192), {255, 0, 0}));
    // The mirror position below the axis, y = -0.5, stays empty.
    EXPECT_TRUE(colorNear(pixel(128, 64), kBlack));
}

}  // namespace
