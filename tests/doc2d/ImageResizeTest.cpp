// Image_Resize: loading (and keeping the old image when a load fails), the pixel buffer's row
// order, the 15 x 20 grid, saving at the loaded file's depth, the saliency map and the ".pip"
// files of picked image points.
#include <sstream>

#include <FreeImage.h>
#include <QImage>

#include <gtest/gtest.h>

#include "doc2d/ImageResize.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

namespace {

// Resolves a test image under the "images" folder of the test data.
std::string fixture(const std::string& name)
{
    return qmtest::dataPath("images/" + name);
}

// Bit depth and colour type of an image file as the image library reads it.
struct FileDepth {
    int bpp = 0;
    bool grey = false;
};
// Detects the format from the file itself, loads it and reports its bits per pixel and whether its
// colour type is greyscale; an unknown format or failed load yields 0 and false, which fails any
// depth check.
FileDepth depthOf(const std::string& path)
{
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    FIBITMAP* dib = fif == FIF_UNKNOWN ? nullptr : FreeImage_Load(fif, path.c_str(), 0);
    if (!dib)
        return {};
    FileDepth d{static_cast<int>(FreeImage_GetBPP(dib)), FreeImage_GetColorType(dib) == FIC_MINISBLACK};
    FreeImage_Unload(dib);
    return d;
}

}  // namespace

// Each test gets its own message recorder, used by the picked-points test, and its own temporary
// folder for written files.
class ImageResizeTest : public ::testing::Test {
protected:
    platform::testing::RecordingMessageSink messages;
    qmtest::TempDir dir;
};

TEST_F(ImageResizeTest, PixelsAreKeptBottomRowFirstAndReadTopDown)
{
    Image_Resize img;
    ASSERT_TRUE(img.LoadFromFile(fixture("four_colors_2x2.png").c_str()));
    ASSERT_EQ(img.m_imageWidth, 2);
    ASSERT_EQ(img.m_imageHeight, 2);
    // Right after a load the current size equals the loaded size.
    EXPECT_EQ(img.m_curWidth, 2);
    EXPECT_EQ(img.m_curHeight, 2);
    // The file's top row is red, green; its bottom row blue, white. The buffer starts with the
    // bottom row, four bytes blue, green, red, alpha.
    ASSERT_EQ(img.m_pixels.size(), 4u);
    // Pixels are stored blue, green, red, alpha, so {255, 0, 0, 255} is blue; entries 0 and 1 hold
    // the file's bottom row, 2 and 3 its top row.
    EXPECT_EQ(img.m_pixels[0], (Image_Resize::Pixel{255, 0, 0, 255}));      // blue
    EXPECT_EQ(img.m_pixels[1], (Image_Resize::Pixel{255, 255, 255, 255}));  // white
    EXPECT_EQ(img.m_pixels[2], (Image_Resize::Pixel{0, 0, 255, 255}));      // red
    EXPECT_EQ(img.m_pixels[3], (Image_Resize::Pixel{0, 255, 0, 255}));      // green

    struct Probe {
        int x, y;
        bool inside;
        int r, g, b;
    };
    // getPixelRGB takes y counted from the top, so (0,0) is red although red sits at index 2; any
    // coordinate outside 0..1, negatives included, returns false.
    const Probe probes[] = {
        {0, 0, true, 255, 0, 0},     {1, 0, true, 0, 255, 0}, {0, 1, true, 0, 0, 255},
        {1, 1, true, 255, 255, 255}, {2, 0, false, 0, 0, 0},  {0, 2, false, 0, 0, 0},
        {0, -1, false, 0, 0, 0},     {-1, 0, false, 0, 0, 0}, {2, 2, false, 0, 0, 0},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // A value of 7 marks the outputs, so a failed lookup can be shown to leave them untouched.
        std::uint8_t r = 7, g = 7, b = 7;
        EXPECT_EQ(img.getPixelRGB(p.x, p.y, r, g, b), p.inside);
        if (p.inside) {
            EXPECT_EQ(r, p.r);
            EXPECT_EQ(g, p.g);
            EXPECT_EQ(b, p.b);
        } else {
            EXPECT_EQ(r, 7);
        }
    }
    // The display picture is the right way up.
    const QImage shown = img.displayImage();
    ASSERT_EQ(shown.size(), QSize(2, 2));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(0, 1), QColor(0, 0, 255));
}

// The grid is always 15 columns by 20 rows, 300 cells indexed row * 15 + col. Classes: 5, 6, 7, 8
// at row 0/col 0, row 19/col 0, row 0/col 14 and row 19/col 14; 0 and 1 on columns 0 and 14, 2 and
// 3 on rows 0 and 19, and 4 inside.
TEST_F(ImageResizeTest, GridOf15By20CellsWithTheirClasses)
{
    // 30 x 40: cells of 2 x 2 pixels.
    Image_Resize img;
    ASSERT_TRUE(img.LoadFromFile(fixture("gradient_30x40.png").c_str()));
    ASSERT_EQ(img.m_quads.size(), 300u);
    struct Cell {
        int row, col, cls;
    };
    const Cell cells[] = {{0, 0, 5},  {19, 0, 6}, {0, 14, 7}, {19, 14, 8}, {7, 0, 0},
                          {7, 14, 1}, {0, 6, 2},  {19, 6, 3}, {7, 6, 4},   {1, 1, 4}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col);
        const Quad& q = img.m_quads[static_cast<size_t>(c.row * 15 + c.col)];
        EXPECT_EQ(q.m_index, c.row * 15 + c.col);
        EXPECT_EQ(q.m_class, c.cls);
        // A 30 x 40 image gives cells 30/15 = 2 wide and 40/20 = 2 high; the corners run P0
        // (x0,y0), P1 down, P2 diagonal, P3 across.
        const double x0 = 2.0 * c.col, y0 = 2.0 * c.row;
        EXPECT_DOUBLE_EQ(q.m_corners[0].x, x0);
        EXPECT_DOUBLE_EQ(q.m_corners[0].y, y0);
        EXPECT_DOUBLE_EQ(q.m_corners[1].x, x0);
        EXPECT_DOUBLE_EQ(q.m_corners[1].y, y0 + 2.0);
        EXPECT_DOUBLE_EQ(q.m_corners[2].x, x0 + 2.0);
        EXPECT_DOUBLE_EQ(q.m_corners[2].y, y0 + 2.0);
        EXPECT_DOUBLE_EQ(q.m_corners[3].x, x0 + 2.0);
        EXPECT_DOUBLE_EQ(q.m_corners[3].y, y0);
        // Corner indices point into a lattice 16 vertices wide, e.g. row 7 col 6 gives 118, 134,
        // 135, 119.
        EXPECT_EQ(q.m_cornerIndices[0], 16 * c.row + c.col);
        EXPECT_EQ(q.m_cornerIndices[1], 16 * (c.row + 1) + c.col);
        EXPECT_EQ(q.m_cornerIndices[2], 16 * (c.row + 1) + c.col + 1);
        EXPECT_EQ(q.m_cornerIndices[3], 16 * c.row + c.col + 1);
        EXPECT_FLOAT_EQ(q.m_size2, 16.0f);
        EXPECT_DOUBLE_EQ(q.m_edges[0].y, 2.0);   // P1 - P0
        EXPECT_DOUBLE_EQ(q.m_edges[1].x, 2.0);   // P2 - P1
        EXPECT_DOUBLE_EQ(q.m_edges[3].x, -2.0);  // P0 - P3
    }

    // 16 x 21: cells of 16/15 x 21/20 pixels.
    QImage odd(16, 21, QImage::Format_RGB32);
    odd.fill(Qt::gray);
    const std::string path = dir.file("odd.png");
    ASSERT_TRUE(odd.save(QString::fromStdString(path)));
    // Loading again into the same object rebuilds the grid instead of adding to it: still 300
    // cells.
    ASSERT_TRUE(img.LoadFromFile(path.c_str()));
    ASSERT_EQ(img.m_quads.size(), 300u);
    const Quad& last = img.m_quads.back();
    EXPECT_EQ(last.m_class, 8);
    // Cells are 16/15 wide and 21/20 = 1.05 high; the last cell starts at (14 * 16/15, 19.95) and
    // ends exactly at (16, 21), with 1e-12 allowing for rounding.
    EXPECT_NEAR(last.m_corners[0].x, 14 * 16.0 / 15, 1e-12);
    EXPECT_NEAR(last.m_corners[0].y, 19 * 1.05, 1e-12);
    EXPECT_NEAR(last.m_corners[2].x, 16.0, 1e-12);
    EXPECT_NEAR(last.m_corners[2].y, 21.0, 1e-12);
    // Index 47 is row 3 col 2, an interior cell; its P1 lies at y = 4 * 1.05 = 4.2.
    const Quad& mid = img.m_quads[static_cast<size_t>(3 * 15 + 2)];
    EXPECT_NEAR(mid.m_corners[0].x, 2 * 16.0 / 15, 1e-12);
    EXPECT_NEAR(mid.m_corners[1].y, 4 * 1.05, 1e-12);
    EXPECT_EQ(mid.m_class, 4);
}

// After one good load, a truncated file and a missing file must both fail without touching the
// image that is already there.
TEST_F(ImageResizeTest, AFailedLoadKeepsTheImageThatWasThere)
{
    Image_Resize img;
    ASSERT_TRUE(img.LoadFromFile(fixture("four_colors_2x2.png").c_str()));
    const auto pixels = img.m_pixels;
    for (const std::string& bad : {fixture("truncated.png"), dir.file("missing.png")}) {
        SCOPED_TRACE(bad);
        qmtest::StdoutCapture out;
        EXPECT_FALSE(img.LoadFromFile(bad.c_str()));
        // Both lines appear because an image is already loaded when the read fails.
        EXPECT_EQ(out.take(),
                  "#Image_Resize::LoadFromFile# : already loaded a image file!\n"
                  "#Image_Resize::LoadFromFile# : Error in Read Image File itself!\n ");
        // Size, pixels and the 300-cell grid all survive the failed load.
        EXPECT_EQ(img.width(), 2);
        EXPECT_EQ(img.height(), 2);
        EXPECT_EQ(img.m_pixels, pixels);
        EXPECT_EQ(img.m_quads.size(), 300u);
    }
    qmtest::StdoutCapture out;
    // A null name fails before any read; only the name error is required somewhere in the output.
    EXPECT_FALSE(img.LoadFromFile(nullptr));
    EXPECT_NE(out.take().find("#Image_Resize::LoadFromFile# : ERROR! check file name!\n"), std::string::npos);

    // A fresh object that never loaded shows nothing.
    Image_Resize empty;
    EXPECT_FALSE(empty.LoadFromFile(fixture("truncated.png").c_str()));
    EXPECT_EQ(empty.width(), 0);
    EXPECT_TRUE(empty.displayImage().isNull());
    EXPECT_TRUE(empty.m_quads.empty());
}

TEST_F(ImageResizeTest, SaveWritesTheFormatOfTheExtensionAtTheLoadedDepth)
{
    struct Case {
        const char* source;
        const char* target;
        bool ok;
        int bpp;
        bool grey;
    };
    // A 24-bit picture stays 24-bit (JPEG holds no 32 bits at all), a grey one stays grey 8-bit
    // (GIF holds 8 bits only), and an extension no writer knows fails.
    const Case cases[] = {
        {"four_colors_2x2.png", "out.png", true, 24, false}, {"four_colors_2x2.png", "out.bmp", true, 24, false},
        {"four_colors_2x2.png", "out.jpg", true, 24, false}, {"four_colors_2x2.png", "out.tif", true, 24, false},
        {"four_colors_2x2.png", "out.gif", true, 8, false},  {"grey_3x2.png", "grey.png", true, 8, true},
        {"grey_3x2.png", "grey.bmp", true, 8, true},         {"four_colors_2x2.png", "out.xyz", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // A fresh object per case, so each save starts from its own loaded source.
        Image_Resize img;
        ASSERT_TRUE(img.LoadFromFile(fixture(c.source).c_str()));
        const std::string path = dir.file(c.target);
        qmtest::StdoutCapture out;
        EXPECT_EQ(img.Save(path.c_str()), c.ok);
        const std::string text = out.take();
        if (!c.ok) {
            EXPECT_EQ(text, "#Image_Resize::Save# : Saving file itself error!\n");
            continue;
        }
        // The success message is matched exactly, with the full target path inside it.
        EXPECT_EQ(text, "save to :" + path + "successfullly!\n");
        // Depth is read back through FreeImage directly, independently of Image_Resize's own
        // loader.
        const FileDepth d = depthOf(path);
        EXPECT_EQ(d.bpp, c.bpp);
        EXPECT_EQ(d.grey, c.grey);
        // Lossless formats give the same pixels back.
        if (std::string(c.target).find(".jpg") == std::string::npos) {
            // The whole buffer, alpha included, must come back equal after a round trip.
            Image_Resize back;
            ASSERT_TRUE(back.LoadFromFile(path.c_str()));
            EXPECT_EQ(back.m_pixels, img.m_pixels);
        }
    }
}

TEST_F(ImageResizeTest, AFailedSaveLeavesTheTargetAlone)
{
    Image_Resize img;
    ASSERT_TRUE(img.LoadFromFile(fixture("four_colors_2x2.png").c_str()));
    qmtest::StdoutCapture out;
    // The folder does not exist, so the write fails and prints the save error.
    EXPECT_FALSE(img.Save(dir.file("no/such/folder/out.png").c_str()));
    EXPECT_EQ(out.take(), "#Image_Resize::Save# : Saving file itself error!\n");
    // An image with nothing loaded writes nothing.
    Image_Resize empty;
    const std::string path = dir.file("kept.png");
    // Pre-filled with "old" to detect any write at all.
    qmtest::writeFile(path, "old");
    qmtest::StdoutCapture out2;
    EXPECT_FALSE(empty.Save(path.c_str()));
    // Output discarded; only the untouched file matters here.
    out2.take();
    EXPECT_EQ(qmtest::readFile(path), "old");
}

TEST_F(ImageResizeTest, SaliencyMapIsRescaledToTheImage)
{
    Image_Resize img;
    qmtest::StdoutCapture none;
    // A null name is rejected even before any image is loaded.
    EXPECT_FALSE(img.LoadSalienceMap(nullptr));
    EXPECT_EQ(none.take(), "#Image_Resize::LoadSalienceMap# : ERROR! check file name!\n");
    ASSERT_TRUE(img.LoadFromFile(fixture("gradient_30x40.png").c_str()));
    qmtest::StdoutCapture bad;
    // A map that fails to load leaves the saliency buffer empty.
    EXPECT_FALSE(img.LoadSalienceMap(fixture("truncated.png").c_str()));
    EXPECT_EQ(bad.take(), "#Image_Resize::LoadSalienceMap# : Error in Read Salience Image !\n ");
    EXPECT_TRUE(img.m_saliency.empty());
    qmtest::StdoutCapture out;
    // A 3 x 2 map is rescaled to one entry per image pixel, 30 * 40 = 1200.
    EXPECT_TRUE(img.LoadSalienceMap(fixture("grey_3x2.png").c_str()));
    // The message shows the bare file name, not the full fixture path.
    EXPECT_EQ(out.take(), "Load Saliency from: grey_3x2.png\n");
    ASSERT_EQ(img.m_saliency.size(), 30u * 40u);
    // Grey stays grey; the bottom-left corner comes from the dark bottom-left of the map.
    const Image_Resize::Pixel& p = img.m_saliency.front();
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_LT(p[0], 100);
}

TEST_F(ImageResizeTest, PickedPointFilesAreWrittenAndReadByTheirRules)
{
    Image_Resize img;
    std::ostringstream none;
    // With no picked points the save returns false, raises one Information box and writes nothing.
    EXPECT_FALSE(img.savePickedImagePoints(none));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "Information");
    EXPECT_EQ(messages.messages[0].text, "no image points to save.");
    EXPECT_EQ(none.str(), "");

    // Includes a negative and a three-digit coordinate to check that numbers are written as plain
    // integers.
    img.m_pickedPoints = {{{3, 4}}, {{-5, 600}}};
    std::ostringstream out;
    EXPECT_TRUE(img.savePickedImagePoints(out));
    EXPECT_EQ(out.str(), "Picked Image Points\nPoints 2\n3 4\n-5 600\n");

    struct Case {
        const char* name;
        const char* text;
        bool ok;
        const char* error;  // the error box, or "" for none
        std::vector<std::array<int, 2>> points;
    };
    // Every failing case must leave these two points in place; only a successful read replaces
    // them.
    const std::vector<std::array<int, 2>> old = {{{3, 4}}, {{-5, 600}}};
    // The "not a number" case fails on the second point, so it counts only the first point as
    // read.
    const Case cases[] = {
        {"written", "Picked Image Points\nPoints 2\n3 4\n-5 600\n", true, "", old},
        {"header spread over lines", "Picked\nImage   Points\nPoints 1\n7 8\n", true, "", {{{7, 8}}}},
        {"wrong header", "Picked Image Point\nPoints 1\n7 8\n", false,
         "LoadPickedImagePoints: file type is not right at 1th line.", old},
        {"wrong keyword", "Picked Image Points\nPoint 1\n7 8\n", false,
         "LoadPickPointPairs: the 2th line content is not right.", old},
        {"no count", "Picked Image Points\nPoints many\n", false,
         "LoadPickPointPairs: the 2th line content is not right.", old},
        {"zero count", "Picked Image Points\nPoints 0\n", false, "LoadPickPointPairs: size of points is zero.", old},
        {"short file", "Picked Image Points\nPoints 3\n1 2\n3 4\n", false,
         "LoadPickPointPairs: the file ends after 2 of 3 points.", old},
        {"forged count", "Picked Image Points\nPoints 4000000000\n1 2\n", false,
         "LoadPickPointPairs: the file ends after 1 of 4000000000 points.", old},
        {"not a number", "Picked Image Points\nPoints 2\n1 2\nx 4\n", false,
         "LoadPickPointPairs: the file ends after 1 of 2 points.", old},
    };
    // Points and messages are reset each time so that every case starts from the same state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        img.m_pickedPoints = old;
        messages.messages.clear();
        std::istringstream in(c.text);
        EXPECT_EQ(img.LoadPickPointPairs(in), c.ok);
        EXPECT_EQ(img.m_pickedPoints, c.points);
        if (*c.error) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].title, "ERROR");
            EXPECT_EQ(messages.messages[0].text, c.error);
        } else {
            EXPECT_TRUE(messages.messages.empty());
        }
    }
}
