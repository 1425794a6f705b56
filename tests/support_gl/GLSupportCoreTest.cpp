// The parts of the OpenGL helpers that need no GL context: glyph layout, colour conversion, arrow
// geometry and image decoding.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Paths.h"
#include "support/gl/GLBitmapFont.h"
#include "support/gl/GLDraw.h"
#include "support/gl/Texture.h"
#include "platform/testing/Fakes.h"
#include "tests/support_gl/TestImages.h"
#include "tests/common/TestUtil.h"

namespace {

// 'A' is byte 65 and set 0 starts at the blank (32), so its glyph is 65 - 32 = 33, which in a grid
// 16 wide is column 33 % 16 = 1, row 33 / 16 = 2.
TEST(BitmapFontLayout, LetterAOfSetZeroUsesGlyph33InColumn1Row2)
{
    const std::vector<int> glyphs = CGLBitmapFont::glyphsForText("A", 0);
    ASSERT_EQ(glyphs, std::vector<int>({33}));

    float uv[4][2];
    // Coordinates run in sixteenths: column 1 spans u from 1/16 = 0.0625 to 2/16 = 0.125, and row
    // 2, counted from the top, spans v from 1 - 3/16 = 0.8125 to 1 - 2/16 = 0.875, so the glyph's
    // top edge has the larger v.
    CGLBitmapFont::glyphTexCoords(glyphs[0], uv);
    // Corners (0,16), (16,16), (16,0), (0,0) of the glyph quad.
    const float expected[4][2] = {{0.0625f, 0.875f}, {0.125f, 0.875f}, {0.125f, 0.8125f}, {0.0625f, 0.8125f}};
    // Both axes of every corner are checked, and the message names the corner, so a change in the
    // corner order shows which one moved.
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(uv[k][0], expected[k][0]) << "corner " << k;
        EXPECT_FLOAT_EQ(uv[k][1], expected[k][1]) << "corner " << k;
    }
}

TEST(BitmapFontLayout, LastGlyphSitsInTheBottomRightCell)
{
    float uv[4][2];
    // Glyph 255 is column 15, row 15: corner 0 starts at u = 15/16 = 0.9375, v = 1 - 15/16 =
    // 0.0625, and the opposite corner 2 reaches the texture's edge at (1, 0).
    CGLBitmapFont::glyphTexCoords(255, uv);
    EXPECT_FLOAT_EQ(uv[0][0], 0.9375f);
    EXPECT_FLOAT_EQ(uv[0][1], 0.0625f);
    EXPECT_FLOAT_EQ(uv[2][0], 1.0f);
    EXPECT_FLOAT_EQ(uv[2][1], 0.0f);
}

TEST(BitmapFontLayout, GlyphsOfTextSkipBytesOutsideTheFont)
{
    struct Case {
        const char* name;
        std::string text;
        int set;
        std::vector<int> glyphs;
    };
    // The table pins the byte-to-glyph rule: blank (32) is 0 and tilde (126) is 94, bytes 32 to
    // 159 map to 0 to 127, and set 1 adds 128, so 'A' becomes 161. Bytes below 32 or from 160
    // upwards yield no entry at all, so a skipped byte leaves no gap in the list.
    const std::vector<Case> cases = {
        {"blank and tilde", " ~", 0, {0, 94}},
        {"set 1 moves by 128", "A", 1, {161}},
        {"set above 1 counts as 1", "A", 2, {161}},
        {"negative set counts as 0", "A", -3, {33}},
        {"line break and tab skipped", "A\nB\tC\r", 0, {33, 34, 35}},
        {"codes 159 kept, 160 skipped", std::string("\x9f\xa0", 2), 0, {127}},
        {"multi-byte character skipped", "\xe4\xb8\xad" "A", 0, {33}},
        {"latin-1 e acute in UTF-8 skipped", "\xc3\xa9", 1, {}},
        {"control bytes skipped", std::string("\x01\x1f", 2), 0, {}},
    };
    // Each case runs on its own, and its name in the failure message tells which rule broke.
    for (const Case& c : cases)
        EXPECT_EQ(CGLBitmapFont::glyphsForText(c.text, c.set), c.glyphs) << c.name;
}

// The working folder while it lives.
class WorkingFolder {
public:
    // The previous folder is saved before the change, so the destructor can return there even when
    // the test fails part way.
    explicit WorkingFolder(const std::string& folder) : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_previous); }
    // Copying is deleted so that only one object restores the saved folder.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// The font image is the start folder's own data/font.bmp when it has one; started from a folder
// without one (the program run by its path from elsewhere), it is the program's bundled font,
// read from the source tree here, whatever the working folder.
TEST(BitmapFontPath, TheStartFoldersFontElseTheBundledOne)
{
    // The expected bundled font is the copy in the source tree named by the QM_SOURCE_DIR
    // environment variable.
    const std::string bundled = std::string(std::getenv("QM_SOURCE_DIR")) + "/data/font.bmp";
    // own gets a data/font.bmp while elsewhere has none; elsewhere becomes the working folder, so
    // a relative data/font.bmp cannot be found there by accident.
    qmtest::TempDir own, elsewhere;
    std::filesystem::create_directory(own.file("data"));
    // The content is not an image: fontImagePath only chooses a path and does not read the file.
    qmtest::writeFile(own.file("data/font.bmp"), "not read here");
    const WorkingFolder cwd(elsewhere.path());
    // Empty, data-less and nonexistent start folders all give the bundled font, and a trailing
    // slash on the start folder does not change the returned path.
    const struct {
        std::string startFolder;
        std::string font;
    } cases[] = {
        {"", bundled},
        {elsewhere.path(), bundled},
        {elsewhere.path() + "/", bundled},
        {"/nonexistent/quillmor", bundled},
        {own.path(), own.file("data/font.bmp")},
        {own.path() + "/", own.file("data/font.bmp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startFolder);
        // Resetting first clears the start folder left by the previous case before this case sets
        // its own.
        resetGLSupportDefaults();
        g_glStartFolder = c.startFolder;
        EXPECT_EQ(fontImagePath(), c.font);
    }
    // The bundled font is the 16 x 16 glyph grid.
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    // The bundled font must decode to sides that are multiples of 16, one cell per glyph of the 16
    // x 16 grid.
    ASSERT_TRUE(CTexture::decodeRGBA(bundled, rgba, w, h));
    EXPECT_EQ(w % 16, 0);
    EXPECT_EQ(h % 16, 0);
    // A working folder with its own font and no start folder: the working folder's, as before.
    const WorkingFolder inOwn(own.path());
    resetGLSupportDefaults();
    // With no start folder the result stays the relative "data/font.bmp", found through the
    // working folder, which now holds one.
    EXPECT_EQ(fontImagePath(), "data/font.bmp");
    resetGLSupportDefaults();
    // resetGLSupportDefaults sets the start folder back to empty.
    EXPECT_EQ(g_glStartFolder, "");
}

TEST(BitmapFont, WithoutContextReportsAndHasNoLists)
{
    // Standard output is captured before the font is built, as that is where the failure is
    // printed.
    qmtest::StdoutCapture out;
    CGLBitmapFont font;
    // With no current GL context the constructor prints this line and builds no display lists,
    // which listBase reports as 0.
    EXPECT_EQ(out.take(), "Create Font Fails!\n");
    EXPECT_EQ(font.listBase(), 0u);
    const double at[3] = {0, 0, 0};
    const double scale[3] = {1, 1, 1};
    font.print(at, scale, 0, "%s", "ignored");  // no lists: nothing is called
}

TEST(ColorRef, ConvertsBgrBytesToUnitFloats)
{
    float rgb[3];
    // The value is read as 0x00BBGGRR: red is the low byte 0x00, green 0x80 = 128, blue 0xFF, and
    // each byte is divided by 255, so green is 128 / 255 ≈ 0.50196.
    colorRefToRGB(rgb, 0x00FF8000u);  // red 0, green 128, blue 255
    EXPECT_FLOAT_EQ(rgb[0], 0.0f);
    EXPECT_NEAR(rgb[1], 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(rgb[2], 1.0f);

    colorRefToRGB(rgb, 0xFF0000FFu);  // the top byte is ignored
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb[1], 0.0f);
    EXPECT_FLOAT_EQ(rgb[2], 0.0f);
}

TEST(ArrowGeometry, SettersFollowTheBaseAndShaftRadius)
{
    // 0.04 is the base radius that the setters scale; a new arrow has length scale 1 and one head.
    CGLArrow arrow(0.04f);
    EXPECT_FLOAT_EQ(arrow.shaftRadius(), 0.04f);
    EXPECT_FLOAT_EQ(arrow.lengthScale(), 1.0f);
    EXPECT_FALSE(arrow.doubleHeads());
    // setHead takes the head length and a factor on the base radius: 1.5 x 0.04 = 0.06.
    arrow.setHead(0.3f, 1.5f);
    EXPECT_FLOAT_EQ(arrow.headLength(), 0.3f);
    EXPECT_FLOAT_EQ(arrow.headRadius(), 0.06f);
    // setLength takes the length scale and a factor on the base radius for the shaft: 0.5 x 0.04 =
    // 0.02.
    arrow.setLength(2.0f, 0.5f);
    EXPECT_FLOAT_EQ(arrow.lengthScale(), 2.0f);
    EXPECT_FLOAT_EQ(arrow.shaftRadius(), 0.02f);
    EXPECT_FLOAT_EQ(arrow.headRadius(), 0.06f);  // set only by setHead
    // 3 x 0.04 = 0.12, not 3 x the current 0.02.
    arrow.setLength(1.0f, 3.0f);
    EXPECT_FLOAT_EQ(arrow.shaftRadius(), 0.12f);  // from the base radius, not the current one
}

TEST(ArrowGeometry, DirectionAlongZTurnsAboutTheXAxis)
{
    struct Case {
        double dz;
        double angle;
    };
    // Both directions lie on z, where z crossed with the direction is zero; the axis comes out as
    // (1, 0, 0) in both cases, with 0 degrees for +z and 180 degrees for -z, so a backward arrow
    // is turned over rather than left pointing forward.
    for (const Case c : {Case{2.0, 0.0}, Case{-2.0, 180.0}}) {
        CGLArrow arrow(0.04f);
        const double p1[3] = {1.0, 2.0, 3.0};
        const double p2[3] = {1.0, 2.0, 3.0 + c.dz};
        ASSERT_TRUE(arrow.computeGeometry(p1, p2));
        EXPECT_DOUBLE_EQ(arrow.rotationAxis()[0], 1.0) << c.dz;
        EXPECT_DOUBLE_EQ(arrow.rotationAxis()[1], 0.0) << c.dz;
        EXPECT_DOUBLE_EQ(arrow.rotationAxis()[2], 0.0) << c.dz;
        EXPECT_NEAR(arrow.rotationAngle(), c.angle, 1e-9) << c.dz;
        // The length is the distance between the points, |dz| = 2, whichever way the arrow points.
        EXPECT_FLOAT_EQ(arrow.length(), 2.0f);
    }
}

TEST(ArrowGeometry, DirectionAlongXTurnsAboutMinusYBy90Degrees)
{
    CGLArrow arrow(0.04f);
    const double p1[3] = {0.0, 0.0, 0.0};
    const double p2[3] = {3.0, 0.0, 0.0};
    ASSERT_TRUE(arrow.computeGeometry(p1, p2));
    // (0, 0, 1) x (3, 0, 0) = (0, 3, 0): rotating z onto x about +y.
    EXPECT_DOUBLE_EQ(arrow.rotationAxis()[0], 0.0);
    // The axis is the cross product left unnormalised: its y component is the direction's length,
    // 3.
    EXPECT_DOUBLE_EQ(arrow.rotationAxis()[1], 3.0);
    EXPECT_DOUBLE_EQ(arrow.rotationAxis()[2], 0.0);
    EXPECT_NEAR(arrow.rotationAngle(), 90.0, 1e-9);
}

TEST(ArrowGeometry, HeadAndShaftLengths)
{
    struct Case {
        const char* name;
        bool doubleHeads;
        float lengthScale;
        float head;
        double dx;
        float drawnHead;
        float shaft;
    };
    // Worked: 2 - 0.3 = 1.7; the scaled arrow is 1.5 x 2 = 3 long and its head is not scaled, 3 -
    // 0.5 = 2.5; two heads of 0.5 leave 3 - 1 = 2; two heads of 2 are cut to a third, 1 each,
    // leaving 1; one head of 2 on an arrow 1 long is cut to the whole length, leaving no shaft.
    const std::vector<Case> cases = {
        {"single head", false, 1.0f, 0.3f, 2.0, 0.3f, 1.7f},
        {"scaled length", false, 2.0f, 0.5f, 1.5, 0.5f, 2.5f},
        {"double heads fit", true, 1.0f, 0.5f, 3.0, 0.5f, 2.0f},
        {"double heads limited to a third", true, 1.0f, 2.0f, 3.0, 1.0f, 1.0f},
        {"single head longer than the arrow", false, 1.0f, 2.0f, 1.0, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        CGLArrow arrow(0.04f);
        arrow.setDoubleHeads(c.doubleHeads);
        // A shaft factor of 1 keeps the base radius; only the length scale varies between cases.
        arrow.setLength(c.lengthScale, 1.0f);
        arrow.setHead(c.head, 1.5f);
        const double p1[3] = {0.0, 0.0, 0.0};
        const double p2[3] = {c.dx, 0.0, 0.0};
        ASSERT_TRUE(arrow.computeGeometry(p1, p2)) << c.name;
        EXPECT_FLOAT_EQ(arrow.drawnHeadLength(), c.drawnHead) << c.name;
        EXPECT_NEAR(arrow.shaftLength(), c.shaft, 1e-6) << c.name;
        // Cutting changes only drawnHeadLength; the head length set by setHead stays as it was.
        EXPECT_FLOAT_EQ(arrow.headLength(), c.head) << c.name;  // the setting is kept
    }
}

TEST(ArrowGeometry, ZeroLengthArrowIsNotDrawn)
{
    CGLArrow arrow(0.04f);
    const double p[3] = {1.0, 1.0, 1.0};
    // Equal points give zero length, and the geometry is refused.
    EXPECT_FALSE(arrow.computeGeometry(p, p));
    const double nan3[3] = {NAN, 0.0, 0.0};
    // A NaN coordinate is refused the same way.
    EXPECT_FALSE(arrow.computeGeometry(p, nan3));
    arrow.draw(p, p);  // returns before any GL call
}

TEST(TextureDecode, TwoByOneRedBlueGivesRgbaBytes)
{
    qmtest::TempDir dir;
    // PNG and BMP go through the same decoder and must give identical bytes.
    for (const char* name : {"rb.png", "rb.bmp"}) {
        const std::string path = dir.file(name);
        ASSERT_TRUE(qmtest::writeRgbImage(path, 2, 1, {{255, 0, 0}, {0, 0, 255}}));
        std::vector<unsigned char> rgba;
        // The sizes start at -1 so the checks prove the decoder wrote them.
        int w = -1, h = -1;
        ASSERT_TRUE(CTexture::decodeRGBA(path, rgba, w, h)) << name;
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 1);
        // Each pixel gains an opaque alpha of 255: red then blue, 2 x 4 = 8 bytes.
        EXPECT_EQ(rgba, std::vector<unsigned char>({255, 0, 0, 255, 0, 0, 255, 255})) << name;
    }
}

TEST(TextureDecode, RowZeroIsTheBottomRow)
{
    qmtest::TempDir dir;
    const std::string path = dir.file("tb.png");
    // Top row green, bottom row white.
    ASSERT_TRUE(qmtest::writeRgbImage(path, 1, 2, {{0, 255, 0}, {255, 255, 255}}));
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(CTexture::decodeRGBA(path, rgba, w, h));
    // The white bottom row comes first, the reverse of the order the rows were written in,
    // matching OpenGL's use of the first row as t = 0.
    EXPECT_EQ(rgba, std::vector<unsigned char>({255, 255, 255, 255, 0, 255, 0, 255}));
}

TEST(TextureDecode, UnreadableFilesFail)
{
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("text.png"), "not an image\n");
    qmtest::writeFile(dir.file("empty.bmp"), "");
    for (const std::string& path :
         {dir.file("missing.png"), dir.file("text.png"), dir.file("empty.bmp"), dir.path(), std::string()}) {
        // The outputs start non-empty and non-zero, so the checks prove that a failed decode
        // resets them.
        std::vector<unsigned char> rgba = {1, 2, 3};
        int w = 5, h = 5;
        // allocFailed starts true to show that each of these failures clears it: none of them is
        // an allocation failure.
        bool allocFailed = true;
        EXPECT_FALSE(CTexture::decodeRGBA(path, rgba, w, h, &allocFailed)) << path;
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_TRUE(rgba.empty());
        EXPECT_FALSE(allocFailed);
    }
}

// What is wrong with a file that does not decode, named as the warnings about the program's own
// files name it; a cut-off file is refused also where the image library would make up the rest.
TEST(TextureDecode, EachBrokenFileIsNamedForWhatIsWrongWithIt)
{
    // The real shipped font and JPEG grid provide valid files to cut short.
    const std::string data = std::string(std::getenv("QM_SOURCE_DIR")) + "/data/";
    const std::string font = qmtest::readFile(data + "font.bmp");
    const std::string grid = qmtest::readFile(data + "grid_100x100.jpg");
    qmtest::TempDir dir;
    // This PNG is read back below as the content of a file named .bmp.
    ASSERT_TRUE(qmtest::writeRgbImage(dir.file("picture.png"), 2, 1, {{255, 0, 0}, {0, 0, 255}}));
    const struct {
        std::string name;
        std::string content;  // "-" for no file
        std::string problem;  // empty: it decodes
    } cases[] = {
        {"missing.bmp", "-", "no such file"},
        {"empty.bmp", "", "the file is empty"},
        {"text.bmp", "v 0 0 0\nf 1 1 1\n", "not an image"},
        {"half.bmp", font.substr(0, font.size() / 2), "the image is cut off"},
        {"headers.bmp", font.substr(0, 30), "the image is cut off"},
        {"last-byte.bmp", font.substr(0, font.size() - 1), "the image is cut off"},
        {"whole.bmp", font, ""},
        {"half.jpg", grid.substr(0, grid.size() / 2), "the image is cut off or damaged"},
        {"whole.jpg", grid, ""},
        {"damaged.png", std::string("\x89PNG\r\n\x1a\n", 8) + "no chunks", "the image cannot be decoded"},
        // The reader goes by what the file holds, not by its name.
        {"png-named.bmp", qmtest::readFile(dir.file("picture.png")), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("cases/" + c.name);
        std::filesystem::create_directories(dir.file("cases"));
        if (c.content != "-")
            qmtest::writeFile(path, c.content);
        std::vector<unsigned char> rgba;
        int w = 0, h = 0;
        std::string problem = "not set";
        // decodeRGBA succeeds exactly when no problem is expected, and the "not set" start shows
        // the problem text is written on success as well, set to empty.
        EXPECT_EQ(CTexture::decodeRGBA(path, rgba, w, h, nullptr, &problem), c.problem.empty());
        EXPECT_EQ(problem, c.problem);
    }
    std::string problem;
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    // A folder is reported as "not a file" rather than "no such file".
    EXPECT_FALSE(CTexture::decodeRGBA(dir.path(), rgba, w, h, nullptr, &problem));
    EXPECT_EQ(problem, "not a file");
}

// The places a shipped file is looked for: the start folder's copy, then the program's own data
// folders, each once, as full paths.
TEST(BundledFiles, TheStartFoldersCopyThenTheProgramsOwnEachOnce)
{
    qmtest::TempDir start, own, other;
    // The override lists own twice and other with a trailing slash, so the result shows duplicates
    // dropped and the slash removed.
    bundledDataFoldersOverride() = {own.path() + "/data", other.path() + "/data/", own.path() + "/data"};
    // Only the file name of the second argument is joined to each data folder, so own/data gives
    // own/data/font.bmp rather than own/data/data/font.bmp.
    EXPECT_EQ(bundledFileCandidates(start.path() + "/data/font.bmp", "data/font.bmp"),
              (std::vector<std::string>{start.path() + "/data/font.bmp", own.path() + "/data/font.bmp",
                                        other.path() + "/data/font.bmp"}));
    // Started in the program's own folder: that place is tried once.
    EXPECT_EQ(bundledFileCandidates(own.path() + "/./data/font.bmp", "data\\font.bmp"),
              (std::vector<std::string>{own.path() + "/data/font.bmp", other.path() + "/data/font.bmp"}));
    // A relative first choice is taken from the current directory.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(start.path());
    // The relative start folder copy is made absolute against the current directory.
    EXPECT_EQ(bundledFileCandidates("data/grid_100x100.jpg", "data/grid_100x100.jpg").front(),
              std::filesystem::current_path().string() + "/data/grid_100x100.jpg");
    std::filesystem::current_path(previous);
    // Clearing the override returns the other tests to the default data folders.
    bundledDataFoldersOverride().clear();
}

TEST(Texture, MissingFileIsReportedAndStaysEmptyWithoutNaN)
{
    // The sink records the message in place of showing it.
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir dir;
    const std::string path = dir.file("none.jpg");
    CTexture texture(path, true);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, platform::MessageKind::Warning);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text, "Cannot load the texture image: " + path);
    EXPECT_EQ(texture.width(), 0);
    EXPECT_EQ(texture.height(), 0);
    EXPECT_EQ(texture.textureName(), 0u);
    // An aspect of width over height would be 0 / 0 here; it must stay a number.
    EXPECT_FALSE(std::isnan(texture.aspect()));
    // The path is kept even on failure.
    EXPECT_EQ(texture.path(), path);
}

TEST(Texture, WithoutContextNothingIsUploaded)
{
    qmtest::TempDir dir;
    const std::string path = dir.file("rb.png");
    ASSERT_TRUE(qmtest::writeRgbImage(path, 2, 1, {{255, 0, 0}, {0, 0, 255}}));
    qmtest::StdoutCapture out;
    // The image decodes, but with no current context nothing is uploaded; the report goes to
    // standard output rather than the message sink, and width stays 0.
    CTexture texture(path, false);
    EXPECT_EQ(out.take(), "Cannot upload the texture " + path + ": no current OpenGL context\n");
    EXPECT_EQ(texture.textureName(), 0u);
    EXPECT_EQ(texture.width(), 0);
}

TEST(Texture, MinificationFilterWithoutMipmaps)
{
    struct Case {
        GLint given;
        GLint used;
    };
    const std::vector<Case> cases = {
        {GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST}, {GL_LINEAR, GL_NEAREST},
        {GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR},  {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST}, {GL_NEAREST, GL_NEAREST},
    };
    // The table fixes the result for each filter; a mipmap mode keeps the filter named after
    // MIPMAP, and std::hex prints the GL value on failure.
    for (const Case& c : cases)
        EXPECT_EQ(CTexture::minFilterWithoutMipmaps(c.given), c.used) << std::hex << c.given;
}

}  // namespace
