// Regions of the result: the section sub-lines of neighbouring result pieces joined across the
// junctions into closed outlines. Collect mode builds m_Regions (for the result files); check
// mode tells the "single object" loop whether the chain falls apart (an island or an isolated
// part) and records the run of pieces that did so.
#include <cstdio>
#include <locale>
#include <sstream>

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

    // Traces one outline from the first entry of cut q of the place. Returns the outline (null
    // when the entry names no line); outer: its outer flag; run: the m_Piece indices visited
    // (check mode, cage c).
    CPolygon* trace(Place start, int q, bool collect, bool with3D, bool& outer, std::deque<int>* run, int c)
    {
        CPiece* P = piece(start);
        auto& map = P->m_endMaps[static_cast<size_t>(q)];
        auto it = map.begin();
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
        SubLineEnd entry = it->second;
        eraseWithPartner(*P, q, it);
        CPolygon* S0 = entry.line;
        if (!S0)
            return nullptr;
        CPolygon* outline = S0;
        outer = S0->m_solid;
        Place cur = start;
        int pos = 0, lowest = 1, highest = -1;
        int exitCut = entry.otherCut, exitCrossing = entry.otherCrossing;
        if (!entry.starts && entry.otherCut < 0) {
            // A line that starts free leaves through the crossing it ends at.
            exitCut = q;
            exitCrossing = entry.crossing;
        }
        for (int guard = 0; guard < 1000000; ++guard) {
            CPiece* C = piece(cur);
            if (!C || exitCut < 0 || exitCut >= static_cast<int>(C->m_cutRecords.size()) || exitCrossing < 0)
                break;
            const int m = static_cast<int>(C->m_cutRecords[static_cast<size_t>(exitCut)].m_points.size());
            Place next;
            int entered = -1, step = 0;
            if (m == 0 || !neighbour(cur, exitCut, next, entered, step))
                break;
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
                break;
            auto& nmap = N->m_endMaps[static_cast<size_t>(entered)];
            // The first of equal keys (insertion order), whatever the library's find returns.
            const auto range = nmap.equal_range(m - 1 - exitCrossing);
            auto found = range.first;
            if (found == range.second || found->second.line == S0 || !found->second.line)
                break;
            const SubLineEnd e = found->second;
            CPolygon* S = e.line;
            outer = outer || S->m_solid;
            if (collect) {
                outline = with3D ? join3DAtNearestEnds(outline, S) : joinAtNearestEnds(outline, S);
            } else if (S->getVertexNum() > 0) {
                outline->addVertices({*S->lastVertex()});
            }
            eraseWithPartner(*N, entered, found);
            cur = next;
            exitCut = e.otherCut;
            exitCrossing = e.otherCrossing;
        }
        outline->m_closed = true;
        if (outline->getVertexNum() > 0)
            outline->eraseLastVertex();
        if (with3D && !outline->m_pts3D.empty())
            outline->m_pts3D.pop_back();
        outline->update(false);
        return outline;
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
    // Check mode judges the whole assembled result: an outer outline that does not span its cage
    // is an isolated part only when the result has another outer outline besides it (one outline
    // round a ring of several cages spans none of them alone).
    int outerOutlines = 0;
    struct Candidate {
        size_t cage;
        std::deque<int> run;
    };
    std::vector<Candidate> isolated;
    for (size_t c = 0; c < cages; ++c) {
        const auto& e = S.m_ArtiGraph_E[c];
        const int n = c < S.m_ResultPiece.size() ? static_cast<int>(S.m_ResultPiece[c].size()) : 0;
        std::vector<Place> places;
        places.push_back({-1, e.first});
        for (int j = 0; j < n; ++j)
            places.push_back({static_cast<int>(c), j});
        places.push_back({-1, e.second});
        for (const Place& pl : places) {
            CPiece* P = tracer.piece(pl);
            if (!P)
                continue;
            for (int q = 0; q < P->m_cutNum && q < static_cast<int>(P->m_endMaps.size()); ++q) {
                while (!P->m_endMaps[static_cast<size_t>(q)].empty()) {
                    bool outer = false;
                    std::deque<int> run;
                    CPolygon* outline =
                        tracer.trace(pl, q, collect, with3D, outer, collect ? nullptr : &run, static_cast<int>(c));
                    if (!outline)
                        continue;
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
                        isolated.push_back({c, run});
                }
            }
        }
    }
    if (!collect) {
        if (outerOutlines < 2 || isolated.empty())
            return false;
        const Candidate& part = isolated.front();
        S.m_RejectedRuns[part.cage].push_back(part.run);
        printRun("another isolated part", part.run);
        return true;
    }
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
        for (int j = 0; j < n; ++j) {
            CPiece* P = tracer.piece({0, j});
            for (int q = 0; q < P->m_cutNum && q < static_cast<int>(P->m_endMaps.size()); ++q)
                while (!P->m_endMaps[static_cast<size_t>(q)].empty()) {
                    bool outer = false;
                    if (CPolygon* outline = tracer.trace({0, j}, q, true, with3D, outer, nullptr, 0))
                        S.m_Regions.push_back(outline);
                }
        }
    }
    finishRegions(S);
}
