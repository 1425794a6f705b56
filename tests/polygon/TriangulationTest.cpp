// Triangulation of polygon regions: the input built from the polygons, the invariants of the
// result (area, area bound, Euler characteristic, no point on a segment when constrained), the
// flat and the extruded OBJ files and the kept triangulation's lifecycle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/testing/Fakes.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "polygon/Triangulation.h"
#include "ExactTestUtil.h"
#include "tests/common/TestUtil.h"

namespace {

using Pts = std::vector<Point2D>;

class TriangulationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetPolygonGlobals();
        resetTriangulationState();
    }
    void TearDown() override
    {
        resetTriangulationState();
        resetPolygonGlobals();
    }
    // Triangulates and returns what went to stderr.
    std::string run(const std::vector<CPolygon*>& list, double maxArea, bool constrained, bool* ok = nullptr)
    {
        qmtest::StderrCapture err;
        bool result = triangulateRegions(list, maxArea, constrained);
        if (ok)
            *ok = result;
        return err.take();
    }
    platform::testing::RecordingMessageSink sink;
};

std::unique_ptr<CPolygon> poly(const Pts& pts, bool closed = true)
{
    auto p = std::make_unique<CPolygon>();
    for (const Point2D& v : pts)
        p->addVertex(v.x, v.y);
    if (closed)
        p->setClosed();
    return p;
}

Pts rect(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

Pts reversed(Pts p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

void addHole(CPolygon& p, const Pts& pts)
{
    p.m_holes.push_back(PolygonPtr(poly(pts).release()));
}

Point2D outPoint(int i)
{
    return Point2D(g_triangleOut.pointlist[2 * i], g_triangleOut.pointlist[2 * i + 1]);
}

double signedArea(int t)
{
    Point2D a = outPoint(g_triangleOut.trianglelist[3 * t]), b = outPoint(g_triangleOut.trianglelist[3 * t + 1]),
            c = outPoint(g_triangleOut.trianglelist[3 * t + 2]);
    return 0.5 * ((b - a).cross(c - a));
}

double distanceToSegment(const Point2D& p, const Point2D& a, const Point2D& b)
{
    Point2D d = b - a;
    double t = d.squaredLength() > 0 ? (p - a).dot(d) / d.squaredLength() : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return (p - (a + d * t)).length();
}

struct Mesh {
    std::string header;
    std::vector<std::array<double, 3>> v;
    std::vector<std::array<int, 3>> f;
};

Mesh readObj(const std::string& path)
{
    Mesh m;
    std::istringstream in(qmtest::readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "#")
            m.header = line;
        else if (tag == "v") {
            std::array<double, 3> p{};
            ls >> p[0] >> p[1] >> p[2];
            m.v.push_back(p);
        } else if (tag == "f") {
            std::array<int, 3> t{};
            ls >> t[0] >> t[1] >> t[2];
            m.f.push_back(t);
        }
    }
    return m;
}

// ---- The input record -----------------------------------------------------------------------

TEST_F(TriangulationTest, OpenPolylineBeforeSquareNumbersTheSquareFromThree)
{
    auto line = poly({{2, 2}, {5, 5}, {8, 2}}, false);
    auto square = poly(rect(0, 0, 10, 10));
    run({line.get(), square.get()}, 1000, true);
    EXPECT_EQ(g_triangleIn.numberofpoints, 7);
    EXPECT_EQ(g_triangleIn.numberofsegments, 6);
    EXPECT_EQ(g_triangleIn.segmentlist, (std::vector<int>{0, 1, 1, 2, 3, 4, 4, 5, 5, 6, 6, 3}));
    EXPECT_EQ(g_triangleIn.pointlist[1], -2.0);  // y negated
    EXPECT_EQ(g_triangleIn.numberofholes, 0);
    // The polyline's segments are edges of the result: the square is cut in two pieces.
    double area = 0;
    for (int t = 0; t < g_triangleOut.numberoftriangles; ++t)
        area += signedArea(t);
    EXPECT_NEAR(area, 100.0, 1e-9);
    EXPECT_EQ(g_triangleOut.numberofpoints, 7);
}

TEST_F(TriangulationTest, SwitchStringAndLog)
{
    EXPECT_EQ(triangulationSwitches(100, true), "QpzYYa100.000000000");
    EXPECT_EQ(triangulationSwitches(0.5, false), "Qpza0.500000000");
    auto square = poly(rect(0, 0, 10, 10));
    EXPECT_EQ(run({square.get()}, 100, true), "#constrained DT[QpzYYa100.000000000],");
    EXPECT_EQ(run({square.get()}, 2.5, false), "#conforming constrained DT[Qpza2.500000000],");
}

TEST_F(TriangulationTest, RefusedInputKeepsNothing)
{
    auto line = poly({{0, 0}, {5, 5}}, false);
    auto square = poly(rect(0, 0, 10, 10));
    bool ok = true;
    EXPECT_EQ(run({line.get()}, 10, true, &ok), "no closed region to do DT!\n");
    EXPECT_FALSE(ok);
    EXPECT_EQ(g_triangleOut.numberofpoints, 0);
    EXPECT_TRUE(sink.messages.empty());

    // A non-positive or missing area bound would refine forever.
    for (double area : {0.0, -1.0, std::nan("")}) {
        sink.messages.clear();
        run({square.get()}, area, true, &ok);
        EXPECT_FALSE(ok);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text,
                  "triangulateRegions() has quit. The maximum triangle area must be a positive number.");
    }
    // An area bound far too small for the region is refused before any work, with the count of
    // triangles it would take, also where that count is beyond a whole number or infinite.
    auto huge = poly(rect(-1e300, -1e300, 1e300, 1e300));
    const struct {
        CPolygon* region;
        double area;
        const char* count;
    } tooSmall[] = {{square.get(), 1e-6, "100000000"},
                    {square.get(), 1e-30, "1.0e+32"},
                    {huge.get(), 1.0, "more than 1e308"}};
    for (const auto& c : tooSmall) {
        sink.messages.clear();
        run({c.region}, c.area, true, &ok);
        EXPECT_FALSE(ok);
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_NE(sink.messages[0].text.find(std::string("the maximum triangle area is too small for the region: about ") +
                                             c.count + " triangles would be needed"),
                  std::string::npos)
            << sink.messages[0].text;
        EXPECT_EQ(g_triangleOut.numberofpoints, 0);
    }
    // Empty closed polygons and a degenerate two-vertex ring do not break the input.
    auto empty = poly({});
    auto two = poly({{1, 1}, {2, 2}});
    run({empty.get(), two.get(), square.get()}, 1000, true, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(g_triangleIn.numberofsegments, 2 + 4);
}

// ---- Invariants ------------------------------------------------------------------------------

struct Region {
    const char* name;
    std::function<std::vector<std::unique_ptr<CPolygon>>()> make;
    double area;
    int holes;  // Euler characteristic of a connected region: 1 - holes
};

std::vector<Region> regions()
{
    return {
        {"square",
         [] {
             std::vector<std::unique_ptr<CPolygon>> v;
             v.push_back(poly(rect(0, 0, 10, 10)));
             return v;
         },
         100.0, 0},
        {"square with hole",
         [] {
             std::vector<std::unique_ptr<CPolygon>> v;
             v.push_back(poly(rect(0, 0, 10, 10)));
             addHole(*v[0], reversed(rect(3, 3, 4, 4)));
             return v;
         },
         84.0, 1},
        {"L shape, clockwise",
         [] {
             std::vector<std::unique_ptr<CPolygon>> v;
             v.push_back(poly(reversed({{0, 0}, {8, 0}, {8, 3}, {3, 3}, {3, 8}, {0, 8}})));
             return v;
         },
         39.0, 0},
        {"two holes and an inner polyline",
         [] {
             std::vector<std::unique_ptr<CPolygon>> v;
             v.push_back(poly({{0, 0}, {12, 0}, {12, 6}, {0, 6}}));
             addHole(*v[0], reversed(rect(1, 1, 3, 3)));
             addHole(*v[0], reversed({{8, 1}, {11, 1}, {9.5, 4}}));
             v.push_back(poly({{5, 1}, {6, 5}, {7, 2}}, false));
             return v;
         },
         72.0 - 9.0 - 4.5, 2},
    };
}

TEST_F(TriangulationTest, InvariantsOfTheResult)
{
    for (const Region& region : regions()) {
        for (double maxArea : {1000.0, 3.7, 0.6}) {
            for (bool constrained : {true, false}) {
                SCOPED_TRACE(std::string(region.name) + " area " + std::to_string(maxArea) +
                             (constrained ? " constrained" : " conforming"));
                auto owned = region.make();
                std::vector<CPolygon*> list;
                for (auto& p : owned)
                    list.push_back(p.get());
                bool ok = false;
                run(list, maxArea, constrained, &ok);
                ASSERT_TRUE(ok);
                const TriangulateIO& out = g_triangleOut;

                // Input points first and in order.
                ASSERT_GE(out.numberofpoints, g_triangleIn.numberofpoints);
                for (int i = 0; i < 2 * g_triangleIn.numberofpoints; ++i)
                    ASSERT_EQ(out.pointlist[i], g_triangleIn.pointlist[i]);

                double area = 0;
                std::set<int> used;
                std::map<std::pair<int, int>, int> edges;
                for (int t = 0; t < out.numberoftriangles; ++t) {
                    double a = signedArea(t);
                    EXPECT_GT(a, 0.0) << "triangle " << t << " is not counterclockwise";
                    EXPECT_LE(a, maxArea * (1 + 1e-9)) << "triangle " << t;
                    area += a;
                    for (int k = 0; k < 3; ++k) {
                        int u = out.trianglelist[3 * t + k], w = out.trianglelist[3 * t + (k + 1) % 3];
                        used.insert(u);
                        ++edges[{std::min(u, w), std::max(u, w)}];
                    }
                }
                EXPECT_NEAR(area, region.area, 1e-9 * region.area);
                long long euler =
                    static_cast<long long>(used.size()) - static_cast<long long>(edges.size()) + out.numberoftriangles;
                EXPECT_EQ(euler, 1 - region.holes);
                for (const auto& e : edges)
                    EXPECT_LE(e.second, 2);

                // Constrained: every added point keeps off every segment.
                if (constrained) {
                    const TriangulateIO& in = g_triangleIn;
                    for (int i = in.numberofpoints; i < out.numberofpoints; ++i) {
                        Point2D p = outPoint(i);
                        for (int s = 0; s < in.numberofsegments; ++s) {
                            Point2D a(in.pointlist[2 * in.segmentlist[2 * s]],
                                      in.pointlist[2 * in.segmentlist[2 * s] + 1]);
                            Point2D b(in.pointlist[2 * in.segmentlist[2 * s + 1]],
                                      in.pointlist[2 * in.segmentlist[2 * s + 1] + 1]);
                            ASSERT_GT(distanceToSegment(p, a, b), 1e-9) << "point " << i << " on segment " << s;
                        }
                    }
                    // ...and every segment is an edge of the result.
                    for (int s = 0; s < in.numberofsegments; ++s) {
                        int a = in.segmentlist[2 * s], b = in.segmentlist[2 * s + 1];
                        EXPECT_EQ(edges.count({std::min(a, b), std::max(a, b)}), 1u) << "segment " << s;
                    }
                }
            }
        }
    }
}

TEST_F(TriangulationTest, RefinementThatStopsShortSaysSoOnTheConsole)
{
    // Each round splits every too-large triangle in three: one round cannot bring a 10 x 10
    // square down to triangles of area 1 (the constrained mode refines by rounds alone).
    auto sq = poly(rect(0, 0, 10, 10));
    g_triangleRefineRounds = 1;
    {
        qmtest::StdoutCapture out;
        bool ok = false;
        run({sq.get()}, 1.0, true, &ok);
        EXPECT_TRUE(ok);  // the triangulation is kept, only coarser than asked
        const std::string text = out.take();
        EXPECT_EQ(text.rfind("triangulation: the area refinement stopped after 1 rounds; ", 0), 0u) << text;
        EXPECT_NE(text.find("triangles remain larger than the maximum area 1.\n"), std::string::npos) << text;
    }
    // With the rounds it needs, nothing is said.
    g_triangleRefineRounds = 200;
    qmtest::StdoutCapture out;
    run({sq.get()}, 1.0, true);
    EXPECT_EQ(out.take().find("area refinement"), std::string::npos);
}

TEST_F(TriangulationTest, IslandInsideAHoleIsTriangulated)
{
    // The hole's marker must fall outside the island, which is a region of its own.
    auto outer = poly(rect(0, 0, 20, 20));
    addHole(*outer, reversed(rect(5, 5, 10, 10)));
    auto island = poly(rect(8, 8, 4, 4));
    bool ok = false;
    run({outer.get(), island.get()}, 1000, true, &ok);
    ASSERT_TRUE(ok);
    double area = 0;
    for (int t = 0; t < g_triangleOut.numberoftriangles; ++t)
        area += signedArea(t);
    EXPECT_NEAR(area, 400.0 - 100.0 + 16.0, 1e-9);
}

TEST_F(TriangulationTest, HoleWithoutFreeInteriorGetsNoMarker)
{
    // A hole without area, or one wholly taken by an island, has no point for its marker; a
    // stand-in point on its segments or inside the island would remove the region around it.
    struct Case {
        const char* name;
        Pts hole;
        Pts island;  // empty: none
        double area;
    };
    const Case cases[] = {
        {"flat hole", {{2, 2}, {4, 4}, {6, 6}}, {}, 400.0},
        {"hole filled by an island", reversed(rect(5, 5, 5, 5)), rect(5, 5, 5, 5), 400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetTriangulationState();
        auto outer = poly(rect(0, 0, 20, 20));
        addHole(*outer, c.hole);
        std::vector<CPolygon*> list{outer.get()};
        auto island = poly(c.island);
        if (!c.island.empty())
            list.push_back(island.get());
        bool ok = false;
        {
            qmtest::StdoutCapture out;
            run(list, 1000, true, &ok);
            EXPECT_EQ(out.take(),
                      "triangulation: hole 1 of polygon 1 has no inside free of the outlines within it: nothing is "
                      "cut out for it.\n");
        }
        ASSERT_TRUE(ok);
        double area = 0;
        for (int t = 0; t < g_triangleOut.numberoftriangles; ++t)
            area += signedArea(t);
        EXPECT_NEAR(area, c.area, 1e-9);
    }
}

TEST_F(TriangulationTest, DegenerateInputIsTriangulatedWithoutCrashing)
{
    // A repeated vertex stays in the point list (unused, but its place is a corner), a bow tie
    // gets its crossing point; a flat ring gives no triangle, so its points lie in none: it is
    // refused and nothing is kept.
    struct Case {
        const char* name;
        Pts pts;
        double area;
        int extraPoints;
        const char* refusal;  // null: kept
    };
    const Case cases[] = {
        {"repeated vertex", {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}}, 16.0, 0, nullptr},
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 2.0, 1, nullptr},
        {"flat", {{0, 0}, {1, 0}, {2, 0}}, 0.0, 0,
         "triangulateRegions() has quit. The triangulation is wrong: 3 of the 3 points of the closed outlines and "
         "their holes lie in no triangle, the first at (0, 0). Nothing is written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.messages.clear();
        auto p = poly(c.pts);
        bool ok = false;
        run({p.get()}, 1000, true, &ok);
        qmtest::TempDir dir;
        qmtest::StderrCapture err;
        if (c.refusal) {
            EXPECT_FALSE(ok);
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].title, "WARNING");
            EXPECT_EQ(sink.messages[0].text, c.refusal);
            EXPECT_EQ(g_triangleOut.numberofpoints, 0);
            EXPECT_EQ(g_triangleIn.numberofpoints, 0);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(g_triangleOut.numberofpoints, static_cast<int>(c.pts.size()) + c.extraPoints);
        double area = 0;
        for (int t = 0; t < g_triangleOut.numberoftriangles; ++t)
            area += signedArea(t);
        EXPECT_NEAR(area, c.area, 1e-9);
        EXPECT_TRUE(saveCookieObj(dir.file("d.obj"), 1.0f));
    }
}

// ---- Files -----------------------------------------------------------------------------------

TEST_F(TriangulationTest, SquareObjFile)
{
    qmtest::TempDir dir;
    auto square = poly(rect(0, 0, 10, 10));
    run({square.get()}, 100, true);
    std::string path = dir.file("square.obj");
    qmtest::StderrCapture err;
    EXPECT_TRUE(saveTriangulationObjPath(path));
    EXPECT_EQ(err.take(), "saved into: " + path + "\n");
    std::string text = qmtest::readFile(path);
    EXPECT_EQ(text.substr(0, text.find("f ")),
              "# vertices: 4  triangles: 2\n"
              "v 0.000000 -0.000000 0.0\n"
              "v 10.000000 -0.000000 0.0\n"
              "v 10.000000 -10.000000 0.0\n"
              "v 0.000000 -10.000000 0.0\n");
    Mesh m = readObj(path);
    EXPECT_EQ(m.f.size(), 2u);
    // The kept triangulation is released by the save.
    EXPECT_EQ(g_triangleOut.numberofpoints, 0);
}

TEST_F(TriangulationTest, HeaderCountsMatchTheWrittenLines)
{
    qmtest::TempDir dir;
    for (bool cookie : {false, true}) {
        auto p = poly({{0, 0}, {9, 0}, {9, 7}, {4, 3}, {0, 7}});
        addHole(*p, reversed(rect(1, 1, 2, 2)));
        run({p.get()}, 0.8, false);
        int n = g_triangleOut.numberofpoints, t = g_triangleOut.numberoftriangles;
        std::vector<Point2D> pts;
        for (int i = 0; i < n; ++i)
            pts.push_back(outPoint(i));
        std::string path = dir.file(cookie ? "c.obj" : "f.obj");
        qmtest::StderrCapture err;
        ASSERT_TRUE(cookie ? saveCookieObj(path, 3.0f) : saveTriangulationObj(path));
        Mesh m = readObj(path);
        int vCount = 0, fCount = 0;
        ASSERT_EQ(std::sscanf(m.header.c_str(), "# vertices: %d  triangles: %d", &vCount, &fCount), 2);
        EXPECT_EQ(vCount, static_cast<int>(m.v.size()));
        EXPECT_EQ(fCount, static_cast<int>(m.f.size()));
        EXPECT_EQ(vCount, cookie ? 2 * n : n);
        // The first input vertex is (0, 0); the third (9, 7) is written as (9, -7).
        EXPECT_DOUBLE_EQ(m.v[2][0], 9.0);
        EXPECT_DOUBLE_EQ(m.v[2][1], -7.0);
        EXPECT_DOUBLE_EQ(m.v[2][2], cookie ? 1.5 : 0.0);
        if (cookie) {
            EXPECT_DOUBLE_EQ(m.v[n + 2][2], -1.5);
        } else {
            EXPECT_EQ(fCount, t);
        }
    }
}

TEST_F(TriangulationTest, SecondSaveWarnsAndWritesNothing)
{
    qmtest::TempDir dir;
    auto square = poly(rect(0, 0, 10, 10));
    run({square.get()}, 100, true);
    {
        qmtest::StderrCapture err;
        ASSERT_TRUE(saveTriangulationObj(dir.file("a.obj")));
    }
    for (int cookie = 0; cookie < 2; ++cookie) {
        sink.messages.clear();
        qmtest::StderrCapture err;
        std::string path = dir.file(cookie ? "c.obj" : "b.obj");
        EXPECT_FALSE(cookie ? saveCookieObj(path, 1.0f) : saveTriangulationObj(path));
        EXPECT_EQ(err.take(), "");
        EXPECT_FALSE(std::ifstream(path).good());
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text,
                  std::string(cookie ? "saveCookieObj()" : "saveTriangulationObj()") +
                      ": there is no triangulation to save. Triangulate first; a triangulation is saved only once.");
    }
}

TEST_F(TriangulationTest, FailedOpenKeepsTheTriangulation)
{
    qmtest::TempDir dir;
    auto square = poly(rect(0, 0, 10, 10));
    run({square.get()}, 100, true);
    {
        qmtest::StderrCapture err;
        EXPECT_FALSE(saveTriangulationObj(dir.file("missing/folder/a.obj")));
        EXPECT_EQ(err.take(), "open file failure!\n");
    }
    EXPECT_EQ(g_triangleOut.numberofpoints, 4);
    qmtest::StderrCapture err;
    EXPECT_TRUE(saveTriangulationObj(dir.file("a.obj")));
}

TEST_F(TriangulationTest, CookieOfOneTriangle)
{
    qmtest::TempDir dir;
    auto tri = poly({{0, 0}, {4, 0}, {0, 3}});
    run({tri.get()}, 1000, true);
    std::string path = dir.file("cookie.obj");
    qmtest::StderrCapture err;
    ASSERT_TRUE(saveCookieObjPath(path, 2.0f));
    EXPECT_EQ(qmtest::readFile(path),
              "# vertices: 6  triangles: 8\n"
              "v 0.000000 -0.000000 1.000000\n"
              "v 4.000000 -0.000000 1.000000\n"
              "v 0.000000 -3.000000 1.000000\n"
              "v 0.000000 -0.000000 -1.000000\n"
              "v 4.000000 -0.000000 -1.000000\n"
              "v 0.000000 -3.000000 -1.000000\n"
              "f 3 2 1\n"
              "f 6 4 5\n"
              "f 2 3 5\n"
              "f 3 6 5\n"
              "f 1 2 4\n"
              "f 2 5 4\n"
              "f 3 1 6\n"
              "f 1 4 6\n");
}

// Every edge of a closed, consistently oriented surface is used once in each direction; the
// volume it encloses is positive.
void expectWatertight(const Mesh& m, double expectedVolume)
{
    std::map<std::pair<int, int>, int> directed;
    std::set<int> used;
    double volume = 0;
    for (const auto& f : m.f) {
        for (int k = 0; k < 3; ++k) {
            ++directed[{f[k], f[(k + 1) % 3]}];
            used.insert(f[k]);
        }
        const auto &a = m.v[f[0] - 1], &b = m.v[f[1] - 1], &c = m.v[f[2] - 1];
        volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0])) /
                  6.0;
    }
    for (const auto& e : directed) {
        EXPECT_EQ(e.second, 1) << e.first.first << "-" << e.first.second;
        EXPECT_EQ(directed.count({e.first.second, e.first.first}), 1u) << e.first.first << "-" << e.first.second;
    }
    EXPECT_NEAR(volume, expectedVolume, 1e-6 * expectedVolume);
}

TEST_F(TriangulationTest, CookieIsWatertightWhenSegmentsAreSplit)
{
    // Conforming refinement puts points on the outline; the walls follow the split boundary
    // and face outwards whatever the rings' orientation (here: clockwise outline, clockwise hole).
    qmtest::TempDir dir;
    for (bool constrained : {false, true}) {
        auto p = poly(reversed({{0, 0}, {10, 0}, {10, 1}, {0, 1}}));
        addHole(*p, reversed(rect(4, 0.25, 2, 0.5)));
        run({p.get()}, 0.05, constrained);
        if (!constrained) {
            EXPECT_GT(boundaryEdges(g_triangleOut.trianglelist).size() / 2, 8u);
        }
        std::string path = dir.file("slab.obj");
        qmtest::StderrCapture err;
        ASSERT_TRUE(saveCookieObj(path, 0.5f));
        expectWatertight(readObj(path), (10.0 - 1.0) * 0.5);
    }
}

}  // namespace

namespace {

TEST_F(TriangulationTest, OnePolygonTriangulatesWithItsHoleAlone)
{
    auto square = poly(rect(0, 0, 10, 10));
    auto hole = poly({{4, 4}, {4, 6}, {6, 6}, {6, 4}});
    square->m_holes.push_back(PolygonPtr(hole.release()));
    qmtest::StderrCapture err;
    ASSERT_TRUE(square->triangulate(100, true));
    err.take();
    // Only the square and its hole: eight input points, and the hole stays empty.
    EXPECT_EQ(g_triangleOut.numberofpoints, 8);
    double area = 0;
    for (int t = 0; t < g_triangleOut.numberoftriangles; ++t) {
        const int* c = &g_triangleOut.trianglelist[static_cast<size_t>(3 * t)];
        auto P = [&](int i) { return Point2D(g_triangleOut.pointlist[2 * c[i]], g_triangleOut.pointlist[2 * c[i] + 1]); };
        Point2D a = P(0), b = P(1), d = P(2);
        area += 0.5 * std::fabs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
    }
    EXPECT_NEAR(area, 96.0, 1e-9);
}

}  // namespace

// ---- Rings of regions along a closed curve ---------------------------------------------------

namespace {

// The pieces the curve output hands to the triangulation for a ring of `count` regions: the
// inner circle (clockwise) holding the square holes of side 30, one per region, and the outer
// circle. Each hole has eight vertices, three on each side: its corners and the middles of its
// sides, turned to face the centre, so that three vertices of a side are collinear only up to
// rounding.
struct RingOfRegions {
    std::vector<std::unique_ptr<CPolygon>> pieces;
    double area = 0.0;  // the outer circle less the holes
};

RingOfRegions ringOfRegions(int count)
{
    RingOfRegions ring;
    const double middle = 60.0 * count / (2.0 * M_PI);
    auto circle = [](double radius, int n, bool clockwise) {
        Pts pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * M_PI * i / n * (clockwise ? -1.0 : 1.0);
            pts.emplace_back(radius * std::cos(a), radius * std::sin(a));
        }
        return pts;
    };
    ring.pieces.push_back(poly(circle(middle - 30.0, 2 * count, true)));
    ring.pieces.push_back(poly(circle(middle + 30.0, 2 * count, false)));
    ring.area = std::fabs(exacttest::signedArea(*ring.pieces[1]));
    for (int k = 0; k < count; ++k) {
        const double a = 2.0 * M_PI * (k + 0.3) / count;
        const Point2D centre(middle * std::cos(a), middle * std::sin(a));
        const Point2D u(std::cos(a), std::sin(a)), v(-std::sin(a), std::cos(a));
        Pts hole;
        for (const auto& [s, t] : std::vector<std::pair<double, double>>{
                 {-15, 0}, {-15, 15}, {0, 15}, {15, 15}, {15, 0}, {15, -15}, {0, -15}, {-15, -15}})
            hole.push_back(centre + u * s + v * t);
        addHole(*ring.pieces[0], hole);
        ring.area -= std::fabs(exacttest::signedArea(*ring.pieces[0]->m_holes.back()));
    }
    return ring;
}

// The states of the interior-point generator a table runs through: a few hundred, spread by a
// generator of their own.
std::vector<std::uint32_t> generatorStates(int count)
{
    std::vector<std::uint32_t> states{1u};
    std::uint32_t x = 12345u;
    while (static_cast<int>(states.size()) < count) {
        x = x * 1103515245u + 12345u;
        states.push_back(x);
    }
    return states;
}

// What is wrong with the kept triangulation of `pieces` (empty when nothing): a point of a
// closed outline or hole that no triangle uses, or a covered area other than `area`.
std::string coverageFault(const std::vector<std::unique_ptr<CPolygon>>& pieces, double area)
{
    std::set<std::pair<double, double>> corners;
    double covered = 0.0;
    for (int t = 0; t < g_triangleOut.numberoftriangles; ++t) {
        covered += signedArea(t);
        for (int k = 0; k < 3; ++k) {
            const Point2D p = outPoint(g_triangleOut.trianglelist[3 * t + k]);
            corners.emplace(p.x, -p.y);
        }
    }
    std::ostringstream fault;
    for (const auto& piece : pieces) {
        std::vector<const CPolygon*> rings{piece.get()};
        for (const PolygonPtr& h : piece->m_holes)
            rings.push_back(h.get());
        for (const CPolygon* r : rings)
            for (const Point2D* p : r->m_pts)
                if (!corners.count({p->x, p->y}))
                    fault << "(" << p->x << ", " << p->y << ") is in no triangle; ";
    }
    if (std::fabs(covered - area) > 1e-9 * area)
        fault << "the triangles cover " << covered << " of " << area;
    return fault.str();
}

}  // namespace

TEST_F(TriangulationTest, EveryHoleOfARingOfRegionsIsCutOutWhateverTheGeneratorState)
{
    // Refining splits the sides of the holes: a hole's marker must keep clear of the new pieces,
    // or the flood from it runs into the walls and takes them away with their points. The
    // constrained mode splits no side: a tenth of the states serve it.
    const std::vector<std::uint32_t> states = generatorStates(300);
    for (int count : {8, 10, 12}) {
        RingOfRegions ring = ringOfRegions(count);
        std::vector<CPolygon*> list;
        for (auto& p : ring.pieces)
            list.push_back(p.get());
        for (bool constrained : {false, true}) {
            int faults = 0;
            for (size_t s = 0; s < states.size(); s += constrained ? 10 : 1) {
                SCOPED_TRACE(std::to_string(count) + " regions, state " + std::to_string(states[s]) +
                             (constrained ? ", constrained" : ", conforming"));
                g_interiorPointRandomState = states[s];
                bool ok = false;
                run(list, 100.0, constrained, &ok);
                ASSERT_TRUE(ok);
                const std::string fault = coverageFault(ring.pieces, ring.area);
                EXPECT_EQ(fault, "");
                // Each hole got its marker, clear of every side by more than a unit.
                EXPECT_EQ(g_triangleOut.numberofholes, count);
                double clearance = 1e300;
                for (int m = 0; m < g_triangleOut.numberofholes; ++m) {
                    const Point2D marker(g_triangleOut.holelist[2 * m], -g_triangleOut.holelist[2 * m + 1]);
                    for (const PolygonPtr& h : ring.pieces[0]->m_holes)
                        for (int i = 0; i < h->getVertexNum(); ++i)
                            clearance = std::min(clearance, distanceToSegment(marker, *h->m_pts[i],
                                                                              *h->m_pts[(i + 1) % h->getVertexNum()]));
                }
                EXPECT_GT(clearance, 1.0);
                if (!fault.empty() && ++faults > 3)
                    FAIL() << "more faults left out";
            }
        }
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(TriangulationTest, ATriangulationThatMissesPartOfTheRegionsIsRefused)
{
    // A hole outside its outline: its points lie in no triangle. A loop of an open polyline in a
    // hole: the flood from the hole's side stops at it, the loop's inside stays, though the
    // regions (the outline less the hole) have none of it. Neither is kept, and the box says why.
    auto outer = poly(rect(0, 0, 20, 20));
    addHole(*outer, reversed(rect(30, 5, 10, 10)));
    auto square = poly(rect(0, 0, 20, 20));
    addHole(*square, reversed(rect(5, 5, 10, 10)));
    auto loop = poly({{8, 8}, {12, 8}, {12, 12}, {8, 12}, {8, 8}}, false);
    const struct {
        std::vector<CPolygon*> list;
        const char* text;
    } cases[] = {
        {{outer.get()},
         "triangulateRegions() has quit. The triangulation is wrong: 4 of the 8 points of the closed outlines and "
         "their holes lie in no triangle, the first at (30, 15). Nothing is written."},
        {{square.get(), loop.get()},
         "triangulateRegions() has quit. The triangulation is wrong: its triangles cover an area of 316, the regions "
         "an area of 300. Nothing is written."},
    };
    for (const auto& c : cases) {
        for (bool constrained : {true, false}) {
            SCOPED_TRACE(c.text);
            sink.messages.clear();
            bool ok = true;
            run(c.list, 5.0, constrained, &ok);
            EXPECT_FALSE(ok);
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].title, "WARNING");
            EXPECT_EQ(sink.messages[0].text, c.text);
            EXPECT_EQ(g_triangleOut.numberofpoints, 0);
            // Nothing to save.
            qmtest::TempDir dir;
            qmtest::StderrCapture err;
            EXPECT_FALSE(saveCookieObj(dir.file("c.obj"), 1.0f));
            EXPECT_FALSE(std::ifstream(dir.file("c.obj")).good());
        }
    }
}

TEST_F(TriangulationTest, OutlinesThatOverlapOrNestAreCheckedAgainstTheirUnion)
{
    // Separate outlines one inside another, or overlapping, cover their union; a hole inside an
    // outline that contains it is cut out of both, one that an island crosses keeps the island.
    struct Case {
        const char* name;
        std::function<std::vector<std::unique_ptr<CPolygon>>()> make;
        double area;
    };
    const Case cases[] = {
        {"nested",
         [] {
             std::vector<std::unique_ptr<CPolygon>> v;
             v.push_back(poly(rect(0, 0, 20, 20)));
             v.push_back(poly(rect(5, 5, 10, 10)));
             return v;
         },
         400.0},
        {"overlapping",
         [] {
             std::vector<std::unique_ptr<CPolygon>> v;
             v.push_back(poly(rect(0, 0, 20, 20)));
             v.push_back(poly(rect(10, 10, 20, 20)));
             return v;
         },
         700.0},
        {"hole within a nested outline",
         [] {
             std::vector<std::unique_ptr<CPolygon>> v;
             v.push_back(poly(rect(0, 0, 20, 20)));
             addHole(*v[0], reversed(rect(8, 8, 4, 4)));
             v.push_back(poly(rect(5, 5, 10, 10)));
             return v;
         },
         384.0},
        {"island across a hole's side",
         [] {
             std::vector<std::unique_ptr<CPolygon>> v;
             v.push_back(poly(rect(0, 0, 20, 20)));
             addHole(*v[0], reversed(rect(5, 5, 10, 10)));
             v.push_back(poly(rect(12, 8, 6, 4)));
             return v;
         },
         400.0 - 100.0 + 24.0 - 12.0},
    };
    for (const Case& c : cases) {
        for (bool constrained : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (constrained ? " constrained" : " conforming"));
            sink.messages.clear();
            auto owned = c.make();
            std::vector<CPolygon*> list;
            for (auto& p : owned)
                list.push_back(p.get());
            bool ok = false;
            run(list, 2.0, constrained, &ok);
            ASSERT_TRUE(ok) << (sink.messages.empty() ? "" : sink.messages[0].text);
            double area = 0;
            for (int t = 0; t < g_triangleOut.numberoftriangles; ++t)
                area += signedArea(t);
            EXPECT_NEAR(area, c.area, 1e-9 * c.area);
            EXPECT_TRUE(sink.messages.empty());
        }
    }
}
