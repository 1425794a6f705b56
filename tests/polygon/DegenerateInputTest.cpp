// Every polygon operation on shapes with no length: no vertex, one vertex, coinciding vertices,
// open and closed. None may crash, read outside its arrays or produce non-finite vertices.
#include <cmath>

#include "PolygonTestUtil.h"
#include "platform/gdi/Gdi.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

using polytest::makePoly;
using DegenerateTest = polytest::PolygonTest;

namespace {

// One row of the shape table: the label SCOPED_TRACE attaches to failures, the vertex coordinates
// and whether the shape is built as a ring.
struct Shape {
    const char* name;
    polytest::Coords pts;
    bool closed;
};

// Eight shapes, each vertex list tried open and closed; every non-empty shape has all its vertices
// at (3, 4), the same point the hit tests below probe, so those tests land exactly on the
// degenerate geometry.
const Shape kShapes[] = {
    {"empty open", {}, false},
    {"empty closed", {}, true},
    {"one vertex open", {{3, 4}}, false},
    {"one vertex closed", {{3, 4}}, true},
    {"two equal vertices open", {{3, 4}, {3, 4}}, false},
    {"two equal vertices closed", {{3, 4}, {3, 4}}, true},
    {"four equal vertices open", {{3, 4}, {3, 4}, {3, 4}, {3, 4}}, false},
    {"four equal vertices closed", {{3, 4}, {3, 4}, {3, 4}, {3, 4}}, true},
};

// The closed flag is set and all vertices are pushed before update(true) is called once, so the
// update sees the finished vertex list.
std::unique_ptr<CPolygon> build(const Shape& s)
{
    auto p = std::make_unique<CPolygon>();
    p->m_closed = s.closed;
    for (const auto& v : s.pts)
        p->m_pts.push_back(new Point2D(v.first, v.second));
    p->update(true);
    return p;
}

// Checks every vertex left in m_pts, so a polygon whose edits removed all vertices passes without
// a check.
void expectFinite(const CPolygon& p)
{
    for (const Point2D* v : p.m_pts) {
        EXPECT_TRUE(std::isfinite(v->x) && std::isfinite(v->y));
    }
}

}  // namespace

// Most results are discarded: a shape fails only by crashing, by a non-finite value in one of the
// checks or by a mask whose size disagrees with its reported width and height.
TEST_F(DegenerateTest, MeasuresAndTestsStayFinite)
{
    // Both live across the whole loop, so messages and console lines from every shape are
    // collected rather than printed.
    platform::testing::RecordingMessageSink sink;
    qmtest::StdoutCapture out;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        auto p = build(s);
        p->length();
        float lo = 0, hi = 0;
        // With fewer than two vertices there is no edge, and the call is skipped rather than
        // checked.
        if (p->getVertexNum() >= 2)
            p->minMaxEdgeLength(&hi, &lo);
        p->computeEndDirections();
        p->initLocalFrames();
        Point2D n;
        // Halfway along a shape of zero length; both the point and its normal must still be
        // finite.
        Point2D q = p->pointAtFraction(0.5f, n);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(n.x) && std::isfinite(n.y));
        std::vector<Point2D> pts, nrms;
        // Lengths 1 and 2 lie past the zero total length of every shape in the table.
        p->pointsAndNormalsAtLengths({0.0f, 1.0f, 2.0f}, pts, nrms);
        for (const Point2D& v : pts)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        EXPECT_TRUE(std::isfinite(p->totalTurning()));
        EXPECT_TRUE(std::isfinite(p->closedness()));
        int a = 0, b = 0;
        p->extremeVertices(a, b);
        if (p->getVertexNum() >= 1) {
            float d = 0;
            p->nearestVertexDistance(Point2D(0, 0), d);
            EXPECT_TRUE(std::isfinite(d));
        }
        // The same arguments are passed to every shape, including those with fewer than three
        // vertices.
        EXPECT_TRUE(std::isfinite(p->curvatureAt(0, 2)));
        double t = 0;
        p->hitVertex(3, 4);
        p->hitEdge(t, 3, 4);
        p->contains(3, 4);
        p->hitHandle(3, 4);
        p->detectFoldover();
        int idx = 0;
        double x = 0, y = 0;
        p->makeOffsetRegion(2.0f);
        p->intersectsPolyline(idx, x, y);
        // The polygon serves as its own region here.
        EXPECT_TRUE(std::isfinite(p->fractionInRegion(*p)));
        std::vector<int> on;
        p->verticesOnLine(0, 0, 1, 1, on);
        p->projectOntoChord(*p, on);
        std::vector<int> mask;
        int w = 0, h = 0;
        p->rasterMask(mask, w, h);
        // Whatever width and height come back, zero included, the mask must hold exactly w * h
        // entries; both are cast to size_t first so the product is taken in size_t.
        EXPECT_EQ(mask.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
        p->computePCABBox();
    }
}

// Each block rebuilds the shape from the table, so every group of operations starts from the
// untouched degenerate input, not from the previous group's result.
TEST_F(DegenerateTest, EditsTransformsAndResamplingStayFinite)
{
    platform::testing::RecordingMessageSink sink;
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        {
            auto p = build(s);
            p->setViewTransform(2.0f, 1.0f, 1.0f);
            p->translate(1, 1);
            p->rotateAboutAnchor(0.5);
            p->scaleByDrag(0, 0, 5, 5);
            p->shearXByDrag(0, 0, 5, 5);
            p->mirrorXAboutAnchor();
            p->mirrorYAboutAnchor();
            p->subdivideAllEdges(3);
            // Index 1 does not exist in the empty and one-vertex shapes.
            p->setStartVertex(1);
            p->backupVertices();
            p->moveVertexScreen(0, 10, 10);
            p->restoreVertices();
            // Vertex 0 is erased even for the empty shapes.
            p->eraseVertex(0);
            expectFinite(*p);
        }
        {
            auto p = build(s);
            p->resampleUniform(5, false);
            expectFinite(*p);
            p->resampleUniform(9, true);
            expectFinite(*p);
            p->resampleLossless(12);
            expectFinite(*p);
            p->resampleBySegmentLength(1.0, false);
            expectFinite(*p);
            p->mergeShortSegments(1.0f);
            expectFinite(*p);
            p->linearFit(false, false);
            p->linearFit(true, false);
            expectFinite(*p);
        }
        {
            auto p = build(s);
            std::vector<std::unique_ptr<CPolygon>> pieces;
            // All three divisions append into one vector; the pieces are not inspected, only that
            // the calls return.
            p->divideByAngle(pieces, 10.0f);
            p->divideByCurvature(pieces, 0.1f);
            p->divideByFitError(pieces, 0.99);
            // A fresh copy, so the fit starts from the table's shape and not from anything the
            // divisions did to p.
            auto f = build(s);
            f->fitPolyline(0.99f);
            expectFinite(*f);
            auto c = p->clone(false);
            auto split = c->splitAtVertex(1);
            auto sub = p->subLine(0, 1);
        }
        {
            auto p = build(s);
            auto q = build(s);
            CPolygon* r = joinAtNearestEnds(p.get(), q.get());
            // A null result ends the whole test, not just this shape's iteration.
            ASSERT_TRUE(r);
            expectFinite(*r);
            p->to3DPoints(0, 0, 1);
            q->to3DPoints(0, 0, 1);
            join3DAtNearestEnds(p.get(), q.get());
        }
        {
            auto p = build(s);
            p->m_showId = true;
            // Index 3 exists only in the four-vertex shapes, so drawing must cope with selected
            // indices past the vertex count.
            p->m_selectedVertices = {0, 3};
            gdi::RecordingGraphics g;
            p->draw(g);
            p->drawVertices(g);
            p->drawVertexIndices(g);
            p->drawVertexCoordinates(g);
            p->drawNormals(g);
            p->drawCenterArrow(g);
            p->drawEndDirections(g);
            p->drawBoundingBox(g);
        }
    }
}
