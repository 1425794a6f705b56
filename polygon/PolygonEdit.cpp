// Vertex editing: emptying, replacing, appending, inserting, moving and erasing vertices,
// subdividing edges, the start vertex of a closed polygon, backup and restore, joining two
// polylines at their nearest ends and the nearest vertex to a point.
#include <algorithm>
#include <unordered_set>

#include "polygon/Polygon.h"

// Leaves m_closed, m_scale, m_offsetX and m_offsetY untouched, so a polygon refilled after clear()
// keeps its closedness and its view transform.
void CPolygon::clear()
{
    deleteVertices();
    m_offsetTwinMinus.reset();
    m_offsetTwinPlus.reset();
    m_pcaBoxPolygon.reset();
    m_hasOffsetTwins = false;
    m_showOffsetTwins = false;
    m_showPCABBox = false;
    m_length = 0.0f;
    m_minEdgeLength = 0.0f;
    m_maxEdgeLength = 0.0f;
    m_edgeLengths.clear();
    m_tangents.clear();
}

void CPolygon::setVertices(const std::vector<Point2D*>& pts)
{
    // Vertex objects that are handed back in must survive the clear.
    std::vector<Point2D*> old;
    old.swap(m_pts);
    clear();
    std::unordered_set<Point2D*> kept(pts.begin(), pts.end());
    for (Point2D* p : old)
        if (kept.count(p) == 0)
            delete p;
    // Null pointers and repeated pointers are dropped, and the first occurrence keeps its place:
    // {A, B, A, null} becomes {A, B}.
    std::unordered_set<Point2D*> seen;
    for (Point2D* p : pts)
        if (p && seen.insert(p).second)
            m_pts.push_back(p);
    update(true);
}

void CPolygon::setVertexCopies(const std::vector<Point2D>& pts)
{
    clear();
    addVertices(pts);
}

void CPolygon::addVertices(const std::vector<Point2D>& pts)
{
    addVertices(pts.data(), pts.size());
}

void CPolygon::addVertices(const Point2D* pts, size_t count)
{
    // An empty batch returns before update(true), so nothing derived is recomputed.
    if (count == 0)
        return;
    // Copy first: the points may be this polygon's own vertices.
    std::vector<Point2D> copies(pts, pts + count);
    m_pts.reserve(m_pts.size() + count);
    for (const Point2D& p : copies)
        m_pts.push_back(new Point2D(p));
    update(true);
}

// Vertices are deep-copied and the closed flag and view transform are taken from other; a
// self-assignment returns early, because clear() would otherwise free the vertices being copied.
void CPolygon::assign(const CPolygon& other)
{
    if (&other == this)
        return;
    clear();
    m_pts.reserve(other.m_pts.size());
    for (const Point2D* p : other.m_pts)
        m_pts.push_back(new Point2D(*p));
    m_closed = other.m_closed;
    m_scale = other.m_scale;
    m_offsetX = other.m_offsetX;
    m_offsetY = other.m_offsetY;
    update(true);
}

void CPolygon::addVertex(double x, double y)
{
    m_pts.push_back(new Point2D(x, y));
    // The screen point is appended alongside, keeping m_screenPts index-aligned with m_pts.
    m_screenPts.push_back(worldToScreen(x, y));
    update(true);
}

void CPolygon::appendVertexObject(Point2D* p)
{
    if (!p)
        return;
    m_pts.push_back(p);
    m_screenPts.push_back(worldToScreen(*p));
    update(true);
}

void CPolygon::addVertexScreen(int sx, int sy)
{
    double x, y;
    screenToWorldInt(sx, sy, x, y);
    addVertex(x, y);
}

void CPolygon::addVertexAtScreenPoint(double sx, double sy)
{
    double x, y;
    screenToWorld(sx, sy, x, y);
    addVertex(x, y);
}

void CPolygon::insertVertex(int i, Point2D* p)
{
    if (!p)
        return;
    int n = getVertexNum();
    // i == n is allowed and means append after the last vertex.
    if (i < 0 || i > n) {
        delete p;  // ownership was handed over; an index outside 0..n is refused
        return;
    }
    m_pts.insert(m_pts.begin() + i, p);
    // The screen list only gets the new point when it already reaches index i, since inserting
    // past its end would be out of range.
    if (static_cast<int>(m_screenPts.size()) >= i)
        m_screenPts.insert(m_screenPts.begin() + i, worldToScreen(*p));
    update(true);
}

void CPolygon::moveVertexScreen(int i, double sx, double sy)
{
    Point2D* p = getVertex(i);
    if (!p)
        return;
    double x, y;
    screenToWorld(sx, sy, x, y);
    p->set(x, y);
    int n = getVertexNum();
    // When the screen cache matches the vertex count, only the moved entry is overwritten with the
    // given screen coordinates; otherwise the whole cache is rebuilt.
    if (static_cast<int>(m_screenPts.size()) == n)
        m_screenPts[static_cast<size_t>(cyclicIndex(i))] = PointF(static_cast<float>(sx), static_cast<float>(sy));
    else
        updateScreenPoints();
    if (n >= 2) {
        if (static_cast<int>(m_normals.size()) != n) {
            computeNormals(m_normals);
        } else {
            // Only the normals of i-1, i and i+1 depend on the moved vertex. On an open line the
            // neighbours outside 0..n-1 are skipped, and on a closed one cyclicIndex must map -1
            // and n into range.
            for (int j = i - 1; j <= i + 1; ++j) {
                if (!m_closed && (j < 0 || j >= n))
                    continue;
                vertexNormal(j, m_normals[static_cast<size_t>(cyclicIndex(j))]);
            }
        }
    }
    updatePath();
}

void CPolygon::eraseVertex(int i)
{
    int n = getVertexNum();
    if (i < 0 || i > n - 1)
        return;
    delete m_pts[static_cast<size_t>(i)];
    m_pts.erase(m_pts.begin() + i);
    update(true);
}

void CPolygon::subdivideEdge(int i, int k)
{
    int n = getVertexNum();
    // k is the number of pieces the edge becomes, so k-1 points are inserted. Edge (0,0)-(3,0)
    // with k = 3 gets (1,0) and (2,0).
    if (k < 2 || i < 0 || i > n - 1)
        return;
    if (i < n - 1) {
        Point2D p = *m_pts[static_cast<size_t>(i)];
        Point2D q = *m_pts[static_cast<size_t>(i + 1)];
        std::vector<Point2D*> added;
        for (int j = 1; j <= k - 1; ++j) {
            double f = static_cast<double>(j) / k;
            added.push_back(new Point2D(p * (1.0 - f) + q * f));
        }
        m_pts.insert(m_pts.begin() + i + 1, added.begin(), added.end());
        update(true);
    } else if (m_closed) {
        Point2D p = *m_pts[static_cast<size_t>(n - 1)];
        Point2D q = *m_pts[0];
        std::vector<Point2D> added;
        for (int j = 1; j <= k - 1; ++j) {
            double f = static_cast<double>(j) / k;
            added.push_back(q * f + p * (1.0 - f));
        }
        addVertices(added);
    }
}

void CPolygon::subdivideAllEdges(int k)
{
    int n = getVertexNum();
    // The existing vertex objects are reused in their order. A closed polygon ends with n*k
    // vertices and an open one with (n-1)*k+1; for n = 3 and k = 2 that is 6 or 5.
    if (k < 2 || n == 0)
        return;
    // Every edge (the closing one of a closed polygon too) as subdivideEdge does it, in one pass.
    std::vector<Point2D*> pts;
    pts.reserve(static_cast<size_t>(n) * static_cast<size_t>(k));
    for (int i = 0; i < n; ++i) {
        pts.push_back(m_pts[static_cast<size_t>(i)]);
        if (i == n - 1 && !m_closed)
            break;
        const Point2D p = *m_pts[static_cast<size_t>(i)];
        const Point2D q = *m_pts[static_cast<size_t>((i + 1) % n)];
        for (int j = 1; j <= k - 1; ++j) {
            double f = static_cast<double>(j) / k;
            pts.push_back(new Point2D(p * (1.0 - f) + q * f));
        }
    }
    m_pts.swap(pts);
    update(true);
}

void CPolygon::setStartVertex(int a)
{
    if (!m_closed || m_pts.empty())
        return;
    // Vertex cyclicIndex(a) becomes vertex 0; the cyclic order is unchanged.
    std::rotate(m_pts.begin(), m_pts.begin() + cyclicIndex(a), m_pts.end());
}

void CPolygon::backupVertices()
{
    // Values, not pointers, are stored, so a later restore writes into whatever vertex objects are
    // present then; holes keep their own backups.
    m_backupPts.resize(m_pts.size());
    for (size_t i = 0; i < m_pts.size(); ++i)
        m_backupPts[i] = *m_pts[i];
    for (auto& hole : m_holes)
        if (hole)
            hole->backupVertices();
}

void CPolygon::restoreVertices()
{
    if (!m_backupPts.empty() && !m_pts.empty()) {
        // Backup values are written back by index starting at 0.
        for (size_t i = 0; i < m_backupPts.size(); ++i)
            *vertexAt(static_cast<int>(i)) = m_backupPts[i];
    }
    for (auto& hole : m_holes)
        if (hole)
            hole->restoreVertices();
    update(true);
}

int CPolygon::nearestVertex(double x, double y) const
{
    // The result is -1 for an empty polygon; with the strict comparison a tie keeps the lowest
    // index.
    int best = -1;
    double bestD = 0.0;
    Point2D p(x, y);
    for (int i = 0; i < getVertexNum(); ++i) {
        double d = m_pts[static_cast<size_t>(i)]->squaredDistance(p);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

namespace {

void appendCopies(CPolygon* to, const CPolygon* from)
{
    // Copy first: `from` may be `to` itself. One update for the whole batch.
    std::vector<Point2D> pts;
    pts.reserve(from->m_pts.size());
    for (const Point2D* p : from->m_pts)
        pts.push_back(*p);
    to->addVertices(pts);
}

}  // namespace

// The result is the polygon that grew. The other keeps its vertices but may have been reversed.
// With a null argument the other one is returned, and with p == q it is p.
CPolygon* joinAtNearestEnds(CPolygon* p, CPolygon* q)
{
    if (!p || !q || p == q)
        return p ? p : q;
    if (q->getVertexNum() == 0)
        return p;
    if (p->getVertexNum() == 0)
        return q;
    const Point2D p0 = *p->m_pts.front(), pl = *p->m_pts.back();
    const Point2D q0 = *q->m_pts.front(), ql = *q->m_pts.back();
    double d1 = p0.squaredDistance(q0);
    double d2 = p0.squaredDistance(ql);
    double d3 = pl.squaredDistance(q0);
    double d4 = pl.squaredDistance(ql);
    // kSame is compared with squared distances, so ends about 3.2e-4 apart or closer count as one
    // point and one copy is erased.
    const double kSame = 1e-7;
    switch (indexOfMin4(d1, d2, d3, d4)) {
        // p0 nearest q0: reversing p puts p0 last, so q follows it in its own order.
        case 1:
            p->reverse();
            if (d1 < kSame)
                p->eraseLastVertex();
            appendCopies(p, q);
            return p;
        // p0 nearest ql: q is the one extended, by p in p's order.
        case 2:
            if (d2 < kSame)
                q->eraseLastVertex();
            appendCopies(q, p);
            return q;
        case 3:
            if (d3 < kSame)
                p->eraseLastVertex();
            appendCopies(p, q);
            return p;
        // ql nearest pl: reversing q puts ql first, so it follows p's last vertex.
        default:
            q->reverse();
            if (d4 < kSame)
                p->eraseLastVertex();
            appendCopies(p, q);
            return p;
    }
}
