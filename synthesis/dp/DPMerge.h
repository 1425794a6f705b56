#pragma once
// Component and hole bookkeeping of a growing chain of pieces, without assembling it. A chain
// remembers, for each component that still reaches its right cut, the cross-sections of that
// cut the component occupies. Appending a piece joins those cross-sections to the piece's
// sections that touch its left cut: a section bridging two groups merges them, a section
// touching one group twice closes a hole, groups that stop reaching the new right cut become
// closed components, and sections that do not touch the left cut start new components.
#include <vector>

#include "synthesis/dp/DPTopology.h"

// The merges check their counts and raise two "WARNING" boxes, going on with the counts they
// have: "mergedGroup.size() %d !=newOpen(%d) + newDead(%d)" and, for a handle whose merged group
// still lists continuing sections, "mergedGroup[i].second.size()!=0, for handle piece!". A caller
// that merges in a loop gathers them with a MessageCollector (the table solvers show each text
// once per solve).

// Appends `piece` to a chain of an open cage. prevGroups: the chain's open groups (ordered by
// their smallest cross-section); prevComponents: its component count so far. Fills outGroups
// (labels 0, ordered by smallest cross-section), writes outClosed (components closed so far)
// and adds the holes closed by the piece, and those wholly inside it, to `holes`. Returns the new
// component count.
int mergePieceGroupsOpen(const DPpieceView& piece, const std::vector<DPgroup>& prevGroups, int prevComponents,
                         std::vector<DPgroup>& outGroups, int& outClosed, int& holes);

// The same for a closed loop, where a component keeps its label until the loop closes: the
// groups carry labels, merged groups take their smallest label, new components take fresh
// labels, and the start groups (the components at the left cut of the chain's first piece)
// are carried along with their labels kept current.
int mergePieceGroupsLoopy(const DPpieceView& piece, const std::vector<DPgroup>& prevGroups, int prevComponents,
                          std::vector<DPgroup>& outGroups, int& outClosed, const std::vector<DPgroup>& prevStartGroups,
                          std::vector<DPgroup>& outStartGroups, int& holes);

// What joining a loop's last right cut to its first left cut does, cross-section c to c.
struct DPloopClosure {
    int labels = 0;      // distinct labels among the start and open groups
    int holesAdded = 0;  // holes the closure makes
    int entries = 0;     // components among the labelled ones after the closure
    bool allRing = false;  // every remaining entry closes on itself (a ring)
};
DPloopClosure closeLoopGroups(const std::vector<DPgroup>& startGroups, const std::vector<DPgroup>& openGroups);
