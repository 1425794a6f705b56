// The curve on a surface over a surface map built from plain geometry (a strip folded at u = 100).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "curves/CurveGlobals.h"
#include "curves/ParamCurve.h"
#include "platform/testing/Fakes.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "tests/curves/ParamCurveTestUtil.h"
#include "tests/common/TestUtil.h"

using curvetest::foldedStrip;
using platform::testing::RecordingMessageSink;

namespace {

const double kSqrt2Pi = std::sqrt(6.2831852);

// A curve on the folded strip with control points at the given parameter positions (through the
// view's ray picks straight down onto the flat half, or onto the raised half from -x).
struct StripCurve {
    param3DCurve curve;

    StripCurve()
    {
        resetPolygonGlobals();
        curve.setSurfaceMap(foldedStrip());
    }
    // Four control points over both halves, the curve waving across the fold.
    void addWave()
    {
        add(20, 20);
        add(60, 70);
        add(150, 40);
        add(190, 80);
    }
    void add(double u, double v)
    {
        const int facet = facetAt(u, v);
        if (u <= 100.0)
            curve.addCtrlPts({u, v, 50.0}, facet, {0, 0, -1});
        else
            curve.addCtrlPts({-50.0, v, u - 100.0}, facet, {1, 0, 0});
    }
    int facetAt(double u, double v) const
    {
        int f;
        double w[3];
        return curve.surfaceMap()->locate(Point2D(u, v), f, w) ? f : -1;
    }
};

// Each sample lies on the strip: z = 0 on the flat half, x = 100 on the raised half.
void expectOnStrip(const std::vector<curveSample>& samples)
{
    for (const curveSample& s : samples) {
        if (s.x < 100.0 - 1e-9)
            EXPECT_NEAR(s.z, 0.0, 1e-9);
        else
            EXPECT_NEAR(s.x, 100.0, 1e-9);
    }
}

}  // namespace

TEST(ParamCurveMap, BarycentricTest)
{
    double w[3];
    EXPECT_TRUE(baryInTriangle2D(0, 0, 4, 0, 0, 4, 1, 1, w));
    EXPECT_NEAR(w[0], 0.5, 1e-12);
    EXPECT_NEAR(w[1], 0.25, 1e-12);
    EXPECT_NEAR(w[2], 0.25, 1e-12);
    EXPECT_TRUE(baryInTriangle2D(0, 0, 4, 0, 0, 4, 4, 0, w));  // a corner is inside
    EXPECT_NEAR(w[1], 1.0, 1e-12);
    EXPECT_TRUE(baryInTriangle2D(0, 0, 0, 4, 4, 0, 1, 1, w));  // either orientation
    EXPECT_FALSE(baryInTriangle2D(0, 0, 4, 0, 0, 4, 3, 3, w));
    EXPECT_EQ(w[0], 0.33);
    EXPECT_EQ(w[1], 0.33);
    EXPECT_EQ(w[2], 0.34);
    EXPECT_FALSE(baryInTriangle2D(0, 0, 1, 1, 2, 2, 1, 1, w));  // degenerate triangle
}

TEST(ParamCurveMap, MapsBetweenTheDomainAndTheMesh)
{
    auto map = foldedStrip();
    EXPECT_EQ(map->m_n, 10);
    curveSample s;
    ASSERT_TRUE(map->map2Dto3D({150, 30}, s));
    EXPECT_NEAR(s.x, 100.0, 1e-9);
    EXPECT_NEAR(s.y, 30.0, 1e-9);
    EXPECT_NEAR(s.z, 50.0, 1e-9);
    const Point2D back = map->map3Dto2D(s.point(), s.facet);
    EXPECT_NEAR(back.x, 150.0, 1e-9);
    EXPECT_NEAR(back.y, 30.0, 1e-9);
    EXPECT_FALSE(map->map2Dto3D({250, 30}, s));
    EXPECT_FALSE(map->map2Dto3D({-1, 30}, s));
    // Neighbours: the facets on both sides of an inner edge know each other.
    int edgeThere = -1;
    const int g = map->neighbour(0, 1, &edgeThere);
    ASSERT_GE(g, 0);
    EXPECT_EQ(map->neighbour(g, edgeThere), 0);
    EXPECT_EQ(map->neighbour(0, 0), -1);  // the border v = 0
}

TEST(ParamCurve, ConstructionAndDestructionBanners)
{
    qmtest::StdoutCapture out;
    {
        param3DCurve c;
    }
    EXPECT_EQ(out.take(),
              "___________curve_on_surface___________\n"
              "___________curve_on_surface___________over\n"
              "___________~curve_on_surface___________\n");
}

TEST(ParamCurve, Defaults)
{
    param3DCurve c;
    EXPECT_EQ(c.numCtrlPts(), 0);
    EXPECT_EQ(c.curveLength(), 0.0f);
    EXPECT_EQ(c.m_selectedCtrlPt, -1);
    EXPECT_EQ(c.m_frameAxisLength, 15.0f);
    EXPECT_FALSE(c.m_gaussianFilter);
    EXPECT_EQ(c.m_gaussian.ds, 5.0);
    EXPECT_EQ(c.m_gaussian.num, 5);
    EXPECT_EQ(c.m_gaussian.sigma, 0.5);
    EXPECT_TRUE(c.m_smoothNormal);
    EXPECT_EQ(c.m_tScale, 1e-8f);
    EXPECT_TRUE(c.m_showNormalCurve);
    EXPECT_FALSE(c.m_getEdgePoint);
    EXPECT_EQ(c.surfaceMap(), nullptr);
    EXPECT_EQ(c.normalCurve(), nullptr);
}

TEST(ParamCurve, OneControlPointGivesNoSamples)
{
    StripCurve sc;
    sc.add(20, 50);
    EXPECT_EQ(sc.curve.numCtrlPts(), 1);
    EXPECT_TRUE(sc.curve.samples().empty());
    EXPECT_EQ(sc.curve.curveLength(), 0.0f);
    curveFrame f;
    f.tangent = Point3D(7, 7, 7);
    sc.curve.localFrame_s(0.0f, f);  // nothing to evaluate: the frame is left alone
    EXPECT_EQ(f.tangent.x, 7.0);
    // Queries on a curve of length 0 stay finite.
    EXPECT_EQ(sc.curve.paramAt(5.0f), 0.0f);
    EXPECT_EQ(sc.curve.point_s(5.0f).length(), 0.0);
    EXPECT_EQ(sc.curve.normal_s(5.0f).length(), 0.0);
    EXPECT_EQ(sc.curve.tangent_s(5.0f).length(), 0.0);
}

TEST(ParamCurve, SamplesFollowTheSurfaceAndTheLengthIsTheDomainLength)
{
    StripCurve sc;
    sc.add(23, 47);
    sc.add(171, 47);
    const std::vector<curveSample> samples = sc.curve.samples();
    ASSERT_GE(samples.size(), 10u);
    expectOnStrip(samples);
    EXPECT_NEAR(samples.front().x, 23.0, 1e-6);
    EXPECT_NEAR(samples.back().z, 71.0, 1e-6);  // u = 171 is 71 up the raised half
    ASSERT_EQ(sc.curve.lengths().size(), samples.size());
    // The chord from the last sample before the fold to the first after it cuts the corner.
    EXPECT_NEAR(sc.curve.curveLength(), 148.0, 1.5);
    EXPECT_LT(sc.curve.curveLength(), 148.0 - 0.1);
    EXPECT_EQ(sc.curve.in().x, samples.front().x);
    EXPECT_EQ(sc.curve.out().z, samples.back().z);

    // With edge points every facet crossing gets a sample on the edge: the polyline runs on the
    // surface and its length is the domain length; the end is sampled once.
    sc.curve.m_getEdgePoint = true;
    sc.curve.update();
    const std::vector<curveSample>& walked = sc.curve.samples();
    expectOnStrip(walked);
    EXPECT_GT(walked.size(), samples.size() + 10);
    EXPECT_NEAR(sc.curve.curveLength(), 148.0, 1e-6);
    EXPECT_GT((walked.back().point() - walked[walked.size() - 2].point()).length(), 1e-3);
    const meshParamMap& map = *sc.curve.surfaceMap();
    bool onFold = false;
    for (size_t i = 1; i < walked.size(); ++i) {
        // Consecutive samples share a facet or an edge.
        const int f0 = walked[i - 1].facet, f1 = walked[i].facet;
        bool adjacent = f0 == f1;
        for (int k = 0; k < 3; ++k)
            adjacent = adjacent || map.neighbour(f0, k) == f1;
        EXPECT_TRUE(adjacent) << i;
        onFold = onFold || (std::fabs(walked[i].x - 100.0) < 1e-9 && std::fabs(walked[i].z) < 1e-9);
    }
    EXPECT_TRUE(onFold);
}

TEST(ParamCurve, EdgeWalkThroughVerticesEnds)
{
    // A diagonal through the grid's vertices and along the triangles' diagonals.
    StripCurve sc;
    sc.curve.m_getEdgePoint = true;
    sc.add(10, 10);
    sc.add(90, 90);
    const auto& s = sc.curve.samples();
    ASSERT_GE(s.size(), 2u);
    EXPECT_NEAR(s.back().x, 90.0, 1e-9);
    EXPECT_NEAR(sc.curve.curveLength(), 80.0 * std::sqrt(2.0), 0.05);
    EXPECT_LT(s.size(), 200u);
}

TEST(ParamCurve, RepeatedControlPointsGiveFiniteSamples)
{
    StripCurve sc;
    sc.add(20, 47);
    sc.add(20, 47);
    sc.add(80, 47);
    sc.add(80, 47);
    for (const curveSample& s : sc.curve.samples())
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
    EXPECT_TRUE(std::isfinite(sc.curve.curveLength()));
    curveFrame f;
    sc.curve.localFrame_s(10.0f, f);
    EXPECT_TRUE(std::isfinite(f.normal.x) && std::isfinite(f.side.y));

    // Control points all at one place: every sample coincides, the curve has no direction of its
    // own, and still every frame is a unit frame across the surface's normal.
    StripCurve point;
    for (int i = 0; i < 3; ++i)
        point.add(20, 47);
    ASSERT_GE(point.curve.samples().size(), 2u);
    for (double s : point.curve.lengths()) {
        point.curve.localFrame_s(static_cast<float>(s), f);
        for (const Point3D& axis : {f.side, f.tangent, f.normal})
            EXPECT_NEAR(axis.length(), 1.0, 1e-9) << s;
        EXPECT_NEAR(f.tangent.z, 0.0, 1e-9) << s;
    }
}

TEST(ParamCurve, ArcLengthQueries)
{
    StripCurve sc;
    sc.add(10, 47);
    sc.add(90, 47);  // straight along x on the flat half, 80 long
    const float L = sc.curve.curveLength();
    EXPECT_NEAR(L, 80.0f, 1e-3f);
    EXPECT_NEAR(sc.curve.point_s(20.0f).x, 30.0, 1e-3);
    EXPECT_NEAR(sc.curve.point_s(-5.0f).x, 10.0, 1e-6);
    EXPECT_NEAR(sc.curve.point_s(500.0f).x, 90.0, 1e-3);
    EXPECT_NEAR(sc.curve.point_t(0.5f).x, 50.0, 1e-3);
    EXPECT_NEAR(sc.curve.paramAt(40.0f), 0.5f, 1e-4f);
    EXPECT_NEAR(sc.curve.paramAt(1000.0f), (L - 0.00001f) / L, 1e-6f);
    EXPECT_EQ(sc.curve.paramAt(-3.0f), 0.0f);
    EXPECT_EQ(sc.curve.arcLengthAt(2.0f), L);
    const Point3D t = sc.curve.tangent_s(10.0f);
    EXPECT_NEAR(t.x, 0.8, 1e-3);  // h = min(L / 100, 20) = 0.8
    EXPECT_NEAR(sc.curve.tangent_s(L).x, 0.8, 1e-3);  // the last h before the end
}

TEST(ParamCurve, FramesOnTheSurface)
{
    StripCurve sc;
    sc.addWave();
    const float L = sc.curve.curveLength();
    for (bool smooth : {false, true}) {
        sc.curve.m_smoothNormal = smooth;
        for (int i = 0; i <= 20; ++i) {
            SCOPED_TRACE(i);
            curveFrame f;
            sc.curve.localFrame_s(L * i / 20.0f, f);
            EXPECT_NEAR(f.tangent.length(), 1.0, 1e-6);
            EXPECT_NEAR(f.normal.length(), 1.0, 1e-6);
            EXPECT_NEAR(f.side.length(), 1.0, 1e-6);
            EXPECT_NEAR(f.tangent.dot(f.normal), 0.0, 1e-6);
            EXPECT_NEAR(f.side.dot(f.tangent), 0.0, 1e-6);
            EXPECT_NEAR(f.side.dot(f.normal), 0.0, 1e-6);
        }
    }
    // Away from the fold the unsmoothed normal is the facet normal.
    sc.curve.m_smoothNormal = false;
    curveFrame f;
    sc.curve.localFrame_s(1.0f, f);
    EXPECT_NEAR(f.normal.z, 1.0, 1e-9);
    sc.curve.localFrame_t(1.0f, f);
    EXPECT_NEAR(f.normal.x, -1.0, 1e-9);
    // The normal curve runs through unit normals.
    ASSERT_NE(sc.curve.normalCurve(), nullptr);
    EXPECT_GE(sc.curve.normalCurve()->numCtrlPts(), 2);
    for (const BezierRecord& r : sc.curve.normalCurve()->records())
        EXPECT_NEAR(r.c.length(), 1.0f, 1e-6f);
}

TEST(ParamCurve, ClosedCurvePolylineCloses)
{
    StripCurve sc;
    sc.add(20, 20);
    sc.add(80, 20);
    sc.add(80, 80);
    sc.add(20, 80);
    const size_t openCount = sc.curve.samples().size();
    sc.curve.setClosed(true);
    const auto& s = sc.curve.samples();
    ASSERT_GT(s.size(), openCount);
    EXPECT_EQ(s.front().x, s.back().x);
    EXPECT_EQ(s.front().y, s.back().y);
    EXPECT_EQ(s.front().z, s.back().z);
    EXPECT_TRUE(sc.curve.controlPolygon()->closed());
    sc.curve.setClosed(false);
    EXPECT_EQ(sc.curve.samples().size(), openCount);
}

TEST(ParamCurve, EditsRebuildOnlyWithTwoControlPoints)
{
    StripCurve sc;
    sc.add(20, 50);
    sc.add(60, 50);
    sc.add(90, 20);
    const std::vector<curveSample> three = sc.curve.samples();
    Point3D dir(0, 0, -1);
    EXPECT_EQ(sc.curve.pickCtrlPts_by_ray({90.5, 20, 50}, dir, 10.0f, false), 2);
    sc.curve.deleteSelectCtrPt();
    EXPECT_EQ(sc.curve.numCtrlPts(), 2);
    EXPECT_LT(sc.curve.samples().size(), three.size());
    EXPECT_EQ(sc.curve.m_selectedCtrlPt, 2);  // stays, no longer a control point
    sc.curve.deleteSelectCtrPt();               // nothing
    EXPECT_EQ(sc.curve.numCtrlPts(), 2);
    const std::vector<curveSample> two = sc.curve.samples();
    EXPECT_EQ(sc.curve.pickCtrlPts_by_ray({60, 50, 50}, dir, 10.0f, false), 1);
    sc.curve.deleteSelectCtrPt();
    EXPECT_EQ(sc.curve.numCtrlPts(), 1);
    // One control point left: the samples of the last rebuild stay.
    EXPECT_EQ(sc.curve.samples().size(), two.size());
}

TEST(ParamCurve, AddMoveAndInsertThroughRays)
{
    StripCurve sc;
    const int n = sc.curve.surfaceMap()->facetCount();
    sc.curve.addCtrlPts({20, 50, 30}, n, {0, 0, -1});  // facet out of range
    sc.curve.addCtrlPts({20, 50, 30}, -1, {0, 0, -1});
    sc.curve.addCtrlPts({20, 50, 30}, sc.facetAt(20, 50), {1, 0, 0});  // along the facet's plane
    EXPECT_EQ(sc.curve.numCtrlPts(), 0);

    qmtest::StdoutCapture out;
    sc.curve.addCtrlPts({20, 50, 30}, sc.facetAt(20, 50), {0, 0, -2});
    EXPECT_EQ(out.take(),
              "___________addCtrlPts___________\n"
              "add CtrlPts in 2d:(20,50)\n"
              "num of polygon=1\n"
              "___________addCtrlPts___________over\n");
    sc.add(80, 50);
    sc.add(150, 50);

    // Move: nothing without a selection; then the selected point follows the ray.
    sc.curve.moveCtrlPt({40, 40, 30}, sc.facetAt(40, 40), {0, 0, -1});
    EXPECT_EQ(sc.curve.controlPolygon()->getVertex(1)->x, 80.0);
    EXPECT_TRUE(sc.curve.pickCtrlPts_by_idx(1, 0));
    EXPECT_EQ(sc.curve.m_selectedCtrlPt, -1);  // an index pick selects, but does not choose
    Point3D dir(0, 0, -1);
    sc.curve.pickCtrlPts_by_ray({80, 50, 30}, dir, 1.0f, false);
    ASSERT_EQ(sc.curve.m_selectedCtrlPt, 1);
    sc.curve.moveCtrlPt({40, 40, 30}, sc.facetAt(40, 40), {0, 0, -1});
    EXPECT_NEAR(sc.curve.controlPolygon()->getVertex(1)->x, 40.0, 1e-9);
    EXPECT_NEAR(sc.curve.controlPolygon()->getVertex(1)->y, 40.0, 1e-9);

    // Insert after the selected point; the add-after mode ends.
    sc.curve.m_addAfterMode = true;
    sc.curve.addAfterSelectCtrPt({60, 60, 30}, sc.facetAt(60, 60), {0, 0, -1});
    ASSERT_EQ(sc.curve.numCtrlPts(), 4);
    EXPECT_NEAR(sc.curve.controlPolygon()->getVertex(2)->x, 60.0, 1e-9);
    EXPECT_NEAR(sc.curve.controlPolygon()->getVertex(3)->x, 150.0, 1e-9);
    EXPECT_FALSE(sc.curve.m_addAfterMode);
}

TEST(ParamCurve, AddingByTangentAppendsTheDomainOrigin)
{
    StripCurve sc;
    qmtest::StdoutCapture out;
    sc.curve.addCtrlPts_t({1.5, 2, 3}, {9, 9, 9});
    EXPECT_EQ(out.take(),
              "___________addCtrlPts_t___________\n"
              "addCtrlPts=(1.5,2,3),in 2d:(0,0)\n"
              "num of polygon=1\n"
              "___________addCtrlPts___________over\n");
    EXPECT_EQ(sc.curve.controlPolygon()->getVertex(0)->x, 0.0);
    EXPECT_EQ(sc.curve.controlPolygon()->getVertex(0)->y, 0.0);
}

TEST(ParamCurve, PicksOverTheControlPointsOnTheMesh)
{
    StripCurve sc;
    sc.add(20, 50);
    sc.add(150, 50);  // at (100, 50, 50)
    using E = CurveSelection::Entry;
    Point3D dir(1, 0, 0);
    EXPECT_EQ(sc.curve.pickCtrlPts_by_ray({0, 50.2, 50}, dir, 1.0f, false), 1);
    EXPECT_EQ(sc.curve.selection().entries(), (std::vector<E>{{1, -1}}));
    EXPECT_EQ(sc.curve.pickCtrlPts_by_column({10, 40, -1}, {20, 0, 0}, {0, 20, 0}, {0, 0, 5}, true, false), 2);
    EXPECT_EQ(sc.curve.selection().entries().back(), E(0, 0));
    EXPECT_FALSE(sc.curve.pickCtrlPts_by_idx(2, 0));
    EXPECT_FALSE(sc.curve.pickCtrlPts_by_idx(0, 3));
}

TEST(ParamCurve, GaussianFilterWeights)
{
    StripCurve sc;
    sc.add(10, 50);
    sc.add(90, 50);  // on the flat half: the normal is (0, 0, 1) everywhere
    sc.curve.m_smoothNormal = false;
    // ds = 5, num = 5, sigma = 0.5: every weight but the middle one is below e^-50.
    Point3D n = sc.curve.gaussianFilterNormal(sc.curve.m_gaussian, 40.0f);
    EXPECT_NEAR(n.z, 1.0 / (kSqrt2Pi * 0.5), 1e-9);
    // A wider kernel: the sum of the weights exp(-(i ds)^2 / (2 sigma^2)), i = -2..2.
    const GaussianFilterParams wide{1.0, 2, 2.0};
    double sum = 0.0;
    for (int i = -2; i <= 2; ++i)
        sum += std::exp(-(i * i) / 8.0);
    n = sc.curve.gaussianFilterNormal(wide, 40.0f);
    EXPECT_NEAR(n.z, sum / (kSqrt2Pi * 2.0), 1e-9);
    EXPECT_EQ(n.x, 0.0);

    param3DCurve empty;
    qmtest::StdoutCapture out;
    const Point3D none = empty.gaussianFilterNormal(wide, 0.0f);
    EXPECT_EQ(out.take(), "Gaussian filter error:no curve\n");
    EXPECT_EQ(none.length(), 0.0);
}

// The filter's parameters are taken only when every frame they give is a finite unit frame; the
// check is the curve's own, so every caller (not only the dialog) is held to it.
TEST(ParamCurve, GaussianParametersAreTakenOnlyWhenTheirFramesAreFiniteUnitFrames)
{
    StripCurve sc;
    sc.addWave();
    sc.curve.m_gaussianFilter = true;
    auto everyFrameIsUnit = [&sc] {
        for (double s : sc.curve.lengths()) {
            curveFrame f;
            sc.curve.localFrame_s(static_cast<float>(s), f);
            for (const Point3D& axis : {f.side, f.tangent, f.normal})
                if (!(std::fabs(axis.length() - 1.0) < 1e-6))
                    return false;
        }
        return true;
    };
    const struct {
        GaussianFilterParams params;
        const char* message;  // null: taken
    } cases[] = {
        // sigma^2 underflows to 0: every weight is exp(-0 / 0).
        {{5.0, 5, 1e-170},
         "The Gaussian filter's weights are not finite numbers (ds=5, num=5, sigma=1e-170); the curve keeps ds=5, "
         "num=5, sigma=0.5."},
        {{5.0, 5, 5e-324},
         "The Gaussian filter's weights are not finite numbers (ds=5, num=5, sigma=4.94066e-324); the curve keeps "
         "ds=5, num=5, sigma=0.5."},
        // A frame sums 2 num + 1 normals: a num beyond the limit would stall every paint.
        {{1.0, 1001, 2.0},
         "The Gaussian filter's num may be at most 1000, as each frame sums 2 num + 1 normals (ds=1, num=1001, "
         "sigma=2); the curve keeps ds=5, num=5, sigma=0.5."},
        {{1.0, 999999999, 2.0},
         "The Gaussian filter's num may be at most 1000, as each frame sums 2 num + 1 normals (ds=1, num=999999999, "
         "sigma=2); the curve keeps ds=5, num=5, sigma=0.5."},
        // The far end of the accepted range: the filtered normals are about 4e-9 long, the
        // frames still unit.
        {{5.0, 5, 1e9}, nullptr},
        {{1.0, 1000, 99999999999.0}, nullptr},
        {{5.0, 5, 1e-160}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.sigma);
        sc.curve.m_gaussian = GaussianFilterParams();
        RecordingMessageSink sink;
        const bool taken = sc.curve.setGaussianParams(c.params);
        if (c.message) {
            EXPECT_FALSE(taken);
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].title, "WARNING");
            EXPECT_EQ(sink.messages[0].text, c.message);
            EXPECT_EQ(sc.curve.m_gaussian.sigma, 0.5);
            EXPECT_EQ(sc.curve.m_gaussian.num, 5);
        } else {
            EXPECT_TRUE(taken);
            EXPECT_TRUE(sink.messages.empty()) << sink.messages[0].text;
            EXPECT_EQ(sc.curve.m_gaussian.sigma, c.params.sigma);
        }
        EXPECT_TRUE(everyFrameIsUnit());
    }
}

// A sigma this wide makes the filtered normal some 1e-161 long: its squares lie among the
// denormals. Taken before the curve has samples (nothing to check it on), it must still give unit
// frames once the curve is drawn.
TEST(ParamCurve, AVeryWideFilterSetBeforeTheSamplesGivesUnitFrames)
{
    for (double sigma : {1e160, 3e160, 1e161}) {
        SCOPED_TRACE(sigma);
        StripCurve sc;
        RecordingMessageSink sink;
        ASSERT_TRUE(sc.curve.setGaussianParams({5.0, 5, sigma}));
        EXPECT_TRUE(sink.messages.empty());
        sc.curve.m_gaussianFilter = true;
        sc.addWave();
        ASSERT_GT(sc.curve.lengths().size(), 10u);
        for (double s : sc.curve.lengths()) {
            curveFrame f;
            sc.curve.localFrame_s(static_cast<float>(s), f);
            EXPECT_NEAR(f.side.length(), 1.0, 1e-12) << s;
            EXPECT_NEAR(f.tangent.length(), 1.0, 1e-12) << s;
            EXPECT_NEAR(f.normal.length(), 1.0, 1e-12) << s;
            EXPECT_NEAR(f.normal.dot(f.tangent), 0.0, 1e-12) << s;
        }
    }
}

// The filtered normals are computed once for each arc length asked, until the curve, its normals
// or the filter's parameters change; asking again (the next paint, a second bend) reuses them.
TEST(ParamCurve, FilteredFramesAreComputedOncePerChangeOfTheCurveOrItsParameters)
{
    StripCurve sc;
    sc.addWave();
    sc.curve.m_gaussianFilter = true;
    ASSERT_TRUE(sc.curve.setGaussianParams({2.0, 20, 6.0}));
    const float L = sc.curve.curveLength();
    std::vector<curveFrame> first;
    auto frames = [&sc, L] {
        std::vector<curveFrame> out(50);
        for (int i = 0; i < 50; ++i)
            sc.curve.localFrame_s(L * (static_cast<float>(i) + 0.5f) / 50.0f, out[i]);
        return out;
    };
    auto same = [](const std::vector<curveFrame>& a, const std::vector<curveFrame>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if ((a[i].normal - b[i].normal).length() != 0.0 || (a[i].side - b[i].side).length() != 0.0)
                return false;
        return true;
    };
    const size_t before = sc.curve.filteredNormalComputations();
    first = frames();
    EXPECT_EQ(sc.curve.filteredNormalComputations(), before + 50);
    // A second and a third paint compute nothing and give the same frames.
    EXPECT_TRUE(same(frames(), first));
    EXPECT_TRUE(same(frames(), first));
    EXPECT_EQ(sc.curve.filteredNormalComputations(), before + 50);

    // Each change computes the frames again, once.
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"parameters", [&sc] { ASSERT_TRUE(sc.curve.setGaussianParams({3.0, 20, 6.0})); }},
        {"control point", [&sc] { sc.add(120, 60); }},
        {"smooth normal off", [&sc] { sc.curve.m_smoothNormal = false; }},
        {"edge points", [&sc] {
             sc.curve.m_getEdgePoint = true;
             sc.curve.update();
         }},
        {"parameters set directly", [&sc] { sc.curve.m_gaussian.sigma = 9.0; }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.apply();
        const size_t at = sc.curve.filteredNormalComputations();
        frames();
        frames();
        EXPECT_EQ(sc.curve.filteredNormalComputations(), at + 50);
    }
}

// "idx out of range=" belongs to a sample whose facet is not on the mesh; a curve built on its
// mesh has none, so the unsmoothed normals along it write nothing, wherever they are asked.
TEST(ParamCurve, UnsmoothedNormalsOfACurveOnItsMeshWriteNoRangeLine)
{
    StripCurve sc;
    sc.curve.m_getEdgePoint = true;
    sc.add(20, 20);
    sc.add(150, 40);
    sc.add(190, 80);
    sc.curve.m_smoothNormal = false;
    const float L = sc.curve.curveLength();
    qmtest::StdoutCapture out;
    for (float s : {-5.0f, 0.0f, L / 3, L / 2, L, L + 5})
        sc.curve.normal_s(s);
    EXPECT_EQ(out.take(), "");
}

TEST(ParamCurve, ToBezierAndTwoIndependentSplines)
{
    resetCurveGlobals();
    g_bezierCurve->addCtrlPts_t({1, 2, 3}, {1, 0, 0});
    StripCurve sc;
    sc.add(20, 50);
    sc.add(180, 50);
    const int N = static_cast<int>(sc.curve.samples().size());
    Bezier3DSpline target;
    target.addCtrlPts_t({5, 5, 5}, {1, 1, 1});
    sc.curve.toBezier(target);
    const int k = std::max(N / 10, 1);
    ASSERT_EQ(target.numCtrlPts(), (N - 1) / k + 1);
    for (int i = 0; i < target.numCtrlPts(); ++i) {
        const curveSample& s = sc.curve.samples()[i * k];
        EXPECT_NEAR(target.records()[i].c.x, s.x, 1e-4);
        EXPECT_NEAR(target.records()[i].c.z, s.z, 1e-4);
    }
    // Rebuilding the curve rebuilt its own normal curve, not the global spline.
    sc.curve.update();
    EXPECT_EQ(g_bezierCurve->numCtrlPts(), 1);
    resetCurveGlobals();
}

TEST(ParamCurve, ToBezierOfAWavyCurveKeepsContinuousFrames)
{
    // A wave on the flat half with two inflections: the spline made from it is planar (z = 0) and
    // its transported normal stays on one side of the plane from end to end.
    StripCurve sc;
    for (const auto& [u, v] : {std::pair{5.0, 50.0}, {30.0, 20.0}, {55.0, 80.0}, {80.0, 20.0}, {95.0, 50.0}})
        sc.add(u, v);
    Bezier3DSpline spline;
    sc.curve.toBezier(spline);
    ASSERT_GE(spline.numCtrlPts(), 5);
    const float length = spline.curveLength();
    curveFrame first;
    spline.localFrame_s(0.0f, first);
    ASSERT_NEAR(std::fabs(first.normal.z), 1.0, 1e-3);
    for (int i = 1; i <= 200; ++i) {
        curveFrame f;
        spline.localFrame_s(length * i / 200.0f, f);
        EXPECT_GT(f.normal.dot(first.normal), 0.99) << i;
    }
}

TEST(ParamCurve, ClearReadAndReverseLeaveNoPointPicked)
{
    // After each of these the index picked before names another point (or none): "Delete Select
    // CtrPt" must not remove a point the user never picked.
    qmtest::TempDir dir;
    const std::string path = dir.file("three.p3c");
    qmtest::writeFile(path, "\n#\n3\n10 50\n40 50\n90 60\ne\n0\n");
    const struct {
        const char* what;
        std::function<void(StripCurve&)> run;
    } cases[] = {
        {"clear",
         [](StripCurve& sc) {
             sc.curve.clear();
             sc.add(10, 50);
             sc.add(40, 50);
             sc.add(90, 60);
         }},
        {"readP3c", [&path](StripCurve& sc) { ASSERT_TRUE(sc.curve.readP3c(path)); }},
        {"reverse", [](StripCurve& sc) { sc.curve.reverse(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StripCurve sc;
        int picked = -2;
        {
            qmtest::StdoutCapture out;
            sc.add(20, 50);
            sc.add(50, 50);
            sc.add(80, 50);
            Point3D p;
            sc.curve.ctrlPt3D(1, p);
            Point3D down(0, 0, -1);
            picked = sc.curve.pickCtrlPts_by_ray(p + Point3D(0, 0, 50), down, 1.0f, false);
            c.run(sc);
            sc.curve.deleteSelectCtrPt();
        }
        ASSERT_EQ(picked, 1);
        EXPECT_EQ(sc.curve.m_selectedCtrlPt, -1);
        EXPECT_TRUE(sc.curve.selection().empty());
        EXPECT_EQ(sc.curve.numCtrlPts(), 3);
    }
}

TEST(ParamCurve, NewSurfaceDropsTheControlPoints)
{
    StripCurve sc;
    sc.add(20, 50);
    sc.add(80, 50);
    EXPECT_FALSE(sc.curve.setSurfaceMap(nullptr));
    EXPECT_EQ(sc.curve.numCtrlPts(), 2);
    EXPECT_TRUE(sc.curve.setSurfaceMap(foldedStrip()));
    EXPECT_EQ(sc.curve.numCtrlPts(), 0);
    EXPECT_TRUE(sc.curve.samples().empty());
    EXPECT_EQ(sc.curve.lengths(), std::vector<double>{0.0});
}

// ---- The ".p3c" file --------------------------------------------------------------------------

TEST(ParamCurveFile, WriteAndReadBack)
{
    qmtest::TempDir dir;
    StripCurve sc;
    sc.add(20.125, 50);
    sc.add(80, 12.3456789);
    sc.add(150, 50);
    sc.curve.setClosed(true);
    const std::string path = dir.file("c.p3c");
    qmtest::CommaDecimalLocale comma;
    ASSERT_TRUE(sc.curve.writeP3c(path));
    EXPECT_EQ(qmtest::readFile(path), "\n#\n3\n20.125 50\n80 12.3457\n150 50\ne\n1\n");

    StripCurve other;
    other.add(30, 30);
    ASSERT_TRUE(other.curve.readP3c(path));
    EXPECT_EQ(other.curve.numCtrlPts(), 3);
    EXPECT_EQ(other.curve.m_closed, 1);
    EXPECT_NEAR(other.curve.controlPolygon()->getVertex(1)->y, 12.3457, 1e-12);
    EXPECT_FALSE(other.curve.samples().empty());
}

TEST(ParamCurveFile, TwoBlocksMakeOneControlPolygon)
{
    qmtest::TempDir dir;
    const std::string path = dir.file("two.p3c");
    qmtest::writeFile(path, "\n#\n2\n10 50\n40 50\n#\n1\n90 60\r\ne\n0\n");
    StripCurve sc;
    ASSERT_TRUE(sc.curve.readP3c(path));
    ASSERT_EQ(sc.curve.numCtrlPts(), 3);
    EXPECT_EQ(sc.curve.controlPolygon()->getVertex(2)->x, 90.0);
    EXPECT_EQ(sc.curve.m_closed, 0);
    EXPECT_NEAR(sc.curve.samples().back().x, 90.0, 1e-9);
}

TEST(ParamCurveFile, BadFilesLeaveTheCurveAsItWas)
{
    struct Case {
        const char* content;
        const char* message;
    };
    const Case cases[] = {
        {"\n#\n3\n10 50\ne\n0\n", ", line 3: 3 control points do not fit in the rest of the file"},
        {"\n#\n2\n10 50\n40\ne\n0\n", ", line 6: expected a number, found \"e\""},
        {"\n#\n2\n10 50\n40 x\ne\n0\n", ", line 5: expected a number, found \"x\""},
        {"\n#\n1\n10 50\n", ", line 4: the file ends early"},
        {"\n#\n1\n10 50\ne\n", ", line 5: the file ends early"},
        {"\n#\n-3\ne\n0\n", ", line 3: the number of control points is negative"},
        // Two points so far apart that the closed curve through them would be sampled into
        // millions of points, each mapped onto the mesh.
        {"\n#\n2\n10e30 0\n-2e300 0\ne\n1\n",
         ", line 7: the curve through these control points would take more than 200000 samples"},
    };
    qmtest::TempDir dir;
    const std::string path = dir.file("bad.p3c");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        qmtest::writeFile(path, c.content);
        StripCurve sc;
        sc.add(20, 50);
        sc.add(80, 50);
        const size_t samples = sc.curve.samples().size();
        RecordingMessageSink sink;
        EXPECT_FALSE(sc.curve.readP3c(path));
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].text, "param3DCurve::readP3c() has quit. " + path + c.message);
        EXPECT_EQ(sc.curve.numCtrlPts(), 2);
        EXPECT_EQ(sc.curve.samples().size(), samples);
    }
    StripCurve sc;
    sc.add(20, 50);
    RecordingMessageSink sink;
    EXPECT_FALSE(sc.curve.readP3c(dir.file("missing.p3c")));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text,
              "param3DCurve::readP3c() has quit. Cannot open the file " + dir.file("missing.p3c") + ".");
    EXPECT_EQ(sc.curve.numCtrlPts(), 1);
}
