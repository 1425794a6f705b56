// Group merging: holes, bridges, new components, handles, loop labels and the loop closure.
#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"
#include "synthesis/dp/DPMerge.h"
#include "synthesis/dp/DPTable.h"
#include "tests/synthesis/DPFixtures.h"

namespace {

using dpfix::piece;

std::vector<std::vector<int>> lists(const std::vector<DPgroup>& groups)
{
    std::vector<std::vector<int>> out;
    for (const DPgroup& g : groups)
        out.push_back(g.crossSections);
    return out;
}

TEST(MergePieceGroupsOpen, TopologyOfOneAppendedPiece)
{
    using L = std::vector<std::vector<int>>;
    const struct {
        const char* name;
        DPpieceView piece;
        std::vector<DPgroup> prev;
        int prevComponents;
        int components, closed, holes;
        L groups;
    } cases[] = {
        // A U opened earlier (one group over cross-sections 0 and 1) closed by one continuing section.
        {"closed U", dpfix::join(1), {{0, {0, 1}}}, 1, 1, 0, 1, {{0}}},
        // Two groups bridged by one section: one component fewer, no hole.
        {"bridge", dpfix::join(1), {{0, {0}}, {0, {1}}}, 2, 1, 0, 0, {{0}}},
        // Two sections both bridging the same two groups: the second finds one merged group.
        {"double bridge", piece(1, {{{0, 2}, {0}}, {{1, 3}, {1}}}), {{0, {0, 1}}, {0, {2, 3}}}, 2, 1, 0, 0, {{0, 1}}},
        // A section without left cross-sections starts a component even when it reaches the right cut.
        {"starter", piece(1, {{{0}, {0}}, {{}, {1}}}), {{0, {0}}}, 1, 2, 0, 0, {{0}, {1}}},
        // Output groups are ordered by their smallest cross-section.
        {"ordered", piece(1, {{{}, {0}}, {{0}, {1}}}), {{0, {0}}}, 1, 2, 0, 0, {{0}, {1}}},
        // A group the piece does not continue is closed; earlier closed components are kept.
        {"dead end", piece(1, {{{0}, {}}, {{1}, {0}}}), {{0, {0}}, {0, {1}}}, 5, 5, 4, 0, {{0}}},
        // A fork opens a U: one group over two cross-sections.
        {"fork", dpfix::fork(1), {{0, {0}}}, 1, 1, 0, 0, {{0, 1}}},
        // A left cross-section no group owns counts as owned by the first group.
        {"unowned", dpfix::join(1), {{0, {0}}}, 1, 1, 0, 1, {{0}}},
        // A section touching neither cut (not produced by the piece analysis) is a closed component.
        {"island section", piece(1, {{{0}, {0}}, {{}, {}}}), {{0, {0}}}, 1, 2, 1, 0, {{0}}},
        // Holes wholly inside the piece (no cut crosses them) are holes of the chain.
        {"holes inside", dpfix::withInnerHoles(dpfix::bar(1), 2), {{0, {0}}}, 1, 1, 0, 2, {{0}}},
        {"holes inside a closed U", dpfix::withInnerHoles(dpfix::join(1), 1), {{0, {0, 1}}}, 1, 1, 0, 2, {{0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DPgroup> out;
        int closed = -1, holes = 0;
        platform::testing::RecordingMessageSink sink;
        const int components = mergePieceGroupsOpen(c.piece, c.prev, c.prevComponents, out, closed, holes);
        EXPECT_EQ(components, c.components);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(holes, c.holes);
        EXPECT_EQ(lists(out), c.groups);
        for (const DPgroup& g : out)
            EXPECT_EQ(g.label, 0);
        EXPECT_TRUE(sink.messages.empty());
    }
}

TEST(MergePieceGroupsOpen, EndHandleClosesEveryGroupAndWarnsOncePerContinuingGroup)
{
    platform::testing::RecordingMessageSink sink;
    DPpieceView end = dpfix::handle({{0}, {1}});
    std::vector<DPgroup> out;
    int closed = 0, holes = 0;
    EXPECT_EQ(mergePieceGroupsOpen(end, {{0, {0}}, {0, {1}}}, 2, out, closed, holes), 2);
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(sink.messages.empty());

    // A handle whose sections still list right cross-sections: one warning per such merged group.
    end.sections[0].right = {0};
    end.sections[1].right = {1};
    mergePieceGroupsOpen(end, {{0, {0}}, {0, {1}}}, 2, out, closed, holes);
    ASSERT_EQ(sink.messages.size(), 2u);
    for (const auto& m : sink.messages) {
        EXPECT_EQ(m.title, "WARNING");
        EXPECT_EQ(m.text, "mergedGroup[i].second.size()!=0, for handle piece!");
    }
    EXPECT_EQ(closed, 2);
}

TEST(MergePieceGroupsLoopy, MergedGroupsTakeTheirSmallestLabelAndStartersFreshOnes)
{
    // Groups 3 and 5 bridged: both start groups follow the merged label 3.
    std::vector<DPgroup> out, start;
    int closed = 0, holes = 0;
    int components =
        mergePieceGroupsLoopy(dpfix::join(1), {{3, {0}}, {5, {1}}}, 2, out, closed, {{5, {0}}, {3, {1}}}, start, holes);
    EXPECT_EQ(components, 1);
    EXPECT_EQ(out, (std::vector<DPgroup>{{3, {0}}}));
    EXPECT_EQ(start, (std::vector<DPgroup>{{3, {0}}, {3, {1}}}));
    EXPECT_EQ(holes, 0);

    // A starter takes the label after the largest of the representatives and the start labels.
    components = mergePieceGroupsLoopy(piece(1, {{{0}, {0}}, {{}, {1}}}), {{2, {0}}}, 1, out, closed, {{4, {0}}},
                                       start, holes);
    EXPECT_EQ(components, 2);
    EXPECT_EQ(out, (std::vector<DPgroup>{{2, {0}}, {5, {1}}}));
    EXPECT_EQ(start, (std::vector<DPgroup>{{4, {0}}}));
}

TEST(CloseLoop, OneBandClosesAsOneRingWithOneHole)
{
    DPgroupSet groups;
    groups.openGroups = {{0, {0}}};
    groups.startGroups = {{0, {0}}};
    DPstate s;
    s.groups = &groups;
    s.components = 1;
    s.holes = 0;
    s.closeLoop();
    EXPECT_EQ(s.holes, 1);
    EXPECT_EQ(s.components, 1);
    EXPECT_TRUE(s.isRing);
}

TEST(CloseLoop, ComponentsJoinedAcrossTheClosure)
{
    const struct {
        const char* name;
        std::vector<DPgroup> start, open;
        int components;
        int holes, componentsAfter;
        bool ring;
    } cases[] = {
        // Two strands that swap places close into one component through two joins.
        {"swap", {{0, {0}}, {1, {1}}}, {{0, {1}}, {1, {0}}}, 2, 1, 1, false},
        // Two separate bands: two rings.
        {"two bands", {{0, {0}}, {1, {1}}}, {{0, {0}}, {1, {1}}}, 2, 2, 2, true},
        // A component reaching neither cut keeps the loop from being a ring.
        {"untouched", {{0, {0}}}, {{0, {0}}}, 2, 1, 2, false},
        // A band that closed earlier: no open groups at all.
        {"empty", {}, {}, 1, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DPgroupSet groups;
        groups.openGroups = c.open;
        groups.startGroups = c.start;
        DPstate s;
        s.groups = &groups;
        s.components = c.components;
        s.closeLoop();
        EXPECT_EQ(s.holes, c.holes);
        EXPECT_EQ(s.components, c.componentsAfter);
        EXPECT_EQ(s.isRing, c.ring);
    }
}

TEST(DPstateEquivalence, ComparesCountsAndCrossSectionsButNotLabelsOrCosts)
{
    DPgroupSet a, b, c;
    a.openGroups = {{0, {0}}, {0, {1, 2}}};
    b.openGroups = {{7, {0}}, {9, {1, 2}}};
    b.startGroups = {{7, {0}}};
    c.openGroups = {{0, {0}}, {0, {1}}};
    DPstate s, t;
    s.groups = &a;
    t.groups = &b;
    s.components = t.components = 2;
    s.holes = t.holes = 1;
    s.cost = 1.0f;
    t.cost = 5.0f;
    t.length = 3.0f;
    EXPECT_TRUE(s.isEquivalent(t));
    t.groups = &c;
    EXPECT_FALSE(s.isEquivalent(t));
    t.groups = &b;
    t.closedComponents = 1;
    EXPECT_FALSE(s.isEquivalent(t));
}

}  // namespace

