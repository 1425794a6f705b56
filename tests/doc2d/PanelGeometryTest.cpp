// The panel's triangulation and "3d cookie" file names, "slice once", "intersect" and "apply", and
// the line analyses "All" and "2".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "polygon/PolygonGlobals.h"
#include "res/Resources.h"
#include "support/PseudoColor.h"
#include "tests/doc2d/PanelFixture.h"

namespace {

CPolygon* twoPointLine(double x0, double y0, double x1, double y1)
{
    auto* p = new CPolygon();
    p->m_pts.push_back(new Point2D{x0, y0});
    p->m_pts.push_back(new Point2D{x1, y1});
    p->update(true);
    return p;
}

double area(const CPolygon& p)
{
    double a = 0.0;
    const size_t n = p.m_pts.size();
    for (size_t i = 0; i < n; ++i) {
        const Point2D& u = *p.m_pts[i];
        const Point2D& v = *p.m_pts[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return std::abs(a) / 2.0;
}

bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

}  // namespace

TEST_F(PanelTest, TriangulationFilesGoBesideTheFileThatWasRead)
{
    qmtest::TempDir tmp;
    const std::string sply = tmp.file("leaf.sply");
    qmtest::writeFile(sply, qmtest::readFile(qmtest::dataPath("panel/bar.sply")));
    dialogs.fileAnswers.push_back(sply);
    clickButton(32868);
    ASSERT_EQ(lines().getLineNum(), 1);

    type(1198, "50");
    clickButton(1114);
    EXPECT_TRUE(exists(tmp.file("leaf_50.obj")));
    EXPECT_EQ(qmtest::readFile(tmp.file("leaf_50.obj")).rfind("# vertices: ", 0), 0u);

    type(1198, "1e3");
    clickButton(1512);  // "3d cookie"
    EXPECT_TRUE(exists(tmp.file("leaf_1e3_3dCookie.obj")));
    EXPECT_DOUBLE_EQ(g_triangleMaxArea, 1000.0);

    // "alone": one file per selected line, named with its id.
    clickButton(1503);
    sel().addToSelection(0);
    type(1198, "200.0");
    clickButton(1114);
    EXPECT_TRUE(exists(tmp.file("leaf_0_200.0.obj")));
    clickButton(1512);
    EXPECT_TRUE(exists(tmp.file("leaf_0_200.0_3dCookie.obj")));

    // A thickness beyond the range of a float is no thickness: "3d cookie" says so and writes
    // nothing (the bottom of the slab would lie at infinity).
    for (const char* thick : {"1e39", "-4e38"}) {
        SCOPED_TRACE(thick);
        messages.messages.clear();
        type(1514, thick);
        clickButton(1512);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, std::string("The thickness \"") + thick + "\" is not a number.");
    }

    // An area that is no positive number writes nothing.
    struct Bad {
        const char* text;
    };
    for (const char* bad : {"", "abc", "0", "-5", "../7"}) {
        SCOPED_TRACE(bad);
        messages.messages.clear();
        type(1198, bad);
        clickButton(1114);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  std::string("The triangle area \"") + bad + "\" is not a positive number.");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 5);
}

TEST_F(PanelTest, TriangulationWithoutAFileAsksWhereToWrite)
{
    addRects({{0, 0, 40, 40}});
    qmtest::TempDir tmp;
    dialogs.fileAnswers.push_back(tmp.file("mine.obj"));
    clickButton(1114);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_TRUE(exists(tmp.file("mine_100.0.obj")));
}

namespace {

// A wheel: a round outline (radius 150, 40 vertices) with ten square holes of side 30 around it,
// each of eight vertices, three on each side (corners and middles), turned to face the centre so
// that the three of a side are collinear only up to rounding.
CPolygon* wheelWithHoles()
{
    auto* wheel = new CPolygon();
    for (int i = 0; i < 40; ++i) {
        const double a = 2.0 * M_PI * i / 40;
        wheel->m_pts.push_back(new Point2D{150.0 * std::cos(a), 150.0 * std::sin(a)});
    }
    wheel->m_closed = true;
    wheel->update(true);
    for (int k = 0; k < 10; ++k) {
        const double a = 2.0 * M_PI * (k + 0.3) / 10;
        const Point2D c{100.0 * std::cos(a), 100.0 * std::sin(a)}, u{std::cos(a), std::sin(a)},
            v{-std::sin(a), std::cos(a)};
        auto hole = std::make_shared<CPolygon>();
        for (const auto& [s, t] : std::vector<std::pair<double, double>>{
                 {-15, 0}, {-15, 15}, {0, 15}, {15, 15}, {15, 0}, {15, -15}, {0, -15}, {-15, -15}})
            hole->m_pts.push_back(new Point2D{c.x + u.x * s + v.x * t, c.y + u.y * s + v.y * t});
        hole->m_closed = true;
        hole->update(true);
        wheel->m_holes.push_back(hole);
    }
    return wheel;
}

double ringArea(const std::vector<Point2D>& pts)
{
    double a = 0.0;
    for (size_t i = 0; i < pts.size(); ++i)
        a += pts[i].x * pts[(i + 1) % pts.size()].y - pts[(i + 1) % pts.size()].x * pts[i].y;
    return 0.5 * a;
}

// What is wrong with a flat OBJ written from `shape` (empty when nothing): a vertex of its
// outline or holes at no corner of a face, or faces covering another area than the outline less
// the holes. The file holds (x, -y) with six decimals.
std::string objCoverageFault(const std::string& obj, const CPolygon& shape)
{
    std::vector<Point2D> v;
    std::set<std::pair<double, double>> corners;
    // A vertex is at a corner written within the six decimals of the file.
    auto atCorner = [&corners](const Point2D& p) {
        for (auto c = corners.lower_bound({p.x - 1e-5, -1e300}); c != corners.end() && c->first <= p.x + 1e-5; ++c)
            if (std::fabs(c->second - p.y) <= 1e-5)
                return true;
        return false;
    };
    double covered = 0.0;
    std::istringstream in(obj);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "v") {
            double x = 0, y = 0;
            ls >> x >> y;
            v.push_back({x, -y});
        } else if (tag == "f") {
            int a = 0, b = 0, c = 0;
            ls >> a >> b >> c;
            const Point2D &p = v.at(a - 1), &q = v.at(b - 1), &r = v.at(c - 1);
            covered -= 0.5 * ((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));  // y was negated
            for (const Point2D* t : {&p, &q, &r})
                corners.emplace(t->x, t->y);
        }
    }
    std::vector<const CPolygon*> rings{&shape};
    for (const auto& h : shape.m_holes)
        rings.push_back(h.get());
    double area = 0.0;
    int unused = 0;
    for (const CPolygon* r : rings) {
        std::vector<Point2D> pts;
        for (const Point2D* p : r->m_pts) {
            pts.push_back(*p);
            unused += !atCorner(*p);
        }
        area += r == &shape ? std::fabs(ringArea(pts)) : -std::fabs(ringArea(pts));
    }
    std::string fault;
    if (unused > 0)
        fault += std::to_string(unused) + " vertices of the shape are at no corner; ";
    if (std::fabs(covered - area) > 1e-6 * area)
        fault += "the faces cover " + std::to_string(covered) + " of " + std::to_string(area);
    return fault;
}

}  // namespace

// "triangulate" (conforming: "CDT" off) of a shape whose holes have three vertices on each side:
// every hole is cut out and the walls between them stay, whatever state the interior-point
// generator is in.
TEST_F(PanelTest, TriangulateCutsOutEveryHoleWithCollinearSidesWhateverTheGeneratorState)
{
    CPolygon* wheel = wheelWithHoles();
    lines().addLine(wheel, true);
    view->setTransform(1.0f, 300.0f, 300.0f);
    ASSERT_FALSE(qobject_cast<QAbstractButton*>(w(1504))->isChecked());
    type(1198, "50");
    qmtest::TempDir tmp;
    std::uint32_t state = 1u;
    int faults = 0;
    for (int press = 0; press < 150; ++press) {
        SCOPED_TRACE("generator state " + std::to_string(state));
        g_interiorPointRandomState = state;
        dialogs.fileAnswers.push_back(tmp.file("wheel.obj"));
        {
            qmtest::StderrCapture err;
            clickButton(1114);
        }
        ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
        const std::string fault = objCoverageFault(qmtest::readFile(tmp.file("wheel_50.obj")), *wheel);
        EXPECT_EQ(fault, "");
        if (!fault.empty() && ++faults > 3)
            FAIL() << "more faults left out";
        std::filesystem::remove(tmp.file("wheel_50.obj"));
        state = state * 1664525u + 1013904223u;
    }
}

// A shape whose triangulation would leave part of it out (here a hole drawn outside its
// outline): "triangulate" and "3d cookie" say why in a box and leave the files there were.
TEST_F(PanelTest, ATriangulationThatLeavesPartOfTheShapeOutWritesNothing)
{
    CPolygon* box = makeRect(0, 0, 40, 40);
    auto outside = std::shared_ptr<CPolygon>(makeRect(50, 10, 60, 20));
    box->m_holes.push_back(outside);
    lines().addLine(box, true);
    qmtest::TempDir tmp;
    qmtest::writeFile(tmp.file("box_100.0.obj"), "what was there\n");
    for (int button : {1114, 1512}) {
        SCOPED_TRACE(button);
        messages.messages.clear();
        dialogs.fileAnswers.push_back(tmp.file("box.obj"));
        {
            qmtest::StderrCapture err;
            clickButton(button);
        }
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  "triangulateRegions() has quit. The triangulation is wrong: 4 of the 8 points of the closed outlines "
                  "and their holes lie in no triangle, the first at (50, 10). Nothing is written.");
    }
    EXPECT_EQ(qmtest::readFile(tmp.file("box_100.0.obj")), "what was there\n");
    EXPECT_FALSE(exists(tmp.file("box_100.0_3dCookie.obj")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

TEST_F(PanelTest, SliceOnceCutsLineZeroIntoStyledStrips)
{
    addRects({{0, 0, 100, 50}});
    lines().addLine(twoPointLine(30, 60, 30, -10), true);  // drawn upwards on screen: reversed
    lines().addLine(makeRect(0, 0, 1, 1), true);           // no cut: skipped
    lines().addLine(twoPointLine(70, -10, 70, 60), true);
    testing::internal::CaptureStderr();
    clickButton(1498);  // by region
    clickButton(1484);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "2th cuts must have 2 points\n");
    CPolygon* cut = lines().getLine(1);
    EXPECT_LT(cut->m_pts[0]->y, cut->m_pts[1]->y);
    EXPECT_FALSE(cut->closed());

    const auto& groups = lines().m_slicePieces;
    ASSERT_EQ(groups.size(), 3u);
    double total = 0.0;
    for (size_t j = 0; j < groups.size(); ++j)
        for (CPolygon* piece : groups[j]) {
            EXPECT_EQ(piece->m_dashStyle, static_cast<int>(j % 4));
            EXPECT_FLOAT_EQ(piece->m_penWidth, static_cast<float>(j % 4 + 1));
            total += area(*piece);
        }
    EXPECT_NEAR(total, 5000.0, 1e-6);

    // "apply" moves the pieces into the set.
    const int before = lines().getLineNum();
    size_t pieces = 0;
    for (const auto& g : groups)
        pieces += g.size();
    clickButton(1500);
    EXPECT_EQ(lines().getLineNum(), before + static_cast<int>(pieces));
    EXPECT_TRUE(lines().m_slicePieces.empty());
}

TEST_F(PanelTest, SliceOnceWithoutCutsKeepsTheEarlierPieces)
{
    addRects({{0, 0, 100, 50}});
    lines().addLine(twoPointLine(50, -10, 50, 60), true);
    clickButton(1498);
    clickButton(1484);
    ASSERT_EQ(lines().m_slicePieces.size(), 2u);
    lines().removeLine(1, false);
    lines().addLine(makeRect(0, 0, 1, 1), true);
    testing::internal::CaptureStderr();
    clickButton(1484);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "1th cuts must have 2 points\n");
    EXPECT_EQ(lines().m_slicePieces.size(), 2u);
}

TEST_F(PanelTest, IntersectKeepsTheCommonPartAndTheRest)
{
    addRects({{0, 0, 40, 40}, {20, 20, 60, 60}});
    clickButton(1498);
    clickButton(1499);
    const auto& groups = lines().m_slicePieces;
    ASSERT_EQ(groups.size(), 2u);
    double common = 0.0, rest = 0.0;
    for (CPolygon* p : groups[0])
        common += area(*p);
    for (CPolygon* p : groups[1])
        rest += area(*p);
    EXPECT_NEAR(common, 400.0, 1e-6);
    EXPECT_NEAR(rest, 1200.0, 1e-6);
}

TEST_F(PanelTest, ClusterAllAndTwo)
{
    // "2" needs exactly two selected lines.
    lines().addLine(twoPointLine(0, 0, 50, 0), true);
    lines().addLine(twoPointLine(0, 200, 50, 260), true);
    lines().addLine(twoPointLine(300, 0, 350, 0), true);
    view->setTransform(1.0f, 0.0f, 0.0f);
    sel().addToSelection(0);
    qmtest::StdoutCapture none;
    clickButton(1320);
    EXPECT_EQ(none.take(), "");

    sel().addToSelection(1);
    qmtest::StdoutCapture out;
    clickButton(1320);
    const std::string printed = out.take();
    EXPECT_NE(printed.find("InValid group.\n"), std::string::npos);
    EXPECT_EQ(lines().getLineNum(), 3);

    clickButton(1311);  // "All"
    EXPECT_FALSE(w(1322)->isEnabled());
    EXPECT_FALSE(w(1298)->isEnabled());
    EXPECT_TRUE(w(1325)->isEnabled());
    EXPECT_TRUE(w(1302)->isEnabled());
    EXPECT_TRUE(dlg->isChecked(1084));
    EXPECT_TRUE(lines().m_colorize);
    EXPECT_TRUE(dlg->isChecked(1442));
    EXPECT_FALSE(dlg->isChecked(1321));
    EXPECT_TRUE(lines().m_showInputOnly);
    EXPECT_FALSE(lines().m_showTopLevel);
    EXPECT_EQ(view->colorMap().type(), 7);
}

TEST_F(PanelTest, KnnSwitchesTheLabelAndTheFormatWithoutReadingTheEdit)
{
    type(1250, "31");  // typed, not yet taken
    clickButton(1295);
    EXPECT_EQ(text(1296), "K:");
    EXPECT_EQ(text(1250), "23");
    clickButton(1295);
    EXPECT_EQ(text(1296), "Dist:");
    EXPECT_EQ(text(1250), "20.00");
    EXPECT_EQ(dlg->m_neighbourCount, 23);
    EXPECT_FLOAT_EQ(dlg->m_neighbourDist, 20.0f);
}

TEST_F(PanelTest, SampleSliderByEditMode)
{
    addRects({{0, 0, 40, 40}});
    sel().addToSelection(0);
    sel().saveSelectedShapes();
    auto scrollTo = [&](int pos) {
        dlg->setSliderPos(1093, pos - 1);
        slider(1093)->setFocus();
        QTest::keyClick(slider(1093), Qt::Key_Right);
    };
    view->m_editMode = CMosk_2Dview::kModePolygon;
    scrollTo(100);
    EXPECT_DOUBLE_EQ(g_splineSampleStep, 5.0);
    EXPECT_EQ(lines().getLine(0)->getVertexNum(), 4);

    view->m_editMode = CMosk_2Dview::kModeDrawCurve;
    scrollTo(25);
    EXPECT_DOUBLE_EQ(g_splineSampleStep, 0.5);
    EXPECT_EQ(lines().getLine(0)->getVertexNum(), 4);

    view->m_editMode = CMosk_2Dview::kModePick;
    scrollTo(100);  // twice the recorded vertex count
    EXPECT_EQ(lines().getLine(0)->getVertexNum(), 8);
    EXPECT_EQ(text(res::IDC_SAMPLE_BOX), "sample #V:8");
}

// "moving slicing": moving a selected line in "Pick" intersects again at every step, dragging a
// vertex in "Move V" slices again; with the box off neither runs.
TEST_F(PanelTest, MovingSlicingReRunsIntersectAndSliceOnceWhileDragging)
{
    addRects({{0, 0, 40, 40}, {20, 20, 60, 60}});
    clickButton(1498);  // by region
    auto commonArea = [this] {
        double a = 0.0;
        if (!lines().m_slicePieces.empty())
            for (CPolygon* p : lines().m_slicePieces[0])
                a += area(*p);
        return a;
    };
    // Box off: moving the second square slices nothing.
    view->selectTool(CMosk_2Dview::kModePick);
    sel().addToSelection(1);
    drag(view.get(), screen(50, 50), screen(45, 45));
    EXPECT_TRUE(lines().m_slicePieces.empty());

    clickButton(1485);  // "moving slicing"
    ASSERT_TRUE(view->m_movingSlicing);
    sel().clearSelection();
    sel().addToSelection(1);
    drag(view.get(), screen(50, 50), screen(55, 55));  // the square back to (20..60, 20..60)
    ASSERT_EQ(lines().m_slicePieces.size(), 2u);
    EXPECT_NEAR(commonArea(), 400.0, 1e-6);

    // "Move V" on a cut: the bar 100 x 50 is sliced again along the moved cut, from (50, -10) to
    // (30, 60): it crosses the bar from x = 47.14 at the bottom to x = 32.86 at the top, leaving
    // 2000 on its left and 3000 on its right (the unmoved cut at x = 50 gives 2500 and 2500).
    lines().reset();
    addRects({{0, 0, 100, 50}});
    lines().addLine(twoPointLine(50, -10, 50, 60), true);
    view->setTransform(2.0f, 50.0f, 40.0f);
    view->selectTool(CMosk_2Dview::kModeMoveVertex);
    drag(view.get(), screen(50, 60), screen(30, 60));
    ASSERT_EQ(lines().getLine(1)->m_pts[1]->x, 30.0);
    const auto& groups = lines().m_slicePieces;
    ASSERT_EQ(groups.size(), 2u);
    std::vector<double> areas;
    for (const auto& group : groups) {
        double sum = 0.0;
        for (CPolygon* p : group)
            sum += area(*p);
        areas.push_back(sum);
    }
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 2000.0, 1e-6);
    EXPECT_NEAR(areas[1], 3000.0, 1e-6);
}
