// Group merging of the table solvers: open chains, loops and the loop closure.
#include "synthesis/dp/DPMerge.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "support/Messages.h"

namespace {

// State built up while one piece is merged: the previous-group labels that the piece's sections
// have joined together, and the sections that go on to the right cut. In a two-ended piece, a
// group that ends with no such sections is counted as closed.
struct MergedGroup {
    std::set<int> labels;       // previous-group labels joined in this group
    std::vector<int> sections;  // sections of the piece in it that continue to the right cut
};

// Passes the text through "%s", so a '%' inside it is printed as it is and not read as a format
// directive.
void raise(const std::string& text)
{
    showWarningMessage("%s", text.c_str());
}

// Owner label of every cross-section of the left cut; cross-sections no group owns read 0.
class LabelMap {
public:
    // A negative or never-set cross-section reads 0, the same as one that was set to 0.
    int get(int x) const { return x >= 0 && x < static_cast<int>(m_label.size()) ? m_label[x] : 0; }
    // Grows the table with zeros up to x. Negative indices are ignored.
    void set(int x, int label)
    {
        if (x < 0)
            return;
        if (x >= static_cast<int>(m_label.size()))
            m_label.resize(static_cast<size_t>(x) + 1, 0);
        m_label[x] = label;
    }

private:
    std::vector<int> m_label;
};

// The group merge shared by open chains and loops.
int mergeGroups(const DPpieceView& piece, const std::vector<DPgroup>& prevGroups, int prevComponents,
                std::vector<DPgroup>& outGroups, int& outClosed, bool loopy, const std::vector<DPgroup>* prevStart,
                std::vector<DPgroup>* outStart, int& holes)
{
    // Components that closed before this piece: those counted so far that no longer have an open
    // group. For example, 5 components with 2 open groups leaves 3 closed.
    int closed = prevComponents - static_cast<int>(prevGroups.size());
    // Holes wholly inside the piece are added first, whatever the merge finds.
    holes += piece.innerHoles;

    // Each cross-section of the left cut gets its owner: the group's label for loops, or the
    // group's position in prevGroups for open chains.
    LabelMap label;
    for (size_t q = 0; q < prevGroups.size(); ++q)
        for (int x : prevGroups[q].crossSections)
            label.set(x, loopy ? prevGroups[q].label : static_cast<int>(q));

    // Sections that do not touch the left cut are kept aside and become new components once every
    // merge is done.
    std::vector<int> starters;
    std::vector<MergedGroup> merged;
    for (size_t k = 0; k < piece.sections.size(); ++k) {
        const DPsectionView& section = piece.sections[k];
        if (section.left.empty()) {
            starters.push_back(static_cast<int>(k));
            continue;
        }
        const bool continues = !section.right.empty();
        // S holds the distinct owners the section touches. Every repeated owner adds one hole, so
        // left cross-sections {2,5,7}, all owned by group 1, give S={1} and two holes.
        std::set<int> S;
        for (int x : section.left)
            if (!S.insert(label.get(x)).second)
                ++holes;  // the section meets a group it already touches: a hole closes
        // The section's left cross-sections are relabelled with the smallest owner, so a later
        // section reading any of them sees that label.
        const int smallest = *S.begin();
        for (int x : section.left)
            label.set(x, smallest);

        // T lists, in ascending order, the merged groups that already hold one of S's labels.
        std::vector<size_t> T;
        for (size_t m = 0; m < merged.size(); ++m)
            for (int l : S)
                if (merged[m].labels.count(l)) {
                    T.push_back(m);
                    break;
                }
        // No merged group shares a label: a new one is started. A section that stops here still
        // records its labels, so the group can be closed later.
        if (T.empty()) {
            MergedGroup g;
            g.labels = S;
            if (continues)
                g.sections.push_back(static_cast<int>(k));
            merged.push_back(std::move(g));
            continue;
        }
        // All matching groups are folded into the last one. The others are then erased from the
        // back, so the indices still to be erased stay valid. For example, T={0,2,3} folds 0 and 2
        // into 3, then erases 2 and then 0. The target reference is not used after the erasing
        // starts.
        MergedGroup& target = merged[T.back()];
        for (size_t a = 0; a + 1 < T.size(); ++a) {
            const MergedGroup& other = merged[T[a]];
            target.labels.insert(other.labels.begin(), other.labels.end());
            target.sections.insert(target.sections.end(), other.sections.begin(), other.sections.end());
        }
        target.labels.insert(S.begin(), S.end());
        if (continues)
            target.sections.push_back(static_cast<int>(k));
        for (size_t a = T.size() - 1; a-- > 0;)
            merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(T[a]));
    }

    // The start groups are copied before relabelling, so the caller's prevStart is never changed.
    if (loopy && prevStart && outStart)
        *outStart = *prevStart;

    outGroups.clear();
    int newOpen = 0, newDead = 0;
    int maxLabel = -1;
    // In a loop, each merged group is known by its smallest label r. Any start group holding a
    // label from that group takes r, and maxLabel keeps the largest r so that fresh labels lie
    // above it.
    if (loopy && outStart) {
        for (const MergedGroup& g : merged) {
            const int r = *g.labels.begin();
            maxLabel = std::max(maxLabel, r);
            for (DPgroup& s : *outStart)
                if (g.labels.count(s.label))
                    s.label = r;
        }
    }

    // twoEnds: the piece has a right cut. Without one (the handle branch below), every merged
    // group closes.
    if (piece.twoEnds) {
        for (const MergedGroup& g : merged) {
            if (g.sections.empty()) {
                ++newDead;
                continue;
            }
            DPgroup out;
            out.label = loopy ? *g.labels.begin() : 0;
            for (int k : g.sections) {
                const std::vector<int>& right = piece.sections[static_cast<size_t>(k)].right;
                out.crossSections.insert(out.crossSections.end(), right.begin(), right.end());
            }
            std::sort(out.crossSections.begin(), out.crossSections.end());
            outGroups.push_back(std::move(out));
            ++newOpen;
        }
        if (static_cast<int>(merged.size()) != newOpen + newDead) {
            char text[160];
            std::snprintf(text, sizeof text, "mergedGroup.size() %d !=newOpen(%d) + newDead(%d)",
                          static_cast<int>(merged.size()), newOpen, newDead);
            raise(text);
        }
        // Start-group labels also raise maxLabel, so a fresh label never equals a label some start
        // group holds.
        if (loopy && outStart)
            for (const DPgroup& s : *outStart)
                maxLabel = std::max(maxLabel, s.label);
        for (int k : starters) {
            const std::vector<int>& right = piece.sections[static_cast<size_t>(k)].right;
            if (right.empty()) {
                // A section touching neither cut is a closed component of its own.
                ++newDead;
                continue;
            }
            DPgroup out;
            // Fresh labels count up from the largest label seen. With none seen, maxLabel is -1
            // and the first fresh label is 0.
            out.label = loopy ? ++maxLabel : 0;
            out.crossSections = right;
            std::sort(out.crossSections.begin(), out.crossSections.end());
            outGroups.push_back(std::move(out));
            ++newOpen;
        }
        // Every group pushed here has at least one cross-section, because only sections with a
        // non-empty right side are added. So front() is always valid. The stable sort keeps ties
        // in the order they were pushed.
        std::stable_sort(outGroups.begin(), outGroups.end(), [](const DPgroup& a, const DPgroup& b) {
            return a.crossSections.front() < b.crossSections.front();
        });
    } else {
        // Every merged group of a handle piece is counted as closed. A group that still lists
        // continuing sections only raises a warning and is counted as closed too.
        newDead = static_cast<int>(merged.size());
        for (const MergedGroup& g : merged)
            if (!g.sections.empty())
                raise("mergedGroup[i].second.size()!=0, for handle piece!");
    }

    // The return value is closed plus open components after the piece, while outClosed receives
    // the closed part only.
    closed += newDead;
    outClosed = closed;
    return closed + newOpen;
}

}  // namespace

// Open chains use group positions as labels and carry no start groups.
int mergePieceGroupsOpen(const DPpieceView& piece, const std::vector<DPgroup>& prevGroups, int prevComponents,
                         std::vector<DPgroup>& outGroups, int& outClosed, int& holes)
{
    return mergeGroups(piece, prevGroups, prevComponents, outGroups, outClosed, false, nullptr, nullptr, holes);
}

// Loops pass their start groups through, so that their labels follow the merges.
int mergePieceGroupsLoopy(const DPpieceView& piece, const std::vector<DPgroup>& prevGroups, int prevComponents,
                          std::vector<DPgroup>& outGroups, int& outClosed, const std::vector<DPgroup>& prevStartGroups,
                          std::vector<DPgroup>& outStartGroups, int& holes)
{
    return mergeGroups(piece, prevGroups, prevComponents, outGroups, outClosed, true, &prevStartGroups,
                       &outStartGroups, holes);
}

// One entry is built per distinct label, gathering its start and end cross-sections; a label whose
// starts and ends share a cross-section closes on itself, adding a hole. Entries are then joined
// wherever one's starts meet another's ends, cross-section to cross-section, until no two entries
// meet.
DPloopClosure closeLoopGroups(const std::vector<DPgroup>& startGroups, const std::vector<DPgroup>& openGroups)
{
    struct Entry {
        std::set<int> starts;  // cross-sections at the first left cut
        std::set<int> ends;    // cross-sections at the last right cut
        bool ring = false;
    };
    DPloopClosure result;
    std::set<int> U;
    for (const DPgroup& g : startGroups)
        U.insert(g.label);
    for (const DPgroup& g : openGroups)
        U.insert(g.label);
    result.labels = static_cast<int>(U.size());

    std::vector<Entry> entries;
    for (int X : U) {
        Entry e;
        for (const DPgroup& g : startGroups)
            if (g.label == X)
                e.starts.insert(g.crossSections.begin(), g.crossSections.end());
        for (const DPgroup& g : openGroups)
            if (g.label == X)
                e.ends.insert(g.crossSections.begin(), g.crossSections.end());
        for (int c : e.starts)
            if (e.ends.count(c)) {
                ++result.holesAdded;
                e.ring = true;
            }
        entries.push_back(std::move(e));
    }

    // cur only moves on when its entry meets no other. After a join its sets have grown, so it is
    // checked again.
    for (size_t cur = 0; cur < entries.size();) {
        bool ring = entries[cur].ring;
        std::set<size_t> F;
        auto meet = [&](const std::set<int>& mine, bool mineAreStarts) {
            for (int c : mine)
                for (size_t q = 0; q < entries.size(); ++q) {
                    if (q == cur)
                        continue;
                    const std::set<int>& theirs = mineAreStarts ? entries[q].ends : entries[q].starts;
                    if (!theirs.count(c))
                        continue;
                    // Meeting the same entry a second time in one pass (through another
                    // cross-section, or through both starts and ends) closes a hole.
                    if (!F.insert(q).second)
                        ++result.holesAdded;
                    ring = ring || entries[q].ring;
                }
        };
        meet(entries[cur].starts, true);
        meet(entries[cur].ends, false);
        if (F.empty()) {
            ++cur;
            continue;
        }
        for (size_t q : F) {
            entries[cur].starts.insert(entries[q].starts.begin(), entries[q].starts.end());
            entries[cur].ends.insert(entries[q].ends.begin(), entries[q].ends.end());
        }
        entries[cur].ring = ring;
        size_t removedBefore = 0;
        // Entries are erased from the highest index down, and cur is moved back by the number
        // erased below it. For example, cur=2 with F={0,3} erases 3 and then 0, leaving cur at 1.
        for (auto it = F.rbegin(); it != F.rend(); ++it) {
            if (*it < cur)
                ++removedBefore;
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        cur -= removedBefore;
    }

    result.entries = static_cast<int>(entries.size());
    // With no entries left, allRing stays true.
    result.allRing = true;
    for (const Entry& e : entries)
        result.allRing = result.allRing && e.ring;
    return result;
}
