#pragma once
// Builders shared by the synthesis tests.
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "polygon/PolygonGlobals.h"
#include "synthesis/SynthesisContext.h"
#include "tests/synthesis/RingFixture.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/common/TestUtil.h"

namespace synthtest {

inline std::unique_ptr<CPolygon> makeLine(const std::vector<Point2D>& pts, bool closed)
{
    auto p = std::make_unique<CPolygon>();
    for (const Point2D& v : pts)
        p->m_pts.push_back(new Point2D(v));
    p->m_closed = closed;
    p->update(true);
    return p;
}

// A closed axis-aligned rectangle, counterclockwise from (x0, y0).
inline std::unique_ptr<CPolygon> makeRect(double x0, double y0, double x1, double y1)
{
    return makeLine({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

// A 2-point line.
inline std::unique_ptr<CPolygon> makeSegment(double x0, double y0, double x1, double y1)
{
    return makeLine({{x0, y0}, {x1, y1}}, false);
}

// Every process-wide setting back to its start value.
inline void resetAllGlobals()
{
    resetPolygonGlobals();
    resetLineDrawingGlobals();
    resetSynthesisGlobals();
}

// Every process-wide setting at its start value around each test, with the panel's start values
// of the wanted topology: one component, one hole (Auto).
class SynthesisRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAllGlobals();
        g_targetComponents = 1;
        g_targetHoles = 1;
    }
    void TearDown() override { resetAllGlobals(); }
};

// A line set holding the polygons of a fixture file.
inline std::unique_ptr<CMultiPolygon> loadFixture(const std::string& name)
{
    auto set = std::make_unique<CMultiPolygon>();
    if (!set->loadPolygonsFile(qmtest::dataPath(name).c_str(), false))
        return nullptr;
    return set;
}

// "Init synthesis" on a fixture with an optional extra line, as the panel runs it (the strip
// decomposition first); null when the file cannot be read or the initialisation is refused.
inline std::unique_ptr<CMultiPolygon> initFixture(const std::string& name, std::unique_ptr<CPolygon> extra = nullptr)
{
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    auto set = loadFixture(name);
    if (!set)
        return nullptr;
    if (extra)
        set->addLine(extra.release(), true);
    set->analyzeResizableParts();
    if (!set->initSynthesis())
        return nullptr;
    return set;
}

// Writes the result of `set` as `file` (the console saying `console`), checks the file's header
// and record count and reads it back into `back`; returns the file's text.
inline std::string writeResultAndReadBack(CMultiPolygon& set, const std::string& file, const std::string& console,
                                          int records, CMultiPolygon& back)
{
    {
        qmtest::StderrCapture err;
        EXPECT_TRUE(set.writeResultPolygonsFile(file.c_str(), false));
        EXPECT_EQ(err.take(), console);
    }
    const std::string text = qmtest::readFile(file);
    EXPECT_EQ(text.rfind("# PLY -- polygons file\n# synthesis result\n\n" + std::to_string(records) + "\n", 0), 0u);
    {
        qmtest::StdoutCapture out;
        EXPECT_TRUE(back.loadPolygonsFile(file.c_str(), false));
    }
    EXPECT_EQ(back.getLineNum(), records);
    return text;
}

// The graph drag of the view, quietly: node 1 moved along x to (its built x + dx), then the
// interactive re-synthesis.
inline void dragNodeOneBy(CMultiPolygon& set, double dx)
{
    SynthesisContext& S = set.synthesis();
    qmtest::StdoutCapture out;
    qmtest::StderrCapture err;
    S.m_selectedNode = 1;
    set.moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + dx, S.m_ArtiGraph_Vcur[1].y);
    set.resynthesizeAllCages(true);
}

// The chain `path` of cage `cage`, every piece placed at its own reference point: the shape as
// drawn when the path is the cage's own pieces in order.
inline void placeChainAsBuilt(SynthesisContext& S, size_t cage, const std::deque<int>& path)
{
    S.m_cagePath[cage] = path;
    // As a solve at the cage's present length would record it.
    S.m_cageOutcomes.resize(std::max(S.m_cageOutcomes.size(), cage + 1));
    S.m_cageOutcomes[cage].ran = S.m_cageOutcomes[cage].found = S.m_cageOutcomes[cage].atPresentLength = true;
    S.m_cageOutcomes[cage].length = cage < S.m_cageLength.size() ? S.m_cageLength[cage] : -1.0f;
    S.m_resultPoints[cage].clear();
    for (int p : path) {
        const CPiece& piece = S.m_Piece[cage][static_cast<size_t>(p)];
        S.m_resultPoints[cage].emplace_back(piece.m_refPoint[0], piece.m_refPoint[1]);
    }
}

// The ring fixtures' triangular ring 40 wide: the outline with the inner triangle as its hole, not
// yet updated (a caller may add holes first).
inline std::unique_ptr<CPolygon> triangularRingOutline()
{
    auto corners = [](double offset) {
        const auto t = ringTriangle(offset);
        return std::vector<Point2D>(t.begin(), t.end());
    };
    auto outer = makeLine(corners(20), true);
    auto inner = makeLine(corners(-20), true);
    inner->reverse();
    outer->m_holes.push_back(PolygonPtr(inner.release()));
    return outer;
}

}  // namespace synthtest
