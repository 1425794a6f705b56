// Filling the dynamic-programming table: the step-0 states, the extensions step by step and the
// complete chains of open cages and of closed loops.
#include "synthesis/dp/DPTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <iostream>
#include <locale>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>

#include "support/Messages.h"
#include "synthesis/dp/DPMerge.h"

namespace {

long long g_failStateAllocationAfter = 0;

// Raised when a solve passes its budget; caught where the solve starts.
struct OverBudget {};

void countStateAllocation()
{
    if (g_failStateAllocationAfter > 0 && --g_failStateAllocationAfter == 0)
        throw std::bad_alloc();
}

const std::vector<DPgroup>& noGroups()
{
    static const std::vector<DPgroup> empty;
    return empty;
}

std::string milliseconds(float seconds)
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << seconds * 1000.0f;
    return s.str();
}

// The topology key of a state inside one cell: equal keys <=> equivalent states.
struct CellKey {
    int shapeKey, components, closed, holes;
    // The four fields as two words: one comparison each, no branch between the fields.
    std::uint64_t low() const
    {
        return static_cast<std::uint32_t>(shapeKey) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(components)) << 32;
    }
    std::uint64_t high() const
    {
        return static_cast<std::uint32_t>(closed) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(holes)) << 32;
    }
    bool operator==(const CellKey& o) const { return ((low() ^ o.low()) | (high() ^ o.high())) == 0; }
};
struct CellKeyHash {
    size_t operator()(const CellKey& k) const
    {
        std::uint64_t h = k.low() * 0x9E3779B97F4A7C15ull ^ k.high();
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<size_t>(h ^ (h >> 31));
    }
};

// CellKey -> dense id, open addressing; ids count up from 0 in insertion order.
class KeyIds {
public:
    // Forgets every key; the slots stay allocated for the next layer.
    void clear()
    {
        if (m_slots.size() < 64)
            m_slots.assign(64, Slot{});
        else if (m_count > 0)
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_count = 0;
    }
    int size() const { return m_count; }
    int idOf(const CellKey& key)
    {
        if (m_slots.empty())
            clear();
        if (2 * (m_count + 1) > static_cast<int>(m_slots.size()))
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t i = CellKeyHash()(key) & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.id < 0) {
                s.key = key;
                s.id = m_count++;
                return s.id;
            }
            if (s.key == key)
                return s.id;
        }
    }

private:
    struct Slot {
        CellKey key{0, 0, 0, 0};
        int id = -1;
    };
    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.size() * 2, Slot{});
        const size_t mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (s.id < 0)
                continue;
            size_t i = CellKeyHash()(s.key) & mask;
            while (m_slots[i].id >= 0)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }
    std::vector<Slot> m_slots;
    int m_count = 0;
};

// One parent's row of the bounds: for each cell i, ok[i] is 0 when the parent may be extended by
// the cell's piece and infinite when not, lb[i] the lower bound of the extension's cost (with a
// penalty table e, its base plus weight (top + e[i]), else the base). The pointers do not
// overlap, so that the loop runs on several cells at once.
struct RowOf {
    float cost, length, slide, top, weight, L, tol, jumpBound;
    bool sliding;
};
void boundRow(size_t n, const RowOf& row, const float* __restrict join, const float* __restrict slide,
              const float* __restrict widths, const float* __restrict e, float* __restrict ok, float* __restrict lb)
{
    const float cost = row.cost, length0 = row.length, slide0 = row.slide, top = row.top, weight = row.weight;
    const float L = row.L, tol = row.tol, jumpBound = row.jumpBound, infinite = std::numeric_limits<float>::infinity();
    const bool fixed = !row.sliding;
    for (size_t i = 0; i < n; ++i) {
        const float length = length0 + widths[i];
        const bool joins = !(join[i] < 0.0f);
        const bool fits = (std::fabs(length - L) < tol) | !(length > L);
        const bool slides = fixed | !(std::fabs(slide[i] + slide0) > jumpBound);
        ok[i] = joins & fits & slides ? 0.0f : infinite;
    }
    if (e) {
        for (size_t i = 0; i < n; ++i)
            lb[i] = (cost + join[i]) + weight * (top + e[i]);
    } else {
        for (size_t i = 0; i < n; ++i)
            lb[i] = cost + join[i];
    }
}

// Folds parent k's row into its kind's summaries per cell: the count of feasible parents, the
// first of them, the first of the lowest bound (a bound that is not a number is passed over) and
// that bound.
void foldRow(size_t n, int k, const float* __restrict ok, const float* __restrict lb, int* __restrict count,
             int* __restrict first, int* __restrict low, float* __restrict lowest)
{
    for (size_t i = 0; i < n; ++i) {
        const int feasible = ok[i] == 0.0f;
        const float masked = lb[i] + ok[i];  // infinite when not feasible
        const int lower = masked < lowest[i];
        first[i] += (k - first[i]) & -(feasible & (first[i] < 0));
        low[i] += (k - low[i]) & -lower;
        lowest[i] = std::min(lowest[i], masked);
        count[i] += feasible;
    }
}

// Lowers the cap of each cell to the parent's upper bound of its cost, (cost + join) + upper,
// where it is feasible.
void capRow(size_t n, float cost, float upper, const float* __restrict join, const float* __restrict ok,
            float* __restrict cap)
{
    for (size_t i = 0; i < n; ++i)
        cap[i] = std::min(cap[i], ((cost + join[i]) + upper) + ok[i]);
}

// Counts the parent in each cell where it is feasible and its bound does not pass the cap.
void countContenders(size_t n, const float* __restrict ok, const float* __restrict lb, const float* __restrict cap,
                     int* __restrict contenders)
{
    for (size_t i = 0; i < n; ++i)
        contenders[i] += lb[i] + ok[i] <= cap[i];
}

// Whether the chain of cost `cost` at position `pos` of the (parent cell, parent state) order
// replaces the incumbent: a lower cost wins, the earlier of equal costs wins, and a cost that is
// not a number gives way to any number, so that such a chain cannot block a cell.
bool better(float cost, int pos, float incumbent, int incumbentPos)
{
    if (std::isnan(incumbent))
        return !std::isnan(cost) || pos < incumbentPos;
    return cost < incumbent || (cost == incumbent && pos < incumbentPos);
}

}  // namespace

namespace dp_testing {
void failStateAllocationAfter(long long n)
{
    g_failStateAllocationAfter = n > 0 ? n : 0;
}
}  // namespace dp_testing

// ---- DPstate ----

const std::vector<DPgroup>& DPstate::openGroups() const
{
    return groups ? groups->openGroups : noGroups();
}

const std::vector<DPgroup>& DPstate::startGroups() const
{
    return groups ? groups->startGroups : noGroups();
}

bool DPstate::isEquivalent(const DPstate& other) const
{
    if (components != other.components || closedComponents != other.closedComponents || holes != other.holes)
        return false;
    if (groups == other.groups)
        return true;
    const std::vector<DPgroup>& a = openGroups();
    const std::vector<DPgroup>& b = other.openGroups();
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].crossSections != b[i].crossSections)
            return false;
    return true;
}

void DPstate::closeLoop()
{
    const DPloopClosure c = closeLoopGroups(startGroups(), openGroups());
    const int untouched = components - c.labels;
    holes += c.holesAdded;
    components = c.entries + untouched;
    isRing = c.entries > 0 && c.allRing && untouched == 0;
}

// ---- the builder of one solve ----

namespace {
// What a piece's merge with a group set gives.
struct MergeOutcome {
    const DPgroupSet* groups = nullptr;
    int dComponents = 0;  // new components - previous components
    int dClosed = 0;      // new closed count - previous components
    int holesAdded = 0;
};
}  // namespace

// The storage of a builder's work buffers between solves, and what the layers kept for the next
// solve need: the interned group sets' ids and the memoised merges, and the largest length each
// layer could reach.
struct DPtable::Work {
    std::vector<int> ints[16];
    std::vector<float> floats[6];
    std::map<std::vector<int>, int> setIds;
    std::map<std::vector<std::vector<int>>, int> shapeIds;
    std::vector<int> memo, closureMemo;
    std::vector<MergeOutcome> outcomes;
    std::vector<DPloopClosure> closures;
    bool quiet = true;  // the solve raised no message

    // The inputs of the kept layers (all but the target length and its tolerance).
    bool valid = false;
    bool loopy = false;
    DPcageView cage;
    std::vector<int> candidates;
    DPparams params;
    float L = 0.0f, tol = 0.0f;
    std::vector<float> reach;  // per layer: no chain of the layer is longer
};

class DPtable::Builder {
public:
    Builder(DPtable& owner, const DPcageView& cage, const std::vector<int>& cand, bool loopy)
        : t_(owner), cage_(cage), cand_(cand), loopy_(loopy), C_(static_cast<int>(cand.size()))
    {
        if (t_.m_work)
            swapWork(*t_.m_work);
    }
    // The work buffers go back to the table: the next solve fills them without allocating.
    ~Builder()
    {
        if (!t_.m_work)
            t_.m_work = std::make_unique<Work>();
        swapWork(*t_.m_work);
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    using Outcome = MergeOutcome;

    const DPgroupSet* intern(std::vector<DPgroup>&& open, std::vector<DPgroup>&& start)
    {
        std::vector<int> code;
        encode(code, open);
        encode(code, start);
        auto found = setIds_.find(code);
        if (found != setIds_.end())
            return t_.m_groupPool[static_cast<size_t>(found->second)].get();
        auto set = std::make_unique<DPgroupSet>();
        std::vector<std::vector<int>> shape;
        shape.reserve(open.size());
        for (const DPgroup& g : open)
            shape.push_back(g.crossSections);
        auto shapeFound = shapeIds_.emplace(std::move(shape), static_cast<int>(shapeIds_.size())).first;
        set->shapeKey = shapeFound->second;
        set->openGroups = std::move(open);
        set->startGroups = std::move(start);
        set->id = static_cast<int>(t_.m_groupPool.size());
        bytes_ += sizeof(DPgroupSet) + code.size() * 2 * sizeof(int);
        t_.m_groupPool.push_back(std::move(set));
        setIds_.emplace(std::move(code), set_id_last());
        memo_.resize(memo_.size() + static_cast<size_t>(C_ + 1), -1);
        closureMemo_.push_back(-1);
        return t_.m_groupPool.back().get();
    }

    // The merge of slot `slot` (candidate index, or C for the end handle) with the groups `g`.
    const Outcome& merge(const DPgroupSet* g, int slot)
    {
        const size_t at = static_cast<size_t>(g->id) * static_cast<size_t>(C_ + 1) + static_cast<size_t>(slot);
        if (memo_[at] >= 0)
            return outcomes_[static_cast<size_t>(memo_[at])];
        ++t_.stats.merges;
        const DPpieceView& piece = slot == C_ ? cage_.endHandle : cage_.pieces[static_cast<size_t>(cand_[slot])];
        std::vector<DPgroup> open, start;
        int closed = 0, holes = 0, components;
        {
            MessageCollector raised;
            if (loopy_)
                components =
                    mergePieceGroupsLoopy(piece, g->openGroups, 0, open, closed, g->startGroups, start, holes);
            else
                components = mergePieceGroupsOpen(piece, g->openGroups, 0, open, closed, holes);
            relay(raised);
        }
        Outcome o;
        o.dComponents = components;
        o.dClosed = closed;
        o.holesAdded = holes;
        o.groups = intern(std::move(open), std::move(start));
        memo_[at] = static_cast<int>(outcomes_.size());  // intern() may have grown memo_
        outcomes_.push_back(o);
        return outcomes_.back();
    }

    const DPloopClosure& closure(const DPgroupSet* g)
    {
        int& idx = closureMemo_[static_cast<size_t>(g->id)];
        if (idx < 0) {
            idx = static_cast<int>(closures_.size());
            closures_.push_back(closeLoopGroups(g->startGroups, g->openGroups));
        }
        return closures_[static_cast<size_t>(idx)];
    }

    void run(int minSteps, int T, float L);

    void swapWork(Work& w)
    {
        std::vector<int>* ints[] = {&prevChains_, &nextChains_, &prevArg_,     &nextArg_,     &prevNear_,
                                    &nextNear_,   &prevNearAt_, &nextNearAt_,  &prevNearEnd_, &nextNearEnd_,
                                    &kindCount_,  &kindFirst_,  &kindLow_,     &kindContenders_, &cellIndex_,
                                    &cellOrder_};
        std::vector<float>* floats[] = {&prevSums_, &nextSums_, &bounds_, &kindLowest_, &kindCap_, &feasibleAt_};
        static_assert(sizeof(ints) / sizeof(ints[0]) == sizeof(Work::ints) / sizeof(Work::ints[0]), "");
        static_assert(sizeof(floats) / sizeof(floats[0]) == sizeof(Work::floats) / sizeof(Work::floats[0]), "");
        for (size_t k = 0; k < sizeof(ints) / sizeof(ints[0]); ++k)
            ints[k]->swap(w.ints[k]);
        for (size_t k = 0; k < sizeof(floats) / sizeof(floats[0]); ++k)
            floats[k]->swap(w.floats[k]);
        setIds_.swap(w.setIds);
        shapeIds_.swap(w.shapeIds);
        memo_.swap(w.memo);
        closureMemo_.swap(w.closureMemo);
        outcomes_.swap(w.outcomes);
        closures_.swap(w.closures);
        std::swap(reach_, w.reach);
    }
    // Forgets the interned group sets and merges (the table's group pool is emptied with them).
    void forgetInterned()
    {
        setIds_.clear();
        shapeIds_.clear();
        memo_.clear();
        closureMemo_.clear();
        outcomes_.clear();
        closures_.clear();
    }
    bool quiet() const { return relayed_.empty(); }
    float widestCandidate() const
    {
        float w = -std::numeric_limits<float>::infinity();
        for (int k = 0; k < C_; ++k)
            w = std::max(w, cage_.pieces[static_cast<size_t>(cand_[static_cast<size_t>(k)])].width);
        return w;
    }
    // Fills layers `from`..T-1 (the earlier ones are kept from the last solve) and the complete chains.
    void resume(int from, int minSteps, int T, float L);

    // Keeps the messages gathered by `raised` (emptying it) that this solve has not met yet, so
    // that each text reaches the solve's collector once, however many merges raise it.
    void relay(MessageCollector& raised)
    {
        for (const CollectedMessage& m : raised.messages()) {
            bool known = false;
            for (const CollectedMessage& r : relayed_)
                known = known || (r.kind == m.kind && r.text == m.text);
            if (!known)
                relayed_.push_back(m);
        }
        raised.discard();
    }
    // Raises the kept messages, outside any per-merge collector.
    void flushRelayed()
    {
        for (; shown_ < relayed_.size(); ++shown_) {
            const CollectedMessage& m = relayed_[shown_];
            if (m.kind == platform::MessageKind::Error)
                showErrorMessage("%s", m.text.c_str());
            else if (m.kind == platform::MessageKind::Information)
                showInfoMessage("%s", m.text.c_str());
            else
                showWarningMessage("%s", m.text.c_str());
        }
    }

private:
    int set_id_last() const { return static_cast<int>(t_.m_groupPool.size()) - 1; }
    static void encode(std::vector<int>& code, const std::vector<DPgroup>& groups)
    {
        code.push_back(static_cast<int>(groups.size()));
        for (const DPgroup& g : groups) {
            code.push_back(g.label);
            code.push_back(static_cast<int>(g.crossSections.size()));
            code.insert(code.end(), g.crossSections.begin(), g.crossSections.end());
        }
    }

    float M(int a, int b) const { return cage_.mergeCost[static_cast<size_t>(a)][static_cast<size_t>(b)]; }
    float S(int a, int b) const { return cage_.mergeSlide[static_cast<size_t>(a)][static_cast<size_t>(b)]; }
    struct Parent {
        float cost, length, slide;
        // The parent's largest shift sum and the chain entry that extends it (repetition only):
        // any extension by x has a penalty of at least topSum + exp(-2 |topEntry - x|).
        float topSum;
        int cell, topEntry, slot;
        int pos;    // position in (parent cell, parent state) order
        int index;  // index of the state in its cell
        int holes, components, kind;
        const DPgroupSet* groups;
    };
    struct ChildRecord {
        const DPgroupSet* groups;
        int components, closed, holes;
    };
    void step0(float L, float tol);
    void collectParents(int t);
    void boundParents(int t, float L, float tol, bool prune);
    bool extend(int t, float L, float tol);
    float boundedRepetitionMax(const int* rc, const float* sums, const int* near, int nearCount, int t, int x,
                               bool bounded, float base, float weight, float incumbent, bool& dropped,
                               bool winOnTie) const;
    void buildChains(int t);
    void complete(int minSteps, int T);
    float directPenalty(int t, int j, int index, int i) const;
    void notePeak();

    DPtable& t_;
    const DPcageView& cage_;
    const std::vector<int>& cand_;
    const bool loopy_;
    const int C_;

    std::map<std::vector<int>, int> setIds_;
    std::map<std::vector<std::vector<int>>, int> shapeIds_;
    std::vector<int> memo_;  // (set id, slot) -> outcome index
    std::vector<Outcome> outcomes_;
    std::vector<int> closureMemo_;
    std::vector<DPloopClosure> closures_;
    std::vector<CollectedMessage> relayed_;
    size_t shown_ = 0;
    std::size_t bytes_ = 0;       // group sets
    std::size_t tableBytes_ = 0;  // cells and states of the completed layers
    size_t countedLayers_ = 0;

    // Repetition work buffers: chains (last entry first) and shift sums of the previous layer's
    // states by slot, the sums of the current layer's states by slot.
    bool repetition_ = false;
    DPexpTable exp_;
    std::vector<int> prevChains_, nextChains_;
    std::vector<float> prevSums_, nextSums_;
    std::vector<int> prevArg_, nextArg_;    // the shift of the layer's states' largest sum (0: none)
    // The positions k-1 of the shifts k that can still hold the largest sum after one more entry,
    // by slot: [nearAt, nearEnd) of the near list.
    std::vector<int> prevNear_, nextNear_, prevNearAt_, nextNearAt_, prevNearEnd_, nextNearEnd_;
    int nextSlots_ = 0;
    std::vector<float> expAt_;  // exp(-2 |d|) at d + C for d = -C..C
    std::vector<Parent> staged_;   // the parents in (parent cell, parent state) order
    std::vector<Parent> parents_;  // the same kind by kind
    KeyIds fullIds_, classIds_;
    std::vector<int> kindStart_, kindFill_;  // the parents of kind k: [kindStart_[k], kindStart_[k+1])
    // Per parent and cell (parent-major): whether the parent may be extended by the cell's piece
    // and the lower bound of the extension's cost. Per kind and cell (kind-major): the number of
    // such parents, the first of them, the first of the lowest bound and that bound.
    std::vector<float> feasibleAt_;  // 0 feasible, infinite not
    std::vector<float> bounds_;
    // With a positive weight also the lowest upper bound of the costs, and the number of parents
    // whose lower bounds do not pass it.
    std::vector<int> kindCount_, kindFirst_, kindLow_, kindContenders_;
    std::vector<float> kindLowest_, kindCap_;
    // Per candidate pair (j, i), row j: M and S from candidate j to candidate i; the widths; and
    // exp(-2 |d|) at 2C - (d + C), so that a row of the bounds reads it forwards.
    std::vector<float> joinRows_, slideRows_, widths_, expBack_;
    std::vector<float> reach_;      // per layer: no chain of the layer is longer
    std::vector<int> cellIndex_, cellOrder_;
    std::vector<ChildRecord> childOf_;         // the child topology of each parent kind in the cell being filled
    int parentKinds_ = 0;
    float widest_ = 0.0f;  // the widest candidate
};

void DPtable::Builder::notePeak()
{
    // Layers are complete when this runs: count each one once.
    for (; countedLayers_ < t_.table.size() && !t_.table[countedLayers_].empty(); ++countedLayers_) {
        const auto& layer = t_.table[countedLayers_];
        tableBytes_ += layer.capacity() * sizeof(std::vector<DPstate>);
        size_t states = 0;
        for (const auto& cell : layer) {
            tableBytes_ += cell.capacity() * sizeof(DPstate);
            states += cell.size();
        }
        t_.stats.states += static_cast<long long>(states);
        t_.stats.layerStates.push_back(static_cast<double>(states) / static_cast<double>(layer.size()));
    }
    std::size_t b = tableBytes_ + t_.table.capacity() * sizeof(t_.table[0]) + bytes_;
    b += outcomes_.capacity() * sizeof(Outcome) + memo_.capacity() * sizeof(int);
    b += (prevChains_.capacity() + nextChains_.capacity()) * sizeof(int);
    b += (prevSums_.capacity() + nextSums_.capacity()) * sizeof(float);
    b += (prevArg_.capacity() + nextArg_.capacity()) * sizeof(int);
    b += (prevNear_.capacity() + nextNear_.capacity() + prevNearAt_.capacity() + nextNearAt_.capacity() +
          prevNearEnd_.capacity() + nextNearEnd_.capacity()) *
         sizeof(int);
    b += (staged_.capacity() + parents_.capacity()) * sizeof(Parent);
    b += (feasibleAt_.capacity() + bounds_.capacity() + kindLowest_.capacity() + kindCap_.capacity() +
          joinRows_.capacity() + slideRows_.capacity()) *
         sizeof(float);
    b += (kindCount_.capacity() + kindFirst_.capacity() + kindLow_.capacity() + kindContenders_.capacity()) *
         sizeof(int);
    t_.stats.peakBytes = std::max(t_.stats.peakBytes, b);
}

void DPtable::Builder::step0(float L, float tol)
{
    if (t_.table.empty())
        return;
    t_.openLayer(0);
    nextChains_.clear();  // the buffers may hold an earlier solve's contents
    reach_.assign(t_.table.size(), 0.0f);
    widest_ = widestCandidate();
    reach_[0] = widest_;
    const bool sliding = t_.params.sliding();
    for (int k = 0; k < C_; ++k) {
        const int p = cand_[static_cast<size_t>(k)];
        const DPpieceView& piece = cage_.pieces[static_cast<size_t>(p)];
        DPstate s;
        // The chain's first piece brings its own holes, and the start handle its (open chains).
        s.holes = loopy_ ? piece.innerHoles : cage_.startHandle.innerHoles;
        s.parentCell = -1;
        s.length = piece.width;
        s.reached = std::fabs(s.length - L) < tol;
        if (!loopy_) {
            if (M(0, p) < 0.0f)
                continue;
            s.cost = M(0, p);
            const DPpieceView& start = cage_.startHandle;
            const int prevComponents = start.loneRegions + static_cast<int>(start.sections.size());
            std::vector<DPgroup> open;
            int closed = 0;
            {
                MessageCollector raised;
                s.components = mergePieceGroupsOpen(piece, start.endGroups[0], prevComponents, open, closed, s.holes);
                relay(raised);
            }
            s.closedComponents = closed;
            s.groups = intern(std::move(open), {});
            if (sliding) {
                s.slide = S(0, p);
                if (std::fabs(s.slide) > t_.params.mosk_jumpBound)
                    continue;
            }
        } else {
            s.cost = 0.0f;
            s.components = static_cast<int>(piece.sections.size()) + piece.loneRegions;
            s.closedComponents = s.components - piece.endSections1;
            std::vector<DPgroup> open = piece.endGroups[1], start = piece.endGroups[0];
            s.groups = intern(std::move(open), std::move(start));
            s.slide = 0.0f;
        }
        countStateAllocation();
        s.scratch = nextSlots_++;
        if (repetition_)
            nextChains_.push_back(k);
        t_.table[0][static_cast<size_t>(k)].push_back(s);
    }
    if (repetition_) {
        prevChains_.swap(nextChains_);
        nextChains_.clear();
        prevSums_.clear();
        prevArg_.assign(static_cast<size_t>(nextSlots_), 0);
        prevNearAt_.assign(static_cast<size_t>(nextSlots_), 0);
        prevNearEnd_.assign(static_cast<size_t>(nextSlots_), 0);
    }
}

float DPtable::Builder::directPenalty(int t, int j, int index, int i) const
{
    std::vector<int> chain = t_.chainOf(t - 1, j, index);
    chain.push_back(i);
    float rep = 0.0f;
    for (int k = 1; k < static_cast<int>(chain.size()); ++k)
        rep = std::max(rep, repetitionPenaltyOfVector(chain, k));
    return rep;
}

void DPtable::Builder::collectParents(int t)
{
    // The states of layer t-1 that may be extended, with the fields the extension reads, and the
    // id of their full topology (group set, counts): states of one id (kind) extend alike. The
    // parents are stored kind by kind, in (parent cell, parent state) order inside each kind.
    const int bound = t_.params.g_dpCounterBound;
    staged_.clear();
    KeyIds& fullIds = fullIds_;
    fullIds.clear();
    const auto& layer = t_.table[static_cast<size_t>(t - 1)];
    for (int j = 0; j < C_; ++j) {
        const std::vector<DPstate>& cell = layer[static_cast<size_t>(j)];
        for (size_t si = 0; si < cell.size(); ++si) {
            const DPstate& s = cell[si];
            if (s.reached || s.holes > bound)
                continue;
            const CellKey full{s.groups->id, s.components, s.closedComponents, s.holes};
            Parent parent;
            parent.cost = s.cost;
            parent.length = s.length;
            parent.slide = s.slide;
            parent.topSum = 0.0f;  // the one shift of a chain of two pieces starts from 0
            parent.cell = j;
            parent.topEntry = j;   // a chain of one piece: its entry
            parent.slot = s.scratch;
            parent.pos = static_cast<int>(staged_.size());
            parent.index = static_cast<int>(si);
            parent.holes = s.holes;
            parent.components = s.components;
            parent.kind = fullIds.idOf(full);
            parent.groups = s.groups;
            const size_t slot = static_cast<size_t>(s.scratch);
            if (repetition_ && t > 1) {
                const size_t k = static_cast<size_t>(prevArg_[slot]);
                parent.topSum = prevSums_[slot * static_cast<size_t>(t - 1) + k - 1];
                parent.topEntry = prevChains_[slot * static_cast<size_t>(t) + k - 1];
            }
            staged_.push_back(parent);
        }
    }
    parentKinds_ = static_cast<int>(fullIds.size());
    float longest = -std::numeric_limits<float>::infinity();
    for (const Parent& p : staged_)
        longest = std::max(longest, p.length);
    reach_[static_cast<size_t>(t)] = longest + widest_;
    // Counting sort by kind keeps the parent order inside each kind.
    kindStart_.assign(static_cast<size_t>(parentKinds_) + 1, 0);
    for (const Parent& p : staged_)
        ++kindStart_[static_cast<size_t>(p.kind) + 1];
    for (int k = 0; k < parentKinds_; ++k)
        kindStart_[static_cast<size_t>(k) + 1] += kindStart_[static_cast<size_t>(k)];
    std::vector<int>& fill = kindFill_;
    fill.assign(kindStart_.begin(), kindStart_.end() - 1);
    parents_.resize(staged_.size());
    for (const Parent& p : staged_)
        parents_[static_cast<size_t>(fill[static_cast<size_t>(p.kind)]++)] = p;
}

void DPtable::Builder::boundParents(int t, float L, float tol, bool prune)
{
    // Row by row, each loop over the cells free of branches, so that the compiler can run it on
    // several cells at once.
    (void)t;
    const DPparams& P = t_.params;
    const bool sliding = P.sliding();
    const float weight = P.g_autoCor, jumpBound = P.mosk_jumpBound;
    const size_t Cs = static_cast<size_t>(C_);
    if (joinRows_.size() != Cs * Cs) {
        joinRows_.resize(Cs * Cs);
        slideRows_.resize(Cs * Cs);
        widths_.resize(Cs);
        for (int j = 0; j < C_; ++j)
            for (int i = 0; i < C_; ++i) {
                const int a = cand_[static_cast<size_t>(j)], b = cand_[static_cast<size_t>(i)];
                joinRows_[static_cast<size_t>(j) * Cs + static_cast<size_t>(i)] = M(a, b);
                slideRows_[static_cast<size_t>(j) * Cs + static_cast<size_t>(i)] = sliding ? S(a, b) : 0.0f;
            }
        for (int i = 0; i < C_; ++i)
            widths_[static_cast<size_t>(i)] = cage_.pieces[static_cast<size_t>(cand_[static_cast<size_t>(i)])].width;
    }
    if (prune && expBack_.size() != 2 * Cs + 1) {
        expBack_.resize(2 * Cs + 1);
        for (size_t q = 0; q <= 2 * Cs; ++q)
            expBack_[q] = expAt_[2 * Cs - q];
    }
    const size_t count = parents_.size();
    const float infinite = std::numeric_limits<float>::infinity();
    feasibleAt_.resize(count * Cs);
    bounds_.resize(count * Cs);
    const float* widths = widths_.data();
    (void)infinite;
    for (size_t k = 0; k < count; ++k) {
        const Parent& s = parents_[k];
        const float* join = joinRows_.data() + static_cast<size_t>(s.cell) * Cs;
        const float* slide = slideRows_.data() + static_cast<size_t>(s.cell) * Cs;
        // exp(-2 |topEntry - i|) at i: expAt_[C + topEntry - i] = expBack_[C - topEntry + i]
        const float* e = prune ? expBack_.data() + Cs - static_cast<size_t>(s.topEntry) : nullptr;
        float* ok = feasibleAt_.data() + k * Cs;
        float* lb = bounds_.data() + k * Cs;
        const RowOf row{s.cost, s.length, s.slide, s.topSum, weight, L, tol, jumpBound, sliding};
        boundRow(Cs, row, join, slide, widths, e, ok, lb);
    }
    const size_t kinds = static_cast<size_t>(parentKinds_);
    kindCount_.assign(kinds * Cs, 0);
    kindFirst_.assign(kinds * Cs, -1);
    kindLow_.assign(kinds * Cs, -1);
    kindLowest_.assign(kinds * Cs, std::numeric_limits<float>::infinity());
    kindCap_.assign(kinds * Cs, std::numeric_limits<float>::infinity());
    kindContenders_.assign(kinds * Cs, 0);
    for (size_t kind = 0; kind < kinds; ++kind) {
        int* n = kindCount_.data() + kind * Cs;
        int* first = kindFirst_.data() + kind * Cs;
        int* low = kindLow_.data() + kind * Cs;
        float* lowest = kindLowest_.data() + kind * Cs;
        // With a positive weight a parent's penalty is at most its largest shift sum plus 1: the
        // lowest such upper bound of the kind's costs, and the parents whose bounds do not pass
        // it (the others cannot win; the first of the lowest bound is one of them).
        float* cap = kindCap_.data() + kind * Cs;
        int* contenders = kindContenders_.data() + kind * Cs;
        for (int k = kindStart_[kind]; k < kindStart_[kind + 1]; ++k) {
            const Parent& s = parents_[static_cast<size_t>(k)];
            const size_t row = static_cast<size_t>(k) * Cs;
            foldRow(Cs, k, feasibleAt_.data() + row, bounds_.data() + row, n, first, low, lowest);
            if (prune)
                capRow(Cs, s.cost, weight * (s.topSum + 1.0f), joinRows_.data() + static_cast<size_t>(s.cell) * Cs,
                       feasibleAt_.data() + row, cap);
        }
        for (int k = kindStart_[kind]; prune && k < kindStart_[kind + 1]; ++k) {
            const size_t row = static_cast<size_t>(k) * Cs;
            countContenders(Cs, feasibleAt_.data() + row, bounds_.data() + row, cap, contenders);
        }
    }
}

bool DPtable::Builder::extend(int t, float L, float tol)
{
    const DPparams& P = t_.params;
    const bool sliding = P.sliding();
    const float weight = P.g_autoCor;
    // The penalty only adds (weight > 0): a chain whose lower bound loses to its class's best so
    // far is dropped before its penalty is formed. The parent with the lowest bound is costed
    // first, so that the class has a good incumbent before the others are looked at.
    const bool prune = weight > 0.0f && !t_.directRepetitionPenalty;
    const bool weighted = weight != 0.0f;
    const int bound = P.g_dpCounterBound;
    long long extensions = 0, penalties = 0;
    collectParents(t);
    if (parents_.empty())
        return false;
    t_.openLayer(t);

    // Equivalence classes of layer t (shape, counts) and, per cell, the best extension of each
    // class (the cell's states are written once the cell is complete). The result is the one of a
    // visit in (parent cell, parent state) order: the first of the cheapest chains wins (a chain
    // whose cost is not a number only when all are such), compared by that order's position, and
    // a class takes its place in the cell from its earliest possible extension. The choice is a
    // minimum under that order, so the parents may be costed in any order.
    KeyIds& classIds = classIds_;
    classIds.clear();
    struct Best {
        float cost;
        int parent, pos, j, cls;
        int first;  // the earliest extension of the class: its state's place in the cell
        bool costed;
    };
    std::vector<int>& cellIndex = cellIndex_;  // class -> position in `best`, -1 none
    cellIndex.clear();
    std::vector<Best> best;
    struct Child {
        int cls = -2;  // -1 over the hole bound, else the child's class
        const DPgroupSet* groups = nullptr;
        int components = 0, closed = 0, holes = 0;
    };
    Child child;
    boundParents(t, L, tol, prune);

    nextSlots_ = 0;
    const size_t sumLen = static_cast<size_t>(t);
    childOf_.resize(static_cast<size_t>(parentKinds_));

    for (int i = 0; i < C_; ++i) {
        const int p = cand_[static_cast<size_t>(i)];
        const float width = cage_.pieces[static_cast<size_t>(p)].width;
        std::vector<DPstate>& cell = t_.table[static_cast<size_t>(t)][static_cast<size_t>(i)];
        for (const Best& b : best)
            cellIndex[static_cast<size_t>(b.cls)] = -1;
        best.clear();
        const size_t Cs = static_cast<size_t>(C_);
        for (int kind = 0; kind < parentKinds_; ++kind) {
            const int k0 = kindStart_[static_cast<size_t>(kind)], k1 = kindStart_[static_cast<size_t>(kind) + 1];
            const size_t slot = static_cast<size_t>(kind) * Cs + static_cast<size_t>(i);
            const int count = kindCount_[slot];
            if (count == 0)
                continue;
            extensions += count;
            int low = kindLow_[slot];
            float lowest = kindLowest_[slot];
            if (low < 0) {  // every bound infinite or not a number: the first that is a number
                for (int k = k0; k < k1; ++k) {
                    const size_t q = static_cast<size_t>(k) * Cs + static_cast<size_t>(i);
                    if (feasibleAt_[q] == 0.0f && (low < 0 || (std::isnan(lowest) && !std::isnan(bounds_[q])))) {
                        low = k;
                        lowest = bounds_[q];
                    }
                }
            }
            const int firstParent = kindFirst_[slot];
            const int firstPos = parents_[static_cast<size_t>(firstParent)].pos;
            {
                const Parent& s = parents_[static_cast<size_t>(firstParent)];
                const Outcome& o = merge(s.groups, i);
                child.holes = s.holes + o.holesAdded;
                if (child.holes > bound)
                    continue;
                child.groups = o.groups;
                child.components = s.components + o.dComponents;
                child.closed = s.components + o.dClosed;
                const CellKey key{o.groups->shapeKey, child.components, child.closed, child.holes};
                child.cls = classIds.idOf(key);
                if (static_cast<int>(cellIndex.size()) < classIds.size())
                    cellIndex.resize(static_cast<size_t>(classIds.size()), -1);
            }
            // Kinds of one class may differ in labels and start groups: a state takes those of its parent's kind.
            childOf_[static_cast<size_t>(kind)] = {child.groups, child.components, child.closed, child.holes};
            int at = cellIndex[static_cast<size_t>(child.cls)];
            if (at < 0) {
                at = static_cast<int>(best.size());
                cellIndex[static_cast<size_t>(child.cls)] = at;
                best.push_back(Best{0.0f, -1, 0, 0, child.cls, firstPos, false});
            } else {
                best[static_cast<size_t>(at)].first = std::min(best[static_cast<size_t>(at)].first, firstPos);
            }
            Best& incumbent = best[static_cast<size_t>(at)];
            auto offer = [&](float cost, int k) {
                const Parent& s = parents_[static_cast<size_t>(k)];
                if (!incumbent.costed || better(cost, s.pos, incumbent.cost, incumbent.pos)) {
                    incumbent.cost = cost;
                    incumbent.parent = k;
                    incumbent.pos = s.pos;
                    incumbent.j = s.cell;
                    incumbent.costed = true;
                }
            };
            if (!weighted) {
                // The bound is the cost: the lowest one is the kind's best.
                offer(lowest + weight * 0.0f, low);
                continue;
            }
            auto cost = [&](int k, float lb) {
                const bool bounded = prune && incumbent.costed && !std::isnan(incumbent.cost);
                if (bounded && lb > incumbent.cost)
                    return;
                const Parent& s = parents_[static_cast<size_t>(k)];
                const bool winOnTie = incumbent.costed && s.pos < incumbent.pos;
                if (bounded && !winOnTie && !(lb < incumbent.cost))
                    return;
                const float base = s.cost + joinRows_[static_cast<size_t>(s.cell) * Cs + static_cast<size_t>(i)];
                ++penalties;
                float rep;
                if (t_.directRepetitionPenalty) {
                    rep = directPenalty(t, s.cell, s.index, i);
                } else {
                    const size_t slot = static_cast<size_t>(s.slot);
                    const int* rc = &prevChains_[slot * sumLen];
                    const float* sums = t > 1 ? &prevSums_[slot * (sumLen - 1)] : nullptr;
                    const int* near = prevNear_.data() + prevNearAt_[slot];
                    bool dropped = false;
                    rep = boundedRepetitionMax(rc, sums, near, prevNearEnd_[slot] - prevNearAt_[slot], t, i, bounded,
                                               base, weight, bounded ? incumbent.cost : 0.0f, dropped, winOnTie);
                    if (dropped)
                        return;
                }
                offer(base + weight * rep, k);
            };
            cost(low, lowest);
            if (prune && kindLow_[slot] >= 0) {
                // Only the parents whose bounds do not pass the kind's cap can win (the class's
                // cost is now a number); of those, each whose bound does not lose outright to the
                // class's cost (an equal bound may still win on position).
                const float cap = kindCap_[slot];
                for (int k = k0, left = kindContenders_[slot] - 1; k < k1 && left > 0; ++k) {
                    const size_t q = static_cast<size_t>(k) * Cs + static_cast<size_t>(i);
                    if (k == low || !(bounds_[q] + feasibleAt_[q] <= cap))
                        continue;
                    --left;
                    if (!(bounds_[q] > incumbent.cost))
                        cost(k, bounds_[q]);
                }
                continue;
            }
            for (int k = k0; k < k1; ++k) {
                const size_t q = static_cast<size_t>(k) * Cs + static_cast<size_t>(i);
                if (feasibleAt_[q] == 0.0f && k != low)
                    cost(k, bounds_[q]);
            }
        }
        // The cell's states, in the order their classes first appeared.
        std::vector<int>& order = cellOrder_;
        order.resize(best.size());
        for (size_t k = 0; k < best.size(); ++k)
            order[k] = static_cast<int>(k);
        std::sort(order.begin(), order.end(), [&best](int a, int b) {
            return best[static_cast<size_t>(a)].first < best[static_cast<size_t>(b)].first;
        });
        cell.reserve(best.size());  // one allocation per cell
        for (int k : order) {
            const Best& b = best[static_cast<size_t>(k)];
            countStateAllocation();
            const Parent& s = parents_[static_cast<size_t>(b.parent)];
            const ChildRecord& ch = childOf_[static_cast<size_t>(s.kind)];
            DPstate st;
            st.cost = b.cost;
            st.holes = ch.holes;
            st.parentCell = b.j;
            st.parentIndex = s.index;
            st.groups = ch.groups;
            st.components = ch.components;
            st.closedComponents = ch.closed;
            st.length = s.length + width;
            st.reached = std::fabs(st.length - L) < tol;
            st.slide = sliding ? S(cand_[static_cast<size_t>(b.j)], p) + s.slide : 0.0f;
            st.scratch = nextSlots_++;
            cell.push_back(st);
        }
    }
    t_.stats.extensions += extensions;
    t_.stats.penalties += penalties;
    t_.stats.work += static_cast<double>(extensions) + static_cast<double>(parents_.size()) * C_;
    if (repetition_)
        buildChains(t);
    return true;
}

// The largest shift sum of the chain extended by x (shifts 1..t). Only the parent's shifts in
// `near` (its largest sum and those within 1 of it, as positions k-1) and the new shift t can be
// the largest: a term adds at most exp(0) = 1, so no other sum can pass the largest one. With
// `bounded`, stops as soon as the cost base + weight x (the largest so far) can no longer beat
// `incumbent` (equal it, with winOnTie): the penalty only grows, so the chain would be dropped
// (`dropped` set).
float DPtable::Builder::boundedRepetitionMax(const int* rc, const float* sums, const int* near, int nearCount, int t,
                                             int x, bool bounded, float base, float weight, float incumbent,
                                             bool& dropped, bool winOnTie) const
{
    float b0 = 0.0f + exp_(std::abs(rc[t - 1] - x)), b1 = 0.0f;  // shift t: the first entry against x
    int m = 0;
    while (m < nearCount) {
        const int end = std::min(nearCount, m + 16);
        for (; m + 2 <= end; m += 2) {
            const int k0 = near[m], k1 = near[m + 1];
            b0 = std::max(b0, sums[k0] + exp_(std::abs(rc[k0] - x)));
            b1 = std::max(b1, sums[k1] + exp_(std::abs(rc[k1] - x)));
        }
        for (; m < end; ++m)
            b0 = std::max(b0, sums[near[m]] + exp_(std::abs(rc[near[m]] - x)));
        if (bounded && m < nearCount) {
            const float low = base + weight * std::max(b0, b1);
            if (winOnTie ? low > incumbent : !(low < incumbent)) {
                dropped = true;
                return 0.0f;
            }
        }
    }
    return std::max(b0, b1);
}

// Chains of layer t, last entry first (the state's own cell, then its parent's chain), their
// shift sums from the parents', the shift of the largest sum and the shifts near it.
void DPtable::Builder::buildChains(int t)
{
    const size_t len = static_cast<size_t>(t) + 1;
    // Every slot is written before it is read: the buffers keep their old contents.
    nextChains_.resize(static_cast<size_t>(nextSlots_) * len);
    nextSums_.resize(static_cast<size_t>(nextSlots_) * (len - 1));
    nextArg_.resize(static_cast<size_t>(nextSlots_));
    nextNearAt_.resize(static_cast<size_t>(nextSlots_));
    nextNearEnd_.resize(static_cast<size_t>(nextSlots_));
    nextNear_.resize(static_cast<size_t>(nextSlots_) * (len - 1));
    size_t nearUsed = 0;
    const auto& layer = t_.table[static_cast<size_t>(t)];
    const auto& below = t_.table[static_cast<size_t>(t - 1)];
    const int bound = t_.params.g_dpCounterBound;
    const int n = t;  // shifts 1..t, at positions 0..t-1
    for (int i = 0; i < C_; ++i) {
        const float* expFrom = expAt_.data() + C_ - i;  // expFrom[e] = exp(-2 |e - i|)
        for (const DPstate& s : layer[static_cast<size_t>(i)]) {
            if (s.reached || s.holes > bound)
                continue;  // never extended: its chain is never read
            const DPstate& parent = below[static_cast<size_t>(s.parentCell)][static_cast<size_t>(s.parentIndex)];
            int* out = &nextChains_[static_cast<size_t>(s.scratch) * len];
            out[0] = i;
            const int* in = &prevChains_[static_cast<size_t>(parent.scratch) * (len - 1)];
            std::copy(in, in + (len - 1), out + 1);
            const float* sums = t > 1 ? &prevSums_[static_cast<size_t>(parent.scratch) * (len - 2)] : nullptr;
            float* own = &nextSums_[static_cast<size_t>(s.scratch) * (len - 1)];
            // The sums and their largest value, with four running maxima to keep the loop free of
            // branches; the last shift pairs the chain's first entry with the new one.
            float m0 = 0.0f, m1 = 0.0f, m2 = 0.0f, m3 = 0.0f;
            int k = 0;
            for (; k + 4 <= n - 1; k += 4) {
                own[k] = sums[k] + expFrom[in[k]];
                own[k + 1] = sums[k + 1] + expFrom[in[k + 1]];
                own[k + 2] = sums[k + 2] + expFrom[in[k + 2]];
                own[k + 3] = sums[k + 3] + expFrom[in[k + 3]];
                m0 = std::max(m0, own[k]);
                m1 = std::max(m1, own[k + 1]);
                m2 = std::max(m2, own[k + 2]);
                m3 = std::max(m3, own[k + 3]);
            }
            for (; k < n - 1; ++k) {
                own[k] = sums[k] + expFrom[in[k]];
                m0 = std::max(m0, own[k]);
            }
            own[n - 1] = 0.0f + expFrom[in[n - 1]];
            const float top = std::max(std::max(std::max(m0, m1), std::max(m2, own[n - 1])), m3);
            // The first shift with the largest sum, and the shifts that may still hold the largest
            // sum after one more entry: a term adds at most 1, so a sum s with s + 1 < top cannot
            // pass the top one (both sums round the same way: s + e <= s + 1 < top <= top + e').
            int* near = nextNear_.data() + nearUsed;
            int count = 0;
            for (k = 0; k < n; ++k) {
                near[count] = k;
                count += own[k] + 1.0f >= top ? 1 : 0;
            }
            // The near shifts are ascending and hold every shift with the largest sum.
            int arg = near[0];
            for (int q = 1; own[arg] != top; ++q)
                arg = near[q];
            nextArg_[static_cast<size_t>(s.scratch)] = arg + 1;
            nextNearAt_[static_cast<size_t>(s.scratch)] = static_cast<int>(nearUsed);
            nearUsed += static_cast<size_t>(count);
            nextNearEnd_[static_cast<size_t>(s.scratch)] = static_cast<int>(nearUsed);
        }
    }
    notePeak();
    prevChains_.swap(nextChains_);
    prevSums_.swap(nextSums_);
    prevArg_.swap(nextArg_);
    prevNear_.swap(nextNear_);
    prevNearAt_.swap(nextNearAt_);
    prevNearEnd_.swap(nextNearEnd_);
}

void DPtable::Builder::complete(int minSteps, int T)
{
    const bool sliding = t_.params.sliding();
    const int n = cage_.size();
    for (int t = std::max(minSteps - 1, 0); t < T; ++t)
        for (int i = 0; i < static_cast<int>(t_.table[static_cast<size_t>(t)].size()); ++i) {
            const std::vector<DPstate>& cell = t_.table[static_cast<size_t>(t)][static_cast<size_t>(i)];
            const int pi = cand_[static_cast<size_t>(i)];
            for (size_t si = 0; si < cell.size(); ++si) {
                const DPstate& s = cell[si];
                if (!s.reached)
                    continue;
                DPendInfo e;
                if (!loopy_) {
                    const float lastCost = M(pi, n - 1);
                    if (lastCost < 0.0f)
                        continue;
                    const Outcome& o = merge(s.groups, C_);
                    e.holes = s.holes + o.holesAdded;
                    e.components = s.components + o.dComponents;
                    e.closedComponents = s.components + o.dClosed;
                    if (sliding) {
                        e.slide = s.slide + S(pi, n - 1);
                        if (std::fabs(e.slide) > t_.params.mosk_jumpBound)
                            continue;
                    }
                    e.cost = s.cost + lastCost;
                    e.isRing = false;
                } else {
                    int cell0 = i, idx = static_cast<int>(si);
                    for (int u = t; u > 0; --u) {
                        const DPstate& st = t_.table[static_cast<size_t>(u)][static_cast<size_t>(cell0)]
                                                    [static_cast<size_t>(idx)];
                        cell0 = st.parentCell;
                        idx = st.parentIndex;
                    }
                    const int pf = cand_[static_cast<size_t>(cell0)];
                    const float cc = M(pi, pf);
                    if (cc < 0.0f)
                        continue;
                    if (sliding) {
                        e.slide = S(pi, pf) + s.slide;
                        if (std::fabs(e.slide) > t_.params.mosk_jumpBound)
                            continue;
                    }
                    const DPloopClosure& c = closure(s.groups);
                    const int untouched = s.components - c.labels;
                    e.holes = s.holes + c.holesAdded;
                    e.components = c.entries + untouched;
                    e.closedComponents = s.closedComponents;
                    e.isRing = c.entries > 0 && c.allRing && untouched == 0;
                    e.cost = s.cost + cc;
                }
                e.parentCell = i;
                e.parentIndex = static_cast<int>(si);
                e.length = s.length;
                e.reached = s.reached;
                e.groups = nullptr;
                e.step = t;
                t_.endInfos.push_back(e);
            }
        }
}

void DPtable::Builder::run(int minSteps, int T, float L)
{
    const float tol = t_.params.g_offsetRatio * L;
    repetition_ = t_.params.g_autoCor != 0.0f && !t_.directRepetitionPenalty;
    if (repetition_) {
        exp_.ensure(C_);
        expAt_.resize(2 * static_cast<size_t>(C_) + 1);
        for (int d = -C_; d <= C_; ++d)
            expAt_[static_cast<size_t>(d + C_)] = exp_(std::abs(d));
    }
    step0(L, tol);
    notePeak();
    resume(1, minSteps, T, L);
}

void DPtable::Builder::resume(int from, int minSteps, int T, float L)
{
    const float tol = t_.params.g_offsetRatio * L;
    if (from > 1) {
        // Layers 0..from-1 come from the last solve (no repetition weight: no chain buffers).
        widest_ = widestCandidate();
        reach_.resize(t_.table.size(), 0.0f);
        notePeak();
    }
    for (int t = from; t < T; ++t) {
        if (!extend(t, L, tol))
            break;  // no chain can be extended: the later layers stay without cells
        if (!repetition_)
            notePeak();
        if ((t_.budgetWork > 0.0 && t_.stats.work > t_.budgetWork) ||
            (t_.budgetBytes > 0.0 && static_cast<double>(t_.stats.peakBytes) > t_.budgetBytes))
            throw OverBudget();
    }
    complete(minSteps, T);
    t_.stats.groupSets = static_cast<long long>(t_.m_groupPool.size());
}

// ---- DPtable ----

DPtable::DPtable()
{
    if (!m_clock.running())
        m_clock.start();
}

DPtable::~DPtable() = default;
DPtable::DPtable(DPtable&&) noexcept = default;
DPtable& DPtable::operator=(DPtable&&) noexcept = default;

void DPtable::clear()
{
    if (m_work)
        m_work->valid = false;
    table.clear();
    nCandidates = 0;
    nSteps = 0;
}

void DPtable::solveOpen(const DPcageView& cage, const std::vector<int>& candidates, int minSteps, int steps, float L)
{
    solve(false, cage, candidates, minSteps, steps, L);
}

void DPtable::solveLoopy(const DPcageView& cage, const std::vector<int>& candidates, int minSteps, int steps, float L)
{
    solve(true, cage, candidates, minSteps, steps, L);
}

void DPtable::solve(bool loopy, const DPcageView& cage, const std::vector<int>& candidates, int minSteps, int steps,
                    float L)
{
    const bool log = params.g_backtrackOption1519;
    if (log)
        m_clock.start();
    stats = Stats();
    outOfMemory = false;
    overBudget = false;
    endInfos.clear();
    const int T = std::max(steps, 0);
    const int C = static_cast<int>(candidates.size());
    const int kept = keptLayers(loopy, cage, candidates, T, L);
    if (kept > 0) {
        for (size_t t = static_cast<size_t>(kept); t < table.size(); ++t)
            for (auto& cell : table[t]) {
                cell.clear();
                m_spareCells.push_back(std::move(cell));
            }
        table.resize(static_cast<size_t>(kept));
    } else {
        recycleCells();
        m_groupPool.clear();
        if (m_work)
            m_work->valid = false;
    }
    nSteps = T;
    nCandidates = C;
    // The merges' warnings and any failure below reach the user as one box when the solve ends.
    MessageCollector messages;
    // A table given up half-built: its memory goes back and no later step reuses its layers.
    auto abandon = [this] {
        if (m_work)
            m_work->valid = false;
        table.clear();
        table.shrink_to_fit();
        m_spareCells.clear();
        m_spareCells.shrink_to_fit();
        endInfos.clear();
        endInfos.shrink_to_fit();
        m_groupPool.clear();
    };
    try {
        if (!cage.consistent(candidates) || cage.size() < (loopy ? 1 : 2)) {
            showErrorMessage("The synthesis table was given inconsistent cage data (%d pieces, %d candidates).",
                             cage.size(), C);
            recycleCells();
            m_groupPool.clear();
            if (m_work)
                m_work->valid = false;
            return;
        }
        table.resize(static_cast<size_t>(T));  // each new layer gets its C cells once it is reached
        if (log) {
            std::cout << "time for clear Dp table: " << milliseconds(m_clock.elapsed()) << "ms\n" << std::flush;
            m_clock.start();
        }
        Builder builder(*this, cage, candidates, loopy);
        if (kept == 0)
            builder.forgetInterned();
        try {
            if (kept > 0)
                builder.resume(kept, minSteps, T, L);
            else
                builder.run(minSteps, T, L);
        } catch (...) {
            builder.flushRelayed();
            throw;
        }
        builder.flushRelayed();
        if (!m_work)
            m_work = std::make_unique<Work>();
        Work& w = *m_work;
        w.quiet = kept > 0 ? w.quiet && builder.quiet() : builder.quiet();
        w.valid = reuseLayers && w.quiet && params.g_autoCor == 0.0f && !directRepetitionPenalty;
        if (w.valid && kept == 0) {
            w.loopy = loopy;
            w.cage = cage;
            w.candidates = candidates;
            w.params = params;
        }
        w.L = L;
        w.tol = params.g_offsetRatio * L;
    } catch (const OverBudget&) {
        // Abandoned before it grew further: what it built is given back.
        abandon();
        overBudget = true;
        return;
    } catch (const std::bad_alloc&) {
        abandon();
        outOfMemory = true;
        showErrorMessage("Not enough memory for the synthesis table of this cage (%d steps, %d candidates); "
                         "its synthesis was abandoned.",
                         T, C);
        return;
    }
    if (log)
        std::cout << "time for solving Dp : " << milliseconds(m_clock.elapsed()) << "ms\n" << std::flush;
}

namespace {

bool samePiece(const DPpieceView& a, const DPpieceView& b)
{
    if (!(a.width == b.width) || a.twoEnds != b.twoEnds || a.broken != b.broken || a.loneRegions != b.loneRegions ||
        a.innerHoles != b.innerHoles ||
        a.endSections1 != b.endSections1 || a.sections.size() != b.sections.size() ||
        a.endGroups[0] != b.endGroups[0] || a.endGroups[1] != b.endGroups[1])
        return false;
    for (size_t k = 0; k < a.sections.size(); ++k)
        if (a.sections[k].left != b.sections[k].left || a.sections[k].right != b.sections[k].right)
            return false;
    return true;
}

bool sameCage(const DPcageView& a, const DPcageView& b)
{
    if (a.mergeCost != b.mergeCost || a.mergeSlide != b.mergeSlide || a.pieces.size() != b.pieces.size() ||
        !samePiece(a.startHandle, b.startHandle) || !samePiece(a.endHandle, b.endHandle))
        return false;
    for (size_t k = 0; k < a.pieces.size(); ++k)
        if (!samePiece(a.pieces[k], b.pieces[k]))
            return false;
    return true;
}

// The options a layer's contents depend on, all but the length tolerance.
bool sameOptions(const DPparams& a, const DPparams& b)
{
    return a.mosk_jumpBound == b.mosk_jumpBound && a.g_dpCounterBound == b.g_dpCounterBound &&
           a.g_autoCor == b.g_autoCor && a.g_connectionMode == b.g_connectionMode;
}

// True when no chain of a layer that reaches at most `reach` is near or past the target L:
// none is reached and none is dropped for its length.
bool belowTarget(float reach, float L, float tol)
{
    return tol > 0.0f && reach - L <= -tol;
}

}  // namespace

int DPtable::keptLayers(bool loopy, const DPcageView& cage, const std::vector<int>& candidates, int T, float L) const
{
    // A layer holds the same states whatever the target length as long as no chain up to it comes
    // near that length: such leading layers of the last solve are kept when only the target
    // length or the step count changed (a drag of the graph).
    if (!reuseLayers || !m_work || !m_work->valid || loopy != m_work->loopy || params.g_autoCor != 0.0f ||
        directRepetitionPenalty || !sameOptions(params, m_work->params) || candidates != m_work->candidates ||
        !sameCage(cage, m_work->cage))
        return 0;
    const Work& w = *m_work;
    const float tol = params.g_offsetRatio * L;
    int kept = 0;
    const int layers = std::min({T, static_cast<int>(table.size()), static_cast<int>(w.reach.size())});
    while (kept < layers && !table[static_cast<size_t>(kept)].empty() &&
           belowTarget(w.reach[static_cast<size_t>(kept)], w.L, w.tol) &&
           belowTarget(w.reach[static_cast<size_t>(kept)], L, tol))
        ++kept;
    // The first layer that changes is rebuilt from the one before it.
    return kept >= 2 ? kept : 0;
}

void DPtable::recycleCells()
{
    for (auto& layer : table)
        for (auto& cell : layer) {
            cell.clear();
            m_spareCells.push_back(std::move(cell));
        }
    table.clear();
}

void DPtable::openLayer(int t)
{
    auto& layer = table[static_cast<size_t>(t)];
    layer.resize(static_cast<size_t>(nCandidates));
    for (auto& cell : layer) {
        if (m_spareCells.empty())
            break;
        cell = std::move(m_spareCells.back());
        m_spareCells.pop_back();
    }
}

std::vector<int> DPtable::chainOf(int step, int cell, int index) const
{
    std::vector<int> chain;
    if (step < 0 || static_cast<size_t>(step) >= table.size())
        return chain;
    chain.resize(static_cast<size_t>(step) + 1);
    for (int s = step; s >= 0; --s) {
        const auto& layer = table[static_cast<size_t>(s)];
        if (cell < 0 || static_cast<size_t>(cell) >= layer.size() || index < 0 ||
            static_cast<size_t>(index) >= layer[static_cast<size_t>(cell)].size())
            return {};
        chain[static_cast<size_t>(s)] = cell;
        const DPstate& st = layer[static_cast<size_t>(cell)][static_cast<size_t>(index)];
        cell = st.parentCell;
        index = st.parentIndex;
    }
    return chain;
}
