// The small files of the image tools: warp control-point pairs (".wcp") and the 24-bit BMP
// screen shot, byte for byte.
#include <sstream>

#include <QImage>

#include <gtest/gtest.h>

#include "doc2d/ScreenShot.h"
#include "doc2d/WarpPairs.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

namespace {

// Builds a byte string with one char per value, each narrowed to char, so values 0 to 255 spell
// raw bytes; used to write expected BMP headers and pixels.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

}  // namespace

// Checks the exact text: a header line, then "Source" with its count and one "x y" line per point,
// then the same for "Destination"; negative coordinates keep their minus sign.
TEST(WarpPairsFile, WrittenText)
{
    std::ostringstream out;
    writeWarpPairs(out, {QPoint(10, 20), QPoint(-3, 4)}, {QPoint(11, 22), QPoint(5, 6)});
    EXPECT_EQ(out.str(),
              "Warp Control Points Pairs\n"
              "Source 2\n"
              "10 20\n"
              "-3 4\n"
              "Destination 2\n"
              "11 22\n"
              "5 6\n");
}

// Every case starts from one-pair lists, (1,1) and (2,2), so a result can be told apart as
// replaced, cleared or left alone. The "header over two lines" case shows that the reader splits
// on any whitespace, not on line breaks.
TEST(WarpPairsFile, ReadRules)
{
    platform::testing::RecordingMessageSink messages;
    const std::vector<QPoint> oldSources = {QPoint(1, 1)};
    const std::vector<QPoint> oldTargets = {QPoint(2, 2)};
    struct Case {
        const char* name;
        const char* text;
        WarpPairsRead result;
        const char* error;
        std::vector<QPoint> sources;
        std::vector<QPoint> targets;
    };
    const char* const badDestination = "load warp control pair:file type wrong when loading destination points.";
    const char* const truncated = "load warp control pair:the file ends before all its points are read.";
    // Expected outcomes: a wrong header or source word returns NotWarpFile silently, a bad
    // destination clears both lists and reports one error, and a short file or a count larger than
    // the points present returns Truncated with the lists unchanged.
    const Case cases[] = {
        {"written",
         "Warp Control Points Pairs\nSource 1\n10 20\nDestination 1\n11 22\n",
         WarpPairsRead::Loaded,
         "",
         {QPoint(10, 20)},
         {QPoint(11, 22)}},
        {"header over two lines",
         "Warp\nControl   Points\nPairs Source 1 5 6 Destination 1 7 8",
         WarpPairsRead::Loaded,
         "",
         {QPoint(5, 6)},
         {QPoint(7, 8)}},
        // A wrong header or source keyword: ignored, nothing said.
        {"wrong header", "Warp Control Point Pairs\nSource 1\n10 20\nDestination 1\n11 22\n",
         WarpPairsRead::NotWarpFile, "", oldSources, oldTargets},
        {"wrong source word", "Warp Control Points Pairs\nSources 1\n10 20\nDestination 1\n11 22\n",
         WarpPairsRead::NotWarpFile, "", oldSources, oldTargets},
        // A wrong destination part empties both lists.
        {"destination count differs",
         "Warp Control Points Pairs\nSource 1\n10 20\nDestination 2\n11 22\n3 4\n",
         WarpPairsRead::BadDestination,
         badDestination,
         {},
         {}},
        {"destination word",
         "Warp Control Points Pairs\nSource 1\n10 20\nTarget 1\n11 22\n",
         WarpPairsRead::BadDestination,
         badDestination,
         {},
         {}},
        // Short files and forged counts: refused, the lists stay.
        {"short source", "Warp Control Points Pairs\nSource 3\n10 20\n", WarpPairsRead::Truncated, truncated,
         oldSources, oldTargets},
        {"forged count", "Warp Control Points Pairs\nSource 4000000000\n10 20\n", WarpPairsRead::Truncated, truncated,
         oldSources, oldTargets},
        {"short destination", "Warp Control Points Pairs\nSource 2\n1 2\n3 4\nDestination 2\n5 6\n",
         WarpPairsRead::Truncated, truncated, oldSources, oldTargets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies of the old lists for each case, so one case's result cannot leak into the
        // next.
        std::vector<QPoint> sources = oldSources, targets = oldTargets;
        // Cleared so that the one-message check counts only what this case produced.
        messages.messages.clear();
        std::istringstream in(c.text);
        EXPECT_EQ(readWarpPairs(in, sources, targets), c.result);
        EXPECT_EQ(sources, c.sources);
        EXPECT_EQ(targets, c.targets);
        // An empty error string (first char zero) means no message box may appear at all.
        if (*c.error) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].title, "ERROR");
            EXPECT_EQ(messages.messages[0].text, c.error);
        } else {
            EXPECT_TRUE(messages.messages.empty());
        }
    }
}

// Each case pairs a size with its 4-byte-aligned row size; the test checks the 54-byte header, the
// bottom-up row order, the blue-green-red byte order and the zero padding after each row.
TEST(ScreenShotFile, BitmapLayoutForOddWidths)
{
    struct Case {
        int width, height;
        int rowSize;
    };
    // Row size ((width * 24 + 31) / 32) * 4: 301 -> 904 (903 pixel bytes and one pad byte),
    // 4 -> 12 (no padding), 1 -> 4 (3 pixel bytes and one pad byte).
    for (const Case& c : {Case{301, 200, 904}, Case{4, 3, 12}, Case{1, 2, 4}}) {
        // Traced by width, the only field that differs in every case.
        SCOPED_TRACE(c.width);
        QImage img(c.width, c.height, QImage::Format_ARGB32);
        img.fill(QColor(10, 20, 30));
        img.setPixelColor(0, 0, QColor(1, 2, 3));                       // top-left
        img.setPixelColor(c.width - 1, c.height - 1, QColor(4, 5, 6));  // bottom-right
        const std::string file = bitmapFileBytes(img);
        // Pixel data is one padded row per image line, e.g. 904 * 200 = 180800 bytes for the first
        // case, making a 180854-byte file.
        const int imageSize = c.rowSize * c.height;
        ASSERT_EQ(static_cast<int>(file.size()), 54 + imageSize);
        // Splits a value into four little-endian bytes, e.g. 54 + 36 = 90 becomes 90, 0, 0, 0.
        auto le32 = [](int v) { return bytes({v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF}); };
        // A 14-byte file header ("BM", file size, zero reserved word, pixel offset 54) followed by
        // a 40-byte info header (its size 40, width, positive height for bottom-up rows, 1 plane,
        // 24 bits, and six zero fields).
        const std::string header = "BM" + le32(54 + imageSize) + bytes({0, 0, 0, 0}) + bytes({54, 0, 0, 0}) +
                                   bytes({40, 0, 0, 0}) + le32(c.width) + le32(c.height) + bytes({1, 0, 24, 0}) +
                                   bytes({0, 0, 0, 0}) + bytes({0, 0, 0, 0}) + bytes({0, 0, 0, 0}) +
                                   bytes({0, 0, 0, 0}) + bytes({0, 0, 0, 0}) + bytes({0, 0, 0, 0});
        EXPECT_EQ(file.substr(0, 54), header);
        // Bottom row first: the file's first pixel is the bottom-left one, blue-green-red.
        const std::string first = file.substr(54, 3);
        // With width 1 the bottom-left pixel is also the bottom-right one, (4,5,6), so its bytes
        // come first; otherwise it is the fill colour stored as 30, 20, 10.
        EXPECT_EQ(first, c.width == 1 ? bytes({6, 5, 4}) : bytes({30, 20, 10}));
        // The bottom-right pixel closes the first row, then the padding.
        EXPECT_EQ(file.substr(54 + 3 * (c.width - 1), 3), bytes({6, 5, 4}));
        // Padding per row: 904 - 903 = 1, 12 - 12 = 0 and 4 - 3 = 1; with 0 the check compares two
        // empty strings.
        const int pad = c.rowSize - 3 * c.width;
        for (int row = 0; row < c.height; ++row)
            EXPECT_EQ(file.substr(static_cast<size_t>(54 + row * c.rowSize + 3 * c.width), static_cast<size_t>(pad)),
                      std::string(static_cast<size_t>(pad), '\0'));
        // The top-left pixel opens the last row.
        EXPECT_EQ(file.substr(static_cast<size_t>(54 + (c.height - 1) * c.rowSize), 3), bytes({3, 2, 1}));
    }
}

// The file on disk must match the in-memory bytes exactly, Qt must read it back at the right size
// and colour, and a path in a missing folder must return false.
TEST(ScreenShotFile, WrittenFileAndUnwritableFolder)
{
    qmtest::TempDir dir;
    QImage img(5, 2, QImage::Format_ARGB32);
    img.fill(Qt::white);
    const std::string path = dir.file("shot.bmp");
    ASSERT_TRUE(writeBitmapFile(path, img));
    EXPECT_EQ(qmtest::readFile(path), bitmapFileBytes(img));
    // The image reader of the toolkit agrees on the picture.
    const QImage back(QString::fromStdString(path));
    ASSERT_EQ(back.size(), QSize(5, 2));
    EXPECT_EQ(back.pixelColor(4, 1), QColor(255, 255, 255));
    // The folder chain does not exist, so opening the file fails and the call reports false.
    EXPECT_FALSE(writeBitmapFile(dir.file("no/such/folder/shot.bmp"), img));
}
