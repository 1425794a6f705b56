// The panel's line commands: "boundary", "holes" and "edit holes", the styles as a saved file
// records them, "Load" with a parameter script beside the file and "Add" without, and the picks by
// length and index with their "<=" radios.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/Paths.h"
#include "tests/doc2d/PanelFixture.h"

namespace {

CPolygon* openLine(double x0, double y0, double x1, double y1)
{
    auto* p = new CPolygon();
    p->m_pts.push_back(new Point2D{x0, y0});
    p->m_pts.push_back(new Point2D{x1, y1});
    p->update(true);
    return p;
}

}  // namespace

TEST_F(PanelTest, BoundaryHolesAndEditHolesRoundTrip)
{
    addRects({{0, 0, 100, 100}, {10, 10, 20, 20}, {30, 30, 40, 40}, {50, 50, 60, 60}});
    CPolygon* outer = lines().getLine(0);
    CPolygon* h1 = lines().getLine(1);

    // Two selected lines: only the pick mode.
    view->m_editMode = CMosk_2Dview::kModeMoveVertex;
    sel().addToSelection(0);
    sel().addToSelection(1);
    clickButton(1502);
    EXPECT_EQ(view->m_editMode, CMosk_2Dview::kModePick);
    EXPECT_EQ(dlg->m_pBoundary, nullptr);

    sel().clearSelection();
    sel().addToSelection(0);
    clickButton(1502);
    EXPECT_EQ(dlg->m_pBoundary, outer);
    EXPECT_EQ(sel().selected(), (std::vector<int>{1, 2, 3}));  // the selection was inverted

    // Only line 1 becomes a hole first; the boundary, selected as well, is never its own hole.
    sel().clearSelection();
    sel().addToSelection(0);
    sel().addToSelection(1);
    clickButton(1187);
    ASSERT_EQ(outer->m_holes.size(), 1u);
    EXPECT_EQ(outer->m_holes[0].get(), h1);
    EXPECT_EQ(lines().getLineNum(), 3);
    EXPECT_TRUE(outer->m_bFill);
    EXPECT_FALSE(h1->m_solid);

    // A second "holes" adds to the holes the boundary has.
    sel().clearSelection();
    sel().addToSelection(1);
    sel().addToSelection(2);
    clickButton(1187);
    EXPECT_EQ(outer->m_holes.size(), 3u);
    EXPECT_EQ(lines().getLineNum(), 1);

    // "edit holes" gives them back at the end of the set and selects everything.
    sel().clearSelection();
    sel().addToSelection(0);
    clickButton(1518);
    EXPECT_EQ(lines().getLineNum(), 4);
    EXPECT_TRUE(outer->m_holes.empty());
    EXPECT_FALSE(outer->m_bFill);
    EXPECT_EQ(dlg->m_pBoundary, nullptr);
    EXPECT_EQ(sel().getSelectedNum(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(lines().getLine(i)->m_solid);

    // The saved file holds the lines as plain lines again.
    qmtest::TempDir tmp;
    ASSERT_TRUE(lines().savePolygons(tmp.file("a.sply").c_str()));
}

TEST_F(PanelTest, HolesRefuseOpenLinesAndForgetADeletedBoundary)
{
    addRects({{0, 0, 100, 100}, {10, 10, 20, 20}});
    lines().addLine(openLine(30, 30, 40, 40), true);
    sel().addToSelection(0);
    clickButton(1502);
    sel().clearSelection();
    sel().addToSelection(1);
    sel().addToSelection(2);
    testing::internal::CaptureStderr();
    clickButton(1187);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CDLG_2DSpline_Setting::OnBtnSetHoles : hole must be closed.\n");
    EXPECT_EQ(lines().getLineNum(), 3);
    EXPECT_TRUE(lines().getLine(0)->m_holes.empty());

    // Deleting the boundary line forgets it: "holes" then changes nothing.
    sel().clearSelection();
    sel().addToSelection(0);
    clickButton(1085);
    EXPECT_EQ(lines().getLineNum(), 2);
    EXPECT_EQ(dlg->m_pBoundary, nullptr);
    sel().addToSelection(0);
    clickButton(1187);
    EXPECT_EQ(lines().getLineNum(), 2);
}

TEST_F(PanelTest, StylesAsTheSavedRecordShowsThem)
{
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}});
    sel().addToSelection(0);
    qmtest::TempDir tmp;
    auto recordOfLine0 = [&] {
        const std::string path = tmp.file("s.sply");
        EXPECT_TRUE(lines().savePolygons(path.c_str()));
        // The style line of the first polygon: "<width>\t<dash> (r,g,b)".
        std::istringstream in(qmtest::readFile(path));
        for (std::string line; std::getline(in, line);) {
            const auto tab = line.find('\t');
            if (tab != std::string::npos && line.find('.') < tab && line.find(" (", tab) == tab + 2)
                return line;
        }
        return std::string();
    };

    // The width slider (a user scroll): position 30 is width 3, with "*10" it is 30.
    slider(1439)->setFocus();
    dlg->setSliderPos(1439, 29);
    QTest::keyClick(slider(1439), Qt::Key_Right);
    EXPECT_EQ(recordOfLine0().substr(0, 8), "3.000000");
    clickButton(1507);
    QTest::keyClick(slider(1439), Qt::Key_Left);
    QTest::keyClick(slider(1439), Qt::Key_Right);
    EXPECT_EQ(recordOfLine0().substr(0, 9), "30.000000");
    EXPECT_FLOAT_EQ(lines().getLine(1)->m_penWidth, 1.0f);  // unselected lines keep theirs

    // The six dash radios, in their order of styles.
    struct Dash {
        int id, style;
    };
    for (const Dash& d : {Dash{1432, 0}, Dash{1433, 1}, Dash{1437, 2}, Dash{1434, 3}, Dash{1435, 4}, Dash{1436, 5}}) {
        clickButton(d.id);
        EXPECT_EQ(lines().getLine(0)->m_dashStyle, d.style) << d.id;
        EXPECT_EQ(dlg->m_dashStyle, d.style);
    }
    EXPECT_EQ(recordOfLine0(), "30.000000\t5 (0,0,0)");

    // Fill alpha: 300 keeps its low byte, 44.
    type(1472, "300");
    EXPECT_EQ(dlg->m_fillAlpha, 300);
    EXPECT_EQ(lines().getLine(0)->fillColor() >> 24, 44u);
    // The fill colour: the chosen colour with that alpha; the pen colour is opaque.
    dialogs.colorAnswers.push_back(0x00332211u);  // red 0x11, green 0x22, blue 0x33
    clickButton(1443);
    EXPECT_EQ(lines().getLine(0)->fillColor(), 0x2c112233u);
    dialogs.colorAnswers.push_back(0x00030201u);
    clickButton(1441);
    EXPECT_EQ(lines().getLine(0)->lineColor(), 0xff010203u);

    // Without a selection the styles change nothing.
    sel().clearSelection();
    clickButton(1433);
    EXPECT_EQ(lines().getLine(0)->m_dashStyle, 5);
}

TEST_F(PanelTest, LoadReadsTheScriptBesideTheFileAndAddDoesNot)
{
    qmtest::TempDir tmp;
    const std::string sply = tmp.file("x.sply");
    qmtest::writeFile(sply, qmtest::readFile(qmtest::dataPath("panel/bar.sply")));
    qmtest::writeFile(tmp.file("x.script"), qmtest::readFile(qmtest::dataPath("panel/bar.script")));

    dialogs.fileAnswers.push_back(sply);
    clickButton(32870);  // "Add": lines, no script
    EXPECT_EQ(lines().getLineNum(), 1);
    EXPECT_TRUE(g_polygonsAdded);
    EXPECT_FLOAT_EQ(g_stripLength, 8.0f);
    EXPECT_FLOAT_EQ(g_autoCor, 0.08f);

    dialogs.fileAnswers.push_back(sply);
    messages.saveAnswer = platform::kNo;  // the added lines are not kept
    clickButton(32868);  // "Load": replaces the lines and reads x.script
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[1].title, "Load Polygons");
    EXPECT_EQ(lines().getLineNum(), 1);
    EXPECT_FLOAT_EQ(g_stripLength, 12.5f);
    EXPECT_FLOAT_EQ(g_autoCor, 0.25f);
    EXPECT_FLOAT_EQ(mosk_jumpBound, 7.5f);
    EXPECT_FLOAT_EQ(center_align_thred, 3.5f);
    EXPECT_FLOAT_EQ(width_diff_thred, 4.5f);
    EXPECT_EQ(g_dpCounterBound, 6);
    EXPECT_TRUE(g_localFrameRebuild);
    EXPECT_FLOAT_EQ(g_localFrameFalloff, 0.5f);
    EXPECT_FLOAT_EQ(g_localFrameParam2, 0.75f);
    EXPECT_FLOAT_EQ(g_frameAlign, 0.6f);
    EXPECT_FALSE(g_resample);
    EXPECT_TRUE(view->m_showCurve);
    ASSERT_EQ(messages.messages.size(), 1u);  // only the question about the added lines
    messages.messages.clear();

    // Without a script beside the file nothing else changes and nothing is reported.
    resetSynthesisGlobals();
    const std::string alone = tmp.file("y.sply");
    qmtest::writeFile(alone, qmtest::readFile(qmtest::dataPath("panel/bar.sply")));
    dialogs.fileAnswers.push_back(alone);
    clickButton(32868);
    EXPECT_FLOAT_EQ(g_stripLength, 8.0f);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PanelTest, PickByLengthAndByIndexFollowTheirRadios)
{
    // Perimeters 40, 120, 400, 80.
    addRects({{0, 0, 10, 10}, {0, 0, 30, 30}, {0, 0, 100, 100}, {0, 0, 20, 20}});
    struct Case {
        int button, edit;
        const char* value;
        int radio;
        std::vector<int> picked;
    };
    for (const Case& c : {Case{1444, 1334, "80.0", 1005, {1, 2, 3}}, Case{1444, 1334, "80.0", 1445, {0}},
                          Case{1446, 1450, "2", 1447, {2, 3}}, Case{1446, 1450, "2", 1448, {0, 1}},
                          Case{1446, 1450, "99", 1447, {}}, Case{1446, 1450, "1.7", 1448, {0}}}) {
        SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.radio));
        type(c.edit, c.value);
        clickButton(c.radio);
        clickButton(c.button);
        EXPECT_EQ(sel().selected(), c.picked);
    }
}

// The file keeps the styles of the lines: changing one of them modifies the document, saving it
// writes the style, and the saved document is no longer modified.
TEST_F(PanelTest, EveryStyleChangeModifiesTheDocument)
{
    qmtest::TempDir tmp;
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* styleLines;  // the fill and pen lines of the saved record
    };
    const std::vector<Case> cases = {
        {"lineColor",
         [this] {
             dialogs.colorAnswers.push_back(0x00030201u);
             clickButton(1441);
         },
         "0\t(0,0,0),255\n1.000000\t0 (1,2,3)\n"},
        {"fillColor",
         [this] {
             dialogs.colorAnswers.push_back(0x00332211u);
             clickButton(1443);
         },
         "0\t(17,34,51),85\n1.000000\t0 (0,0,0)\n"},
        {"filled", [this] { clickButton(1471); }, "1\t(0,0,0),255\n1.000000\t0 (0,0,0)\n"},
        // The panel's fill colour (chosen above) with the typed alpha.
        {"alpha", [this] { type(1472, "40"); }, "0\t(17,34,51),40\n1.000000\t0 (0,0,0)\n"},
        {"dash", [this] { clickButton(1433); }, "0\t(0,0,0),255\n1.000000\t1 (0,0,0)\n"},
        {"width",
         [this] {
             slider(1439)->setFocus();
             QTest::keyClick(slider(1439), Qt::Key_Right);
         },
         "0\t(0,0,0),255\n3.100000\t0 (0,0,0)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tmp.file(std::string(c.name) + ".sply");
        qmtest::writeFile(path,
                          "# PLY -- polygons file\n# one line\n\n1\n\n2\t0,0\n0\t(0,0,0),255\n"
                          "1.000000\t0 (0,0,0)\n0.000000 0.000000\n10.000000 0.000000\n");
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ASSERT_FALSE(doc.IsModified());
        clickButton(1086);  // "All"
        EXPECT_FALSE(doc.IsModified());
        c.change();
        EXPECT_TRUE(doc.IsModified());
        ASSERT_TRUE(doc.DoFileSave());
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(qmtest::readFile(path),
                  std::string("# PLY -- polygons file\n# polygon set written by Quillmor\n\n1\n\n"
                              "2\t0,0\n") +
                      c.styleLines + "0.000000 0.000000\n10.000000 0.000000\n");
    }
}

// "Load" on a document whose lines were changed asks first, as closing does, however it is given
// (the panel's button, its 0 and Ctrl+L keys, the view's 0 and Ctrl+L). The document then stands
// for the file it loaded: a later save writes that file, never the one it replaced.
TEST_F(PanelTest, LoadAsksBeforeReplacingAModifiedDocument)
{
    qmtest::TempDir tmp;
    const std::string a = tmp.file("a.sply"), b = tmp.file("b.sply");
    const std::string aText =
        "# PLY -- polygons file\n# one line\n\n1\n\n2\t0,0\n0\t(0,0,0),255\n"
        "1.000000\t0 (0,0,0)\n0.000000 0.000000\n10.000000 0.000000\n";
    const std::string bText = qmtest::readFile(qmtest::dataPath("panel/bar.sply"));
    qmtest::writeFile(b, bText);
    auto openChanged = [&] {
        qmtest::writeFile(a, aText);
        ASSERT_TRUE(doc.OnOpenDocument(a));
        doc.renameTo(a);    // named as File Open names it
        clickButton(1086);  // "All"
        clickButton(1433);  // dash 1
        ASSERT_TRUE(doc.IsModified());
        messages.messages.clear();
        dialogs.fileRequests.clear();
    };

    for (const LoadWay& way : waysToLoad()) {
        SCOPED_TRACE(way.name);
        openChanged();
        messages.saveAnswer = platform::kCancel;
        way.load();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::YesNoCancel);
        EXPECT_EQ(messages.messages[0].text, "Save changes to a.sply?");
        EXPECT_TRUE(dialogs.fileRequests.empty());  // Cancel: no file is asked for
        EXPECT_EQ(lines().getLine(0)->m_dashStyle, 1);
        EXPECT_EQ(qmtest::readFile(a), aText);
    }

    // No: the changes go, b.sply is read, and a.sply stays as it was, also after a later save.
    openChanged();
    messages.saveAnswer = platform::kNo;
    dialogs.fileAnswers.push_back(b);
    clickButton(32868);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(lines().getLine(0)->getVertexNum(), 4);
    EXPECT_EQ(doc.m_path, b);
    EXPECT_FALSE(doc.IsModified());
    clickButton(1086);
    clickButton(1436);  // dash 5
    ASSERT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.DoFileSave());
    EXPECT_EQ(qmtest::readFile(a), aText);
    EXPECT_NE(qmtest::readFile(b), bText);
    EXPECT_NE(qmtest::readFile(b).find("\t5 ("), std::string::npos);

    // Yes: a.sply gets its changed line first.
    qmtest::writeFile(b, bText);
    openChanged();
    messages.saveAnswer = platform::kYes;
    dialogs.fileAnswers.push_back(b);
    clickButton(32868);
    EXPECT_EQ(qmtest::readFile(a),
              "# PLY -- polygons file\n# polygon set written by Quillmor\n\n1\n\n2\t0,0\n"
              "0\t(0,0,0),255\n1.000000\t1 (0,0,0)\n0.000000 0.000000\n10.000000 0.000000\n");
    EXPECT_EQ(lines().getLine(0)->getVertexNum(), 4);
    EXPECT_EQ(doc.m_path, b);
    EXPECT_EQ(qmtest::readFile(b), bText);

    // An unchanged document loads without a question.
    messages.messages.clear();
    dialogs.fileAnswers.push_back(a);
    clickButton(32868);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(doc.m_path, a);
}

// A file with a line of one vertex: "Load" (however it is given) and "Add" say what they left out,
// as opening a file does. A loaded document stays modified while its file holds lines it does not
// have; once written to that file it counts as saved.
TEST_F(PanelTest, LoadAndAddSayWhatTheyLeftOut)
{
    qmtest::TempDir tmp;
    const std::string clean = tmp.file("clean.sply"), dots = tmp.file("dots.sply");
    const std::string lineRecord = "2\t0,0\n0\t(0,0,0),255\n1.000000\t0 (0,0,0)\n0.000000 0.000000\n10.000000 0.000000\n";
    const std::string dotRecord = "1\t0,0\n0\t(0,0,0),255\n1.000000\t0 (0,0,0)\n5.000000 5.000000\n";
    const std::string dotsText = "# PLY -- polygons file\n# a line and a dot\n\n2\n\n" + lineRecord + "\n" + dotRecord;
    qmtest::writeFile(clean, "# PLY -- polygons file\n# a line\n\n1\n\n" + lineRecord);
    const std::string told = "Lines of fewer than two vertices were left out of " + dots + ": 1 of 2.";
    auto openClean = [&] {
        ASSERT_TRUE(doc.OnOpenDocument(clean));
        doc.renameTo(clean);  // named as File Open names it
        ASSERT_FALSE(doc.IsModified());
        messages.messages.clear();
    };

    std::vector<LoadWay> ways = waysToLoad();
    ways.push_back({"the document's own Load", [this] { doc.loadPolygons(); }});
    for (const LoadWay& way : ways) {
        SCOPED_TRACE(way.name);
        qmtest::writeFile(dots, dotsText);
        openClean();
        dialogs.fileAnswers.push_back(dots);
        {
            qmtest::StdoutCapture out;
            way.load();
        }
        EXPECT_EQ(lines().getLineNum(), 1);
        EXPECT_EQ(doc.m_path, dots);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "WARNING");
        EXPECT_EQ(messages.messages[0].text, told);
        EXPECT_TRUE(doc.IsModified());
    }
    // Written to its file, which loses the dot: saved now.
    ASSERT_TRUE(doc.DoFileSave());
    EXPECT_EQ(qmtest::readFile(dots).find(dotRecord), std::string::npos);
    EXPECT_FALSE(doc.IsModified());

    // "Add" tells the counts of the added file; the document keeps its own file.
    qmtest::writeFile(dots, dotsText);
    openClean();
    dialogs.fileAnswers.push_back(dots);
    {
        qmtest::StdoutCapture out;
        clickButton(32870);
    }
    EXPECT_EQ(lines().getLineNum(), 2);
    EXPECT_EQ(doc.m_path, clean);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, told);
    EXPECT_TRUE(doc.IsModified());
}

// "Load" (however it is given) and "Add" name the first defect of the shapes they read, as opening
// a file does; "Add" names the lines by their place in the set and asks only about those it added.
TEST_F(PanelTest, LoadAndAddNameTheDefectOfTheShapesRead)
{
    qmtest::TempDir tmp;
    const std::string clean = tmp.file("clean.sply"), holed = tmp.file("holed.sply");
    const std::string style = "1\t(200,250,250),255\n1.000000\t0 (0,0,0)\n";
    const std::string bar = "4\t1,1\n" + style + "0 0\n120 0\n120 30\n0 30\n";
    qmtest::writeFile(clean, "# PLY -- polygons file\n# a bar\n\n1\n\n4\t1,0\n" + style + "0 0\n120 0\n120 30\n0 30\n");
    qmtest::writeFile(holed, "# PLY -- polygons file\n# a hole outside\n\n1\n\n" + bar + "4\t1,0\n" + style +
                                 "150 10\n150 20\n170 20\n170 10\n");
    const std::string tail = ". The shape is open for editing; \"Init synthesis\" refuses it until it is mended.";

    std::vector<LoadWay> ways = waysToLoad();
    ways.push_back({"the document's own Load", [this] { doc.loadPolygons(); }});
    for (const LoadWay& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(doc.OnOpenDocument(clean));
        doc.renameTo(clean);
        messages.messages.clear();
        dialogs.fileAnswers.push_back(holed);
        {
            qmtest::StdoutCapture out;
            way.load();
        }
        EXPECT_EQ(lines().getLineNum(), 1);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "WARNING");
        EXPECT_EQ(messages.messages[0].text, holed + ": hole 1 of line 1 lies outside its outline at (150, 10)" + tail);
    }

    // Added after a clean bar, the holed bar is line 2; a clean file added after it tells nothing.
    for (const auto& [file, told] :
         {std::pair{holed, holed + ": hole 1 of line 2 lies outside its outline at (150, 10)" + tail}, std::pair{clean, std::string()}}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(doc.OnOpenDocument(file == holed ? clean : holed));
        messages.messages.clear();
        dialogs.fileAnswers.push_back(file);
        {
            qmtest::StdoutCapture out;
            clickButton(32870);
        }
        EXPECT_EQ(lines().getLineNum(), 2);
        if (told.empty()) {
            EXPECT_TRUE(messages.messages.empty());
            continue;
        }
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, told);
    }
}

// With "Input" ticked the panel's "Save" writes the input lines only, says so and leaves the
// document modified; the document's own save (as closing runs it) writes every line.
TEST_F(PanelTest, SaveWithInputTickedLosesNoLine)
{
    qmtest::TempDir tmp;
    const std::string a = tmp.file("a.sply");
    qmtest::writeFile(a, qmtest::readFile(qmtest::dataPath("panel/bar.sply")));
    ASSERT_TRUE(doc.OnOpenDocument(a));
    ASSERT_EQ(lines().m_inputLineNum, 1);
    lines().addLine(makeRect(200, 0, 210, 10), true);  // a line drawn after the input
    ASSERT_TRUE(doc.IsModified());
    clickButton(1442);  // "Input"
    ASSERT_TRUE(lines().m_showInputOnly);

    const std::string c = tmp.file("c.sply");
    dialogs.fileAnswers.push_back(c);
    keyOn(1085, Qt::Key_S, Qt::ControlModifier);  // the panel's "Save"
    CMultiPolygon back;
    ASSERT_TRUE(back.loadPolygonsFile(c.c_str(), false));
    EXPECT_EQ(back.getLineNum(), 1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "\"Input\" is ticked: " + c + " holds the input lines only, 1 of the 2 lines. The others are not saved.");
    EXPECT_TRUE(doc.IsModified());

    // Closing with Yes writes both lines to the document's file.
    ASSERT_TRUE(doc.DoFileSave());
    CMultiPolygon saved;
    ASSERT_TRUE(saved.loadPolygonsFile(a.c_str(), false));
    EXPECT_EQ(saved.getLineNum(), 2);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(lines().m_showInputOnly);  // the display is as it was

    // Without "Input" the panel's "Save" writes everything and the lines count as saved.
    clickButton(1442);
    lines().addLine(makeRect(300, 0, 310, 10), true);
    dialogs.fileAnswers.push_back(c);
    keyOn(1085, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(back.loadPolygonsFile(c.c_str(), false));
    EXPECT_EQ(back.getLineNum(), 3);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(messages.messages.size(), 1u);
}

// A document opened by a relative path keeps its file when the current folder changes (a file
// dialog in remember-the-folder mode makes the chosen file's folder the current one).
TEST_F(PanelTest, ADocumentOpenedByARelativePathSavesItsOwnFile)
{
    qmtest::TempDir tmp;
    std::filesystem::create_directories(tmp.file("a"));
    std::filesystem::create_directories(tmp.file("b"));
    qmtest::writeFile(tmp.file("a/shape.sply"), qmtest::readFile(qmtest::dataPath("panel/bar.sply")));
    qmtest::writeFile(tmp.file("b/extra.sply"), qmtest::readFile(qmtest::dataPath("panel/bar.sply")));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(tmp.file("a"));
    const bool opened = doc.OnOpenDocument("shape.sply");
    g_rememberCurrentDirectory = true;
    dialogs.fileAnswers.push_back(tmp.file("b/extra.sply"));
    clickButton(32870);  // "Add" from the other folder, which becomes the current one
    const std::filesystem::path during = std::filesystem::current_path();
    const bool saved = doc.DoFileSave();
    g_rememberCurrentDirectory = false;
    std::filesystem::current_path(before);

    ASSERT_TRUE(opened);
    EXPECT_EQ(doc.m_path, std::filesystem::path(tmp.file("a/shape.sply")).lexically_normal().string());
    EXPECT_EQ(during, std::filesystem::path(tmp.file("b")));
    EXPECT_TRUE(saved);
    CMultiPolygon back;
    ASSERT_TRUE(back.loadPolygonsFile(tmp.file("a/shape.sply").c_str(), false));
    EXPECT_EQ(back.getLineNum(), 2);
    EXPECT_FALSE(std::filesystem::exists(tmp.file("b/shape.sply")));
}
