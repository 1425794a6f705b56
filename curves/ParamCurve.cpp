// param3DCurve: control points, rebuilding, arc-length queries, frames, normals and picks.
#include "curves/ParamCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/Messages.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"
#include "polygon/Spline2D.h"

namespace {

// Numbers in the console lines: six significant digits, as a default-formatted stream writes them.
std::string num(double v)
{
    return platform::formatClassic("%g", v);
}

void say(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// Opening banner now, closing banner when the scope ends.
class Banner {
public:
    Banner(const char* name, const char* closingName = nullptr) : m_closing(closingName ? closingName : name)
    {
        curveBanner(name, false);
    }
    ~Banner() { curveBanner(m_closing, true); }
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

private:
    const char* m_closing;
};

// v divided by its length, whatever that length is; zero (and non-finite) vectors unchanged.
// For lengths from the normalising threshold up this is what Point3D::normalized gives. Where the
// squares would overflow, or come so near underflow that they lose digits (a Gaussian sum over a
// very wide kernel is tiny), the vector is brought to its largest component first.
Point3D unitOrZero(const Point3D& v)
{
    if (!v.isFinite())
        return v;
    const double len = v.length();
    if (len > 1e-150 && std::isfinite(len))
        return v / len;
    const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(m > 0.0))
        return v;
    const Point3D w = v / m;
    return w / w.length();
}

// A unit vector perpendicular to v (see the spline's anyPerpendicular), of unit length in double
// precision; the x axis for a zero v.
Point3D perpendicularTo(const Point3D& v)
{
    const Point3D p = unitOrZero(toPoint3D(anyPerpendicular(toVec3f(v))));
    return p.squaredLength() > 0.0 ? p : Point3D(1.0, 0.0, 0.0);
}

bool unitFrame(const curveFrame& f)
{
    for (const Point3D* axis : {&f.side, &f.tangent, &f.normal})
        if (!(axis->isFinite() && std::fabs(axis->length() - 1.0) < 1e-6))
            return false;
    return true;
}

// The samples of the closed spline through the control points, from the first point round to, not
// including, the return to it. Every point, the first and the last among them, takes its tangent
// from a row of the tangent system like those of the points inside an open spline, so the curve
// runs across its join as it runs across any other point. The loop is laid out flat with its
// points repeated round it on either side; the ten sweeps of the system's approximate solution
// carry the ends of that row of points no further than ten points in, so the points of the loop
// itself, with kClosedSplineRepeat on either side, are solved as if the row went round for ever.
constexpr int kClosedSplineRepeat = 16;

void sampleClosedSpline(const CPolygon& polygon, std::vector<Point2D>& out)
{
    out.clear();
    const int n = polygon.getVertexNum();
    if (n < 2)
        return;
    const int count = n + 2 * kClosedSplineRepeat + 1;
    std::vector<double> xs(static_cast<std::size_t>(count)), ys(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int k = ((i - kClosedSplineRepeat) % n + n) % n;
        const Point2D* p = polygon.getVertex(k);
        xs[i] = p->x;
        ys[i] = p->y;
    }
    CSpline2D spline(xs.data(), ys.data(), count);
    spline.computeCoefficients();
    HermiteSegment2D segment;
    std::vector<Point2D> points;
    for (int j = kClosedSplineRepeat; j < kClosedSplineRepeat + n; ++j) {
        spline.setUpSegment(j, segment);
        segment.sample(xs[j], ys[j], points);
        out.insert(out.end(), points.begin(), points.end() - 1);
    }
}

}  // namespace

void curveBanner(const char* name, bool closing)
{
    say(std::string("___________") + name + "___________" + (closing ? "over\n" : "\n"));
}

RenderStyle param3DCurve::initialCurveStyle()
{
    RenderStyle s;
    s.cullBack = false;
    const float light[3][4] = {{0.2f, 0.2f, 0.2f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        s.lightAmbient[k] = light[0][k];
        s.lightDiffuse[k] = light[1][k];
        s.lightSpecular[k] = light[2][k];
    }
    s.shininess = 0.0f;
    s.halveBackMaterial();
    return s;
}

param3DCurve::param3DCurve() : m_lengths{0.0}
{
    curveBanner("curve_on_surface", false);
    curveBanner("curve_on_surface", true);
}

param3DCurve::~param3DCurve()
{
    curveBanner("~curve_on_surface", false);
}

int param3DCurve::numCtrlPts() const
{
    return m_ctrlPolygon ? m_ctrlPolygon->getVertexNum() : 0;
}

void param3DCurve::clear()
{
    Banner banner("clear");
    if (m_ctrlPolygon)
        m_ctrlPolygon->clear();
    m_samples.clear();
    ++m_revision;
    m_lengths.assign(1, 0.0);
    m_selection.clear();
    m_selectedCtrlPt = -1;
}

// ---- Surface ----------------------------------------------------------------------------------

bool param3DCurve::setMesh(Enriched_polyhedron* mesh)
{
    Banner banner("setMesh");
    if (!mesh)
        return false;
    auto map = std::make_unique<meshParamMap>();
    std::string error;
    if (!map->build(mesh, error)) {
        showWarningMessage("%s", error.c_str());
        return false;
    }
    return setSurfaceMap(std::move(map));
}

bool param3DCurve::setSurfaceMap(std::unique_ptr<meshParamMap> map)
{
    if (!map)
        return false;
    m_map = std::move(map);
    if (m_ctrlPolygon)
        m_ctrlPolygon->clear();
    m_samples.clear();
    ++m_revision;
    m_lengths.assign(1, 0.0);
    m_selection.clear();
    m_selectedCtrlPt = -1;
    if (m_normalCurve)
        m_normalCurve->clear();
    return true;
}

void param3DCurve::releaseMesh(const Enriched_polyhedron* mesh)
{
    if (!mesh)
        return;
    if (m_curveMesh == mesh)
        m_curveMesh = nullptr;
    if (m_map && m_map->mesh() == mesh)
        detachSurface();
}

void param3DCurve::detachSurface()
{
    m_curveMesh = nullptr;
    m_map.reset();
    if (m_ctrlPolygon)
        m_ctrlPolygon->clear();
    m_samples.clear();
    ++m_revision;
    m_lengths.assign(1, 0.0);
    m_selection.clear();
    m_selectedCtrlPt = -1;
    if (m_normalCurve)
        m_normalCurve->clear();
}

// ---- Control points ---------------------------------------------------------------------------

void param3DCurve::appendCtrlPt(const Point2D& uv)
{
    if (!m_ctrlPolygon)
        m_ctrlPolygon = std::make_unique<CPolygon>();
    m_ctrlPolygon->addVertex(uv.x, uv.y);
}

void param3DCurve::logCount() const
{
    say("num of polygon=" + std::to_string(numCtrlPts()) + "\n");
}

void param3DCurve::addCtrlPts_idx(int index)
{
    Banner banner("addCtrlPts_idx", "addCtrlPts");
    if (!m_map || index < 0 || index >= m_map->vertexCount())
        return;
    const Point3D& p = m_map->position(index);
    const Point2D& uv = m_map->param(index);
    appendCtrlPt(uv);
    say("add CtrlPts=(" + num(p.x) + "," + num(p.y) + "," + num(p.z) + "," + "),in 2d:(" + num(uv.x) + "," +
        num(uv.y) + ")\n");
    logCount();
    update();
}

void param3DCurve::addCtrlPts_t(const Point3D& p, const Point3D& t)
{
    (void)t;
    Banner banner("addCtrlPts_t", "addCtrlPts");
    say("addCtrlPts=(" + num(p.x) + "," + num(p.y) + "," + num(p.z) + "),in 2d:(" + num(0) + "," + num(0) + ")\n");
    appendCtrlPt(Point2D(0.0, 0.0));
    logCount();
    update();
}

bool param3DCurve::rayHit(const Point3D& origin, int facet, const Point3D& dir, Point2D& uv) const
{
    if (!m_map || !m_map->validFacet(facet))
        return false;
    const Point3D& n = m_map->facetNormal(facet);
    const Point3D& V = m_map->position(m_map->facet(facet)[0]);
    const double across = std::fabs(dir.dot(n));
    // A ray along the facet's plane never meets it.
    if (!(across > 0.0))
        return false;
    const double lambda = std::fabs((origin - V).dot(n)) / across;
    const Point3D hit = origin + dir * lambda;
    uv = m_map->map3Dto2D(hit, facet);
    return std::isfinite(uv.x) && std::isfinite(uv.y);
}

void param3DCurve::addCtrlPts(const Point3D& origin, int facet, const Point3D& dir)
{
    Banner banner("addCtrlPts");
    Point2D uv;
    if (!rayHit(origin, facet, dir, uv))
        return;
    say("add CtrlPts in 2d:(" + num(uv.x) + "," + num(uv.y) + ")\n");
    appendCtrlPt(uv);
    logCount();
    update();
}

void param3DCurve::moveCtrlPt(const Point3D& origin, int facet, const Point3D& dir)
{
    if (m_selectedCtrlPt < 0 || m_selectedCtrlPt >= numCtrlPts())
        return;
    Point2D uv;
    if (!rayHit(origin, facet, dir, uv))
        return;
    setCtrlPtUV(m_selectedCtrlPt, uv);
}

bool param3DCurve::ctrlPtUV(int i, Point2D& uv) const
{
    if (!m_ctrlPolygon || i < 0 || i >= numCtrlPts())
        return false;
    uv = *m_ctrlPolygon->getVertex(i);
    return true;
}

void param3DCurve::setCtrlPtUV(int i, const Point2D& uv)
{
    if (!m_ctrlPolygon || i < 0 || i >= numCtrlPts())
        return;
    Point2D* p = m_ctrlPolygon->getVertex(i);
    p->x = uv.x;
    p->y = uv.y;
    m_ctrlPolygon->update(true);
    update();
}

void param3DCurve::deleteSelectCtrPt()
{
    Banner banner("delete select CtrPt");
    if (m_selectedCtrlPt < 0 || m_selectedCtrlPt >= numCtrlPts())
        return;
    m_ctrlPolygon->eraseVertex(m_selectedCtrlPt);
    update();
}

void param3DCurve::addAfterSelectCtrPt(const Point3D& origin, int facet, const Point3D& dir)
{
    Banner banner("add after select CtrPt");
    if (m_selectedCtrlPt < 0 || m_selectedCtrlPt >= numCtrlPts())
        return;
    Point2D uv;
    if (!rayHit(origin, facet, dir, uv))
        return;
    say("add CtrlPts in 2d:(" + num(uv.x) + "," + num(uv.y) + ")\n");
    m_ctrlPolygon->insertVertex(m_selectedCtrlPt + 1, new Point2D(uv.x, uv.y));
    update();
    m_addAfterMode = false;
}

bool param3DCurve::ctrlPt3D(int i, Point3D& p) const
{
    if (!m_map || i < 0 || i >= numCtrlPts())
        return false;
    curveSample s;
    if (!m_map->map2Dto3D(*m_ctrlPolygon->getVertex(i), s))
        return false;
    p = s.point();
    return true;
}

void param3DCurve::setClosed(bool closed)
{
    m_closed = closed ? 1 : 0;
    update();
}

void param3DCurve::reverse()
{
    if (!m_ctrlPolygon)
        return;
    m_ctrlPolygon->reverse();
    // The indices now name other points: nothing stays picked.
    m_selection.clear();
    m_selectedCtrlPt = -1;
    update();
}

// ---- Picks ------------------------------------------------------------------------------------

int param3DCurve::pickCtrlPts_by_ray(const Point3D& origin, Point3D& dir, float bound, bool remove,
                                     const PixelScale* pixels)
{
    Banner banner("pickCtrlPts_by_ray");
    if (dir.length() >= kNormalizeThreshold)
        dir = dir / dir.length();
    // In double precision: an orthographic ray starts 1e8 eye units before the model.
    const Vec3 O = {origin.x, origin.y, origin.z}, d = {dir.x, dir.y, dir.z};
    NearestPick nearest(bound);
    int best = -1;
    for (int i = 0; i < numCtrlPts(); ++i) {
        Point3D q;
        if (!ctrlPt3D(i, q))
            continue;
        double depth = 0.0;
        const double distance2 = rayDistance2({q.x, q.y, q.z}, O, d, pixels, depth);
        if (nearest.offer(distance2, depth))
            best = i;
    }
    if (best >= 0) {
        if (remove)
            m_selection.remove(best, -1);
        else
            m_selection.moveToEnd(best, -1);
        m_selectedCtrlPt = best;
    }
    say("choose ctrl id=" + std::to_string(m_selectedCtrlPt) + "\n");
    return best;
}

int param3DCurve::pickCtrlPts_by_column(const Point3D& origin, const Point3D& axis1, const Point3D& axis2,
                                        const Point3D& axis3, bool add, bool remove)
{
    Banner banner("pickCtrlPts_by_column");
    if (!add && !remove)
        m_selection.clear();
    for (int i = 0; i < numCtrlPts(); ++i) {
        Point3D q;
        if (!ctrlPt3D(i, q))
            continue;
        if (!inPickPrism(vec3(q), vec3(origin), vec3(axis1), vec3(axis2), vec3(axis3)))
            continue;
        if (remove)
            m_selection.remove(i, 0);
        else if (add)
            m_selection.moveToEnd(i, 0);
    }
    return m_selection.size();
}

bool param3DCurve::pickCtrlPts_by_idx(int index, int part)
{
    Banner banner("pickCtrlPts_by_idx");
    if (index < 0 || index > numCtrlPts() - 1 || part < 0 || part > 2)
        return false;
    m_selection.moveToEnd(index, part);
    return true;
}

// ---- Rebuilding -------------------------------------------------------------------------------

void param3DCurve::update()
{
    if (numCtrlPts() < 2 || !m_map)
        return;
    const bool closed = m_closed != 0;
    if (closed)
        m_ctrlPolygon->setClosed();
    else
        m_ctrlPolygon->setOpen();
    std::vector<Point2D> points;
    if (closed) {
        sampleClosedSpline(*m_ctrlPolygon, points);
    } else {
        CSpline2D spline(*m_ctrlPolygon);
        spline.computeCoefficients();
        spline.sample(points, false);
    }
    if (closed && !points.empty()) {
        points.push_back(points.front());
    } else {
        // The open spline's samples already end at the last control point (up to rounding); it
        // is appended only when they do not, so the end is not sampled twice.
        const Point2D last = *m_ctrlPolygon->lastVertex();
        const double tolerance = 1e-9 * (1.0 + std::fabs(last.x) + std::fabs(last.y));
        if (points.empty() || (points.back() - last).length() > tolerance)
            points.push_back(last);
    }

    m_lengths.assign(1, 0.0);
    m_samples.clear();
    ++m_revision;
    for (size_t i = 0; i < points.size(); ++i) {
        curveSample sample;
        if (!m_map->map2Dto3D(points[i], sample))
            continue;  // outside the flattened mesh: dropped
        if (i == 0 || !m_getEdgePoint || m_samples.empty())
            pushSample(sample);
        else
            pushSampleWithEdgePoints(points[i - 1], points[i], sample);
    }
    buildNormalCurve();
}

void param3DCurve::pushSample(const curveSample& sample)
{
    if (!m_map || !m_map->validFacet(sample.facet))
        return;
    if (!m_samples.empty()) {
        const double step = (sample.point() - m_samples.back().point()).length();
        // The floor keeps the lengths increasing over coincident samples; it is far below the
        // spacing of the samples at every mesh size.
        m_lengths.push_back(m_lengths.back() + std::max(step, 0.001 * modelScale()));
    }
    m_samples.push_back(sample);
    ++m_revision;
}

void param3DCurve::pushSampleWithEdgePoints(const Point2D& from, const Point2D& to, const curveSample& sample)
{
    int current = m_samples.back().facet;
    const Point2D ab = to - from;
    const double abLength2 = ab.dot(ab);
    if (current != sample.facet && abLength2 > 0.0) {
        int entry = -1;         // the edge of `current` the walk came in through
        double progress = 0.0;  // how far along A-B the walk is, 0..1
        // Every step enters a new facet; a walk longer than the mesh has facets is going round in
        // circles and stops.
        for (int steps = 0; current != sample.facet && steps <= m_map->facetCount(); ++steps) {
            const auto& t = m_map->facet(current);
            // The edge where A-B leaves the facet: of the edges (other than the entry) that cross
            // the segment, the one crossed farthest along it. Where the segment runs through a
            // vertex or starts on an edge several edges touch it; the farthest keeps the walk
            // moving toward B.
            int crossed = -1;
            double lambda = 0.0, best = progress - 1e-9;
            for (int k = 0; k < 3; ++k) {
                if (k == entry)
                    continue;
                const Point2D& r = m_map->param(t[k]);
                const Point2D& s = m_map->param(t[(k + 1) % 3]);
                const Point2D rs = s - r;
                const double sideA = rs.cross(from - r), sideB = rs.cross(to - r);
                const double sideR = ab.cross(r - from), sideS = ab.cross(s - from);
                if ((sideA > 0 && sideB > 0) || (sideA < 0 && sideB < 0))
                    continue;
                if ((sideR > 0 && sideS > 0) || (sideR < 0 && sideS < 0))
                    continue;
                const double denom = ab.cross(s - r);
                if (denom == 0.0)
                    continue;  // the segment runs along the edge
                const double l = ab.cross(s - from) / denom;  // from s toward r
                const Point2D x = r * l + s * (1.0 - l);
                const double along = (x - from).dot(ab) / abLength2;
                if (along >= best) {
                    best = along;
                    crossed = k;
                    lambda = l;
                }
            }
            if (crossed < 0)
                break;  // nothing crossed (a border): the walk ends here
            int edgeThere = -1;
            const int next = m_map->neighbour(current, crossed, &edgeThere);
            if (next < 0)
                break;  // the segment leaves the mesh
            const Point3D& vr = m_map->position(t[crossed]);
            const Point3D& vs = m_map->position(t[(crossed + 1) % 3]);
            const Point3D x = vr * lambda + vs * (1.0 - lambda);
            // Going round a vertex meets the same point again: it is kept once.
            if ((x - m_samples.back().point()).length() > 1e-12) {
                curveSample edgePoint;
                edgePoint.x = x.x;
                edgePoint.y = x.y;
                edgePoint.z = x.z;
                edgePoint.facet = next;
                pushSample(edgePoint);
            }
            progress = std::max(progress, best);
            current = next;
            entry = edgeThere;
        }
    }
    pushSample(sample);
}

void param3DCurve::buildNormalCurve()
{
    ++m_revision;
    if (!m_normalCurve)
        m_normalCurve = std::make_unique<Bezier3DSpline>();
    m_normalCurve->clear();
    const float L = curveLength();
    // Some 50 normals along the curve, their spacing bounded in the mesh's own size.
    const float k = static_cast<float>(modelScale());
    const float step = std::max(50.0f * k, std::min(500.0f * k, L / 50.0f));
    const double w = m_tScale;
    std::vector<std::pair<Point3D, Point3D>> points;
    for (int i = 0;; ++i) {
        const float s = static_cast<float>(i) * step;
        if (!(s < L))
            break;
        const Point3D a = facetNormal_s(s).normalized();
        const Point3D b = facetNormal_s(std::min(s + step, L)).normalized();
        const Point3D d = b - a;
        points.emplace_back(a, (d - a * a.dot(d)) * -w);
    }
    const Point3D a = facetNormal_s(L).normalized();
    const Point3D b = facetNormal_s(L - step).normalized();
    const Point3D d = a - b;
    points.emplace_back(a, (d - a * a.dot(d)) * -w);
    m_normalCurve->addCtrlPtsBulk(points);
}

double param3DCurve::modelScale() const
{
    return m_map ? m_map->modelScale() : 1.0;
}

double param3DCurve::endMargin() const
{
    // 0.00001 at the reference size: short of the end by far less than the samples' spacing.
    return 0.00001 * modelScale();
}

// ---- Arc-length queries -----------------------------------------------------------------------

float param3DCurve::curveLength()
{
    return m_lengths.empty() ? 0.0f : static_cast<float>(m_lengths.back());
}

float param3DCurve::paramAt(float s) const
{
    const double L = m_lengths.empty() ? 0.0 : m_lengths.back();
    if (!(L > 0.0))
        return 0.0f;
    const double s0 = std::max(static_cast<double>(s), 0.0);
    const double s1 = L - endMargin() > s0 ? s0 : L - endMargin();
    return static_cast<float>(s1 / L);
}

float param3DCurve::arcLengthAt(float t) const
{
    const double L = m_lengths.empty() ? 0.0 : m_lengths.back();
    return static_cast<float>(std::max(0.0f, std::min(1.0f, t)) * L);
}

void param3DCurve::locateLength(float s, int& k, double& f) const
{
    const int count = static_cast<int>(m_samples.size());
    const double L = m_lengths.back();
    const double s0 = std::max(static_cast<double>(s), 0.0);
    const double s1 = L - endMargin() > s0 ? s0 : L - endMargin();
    // The index before the first cumulative length >= s1.
    const int first = static_cast<int>(std::lower_bound(m_lengths.begin(), m_lengths.end(), s1) - m_lengths.begin());
    k = std::max(0, std::min(first - 1, count - 2));
    const double l0 = m_lengths[k], l1 = m_lengths[k + 1];
    f = l1 > l0 ? (s1 - l0) / (l1 - l0) : 0.0;
}

Point3D param3DCurve::point_s(float s)
{
    if (m_samples.empty())
        return Point3D();
    if (m_samples.size() == 1)
        return m_samples[0].point();
    int k;
    double f;
    locateLength(s, k, f);
    return m_samples[k].point() * (1.0 - f) + m_samples[k + 1].point() * f;
}

Point3D param3DCurve::tangent_s(float s)
{
    const float L = curveLength();
    // The difference spans a hundredth of the curve, at most 20 units on a mesh of the reference
    // size: on a larger mesh a fixed 20 units would fall between the curve's samples and the
    // tangent would turn at each of them, kinking the walls laid along the curve.
    const float h = std::min(L / 100.0f, static_cast<float>(20.0 * modelScale()));
    const float s0 = std::max(s, 0.0f);
    const float s1 = s0 < L - h ? s0 : L - h;
    return point_s(s1 + h) - point_s(s1);
}

Point3D param3DCurve::side_s(float s)
{
    return normal_s(s).cross(tangent_s(s));
}

Point3D param3DCurve::tangent_t(float t)
{
    return tangent_s(arcLengthAt(t));
}

Point3D param3DCurve::side_t(float t)
{
    return side_s(arcLengthAt(t));
}

Point3D param3DCurve::facetNormalOrFlag(int f) const
{
    if (m_map && m_map->validFacet(f))
        return m_map->facetNormal(f);
    say("idx out of mesh facet range!!!!!!\n");
    return Point3D(0.0, 0.0, 100000.0);
}

Point3D param3DCurve::interpolatedFacetNormal(float s, bool logOutOfRange)
{
    if (m_samples.empty())
        return Point3D();
    if (m_samples.size() == 1)
        return facetNormalOrFlag(m_samples[0].facet);
    int k;
    double f;
    locateLength(s, k, f);
    const int f0 = m_samples[k].facet, f1 = m_samples[k + 1].facet;
    const Point3D n0 = facetNormalOrFlag(f0), n1 = facetNormalOrFlag(f1);
    if (logOutOfRange && (!m_map || !m_map->validFacet(f0) || !m_map->validFacet(f1)))
        say("idx out of range=" + std::to_string(k) + "\n");
    return n0 * (1.0 - f) + n1 * f;
}

Point3D param3DCurve::facetNormal_s(float s)
{
    return interpolatedFacetNormal(s, false);
}

Point3D param3DCurve::normal_s(float s)
{
    if (m_smoothNormal && m_normalCurve && m_normalCurve->numCtrlPts() > 0)
        return m_normalCurve->point_t(paramAt(s));
    return interpolatedFacetNormal(s, true);
}

Point3D param3DCurve::point_t(float t)
{
    return point_s(arcLengthAt(t));
}

Point3D param3DCurve::normal_t(float t)
{
    return normal_s(arcLengthAt(t));
}

void param3DCurve::localFrame_t(float t, curveFrame& frame)
{
    localFrame_s(arcLengthAt(t), frame);
}

Point3D param3DCurve::gaussianFilterNormal(const GaussianFilterParams& params, float s)
{
    if (m_samples.empty()) {
        std::fputs("Gaussian filter error:no curve\n", stdout);
        return Point3D();
    }
    const float L = curveLength();
    Point3D sum;
    for (long long i = -params.num; i <= params.num; ++i) {  // no overflow at the largest num
        const double offset = i * params.ds;
        const float si = std::max(0.0f, std::min(L, static_cast<float>(s + offset)));
        const double weight = std::exp(-(offset * offset) / (2.0 * params.sigma * params.sigma));
        sum = sum + normal_s(si) * weight;
    }
    return sum / (std::sqrt(6.2831852) * params.sigma);
}

Point3D param3DCurve::filteredNormal(float s)
{
    // Each filtered normal sums 2 num + 1 normals: it is computed once per curve and parameters,
    // not at every paint, bend or check that asks for the frame at the same arc length.
    const bool sameKey = m_filterCache.revision == m_revision && m_filterCache.ds == m_gaussian.ds &&
                         m_filterCache.num == m_gaussian.num && m_filterCache.sigma == m_gaussian.sigma &&
                         m_filterCache.smoothNormal == m_smoothNormal;
    if (!sameKey || m_filterCache.normals.size() >= kFilterCacheLimit) {
        m_filterCache.normals.clear();
        m_filterCache.revision = m_revision;
        m_filterCache.ds = m_gaussian.ds;
        m_filterCache.num = m_gaussian.num;
        m_filterCache.sigma = m_gaussian.sigma;
        m_filterCache.smoothNormal = m_smoothNormal;
    }
    std::uint32_t key;
    std::memcpy(&key, &s, sizeof key);
    if (auto it = m_filterCache.normals.find(key); it != m_filterCache.normals.end())
        return it->second;
    ++m_filterCache.computed;
    const Point3D n = gaussianFilterNormal(m_gaussian, s);
    m_filterCache.normals.emplace(key, n);
    return n;
}

bool param3DCurve::setGaussianParams(const GaussianFilterParams& params)
{
    auto refuse = [&](const std::string& why) {
        showWarningMessage("%s; the curve keeps ds=%g, num=%d, sigma=%g.", why.c_str(), m_gaussian.ds, m_gaussian.num,
                           m_gaussian.sigma);
        return false;
    };
    const std::string given = platform::formatClassic("ds=%g, num=%d, sigma=%g", params.ds, params.num, params.sigma);
    if (!(params.ds > 0.0 && std::isfinite(params.ds) && params.num > 0 && params.sigma > 0.0 &&
          std::isfinite(params.sigma)))
        return refuse("The Gaussian filter needs ds, num and sigma above 0 (" + given + ")");
    // Every frame sums 2 num + 1 normals, and a paint asks for up to thousands of frames.
    if (params.num > kMaxGaussianHalfWidth)
        return refuse(platform::formatClassic("The Gaussian filter's num may be at most %d, as each frame sums 2 num + 1 "
                                              "normals (",
                                              kMaxGaussianHalfWidth) +
                      given + ")");
    // The weights and the scale of the sum: a sigma whose square underflows gives 0 / 0, one whose
    // scale overflows gives infinite normals.
    const double scale = 1.0 / (std::sqrt(6.2831852) * params.sigma);
    bool finiteWeights = std::isfinite(scale) && scale > 0.0;
    for (int i = 0; i <= params.num && finiteWeights; ++i) {
        const double offset = i * params.ds;
        finiteWeights = std::isfinite(std::exp(-(offset * offset) / (2.0 * params.sigma * params.sigma)));
    }
    if (!finiteWeights)
        return refuse("The Gaussian filter's weights are not finite numbers (" + given + ")");
    // The frames the filter gives on the curve as it is, at every sample.
    if (m_map && m_samples.size() >= 2) {
        const GaussianFilterParams old = m_gaussian;
        const bool wasOn = m_gaussianFilter;
        m_gaussian = params;
        m_gaussianFilter = true;
        float bad = -1.0f;
        for (size_t i = 0; i < m_lengths.size() && bad < 0.0f; ++i) {
            curveFrame f;
            const float s = static_cast<float>(m_lengths[i]);
            localFrame_s(s, f);
            if (!unitFrame(f))
                bad = s;
        }
        m_gaussian = old;
        m_gaussianFilter = wasOn;
        if (bad >= 0.0f)
            return refuse(platform::formatClassic("The Gaussian filter gives a frame that is not finite and of unit "
                                                  "length at arc length %g (",
                                                  static_cast<double>(bad)) +
                          given + ")");
    }
    m_gaussian = params;
    return true;
}

Point3D param3DCurve::directionAcrossCoincidentSamples(float s, const Point3D& normal) const
{
    if (m_samples.size() < 2)
        return perpendicularTo(normal);
    int k;
    double f;
    locateLength(s, k, f);
    const Point3D here = m_samples[k].point();
    for (size_t j = k + 1; j < m_samples.size(); ++j)
        if ((m_samples[j].point() - here).squaredLength() > 0.0)
            return unitOrZero(m_samples[j].point() - here);
    for (int j = k - 1; j >= 0; --j)
        if ((here - m_samples[j].point()).squaredLength() > 0.0)
            return unitOrZero(here - m_samples[j].point());
    // The whole curve is one point: any direction across the surface.
    return perpendicularTo(normal);
}

void param3DCurve::localFrame_s(float s, curveFrame& frame)
{
    if (!m_map || m_samples.empty())
        return;
    const float L = curveLength();
    float s0 = std::max(s, 0.0f);
    if (s0 >= L)
        s0 = L;
    const Point3D n = m_gaussianFilter ? filteredNormal(s0) : normal_s(s0);
    Point3D T = unitOrZero(tangent_s(s0));
    if (T.squaredLength() == 0.0)
        T = directionAcrossCoincidentSamples(s0, n);
    // Whatever the length of the filter's sum (a wide kernel makes it tiny), the normal is unit.
    Point3D N = unitOrZero(n - T * n.dot(T));
    if (N.squaredLength() == 0.0 && m_gaussianFilter) {
        // The filtered normals cancel out or lie along the tangent: the normal at s itself.
        const Point3D plain = normal_s(s0);
        N = unitOrZero(plain - T * plain.dot(T));
    }
    if (N.squaredLength() == 0.0)
        N = perpendicularTo(T);
    frame.side = unitOrZero(N.cross(T));
    frame.tangent = T;
    frame.normal = N;
}

Point3D param3DCurve::in()
{
    Banner banner("in");
    return m_samples.empty() ? Point3D() : m_samples.front().point();
}

Point3D param3DCurve::out()
{
    Banner banner("out");
    return m_samples.empty() ? Point3D() : m_samples.back().point();
}

Point3D param3DCurve::inNormal()
{
    Banner banner("inNormal");
    return side_s(0.0f);
}

Point3D param3DCurve::outNormal()
{
    Banner banner("outNormal");
    return side_s(curveLength());
}

// ---- Conversion and the rest ------------------------------------------------------------------

void param3DCurve::toBezier(Bezier3DSpline& target)
{
    target.clear();
    const int N = static_cast<int>(m_samples.size());
    if (N == 0)
        return;
    const int k = std::max(N / 10, 1);
    // The handles' factor takes the length in the mesh's own size: the spline has the same
    // shape, only scaled, whatever the size of the mesh.
    const double c = std::min(static_cast<double>(curveLength()) / modelScale() / 10.0, 200.0);
    for (int j = 0; j < N; j += k) {
        // The last sample has no follower: it takes the step that leads to it.
        Point3D step;
        if (j + 1 < N)
            step = m_samples[j + 1].point() - m_samples[j].point();
        else if (j > 0)
            step = m_samples[j].point() - m_samples[j - 1].point();
        target.addCtrlPts_t(m_samples[j].point(), step * -c);
    }
}

bool param3DCurve::dump(const std::string& path)
{
    (void)path;
    curveBanner("dump", true);
    return false;
}

bool param3DCurve::load(const std::string& path)
{
    (void)path;
    curveBanner("load", true);
    return false;
}

void param3DCurve::alignTangent()
{
    curveBanner("alignTangent", true);
}

void param3DCurve::imposeC2Continuity()
{
    curveBanner("imposeC2Continuity", true);
}
