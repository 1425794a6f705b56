// Relinking of lines at T junctions (the straightest continuation becomes one line) and the
// insertion of gap junction points into the lines they meet.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "support/Messages.h"
#include "linedrawing/BranchFit.h"
#include "linedrawing/ContourGraph.h"
#include "linedrawing/MultiPolygon.h"

namespace {

const double kDegree = 0.017453292519943295;

struct SwitchEntry {
    JunctionRecord j;
    bool lower = true;  // line A continues into the lower part of the other line (0..otherVertex)
    bool skip = false;  // its end was lost when a closed line was opened
};

float angleOf(const Point2D& a, const Point2D& b)
{
    float c = static_cast<float>(a.x * b.x + a.y * b.y);
    c = std::max(-1.0f, std::min(1.0f, c));
    return std::acos(c);
}

}  // namespace

void CMultiPolygon::fitSwitchmanDirections(double R, double angDiff)
{
    std::printf("Fit Direction for Switchman with Radius=%s,  AngDiffThred=%s, ", consoleNumber(R).c_str(),
                consoleNumber(angDiff).c_str());
    const float delta = static_cast<float>(angDiff * kDegree);

    // 1.-3. Which junctions to switch, and to which side.
    std::vector<SwitchEntry> entries;
    for (const JunctionRecord& J : m_lineEnds) {
        const CPolygon* A = getLine(J.line);
        const CPolygon* B = getLine(J.otherLine);
        if (!A || !B)
            continue;
        const int nA = A->getVertexNum(), nB = B->getVertexNum();
        const int s = J.otherVertex;
        if (nA < 1 || s < 0 || s >= nB || (J.endVertex != 0 && J.endVertex != nA - 1))
            continue;  // a record that no longer fits the lines
        const Point2D P(J.x, J.y);
        const std::vector<int> aRun = J.endVertex == 0 ? vertexRun(1, nA - 1, nA) : vertexRun(nA - 2, 0, nA);
        // A branch without vertices keeps the direction (0, 0): every angle with it is pi/2.
        const Point2D dA = fitBranchDirection(P, *A, aRun, R, m_fitPoints).dir;
        const Point2D dL = fitBranchDirection(P, *B, vertexRun(s, 0, nB), R, m_fitPoints).dir;
        const Point2D dU = fitBranchDirection(P, *B, vertexRun(s, nB - 1, nB), R, m_fitPoints).dir;
        const float aAL = angleOf(dA, dL), aAU = angleOf(dA, dU), aLU = angleOf(dL, dU);
        if (aAL > aLU + delta && aAL > aAU + delta)
            entries.push_back(SwitchEntry{J, true, false});
        else if (aAU > aLU + delta && aAU > aAL + delta)
            entries.push_back(SwitchEntry{J, false, false});
    }
    std::printf("%d junctions to switch...", static_cast<int>(entries.size()));

    // 5. Rewire, entry by entry; the later entries follow the lines and vertices they refer to.
    const int count = static_cast<int>(entries.size());
    for (int e = 0; e < count; ++e) {
        SwitchEntry& E = entries[e];
        if (E.skip)
            continue;
        const int a = E.j.line, b = E.j.otherLine;
        if (!getLine(a) || !getLine(b))
            continue;
        CPolygon* B = m_lines[b];
        const int nB = B->getVertexNum();
        if (E.j.otherVertex < 0 || E.j.otherVertex >= nB)
            continue;
        // 1. Make A continue into the lower part: reverse B when it is to go on into the upper.
        if (!E.lower) {
            B->reverse();
            for (int k = e; k < count; ++k) {
                SwitchEntry& F = entries[k];
                if (F.j.otherLine == b) {
                    F.lower = !F.lower;
                    F.j.otherVertex = nB - 1 - F.j.otherVertex;
                }
                if (F.j.line == b)
                    F.j.endVertex = nB - 1 - F.j.endVertex;
            }
        }
        const int s = E.j.otherVertex;
        if (a == b) {
            // 2. An end meeting its own line: turn the stretch s..n-1 around.
            const int n = nB;
            std::reverse(B->m_pts.begin() + s, B->m_pts.end());
            for (int k = e + 1; k < count; ++k) {
                SwitchEntry& F = entries[k];
                if (F.j.otherLine == b) {
                    F.lower = !F.lower;
                    if (F.j.otherVertex >= s)
                        F.j.otherVertex = s + n - 1 - F.j.otherVertex;
                }
                if (F.j.line == b && F.j.endVertex >= s)
                    F.j.endVertex = s;
            }
            continue;
        }
        // 3. Cut B at s: B keeps 0..s, the new line U holds s..nB-1. A closed B only opens in
        // place, and a cut at B's own end makes no new line: the entry has no further effect.
        const bool wasClosed = B->closed();
        std::unique_ptr<CPolygon> U = B->splitAtVertex(s);
        if (!U) {
            if (wasClosed && !B->closed()) {
                // Opened in place: vertex s became vertex 0. Later entries on B follow their
                // vertices; an end of B that now lies inside the opened line is no end any more.
                for (int k = e + 1; k < count; ++k) {
                    SwitchEntry& F = entries[k];
                    if (F.j.otherLine == b)
                        F.j.otherVertex = (F.j.otherVertex - s + nB) % nB;
                    if (F.j.line == b)
                        F.skip = true;
                }
            }
            continue;
        }
        CPolygon* A = m_lines[a];
        if (E.j.type == 0)
            B->eraseLastVertex();  // it coincides with A's end
        // Which later entries refer to what, before anything is renumbered.
        std::vector<char> onUpperB(count, 0), endOnUpperB(count, 0), onA(count, 0), endOnA(count, 0);
        for (int k = e + 1; k < count; ++k) {
            const SwitchEntry& F = entries[k];
            onUpperB[k] = F.j.otherLine == b && F.j.otherVertex >= s;
            endOnUpperB[k] = F.j.line == b && F.j.endVertex >= s;
            onA[k] = F.j.otherLine == a;
            endOnA[k] = F.j.line == a;
        }
        // U takes A's slot.
        m_lines[a] = U.release();
        const int nBcut = B->getVertexNum();
        const int nA = A->getVertexNum();
        const bool inOrder = E.j.endVertex == 0;
        // B takes A's vertices over, A's junction end first.
        std::vector<Point2D*> moved = A->m_pts;
        if (!inOrder)
            std::reverse(moved.begin(), moved.end());
        A->m_pts.clear();
        for (Point2D* p : moved)
            B->m_pts.push_back(p);
        forgetSynthesisLine(A);
        delete A;
        for (int k = e + 1; k < count; ++k) {
            SwitchEntry& F = entries[k];
            if (onUpperB[k]) {
                F.j.otherLine = a;
                F.j.otherVertex -= s;
            }
            if (endOnUpperB[k]) {
                F.j.line = a;
                F.j.endVertex -= s;
            }
            if (onA[k]) {
                F.j.otherLine = b;
                if (inOrder) {
                    F.j.otherVertex += nBcut;
                } else {
                    F.lower = !F.lower;
                    F.j.otherVertex = nBcut + nA - 1 - F.j.otherVertex;
                }
            }
            if (endOnA[k]) {
                F.j.line = b;
                F.j.endVertex = inOrder ? F.j.endVertex + nBcut : nBcut + nA - 1 - F.j.endVertex;
            }
        }
    }
    std::printf("done.\n");
    for (CPolygon* line : m_lines)
        line->update(true);
    updateLineIndices();
    invalidateSearchTrees();
}

void CMultiPolygon::GapJncInsertion()
{
    showInfoMessage("GapJncInsertion.");
    const int count = static_cast<int>(m_lineEnds.size());
    std::vector<char> marked(static_cast<size_t>(count), 0);
    std::map<int, std::vector<int>> onLine;  // other line -> its records
    for (int t = 0; t < count; ++t) {
        const JunctionRecord& r = m_lineEnds[t];
        const CPolygon* L = getLine(r.otherLine);
        if (!L || r.otherVertex < 0 || r.otherVertex >= L->getVertexNum())
            continue;
        onLine[r.otherLine].push_back(t);
        if (r.type != 1 || r.otherVertex + 1 >= L->getVertexNum())
            continue;
        const Point2D next = *L->vertices()[r.otherVertex + 1];
        if ((next - Point2D(r.x, r.y)).squaredLength() > 0.2)
            marked[t] = 1;
    }
    for (auto& entry : onLine) {
        const int li = entry.first;
        CPolygon* L = m_lines[li];
        std::vector<int>& recs = entry.second;
        auto sqFromVertex = [&](int t) {
            const JunctionRecord& r = m_lineEnds[t];
            return (*L->vertices()[r.otherVertex] - Point2D(r.x, r.y)).squaredLength();
        };
        std::stable_sort(recs.begin(), recs.end(), [&](int p, int q) {
            if (m_lineEnds[p].otherVertex != m_lineEnds[q].otherVertex)
                return m_lineEnds[p].otherVertex < m_lineEnds[q].otherVertex;
            return sqFromVertex(p) < sqFromVertex(q);
        });
        for (size_t w = 0; w < recs.size(); ++w) {
            if (!marked[recs[w]])
                continue;
            const JunctionRecord& r = m_lineEnds[recs[w]];
            const int last = L->getVertexNum() - 1;
            if (r.otherVertex + 1 > last + 1)
                continue;
            L->insertVertex(r.otherVertex + 1, new Point2D(r.x, r.y));
            for (size_t z = w; z < recs.size(); ++z)
                ++m_lineEnds[recs[z]].otherVertex;
            for (JunctionRecord& o : m_lineEnds)
                if (o.line == li && o.endVertex == last && last > 0)
                    ++o.endVertex;
        }
    }
    invalidateSearchTrees();
}
