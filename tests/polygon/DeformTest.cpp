// The end-point Laplacian deformation and the local-frame deformation.
#include <cmath>
#include <limits>
#include <string>

#include "ExactTestUtil.h"
#include "numerics/SparseSolver.h"
#include "platform/core/Text.h"

using exacttest::OwnedList;
using exacttest::rect;
using polytest::expectCoords;
using polytest::makePoly;

using LaplacianDeformTest = polytest::PolygonTest;
using LocalFrameDeformTest = polytest::PolygonTest;

namespace {

// v'[i] = r[i] + (1 - t)(P - r[0]) + t(Q - r[n-1]), t = i / (n - 1).
Point2D closedForm(const std::vector<Point2D>& rest, int i, const Point2D& P, const Point2D& Q)
{
    const int n = static_cast<int>(rest.size());
    const double t = static_cast<double>(i) / (n - 1);
    return rest[static_cast<size_t>(i)] + (P - rest.front()) * (1 - t) + (Q - rest.back()) * t;
}

std::vector<Point2D> values(const CPolygon& p)
{
    std::vector<Point2D> out;
    for (const Point2D* v : p.m_pts)
        out.push_back(*v);
    return out;
}

std::unique_ptr<CPolygon> zigzag(int n)
{
    auto p = std::make_unique<CPolygon>();
    for (int i = 0; i < n; ++i)
        p->m_pts.push_back(new Point2D(i * 0.5, (i % 2) ? 0.3 : -0.2));
    p->update(true);
    return p;
}

double maxDeviation(const CPolygon& p, const std::vector<Point2D>& rest, const Point2D& P, const Point2D& Q)
{
    double worst = 0.0;
    for (int i = 0; i < p.getVertexNum(); ++i) {
        Point2D e = closedForm(rest, i, P, Q);
        worst = std::max(worst, (e - *p.m_pts[static_cast<size_t>(i)]).length());
    }
    return worst;
}

}  // namespace

TEST_F(LaplacianDeformTest, SmallLines)
{
    auto one = makePoly({{1, 1}}, false);
    qmtest::StdoutCapture out;
    one->EndPointLaplacian_Deform(Point2D(5, 5), Point2D(6, 6));
    EXPECT_EQ(out.take(), "EndPointLaplacian_init: num V < 2\nEndPointLaplacian_Deform: num V < 2\n");
    expectCoords(*one, {{1, 1}}, 0);

    auto two = makePoly({{0, 0}, {1, 0}}, false);
    two->EndPointLaplacian_Deform(Point2D(2, 3), Point2D(4, 5));
    expectCoords(*two, {{2, 3}, {4, 5}}, 0);

    auto three = makePoly({{0, 0}, {1, 1}, {2, 0}}, false);
    three->EndPointLaplacian_Deform(Point2D(0, 0), Point2D(4, 0));
    expectCoords(*three, {{0, 0}, {2, 1}, {4, 0}});

    auto five = makePoly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false);
    five->EndPointLaplacian_Deform(Point2D(0, 0), Point2D(8, 0));
    expectCoords(*five, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}});
    Point2D a(0, 0), b(4, 4);
    five->deformEndPoints(&a, &b);  // the rest shape is the straight line, not the stretched one
    expectCoords(*five, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    EXPECT_FALSE(five->m_plgValid);
}

TEST_F(LaplacianDeformTest, LongZigzagFollowsTheClosedForm)
{
    // Through the normal equations this line lost whole units; A itself keeps it to 1e-6.
    auto line = zigzag(10000);
    const std::vector<Point2D> rest = values(*line);
    const Point2D P(-3, 7), Q(5100, -40);
    line->EndPointLaplacian_Deform(P, Q);
    EXPECT_LT(maxDeviation(*line, rest, P, Q), 1e-6);
    // Back to the rest ends: the rest shape again.
    line->EndPointLaplacian_Deform(rest.front(), rest.back());
    EXPECT_LT(maxDeviation(*line, rest, rest.front(), rest.back()), 1e-6);
}

TEST_F(LaplacianDeformTest, ChangedVertexCountRedoesTheSetUpAndBadEndsKeepTheLine)
{
    auto line = zigzag(8);
    line->EndPointLaplacian_Deform(Point2D(0, 0), Point2D(10, 0));
    line->addVertex(5.0, 1.0);  // nine vertices now: the stored system is for eight
    const std::vector<Point2D> rest = values(*line);
    line->EndPointLaplacian_Deform(Point2D(1, 1), Point2D(9, 9));
    EXPECT_LT(maxDeviation(*line, rest, Point2D(1, 1), Point2D(9, 9)), 1e-9);
    EXPECT_EQ(line->m_laplacianSystem->order(), 7);

    const std::vector<Point2D> before = values(*line);
    qmtest::StdoutCapture out;
    line->EndPointLaplacian_Deform(Point2D(std::numeric_limits<double>::quiet_NaN(), 0), Point2D(9, 9));
    EXPECT_EQ(out.take(), "EndPointLaplacian_Deform: an end point is not finite, the line is kept\n");
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(line->m_pts[i]->x, before[i].x);
        EXPECT_EQ(line->m_pts[i]->y, before[i].y);
    }
}

// A frame with every axis (row) turned by `angle` about the world axis (0 x, 1 y, 2 z).
LocalFrame turned(const LocalFrame& F, int worldAxis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    LocalFrame out{};
    for (int r = 0; r < 3; ++r) {
        double v[3] = {F[static_cast<size_t>(3 * r)], F[static_cast<size_t>(3 * r + 1)],
                       F[static_cast<size_t>(3 * r + 2)]};
        const int a = (worldAxis + 1) % 3, b = (worldAxis + 2) % 3;  // the plane turned in
        const double va = c * v[a] - s * v[b], vb = s * v[a] + c * v[b];
        v[a] = va;
        v[b] = vb;
        for (int k = 0; k < 3; ++k)
            out[static_cast<size_t>(3 * r + k)] = v[k];
    }
    return out;
}

std::unique_ptr<CPolygon> straightBar(int n, double length)
{
    auto bar = std::make_unique<CPolygon>();
    for (int i = 0; i < n; ++i)
        bar->m_pts.push_back(new Point2D(length * i / (n - 1), 0.0));
    bar->update(true);
    return bar;
}

double edgeAngle(const CPolygon& p, int i)
{
    const Point2D d = *p.m_pts[static_cast<size_t>(i + 1)] - *p.m_pts[static_cast<size_t>(i)];
    return std::atan2(d.y, d.x);
}

TEST_F(LocalFrameDeformTest, TurnedEndFrameBendsTheLineInItsPlane)
{
    // Ends held where they are, the last frame turned by 30 degrees counterclockwise: the frames
    // turn gradually along the line, which leaves the start below the chord, dips and comes up
    // into the end at a positive angle. Turned clockwise: the mirror image.
    auto deformed = [](double angle) {
        auto bar = straightBar(21, 20.0);
        bar->LocalFrameDeform_init();
        const LocalFrame S = bar->m_localFrames.front();
        const LocalFrame E = turned(bar->m_localFrames.back(), 2, angle);
        bar->LocalFrameDeform_Deform(S.data(), E.data(), 0, 0, 0, 20, 0, 0);
        return bar;
    };
    auto ccw = deformed(M_PI / 6);
    EXPECT_NEAR(ccw->m_pts.front()->x, 0.0, 1e-2);
    EXPECT_NEAR(ccw->m_pts.front()->y, 0.0, 1e-2);
    EXPECT_NEAR(ccw->m_pts.back()->x, 20.0, 1e-2);
    EXPECT_NEAR(ccw->m_pts.back()->y, 0.0, 1e-2);
    EXPECT_GT(edgeAngle(*ccw, 19), 0.15);
    EXPECT_LT(edgeAngle(*ccw, 19), M_PI / 6);
    EXPECT_LT(edgeAngle(*ccw, 0), -0.15);
    EXPECT_LT(ccw->m_pts[10]->y, -1.0);
    for (const Point3D& q : ccw->m_pts3D)
        EXPECT_NEAR(q.z, 0.0, 1e-9);  // a turn about z stays in the plane
    auto cw = deformed(-M_PI / 6);
    for (size_t i = 0; i < cw->m_pts.size(); ++i)
        EXPECT_NEAR(cw->m_pts[i]->y, -ccw->m_pts[i]->y, 1e-6) << i;
}

TEST_F(LocalFrameDeformTest, TiltedEndFrameLiftsTheLineOutOfThePlane)
{
    // The last frame turned by 30 degrees about the y axis: the line rises in z between its
    // held ends and keeps y = 0; the vertices take the solved x and y.
    auto bar = straightBar(21, 20.0);
    bar->LocalFrameDeform_init();
    const LocalFrame S = bar->m_localFrames.front();
    const LocalFrame E = turned(bar->m_localFrames.back(), 1, M_PI / 6);
    bar->LocalFrameDeform_Deform(S.data(), E.data(), 0, 0, 0, 20, 0, 0);
    ASSERT_EQ(bar->m_pts3D.size(), 21u);
    EXPECT_NEAR(bar->m_pts3D.front().z, 0.0, 1e-2);
    EXPECT_NEAR(bar->m_pts3D.back().z, 0.0, 1e-2);
    EXPECT_GT(std::fabs(bar->m_pts3D[10].z), 1.0);
    for (size_t i = 0; i < 21; ++i) {
        EXPECT_NEAR(bar->m_pts3D[i].y, 0.0, 1e-9) << i;
        EXPECT_EQ(bar->m_pts[i]->x, bar->m_pts3D[i].x) << i;
        EXPECT_EQ(bar->m_pts[i]->y, bar->m_pts3D[i].y) << i;
    }
    EXPECT_GT(bar->m_pts[10]->x, 10.1);  // lifted, the middle slides along the chord
}

TEST_F(LocalFrameDeformTest, FailedSolveKeepsTheLine)
{
    auto bar = straightBar(6, 5.0);
    bar->LocalFrameDeform_init();
    const std::vector<Point2D> rest = values(*bar);
    LocalFrame S = bar->m_localFrames.front();
    const LocalFrame E = bar->m_localFrames.back();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    qmtest::StdoutCapture out;
    LocalFrame broken = S;
    broken[4] = nan;
    bar->LocalFrameDeform_Deform(broken.data(), E.data(), 0, 0, 0, 5, 0, 0);
    bar->LocalFrameDeform_Deform(S.data(), E.data(), nan, 0, 0, 5, 0, 0);
    EXPECT_EQ(out.take(),
              "LocalFrameDeform_Deform: the frame solve failed, the line is kept\n"
              "LocalFrameDeform_Deform: the position solve failed, the line is kept\n");
    for (size_t i = 0; i < rest.size(); ++i)
        EXPECT_TRUE(bar->m_pts[i]->equals(rest[i])) << i;
    EXPECT_TRUE(bar->m_pts3D.empty());
}

TEST_F(LocalFrameDeformTest, SystemSizesForTwoVertices)
{
    auto line = makePoly({{0, 0}, {3, 0}}, false);
    line->LocalFrameDeform_init();
    ASSERT_TRUE(line->m_frameSystemReady);
    EXPECT_EQ(line->m_frameRowCount, 6);
    // The solvers hold the transposed matrices: frame system 12 x 6, position system 4 x 2.
    EXPECT_EQ(line->m_frameSystemA->transposed().nrows, 6);
    EXPECT_EQ(line->m_frameSystemA->transposed().ncols, 12);
    EXPECT_EQ(line->m_frameSystemB->transposed().nrows, 2);
    EXPECT_EQ(line->m_frameSystemB->transposed().ncols, 4);
    const LocalFrame F0 = line->m_localFrames.front(), F1 = line->m_localFrames.back();
    line->LocalFrameDeform_Deform(F0.data(), F1.data(), 1, 2, 0, 4, 2, 0);
    expectCoords(*line, {{1, 2}, {4, 2}}, 1e-3);
}

TEST_F(LocalFrameDeformTest, RestInputKeepsTheRestShape)
{
    auto arc = std::make_unique<CPolygon>();
    for (int i = 0; i < 30; ++i)
        arc->m_pts.push_back(new Point2D(10 * std::cos(i * 0.1), 10 * std::sin(i * 0.1)));
    arc->update(true);
    const std::vector<Point2D> rest = values(*arc);
    arc->LocalFrameDeform_init();
    const LocalFrame S = arc->m_localFrames.front(), E = arc->m_localFrames.back();
    arc->LocalFrameDeform_Deform(S.data(), E.data(), rest.front().x, rest.front().y, 0, rest.back().x,
                                 rest.back().y, 0);
    ASSERT_EQ(arc->m_pts3D.size(), rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        EXPECT_NEAR(arc->m_pts[i]->x, rest[i].x, 1e-6);
        EXPECT_NEAR(arc->m_pts[i]->y, rest[i].y, 1e-6);
        EXPECT_NEAR(arc->m_pts3D[i].z, 0.0, 1e-6);
    }
}

TEST_F(LocalFrameDeformTest, OutputSwitchesAndTheExactCopy)
{
    auto bar = makePoly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false);
    bar->m_closed = true;  // deformed as the open chain; closed so that it can be intersected
    bar->LocalFrameDeform_init();
    const LocalFrame S = bar->m_localFrames.front(), E = bar->m_localFrames.back();

    g_outTo2d = false;
    bar->LocalFrameDeform_Deform(S.data(), E.data(), 0, 5, 0, 4, 5, 0);
    expectCoords(*bar, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 0);
    EXPECT_NEAR(bar->m_deformY[2], 5.0, 1e-3);

    // The write-back moves the vertices and invalidates the exact copy.
    g_outTo2d = true;
    bar->buildExactPolygon();
    ASSERT_TRUE(bar->m_plgValid);
    bar->LocalFrameDeform_Deform(S.data(), E.data(), 0, 5, 0, 4, 5, 0);
    EXPECT_NEAR(bar->m_pts[2]->y, 5.0, 1e-3);
    EXPECT_FALSE(bar->m_plgValid);
    bar->buildExactPolygon();
    EXPECT_TRUE(bar->m_plgValid);
}

TEST_F(LocalFrameDeformTest, WeightsAndChangedVertexCount)
{
    g_localFrameRebuild = true;
    auto bar = makePoly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false);
    bar->LocalFrameDeform_init();
    ASSERT_EQ(bar->m_frameWeights.size(), 5u);
    EXPECT_FLOAT_EQ(bar->m_frameWeights[0], 1.0f);
    EXPECT_FLOAT_EQ(bar->m_frameWeights[2], 0.5f);
    EXPECT_FLOAT_EQ(bar->m_frameWeights[4], 1.0f);

    bar->addVertex(5.0, 0.0);  // the stored systems are for five vertices
    const LocalFrame S = bar->m_localFrames.front();
    bar->LocalFrameDeform_Deform(S.data(), S.data(), 0, 0, 0, 5, 0, 0);
    EXPECT_EQ(bar->m_frameRowCount, 30);
    EXPECT_EQ(bar->m_localFrames.size(), 6u);
    EXPECT_EQ(bar->m_pts3D.size(), 6u);
}

// The deformed vertices to the last bit, on a line whose frames meet at right angles and at
// exact zeros of their products (straight runs) as well as at corners: the systems are built
// with exactly the entries, the order and the left-out zeros they had, the solves give the same
// doubles. Without and with the fall-off weights.
TEST_F(LocalFrameDeformTest, DeformedVerticesToTheLastBit)
{
    struct Case {
        bool weighted;
        const char* expected;
    };
    const Case cases[] = {
        {false,
         "2.526613007034337e-07 -4.192324091179833e-07\n"
         "1.1206924023913321 -0.18180102695853392\n"
         "2.2301075513290725 -0.30797044324417266\n"
         "2.7449873647779679 0.23221759050936858\n"
         "3.2152868438223772 0.7923273194285495\n"
         "4.2908709903832456 0.83305147746436914\n"
         "5.4469696023624117 0.64801387831561696\n"
         "6.4999997473386992 0.80000041923240917\n"},
        {true,
         "-1.5443769402281261e-07 -3.8622220756949158e-07\n"
         "0.98689464305996666 -0.21259076129080942\n"
         "2.1506252029876025 -0.48319381439004483\n"
         "2.6218785054608427 0.20025828333878837\n"
         "3.0039791642461582 0.96356407960710466\n"
         "4.3683295203322166 0.88105774502411349\n"
         "5.5924226165675464 0.62130643524115925\n"
         "6.5000001544376955 0.8000003862222077\n"},
    };
    for (const Case& c : cases) {
        g_localFrameRebuild = c.weighted;
        auto line = makePoly({{0, 0}, {1, 0}, {2, 0}, {2.5, 0.7}, {3, 1.4}, {4, 1.4}, {5, 1.1}, {6, 1.1}}, false);
        line->LocalFrameDeform_init();
        const LocalFrame S = line->m_localFrames.front();
        const LocalFrame E = turned(line->m_localFrames.back(), 2, 0.4);
        line->LocalFrameDeform_Deform(S.data(), E.data(), 0, 0, 0, 6.5, 0.8, 0);
        std::string text;
        for (const Point2D* v : line->m_pts)
            text += platform::formatClassic("%.17g %.17g\n", v->x, v->y);
        EXPECT_EQ(text, c.expected) << (c.weighted ? "weighted" : "unweighted");
    }
}
