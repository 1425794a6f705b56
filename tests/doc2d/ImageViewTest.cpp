// Images in the 2D view: opened as documents, drawn under the lines with their grid, pixel
// colours in the status panes, File Save, the image-tool commands, warp pairs with the mouse
// (mode 1) and their files, the screen shot and the closed-contour dialog.
#include <filesystem>
#include <fstream>
#include <map>

#include <FreeImage.h>
#include <QPushButton>

#include "doc2d/ClosedContourDlg.h"
#include "doc2d/ImageResize.h"
#include "res/Resources.h"
#include "tests/doc2d/Doc2DFixture.h"
#include "tests/common/TestUtil.h"

namespace {

// Builds the full path of a fixture image by prefixing the "images/" folder to the name before
// handing it to the test-data lookup.
std::string fixture(const std::string& name)
{
    return qmtest::dataPath("images/" + name);
}

}  // namespace

// Fixture for the image tests: it adds the gradient opener, single mouse steps for drags that need
// their own timing, and a scratch directory for files the commands write.
class ImageViewTest : public Doc2DTest {
protected:
    // Opens the 30 x 40 fixture (pixel (x, y) coloured (8x, 6y, 77)) as the document's image.
    void openGradient()
    {
        ASSERT_TRUE(doc.OnOpenDocument(fixture("gradient_30x40.png")));
        ASSERT_NE(view->image(), nullptr);
    }
    // A press with the left button both changing and held, so the view sees the start of a drag.
    void press(QPoint p) { sendMouse(view.get(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    // A move with no button changing but the left one held, which the view treats as a drag step.
    void moveTo(QPoint p) { sendMouse(view.get(), QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    // A release of the left button, after which no button is held.
    void release(QPoint p) { sendMouse(view.get(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

    // Scratch directory for copies and written files, so fixtures in the test data are never
    // overwritten.
    qmtest::TempDir dir;
};

TEST_F(ImageViewTest, AnOpenedImageIsDrawnUnderTheLinesAndReportsItsPixels)
{
    openGradient();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(doc.m_ext, "png");
    EXPECT_TRUE(view->m_showImage);
    lines().addLine(makeRect(20, 0, 25, 39), true);
    const QImage img = rendered();
    // With the colour rule (8x, 6y, 77), pixel (5, 7) gives (40, 42, 77); at scale 1 the screen
    // pixel and the image pixel coincide.
    EXPECT_EQ(img.pixelColor(5, 7), QColor(40, 42, 77));
    // The last pixel (29, 39) gives (8·29, 6·39, 77) = (232, 234, 77).
    EXPECT_EQ(img.pixelColor(29, 39), QColor(232, 234, 77));
    EXPECT_EQ(img.pixelColor(31, 20), QColor(255, 255, 255));  // beside the image: background
    // Unhidden, the image pixel here would be (160, 120, 77).
    EXPECT_NE(img.pixelColor(20, 20), QColor(160, 120, 77));   // the line lies over the image

    hover(QPoint(5, 7));
    // Pane 3 reports the image size and pane 4 the colour under the mouse, with each channel
    // padded to three characters.
    EXPECT_EQ(panes.paneText(3), " ImgSize:30 x 40");
    EXPECT_EQ(panes.paneText(4), " R  40, G  42, B  77");
    // x = 30 is one past the last column (0 to 29), so pane 4 is cleared.
    hover(QPoint(30, 7));
    EXPECT_EQ(panes.paneText(4), "");

    // "显示图片" hides it.
    EXPECT_TRUE(view->runCommand(32973));
    // With the image hidden, the pixel that showed (40, 42, 77) shows the white background.
    EXPECT_EQ(rendered().pixelColor(5, 7), QColor(255, 255, 255));
}

TEST_F(ImageViewTest, AFileTheImageLibraryCannotReadIsRefusedWithItsName)
{
    // The file fails to load, the view keeps no image, and exactly one message names the file.
    EXPECT_FALSE(doc.OnOpenDocument(fixture("truncated.png")));
    EXPECT_EQ(view->image(), nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("truncated.png"), std::string::npos);
}

TEST_F(ImageViewTest, TheGridFollowsTheImage)
{
    openGradient();
    // At scale 4 each image pixel covers 4 screen pixels, so image row 38 starts at screen row 4 ·
    // 38 = 152.
    view->setTransform(4.0f, 0.0f, 0.0f);
    // The bottom row's cells draw black; their top edge lies at image y 38, screen y 152.
    const QImage plain = rendered();
    view->runCommand(1062);  // "显示方格"
    ASSERT_TRUE(view->m_showGrid);
    const QImage grid = rendered();
    // True when any pixel of column x between rows y0 and y1, both included, has colour c; the
    // three-row band leaves room for rounding of the grid line's position.
    auto anyOf = [](const QImage& img, int x, int y0, int y1, QColor c) {
        for (int y = y0; y <= y1; ++y)
            if (img.pixelColor(x, y) == c)
                return true;
        return false;
    };
    // Screen x 52 is image column 13, inside the bottom row of cells; black is found there only
    // with the grid on.
    EXPECT_TRUE(anyOf(grid, 52, 151, 153, QColor(0, 0, 0)));
    EXPECT_FALSE(anyOf(plain, 52, 151, 153, QColor(0, 0, 0)));
    // The left column draws red along the image's left edge.
    bool red = false;
    // Either of the first two screen columns may carry the red edge.
    for (int x = 0; x <= 1; ++x)
        red = red || grid.pixelColor(x, 60) == QColor(224, 0, 0);
    EXPECT_TRUE(red);
    // Inside a cell the image shows through.
    EXPECT_EQ(grid.pixelColor(52, 140), plain.pixelColor(52, 140));
}

TEST_F(ImageViewTest, FileSaveAsksAndWritesTheImageBackAtItsDepth)
{
    const std::string path = dir.file("grey.png");
    // The save rewrites the file, so it works on a copy in the scratch directory.
    std::filesystem::copy_file(fixture("grey_3x2.png"), path);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    const std::string original = qmtest::readFile(path);
    // Declining the overwrite question must leave the file byte for byte as it was.
    messages.questionAnswer = platform::kNo;
    EXPECT_TRUE(doc.runCommand(res::ID_FILE_SAVE));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Overwrite original files?");
    EXPECT_EQ(qmtest::readFile(path), original);

    messages.questionAnswer = platform::kYes;
    qmtest::StdoutCapture out;
    EXPECT_TRUE(doc.runCommand(res::ID_FILE_SAVE));
    // The success text is matched as the code prints it.
    EXPECT_NE(out.take().find("successfullly!"), std::string::npos);
    // Written through a temporary file, which is gone.
    int files = 0;
    // Counts every entry in the scratch directory; one entry means only grey.png is left.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
    FIBITMAP* dib = FreeImage_Load(FIF_PNG, path.c_str(), 0);
    ASSERT_NE(dib, nullptr);
    // The saved file keeps an 8-bit greyscale format instead of being widened to colour.
    EXPECT_EQ(FreeImage_GetBPP(dib), 8u);
    EXPECT_EQ(FreeImage_GetColorType(dib), FIC_MINISBLACK);
    FreeImage_Unload(dib);
    Image_Resize back;
    // Reading it back through the view's own image class checks the pixel value as well as the
    // format.
    ASSERT_TRUE(back.LoadFromFile(path.c_str()));
    int r = 0, g = 0, b = 0;
    ASSERT_TRUE(back.getPixelRGB(2, 1, r, g, b));
    EXPECT_EQ(r, 250);
}

TEST_F(ImageViewTest, LoadImageKeepsTheShownImageWhenTheNewOneFails)
{
    openGradient();
    // The current image object is kept so it can be compared after the failed load.
    const CViewImage* before = view->image();
    dialogs.fileAnswers = {fixture("truncated.png")};
    EXPECT_TRUE(view->runCommand(33028));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Load Image");
    // A failed load leaves the same object in place, not a copy or an empty image.
    EXPECT_EQ(view->image(), before);
    EXPECT_EQ(view->image()->width(), 30);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("truncated.png"), std::string::npos);
    // The old image still draws.
    EXPECT_EQ(rendered().pixelColor(5, 7), QColor(40, 42, 77));

    dialogs.fileAnswers = {fixture("four_colors_2x2.png")};
    EXPECT_TRUE(view->runCommand(33028));
    ASSERT_NE(view->image(), nullptr);
    EXPECT_EQ(view->image()->width(), 2);
    EXPECT_EQ(rendered().pixelColor(1, 0), QColor(0, 255, 0));
    // The 2 × 2 image replaced the 30 × 40 one, so (5, 7) now lies on the background.
    EXPECT_EQ(rendered().pixelColor(5, 7), QColor(255, 255, 255));
}

TEST_F(ImageViewTest, SaliencyAndPickedPointCommandsNeedAnImage)
{
    {
        qmtest::StdoutCapture out;
        // Without an image, the saliency command prints this line and opens no file dialog.
        EXPECT_TRUE(view->runCommand(1064));
        EXPECT_EQ(out.take(), "load a image first!\n");
    }
    // The picked-points load also asks for no file while no image is shown.
    EXPECT_TRUE(view->runCommand(32907));
    EXPECT_TRUE(dialogs.fileRequests.empty());

    openGradient();
    auto* image = dynamic_cast<Image_Resize*>(view->image());
    ASSERT_NE(image, nullptr);
    dialogs.fileAnswers = {fixture("grey_3x2.png")};
    EXPECT_TRUE(view->runCommand(1064));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Open Salience Image");
    // The saliency list holds 1200 = 30 · 40 entries, the shown image's pixel count, not the 3 × 2
    // of the file read.
    EXPECT_EQ(image->m_saliency.size(), 1200u);

    // Saving with no points asks nothing.
    EXPECT_TRUE(view->runCommand(32908));
    // The request count is still the one from the saliency load.
    EXPECT_EQ(dialogs.fileRequests.size(), 1u);

    const std::string pip = dir.file("points.pip");
    // Header line, point count, then one "x y" pair per line.
    qmtest::writeFile(pip, "Picked Image Points\nPoints 2\n1 2\n3 4\n");
    dialogs.fileAnswers = {pip};
    EXPECT_TRUE(view->runCommand(32907));
    EXPECT_EQ(dialogs.fileRequests.back().title, "Load Picked Image Points");
    EXPECT_EQ(image->m_pickedPoints, (std::vector<std::array<int, 2>>{{{1, 2}}, {{3, 4}}}));

    const std::string copy = dir.file("copy.pip");
    dialogs.fileAnswers = {copy};
    EXPECT_TRUE(view->runCommand(32908));
    const platform::FileDialogRequest& save = dialogs.fileRequests.back();
    EXPECT_EQ(save.title, "Save Picked Image Points");
    EXPECT_EQ(save.defaultExtension, "pip");
    EXPECT_TRUE(save.overwritePrompt);
    ASSERT_EQ(save.filters.size(), 2u);
    EXPECT_EQ(save.filters[0].description, "PickedImagePoints (*.pip)");
    // The saved file matches the loaded text exactly, so load followed by save round-trips.
    EXPECT_EQ(qmtest::readFile(copy), "Picked Image Points\nPoints 2\n1 2\n3 4\n");

    // A file that cannot be opened is named.
    messages.messages.clear();
    dialogs.fileAnswers = {dir.file("missing.pip")};
    EXPECT_TRUE(view->runCommand(32907));
    ASSERT_EQ(messages.messages.size(), 1u);
    // The message holds the full path between "Cannot open file: " and "!".
    EXPECT_EQ(messages.messages[0].text, "Cannot open file: " + dir.file("missing.pip") + "!");
    // A failed load keeps the two points already held.
    EXPECT_EQ(image->m_pickedPoints.size(), 2u);
}

TEST_F(ImageViewTest, WarpPairsArePlacedOnTheImageOnly)
{
    view->m_editMode = CMosk_2Dview::kModeWarp;
    // Without an image nothing is placed.
    click(QPoint(5, 5));
    EXPECT_TRUE(view->m_warpSources.empty());

    openGradient();
    // The mode is set again after the open, so the cases below run in warp mode.
    view->m_editMode = CMosk_2Dview::kModeWarp;
    // Scale 2 and offset 10 change nothing: clicks are checked against 0..30 and 0..40 in screen
    // coordinates, with both ends included.
    view->setTransform(2.0f, 10.0f, 10.0f);  // the bounds are the image's pixel size, unmoved
    struct Case {
        QPoint at;
        bool adds;
    };
    // (30, 40) is accepted and (31, 0) is not, so the bounds are inclusive; negative coordinates
    // are refused.
    const Case cases[] = {{{0, 0}, true},   {{30, 40}, true}, {{31, 0}, false},
                          {{0, 41}, false}, {{-1, 5}, false}, {{5, -1}, false}};
    size_t pairs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        qmtest::StdoutCapture out;
        click(c.at);
        const std::string text = out.take();
        if (c.adds)
            ++pairs;
        ASSERT_EQ(view->m_warpSources.size(), pairs);
        ASSERT_EQ(view->m_warpTargets.size(), pairs);
        // The pair count is printed after every click, whether or not a pair was added.
        const std::string count = "Image Warping: 选了" + std::to_string(pairs) + "对控制点\n";
        if (c.adds) {
            EXPECT_EQ(view->m_warpSources.back(), c.at);
            EXPECT_EQ(text, "source point\t:\t[" + std::to_string(c.at.x()) + ",\t" + std::to_string(c.at.y()) + "]\n" +
                                count);
        } else {
            EXPECT_EQ(text, count);
        }
    }

    // A drag from inside moves the new pair's destination; a drag from beside the image moves
    // nothing, not even the previous pair.
    press(QPoint(10, 12));
    // The intermediate move shows that the target follows the drag and ends at the last position.
    moveTo(QPoint(14, 16));
    moveTo(QPoint(20, 25));
    release(QPoint(20, 25));
    // The press added a third pair with its source at the press point.
    ASSERT_EQ(view->m_warpSources.size(), 3u);
    EXPECT_EQ(view->m_warpSources.back(), QPoint(10, 12));
    EXPECT_EQ(view->m_warpTargets.back(), QPoint(20, 25));
    // A press outside the image adds nothing, so the drag that follows must leave the last pair's
    // target at (20, 25).
    press(QPoint(100, 100));
    moveTo(QPoint(120, 130));
    release(QPoint(120, 130));
    ASSERT_EQ(view->m_warpSources.size(), 3u);
    EXPECT_EQ(view->m_warpTargets.back(), QPoint(20, 25));
}

TEST_F(ImageViewTest, WarpPairFilesThroughTheCommands)
{
    // Both commands need an image.
    EXPECT_TRUE(view->runCommand(32951));
    // With no image, the load command opens no file dialog.
    EXPECT_TRUE(dialogs.fileRequests.empty());

    openGradient();
    // Two pairs are set directly, so the save has something to write.
    view->m_warpSources = {QPoint(1, 2), QPoint(3, 4)};
    view->m_warpTargets = {QPoint(5, 6), QPoint(7, 8)};
    const std::string path = dir.file("pairs.wcp");
    dialogs.fileAnswers = {path};
    EXPECT_TRUE(view->runCommand(32952));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Save Warp Control Point Pairs");
    // A header, then the count and the points for the sources, then the same for the destinations.
    EXPECT_EQ(qmtest::readFile(path), "Warp Control Points Pairs\nSource 2\n1 2\n3 4\nDestination 2\n5 6\n7 8\n");

    view->m_warpSources.clear();
    view->m_warpTargets.clear();
    view->m_editMode = CMosk_2Dview::kModePick;
    dialogs.fileAnswers = {path};
    EXPECT_TRUE(view->runCommand(32951));
    EXPECT_EQ(dialogs.fileRequests.back().title, "Load Warp Control Point Pairs");
    EXPECT_EQ(view->m_warpSources, (std::vector<QPoint>{QPoint(1, 2), QPoint(3, 4)}));
    EXPECT_EQ(view->m_warpTargets, (std::vector<QPoint>{QPoint(5, 6), QPoint(7, 8)}));
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModeWarp);

    // A file whose destinations do not match: both lists emptied, the mode kept.
    view->m_editMode = CMosk_2Dview::kModePick;
    // One source against two destinations is refused while the destinations are read.
    qmtest::writeFile(path, "Warp Control Points Pairs\nSource 1\n1 2\nDestination 2\n5 6\n7 8\n");
    dialogs.fileAnswers = {path};
    EXPECT_TRUE(view->runCommand(32951));
    EXPECT_TRUE(view->m_warpSources.empty());
    EXPECT_TRUE(view->m_warpTargets.empty());
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().text, "load warp control pair:file type wrong when loading destination points.");

    // Nothing to save: no dialog.
    const size_t asked = dialogs.fileRequests.size();
    // Both lists are empty after the refused load, so the save opens no dialog.
    EXPECT_TRUE(view->runCommand(32952));
    EXPECT_EQ(dialogs.fileRequests.size(), asked);
}

TEST_F(ImageViewTest, ScreenShotWritesTheViewAsA24BitBitmap)
{
    // A width of 301 makes each 24-bit row 903 bytes, padded to 904, a multiple of 4.
    view->resize(301, 200);
    lines().addLine(makeRect(10, 10, 100, 100), true);
    const std::string path = dir.file("shot.bmp");
    dialogs.fileAnswers = {path};
    EXPECT_TRUE(view->runCommand(33029));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const platform::FileDialogRequest& r = dialogs.fileRequests[0];
    EXPECT_EQ(r.defaultExtension, "bmp");
    EXPECT_TRUE(r.overwritePrompt);
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].description, "位图文件(*.bmp)");
    EXPECT_EQ(r.filters[1].description, "全部文件(*.*)");
    const std::string file = qmtest::readFile(path);
    // A 54-byte header followed by 200 rows of 904 bytes each.
    ASSERT_EQ(file.size(), 54u + 904u * 200u);
    // Size field, width and height as little-endian numbers.
    EXPECT_EQ(file.substr(2, 4), std::string("\x76\xC2\x02\x00", 4));  // 54 + 904 * 200 = 180854
    EXPECT_EQ(file.substr(18, 8), std::string("\x2D\x01\x00\x00\xC8\x00\x00\x00", 8));
    // The top-left corner (white background) is the first pixel of the last row.
    EXPECT_EQ(file.substr(54 + 904 * 199, 3), std::string("\xFF\xFF\xFF", 3));
    const QImage back(QString::fromStdString(path));
    ASSERT_EQ(back.size(), QSize(301, 200));
    // The written picture matches what the view renders at the same point.
    EXPECT_EQ(back.pixelColor(150, 150), rendered().pixelColor(150, 150));

    // An unwritable path is reported and nothing claimed.
    EXPECT_FALSE(view->saveClientBitmap(dir.file("no/such/shot.bmp")));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_NE(messages.messages.back().text.find("shot.bmp"), std::string::npos);
}

TEST_F(ImageViewTest, ClosedContourDialogHasOkAndCancelOnly)
{
    // No dialog exists until the document's command first asks for one.
    EXPECT_EQ(view->contourDialog(), nullptr);
    EXPECT_TRUE(doc.runCommand(32998));
    CDLG_ClosedContourDetection* dlg = view->contourDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Dialog"));
    auto* ok = qobject_cast<QPushButton*>(dlg->item(platform::IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_NE(dlg->item(platform::IDCANCEL), nullptr);
    EXPECT_TRUE(ok->isDefault());
    // OK hides the dialog and does not destroy it.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    // Shown again, the same window.
    EXPECT_TRUE(doc.runCommand(32998));
    // Running the command again shows the same window and does not build a new one.
    EXPECT_EQ(view->contourDialog(), dlg);
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(ImageViewTest, ImageToolsMenuAndTheItemsWithoutHandler)
{
    // The 2D window's menu as stored in the resources.
    const platform::MenuData& menu = res::menu(res::IDR_Mosk_2DTYPE);
    std::map<std::string, std::map<int, std::string>> popups;
    // Collects only command items, as popup text to id to item text, so separators and other kinds
    // are left out.
    for (const platform::MenuItemData& popup : menu.popups)
        for (const platform::MenuItemData& item : popup.children)
            if (item.kind == platform::MenuItemData::Kind::Command)
                popups[popup.text][item.id] = item.text;
    const std::map<int, std::string> tools = {
        {33028, "load image"},  {32973, "显示图片"},      {1062, "显示方格"},          {1064, "载入特征图"},
        {32908, "保存图像点"},  {32907, "载入图像点"},    {32952, "保存变形控制点对"}, {32951, "载入变形控制点对"},
        {1063, "测试优化缩放"}, {1065, "指定缩放到尺寸"}, {1066, "最优化变形"},        {1067, "优化变形迭代一次"},
        {32968, "拉成扇形"},    {32780, "交互控制点"},
    };
    // The maps are compared whole, so a missing, extra or renamed item fails.
    EXPECT_EQ(popups["图像工具"], tools);
    EXPECT_EQ(popups["x"], (std::map<int, std::string>{{33029, "screen shot"}, {33030, "Record Results"}}));
    EXPECT_EQ(popups["Line"], (std::map<int, std::string>{{32998, "Closed Contour Detection"}}));

    // Each of these ids has a handler on the view.
    for (int id : {33028, 32973, 1062, 1064, 32908, 32907, 32952, 32951, 33029, 33030})
        EXPECT_TRUE(view->hasCommand(id)) << id;
    EXPECT_TRUE(doc.hasCommand(32998));
    // The resizing and warping items have no handler in a 2D window: the menu shows them disabled.
    for (int id : {1063, 1065, 1066, 1067, 32968, 32780})
        EXPECT_FALSE(view->hasCommand(id) || doc.hasCommand(id)) << id;
}
