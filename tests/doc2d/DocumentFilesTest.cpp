// Opening and saving 2D documents: dispatch by extension, refused and missing files, the
// document template's handling of a failed open, File Save and File Save As.
#include <filesystem>
#include <functional>
#include <memory>

#include "doc2d/ViewImage.h"
#include "res/Resources.h"
#include "tests/doc2d/Doc2DFixture.h"
#include "tests/common/TestUtil.h"

namespace {

const char* const kSquareSply =
    "# PLY -- polygons file\n"
    "# a square\n"
    "\n"
    "1\n"
    "\n"
    "4\t1,0\n"
    "1\t(200,250,250),100\n"
    "2.000000\t0 (0,0,0)\n"
    "0.000000 0.000000\n"
    "10.000000 0.000000\n"
    "10.000000 10.000000\n"
    "0.000000 10.000000\n";

const char* const kTwoPolylinesArc =
    "1\n"
    "0,5\n"
    "10,5\n"
    "END\n"
    "2\n"
    "0,1\n"
    "3,2\n"
    "7,4\n"
    "END\n"
    "END\n";

// A frame that only holds the view; enough for the template's open.
class TestFrame final : public platform::DocFrame {
public:
    explicit TestFrame(platform::Document& doc)
    {
        attachFrameDocument(&doc);
        view.attachDocument(&doc);
    }
    platform::ViewBase* activeView() const override { return const_cast<CMosk_2Dview*>(&view); }
    void activateFrame(int) override {}
    void destroyFrame() override { detachFrameDocument(); }
    CMosk_2Dview view;
};

}  // namespace

class DocumentFilesTest : public Doc2DTest {
protected:
    // Opens a copy of the square as square.sply and moves it by 5 in x; returns the file's path.
    std::string openMovedSquare()
    {
        const std::string path = dir.file("square.sply");
        qmtest::writeFile(path, kSquareSply);
        EXPECT_TRUE(doc.OnOpenDocument(path));
        sel().addToSelection(0);
        sel().translateSelection(5.0, 0.0);
        return path;
    }
    // The file holds the square moved by 5 in x.
    void expectMovedSquare(const std::string& path)
    {
        CMosk_2Ddoc reread;
        ASSERT_TRUE(reread.OnOpenDocument(path));
        ASSERT_EQ(reread.lines()->getLineNum(), 1);
        EXPECT_DOUBLE_EQ(reread.lines()->getLine(0)->m_pts[0]->x, 5.0);
    }
    // Opens `content`, written as the file `name`, in a fresh document with its view.
    struct Opened {
        bool ok = false;
        int lines = 0;
        std::string path, docPath;
    };
    Opened openFresh(const char* name, const std::string& content)
    {
        CMosk_2Ddoc fresh;
        CMosk_2Dview v;
        v.attachDocument(&fresh);
        messages.messages.clear();
        Opened o;
        o.path = dir.file(name);
        qmtest::writeFile(o.path, content);
        o.ok = fresh.OnOpenDocument(o.path);
        o.lines = fresh.lines()->getLineNum();
        o.docPath = fresh.m_path;
        return o;
    }
    qmtest::TempDir dir;
};

TEST_F(DocumentFilesTest, OpenDispatchesOnTheLowerCaseExtension)
{
    struct Case {
        const char* name;
        const char* content;
        bool opens;
        int lines;
    };
    const Case cases[] = {
        {"square.sply", kSquareSply, true, 1},
        {"SQUARE.SPLY", kSquareSply, true, 1},
        {"lines.arc", kTwoPolylinesArc, true, 2},
        {"lines.Arc", kTwoPolylinesArc, true, 2},
        // Anything else is taken for an image; these are none the image library reads.
        {"square.sply.bak", kSquareSply, false, 0},
        {"picture.png", "not an image", false, 0},
        {"broken.arc", "1\n0,5\nten,5\nEND\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened o = openFresh(c.name, c.content);
        EXPECT_EQ(o.ok, c.opens) << (messages.messages.empty() ? "" : messages.messages[0].text);
        EXPECT_EQ(o.lines, c.lines);
        EXPECT_EQ(o.docPath, c.opens ? o.path : std::string());
        // A refusal says why; a success says nothing.
        EXPECT_EQ(messages.messages.empty(), c.opens);
        if (!c.opens) {
            ASSERT_FALSE(messages.messages.empty());
            EXPECT_NE(messages.messages[0].text.find(c.name), std::string::npos) << messages.messages[0].text;
        }
    }
}

// A line of one vertex cannot be kept; the file still opens, and the user is told how many of its
// lines were left out (a file of one such line would otherwise open as an empty document).
TEST_F(DocumentFilesTest, LinesOfOneVertexAreLeftOutWithAMessage)
{
    const std::string oneVertex = "1\t0,0\n1\t(200,250,250),100\n2.000000\t0 (0,0,0)\n5.000000 5.000000\n";
    const std::string square = std::string(kSquareSply).substr(std::string(kSquareSply).find("\n\n1\n\n") + 5);
    struct Case {
        const char* name;
        std::string content;
        int lines;
        const char* counts;  // the end of the message, empty for none
    };
    const Case cases[] = {
        {"dot.sply", "# PLY -- polygons file\n# one vertex\n\n1\n\n" + oneVertex, 0, ": 1 of 1."},
        {"square_and_dot.sply", "# PLY -- polygons file\n# two\n\n2\n\n" + square + "\n" + oneVertex, 1, ": 1 of 2."},
        {"dot.arc", "1\n0,5\nEND\n2\n0,1\n3,2\nEND\nEND\n", 1, ": 1 of 2."},
        {"square.sply", kSquareSply, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened o = openFresh(c.name, c.content);
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.lines, c.lines);
        if (*c.counts == '\0') {
            EXPECT_TRUE(messages.messages.empty());
            continue;
        }
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "Lines of fewer than two vertices were left out of " + o.path + c.counts);
    }
}

// A shape that can be edited but not synthesized opens, and one box names its first defect (with
// the lines left out of the file, when there are any, in the same box).
TEST_F(DocumentFilesTest, AShapeWithADefectOpensAndOneBoxNamesIt)
{
    const std::string style = "1\t(200,250,250),255\n1.000000\t0 (0,0,0)\n";
    const std::string bar = "4\t1,1\n" + style + "0 0\n120 0\n120 30\n0 30\n";
    const std::string dot = "1\t0,0\n" + style + "5 5\n";
    const std::string tail = ". The shape is open for editing; \"Init synthesis\" refuses it until it is mended.";
    const struct {
        const char* name;
        std::string content;
        int lines;
        const char* leftOut;  // the first message's end when a line is left out, else empty
        const char* defect;
    } cases[] = {
        {"huge.sply", "# PLY -- polygons file\n# x\n\n1\n\n4\t1,0\n" + style + "0 0\n3e300 0\n3e300 3e300\n0 3e300\n", 1,
         "", "line 1 has a coordinate too large to work with: 3e+300 (the limit is 1e+09 either way)"},
        {"hole_outside.sply", "# PLY -- polygons file\n# x\n\n1\n\n" + bar + "4\t1,0\n" + style +
                                  "150 10\n150 20\n170 20\n170 10\n",
         1, "", "hole 1 of line 1 lies outside its outline at (150, 10)"},
        {"two_vertex_ring.sply", "# PLY -- polygons file\n# x\n\n1\n\n2\t1,0\n" + style + "0 0\n120 0\n", 1, "",
         "the outline of line 1 is degenerate: its 2 vertices lie on 2 distinct point(s) from (0, 0) to (120, 0) and "
         "enclose no area"},
        {"equal_points.sply", "# PLY -- polygons file\n# x\n\n2\n\n" + dot + "\n4\t1,0\n" + style + "7 7\n7 7\n7 7\n7 7\n",
         1, ": 1 of 2.",
         "the outline of line 1 is degenerate: its 4 vertices lie on 1 distinct point(s) at (7, 7) and enclose no "
         "area"},
        {"bow_tie.sply", "# PLY -- polygons file\n# x\n\n1\n\n4\t1,0\n" + style + "0 0\n300 60\n300 0\n0 60\n", 1, "",
         "the outline of line 1 crosses or touches itself at (150, 30)"},
        {"hole_on_outline.sply",
         "# PLY -- polygons file\n# x\n\n1\n\n4\t1,1\n" + style + "0 0\n200 0\n200 60\n0 60\n3\t1,0\n" + style +
             "80 0\n100 30\n120 0\n",
         1, "", "hole 1 of line 1 lies on its outline: they share more than a corner at (80, 0)"},
        {"hole_touching_outline.sply",
         "# PLY -- polygons file\n# x\n\n1\n\n4\t1,1\n" + style + "0 0\n250 0\n250 60\n0 60\n3\t1,0\n" + style +
             "125 0\n110 30\n140 30\n",
         1, "", "hole 1 of line 1 touches its outline at (125, 0)"},
        {"two_vertex_ring.arc", "1\n0,0\n5,0\nE\nE\n", 1, "", ""},  // a polyline is not a ring
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Opened o = openFresh(c.name, c.content);
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.lines, c.lines);
        if (*c.defect == '\0') {
            EXPECT_TRUE(messages.messages.empty());
            continue;
        }
        std::string text = o.path + ": " + c.defect + tail;
        if (*c.leftOut != '\0')
            text = "Lines of fewer than two vertices were left out of " + o.path + c.leftOut + "\n" + text;
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "WARNING");
        EXPECT_EQ(messages.messages[0].text, text);
    }
}

TEST_F(DocumentFilesTest, PolylineFilesFlipYAboutZeroInAFreshDocument)
{
    const std::string path = dir.file("lines.arc");
    qmtest::writeFile(path, kTwoPolylinesArc);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.m_ext, "arc");
    ASSERT_EQ(lines().getLineNum(), 2);
    EXPECT_DOUBLE_EQ(vertex(0, 0).y, -5.0);
    EXPECT_DOUBLE_EQ(vertex(1, 2).x, 7.0);
    EXPECT_DOUBLE_EQ(vertex(1, 2).y, -4.0);
}

TEST_F(DocumentFilesTest, AFailedOpenLeavesNoDocumentBehind)
{
    platform::DocTemplate tmpl(
        res::IDR_Mosk_2DTYPE, [] { return std::make_unique<CMosk_2Ddoc>(); },
        [](platform::DocTemplate&, platform::Document& d, const std::string&) -> platform::DocFrame* {
            return new TestFrame(d);
        });
    const std::string bad = dir.file("bad.sply");
    qmtest::writeFile(bad, "# PLY -- polygons file\n\nlots\n");
    EXPECT_EQ(tmpl.OpenDocumentFile(bad), nullptr);
    EXPECT_EQ(tmpl.OpenDocumentFile(dir.file("missing.sply")), nullptr);
    EXPECT_TRUE(tmpl.documents().empty());
    // The reader said why it refused the bad file; the missing one is the caller's to report.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("bad.sply"), std::string::npos) << messages.messages[0].text;

    const std::string good = dir.file("good.sply");
    qmtest::writeFile(good, kSquareSply);
    platform::Document* opened = tmpl.OpenDocumentFile(good);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(static_cast<CMosk_2Ddoc*>(opened)->lines()->getLineNum(), 1);
    EXPECT_EQ(opened->GetTitle(), "good.sply");
}

TEST_F(DocumentFilesTest, SaveWritesThePolygonFileAfterAskingToOverwrite)
{
    const std::string path = openMovedSquare();
    const std::string original = kSquareSply;

    // Declined: the file stays.
    messages.questionAnswer = platform::kNo;
    EXPECT_TRUE(doc.runCommand(res::ID_FILE_SAVE));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Overwrite original files?");
    EXPECT_EQ(qmtest::readFile(path), original);

    // Confirmed: the moved square is written and reads back.
    messages.questionAnswer = platform::kYes;
    EXPECT_TRUE(doc.runCommand(res::ID_FILE_SAVE));
    EXPECT_NE(qmtest::readFile(path), original);
    expectMovedSquare(path);
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(DocumentFilesTest, SaveAsWritesToTheChosenPathAndAPolylineDocumentAsks)
{
    const std::string arc = dir.file("lines.arc");
    qmtest::writeFile(arc, kTwoPolylinesArc);
    ASSERT_TRUE(doc.OnOpenDocument(arc));
    const std::string target = dir.file("copy.sply");
    // File Save of a polyline file does not write polylines over it: it asks for a polygon file.
    dialogs.fileAnswers = {target};
    EXPECT_TRUE(doc.runCommand(res::ID_FILE_SAVE));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(qmtest::readFile(arc), kTwoPolylinesArc);
    CMosk_2Ddoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(target));
    EXPECT_EQ(reread.lines()->getLineNum(), 2);
    EXPECT_EQ(doc.m_path, target);

    // Cancelling File Save As writes nothing.
    EXPECT_TRUE(doc.runCommand(res::ID_FILE_SAVE_AS));
    EXPECT_EQ(dialogs.fileRequests.size(), 2u);

    // A folder that does not exist: reported, nothing claimed.
    EXPECT_FALSE(doc.OnSaveDocument(dir.file("no/such/folder/x.sply")));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_NE(messages.messages.back().text.find("x.sply"), std::string::npos);
}

// A document of lines with a background image saves its lines over their file; the image is
// saved only by its own command. A document of an image saves the image, and a failure to write
// it is a message box.
TEST_F(DocumentFilesTest, SaveWritesTheLinesUnderABackgroundImageAndReportsAFailedImageSave)
{
    const std::string path = openMovedSquare();
    view->setImage(loadViewImage(qmtest::dataPath("images/grey_3x2.png")));
    ASSERT_NE(view->image(), nullptr);
    messages.questionAnswer = platform::kYes;
    EXPECT_TRUE(doc.runCommand(res::ID_FILE_SAVE));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Overwrite original files?");
    expectMovedSquare(path);

    // An image document whose image cannot be written says so in a box.
    const std::string png = dir.file("grey.png");
    qmtest::writeFile(png, qmtest::readFile(qmtest::dataPath("images/grey_3x2.png")));
    CMosk_2Ddoc imageDoc;
    CMosk_2Dview imageView;
    imageView.attachDocument(&imageDoc);
    ASSERT_TRUE(imageDoc.OnOpenDocument(png));
    ASSERT_NE(imageView.image(), nullptr);
    messages.messages.clear();
    EXPECT_FALSE(imageDoc.OnSaveDocument(dir.file("no/such/folder/x.png")));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Cannot write " + dir.file("no/such/folder/x.png"));
    EXPECT_TRUE(imageDoc.OnSaveDocument(dir.file("copy.png")));
}

// The check for unsaved changes sees exactly what a save would write: a number that a save writes
// as it stands in the file ("%f", six decimals, rounded half to even) is no change, one written
// otherwise is, whatever its size and however near a rounding boundary; a change undone is none;
// every field of a line's record counts (styles, closed flag, holes, the number of lines).
TEST_F(DocumentFilesTest, TheCheckForUnsavedChangesSeesWhatASaveWouldWrite)
{
    const std::string path = dir.file("square.sply");
    auto x0 = [this]() -> double& { return doc.lines()->getLine(0)->m_pts[0]->x; };
    struct Case {
        const char* name;
        double saved;     // vertex 0's x when saved
        double changed;   // then set to this
        bool modified;
    } cases[] = {
        {"a billionth", 0.0, 1e-9, false},
        {"a millionth", 0.0, 1e-6, true},
        {"minus zero", 0.0, -0.0, true},                       // "-0.000000"
        {"a tiny negative", 0.0, -1e-9, true},                 // "-0.000000"
        {"minus zero and a tiny negative", -0.0, -1e-9, false},
        {"a half, rounded to even", 0.0078125, 0.007812, false},  // both "0.007812"
        {"across the half", 0.0078125, 0.0078126, true},          // "0.007813"
        {"near a half, both ways", 2.5e-6, 3e-6, false},          // both "0.000003"
        {"near a half, the other way", 3.5e-6, 2e-6, true},       // "0.000003", "0.000002"
        {"large, below the writing", 123456789.25, 123456789.2500001, false},
        {"large, a millionth", 123456789.25, 123456789.250001, true},
        {"2^40 millionths, from below", 1099511.6277759997, 1099511.627776, false},
        {"2^40 millionths, a step", 1099511.627776, 1099511.627777, true},
        {"huge", 1e300, 1.0000000000000001e300, false},
        {"huge, another", 1e300, 2e300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qmtest::writeFile(path, kSquareSply);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ASSERT_FALSE(doc.IsModified());
        x0() = c.saved;
        ASSERT_TRUE(doc.DoFileSave());
        ASSERT_FALSE(doc.IsModified());
        x0() = c.changed;
        EXPECT_EQ(doc.IsModified(), c.modified);
        // A save would write the same text exactly when nothing changed.
        const std::string before = qmtest::readFile(path);
        ASSERT_TRUE(doc.DoFileSave());
        EXPECT_EQ(qmtest::readFile(path) != before, c.modified);
        EXPECT_FALSE(doc.IsModified());
    }

    struct Edit {
        const char* name;
        std::function<void(CPolygon&)> apply;
    };
    const std::vector<Edit> edits = {
        {"pen width", [](CPolygon& p) { p.setLineWidth(2.5f); }},
        {"dash", [](CPolygon& p) { p.setDashStyle(2); }},
        {"line colour", [](CPolygon& p) { p.setLineColor(1, 2, 3, 255); }},
        {"fill flag", [](CPolygon& p) { p.m_bFill = !p.m_bFill; }},
        {"fill alpha", [](CPolygon& p) { p.setFillColor(200, 250, 250, 99); }},
        {"open", [](CPolygon& p) { p.setOpen(); }},
        {"a vertex more", [](CPolygon& p) { p.m_pts.push_back(new Point2D(5.0, 5.0)); }},
        {"a hole", [](CPolygon& p) {
             std::shared_ptr<CPolygon> hole(makeRect(2, 2, 4, 4));
             hole->m_solid = false;
             p.m_holes.push_back(hole);
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        qmtest::writeFile(path, kSquareSply);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        e.apply(*doc.lines()->getLine(0));
        EXPECT_TRUE(doc.IsModified());
    }

    // A hole's vertex moved, once the hole is saved.
    qmtest::writeFile(path, kSquareSply);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    std::shared_ptr<CPolygon> hole(makeRect(2, 2, 4, 4));
    hole->m_solid = false;
    doc.lines()->getLine(0)->m_holes.push_back(hole);
    ASSERT_TRUE(doc.DoFileSave());
    ASSERT_FALSE(doc.IsModified());
    hole->m_pts[1]->y += 0.5;
    EXPECT_TRUE(doc.IsModified());
    hole->m_pts[1]->y -= 0.5;
    EXPECT_FALSE(doc.IsModified());

    // A move and the move back; a line more, and that line gone again.
    sel().addToSelection(0);
    sel().translateSelection(5.0, 0.0);
    EXPECT_TRUE(doc.IsModified());
    sel().translateSelection(-5.0, 0.0);
    EXPECT_FALSE(doc.IsModified());
    doc.lines()->addLine(makeRect(20, 20, 30, 30), true);
    EXPECT_TRUE(doc.IsModified());
    doc.lines()->removeLine(1, false);
    EXPECT_FALSE(doc.IsModified());
}
