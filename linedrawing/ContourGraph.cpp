/*
 * Turns polylines into two-point fragments and builds a graph over them, with four nodes per
 * fragment numbered 4k to 4k+3. Each fragment gets two solid edges, and each gap between nearby
 * fragment ends gets two dashed edges weighted by gap length, bend and signed area.
 * scaleContourEdges maps those weights onto a common range. From a flat list of fragment pairs,
 * orderCycleFragments puts the fragments in cycle order, and contourPointsOfCycle turns that order
 * into a closed point list.
 */
#include "linedrawing/ContourGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <locale>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "polygon/Polygon.h"

namespace {

// The angle at a gap end between its own fragment and the gap must reach this value.
const double HALF_PI = 1.5707963267948966;
// Largest curvature a gap may have when lambda is positive.
const double MAX_BEND = 40.0;
// After scaling, the largest cost and the largest absolute area both become this value.
const double SCALED_RANGE = 600.0;

// Signed trapezoid from U to V down to the x axis.
double trapezoid(const Point2D& u, const Point2D& v)
{
    // Summed around a closed path, these terms give its signed area; u = (0, 1) and v = (2, 3)
    // give 4.
    return (v.x - u.x) * (u.y + v.y) / 2.0;
}

// Unsigned angle between two vectors; 0 when both the cross and the dot product vanish.
double gapAngle(const Point2D& p, const Point2D& q)
{
    const double cross = p.x * q.y - p.y * q.x;
    const double dot = p.x * q.x + p.y * q.y;
    if (cross == 0.0 && dot == 0.0)
        return 0.0;
    return std::fabs(std::atan2(cross, dot));
}

bool finiteFragment(const Fragment& f)
{
    return std::isfinite(f.x0) && std::isfinite(f.y0) && std::isfinite(f.x1) && std::isfinite(f.y1);
}

}  // namespace

std::vector<std::vector<int>> contourGapCandidates(const std::vector<Fragment>& fragments, double maxDist)
{
    const int count = static_cast<int>(fragments.size());
    // later[i] lists only candidates j > i, so each pair is met once.
    std::vector<std::vector<int>> later(static_cast<std::size_t>(count));
    // Cells of side maxDist: an end within maxDist of another lies at most one cell away, two
    // with the rounding of the cell numbers. Fragments with a coordinate that is not finite are
    // candidates of every other fragment, as are all pairs when no grid fits.
    double extent = 0.0;
    for (const Fragment& f : fragments)
        if (finiteFragment(f))
            extent = std::max({extent, std::fabs(f.x0), std::fabs(f.y0), std::fabs(f.x1), std::fabs(f.y1)});
    // A zero, negative or non-finite maxDist, or cell numbers too large, fall back to every pair.
    const bool grid = maxDist > 0.0 && std::isfinite(maxDist) && extent / maxDist < 1e15;
    if (!grid) {
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                later[i].push_back(j);
        return later;
    }
    // floor puts -0.5 in cell -1 when maxDist is 1, not in cell 0.
    auto cellOf = [maxDist](double v) { return static_cast<long long>(std::floor(v / maxDist)); };
    // Cells that share a key only add candidates.
    auto key = [](long long cx, long long cy) {
        return static_cast<unsigned long long>(cx) * 1000003ULL + static_cast<unsigned long long>(cy);
    };
    std::unordered_map<unsigned long long, std::vector<int>> cells;
    std::vector<int> wild;
    for (int k = 0; k < count; ++k) {
        const Fragment& f = fragments[k];
        if (!finiteFragment(f)) {
            wild.push_back(k);
            continue;
        }
        const long long ax = cellOf(f.x0), ay = cellOf(f.y0), bx = cellOf(f.x1), by = cellOf(f.y1);
        cells[key(ax, ay)].push_back(k);
        // A fragment with both ends in one cell is listed there once.
        if (bx != ax || by != ay)
            cells[key(bx, by)].push_back(k);
    }
    for (int i = 0; i < count; ++i) {
        std::vector<int>& out = later[i];
        const Fragment& f = fragments[i];
        if (!finiteFragment(f)) {
            for (int j = i + 1; j < count; ++j)
                out.push_back(j);
            continue;
        }
        for (const Point2D& p : {f.a(), f.b()}) {
            const long long cx = cellOf(p.x), cy = cellOf(p.y);
            // Searches the five by five cells around each end of fragment i.
            for (long long dx = -2; dx <= 2; ++dx)
                for (long long dy = -2; dy <= 2; ++dy) {
                    auto it = cells.find(key(cx + dx, cy + dy));
                    if (it == cells.end())
                        continue;
                    for (int j : it->second)
                        if (j > i)
                            out.push_back(j);
                }
        }
        for (int j : wild)
            if (j > i)
                out.push_back(j);
        // Both ends can meet the same fragment, so duplicates are removed.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return later;
}

std::string consoleNumber(double value)
{
    std::ostringstream s;
    // The classic locale always writes a point as the decimal mark.
    s.imbue(std::locale::classic());
    s << value;
    return s.str();
}

bool fragmentEndBIsRight(const Fragment& f)
{
    // On a tie in x, end b counts as right when it is not below a.
    return f.x1 > f.x0 || (f.x1 == f.x0 && f.y1 >= f.y0);
}

std::vector<std::pair<int, int>> fragmentVertexPairs(int n)
{
    std::vector<std::pair<int, int>> pairs;
    if (n < 2)
        return pairs;
    // n = 4 gives (0,1) and (2,3); n = 5 adds (3,4), so the last vertex is paired with the one
    // before it.
    for (int h = 0; 2 * h + 1 < n; ++h)
        pairs.emplace_back(2 * h, 2 * h + 1);
    if (n % 2 == 1)
        pairs.emplace_back(n - 2, n - 1);
    return pairs;
}

std::vector<Fragment> makeContourFragments(const std::vector<CPolygon*>& lines)
{
    std::vector<Fragment> fragments;
    for (const CPolygon* line : lines) {
        if (!line)
            continue;
        const std::vector<Point2D*>& v = line->vertices();
        for (const auto& pr : fragmentVertexPairs(line->getVertexNum())) {
            Fragment f;
            f.x0 = v[pr.first]->x;
            f.y0 = v[pr.first]->y;
            f.x1 = v[pr.second]->x;
            f.y1 = v[pr.second]->y;
            fragments.push_back(f);
        }
    }
    return fragments;
}

std::vector<ContourEdge> buildContourGraphEdges(const std::vector<Fragment>& fragments, double lambda, double alpha,
                                                double maxDist, double& maxW1, double& maxW2)
{
    std::printf("Constructing graph with Lambda=%s, Alpha=%s, MaxDist=%s ..\n", consoleNumber(lambda).c_str(),
                consoleNumber(alpha).c_str(), consoleNumber(maxDist).c_str());
    std::vector<ContourEdge> edges;
    const int count = static_cast<int>(fragments.size());
    for (int k = 0; k < count; ++k) {
        // Solid edges, one pair per fragment, carry no area or cost and 1.0 in the last field;
        // dashed edges carry 0.0 there.
        edges.push_back({4.0 * k, 4.0 * k + 2, 0.0, 0.0, 1.0});
        edges.push_back({4.0 * k + 1, 4.0 * k + 3, 0.0, 0.0, 1.0});
    }
    std::printf("Solid edges:%d, ", 2 * count);

    maxW1 = 0.0;
    maxW2 = 0.0;
    int dashed = 0;
    // Pairs in the order of (i, j), i < j, as a loop over all pairs would meet them.
    const std::vector<std::vector<int>> candidates = contourGapCandidates(fragments, maxDist);
    for (int i = 0; i < count; ++i) {
        const Fragment& fi = fragments[i];
        const Point2D ia = fi.a(), ib = fi.b();
        const bool iBRight = fragmentEndBIsRight(fi);
        for (int j : candidates[i]) {
            const Fragment& fj = fragments[j];
            const Point2D ja = fj.a(), jb = fj.b();
            const double d1 = (ia - ja).length(), d2 = (ia - jb).length();
            const double d3 = (ib - ja).length(), d4 = (ib - jb).length();
            // r tells which ends are nearest: 1 a-a, 2 a-b, 3 b-a, 4 b-b of fragments i and j.
            const int r = indexOfMin4(d1, d2, d3, d4);
            if (r == 0)
                continue;  // a coordinate is not a number
            const double nearest = min4(d1, d2, d3, d4);
            if (nearest > maxDist)
                continue;
            const bool pIsA = (r == 1 || r == 2);
            const bool rIsA = (r == 1 || r == 3);
            // P and R are the two nearest ends; Q and S are the far ends of their fragments.
            const Point2D P = pIsA ? ia : ib, Q = pIsA ? ib : ia;
            const Point2D R = rIsA ? ja : jb, S = rIsA ? jb : ja;

            double kappa = 0.0;
            // With lambda 0 or below, neither the angle test nor the bend test is made.
            if (lambda > 0.0) {
                // Q = (0,0), P = (1,0), R = (2,0), S = (3,0) gives an angle of pi at both ends and
                // passes; a gap that doubles back along its fragment does not.
                if (gapAngle(Q - P, R - P) < HALF_PI || gapAngle(S - R, P - R) < HALF_PI)
                    continue;
                const Point2D mi = (ia + ib) * 0.5, mj = (ja + jb) * 0.5;
                kappa = sampledBezierCurvature(mi, P, R, mj);
                if (kappa > MAX_BEND)
                    continue;
            }
            const double L = (R - P).length();
            // Cost example: L = 4, alpha = 0.5 and lambda = 0 give W = 2.
            const double W = std::pow(L, alpha) + lambda * kappa;
            // Area term of the path Q, P, R, S: half of each fragment's trapezoid plus all of the
            // gap's.
            const double w = 0.5 * trapezoid(Q, P) + trapezoid(P, R) + 0.5 * trapezoid(R, S);
            if (!std::isfinite(W) || !std::isfinite(w))
                continue;  // e.g. a negative exponent on touching ends

            // The side of each fragment at which the gap ends chooses the fragment nodes it joins.
            // The second edge runs between the other nodes, with the area sign flipped and the
            // same cost.
            const bool pRight = pIsA ? !iBRight : iBRight;
            const bool rRight = rIsA ? !fragmentEndBIsRight(fj) : fragmentEndBIsRight(fj);
            const double fu = pRight ? 4.0 * i + 2 : 4.0 * i + 1;
            const double fv = rRight ? 4.0 * j + 3 : 4.0 * j;
            const double bu = pRight ? 4.0 * i + 3 : 4.0 * i;
            const double bv = rRight ? 4.0 * j + 2 : 4.0 * j + 1;
            edges.push_back({fu, fv, w, W, 0.0});
            edges.push_back({bu, bv, -w, W, 0.0});
            dashed += 2;
            maxW1 = std::max(maxW1, W);
            // Areas may be negative, so the largest magnitude is kept.
            maxW2 = std::max(maxW2, std::fabs(w));
        }
    }
    std::printf("Dashed edges: %d.\n", dashed);
    std::printf("MAX_W1: %s, MAX_W2:%s\n", consoleNumber(maxW1).c_str(), consoleNumber(maxW2).c_str());
    return edges;
}

void scaleContourEdges(std::vector<ContourEdge>& edges, double maxW1, double maxW2)
{
    for (ContourEdge& e : edges) {
        // A maximum of 0 sets every value to 0; maxW1 = 50 turns a cost of 25 into 300.
        e.area = maxW2 > 0.0 ? SCALED_RANGE * e.area / maxW2 : 0.0;
        e.cost = maxW1 > 0.0 ? SCALED_RANGE * e.cost / maxW1 : 0.0;
    }
}

bool orderCycleFragments(const std::vector<int>& gapPairs, std::vector<int>& order)
{
    order.clear();
    // gapPairs holds pairs of fragment indices one after another; a cycle needs at least two
    // pairs.
    if (gapPairs.size() < 4 || gapPairs.size() % 2 != 0)
        return false;
    std::multimap<int, int> partners;
    for (std::size_t p = 0; p + 1 < gapPairs.size(); p += 2) {
        // A fragment paired with itself is refused.
        if (gapPairs[p] == gapPairs[p + 1])
            return false;
        partners.emplace(gapPairs[p], gapPairs[p + 1]);
        partners.emplace(gapPairs[p + 1], gapPairs[p]);
    }
    std::set<int> keys;
    for (const auto& e : partners)
        keys.insert(e.first);
    // Fewer than two partners also fail, since the cycle would be open.
    for (int k : keys)
        if (partners.count(k) != 2)
            return false;  // a fragment met more than twice: no simple cycle

    // The walk starts at the smallest fragment k, placed between its two partners. Each step moves
    // to the partner of current that is not previous and drops current's entries.
    auto first = partners.begin();
    auto second = std::next(first);
    const int k = first->first;
    order = {first->second, k, second->second};
    int previous = k;
    int current = second->second;
    partners.erase(first, std::next(second));
    while (!partners.empty()) {
        auto a = partners.find(current);
        if (a == partners.end()) {
            order.clear();  // two separate cycles
            return false;
        }
        auto b = std::next(a);
        const int next = (a->second == previous) ? b->second : a->second;
        order.push_back(next);
        previous = current;
        current = next;
        partners.erase(a, std::next(b));
    }
    // The walk ends by passing the first two fragments again: pairs (0,1), (1,2), (2,0) give 1, 0,
    // 2, 1, 0, which is cut to 1, 0, 2.
    order.resize(order.size() - 2);
    if (order.size() != keys.size()) {
        order.clear();
        return false;
    }
    return true;
}

std::vector<Point2D> contourPointsOfCycle(const std::vector<Fragment>& fragments, const std::vector<int>& order)
{
    std::vector<Point2D> pts;
    const std::size_t m = order.size();
    if (m < 2)
        return pts;
    const Fragment& f0 = fragments[order[0]];
    const Fragment& f1 = fragments[order[1]];
    const double d1 = (f0.a() - f1.a()).length(), d2 = (f0.a() - f1.b()).length();
    const double d3 = (f0.b() - f1.a()).length(), d4 = (f0.b() - f1.b()).length();
    // The nearest pair of ends of the first two fragments fixes the way round: f0's end nearest f1
    // goes second.
    const int r = indexOfMin4(d1, d2, d3, d4);
    if (r == 1 || r == 2) {
        pts.push_back(f0.b());
        pts.push_back(f0.a());
    } else {
        pts.push_back(f0.a());
        pts.push_back(f0.b());
    }
    // f1 is walked from b when its b end is the nearer one (r 2 or 4).
    bool reversed = (r == 2 || r == 4);
    for (std::size_t i = 1; i < m; ++i) {
        const Fragment& f = fragments[order[i]];
        pts.push_back(reversed ? f.b() : f.a());
        pts.push_back(reversed ? f.a() : f.b());
        if (i + 1 < m) {
            const Fragment& g = fragments[order[i + 1]];
            const Point2D& last = pts.back();
            // Each later fragment starts at its end nearer the last point taken.
            reversed = (last - g.b()).length() < (last - g.a()).length();
        }
    }
    // Repeating the first point closes the contour.
    pts.push_back(pts.front());
    return pts;
}
