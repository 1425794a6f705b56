#pragma once
// What the cage solvers read of a cage: a plain topology view of its pieces (widths, sections,
// end groups, cross-sections, lone regions, broken flags) with the cage's merge-cost and slide
// tables, and the synthesis options they depend on. The synthesis drivers fill these records
// from the pieces and the process-wide options; the solvers never see any geometry, so their
// tests build the records directly.
#include <deque>
#include <vector>

// One component open at a cut: a label (a section index in the pieces' end groups, 0 in the
// states of open chains, a label that lives for the whole chain in loops) and the cut's
// cross-sections it occupies, ascending. Cross-section k of a cut is the stretch between its
// crossings 2k and 2k+1 counted from the top; cross-section k of one piece's right cut meets
// cross-section k of the next piece's left cut.
struct DPgroup {
    int label = 0;
    std::vector<int> crossSections;

    bool operator==(const DPgroup& o) const { return label == o.label && crossSections == o.crossSections; }
    bool operator!=(const DPgroup& o) const { return !(*this == o); }
};

// One section of a piece: its cross-sections at the left cut (end 0) and, for pieces with two
// ends, at the right cut (end 1), both counted from the top.
struct DPsectionView {
    std::vector<int> left;
    std::vector<int> right;  // empty for pieces with one end (handles)
};

// The topology of one piece (a slice, an end entry or a handle).
struct DPpieceView {
    float width = 0.0f;           // m_width
    bool twoEnds = true;          // m_crossSectionOwner has two entries (slices, end entries)
    bool broken = false;          // m_broken
    int loneRegions = 0;          // number of m_loneRegions
    // Holes wholly inside the piece: the holes of its closed outlines, which no cut crosses. They
    // are holes of the shape as much as those the cuts split, which the merges count from the
    // cross-sections.
    int innerHoles = 0;
    std::vector<DPsectionView> sections;  // m_sections[k].m_crossSections[0] and [1]
    std::vector<DPgroup> endGroups[2];    // m_endGroups[0] and [1], labelled by section index
    int endSections1 = 0;                 // number of m_endSections[1]: sections touching end 1
};

// One cage as the solvers see it. Piece indices run over the cage's m_Piece list, end entries
// included (0 and n-1); the candidate lists the solvers take hold such indices.
struct DPcageView {
    std::vector<std::vector<float>> mergeCost;   // m_mergeCost of the cage, n x n; negative forbids a join
    std::vector<std::vector<float>> mergeSlide;  // m_mergeSlide of the cage, n x n
    std::vector<DPpieceView> pieces;             // m_Piece of the cage, n entries
    DPpieceView startHandle;                     // the handle the chain starts from (m_Handle[0])
    DPpieceView endHandle;                       // the handle the chain ends in (m_Handle[1])

    int size() const { return static_cast<int>(pieces.size()); }
    // True when both tables are size() x size() and every candidate names a piece.
    bool consistent(const std::vector<int>& candidates) const;
};

// The synthesis options the solvers read, named after the process-wide options they copy; the
// defaults are the options' compiled-in defaults.
struct DPparams {
    float g_offsetRatio = 0.05f;          // "offRt": tolerance on the target length, as a fraction of it
    float mosk_jumpBound = 20.0f;         // "[jumpBnd]": largest accumulated slide of a chain
    int g_dpCounterBound = 10;            // "max!": most holes a state may carry
    float g_autoCor = 0.0f;               // "autoCor*": weight of the repetition penalty
    int g_connectionMode = 1;             // midpoint 0, sliding 1, dictate 2
    bool g_backtrackOption1519 = false;   // the DP log switch: timings on standard output
    bool g_noBrokenPiece = false;         // broken pieces are no candidates (search set-up)
    bool g_notLoopy = true;               // the chain is open (search set-up)
    bool g_singleObject = false;          // avoid the rejected runs (cyclic solver, shortest path)

    bool sliding() const { return g_connectionMode == 1; }
};

// Rejected runs of a cage (m_RejectedRuns): each a run of piece indices.
using DPrunList = std::vector<std::deque<int>>;
