// Grouping lines after gathering (each line linked to the line its vertices are nearest to),
// the group hulls and the PCA-box merge criterion of two lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "support/Messages.h"
#include "linedrawing/LineAnalysisUtil.h"
#include "linedrawing/MultiPolygon.h"
#include "numerics/Fitting.h"

// Links each line to the line that most of its vertices are nearest to. Every line then goes into
// exactly one group; the groups are the connected sets of these links, each stored as ascending
// line indices, and m_lineGroup maps each line back to its group.
void CMultiPolygon::GroupingAfterGathering()
{
    const int count = getLineNum();
    std::printf("####GroupingAfterGathering :\n");
    std::printf("\tbuild search tree and other stuff...");
    std::vector<Point2D> all;
    // Indices firstPoint[l] up to firstPoint[l + 1] - 1 are line l's vertices in all, so the extra
    // last slot closes the last line's range; lineOfPoint maps the other way.
    std::vector<int> firstPoint(static_cast<size_t>(count) + 1, 0);
    std::vector<int> lineOfPoint;
    for (int l = 0; l < count; ++l) {
        firstPoint[static_cast<size_t>(l)] = static_cast<int>(all.size());
        for (const Point2D* p : m_lines[static_cast<size_t>(l)]->vertices()) {
            all.push_back(*p);
            lineOfPoint.push_back(l);
        }
    }
    firstPoint[static_cast<size_t>(count)] = static_cast<int>(all.size());
    std::vector<int> nearest(static_cast<size_t>(count), -1);
    {
        const LineKdTree tree(all);
        std::printf("..done\n");

        std::printf("\tfind for every V's nearest other poly idx...");
        std::vector<int> votes(static_cast<size_t>(count), 0);
        std::vector<int> idx;
        std::vector<double> dists;
        for (int w = 0; w < count; ++w) {
            std::fill(votes.begin(), votes.end(), 0);
            const CPolygon& line = *m_lines[static_cast<size_t>(w)];
            const int nw = line.getVertexNum();
            const int own0 = firstPoint[static_cast<size_t>(w)], own1 = firstPoint[static_cast<size_t>(w) + 1];
            bool anyVote = false;
            for (const Point2D* p : line.vertices()) {
                // Asks for nw + 2 neighbours; the tree answers at most as many as it holds.
                const int got = tree.kSearch(p->x, p->y, nw + 2, idx, dists);
                // Answer 0 is skipped as the query vertex itself. At most nw - 1 further answers
                // can be the line's own vertices, so whenever all nw + 2 answers come back, one
                // lies on another line. Only the nearest foreign point votes, once per vertex.
                for (int k = 1; k < got; ++k) {
                    const int pi = idx[static_cast<size_t>(k)];
                    if (pi < 0)
                        continue;
                    if (pi < own0 || pi >= own1) {
                        ++votes[static_cast<size_t>(lineOfPoint[static_cast<size_t>(pi)])];
                        anyVote = true;
                        break;
                    }
                }
            }
            // The line with most votes wins, and ties go to the lowest index. w itself never gets
            // a vote, so it cannot win while any vote exists. Without a vote, best stays -1 and
            // both messages below are shown.
            int best = -1;
            if (anyVote) {
                best = 0;
                for (int o = 1; o < count; ++o)
                    if (votes[static_cast<size_t>(o)] > votes[static_cast<size_t>(best)])
                        best = o;
            } else {
                showErrorMessage("the %d poly has no nearest poly? not right..", w);
            }
            if (best < 0 || best >= count)
                showErrorMessage("the %d poly's nearest poly is not in valid range..", w);
            nearest[static_cast<size_t>(w)] = best;
        }
        std::printf("..done\n");
    }

    std::printf("start to scan the near-relationship to form the Group-Bag...");
    // Each link is walked once. The walk follows a chain (a to b, then b's own entry) while it
    // can, otherwise it resumes at the smallest pending line.
    std::map<int, int> pending;
    for (int l = 0; l < count; ++l)
        pending[l] = nearest[static_cast<size_t>(l)];
    std::vector<std::set<int>> bags;
    auto bagOf = [&bags](int line) {
        for (size_t i = 0; i < bags.size(); ++i)
            if (bags[i].count(line))
                return static_cast<int>(i);
        return -1;
    };
    auto current = pending.begin();
    while (!pending.empty()) {
        const int a = current->first;
        const int b = current->second;
        pending.erase(current);
        int next = -1;  // line whose entry comes next, or -1 for the first pending entry
        const int ba = bagOf(a);
        // Every link puts a and b into one bag, merging bags when they differ. Example: links 0→1,
        // 1→0, 2→1 make bag {0,1}; the walk then follows to 1, finds 0 already there, resumes at 2
        // and adds it, giving one bag {0,1,2}.
        if (b < 0 || b >= count) {
            // A line without a nearest line stays alone.
            if (ba < 0)
                bags.push_back({a});
        } else if (ba >= 0) {
            const int bb = bagOf(b);
            if (bb == ba) {
            } else if (bb >= 0) {
                std::set<int>& A = bags[static_cast<size_t>(ba)];
                std::set<int>& B = bags[static_cast<size_t>(bb)];
                // The smaller bag is poured into the larger and left empty rather than erased;
                // empty bags are skipped when the groups are built.
                if (A.size() > B.size()) {
                    A.insert(B.begin(), B.end());
                    B.clear();
                } else {
                    B.insert(A.begin(), A.end());
                    A.clear();
                }
            } else {
                bags[static_cast<size_t>(ba)].insert(b);
                next = b;
            }
        } else {
            const int bb = bagOf(b);
            if (bb >= 0) {
                bags[static_cast<size_t>(bb)].insert(a);
            } else {
                bags.push_back({a, b});
                next = b;
            }
        }
        if (pending.empty())
            break;
        current = next >= 0 ? pending.find(next) : pending.end();
        if (current == pending.end())
            current = pending.begin();
    }
    std::printf("..done\n");

    // Only non-empty bags become groups, so group numbers are dense; every line lands in one bag,
    // so each m_lineGroup entry is overwritten.
    m_groups.clear();
    for (const auto& bag : bags)
        if (!bag.empty())
            m_groups.emplace_back(bag.begin(), bag.end());
    m_groupNum = static_cast<int>(m_groups.size());
    std::printf("Totally %d non-zero groups have been found.\n", m_groupNum);
    m_lineGroup.assign(static_cast<size_t>(count), 0);
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (int l : m_groups[g])
            m_lineGroup[static_cast<size_t>(l)] = static_cast<int>(g);
    m_groupsValid = true;
}

// Deletes the old hull polygons, then builds one hull per group with convexHullOfLines; slots past
// m_groups' size stay null.
void CMultiPolygon::buildGroupHulls()
{
    for (CPolygon* h : m_groupHulls)
        delete h;
    m_groupHulls.assign(static_cast<size_t>(std::max(0, m_groupNum)), nullptr);
    for (size_t g = 0; g < m_groupHulls.size() && g < m_groups.size(); ++g)
        m_groupHulls[g] = convexHullOfLines(&m_groups[g]);
    m_showGroupHulls = true;
}

// Compares the PCA box of both lines' vertices taken together with their own boxes. Returns the
// merged area over the sum of both areas: own products 6 and 4 with a merged 12 give 1.2. The
// ratio to the larger area (12 / 6 = 2) and two axis angles are only printed.
double CMultiPolygon::testPcaBoxMerge(int i, int j, int /*unused*/)
{
    CPolygon* Li = getLine(i);
    CPolygon* Lj = getLine(j);
    if (!Li || !Lj)
        return 0.0;
    Li->computePCABBox();
    Li->m_showPCABBox = false;
    Lj->computePCABBox();
    Lj->m_showPCABBox = false;
    // The scratch buffer grows to hold both lines.
    std::vector<Point2D> pts;
    for (const Point2D* p : Li->vertices())
        pts.push_back(*p);
    for (const Point2D* p : Lj->vertices())
        pts.push_back(*p);
    std::vector<const Point2D*> ptrs;
    fillScratch(m_fitPoints, pts, ptrs);
    double centre[2] = {0, 0}, extents[2] = {0, 0}, u[2] = {0, 0}, axis2[2] = {0, 0};
    computePcaBoundingBox(ptrs.data(), static_cast<int>(ptrs.size()), centre, extents, u, axis2);

    std::printf("pLi->m_PCABBoxAxisLen\t:\t[%g,\t%g]\n", Li->m_PCABBoxAxisLen.x, Li->m_PCABBoxAxisLen.y);
    std::printf("pLj->m_PCABBoxAxisLen\t:\t[%g,\t%g]\n", Lj->m_PCABBoxAxisLen.x, Lj->m_PCABBoxAxisLen.y);
    std::printf("Merged AxisLen\t:\t[%g,\t%g]\n", extents[0], extents[1]);
    const double Ai = Li->m_PCABBoxAxisLen.x * Li->m_PCABBoxAxisLen.y;
    const double Aj = Lj->m_PCABBoxAxisLen.x * Lj->m_PCABBoxAxisLen.y;
    const double A = extents[0] * extents[1];
    const double sumRatio = A / (Ai + Aj);
    const double maxRatio = A / std::max(Ai, Aj);
    std::printf("Area_i %g\n", Ai);
    std::printf("Area_j %g\n", Aj);
    std::printf("面积和比 %g\n", sumRatio);
    std::printf("最大面积比%g\n", maxRatio);

    const float li = Li->length(), lj = Lj->length();
    // The main axes, weighted by line length, sum to one direction, made unit length unless nearly
    // zero. Its angle to the merged main axis comes from the absolute cosine, so opposite
    // directions count as parallel.
    Point2D d = Li->m_PCABBoxAxes[0] * static_cast<double>(li) + Lj->m_PCABBoxAxes[0] * static_cast<double>(lj);
    if (d.length() >= 0.0001)
        d = d / d.length();
    const Point2D U(u[0], u[1]);
    const float weighted = clampedAcosDegrees(std::fabs(static_cast<float>(d.dot(U))));
    std::printf("加权轴偏角 %g\n", static_cast<double>(weighted));
    // Equal lengths pick Lj's axis.
    const Point2D longest = lj < li ? Li->m_PCABBoxAxes[0] : Lj->m_PCABBoxAxes[0];
    const float maxDev = clampedAcosDegrees(std::fabs(static_cast<float>(longest.dot(U))));
    std::printf("最大轴偏角 %g\n", static_cast<double>(maxDev));
    return sumRatio;
}
