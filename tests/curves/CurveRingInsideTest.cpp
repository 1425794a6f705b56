// A ring laid along a loop keeps its inner rim inside the loop whichever way the loop was drawn:
// the side the bender lays the ring's inside on (ringInward), on the sheet, on bowls and on a
// saddle; and the bundled ladder laid along round loops clicked both ways through the real "3d
// curve" dialog, its shape measured on the bent walls themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "curves/BentSlab.h"
#include "curves/Bezier3DSpline.h"
#include "curves/CurveGlobals.h"
#include "curves/ParamCurve.h"
#include "curves/dialog/CurveDlg.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/LadderOnSheet.h"

using namespace curvedlg;

namespace ringinside {

constexpr double kPi = 3.14159265358979323846;

using Points = std::vector<std::pair<double, double>>;

// The surfaces on the sheet's grid: the sheet itself (a dome 30 units high), a bowl (the sheet's
// z negated), a bowl whose rim at 100 units from the centre stands at five times that slope
// (too steep for a loop's turning on the surface itself to tell its sense), a saddle, and the
// sheet with its faces wound the other way (facing down: seen along its normals a loop drawn
// counter-clockwise from above runs clockwise).
enum class Surface { sheet, bowl, steepBowl, saddle, sheetFacingDown };

const char* surfaceName(Surface s)
{
    switch (s) {
        case Surface::sheet:
            return "sheet";
        case Surface::bowl:
            return "bowl";
        case Surface::steepBowl:
            return "steepBowl";
        case Surface::saddle:
            return "saddle";
        case Surface::sheetFacingDown:
            return "sheetFacingDown";
    }
    return "";
}

double heightOn(Surface s, double x, double y, double z)
{
    switch (s) {
        case Surface::sheet:
            return z;
        case Surface::bowl:
            return -z;
        case Surface::steepBowl:
            return (x * x + y * y) / 40.0;
        case Surface::saddle:
            return (x * x - y * y) / 1080.0;
        case Surface::sheetFacingDown:
            return z;
    }
    return z;
}

// The OFF text with each triangle's corners in the other order.
std::string facesTurned(const std::string& off)
{
    std::istringstream in(off);
    std::string text, line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int n = 0, a = 0, b = 0, c = 0;
        std::string rest;
        if (line.rfind("3 ", 0) == 0 && fields >> n >> a >> b >> c && !(fields >> rest))
            line = std::to_string(n) + " " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(b);
        text += line + "\n";
    }
    return text;
}

// The OFF text of `surface` on the grid of the bundled sheet in the folder `samples`.
std::string surfaceText(const std::string& samples, Surface surface)
{
    const std::string text = curvetest::reshapedSheetText(
        samples + "sheet.off", [surface](double x, double y, double z) { return heightOn(surface, x, y, z); });
    return surface == Surface::sheetFacingDown ? facesTurned(text) : text;
}

// `count` points round the circle of `radius` about (cx, cy), from +x, counter-clockwise seen
// from above or clockwise.
Points circle(double cx, double cy, double radius, int count, bool clockwise)
{
    Points points;
    for (int k = 0; k < count; ++k) {
        const double a = (clockwise ? -2.0 : 2.0) * kPi * k / count;
        points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return points;
}

// The same points in the other order, from the same first point.
Points reversed(Points points)
{
    std::reverse(points.begin() + 1, points.end());
    return points;
}

// A dumbbell with a 60-unit waist, counter-clockwise seen from above.
Points dumbbell()
{
    return {{0.0, -30.0}, {45.0, -37.5}, {90.0, -37.5}, {112.5, 0.0},  {90.0, 37.5},   {45.0, 37.5},
            {0.0, 30.0},  {-45.0, 37.5}, {-90.0, 37.5}, {-112.5, 0.0}, {-90.0, -37.5}, {-45.0, -37.5}};
}

// A loop of some 150 x 80 units with a deep dent in its lower side, counter-clockwise.
Points kidney()
{
    return {{-75.0, 0.0}, {-52.5, -37.5}, {0.0, -7.5}, {52.5, -37.5},
            {75.0, 0.0},  {52.5, 37.5},   {0.0, 45.0}, {-52.5, 37.5}};
}

// A figure-eight of two lobes 90 units either side of the centre, crossing between two points:
// one lobe turns counter-clockwise, the other clockwise.
Points figureEight()
{
    Points points;
    for (int k = 0; k < 16; ++k) {
        const double t = 2.0 * kPi * (k + 0.5) / 16.0;
        points.emplace_back(90.0 * std::sin(t), 45.0 * std::sin(2.0 * t));
    }
    return points;
}

// Whether (x, y) lies inside the polygon `ring` (even-odd).
bool inside(const std::vector<Point3D>& ring, double x, double y)
{
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point3D &a = ring[i], &b = ring[j];
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            in = !in;
    }
    return in;
}

// For how many of 24 places along the closed `curve` the point 8 units from it along its frame's
// side times `inward` lies outside the loop, seen from above (the loop as the curve's points every
// half unit).
int placesLaidOutside(spaceCurve_Base& curve, double inward)
{
    const float L = curve.curveLength();
    std::vector<Point3D> loop;
    for (float s = 0.0f; s < L; s += 0.5f)
        loop.push_back(curve.point_s(s));
    int outside = 0;
    curveFrame F;
    curve.localFrame_s(0.0f, F);
    for (int k = 0; k < 24; ++k) {
        const float s = L * (static_cast<float>(k) + 0.5f) / 24.0f;
        curve.localFrame_s(s, F);
        const Point3D q = curve.point_s(s) + F.side.normalized() * (8.0 * inward);
        outside += !inside(loop, q.x, q.y);
    }
    return outside;
}

struct SenseCase {
    std::string name;
    Points points;
    // A figure-eight has no inside: the ring lies along the frames' side, as it always has.
    bool decided = true;
};

std::vector<SenseCase> senseCases()
{
    return {{"circle12_r60", circle(0.0, 0.0, 60.0, 12, false)},
            {"circle8_r90_aside", circle(-10.0, 5.0, 90.0, 8, false)},
            {"circle16_r45", circle(0.0, 0.0, 45.0, 16, false)},
            {"dumbbell", dumbbell()},
            {"kidney", kidney()},
            {"figureEight", figureEight(), false}};
}

// A curve on the sheet's grid reshaped to `surface`.
class RingInward : public ::testing::TestWithParam<Surface> {
protected:
    void SetUp() override
    {
        const std::string samples = curvetest::bundledSamples();
        ASSERT_FALSE(samples.empty());
        const Surface surface = GetParam();
        const std::string path = dir.file("surface.off");
        std::ofstream(path) << surfaceText(samples, surface);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        Enriched_polyhedron* loaded = nullptr;
        ASSERT_TRUE(LoadMesh(path, loaded, false, 1.0, false));
        mesh.reset(loaded);
        ASSERT_TRUE(curve.setMesh(mesh.get()));
    }
    void drawClosed(const Points& points)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        curve.clear();
        ASSERT_TRUE(curve.setMesh(mesh.get()));
        for (const auto& [x, y] : points)
            curve.addCtrlPts_idx(curvetest::sheetVertex(x, y));
        curve.setClosed(true);
        ASSERT_EQ(curve.numCtrlPts(), static_cast<int>(points.size()));
    }

    qmtest::TempDir dir;
    std::unique_ptr<Enriched_polyhedron> mesh;
    param3DCurve curve;
};

}  // namespace ringinside

using ringinside::RingInward;
using ringinside::Surface;

// Round loops, a dumbbell and a kidney with a deep dent, each drawn counter-clockwise and
// clockwise: the side the ring's inside is laid on points into the loop at every place along it,
// on the sheet, the bowl, a bowl too steep for the loop's turning on the surface to tell, the
// saddle and the sheet facing down; the same loops as Bézier splines (whose frames turn with the curve, not with the
// surface) too. A figure-eight, which turns once each way, keeps the frames' side.
TEST_P(RingInward, TheRingsInsideIsLaidInsideTheLoopWhicheverWayItRuns)
{
    for (const ringinside::SenseCase& c : ringinside::senseCases())
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(c.name + (reverse ? " clockwise" : " counter-clockwise"));
            ASSERT_NO_FATAL_FAILURE(drawClosed(reverse ? ringinside::reversed(c.points) : c.points));
            const double inward = ringInward(curve);
            if (!c.decided) {
                EXPECT_EQ(inward, 1.0);
                continue;
            }
            EXPECT_EQ(ringinside::placesLaidOutside(curve, inward), 0) << inward;
            // Without the sense the frames' side lies outside a loop drawn clockwise (seen along
            // the surface's normal: from below on the sheet facing down).
            const bool facingDown = GetParam() == Surface::sheetFacingDown;
            EXPECT_EQ(ringinside::placesLaidOutside(curve, 1.0) == 0, reverse == facingDown);

            // On the steep bowl the spline through every tenth sample curls at its points.
            if (GetParam() == Surface::steepBowl)
                continue;
            Bezier3DSpline spline;
            {
                qmtest::StdoutCapture out;
                curve.toBezier(spline);
            }
            spline.setClosed(true);
            EXPECT_EQ(ringinside::placesLaidOutside(spline, ringInward(spline)), 0);
        }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, RingInward,
                         ::testing::Values(Surface::sheet, Surface::bowl, Surface::steepBowl, Surface::saddle,
                                           Surface::sheetFacingDown),
                         [](const ::testing::TestParamInfo<Surface>& info) {
                             return std::string(ringinside::surfaceName(info.param));
                         });

namespace ringinside {

// The shape of a ring of walls as bent: its two faces (the triangles with every corner at the
// greatest height of the flat slab, and those with every corner at its least) split by the
// distance of each triangle's centre from the ring's axis into an inner, a middle and an outer
// third of the ring's width; each band's area as bent over its area flat. (Bent over a dome, the
// face on its inside is squeezed and the other stretched: both are taken.)
struct RingShape {
    double inner = 0.0, outer = 0.0;  // bent over flat
    double bentArea = 0.0;            // of both faces
    double ratio() const { return inner / outer; }
};

double triangleArea(const Point3D& a, const Point3D& b, const Point3D& c)
{
    return 0.5 * (b - a).cross(c - a).length();
}

RingShape ringShape(Enriched_polyhedron& mesh)
{
    mesh.buildHandleArrays();
    std::unordered_map<const void*, std::size_t> index;
    double top = -1e300, bottom = 1e300, nearest = 1e300, farthest = 0.0;
    for (std::size_t i = 0; i < mesh.m_vertexHandles.size(); ++i) {
        index.emplace(&*mesh.m_vertexHandles[i], i);
        const auto& q = mesh.m_savedPoints[i];
        top = std::max(top, static_cast<double>(q.z()));
        bottom = std::min(bottom, static_cast<double>(q.z()));
        nearest = std::min(nearest, std::hypot(q.x(), q.y()));
        farthest = std::max(farthest, std::hypot(q.x(), q.y()));
    }
    const double third = (farthest - nearest) / 3.0;
    double flat[3] = {0.0, 0.0, 0.0}, bent[3] = {0.0, 0.0, 0.0};
    RingShape shape;
    for (auto f = mesh.facets_begin(); f != mesh.facets_end(); ++f) {
        auto h = f->facet_begin();
        Point3D was[3], is[3];
        bool up = true, down = true;
        for (int k = 0; k < 3; ++k, ++h) {
            const auto& q = mesh.m_savedPoints[index.at(&*h->vertex())];
            const auto& p = h->vertex()->point();
            up = up && q.z() == top;
            down = down && q.z() == bottom;
            was[k] = Point3D(q.x(), q.y(), q.z());
            is[k] = Point3D(p.x(), p.y(), p.z());
        }
        if (!up && !down)
            continue;
        const Point3D centre = (was[0] + was[1] + was[2]) / 3.0;
        const int band = std::clamp(static_cast<int>((std::hypot(centre.x, centre.y) - nearest) / third), 0, 2);
        flat[band] += triangleArea(was[0], was[1], was[2]);
        bent[band] += triangleArea(is[0], is[1], is[2]);
        shape.bentArea += triangleArea(is[0], is[1], is[2]);
    }
    shape.inner = bent[0] / flat[0];
    shape.outer = bent[2] / flat[2];
    return shape;
}

const char* const kOutputFold = "CDLG_3DCurve::onOutput() has quit. The walls would fold over themselves: ";

struct LoopCase {
    std::string name;
    Surface surface;
    double cx, cy, radius;
    int clicks;
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << c.name;
}

// What "output" did along a loop, and the shape of the walls "real mesh" bent along it.
struct Laid {
    bool refused = false, built = false;
    std::string said;  // what "output" said
    RingShape shape;
};

class RingAlongLoop : public curvetest::LadderOnSheet {
protected:
    std::string surfaceFile() override
    {
        const Surface surface = m_surface;
        if (surface == Surface::sheet)
            return LadderOnSheet::surfaceFile();
        return writtenSurface(surfaceText(samples, surface));
    }
    // A closed curve through the sheet's vertices nearest to `points` (a cleared curve keeps its
    // closure: it is opened first).
    void drawLoop(const Points& points)
    {
        if (g_paramCurve->m_closed)
            press(IDC_CLOSE_OPEN);
        std::vector<int> vertices;
        for (const auto& [x, y] : points)
            vertices.push_back(curvetest::sheetVertex(x, y));
        ASSERT_NO_FATAL_FAILURE(drawThrough(vertices, true));
    }
    // "synth" and "output" along the current loop; the walls shown bent ("real mesh", ticked the
    // first time) measured.
    Laid synthAndOutput()
    {
        Laid laid;
        press(IDC_SYNTH);
        const std::size_t before = messages.messages.size();
        press(IDC_OUTPUT);
        for (std::size_t i = before; i < messages.messages.size(); ++i) {
            laid.refused = laid.refused || messages.messages[i].text.rfind(kOutputFold, 0) == 0;
            laid.said += messages.messages[i].text + "\n";
        }
        laid.built = g_paramCurve->m_curveMesh != nullptr;
        if (!laid.built)
            return laid;
        if (!g_realMesh)
            press(IDC_REAL_MESH);
        EXPECT_TRUE(g_realMesh);
        laid.shape = ringShape(*g_paramCurve->m_curveMesh);
        return laid;
    }

    Surface m_surface = Surface::sheet;
};

class RingAlongLoopTable : public RingAlongLoop, public ::testing::WithParamInterface<LoopCase> {
protected:
    RingAlongLoopTable() { m_surface = GetParam().surface; }
};

}  // namespace ringinside

using ringinside::Laid;
using ringinside::RingAlongLoopTable;

// The bundled ladder along round loops clicked counter-clockwise, then (after "clear") through the
// same points clockwise: "output" builds both or refuses both, and the walls "real mesh" bends
// keep the ring's shape either way, the inner third of the ring as bent as stretched as the outer
// third (a ring laid inside out stretches its short inner rim round the outside of the loop, two
// to three times as much as its outer rim); the two rings of walls are mirror images, of the same
// area.
TEST_P(RingAlongLoopTable, TheRingKeepsItsShapeAndItsVerdictWhicheverWayTheLoopIsDrawn)
{
    const ringinside::LoopCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(curvetest::openAndLinkLadder(ladder, samples));
    Laid laid[2];
    for (int clockwise = 0; clockwise < 2; ++clockwise) {
        if (clockwise)
            press(IDC_CLEAR);
        ASSERT_NO_FATAL_FAILURE(drawLoop(ringinside::circle(c.cx, c.cy, c.radius, c.clicks, clockwise == 1)));
        laid[clockwise] = synthAndOutput();
        std::cout << "[ ring ] " << c.name << (clockwise ? " clockwise" : " counter-clockwise") << ": length "
                  << g_paramCurve->curveLength() << ", output "
                  << (laid[clockwise].refused ? "refused" : (laid[clockwise].built ? "built" : "not built"))
                  << ", inner " << laid[clockwise].shape.inner << ", outer " << laid[clockwise].shape.outer
                  << ", inner over outer " << laid[clockwise].shape.ratio() << ", area "
                  << laid[clockwise].shape.bentArea << "\n"
                  << laid[clockwise].said;
    }
    EXPECT_EQ(laid[1].refused, laid[0].refused);
    EXPECT_EQ(laid[1].built, laid[0].built);
    ASSERT_TRUE(laid[0].built || laid[0].refused) << "no walls and no fold refused";
    for (const Laid& l : laid)
        if (l.built) {
            EXPECT_NEAR(l.shape.ratio(), 1.0, 0.08);
            EXPECT_NEAR(l.shape.inner, 1.0, 0.1);
            EXPECT_NEAR(l.shape.outer, 1.0, 0.1);
        }
    if (laid[0].built && laid[1].built) {
        EXPECT_NEAR(laid[1].shape.bentArea / laid[0].shape.bentArea, 1.0, 0.01);
    }
}

namespace ringinside {

std::vector<LoopCase> loopCases()
{
    return {{"sheet_12_r50", Surface::sheet, 0.0, 0.0, 50.0, 12},
            {"sheet_8_r75", Surface::sheet, 0.0, 0.0, 75.0, 8},
            {"sheet_16_r45", Surface::sheet, 0.0, 0.0, 45.0, 16},
            {"sheet_14_r85_aside", Surface::sheet, -10.0, 5.0, 85.0, 14},
            {"sheet_12_r90", Surface::sheet, 0.0, 0.0, 90.0, 12},
            {"sheet_16_r100", Surface::sheet, 0.0, 0.0, 100.0, 16},
            {"bowl_12_r50", Surface::bowl, 0.0, 0.0, 50.0, 12},
            {"bowl_10_r80", Surface::bowl, 0.0, 0.0, 80.0, 10},
            {"bowl_16_r95", Surface::bowl, 0.0, 0.0, 95.0, 16},
            {"saddle_14_r85_aside", Surface::saddle, -10.0, 5.0, 85.0, 14},
            {"sheetFacingDown_12_r90", Surface::sheetFacingDown, 0.0, 0.0, 90.0, 12},
            {"sheetFacingDown_12_r50", Surface::sheetFacingDown, 0.0, 0.0, 50.0, 12}};
}

std::string caseName(const ::testing::TestParamInfo<LoopCase>& info)
{
    return info.param.name;
}

}  // namespace ringinside

INSTANTIATE_TEST_SUITE_P(Loops, RingAlongLoopTable, ::testing::ValuesIn(ringinside::loopCases()), ringinside::caseName);

using ringinside::RingAlongLoop;

// A loop clicked clockwise, its walls built and shown ("real mesh"), then saved with "save curve
// mesh" (the curve's .p3c file and the walls), cleared and read back with "open curve": the curve
// read back lays the same ring, inside the loop. With "synthing" on, a point added to it bends the
// walls shown along the changed loop, inside it still.
TEST_F(RingAlongLoop, AClockwiseLoopReadBackFromItsFileAndEditedKeepsItsRingInside)
{
    ASSERT_NO_FATAL_FAILURE(curvetest::openAndLinkLadder(ladder, samples));
    ASSERT_NO_FATAL_FAILURE(drawLoop(ringinside::circle(0.0, 0.0, 90.0, 12, true)));
    const Laid drawn = synthAndOutput();
    ASSERT_TRUE(drawn.built);
    EXPECT_NEAR(drawn.shape.ratio(), 1.0, 0.08);

    const std::string p3c = dir.file("loop.p3c"), obj = dir.file("walls.obj");
    dialogs.fileAnswers = {p3c, obj};
    press(IDC_SAVE_CURVE_MESH);
    EXPECT_TRUE(dialogs.fileAnswers.empty());
    EXPECT_TRUE(std::filesystem::exists(p3c));
    EXPECT_TRUE(std::filesystem::exists(obj));
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;

    press(IDC_CLEAR);
    ASSERT_EQ(g_paramCurve->numCtrlPts(), 0);
    dialogs.fileAnswers = {p3c};
    press(IDC_OPEN_CURVE);
    ASSERT_EQ(g_paramCurve->numCtrlPts(), 12);
    ASSERT_TRUE(g_paramCurve->m_closed);
    const Laid readBack = synthAndOutput();
    ASSERT_TRUE(readBack.built);
    EXPECT_NEAR(readBack.shape.ratio(), 1.0, 0.08);
    EXPECT_NEAR(readBack.shape.bentArea / drawn.shape.bentArea, 1.0, 0.01);

    click(IDC_SYNTHING);
    ASSERT_TRUE(g_curveSynthing && g_realMesh);
    {
        // After the last point (30 degrees round), toward the first: 15 degrees round.
        view->m_lastVertex = curvetest::sheetVertex(86.9, 23.3);
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        mesh3DViewHooks().curveEditClick(*view, 10, 10);
    }
    ASSERT_EQ(g_paramCurve->numCtrlPts(), 13);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    const ringinside::RingShape edited = ringinside::ringShape(*g_paramCurve->m_curveMesh);
    std::cout << "[ ring ] read back: inner over outer " << readBack.shape.ratio() << "; edited: inner " << edited.inner
              << ", outer " << edited.outer << "\n";
    EXPECT_NEAR(edited.ratio(), 1.0, 0.08);
}
