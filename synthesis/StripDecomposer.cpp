/*
 * Reads the row-major mask column by column into vertical runs of set rows, then follows those
 * runs from each column to the next. A run that overlaps exactly one run in the next column, and
 * is the only run that does, extends the same part. Anywhere else, parts end and new parts start,
 * and a boundary record lists which part indices end and which start there. scanStrips_v fills
 * m_columnSections, which resizableDecompose_v reads, so it must run first. The final pass of
 * resizableDecompose_v links each part back to the indices of its start and end boundaries.
 */
#include "synthesis/StripDecomposer.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <set>

#include "support/Messages.h"
#include "linedrawing/ContinuousSections.h"

void CStripDecomposer::reset()
{
    m_width = m_height = 0;
    m_mask.clear();
    m_columnSections.clear();
    m_wrongColumns.clear();
    m_boundaries.clear();
    m_resizableParts.clear();
}

void CStripDecomposer::scanStrips_v()
{
    // The per-column lists are sized before the coverage check, so a short mask still leaves one
    // empty section list per column; std::max keeps a negative width or height from wrapping the
    // size.
    m_columnSections.assign(static_cast<size_t>(std::max(m_width, 0)), {});
    m_wrongColumns.clear();
    if (m_mask.size() < static_cast<size_t>(std::max(m_width, 0)) * static_cast<size_t>(std::max(m_height, 0)))
        return;  // a mask that does not cover the raster has no sections
    for (int x = 0; x < m_width; ++x) {
        std::set<int> rows;
        // Rows are inserted in increasing y, so the end hint makes each insert cheap and the set
        // stays in row order.
        for (int y = 0; y < m_height; ++y)
            if (m_mask[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)])
                rows.insert(rows.end(), y);
        auto& sections = m_columnSections[static_cast<size_t>(x)];
        scanContinuousSections(rows, sections);
        // A column with a section whose last row lies before its first is recorded and printed
        // once per such section, but its sections are kept as they are.
        for (const Section& s : sections)
            if (s.second < s.first) {
                m_wrongColumns.push_back(x);
                std::printf("scanStrips_v:ContinuSec wrong%d:%d,%d\n", x, s.first, s.second);
            }
    }
}

// The incoming list is tested first, so a boundary with neither list is 0. Example: incoming {4,5}
// and outgoing {7} gives 1 >= 2 false, so 3 (a merge); incoming {4} and outgoing {7,8} gives 2.
int CStripDecomposer::classify(const StripBoundary& b)
{
    if (b.incoming.empty())
        return 0;
    if (b.outgoing.empty())
        return 1;
    return b.outgoing.size() >= b.incoming.size() ? 2 : 3;
}

namespace {

// Both sections are closed row ranges, so (2,5) and (5,9) touch by sharing row 5, while (2,5) and
// (6,9) do not, although they lie next to each other.
bool touches(const CStripDecomposer::Section& p, const CStripDecomposer::Section& c)
{
    return c.second >= p.first && p.second >= c.first;
}

// A boundary lies between column x0 and column x0 + 1; x0 = -1 marks the left edge of the raster.
StripBoundary makeBoundary(int x0, int y0, int y1)
{
    StripBoundary b;
    b.x0 = static_cast<float>(x0);
    b.x1 = static_cast<float>(x0 + 1);
    b.y0 = static_cast<float>(y0);
    b.y1 = static_cast<float>(y1);
    return b;
}

}  // namespace

void CStripDecomposer::resizableDecompose_v(bool report)
{
    m_resizableParts.clear();
    m_boundaries.clear();
    // Links a part still growing to its section index in the previous column.
    struct Active {
        int part;
        int section;
    };
    std::vector<Active> active;
    // Without a section list for every column, no parts or boundaries are made.
    if (m_width > 0 && static_cast<int>(m_columnSections.size()) >= m_width) {
        const auto& first = m_columnSections[0];
        // Part i starts at section i of column 0, with start and last column left at 0, and gets a
        // boundary at the left edge with no incoming parts.
        for (size_t i = 0; i < first.size(); ++i) {
            ResizablePart part;
            part.sections.push_back(first[i]);
            m_resizableParts.push_back(part);
            StripBoundary b = makeBoundary(-1, first[i].first, first[i].second);
            b.outgoing.push_back(static_cast<int>(i));
            m_boundaries.push_back(b);
            active.push_back(Active{static_cast<int>(i), static_cast<int>(i)});
        }
        // An empty column after the last one ends every part at the right edge.
        m_columnSections.resize(static_cast<size_t>(m_width));
        m_columnSections.emplace_back();
        for (int j = 1; j <= m_width; ++j) {
            const auto& prev = m_columnSections[static_cast<size_t>(j - 1)];
            const auto& cur = m_columnSections[static_cast<size_t>(j)];
            // Overlaps are listed both ways, so a section can tell how many sections on the other
            // side it touches.
            std::vector<std::vector<int>> prevTouches(prev.size()), curTouchedBy(cur.size());
            for (size_t p = 0; p < prev.size(); ++p)
                for (size_t c = 0; c < cur.size(); ++c)
                    if (touches(prev[p], cur[c])) {
                        prevTouches[p].push_back(static_cast<int>(c));
                        curTouchedBy[c].push_back(static_cast<int>(p));
                    }
            struct Event {
                int section;
                int part;
            };
            std::vector<Event> events, outcomes;
            std::vector<Active> next;
            int continuing = 0, ending = 0;
            for (const Active& a : active) {
                const auto& t = prevTouches[static_cast<size_t>(a.section)];
                // A section touching nothing in column j ends its part; the boundary spans that
                // section's own rows.
                if (t.empty()) {
                    StripBoundary b = makeBoundary(j - 1, prev[static_cast<size_t>(a.section)].first,
                                                   prev[static_cast<size_t>(a.section)].second);
                    b.incoming.push_back(a.part);
                    m_boundaries.push_back(b);
                    ++ending;
                } else if (t.size() == 1 && curTouchedBy[static_cast<size_t>(t[0])].size() == 1) {
                    if (curTouchedBy[static_cast<size_t>(t[0])][0] != a.section)
                        showWarningMessage("resizableDecompose_v");
                    ResizablePart& part = m_resizableParts[static_cast<size_t>(a.part)];
                    part.sections.push_back(cur[static_cast<size_t>(t[0])]);
                    part.lastColumn += 1;
                    next.push_back(Active{a.part, t[0]});
                    ++continuing;
                } else {
                    // The part ends here and is later paired with the parts starting on the
                    // sections it touches.
                    events.push_back(Event{a.section, a.part});  // a merge or a split
                    ++ending;
                }
            }
            if (static_cast<int>(active.size()) != continuing + ending)
                std::printf("\n some RSP is missing when handle the left strip!!\n");
            // A section starts a new part when nothing touches it, when several previous sections
            // touch it (a merge), or when its single toucher also touches other sections (a branch
            // of a split).
            for (size_t c = 0; c < cur.size(); ++c) {
                const auto& by = curTouchedBy[c];
                bool fresh = by.empty();
                bool starts = fresh || by.size() > 1;
                if (by.size() == 1) {
                    const auto& t = prevTouches[static_cast<size_t>(by[0])];
                    if (t.size() > 1)
                        starts = true;  // a branch of a split
                    else if (t.empty())
                        showWarningMessage("resizableDecompose_v");
                }
                if (!starts)
                    continue;
                ResizablePart part;
                part.startColumn = part.lastColumn = j;
                part.sections.push_back(cur[c]);
                const int id = static_cast<int>(m_resizableParts.size());
                m_resizableParts.push_back(part);
                next.push_back(Active{id, static_cast<int>(c)});
                // Only sections that no earlier section touches get a boundary of their own with
                // no incoming parts.
                if (fresh) {
                    StripBoundary b = makeBoundary(j - 1, cur[c].first, cur[c].second);
                    b.outgoing.push_back(id);
                    m_boundaries.push_back(b);
                } else {
                    outcomes.push_back(Event{static_cast<int>(c), id});
                }
            }
            // Example: previous sections A (0..3) and B (6..9) both touch only C (2..7). A and B
            // each make a group holding C, the groups share C and merge, and one boundary over
            // rows 2..7 lists both parts as incoming and C's part as outgoing, which classify
            // rates 3.
            if (!events.empty() && !outcomes.empty()) {
                // One group per event; groups that share a current section are merged.
                struct Group {
                    std::set<int> sections;
                    std::vector<int> ending, starting;
                };
                std::vector<Group> groups;
                for (const Event& e : events) {
                    Group g;
                    g.ending.push_back(e.part);
                    for (const Event& o : outcomes)
                        if (std::find(prevTouches[static_cast<size_t>(e.section)].begin(),
                                      prevTouches[static_cast<size_t>(e.section)].end(),
                                      o.section) != prevTouches[static_cast<size_t>(e.section)].end()) {
                            g.sections.insert(o.section);
                            g.starting.push_back(o.part);
                        }
                    groups.push_back(std::move(g));
                }
                // After each merge the scan restarts, since erasing shifts the indices; it stops
                // only once no two groups share a section.
                for (bool merged = true; merged;) {
                    merged = false;
                    for (size_t a = 0; a < groups.size() && !merged; ++a)
                        for (size_t b = a + 1; b < groups.size() && !merged; ++b) {
                            bool shared = false;
                            for (int s : groups[b].sections)
                                if (groups[a].sections.count(s))
                                    shared = true;
                            if (!shared)
                                continue;
                            Group& g = groups[a];
                            g.sections.insert(groups[b].sections.begin(), groups[b].sections.end());
                            g.ending.insert(g.ending.end(), groups[b].ending.begin(), groups[b].ending.end());
                            // Each ending part sits in one group only, so only the starting parts
                            // need deduplication.
                            for (int p : groups[b].starting)
                                if (std::find(g.starting.begin(), g.starting.end(), p) == g.starting.end())
                                    g.starting.push_back(p);
                            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(b));
                            merged = true;
                        }
                }
                for (Group& g : groups) {
                    if (g.sections.empty())
                        continue;
                    // The boundary's rows come from the new sections alone, not from the rows of
                    // the parts that end there.
                    int y0 = cur[static_cast<size_t>(*g.sections.begin())].first, y1 = y0;
                    for (int s : g.sections) {
                        y0 = std::min(y0, cur[static_cast<size_t>(s)].first);
                        y1 = std::max(y1, cur[static_cast<size_t>(s)].second);
                    }
                    StripBoundary b = makeBoundary(j - 1, y0, y1);
                    std::sort(g.starting.begin(), g.starting.end());
                    b.incoming = g.ending;
                    b.outgoing = g.starting;
                    m_boundaries.push_back(b);
                }
            }
            // Parts not carried into next are finished; their end boundaries were recorded above.
            active = std::move(next);
        }
        // Removes the empty column, leaving exactly m_width section lists.
        m_columnSections.pop_back();
    }
    if (report)
        std::printf("%d resizable parts found.\n", static_cast<int>(m_resizableParts.size()));
    // Boundary indices are written back into the parts they name; parts from column 0 got their
    // start boundary at the left edge, and every part ends by the empty column at the latest.
    for (size_t b = 0; b < m_boundaries.size(); ++b) {
        for (int p : m_boundaries[b].incoming)
            m_resizableParts[static_cast<size_t>(p)].endBoundary = static_cast<int>(b);
        for (int p : m_boundaries[b].outgoing)
            m_resizableParts[static_cast<size_t>(p)].startBoundary = static_cast<int>(b);
    }
}
