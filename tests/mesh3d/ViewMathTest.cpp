// The 3D view's arithmetic without a window: trackball drags, inertia and spins on a test clock,
// the camera's wheel, middle-drag and pan steps, picking on small meshes and the camera view and
// vertex projection files.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "mesh3d/CameraFiles.h"
#include "mesh3d/MeshPicking.h"
#include "mesh3d/Trackball.h"
#include "platform/testing/Fakes.h"
#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/common/TestUtil.h"

namespace {

// Records what a trackball asks of its window.
struct FakeOwner : TrackballOwner {
    void startTrackballTimer(int id, int ms) override
    {
        running = true;
        lastId = id;
        interval = ms;
    }
    void killTrackballTimer(int) override { running = false; }
    void repaintNow() override { ++repaints; }
    bool running = false;
    int lastId = 0, interval = 0, repaints = 0;
};

// A clock the test moves by hand.
struct TestClock {
    TestClock()
    {
        setTrackballClock([this] { return now; });
    }
    ~TestClock() { setTrackballClock(nullptr); }
    std::int64_t now = 1000;
};

std::unique_ptr<Enriched_polyhedron> meshFromOff(const std::string& text)
{
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("m.off"), text);
    qmtest::StdoutCapture out;
    auto mesh = meshtest::loadFile(dir.file("m.off"), false);
    out.take();
    return mesh;
}

void expectMatrixNear(const Matrix4x4& m, const double expected[16], double tol = 1e-6)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.a[i], expected[i], tol) << "element " << i;
}

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

// ---- trackball

TEST(Trackball, AHorizontalDragTurnsAboutTheVerticalAxisOnly)
{
    TestClock clock;
    FakeOwner owner;
    Trackball t(&owner, 200, 200);
    t.beginDrag(100, 100);  // the centre maps to (0, 0, 1)
    t.drag(120, 100);       // x = 0.2: (0.205791, 0, 0.978596) after normalising
    EXPECT_NEAR(t.m_angle, 18.621129, 1e-4);
    EXPECT_DOUBLE_EQ(t.m_axis.x, 0.0);
    EXPECT_NEAR(t.m_axis.y, 0.205791, 1e-5);
    // Rotation about +y by 18.62 degrees: the front of the model follows the mouse to the right.
    const double c = 0.947651, s = 0.319309;
    const double expected[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    expectMatrixNear(t.m_matrix, expected, 1e-5);
    // Reading the rotation changes nothing, however often it is done.
    double m1[16], m2[16];
    t.getMatrix(m1);
    t.getMatrix(m2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m1[i], m2[i]);
    Matrix3x3 R;
    t.getRotation3x3(R);
    EXPECT_NEAR(R.m[2], -s, 1e-5);  // element 2 of the OpenGL matrix
    EXPECT_NEAR(R.m[6], s, 1e-5);   // element 8
}

TEST(Trackball, AVerticalDragNeverTurnsAboutTheViewingDirection)
{
    TestClock clock;
    Trackball t(nullptr, 300, 200);
    t.beginDrag(40, 30);
    t.drag(90, 170);
    EXPECT_GT(t.m_angle, 0.0);
    // The turn's axis lies in the screen plane: the rotation has no part about z, whose sine would
    // show as the difference of elements 1 and 4 (row 1 column 0 against row 0 column 1).
    const double* m = t.m_matrix.a;
    EXPECT_GT(std::abs(m[9] - m[6]) + std::abs(m[2] - m[8]), 0.1);
    EXPECT_NEAR(m[1] - m[4], 0.0, 1e-12);
}

TEST(Trackball, AQuickReleaseKeepsTurningByTheLastStepWhileALateOneStops)
{
    TestClock clock;
    FakeOwner owner;
    Trackball t(&owner, 200, 200);
    t.setTimer(true);  // inertia on
    owner.running = false;
    t.beginDrag(100, 100);
    clock.now += 50;
    t.drag(110, 100);
    double afterDrag[16];
    t.getMatrix(afterDrag);
    const double step = t.m_angle;
    clock.now += 5;  // released 5 ms after the last step
    t.endDrag();
    EXPECT_TRUE(owner.running);
    EXPECT_EQ(owner.interval, 2);
    EXPECT_EQ(owner.lastId, 1);
    t.spinStep();  // one tick: one more step of the same angle
    Matrix4x4 twice;
    twice.setAxisRotation(2 * step, 0, 1, 0);
    expectMatrixNear(t.m_matrix, twice.a, 1e-9);
    EXPECT_EQ(owner.repaints, 1);

    // Released 30 ms after the last step: the turn stops, inertia stays enabled. Ticks that come
    // during the drag add nothing to it.
    t.beginDrag(100, 100);
    clock.now += 1;
    t.drag(105, 100);
    double duringDrag[16];
    t.getMatrix(duringDrag);
    t.spinStep();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t.m_matrix.a[i], duringDrag[i]);
    clock.now += 30;
    t.endDrag();
    EXPECT_EQ(t.m_angle, 0.0);
    EXPECT_FALSE(owner.running);
    EXPECT_TRUE(t.m_timerOn);
}

TEST(Trackball, ASpinTurns1point6DegreesATickAndStopsAfter225Ticks)
{
    TestClock clock;
    FakeOwner owner;
    platform::testing::RecordingMessageSink sink;
    Trackball t(&owner, 200, 200);
    t.setSpinX();
    t.setTimer(true);
    t.spinStep();
    Matrix4x4 one;
    one.setAxisRotation(1.6, 1, 0, 0);
    expectMatrixNear(t.m_matrix, one.a, 1e-12);
    for (int i = 1; i < 225; ++i)
        t.spinStep();
    // A full turn: back to the identity, still spinning, no message yet.
    expectMatrixNear(t.m_matrix, kIdentity, 1e-9);
    EXPECT_TRUE(t.m_spinning);
    EXPECT_TRUE(sink.messages.empty());
    t.spinStep();
    EXPECT_FALSE(t.m_spinning);
    EXPECT_FALSE(t.m_timerOn);
    EXPECT_FALSE(owner.running);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "Information");
    EXPECT_EQ(sink.messages[0].text, "转了一圈了。");
    EXPECT_EQ(owner.repaints, 226);
}

TEST(Trackball, ResetDuringASpinStopsItsTimer)
{
    FakeOwner owner;
    Trackball t(&owner, 100, 100);
    t.setSpinY();
    t.setTimer(true);
    t.spinStep();
    t.reset();
    expectMatrixNear(t.m_matrix, kIdentity, 0.0);
    EXPECT_FALSE(owner.running);
    EXPECT_FALSE(t.m_timerOn);
}

// ---- camera steps

TEST(CameraView, TheWheelZoomsAboutTheCursorByARatioThatNeverReachesZero)
{
    CameraView c = CameraView::create(nullptr, 200, 200, 1);
    // Cursor at the centred point (100, 50): that model point stays under it.
    c.wheel(100, 50, 120, false, 1.0f / 600.0f);
    EXPECT_FLOAT_EQ(c.zoom, 1.2f);
    EXPECT_NEAR(c.translation[0], -20.0, 1e-4);
    EXPECT_NEAR(c.translation[1], -10.0, 1e-4);
    // With Ctrl twenty times as fast.
    c = CameraView::create(nullptr, 200, 200, 1);
    c.wheel(0, 0, 120, true, 1.0f / 600.0f);
    EXPECT_FLOAT_EQ(c.zoom, 5.0f);
    // A notch back undoes a notch forward, at any zoom.
    c.wheel(0, 0, -120, false, 1.0f / 600.0f);
    EXPECT_FLOAT_EQ(c.zoom, 5.0f / 1.2f);
    c.wheel(0, 0, 120, false, 1.0f / 600.0f);
    EXPECT_FLOAT_EQ(c.zoom, 5.0f);
    // Ten notches back at once shrink as much as ten one by one: never to 0.
    c = CameraView::create(nullptr, 200, 200, 1);
    c.wheel(0, 0, -1200, false, 1.0f / 600.0f);
    EXPECT_FLOAT_EQ(c.zoom, static_cast<float>(std::pow(1.2, -10.0)));
    for (int i = 0; i < 100; ++i)
        c.wheel(0, 0, -120, true, 1.0f / 600.0f);
    EXPECT_GT(c.zoom, 0.0f);
}

TEST(CameraView, TheMiddleDragZoomsAboutThePressedPoint)
{
    // Press at window (140, 120) of a 200 x 200 view: centred (40, -20); 300 pixels down.
    CameraView c = CameraView::create(nullptr, 200, 200, 1);
    c.middleDrag(40, -20, 120, 420, false, 1.0f / 600.0f, 1.0f);
    EXPECT_FLOAT_EQ(c.zoom, 1.5f);
    EXPECT_NEAR(c.translation[0], -20.0, 1e-4);
    EXPECT_NEAR(c.translation[1], 10.0, 1e-4);
    // The pressed model point q = (40, -20) still maps to the pressed screen point.
    EXPECT_NEAR(c.translation[0] + c.zoom * 40.0, 40.0, 1e-4);
    EXPECT_NEAR(c.translation[1] + c.zoom * -20.0, -20.0, 1e-4);

    CameraView d = CameraView::create(nullptr, 200, 200, 1);
    d.middleDrag(0, 0, 120, 420, true, 1.0f / 600.0f, 1.0f);
    EXPECT_FLOAT_EQ(d.zoom, 6.0f);
    // Upwards the same ratio shrinks: 700 pixels up by 1 / (1 + 7/6), never through 0; from
    // another zoom at the press by the same ratio.
    CameraView e = CameraView::create(nullptr, 200, 200, 1);
    e.middleDrag(0, 0, 700, 0, false, 1.0f / 600.0f, 1.0f);
    EXPECT_FLOAT_EQ(e.zoom, 6.0f / 13.0f);
    e.middleDrag(0, 0, 700, 0, false, 1.0f / 600.0f, 300.0f);
    EXPECT_FLOAT_EQ(e.zoom, 300.0f * 6.0f / 13.0f);
}

TEST(CameraView, TheRightDragPansOnePixelPerPixel)
{
    CameraView c = CameraView::create(nullptr, 200, 200, 1);
    c.pan(10, 10, 15, 7, 1.0f);
    EXPECT_FLOAT_EQ(c.translation[0], 5.0f);
    EXPECT_FLOAT_EQ(c.translation[1], 3.0f);
    c.reset();
    EXPECT_EQ(c.translation[0], 0.0f);
    EXPECT_EQ(c.zoom, 1.0f);
}

// ---- picking

namespace {

// v0 at the origin (normal +z) and v1 half a unit above it (its facet faces -z), listed first
// and second; v2, v3 far from the z axis.
const char* kTwoOnOneLine = "OFF\n4 2 0\n0 0 0\n0 0 0.5\n3 0 0\n0 3 0\n3 0 2 3\n3 1 3 2\n";

}  // namespace

TEST(Picking, TheNearerOfTwoVerticesOnOneLineOfSightAndTheFrontTest)
{
    auto mesh = meshFromOff(kTwoOnOneLine);
    ASSERT_TRUE(mesh);
    const Vec3 O = {0.0, 0.0, 100.0}, d = {0.0, 0.0, -2.0};
    // Front test off: v1 is nearer to the eye.
    EXPECT_EQ(pickVertex(*mesh, O, d, 1.0f, false, -10.0f, false), 1);
    clearPickedVertices(*mesh);
    // Front test on: v1 faces away (n.e = +99.5 > -10) and v0 is taken.
    EXPECT_EQ(pickVertex(*mesh, O, d, 1.0f, true, -10.0f, false), 0);
    EXPECT_EQ(mesh->m_pickedVertices, std::vector<int>{0});
    // A ray off both by more than the bound picks nothing and leaves the list.
    EXPECT_EQ(pickVertex(*mesh, {1.5, 0.0, 100.0}, d, 1.0f, false, -10.0f, false), -1);
    EXPECT_EQ(mesh->m_pickedVertices, std::vector<int>{0});
}

TEST(Picking, NearerVerticesAreToldApartFarAlongAnOrthographicRay)
{
    // The orthographic pick ray starts 1e8 units away; the two vertices are 0.5 apart.
    auto mesh = meshFromOff(kTwoOnOneLine);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(pickVertex(*mesh, {0.0, 0.0, 1e8}, {0.0, 0.0, -2e8}, 1.0f, false, -10.0f, false), 1);
}

TEST(Picking, OnePixelSpansTheSameWindowDistanceInBothProjectionsAtEveryZoom)
{
    // A model step of one pixel (by the scale at the point) parallel to the screen moves the
    // point's window projection by one pixel, wherever the point lies.
    for (const bool ortho : {true, false})
        for (const float zoom : {0.003f, 1.0f, 240.0f}) {
            SCOPED_TRACE(std::string(ortho ? "orthographic " : "perspective ") + std::to_string(zoom));
            CameraView c = CameraView::create(nullptr, 400, 300, 1);
            c.zoom = zoom;
            c.translation[0] = 15.0f;
            c.trackball->m_angle = 35.0;
            c.trackball->m_axis = {1, 2, 0};
            c.trackball->composeStep();
            const CameraMatrices m = pickMatrices(ortho, 400, 300, c);
            const PixelScale pixels = pixelScaleOf(m);
            for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{3 / zoom, -2 / zoom, 4 / zoom}, Vec3{-5 / zoom, 1 / zoom, -3 / zoom}}) {
                Vec3 w{}, q{};
                ASSERT_TRUE(projectPoint(m, p, w));
                ASSERT_TRUE(unprojectPoint(m, w[0] + 1.0, w[1], w[2], q));
                const double step = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                              (q[2] - p[2]) * (q[2] - p[2]));
                EXPECT_NEAR(pixels.at(p) / step, 1.0, 1e-6);
            }
        }
}

TEST(Picking, InPixelsTheVertexNearestTheClickIsPickedWhateverItsPlaceInTheList)
{
    // A perspective click exactly on v1 (the far corner of a slanted fan): v0, listed first and
    // nearer the eye, lies 5 pixels off the click; v1 is taken, and a click 10 pixels from every
    // vertex takes none.
    CameraView c = CameraView::create(nullptr, 200, 200, 1);
    c.zoom = 2.0f;
    c.trackball->m_angle = -60.0;
    c.trackball->m_axis = {1, 0, 0};
    c.trackball->composeStep();
    const CameraMatrices m = pickMatrices(false, 200, 200, c);
    const PixelScale pixels = pixelScaleOf(m);
    Vec3 w1{};
    ASSERT_TRUE(projectPoint(m, {0.0, 1.0, 0.0}, w1));
    // v0 where the window point 5 pixels left of v1 meets the plane y = 0.6 (nearer the eye).
    Vec3 O, d, a{}, b{};
    ASSERT_TRUE(unprojectPoint(m, w1[0] - 5.0, w1[1], 0.0, a));
    ASSERT_TRUE(unprojectPoint(m, w1[0] - 5.0, w1[1], 1.0, b));
    const double t = (0.6 - a[1]) / (b[1] - a[1]);
    const Vec3 v0 = {a[0] + t * (b[0] - a[0]), 0.6, a[2] + t * (b[2] - a[2])};
    char off[256];
    std::snprintf(off, sizeof off, "OFF\n3 1 0\n%.17g %.17g %.17g\n0 1 0\n1 -1 0\n3 0 1 2\n", v0[0], v0[1], v0[2]);
    auto mesh = meshFromOff(off);
    ASSERT_TRUE(mesh);
    Vec3 w0{};
    ASSERT_TRUE(projectPoint(m, v0, w0));
    ASSERT_LT(w0[2], w1[2]);  // nearer the eye
    const int x = static_cast<int>(std::lround(w1[0])), y = 200 - static_cast<int>(std::lround(w1[1]));
    ASSERT_NEAR(w1[0], x, 1e-6);  // the corner falls on a pixel centre here
    computePickRay(m, x, y, 200, O, d);
    EXPECT_EQ(pickVertex(*mesh, O, d, 36.0f, false, -10.0f, false, nullptr, &pixels), 1);
    computePickRay(m, x + 10, y + 20, 200, O, d);
    EXPECT_EQ(pickVertex(*mesh, O, d, 36.0f, false, -10.0f, false, nullptr, &pixels), -1);
}

TEST(Picking, WithTheFrontTestWhatTheSurfaceHidesIsNotPicked)
{
    // Two squares facing the eye (+z): the front one of side 10 at z = 0 (vertices 0-3), the back
    // one of side 9 at z = -1 (vertices 4-7), wholly hidden behind it. Rays straight down at
    // (x, y), bound 1 (squared model units), looking from far away (orthographic) or from an eye
    // 50 units above the click (perspective).
    auto mesh = meshFromOff(
        "OFF\n8 4 0\n-5 -5 0\n5 -5 0\n5 5 0\n-5 5 0\n-4.5 -4.5 -1\n4.5 -4.5 -1\n4.5 4.5 -1\n-4.5 4.5 -1\n"
        "3 0 1 2\n3 0 2 3\n3 4 5 6\n3 4 6 7\n");
    ASSERT_TRUE(mesh);
    const struct {
        const char* what;
        double x, y;
        int front, seeThrough;  // picked with the front test on and off
    } vertexCases[] = {
        {"near the hidden corner, the visible one within the bound", 4.6, 4.6, 2, 6},
        {"only the hidden corner within the bound", 4.0, 4.0, -1, 6},
        {"nearer the visible corner", 5.2, 5.2, 2, 2},
    };
    const struct {
        const char* what;
        double x, y;
        std::pair<int, int> front, seeThrough;  // the edge picked, by its vertices
    } edgeCases[] = {
        {"near the hidden edge's midpoint, the visible one within the bound", 0.0, 4.6, {2, 3}, {6, 7}},
        {"only the hidden edge's midpoint within the bound", 0.0, 3.9, {-1, -1}, {6, 7}},
    };
    auto edgeOf = [&mesh](int id) {
        if (id < 0)
            return std::pair{-1, -1};
        const auto h = mesh->m_halfedgeHandles[id];
        const int a = h->vertex()->index(), b = h->opposite()->vertex()->index();
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    for (const bool ortho : {true, false}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        for (const bool front : {true, false}) {
            SCOPED_TRACE(front ? "front test on" : "front test off");
            for (const auto& c : vertexCases) {
                SCOPED_TRACE(c.what);
                const Vec3 O = {c.x, c.y, ortho ? 1e8 : 50.0}, d = {0.0, 0.0, -1.0};
                EXPECT_EQ(pickVertex(*mesh, O, d, 1.0f, front, -10.0f, false, ortho ? nullptr : &O),
                          front ? c.front : c.seeThrough);
            }
            for (const auto& c : edgeCases) {
                SCOPED_TRACE(c.what);
                const Vec3 O = {c.x, c.y, ortho ? 1e8 : 50.0}, d = {0.0, 0.0, -1.0};
                PickTests tests;
                tests.front = front;
                tests.eye = ortho ? nullptr : &O;
                EXPECT_EQ(edgeOf(pickEdge(*mesh, O, d, 1.0f, false, nullptr, &tests)), front ? c.front : c.seeThrough);
            }
        }
    }
}

// A facet turned away from the eye hides what lies behind it exactly when the view draws it
// ("cullback" off). A square of side 10 facing the eye (+z, vertices 0-3, facets 0 and 1) lies
// under a square of side 12 wound clockwise (facing away, vertices 4-7, facets 2 and 3) one unit
// nearer the eye; rays straight down, from far away (orthographic) or from an eye 50 units above
// the click (perspective).
TEST(Picking, ABackFaceHidesWhatItCoversOnlyWhenItIsDrawn)
{
    auto mesh = meshFromOff(
        "OFF\n8 4 0\n-5 -5 0\n5 -5 0\n5 5 0\n-5 5 0\n-6 -6 1\n6 -6 1\n6 6 1\n-6 6 1\n"
        "3 0 1 2\n3 0 2 3\n3 4 6 5\n3 4 7 6\n");
    ASSERT_TRUE(mesh);
    auto edgeOf = [&mesh](int id) {
        if (id < 0)
            return std::pair{-1, -1};
        const auto h = mesh->m_halfedgeHandles[id];
        const int a = h->vertex()->index(), b = h->opposite()->vertex()->index();
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    const struct {
        bool front, cullBack;
        int vertex;                // picked at the corner (4.8, 4.8)
        std::pair<int, int> edge;  // picked at the midpoint (0, 4.8) of the covered square's top edge
        int facet;                 // picked at (2, -2), inside facet 0
    } cases[] = {
        {true, true, 2, {2, 3}, 0},       // the covering square is culled: it hides nothing
        {true, false, -1, {-1, -1}, -1},  // drawn: it hides the corner, the edge and the facet
        {false, true, 2, {2, 3}, 2},      // no front test: picks go through (the facet nearest is hit)
        {false, false, 2, {2, 3}, 2},
    };
    for (const bool ortho : {true, false}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.front ? "front on" : "front off") + (c.cullBack ? ", cullback on" : ", cullback off"));
            const Vec3 d = {0.0, 0.0, -1.0};
            const Vec3 atCorner = {4.8, 4.8, ortho ? 1e8 : 50.0}, atEdge = {0.0, 4.8, ortho ? 1e8 : 50.0},
                       inFacet = {2.0, -2.0, ortho ? 1e8 : 50.0};
            EXPECT_EQ(pickVertex(*mesh, atCorner, d, 0.5f, c.front, -10.0f, false, ortho ? nullptr : &atCorner, nullptr,
                                 c.cullBack),
                      c.vertex);
            PickTests tests;
            tests.front = c.front;
            tests.cullBack = c.cullBack;
            tests.eye = ortho ? nullptr : &atEdge;
            EXPECT_EQ(edgeOf(pickEdge(*mesh, atEdge, d, 0.5f, false, nullptr, &tests)), c.edge);
            EXPECT_EQ(pickFacet(*mesh, inFacet, d, c.front, -10.0f, false, c.cullBack), c.facet);
            clearPickedVertices(*mesh);
            clearPickedEdges(*mesh);
            clearPickedFacets(*mesh);
        }
    }
}

TEST(Picking, AVertexClickedTwiceIsListedOnceAndAltRemovesIt)
{
    auto mesh = meshFromOff(kTwoOnOneLine);
    ASSERT_TRUE(mesh);
    const Vec3 O = {3.0, 0.0, 100.0}, d = {0.0, 0.0, -1.0};
    EXPECT_EQ(pickVertex(*mesh, O, d, 1.0f, true, -10.0f, false), 2);
    EXPECT_EQ(pickVertex(*mesh, O, d, 1.0f, true, -10.0f, false), 2);
    EXPECT_EQ(mesh->m_pickedVertices, std::vector<int>{2});
    EXPECT_TRUE(mesh->m_vertexHandles[2]->tag() & kPickedBit);
    // Alt on an unpicked vertex changes nothing; on the picked one removes it.
    EXPECT_EQ(pickVertex(*mesh, {0.0, 3.0, 100.0}, d, 1.0f, true, -10.0f, true), 3);
    EXPECT_EQ(mesh->m_pickedVertices, std::vector<int>{2});
    EXPECT_EQ(pickVertex(*mesh, O, d, 1.0f, true, -10.0f, true), 2);
    EXPECT_TRUE(mesh->m_pickedVertices.empty());
    EXPECT_FALSE(mesh->m_vertexHandles[2]->tag() & kPickedBit);
}

TEST(Picking, FacetsAreHitFaceOnButNotEdgeOn)
{
    auto mesh = meshtest::loadFixture("triangle.off");  // in the plane z = 0 (centred)
    ASSERT_TRUE(mesh);
    const auto& p0 = mesh->m_vertexHandles[0]->point();
    const Vec3 inside = {p0.x() + 0.2, p0.y() + 0.2, 5.0};
    EXPECT_EQ(pickFacet(*mesh, inside, {0.0, 0.0, -1.0}, false, -10.0f, false), 0);
    clearPickedFacets(*mesh);
    // Along the plane of the facet: det is 0, no hit.
    const Vec3 along = {p0.x() - 5.0, p0.y() + 0.2, 0.0};
    EXPECT_EQ(pickFacet(*mesh, along, {1.0, 0.0, 0.0}, false, -10.0f, false), -1);
    // From behind with the front test: its normal points along the ray, not picked.
    const Vec3 behind = {p0.x() + 0.2, p0.y() + 0.2, -5.0};
    EXPECT_EQ(pickFacet(*mesh, behind, {0.0, 0.0, 1.0}, true, -10.0f, false), -1);
    EXPECT_EQ(pickFacet(*mesh, behind, {0.0, 0.0, 1.0}, false, -10.0f, false), 0);
}

TEST(Picking, TheFacetsAndVerticesOfAFineMeshArePickedAtEveryMeshSize)
{
    // A flat grid of 100 x 100 squares (a scan's density) at 0.01 to 10,000 units across.
    for (const double size : {0.01, 1.0, 10000.0}) {
        SCOPED_TRACE(testing::Message() << size << " units across");
        const int n = 100;
        std::ostringstream off;
        off.precision(17);
        off << "OFF\n" << (n + 1) * (n + 1) << " " << 2 * n * n << " 0\n";
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                off << size * i / n << " " << size * j / n << " 0\n";
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const int a = i * (n + 1) + j, b = a + n + 1;
                off << "3 " << a << " " << b << " " << b + 1 << "\n3 " << a << " " << b + 1 << " " << a + 1 << "\n";
            }
        qmtest::TempDir dir;
        qmtest::writeFile(dir.file("grid.off"), off.str());
        std::unique_ptr<Enriched_polyhedron> mesh;
        {
            qmtest::StdoutCapture out;
            mesh = meshtest::loadFile(dir.file("grid.off"));  // centred
        }
        ASSERT_TRUE(mesh);
        for (const double f : {-0.3, 0.0123, 0.41}) {
            const Vec3 above = {f * size, -f * size / 2, size};
            EXPECT_GE(pickFacet(*mesh, above, {0.0, 0.0, -1.0}, false, -10.0f, false), 0) << f;
            // A ray along the grid's plane meets no facet.
            EXPECT_EQ(pickFacet(*mesh, {-size, f * size, 0.0}, {1.0, 0.0, 0.0}, false, -10.0f, false), -1) << f;
        }
        // A box of half a grid step around vertex (37, 61) takes that vertex alone.
        const double step = size / n, x = -size / 2 + 37 * step, y = -size / 2 + 61 * step;
        const Vec3 corner = {x - step / 4, y - step / 4, size};
        PickTests all;
        all.front = false;
        pickVerticesInBox(*mesh, corner, {step / 2, 0.0, 0.0}, {0.0, step / 2, 0.0}, {0.0, 0.0, -3.0 * size}, all);
        EXPECT_EQ(mesh->m_pickedVertices, std::vector<int>{37 * (n + 1) + 61});
    }
}

TEST(Picking, AnEdgePickReportsTheFirstHalfedgeOfThePair)
{
    auto mesh = meshtest::loadFixture("triangle.off");
    ASSERT_TRUE(mesh);
    const auto& a = mesh->m_vertexHandles[0]->point();
    const auto& b = mesh->m_vertexHandles[1]->point();
    const Vec3 O = {(a.x() + b.x()) / 2, (a.y() + b.y()) / 2, 10.0};
    const int h = pickEdge(*mesh, O, {0.0, 0.0, -1.0}, 0.01f, false);
    ASSERT_GE(h, 0);
    const auto he = mesh->m_halfedgeHandles[h];
    EXPECT_LT(h, he->opposite()->index());
    EXPECT_EQ(mesh->m_pickedEdges, std::vector<int>{h});
}

TEST(Picking, PicksByIdAreRefusedOutOfRangeOrWhenAlreadyPicked)
{
    auto mesh = meshFromOff(kTwoOnOneLine);
    ASSERT_TRUE(mesh);
    struct Case {
        bool (*pick)(Enriched_polyhedron&, int);
        int id;
        bool accepted;
    } cases[] = {
        {pickVertexById, -1, false}, {pickVertexById, 4, false}, {pickVertexById, 3, true},
        {pickVertexById, 3, false},  {pickFacetById, 2, false},  {pickFacetById, 1, true},
        {pickEdgeById, 10, false},   {pickEdgeById, 9, true},    {pickEdgeById, 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pick(*mesh, c.id), c.accepted) << c.id;
    EXPECT_EQ(mesh->m_pickedVertices, std::vector<int>{3});
    EXPECT_EQ(mesh->m_pickedFacets, std::vector<int>{1});
    EXPECT_EQ(mesh->m_pickedEdges, std::vector<int>{9});
    clearPickedEdges(*mesh);
    EXPECT_FALSE(mesh->m_halfedgeHandles[9]->tag() & kPickedBit);
}

TEST(Picking, ARectanglePicksTheSameWhicheverWayItIsDragged)
{
    // A fan around the origin: corners at +-5 (inside the rectangle), tips at +-50 (outside).
    auto mesh = meshFromOff(
        "OFF\n6 4 0\n-5 -5 0\n5 -5 0\n5 5 0\n-5 5 0\n50 0 0\n-50 0 0\n"
        "3 0 1 2\n3 0 2 3\n3 1 4 2\n3 3 5 0\n");
    ASSERT_TRUE(mesh);
    CameraView cam = CameraView::create(nullptr, 200, 200, 1);
    const CameraMatrices m = pickMatrices(true, 200, 200, cam);
    const int drags[4][4] = {{90, 90, 110, 110}, {110, 110, 90, 90}, {110, 90, 90, 110}, {90, 110, 110, 90}};
    for (const auto& r : drags) {
        clearPickedVertices(*mesh);
        clearPickedFacets(*mesh);
        Vec3 A, e1, e2, e3;
        computePickBox(m, r[0], r[1], r[2], r[3], 200, A, e1, e2, e3);
        pickVerticesInBox(*mesh, A, e1, e2, e3, PickTests{});
        pickFacetsInBox(*mesh, A, e1, e2, e3, PickTests{});
        std::vector<int> v = mesh->m_pickedVertices;
        std::sort(v.begin(), v.end());
        EXPECT_EQ(v, (std::vector<int>{0, 1, 2, 3})) << r[0] << "," << r[1] << " to " << r[2] << "," << r[3];
        std::vector<int> f = mesh->m_pickedFacets;
        std::sort(f.begin(), f.end());
        EXPECT_EQ(f, (std::vector<int>{0, 1}));
    }
    // Unpicking with the same box empties the lists.
    Vec3 A, e1, e2, e3;
    computePickBox(m, 90, 90, 110, 110, 200, A, e1, e2, e3);
    unpickVerticesInBox(*mesh, A, e1, e2, e3, PickTests{});
    EXPECT_TRUE(mesh->m_pickedVertices.empty());
}

TEST(Picking, TheRayUnderAWindowPointAndMovingPickedVertices)
{
    CameraView cam = CameraView::create(nullptr, 200, 100, 1);
    cam.zoom = 2.0f;
    const CameraMatrices m = pickMatrices(true, 200, 100, cam);
    Vec3 O, d;
    computePickRay(m, 150, 25, 100, O, d);
    // 50 pixels right of and 25 above the centre, at zoom 2: model (25, 12.5).
    EXPECT_NEAR(O[0], 25.0, 1e-3);
    EXPECT_NEAR(O[1], 12.5, 1e-3);
    EXPECT_NEAR(d[0], 0.0, 1e-6);
    EXPECT_LT(d[2], 0.0);
    Vec3 w;
    ASSERT_TRUE(projectPoint(m, {25.0, 12.5, 0.0}, w));
    EXPECT_NEAR(w[0], 150.0, 1e-6);
    EXPECT_NEAR(w[1], 75.0, 1e-6);

    // Moving with the camera turned a quarter about y: screen x is model +z.
    auto mesh = meshFromOff(kTwoOnOneLine);
    ASSERT_TRUE(mesh);
    pickVertexById(*mesh, 2);
    cam.trackball->m_angle = 90.0;
    cam.trackball->m_axis = {0, 1, 0};
    cam.trackball->composeStep();
    Matrix3x3 M;
    cam.trackball->getRotation3x3(M);
    movePickedVertices(*mesh, 1.0, 0.0, M);
    const auto& p = mesh->m_vertexHandles[2]->point();
    EXPECT_NEAR(p.x(), 3.0, 1e-12);
    EXPECT_NEAR(p.z(), 1.0, 1e-12);
    // The moved point lands one unit to the right on the screen.
    Vec3 before, after;
    const CameraMatrices turned = pickMatrices(true, 200, 100, cam);
    projectPoint(turned, {3.0, 0.0, 0.0}, before);
    projectPoint(turned, {p.x(), p.y(), p.z()}, after);
    EXPECT_NEAR(after[0] - before[0], 2.0, 1e-9);  // zoom 2
    EXPECT_NEAR(after[1] - before[1], 0.0, 1e-9);
}

// ---- camera view and vertex projection files

TEST(CameraFiles, ACameraViewRoundTripsToSixDigitsInTheClassicForm)
{
    qmtest::CommaDecimalLocale comma;
    CameraView a = CameraView::create(nullptr, 100, 100, 1);
    a.translation[0] = 1.5f;
    a.translation[1] = -2.25f;
    a.zoom = 3.125f;
    a.trackball->m_angle = 33.0;
    a.trackball->m_axis = {1, 2, 3};
    a.trackball->composeStep();
    std::stringstream s;
    writeCameraView(s, a);
    const std::string text = s.str();
    EXPECT_EQ(text.substr(0, 17), "1.5\n-2.25\n0\n3.125");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);

    CameraView b = CameraView::create(nullptr, 100, 100, 1);
    std::string error;
    ASSERT_TRUE(readCameraView(s, b, error)) << error;
    EXPECT_FLOAT_EQ(b.translation[1], -2.25f);
    EXPECT_FLOAT_EQ(b.zoom, 3.125f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(b.trackball->m_matrix.a[i], a.trackball->m_matrix.a[i], 1e-5) << i;
}

TEST(CameraFiles, ACameraViewFileThatEndsEarlyOrHoldsAWordChangesNothing)
{
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"1\n2\n3\n4\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n", "line 20: the file ends before all 20 values"},
        {"1\n2\n3\n4\n1\n0\nzero\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n", "line 7: not a number: zero"},
        {"1\n2\n3\ninf\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n", "line 4: not a number: inf"},
        // Finite, but beyond what the view keeps (floats).
        {"1e300\n2\n3\n4\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n", "line 1: out of range: 1e300"},
        {"1\n2\n3\n-4e38\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n", "line 4: out of range: -4e38"},
    };
    for (const Case& c : cases) {
        CameraView cam = CameraView::create(nullptr, 100, 100, 1);
        std::istringstream in(c.text);
        std::string error;
        EXPECT_FALSE(readCameraView(in, cam, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(cam.translation[0], 0.0f);
        EXPECT_EQ(cam.zoom, 1.0f);
    }
}

TEST(CameraFiles, TheVertexProjectionHasOneLinePerVertexAndNormalsTurnedAsOpenGLTurnsThem)
{
    auto mesh = meshtest::loadFixture("tetrahedron.off");
    ASSERT_TRUE(mesh);
    // Unturned, a quarter turn about y (x goes to -z) and a turn about an oblique axis: a
    // transposed rotation would show in the last two.
    const struct {
        double angle;
        Vec3d axis;
    } turns[] = {{0.0, {0, 0, 0}}, {90.0, {0, 1, 0}}, {40.0, {1, 2, 3}}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.angle);
        CameraView cam = CameraView::create(nullptr, 200, 100, 1);
        cam.trackball->m_angle = turn.angle;
        cam.trackball->m_axis = turn.axis;
        cam.trackball->composeStep();
        double M[16];
        cam.trackball->getMatrix(M);  // what OpenGL multiplies onto the model-view
        if (turn.angle == 90.0) {
            EXPECT_NEAR(M[2], -1.0, 1e-12);  // x goes to -z
        }
        Matrix3x3 R;
        cam.trackball->getRotation3x3(R);
        const CameraMatrices m = pickMatrices(true, 200, 100, cam);
        std::ostringstream out;
        writeVertexProjection(out, *mesh, m, R);
        std::istringstream in(out.str());
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "Vertex Projection");
        std::getline(in, line);
        EXPECT_EQ(line, "4");
        int rows = 0;
        while (std::getline(in, line)) {
            std::istringstream row(line);
            double wx, wy, wz, nx, ny, nz;
            ASSERT_TRUE(row >> wx >> wy >> wz >> nx >> ny >> nz) << line;
            const auto v = mesh->m_vertexHandles[rows];
            const auto& p = v->point();
            const auto& n = v->normal();
            // The point turned by M lands at the window centre plus its x and y (zoom 1); the
            // file holds six significant digits.
            EXPECT_NEAR(wx, 100.0 + M[0] * p.x() + M[4] * p.y() + M[8] * p.z(), 1e-3);
            EXPECT_NEAR(wy, 50.0 + M[1] * p.x() + M[5] * p.y() + M[9] * p.z(), 1e-3);
            EXPECT_NEAR(nx, M[0] * n.x() + M[4] * n.y() + M[8] * n.z(), 1e-5);
            EXPECT_NEAR(ny, M[1] * n.x() + M[5] * n.y() + M[9] * n.z(), 1e-5);
            EXPECT_NEAR(nz, M[2] * n.x() + M[6] * n.y() + M[10] * n.z(), 1e-5);
            EXPECT_EQ(line.front(), ' ');
            ++rows;
        }
        EXPECT_EQ(rows, 4);
    }
}
