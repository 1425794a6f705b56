// The group tests of a line pair and the obvious-gap test of lines that continue one another.
#include <cstdio>
#include <set>

#include "linedrawing/LineAnalysisUtil.h"
#include "linedrawing/MultiPolygon.h"

// Lines a and b may be grouped within distance dist only if they pass four tests in turn: far
// ends, overlap length, overlap continuity and fork. The first test that fails returns false at
// once, and print traces each step.
bool CMultiPolygon::testLinePair(int a, int b, float dist, bool print)
{
    CPolygon* A = getLine(a);
    CPolygon* B = getLine(b);
    if (!A || !B || A->getVertexNum() < 1 || B->getVertexNum() < 1)
        return false;
    // The kSearch calls below need m_kdTrees to hold one tree per line, indexed the same way as
    // getLine.
    buildSearchTrees(false);
    if (print)
        std::printf("%d %d\n", a, b);
    const float r2 = dist * dist;
    const LineKdTree& treeA = *m_kdTrees[static_cast<size_t>(a)];
    const LineKdTree& treeB = *m_kdTrees[static_cast<size_t>(b)];
    const int na = A->getVertexNum(), nb = B->getVertexNum();

    // Far ends: an end vertex whose nearest vertex on the other line lies beyond dist.
    auto isFar = [r2](const Point2D& p, const LineKdTree& other) {
        // d is compared against dist squared, so kSearch reports a squared distance here. An empty
        // tree counts as far.
        int idx = 0;
        double d = 0.0;
        if (other.kSearch(p.x, p.y, 1, &idx, &d) < 1)
            return true;
        return d > static_cast<double>(r2);
    };
    int farA = 0, farB = 0;
    const Point2D* ends[4] = {A->firstVertex(), A->lastVertex(), B->firstVertex(), B->lastVertex()};
    // A's two ends are checked against B's tree, then B's ends against A's. The loop stops once
    // three ends are far, because that already rejects the pair. Example: if both of A's ends and
    // B's first end are far, then farA=2 and farB=1, and B's last end is never checked.
    for (int e = 0; e < 4 && farA + farB < 3; ++e) {
        if (isFar(*ends[e], e < 2 ? treeB : treeA))
            ++(e < 2 ? farA : farB);
    }
    if (farA + farB >= 3) {
        if (print)
            std::printf("Line %d and %d has too many far end V!\n", a, b);
        return false;
    }
    if (print)
        std::printf("Far End test PASS!\n");

    std::set<int> covA, covB;
    coverLinePair(*this, a, b, dist, covA, covB);
    closeCoveredEnds(covA, na);
    closeCoveredEnds(covB, nb);

    // After closing, each line needs at least two covered vertices for the overlap to count.
    if (covA.size() <= 1) {
        if (print)
            std::printf("overlapped zone on line %d by line %d is too short!\n", a, b);
        return false;
    }
    if (covB.size() <= 1) {
        if (print)
            std::printf("overlapped zone on line %d by line %d is too short!\n", b, a);
        return false;
    }
    if (print)
        std::printf("Sufficient test PASS!\n");

    struct Side {
        bool continuous = false;
        bool hasZone = false;
        int first = 0, last = 0;
    };
    // Contiguous coverage gives a zone from its lowest to its highest index. Scattered coverage
    // counts only when coversMostOfLine holds. It then leaves hasZone false and zeroes that line's
    // far count, which skips the fork test below.
    auto continuity = [print](const std::set<int>& cov, int n, int self, int other, int& farCount) {
        Side s;
        if (isContiguous(cov)) {
            s.continuous = s.hasZone = true;
            s.first = *cov.begin();
            s.last = *cov.rbegin();
            return s;
        }
        if (print)
            std::printf("coverage of Line %d by line %d is incontinuous.\n", self, other);
        if (coversMostOfLine(cov, n)) {
            s.continuous = true;
            farCount = 0;
        }
        return s;
    };
    const Side sa = continuity(covA, na, a, b, farA);
    const Side sb = continuity(covB, nb, b, a, farB);
    if (!sa.continuous && !sb.continuous) {
        if (print)
            std::printf("both side incontinuous, invalid group.\n");
        return false;
    }
    if (print)
        std::printf("overlapping zone continuity test PASS!\n");

    // The fork test runs only while both lines still have a far end.
    if (farA != 0 && farB != 0) {
        // Inward vector from the line's covered end into the line; false when the zone touches
        // neither end.
        auto inward = [](const CPolygon& line, const Side& s, Point2D& v) {
            // The zone must start at vertex 0 or end at the last vertex. When it does both, the
            // start branch is used. Example: n=5 and zone 0..2 give v = vertex 2 minus vertex 0.
            const int n = line.getVertexNum();
            if (!s.hasZone || (s.first != 0 && s.last != n - 1))
                return false;
            if (s.first == 0)
                v = *line.vertices()[static_cast<size_t>(s.last)] - *line.vertices()[0];
            else
                v = *line.vertices()[static_cast<size_t>(s.first)] - *line.vertices()[static_cast<size_t>(n - 1)];
            return true;
        };
        Point2D va, vb;
        // A side with no zone, or with a zone away from both ends, rejects the pair here.
        if (!inward(*A, sa, va) || !inward(*B, sb, vb))
            return false;
        // A non-negative dot product means both covered parts run the same way out of their ends,
        // so the lines split from a shared stretch. A negative one means they overlap head to tail
        // and continue one another.
        if (va.dot(vb) >= 0.0) {
            if (print)
                std::printf("overlapped zone on line %d by line %d is a Fork!\n", b, a);
            return false;
        }
    }
    if (print)
        std::printf("Fork test PASS!\n");
    return true;
}

bool CMultiPolygon::hasObviousGap(int a, int b)
{
    // The result is true only when each line's key vertex is the zone vertex nearest to the other
    // line's key vertex. The two zones then meet just at these ends.
    CPolygon* P = getLine(a);
    CPolygon* Q = getLine(b);
    if (!P || !Q || P->m_selectedVertices.empty() || Q->m_selectedVertices.empty())
        return false;
    auto keyVertex = [](const CPolygon& line) {
        const auto& z = line.m_selectedVertices;
        // The key is vertex 0 when the zone's first entry is 0; otherwise it is the zone's last
        // entry.
        return z.front() == 0 ? z.front() : z.back();
    };
    auto zonePoints = [](const CPolygon& line) {
        std::vector<Point2D> pts;
        for (int v : line.m_selectedVertices)
            if (const Point2D* p = line.getVertex(v))
                pts.push_back(*p);
        return pts;
    };
    const int kp = keyVertex(*P), kq = keyVertex(*Q);
    const Point2D* pKey = P->getVertex(kp);
    const Point2D* qKey = Q->getVertex(kq);
    if (!pKey || !qKey)
        return false;
    // The trees hold zone points only, so kSearch yields positions in the zone list.
    const LineKdTree treeP(zonePoints(*P));
    const LineKdTree treeQ(zonePoints(*Q));
    int ip = -1, iq = -1;
    double d = 0.0;
    if (treeP.kSearch(qKey->x, qKey->y, 1, &ip, &d) < 1 || treeQ.kSearch(pKey->x, pKey->y, 1, &iq, &d) < 1)
        return false;
    // Tree positions are zone positions.
    const int nearestOnP = P->m_selectedVertices[static_cast<size_t>(ip)];
    const int nearestOnQ = Q->m_selectedVertices[static_cast<size_t>(iq)];
    if (nearestOnP == kp && nearestOnQ == kq) {
        std::printf("obvious gap.\n");
        return true;
    }
    return false;
}
