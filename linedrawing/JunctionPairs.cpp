// Branch directions at junctions, the filtering of junctions by the angles between their
// branches, and the links between junction ends that face each other.
#include <cmath>

#include "linedrawing/BranchFit.h"
#include "linedrawing/MultiPolygon.h"

namespace {

// Keeps only the junctions whose three branches (the own line leaving the end, and the met line on
// either side of the meeting vertex) all lie at least a given angle apart, and stores their branch
// directions. It then links kept junction ends that face each other across a short distance.
// findJunctionPairs must run after detection because it rebuilds m_endIdx from m_lineEnds.
// matchEndPoints reads only the indices and directions that findJunctionPairs leaves behind.
const double kDegree = 0.017453292519943295;

// arccos in single precision, the argument kept within -1..1 against rounding.
float angleOf(double cosine)
{
    float c = static_cast<float>(cosine);
    if (c > 1.0f)
        c = 1.0f;
    if (c < -1.0f)
        c = -1.0f;
    return std::acos(c);
}

double dot(const Point2D& a, const Point2D& b)
{
    return a.x * b.x + a.y * b.y;
}

}  // namespace

void CMultiPolygon::findJunctionPairs(double radius, double angleDeg)
{
    // The limit is in radians: angleDeg 30 gives about 0.524.
    const double limit = angleDeg * kDegree;
    m_endIdx.clear();
    for (int t = 0; t < static_cast<int>(m_lineEnds.size()); ++t) {
        JunctionRecord& J = m_lineEnds[t];
        // Records made before the lines changed may point nowhere: such a junction is dropped.
        const CPolygon* own = getLine(J.line);
        const CPolygon* other = getLine(J.otherLine);
        if (!own || !other || own->getVertexNum() < 1 || J.otherVertex < 0 || J.otherVertex >= other->getVertexNum())
            continue;
        const int nOwn = own->getVertexNum();
        const int nOther = other->getVertexNum();
        const Point2D P(J.x, J.y);
        // The own branch runs from the junction end inward: forwards from vertex 0, or backwards
        // from the last vertex.
        const std::vector<int> ownRun = J.endVertex == 0 ? vertexRun(0, nOwn - 1, nOwn) : vertexRun(nOwn - 1, 0, nOwn);
        const BranchFit fo = fitBranchDirection(P, *own, ownRun, radius, m_fitPoints);
        if (!fo.reaches)
            continue;
        // An empty branch (the junction on the other line's last vertex) simply does not reach.
        const BranchFit fl = fitBranchDirection(P, *other, vertexRun(J.otherVertex, 0, nOther), radius, m_fitPoints);
        // The lower branch walks from the met vertex back to vertex 0, and the upper one from the
        // next vertex to the last. For a gap, the met vertex is the first of the met segment, so
        // the two sides split at that segment.
        const BranchFit fu =
            fitBranchDirection(P, *other, vertexRun(J.otherVertex + 1, nOther - 1, nOther), radius, m_fitPoints);
        if (!fl.reaches && !fu.reaches)
            continue;
        const float t1 = angleOf(dot(fo.dir, fl.dir));
        const float t2 = angleOf(dot(fu.dir, fo.dir));
        const float t3 = angleOf(dot(fu.dir, fl.dir));
        // The start value lies above any acos result (at most pi), so the first angle always
        // replaces it.
        float smallest = 6.2831855f;
        for (float a : {t1, t2, t3})
            if (a < smallest)
                smallest = a;
        // Example: branches at 0, 90 and 180 degrees give angles of 90, 90 and 180 degrees; with
        // angleDeg 30 the smallest (90) passes, and equality also passes. A junction that fails
        // stays in m_lineEnds but gets no index.
        if (limit <= smallest) {
            J.ownDir[0] = fo.dir.x;
            J.ownDir[1] = fo.dir.y;
            J.lowerDir[0] = fl.dir.x;
            J.lowerDir[1] = fl.dir.y;
            J.upperDir[0] = fu.dir.x;
            J.upperDir[1] = fu.dir.y;
            m_endIdx.push_back(t);
        }
    }
}

int CMultiPolygon::matchEndPoints(double dist, double angleDeg)
{
    m_endLinks.clear();
    if (m_endIdx.empty())
        return 0;
    const double r2 = dist * dist;
    const double limit = angleDeg * kDegree;
    const int count = static_cast<int>(m_lineEnds.size());
    for (size_t i = 0; i < m_endIdx.size(); ++i) {
        if (m_endIdx[i] < 0 || m_endIdx[i] >= count)
            continue;
        const JunctionRecord& p = m_lineEnds[m_endIdx[i]];
        const Point2D pp(p.x, p.y), pd(p.ownDir[0], p.ownDir[1]);
        double bestSum = 0.0;
        int best = -1;
        // Only later indices are tried, so each pair is weighed once and a link always runs from
        // the earlier kept junction to the later one. A junction can still appear in several
        // links.
        for (size_t j = i + 1; j < m_endIdx.size(); ++j) {
            if (m_endIdx[j] < 0 || m_endIdx[j] >= count)
                continue;
            const JunctionRecord& q = m_lineEnds[m_endIdx[j]];
            const Point2D qp(q.x, q.y), qd(q.ownDir[0], q.ownDir[1]);
            const Point2D v = qp - pp;
            if (v.squaredLength() >= r2)
                continue;
            const double lv = v.length(), lp = pd.length(), lq = qd.length();
            if (lv == 0.0 || lp == 0.0 || lq == 0.0)
                continue;  // no direction to compare
            // ownDir points away from p along its line, so alpha reaches pi when q lies straight
            // beyond p's end. Two ends facing each other across a straight gap give alpha = beta =
            // pi, a sum of 2 pi.
            const double alpha = angleOf(dot(v, pd) / (lv * lp));
            const double beta = angleOf(dot(v * -1.0, qd) / (lv * lq));
            // bestSum starts at 0, so a zero sum never wins, and on ties the earlier candidate is
            // kept.
            if (alpha + beta > bestSum) {
                bestSum = alpha + beta;
                best = m_endIdx[j];
            }
        }
        if (best >= 0 && bestSum > limit)
            m_endLinks.emplace_back(m_endIdx[i], best);
    }
    return static_cast<int>(m_endLinks.size());
}
