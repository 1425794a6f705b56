// Line statistics, filtering, uniform resampling, dividing and the whole-set line operations.
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "support/Messages.h"
#include "linedrawing/LineAnalysisUtil.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"

// Refills m_lineLens so that entry i is the length of line i, which filterByLength relies on. It
// tracks the shortest and the longest line as it goes. The strict comparisons keep the earliest
// index when lengths tie, and that index is what gets printed.
void CMultiPolygon::computeLineLengthRange(bool print)
{
    m_lineLens.clear();
    const int n = getLineNum();
    int iMin = -1, iMax = -1;
    for (int i = 0; i < n; ++i) {
        const float len = m_lines[static_cast<size_t>(i)]->length();
        m_lineLens.push_back(len);
        if (iMin < 0 || len < m_lineLens[static_cast<size_t>(iMin)])
            iMin = i;
        if (iMax < 0 || len > m_lineLens[static_cast<size_t>(iMax)])
            iMax = i;
    }
    // With no lines, iMin and iMax stay -1, so the function must return here before reading
    // m_lineLens at those indices.
    if (n == 0) {
        // No line: an empty range.
        m_maxLineLen = m_minLineLen = 0.0f;
        return;
    }
    m_minLineLen = m_lineLens[static_cast<size_t>(iMin)];
    m_maxLineLen = m_lineLens[static_cast<size_t>(iMax)];
    if (print)
        std::printf("#:  %g(L %d)\t < Line Len < \t%g(L %d).\n", static_cast<double>(m_minLineLen), iMin,
                    static_cast<double>(m_maxLineLen), iMax);
}

// Each line reports its own longest and shortest edge. The set's range is the smallest of the
// shortest edges and the largest of the longest edges, and the minimum is returned. With no lines
// both limits stay 0 and nothing is printed.
float CMultiPolygon::computeEdgeLengthRange(bool print)
{
    const int n = getLineNum();
    int iMin = -1, iMax = -1;
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < n; ++i) {
        float longest = 0.0f, shortest = 0.0f;
        m_lines[static_cast<size_t>(i)]->minMaxEdgeLength(&longest, &shortest);
        // The index test makes the first line seed both limits whatever its values are, so the
        // starting zeros of lo and hi never win.
        if (iMax < 0 || longest > hi) {
            hi = longest;
            iMax = i;
        }
        if (iMin < 0 || shortest < lo) {
            lo = shortest;
            iMin = i;
        }
    }
    m_maxEdgeLen = hi;
    m_minEdgeLen = lo;
    if (print && n > 0)
        std::printf("#:  %g(L %d)\t < Edge Len < \t%g(L %d).\n", static_cast<double>(lo), iMin, static_cast<double>(hi),
                    iMax);
    return m_minEdgeLen;
}

// Lines of length 60 or less are skipped. Each other line goes into the highest bin k whose bound
// 60 + 5k lies strictly below its length, for example 73 into bin 2 (70 < 73). Any line above 175
// goes into bin 23.
void CMultiPolygon::printLengthStatistics(const std::vector<int>* lines)
{
    const std::vector<int> list = listOrAll(lines, getLineNum());
    std::printf("$Len Statisitic on %d Lines%% \n", static_cast<int>(list.size()));
    constexpr int kBins = 24;
    int bins[kBins] = {};
    for (int idx : list) {
        CPolygon* line = getLine(idx);
        if (!line)
            continue;
        const float len = line->length();
        if (len < 60.0f)
            continue;
        for (int k = kBins - 1; k >= 0; --k) {
            if (static_cast<float>(60 + 5 * k) < len) {
                ++bins[k];
                break;
            }
        }
    }
    // The suffix sums turn the bins into counts of lines longer than each bound: counts[k] is the
    // number of lines whose length exceeds 60 + 5k.
    int above = 0;
    int counts[kBins];
    for (int k = kBins - 1; k >= 0; --k) {
        above += bins[k];
        counts[k] = above;
    }
    for (int k = 0; k < kBins; ++k)
        std::printf("( %d > %d )\t", counts[k], 60 + 5 * k);
    std::printf("\n$done%%\n");
}

// Brute force over the vertices (not the edges) of the listed lines, compared by squared distance.
// On a tie the line found first is kept. Returns -1 when no listed line exists or none has a
// vertex.
int CMultiPolygon::nearestLineToPoint(double x, double y, const std::vector<int>* lines) const
{
    const std::vector<int> list = listOrAll(lines, getLineNum());
    int best = -1;
    double bestD = std::numeric_limits<double>::infinity();
    const Point2D q(x, y);
    for (int idx : list) {
        const CPolygon* line = getLine(idx);
        if (!line)
            continue;
        for (const Point2D* p : line->vertices()) {
            const double d = p->squaredDistance(q);
            if (d < bestD) {
                bestD = d;
                best = idx;
            }
        }
    }
    return best;
}

namespace {

// Removes the listed lines through the selection box when there is one (the user's selection
// is replaced), else directly.
void removeLinesBySelection(CMultiPolygon& set, const std::vector<int>& doomed)
{
    if (set.m_pSelBox) {
        set.m_pSelBox->clearSelection();
        for (int i : doomed)
            set.m_pSelBox->addToSelection(i);
        set.m_pSelBox->deleteSelectedLines();
    } else {
        set.removePolygons(doomed, false);
    }
}

}  // namespace

// Lengths are recomputed first so that m_lineLens matches the current lines. The indices are all
// collected before anything is removed, so each one still names the line it was tested on. The
// test is strict, so a line exactly len long stays.
int CMultiPolygon::filterByLength(float len)
{
    computeLineLengthRange(false);
    std::printf("Filtering by Line Len<=%g; ", static_cast<double>(len));
    std::vector<int> doomed;
    for (int i = 0; i < getLineNum(); ++i)
        if (m_lineLens[static_cast<size_t>(i)] < len)
            doomed.push_back(i);
    removeLinesBySelection(*this, doomed);
    std::printf("%d filtered, %d remain.\n", static_cast<int>(doomed.size()), getLineNum());
    // Removal shifts line indices, so trees built on the old indices no longer fit.
    invalidateSearchTrees();
    return static_cast<int>(doomed.size());
}

// A count of 0 or less returns at once. Otherwise lines with fewer than n vertices go: n = 3
// removes lines of 0, 1 or 2 vertices.
int CMultiPolygon::filterByVertexNum(int n)
{
    if (n <= 0)
        return 0;
    std::printf("Filtering by Num.V()<=%d; ", n);
    std::vector<int> doomed;
    for (int i = 0; i < getLineNum(); ++i)
        if (m_lines[static_cast<size_t>(i)]->getVertexNum() < n)
            doomed.push_back(i);
    removeLinesBySelection(*this, doomed);
    std::printf("%d filtered, %d remain.\n", static_cast<int>(doomed.size()), getLineNum());
    invalidateSearchTrees();
    return static_cast<int>(doomed.size());
}

// The segment length is the set's shortest edge times factor. It is stored globally even when
// resampling is refused, and mergeLinePair resamples merged lines with it. Example: shortest edge
// 0.8 and factor 2 give 1.6; factor 1 gives 0.8, which is refused.
void CMultiPolygon::resampleUniformly(float factor, int mode)
{
    computeEdgeLengthRange(false);
    const float segLen = m_minEdgeLen * factor;
    g_samplingSegLen = segLen;
    // The test is written negated so that a NaN length is refused too.
    if (!(segLen >= 1.0f)) {
        showWarningMessage("Resampling failed : sampling seg len(%0.3f) too small.", static_cast<double>(segLen));
        return;
    }
    std::printf("Uniformly Re-sample all the lines with AvgSegLen = %g", static_cast<double>(segLen));
    for (CPolygon* line : m_lines)
        line->resampleBySegmentLength(segLen, mode != 0);
    invalidateSearchTrees();
    std::printf("..done.\n");
}

// Criteria 0 and 1 need a positive threshold and criterion 2 a threshold below 1. Any other
// criterion divides nothing but still reports, fits and invalidates.
int CMultiPolygon::divideLines(float threshold, int criterion, bool fitStraight)
{
    if ((criterion == 0 || criterion == 1) && !(threshold > 0.0f))
        return 0;
    if (criterion == 2 && !(threshold < 1.0f))
        return 0;
    static const char* const kNames[] = {"Acute Angle", "High Curvature", "High Straight Line Fit Error"};
    std::vector<std::unique_ptr<CPolygon>> collected;
    // Pieces are only collected during the loop and are appended after it, so the new lines are
    // not divided again in the same call.
    if (criterion >= 0 && criterion <= 2) {
        std::printf("Divide lines by [%s], with [thred=%g]: ", kNames[criterion], static_cast<double>(threshold));
        const int n = getLineNum();
        for (int i = 0; i < n; ++i) {
            std::vector<std::unique_ptr<CPolygon>> pieces;
            CPolygon* line = m_lines[static_cast<size_t>(i)];
            if (criterion == 0)
                line->divideByAngle(pieces, threshold);
            else if (criterion == 1)
                line->divideByCurvature(pieces, threshold);
            else
                line->divideByFitError(pieces, threshold);
            for (auto& p : pieces)
                collected.push_back(std::move(p));
        }
    }
    int added = 0;
    // Only pieces that addLine accepts are counted.
    for (auto& p : collected)
        if (addLine(p.release(), true))
            ++added;
    std::printf("%d lines added.\n", added);
    // The straight fit runs over every line, including the pieces just added.
    if (fitStraight)
        for (CPolygon* line : m_lines)
            line->linearFit(true, false);
    invalidateSearchTrees();
    return added;
}

// Twins are made for the selected lines, or for every line when nothing is selected, before the
// first pass. Each pass asks every line in the work list for one crossing, inserts the crossing as
// a vertex and splits there. Only the split-off pieces go into the next pass. The budget counts
// passes, not splits.
int CMultiPolygon::Dividing(float scale)
{
    if (!(scale > 0.0f))
        return 0;
    std::printf("Dividing : scale=%g; ", static_cast<double>(scale));
    makeOffsetTwins(scale);
    std::vector<CPolygon*> work(m_lines.begin(), m_lines.end());
    std::vector<std::unique_ptr<CPolygon>> added;
    // Every split shortens a line by at least one edge, so the passes end; the cap guards
    // against a crossing test that keeps answering for a line that no longer shrinks.
    int budget = getTotalVertexNum() + 1;
    while (!work.empty() && budget-- > 0) {
        std::vector<CPolygon*> next;
        for (CPolygon* line : work) {
            int idx = 0;
            double x = 0.0, y = 0.0;
            if (!line->intersectsPolyline(idx, x, y))
                continue;
            // The insertion index must lie in 1..vertex count, so that the crossing goes inside
            // the line and not before its first vertex.
            if (idx <= 0 || idx > line->getVertexNum())
                continue;
            line->insertVertex(idx, new Point2D(x, y));
            std::unique_ptr<CPolygon> piece = line->splitAtVertex(idx);
            if (!piece)
                continue;
            line->makeOffsetTwins(scale);
            piece->makeOffsetTwins(scale);
            // The raw pointer is taken before the move; the move keeps the same object, so the
            // pointer stays valid.
            next.push_back(piece.get());
            added.push_back(std::move(piece));
        }
        work.swap(next);
    }
    const int count = static_cast<int>(added.size());
    std::printf("%d new lines added.\n", count);
    // New lines are appended only after all passes, at indices base to base + count - 1, so the
    // line list never changes during the passes.
    const int base = getLineNum();
    for (int j = 0; j < count; ++j)
        insertLine(base + j, added[static_cast<size_t>(j)].release());
    invalidateSearchTrees();
    return count;
}

void CMultiPolygon::mergeShortSegments(float len)
{
    for (CPolygon* line : m_lines)
        line->mergeShortSegments(len);
    invalidateSearchTrees();
}

// After fitting, each line is resampled at its own shortest edge, but never below 1 unit. The
// result is always 1.
int CMultiPolygon::simplifyFitLines(float tolerance)
{
    for (CPolygon* line : m_lines) {
        line->fitPolyline(tolerance);
        float longest = 0.0f, shortest = 0.0f;
        line->minMaxEdgeLength(&longest, &shortest);
        line->resampleBySegmentLength(shortest > 1.0f ? shortest : 1.0f, false);
        line->update(true);
    }
    updateLineIndices();
    invalidateSearchTrees();
    return 1;
}

namespace {

// A selection with at least one line limits the action to the selected lines, skipping null
// entries. With no selection box, or an empty selection, the action covers every line.
template <class F>
void forSelectedOrAll(CMultiPolygon& set, F f)
{
    if (set.m_pSelBox && set.m_pSelBox->getSelectedNum() > 0) {
        for (int k = 0; k < set.m_pSelBox->getSelectedNum(); ++k)
            if (CPolygon* line = set.m_pSelBox->getSelectedLine(k))
                f(*line);
    } else {
        for (CPolygon* line : set.m_lines)
            f(*line);
    }
}

}  // namespace

void CMultiPolygon::makeOffsetTwins(float distance)
{
    forSelectedOrAll(*this, [distance](CPolygon& line) { line.makeOffsetTwins(distance); });
}

void CMultiPolygon::showOffsetTwins(bool on)
{
    forSelectedOrAll(*this, [on](CPolygon& line) { line.m_showOffsetTwins = on; });
}

// When the boxes are shown, every box is hidden without being recomputed. Otherwise every box is
// recomputed; with hideNew each line's show flag is cleared afterwards, yet the set's flag still
// becomes true, so the next call takes the hiding branch.
void CMultiPolygon::togglePcaBoxes(bool hideNew)
{
    if (m_pcaBoxesShown) {
        for (CPolygon* line : m_lines)
            line->m_showPCABBox = false;
        m_pcaBoxesShown = false;
        return;
    }
    for (CPolygon* line : m_lines) {
        line->computePCABBox();
        if (hideNew)
            line->m_showPCABBox = false;
    }
    m_pcaBoxesShown = true;
}

void CMultiPolygon::placeLinesOnFirstLine()
{
    const int n = getLineNum();
    if (n < 2)
        return;
    const CPolygon* first = m_lines[0];
    const int m = first->getVertexNum();
    if (m <= 0)
        return;
    for (int i = 1; i < n; ++i) {
        CPolygon* line = m_lines[static_cast<size_t>(i)];
        const Point2D anchor = line->getHandle(8);
        const Point2D& target = *first->vertices()[static_cast<size_t>((i - 1) % m)];
        line->translate(target.x - anchor.x, target.y - anchor.y);
    }
    invalidateSearchTrees();
}
