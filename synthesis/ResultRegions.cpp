// Regions of the result: the section sub-lines of neighbouring result pieces joined across the
// junctions into closed outlines, and into open strokes where a chain of sub-lines ends at a
// free end (an open line of the shape, kept open and whole). Collect mode builds m_Regions (for
// the result files); check mode tells the "single object" loop whether the chain falls apart (an
// island or an isolated part) and records the run of pieces that did so.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <locale>
#include <map>
#include <sstream>
#include <vector>

#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

// A piece of the result: the handle of a node (cage = -1) or result piece j of a cage.
struct Place {
    int cage = -1;
    int index = -1;  // handle node or path position
    bool valid() const { return index >= 0; }
};

class Tracer {
public:
    Tracer(CMultiPolygon& set, SynthesisContext& S, bool loop) : m_set(set), S(S), m_loop(loop) {}

    CPiece* piece(const Place& p) const
    {
        if (p.cage < 0)
            return p.index < static_cast<int>(S.m_ResultHandle.size()) ? &S.m_ResultHandle[static_cast<size_t>(p.index)]
                                                                       : nullptr;
        if (p.cage >= static_cast<int>(S.m_ResultPiece.size()))
            return nullptr;
        auto& list = S.m_ResultPiece[static_cast<size_t>(p.cage)];
        return p.index < static_cast<int>(list.size()) ? &list[static_cast<size_t>(p.index)] : nullptr;
    }

    // The m_Piece index a place counts as in a run of cage c.
    int runIndex(const Place& p, int c) const
    {
        if (p.cage < 0) {
            const auto& e = S.m_ArtiGraph_E[static_cast<size_t>(c)];
            return p.index == e.first ? 0 : static_cast<int>(S.m_Piece[static_cast<size_t>(c)].size()) - 1;
        }
        const auto& path = S.m_cagePath[static_cast<size_t>(p.cage)];
        return p.index < static_cast<int>(path.size()) ? path[static_cast<size_t>(p.index)] : -1;
    }

    // The neighbour across cut q of place p, the cut it is entered at, and the step along the
    // cage (-1 left, +1 right).
    bool neighbour(const Place& p, int q, Place& next, int& entered, int& step) const
    {
        if (m_loop) {
            const int n = static_cast<int>(S.m_ResultPiece[0].size());
            if (n == 0)
                return false;
            if (q == 1) {
                next = {0, (p.index + 1) % n};
                entered = 0;
                step = 1;
            } else {
                next = {0, (p.index - 1 + n) % n};
                entered = 1;
                step = -1;
            }
            return true;
        }
        if (p.cage >= 0) {
            const auto& e = S.m_ArtiGraph_E[static_cast<size_t>(p.cage)];
            const int n = static_cast<int>(S.m_ResultPiece[static_cast<size_t>(p.cage)].size());
            if (q == 0) {
                step = -1;
                if (p.index > 0) {
                    next = {p.cage, p.index - 1};
                    entered = 1;
                } else {
                    next = {-1, e.first};
                    entered = m_set.edgeSlotOfNode(e.first, p.cage);
                }
            } else {
                step = 1;
                if (p.index + 1 < n) {
                    next = {p.cage, p.index + 1};
                    entered = 0;
                } else {
                    next = {-1, e.second};
                    entered = m_set.edgeSlotOfNode(e.second, p.cage);
                }
            }
            return entered >= 0;
        }
        const int v = p.index;
        if (v >= static_cast<int>(S.m_nodeEdges.size()) || q < 0 ||
            q >= static_cast<int>(S.m_nodeEdges[static_cast<size_t>(v)].size()))
            return false;
        const int e = S.m_nodeEdges[static_cast<size_t>(v)][static_cast<size_t>(q)];
        if (e < 0 || e >= static_cast<int>(S.m_ArtiGraph_E.size()))
            return false;
        const bool first = S.m_ArtiGraph_E[static_cast<size_t>(e)].first == v;
        step = first ? 1 : -1;
        const int n = e < static_cast<int>(S.m_ResultPiece.size())
                          ? static_cast<int>(S.m_ResultPiece[static_cast<size_t>(e)].size())
                          : 0;
        if (n > 0) {
            next = first ? Place{e, 0} : Place{e, n - 1};
            entered = first ? 0 : 1;
            return true;
        }
        const int other =
            first ? S.m_ArtiGraph_E[static_cast<size_t>(e)].second : S.m_ArtiGraph_E[static_cast<size_t>(e)].first;
        next = {-1, other};
        entered = m_set.edgeSlotOfNode(other, e);
        return entered >= 0;
    }

    // Erases the entry and the entry of the same sub-line's other end.
    static void eraseWithPartner(CPiece& P, int cut, std::multimap<int, SubLineEnd>::iterator it)
    {
        const SubLineEnd e = it->second;
        P.m_endMaps[static_cast<size_t>(cut)].erase(it);
        if (e.otherCut < 0 || e.otherCut >= static_cast<int>(P.m_endMaps.size()))
            return;
        auto& other = P.m_endMaps[static_cast<size_t>(e.otherCut)];
        auto range = other.equal_range(e.otherCrossing);
        for (auto o = range.first; o != range.second; ++o)
            if (o->second.section == e.section && o->second.subLine == e.subLine && o->second.starts != e.starts &&
                o->second.line == e.line) {
                other.erase(o);
                return;
            }
    }

    // How a walk along the chain of sub-lines ended.
    enum class WalkEnd {
        Closed,   // back at the sub-line it started from
        Free,     // at a sub-line whose far end lies on no cut (an open stroke's end)
        Stopped,  // at a crossing with no continuation
    };

    // Walks from place `cur`, leaving through crossing `exitCrossing` of cut `exitCut` (-1: the
    // line in hand ends free), and joins every sub-line met to the outline until the chain closes
    // on S0, ends free or stops. The moves along cage c are recorded in `run` (check mode);
    // `leftCage` is set when the walk enters a piece of another cage.
    WalkEnd walk(Place cur, int exitCut, int exitCrossing, CPolygon* S0, CPolygon*& outline, bool& outer, bool collect,
                 bool with3D, bool appendForOrientation, std::deque<int>* run, int c, bool& leftCage)
    {
        int pos = 0, lowest = 1, highest = -1;
        for (int guard = 0; guard < 1000000; ++guard) {
            if (exitCut < 0)
                return WalkEnd::Free;
            CPiece* C = piece(cur);
            if (!C || exitCut >= static_cast<int>(C->m_cutRecords.size()) || exitCrossing < 0)
                return WalkEnd::Stopped;
            const int m = static_cast<int>(C->m_cutRecords[static_cast<size_t>(exitCut)].m_points.size());
            Place next;
            int entered = -1, step = 0;
            if (m == 0 || !neighbour(cur, exitCut, next, entered, step))
                return WalkEnd::Stopped;
            if (!m_loop && next.cage >= 0 && next.cage != c)
                leftCage = true;
            // The move is recorded on arrival, so that a trace that closes where it started
            // (the outer outline of a whole cage) counts its starting piece too.
            if (run) {
                pos += step;
                const int idx = runIndex(next, c);
                if (pos < lowest) {
                    run->push_front(idx);
                    lowest = pos;
                } else if (pos > highest) {
                    run->push_back(idx);
                    highest = pos;
                }
            }
            CPiece* N = piece(next);
            if (!N || entered < 0 || entered >= static_cast<int>(N->m_endMaps.size()))
                return WalkEnd::Stopped;
            auto& nmap = N->m_endMaps[static_cast<size_t>(entered)];
            // The first of equal keys (insertion order), whatever the library's find returns.
            const auto range = nmap.equal_range(m - 1 - exitCrossing);
            auto found = range.first;
            if (found == range.second || !found->second.line)
                return WalkEnd::Stopped;
            if (found->second.line == S0)
                return WalkEnd::Closed;
            const SubLineEnd e = found->second;
            CPolygon* S = e.line;
            outer = outer || S->m_solid;
            if (collect) {
                outline = with3D ? join3DAtNearestEnds(outline, S) : joinAtNearestEnds(outline, S);
            } else if (appendForOrientation && S->getVertexNum() > 0) {
                outline->addVertices({*S->lastVertex()});
            }
            eraseWithPartner(*N, entered, found);
            cur = next;
            exitCut = e.otherCut;
            exitCrossing = e.otherCrossing;
        }
        return WalkEnd::Stopped;
    }

    // Traces one outline from entry `it` of cut q of the place. Returns the outline (null when
    // the entry names no line); outer: its outer flag; open: the outline is an open stroke (it
    // ends at a free end of a line) and is kept open and whole; run: the m_Piece indices visited
    // (check mode, cage c); leftCage: the trace went into another cage.
    CPolygon* trace(Place start, int q, std::multimap<int, SubLineEnd>::iterator it, bool collect, bool with3D,
                    bool& outer, bool& open, std::deque<int>* run, int c, bool& leftCage)
    {
        CPiece* P = piece(start);
        // Every outline runs in its sub-lines' own direction: a sub-line met at its end is
        // started from its other end.
        if (!it->second.starts && it->second.otherCut >= 0 &&
            it->second.otherCut < static_cast<int>(P->m_endMaps.size())) {
            const SubLineEnd e = it->second;
            auto& other = P->m_endMaps[static_cast<size_t>(e.otherCut)];
            auto range = other.equal_range(e.otherCrossing);
            for (auto o = range.first; o != range.second; ++o)
                if (o->second.line == e.line && o->second.starts) {
                    q = e.otherCut;
                    it = o;
                    break;
                }
        }
        const SubLineEnd entry = it->second;
        eraseWithPartner(*P, q, it);
        CPolygon* S0 = entry.line;
        open = false;
        leftCage = false;
        if (!S0)
            return nullptr;
        CPolygon* outline = S0;
        outer = S0->m_solid;
        // The two ends of S0 as (cut, crossing); cut -1 for an end that lies on no cut. An entry
        // that does not start its line and names no other cut is the end of a line that starts
        // free; one whose partner is missing is left through the other cut it names.
        const bool startsFree = !entry.starts && entry.otherCut < 0;
        const int startCut = startsFree ? -1 : q;
        const int startCrossing = startsFree ? -1 : entry.crossing;
        const int endCut = startsFree ? q : entry.otherCut;
        const int endCrossing = startsFree ? entry.crossing : entry.otherCrossing;
        const WalkEnd ahead =
            walk(start, endCut, endCrossing, S0, outline, outer, collect, with3D, true, run, c, leftCage);
        if (ahead == WalkEnd::Free || (ahead != WalkEnd::Closed && startCut < 0)) {
            // An open stroke: the part before S0 is joined in front of it, and the line stays open
            // with every vertex.
            open = true;
            if (startCut >= 0) {
                bool before = false;
                walk(start, startCut, startCrossing, S0, outline, outer, collect, with3D, false, nullptr, c, before);
                leftCage = leftCage || before;
            }
            outline->m_closed = false;
            outline->update(false);
            return outline;
        }
        outline->m_closed = true;
        if (outline->getVertexNum() > 0)
            outline->eraseLastVertex();
        if (with3D && !outline->m_pts3D.empty())
            outline->m_pts3D.pop_back();
        outline->update(false);
        return outline;
    }

    // Traces, from every place, the lines that start free (on no cut) first: an open stroke is
    // then followed from its own start and keeps its direction. `take` receives each outline.
    template <class Take>
    void traceFreeStarts(const std::vector<Place>& places, bool collect, bool with3D, int c, Take take)
    {
        for (const Place& pl : places) {
            CPiece* P = piece(pl);
            if (!P)
                continue;
            for (int q = 0; q < P->m_cutNum && q < static_cast<int>(P->m_endMaps.size()); ++q) {
                std::vector<std::pair<int, CPolygon*>> starts;
                for (const auto& [k, e] : P->m_endMaps[static_cast<size_t>(q)])
                    if (!e.starts && e.otherCut < 0 && e.line)
                        starts.emplace_back(k, e.line);
                for (const auto& [k, line] : starts) {
                    auto& map = P->m_endMaps[static_cast<size_t>(q)];
                    auto range = map.equal_range(k);
                    auto it = range.first;
                    while (it != range.second && it->second.line != line)
                        ++it;
                    if (it == range.second)
                        continue;  // already joined into an earlier outline
                    bool outer = false, open = false, leftCage = false;
                    if (CPolygon* outline = trace(pl, q, it, collect, with3D, outer, open, nullptr, c, leftCage))
                        take(outline);
                }
            }
        }
    }

private:
    CMultiPolygon& m_set;
    SynthesisContext& S;
    bool m_loop;
};

void appendRegionsOf(std::vector<CPolygon*>& out, const CPiece& p)
{
    for (CPolygon* r : p.m_loneRegions)
        out.push_back(r);
    for (const CPieceSection& s : p.m_sections)
        for (CPolygon* h : s.m_outlineHoles)
            out.push_back(h);
}

void finishRegions(SynthesisContext& S)
{
    for (const CPiece& h : S.m_ResultHandle)
        appendRegionsOf(S.m_Regions, h);
    for (const auto& cage : S.m_ResultPiece)
        for (const CPiece& p : cage)
            appendRegionsOf(S.m_Regions, p);
    std::fprintf(stderr, "regionize..%d regions..done\n", static_cast<int>(S.m_Regions.size()));
}

void printRun(const char* what, const std::deque<int>& run)
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << what << "  ";
    for (int v : run)
        s << v << ", ";
    std::fputs(s.str().c_str(), stderr);
}

// The places of cage c in trace order: the handle at its first node, its result pieces, the
// handle at its second node.
std::vector<Place> placesOfCage(const SynthesisContext& S, size_t c)
{
    const auto& e = S.m_ArtiGraph_E[c];
    const int n = c < S.m_ResultPiece.size() ? static_cast<int>(S.m_ResultPiece[c].size()) : 0;
    std::vector<Place> places;
    places.push_back({-1, e.first});
    for (int j = 0; j < n; ++j)
        places.push_back({static_cast<int>(c), j});
    places.push_back({-1, e.second});
    return places;
}

}  // namespace

bool CMultiPolygon::regionize(bool collect, bool with3D)
{
    SynthesisContext& S = synthesis();
    if (collect)
        S.m_Regions.clear();
    Tracer tracer(*this, S, false);
    const size_t cages = std::min({S.m_Piece.size(), S.m_ArtiGraph_E.size(), S.m_cagePath.size()});
    if (S.m_RejectedRuns.size() < cages)
        S.m_RejectedRuns.resize(cages);
    // Open strokes are traced from their free starts first and follow the closed outlines in the
    // regions; check mode does not judge them (a stroke bounds no part of the shape).
    std::vector<CPolygon*> strokes;
    for (size_t c = 0; c < cages; ++c)
        tracer.traceFreeStarts(placesOfCage(S, c), collect, with3D, static_cast<int>(c),
                               [&](CPolygon* stroke) { strokes.push_back(stroke); });
    // Check mode judges the whole assembled result: an outer outline that does not span its cage
    // is an isolated part only when the result has another outer outline besides it (one outline
    // round a ring of several cages spans none of them alone). An outline that stays within its
    // cage is reported before one that runs on into other cages.
    int outerOutlines = 0;
    struct Candidate {
        size_t cage;
        std::deque<int> run;
        bool leftCage;
    };
    std::vector<Candidate> isolated;
    for (size_t c = 0; c < cages; ++c) {
        const int n = c < S.m_ResultPiece.size() ? static_cast<int>(S.m_ResultPiece[c].size()) : 0;
        for (const Place& pl : placesOfCage(S, c)) {
            CPiece* P = tracer.piece(pl);
            if (!P)
                continue;
            for (int q = 0; q < P->m_cutNum && q < static_cast<int>(P->m_endMaps.size()); ++q) {
                auto& map = P->m_endMaps[static_cast<size_t>(q)];
                while (!map.empty()) {
                    bool outer = false, open = false, leftCage = false;
                    std::deque<int> run;
                    CPolygon* outline = tracer.trace(pl, q, map.begin(), collect, with3D, outer, open,
                                                     collect ? nullptr : &run, static_cast<int>(c), leftCage);
                    if (!outline)
                        continue;
                    if (open) {
                        strokes.push_back(outline);
                        continue;
                    }
                    if (collect) {
                        S.m_Regions.push_back(outline);
                        continue;
                    }
                    if (!outline->isCounterClockwise())
                        continue;  // a hole
                    if (!outer) {
                        S.m_RejectedRuns[c].push_back(run);
                        printRun("another island", run);
                        return true;
                    }
                    ++outerOutlines;
                    if (static_cast<int>(run.size()) != n + 2)
                        isolated.push_back({c, run, leftCage});
                }
            }
        }
    }
    if (!collect) {
        if (outerOutlines < 2 || isolated.empty())
            return false;
        const auto within =
            std::find_if(isolated.begin(), isolated.end(), [](const Candidate& k) { return !k.leftCage; });
        const Candidate& part = within != isolated.end() ? *within : isolated.front();
        S.m_RejectedRuns[part.cage].push_back(part.run);
        printRun("another isolated part", part.run);
        return true;
    }
    S.m_Regions.insert(S.m_Regions.end(), strokes.begin(), strokes.end());
    finishRegions(S);
    return true;
}

void CMultiPolygon::regionizeLoop(bool with3D)
{
    SynthesisContext& S = synthesis();
    S.m_Regions.clear();
    if (!S.m_ResultPiece.empty()) {
        Tracer tracer(*this, S, true);
        const int n = static_cast<int>(S.m_ResultPiece[0].size());
        std::vector<Place> places;
        for (int j = 0; j < n; ++j)
            places.push_back({0, j});
        std::vector<CPolygon*> strokes;
        tracer.traceFreeStarts(places, true, with3D, 0, [&](CPolygon* stroke) { strokes.push_back(stroke); });
        for (const Place& pl : places) {
            CPiece* P = tracer.piece(pl);
            for (int q = 0; q < P->m_cutNum && q < static_cast<int>(P->m_endMaps.size()); ++q) {
                auto& map = P->m_endMaps[static_cast<size_t>(q)];
                while (!map.empty()) {
                    bool outer = false, open = false, leftCage = false;
                    if (CPolygon* outline =
                            tracer.trace(pl, q, map.begin(), true, with3D, outer, open, nullptr, 0, leftCage))
                        (open ? strokes : S.m_Regions).push_back(outline);
                }
            }
        }
        S.m_Regions.insert(S.m_Regions.end(), strokes.begin(), strokes.end());
    }
    finishRegions(S);
}
