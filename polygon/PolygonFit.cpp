// Dividing a line where it bends (normal angle, Bezier bending, straight-line fit quality) and
// replacing it by a chain of fitted straight segments.
#include <algorithm>
#include <cmath>

#include "polygon/LineFitCgal.h"
#include "polygon/Polygon.h"

namespace {

using Pieces = std::vector<std::unique_ptr<CPolygon>>;

// Splits at the cut vertices (indices of the current numbering), highest first, so that the
// pieces arrive from the last piece of the line to the second. A closed polygon is first
// opened at its lowest cut and renumbered from there; its other cuts are then made on the new
// numbering.
void splitAtCuts(CPolygon& poly, std::vector<int> cuts, Pieces& pieces)
{
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    if (cuts.empty())
        return;
    if (poly.closed()) {
        const int first = cuts.front();
        poly.splitAtVertex(first);  // opens in place: old vertex `first` is now vertex 0
        cuts.erase(cuts.begin());
        for (int& c : cuts)
            c -= first;
    }
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it)
        if (std::unique_ptr<CPolygon> piece = poly.splitAtVertex(*it))
            pieces.push_back(std::move(piece));
}

// One pass of the fit-quality division over `pts`: runs grow from the last cut until their
// fit quality drops below qMin, then are cut at the vertex before. A run of two points that
// already fails (coincident points) cannot be cut and is passed over.
float fitErrorPass(const std::vector<Point2D>& pts, double qMin, std::vector<int>& cuts, std::vector<float>& quals)
{
    const int n = static_cast<int>(pts.size());
    int c = 0;
    int i = 1;
    float sum = 0.0f;
    while (i < n) {
        const float q = static_cast<float>(polygon_detail::lineFitQuality(&pts[static_cast<size_t>(c)], i - c + 1));
        if (q < qMin && i - 1 > c) {
            cuts.push_back(i - 1);
            quals.push_back(q);
            sum += q;
            c = i - 1;
        } else {
            ++i;
        }
    }
    return sum;
}

// The ends of a piece after projecting it onto its fitted line: its extreme vertices along the
// chord's dominant axis.
void fittedEnds(CPolygon& piece, Point2D& a, Point2D& b)
{
    piece.linearFit(false, false);
    int iMin = 0, iMax = 0;
    piece.extremeVertices(iMin, iMax);
    a = *piece.m_pts[static_cast<size_t>(iMin)];
    b = *piece.m_pts[static_cast<size_t>(iMax)];
}

// Length-weighted joint of two segment ends; equal weights when both lengths are 0.
Point2D joint(const Point2D& p, double w, const Point2D& q, double wq)
{
    if (!(w + wq > 0.0))
        return (p + q) * 0.5;
    return (p * w + q * wq) * (1.0 / (w + wq));
}

}  // namespace

void CPolygon::divideByAngle(Pieces& pieces, float thresholdDegrees)
{
    pieces.clear();
    const int n = getVertexNum();
    if (n < 3)
        return;
    if (static_cast<int>(m_normals.size()) != n)
        computeNormals(m_normals);
    const double limit = thresholdDegrees * 0.017453292519943295;
    std::vector<int> cuts;
    for (int i = 1; i <= n - 2; ++i) {
        const double dot = m_normals[static_cast<size_t>(i - 1)].dot(m_normals[static_cast<size_t>(i + 1)]);
        const double angle = std::acos(std::clamp(dot, -1.0, 1.0));
        if (std::fabs(angle) > limit)
            cuts.push_back(i);
    }
    splitAtCuts(*this, cuts, pieces);
}

void CPolygon::divideByCurvature(Pieces& pieces, float threshold)
{
    pieces.clear();
    const int n = getVertexNum();
    if (n < 3)
        return;
    std::vector<int> cuts;
    for (int i = 1; i <= n - 2; ++i) {
        const Point2D& a = *m_pts[static_cast<size_t>(i - 1)];
        const Point2D& b = *m_pts[static_cast<size_t>(i)];
        const Point2D& c = *m_pts[static_cast<size_t>(i + 1)];
        if (sampledBezierCurvature(a, b, b, c) > threshold)
            cuts.push_back(i);
    }
    splitAtCuts(*this, cuts, pieces);
}

float CPolygon::divideByFitError(Pieces& pieces, double qMin, std::vector<float>* qualities)
{
    pieces.clear();
    if (qualities)
        qualities->clear();
    const int n = getVertexNum();
    if (n <= 2)
        return 1.0f;
    std::vector<Point2D> pts;
    pts.reserve(static_cast<size_t>(n));
    for (const Point2D* p : m_pts)
        pts.push_back(*p);

    std::vector<int> forwardCuts;
    std::vector<float> forwardQuals;
    const float sumF = fitErrorPass(pts, qMin, forwardCuts, forwardQuals);

    std::reverse(pts.begin(), pts.end());
    std::vector<int> backwardCuts;
    std::vector<float> backwardQuals;
    const float sumB = fitErrorPass(pts, qMin, backwardCuts, backwardQuals);
    for (int& r : backwardCuts)
        r = n - 1 - r;

    const bool backward = sumB < sumF;
    if (qualities)
        *qualities = backward ? backwardQuals : forwardQuals;
    splitAtCuts(*this, backward ? backwardCuts : forwardCuts, pieces);
    return std::min(sumF, sumB);
}

CPolygon& CPolygon::fitPolyline(float qMin)
{
    Pieces pieces;
    std::vector<float> qualities;
    divideByFitError(pieces, qMin, &qualities);
    if (getVertexNum() == 0)
        return *this;

    Point2D a, b;
    fittedEnds(*this, a, b);
    double wPrev = length();
    clear();
    m_closed = false;
    addVertices({a, b});

    // The pieces are stored from the last piece of the line to the second.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        std::unique_ptr<CPolygon> piece = std::move(*it);
        if (piece->getVertexNum() < 2)
            continue;
        const double w = piece->length();
        Point2D p, q;
        fittedEnds(*piece, p, q);
        piece.reset();

        const Point2D first = *m_pts.front();
        const Point2D last = *m_pts.back();
        const int k = indexOfMin4(first.squaredDistance(p), first.squaredDistance(q), last.squaredDistance(p),
                                  last.squaredDistance(q));
        Point2D join, next;
        switch (k) {
        case 1:
            reverse();
            join = joint(p, w, first, wPrev);
            next = q;
            break;
        case 2:
            reverse();
            join = joint(q, w, first, wPrev);
            next = p;
            break;
        case 3:
            join = joint(p, w, last, wPrev);
            next = q;
            break;
        default:
            join = joint(q, w, last, wPrev);
            next = p;
            break;
        }
        delete m_pts.back();  // the last end gives way to the joint
        m_pts.pop_back();
        addVertices({join, next});
        wPrev = w;
    }
    return *this;
}
