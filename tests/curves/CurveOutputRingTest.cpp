// "output" along a closed curve on the bundled sheet, through the real "3d curve" dialog: the
// bundled ladder laid as a ring of regions along a closed four-point curve, and the slab built
// from that ring whatever state the pseudo-random generator of the interior points is in.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "curves/CurveGlobals.h"
#include "curves/CurveOutput.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "linedrawing/MultiPolygon.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/testing/Fakes.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "polygon/Triangulation.h"
#include "support/AppSettings.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/polygon/ExactTestUtil.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/CurveDialogFixture.h"
#include "tests/curves/LadderOnSheet.h"
#include "tests/synthesis/SynthesisTestUtil.h"

using namespace curvedlg;

namespace {

class CurveOutputRing : public curvetest::LadderOnSheet {
protected:
    // The bundled ladder initialised with the panel's start values of the wanted topology and
    // linked to the view, and a closed curve through the sheet's `vertices`.
    void linkLadderAndCloseCurveThrough(std::initializer_list<int> vertices)
    {
        ASSERT_NO_FATAL_FAILURE(curvetest::openAndLinkLadder(ladder, samples));
        ASSERT_NO_FATAL_FAILURE(drawThrough(vertices, true));
    }
};

// What is wrong with the kept triangulation of the regions (empty when nothing): a point of a
// closed region that no triangle uses, or a covered area other than the regions' own, the
// counterclockwise outlines less the clockwise holes.
std::string coverageFault(const std::vector<CPolygon*>& regions)
{
    std::set<std::pair<double, double>> corners;
    double covered = 0.0;
    const TriangulateIO& t = g_triangleOut;
    for (int k = 0; k < t.numberoftriangles; ++k) {
        const int* c = &t.trianglelist[static_cast<size_t>(3 * k)];
        auto x = [&](int i) { return t.pointlist[2 * c[i]]; };
        auto y = [&](int i) { return t.pointlist[2 * c[i] + 1]; };
        covered += 0.5 * ((x(1) - x(0)) * (y(2) - y(0)) - (y(1) - y(0)) * (x(2) - x(0)));
        for (int i = 0; i < 3; ++i)
            corners.emplace(x(i), -y(i));
    }
    double area = 0.0;
    int unused = 0;
    for (const CPolygon* r : regions) {
        if (!r->closed())
            continue;
        area += exacttest::signedArea(*r);
        for (const Point2D* p : r->m_pts)
            unused += corners.count({p->x, p->y}) == 0;
    }
    std::string fault;
    if (unused > 0)
        fault += std::to_string(unused) + " points of the regions are in no triangle; ";
    if (std::fabs(covered - area) > 1e-9 * area)
        fault += "the triangles cover " + std::to_string(covered) + " of " + std::to_string(area);
    return fault;
}

// A few hundred states of the interior-point generator, spread by a generator of their own.
std::vector<std::uint32_t> generatorStates(int count)
{
    std::vector<std::uint32_t> states{1u};
    std::uint32_t x = 2463534242u;
    while (static_cast<int>(states.size()) < count) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        states.push_back(x);
    }
    return states;
}

}  // namespace

// From a fresh start: "Init synthesis" on the bundled ladder, the bundled sheet, a closed curve
// through twelve of its vertices round a circle of radius 95 about its centre, "synth", "output". The ring of regions (its inner
// boundary, its outer boundary, ten holes) makes one closed slab with the walls and every hole,
// and the ring's opening stays open, whatever state the interior-point generator is in when
// "output" triangulates.
TEST_F(CurveOutputRing, TheLadderAlongAClosedCurveOnTheSheetMakesTheWholeSlabWhateverTheGeneratorState)
{
    // (A loop through four of its vertices as long turns too tightly between them for the ring:
    // its walls would fold over themselves, and "output" refuses it.)
    ASSERT_NO_FATAL_FAILURE(
        linkLadderAndCloseCurveThrough({821, 1113, 1353, 1445, 1341, 1091, 795, 503, 263, 171, 275, 525}));
    EXPECT_NEAR(g_paramCurve->curveLength(), 600.781, 1e-3);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
    }
    EXPECT_TRUE(messages.messages.empty());

    // "output" a few times, each from the generator's state at start and after other draws.
    const std::vector<std::uint32_t> states = generatorStates(300);
    for (size_t press = 0; press < states.size(); press += 50) {
        SCOPED_TRACE("output with the generator at " + std::to_string(states[press]));
        g_interiorPointRandomState = states[press];
        std::string console;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            click(IDC_OUTPUT);
            console = out.take() + err.take();
        }
        EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
        EXPECT_EQ(console.find("no facet uses"), std::string::npos) << console;
        Enriched_polyhedron* slab = g_paramCurve->m_curveMesh;
        ASSERT_NE(slab, nullptr);
        // One closed surface around the ring's opening and its ten holes: genus 11.
        EXPECT_EQ(slab->size_of_vertices(), 648u);
        EXPECT_EQ(slab->countComponents(), 1);
        EXPECT_TRUE(slab->is_closed());
        const long euler = static_cast<long>(slab->size_of_vertices()) -
                           static_cast<long>(slab->size_of_halfedges() / 2) + static_cast<long>(slab->size_of_facets());
        EXPECT_EQ(euler, 2 - 2 * 11);
    }

    // The ring's pieces triangulated as "output" does, over all the states.
    const std::vector<CPolygon*>& regions = ladder.lines()->synthesis().m_Regions;
    ASSERT_EQ(regions.size(), 12u);
    std::vector<std::unique_ptr<CPolygon>> pieces = collectOutputPieces(regions);
    std::vector<CPolygon*> list;
    for (auto& p : pieces)
        list.push_back(p.get());
    double maxArea = 100.0;
    bool constrained = false;
    if (curveOutputSteps().triangulationSettings)
        curveOutputSteps().triangulationSettings(maxArea, constrained);
    int faults = 0;
    for (std::uint32_t state : states) {
        SCOPED_TRACE("state " + std::to_string(state));
        g_interiorPointRandomState = state;
        bool ok = false;
        {
            qmtest::StdoutCapture out;
            qmtest::StderrCapture err;
            ok = triangulateRegions(list, maxArea, constrained);
        }
        ASSERT_TRUE(ok);
        const std::string fault = coverageFault(regions);
        EXPECT_EQ(fault, "");
        if (!fault.empty() && ++faults > 3)
            FAIL() << "more faults left out";
    }
    EXPECT_TRUE(messages.messages.empty());
}

// A closed curve too short for the ladder's height: the ring laid along it crosses itself; "synth"
// warns and "output" refuses with the same reason, "output" before any triangulation, leaving the
// curve mesh and the files alone.
TEST_F(CurveOutputRing, ARingThatCrossesItselfIsNotTriangulated)
{
    // A rectangle of 45 x 30 units around the sheet's top: a ring of some 32 units' radius for a
    // shape 60 units high.
    ASSERT_NO_FATAL_FAILURE(linkLadderAndCloseCurveThrough({661, 667, 961, 955}));
    EXPECT_NEAR(g_paramCurve->curveLength(), 203.229, 1e-3);
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
    }
    // "synth" lays the ring and warns with the reason "output" refuses it for: the ring crosses
    // itself, the curve being too short for the shape, and where along the curve (the crossing at
    // (-36.5193, -30.1509) of the flat ring, (-36.5193, 30.1509) in the slab, lies at an angle of
    // 2 pi - 0.8804 from the ring's start: 174.7 of the curve's 203.229 units).
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    EXPECT_EQ(messages.messages[0].text,
              "The pieces laid along this curve do not make a region: hole 4 of line 1 crosses its outline at "
              "174.7 units from the curve's start (the lines are the pieces in order; a ring crosses itself when its "
              "curve is too short for the shape). \"output\" refuses them: draw a longer curve.");
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_OUTPUT);
        EXPECT_EQ(err.take().find("DT["), std::string::npos);  // no triangulation ran
    }
    // The crossing is named, before any fold.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].title, "ERROR");
    EXPECT_EQ(messages.messages[1].text,
              "CDLG_3DCurve::onOutput() has quit. The pieces laid along this curve do not make a region: hole 4 of "
              "line 1 crosses its outline at 174.7 units from the curve's start (the lines are the pieces in order; a "
              "ring crosses itself when its curve is too short for the shape). Nothing is written or loaded.");
    EXPECT_EQ(g_paramCurve->m_curveMesh, nullptr);
    EXPECT_FALSE(std::filesystem::exists(curveOutputMeshPath()));
}
