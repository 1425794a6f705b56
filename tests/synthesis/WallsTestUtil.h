#pragma once
// A synthesized bar for the wall tests: the fixture initialised, and a chosen chain of pieces of
// cage 0 placed on its axis as the cage drivers would leave it; and mock curves.
#include <cmath>
#include <memory>
#include <vector>

#include "synthesis/Walls3D.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace wallstest {

// A straight curve along +x from the origin: side +y, tangent +x, normal +z.
class StraightCurve : public WallCurve {
public:
    explicit StraightCurve(float length, int ctrlPts = 4) : m_length(length), m_ctrlPts(ctrlPts) {}
    int numCtrlPts() const override { return m_ctrlPts; }
    float curveLength() override { return m_length; }
    Point3D point_s(float s) override { return Point3D(s, 0.0, 0.0); }
    void localFrame_s(float s, WallFrame& f) override
    {
        asked.push_back(s);
        f = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    }
    std::vector<float> asked;  // every arc length a frame was asked at

private:
    float m_length;
    int m_ctrlPts;
};

// Places the chosen pieces of cage 0 one after another from the start of its axis (the result
// points at the middle of each piece), as the drivers do.
inline void placeChain(SynthesisContext& S, const std::vector<int>& pieces)
{
    S.m_cagePath.resize(std::max<size_t>(S.m_cagePath.size(), 1));
    S.m_resultPoints.resize(std::max<size_t>(S.m_resultPoints.size(), 1));
    S.m_cagePath[0].assign(pieces.begin(), pieces.end());
    // As a solve at the cage's present length would record it.
    S.m_cageOutcomes.resize(std::max<size_t>(S.m_cageOutcomes.size(), 1));
    S.m_cageOutcomes[0].ran = S.m_cageOutcomes[0].found = S.m_cageOutcomes[0].atPresentLength = true;
    S.m_cageOutcomes[0].length = S.m_cageLength.empty() ? -1.0f : S.m_cageLength[0];
    S.m_resultPoints[0].clear();
    double x = S.m_cageAxis[0][0].x;
    for (int p : pieces) {
        const double w = S.m_Piece[0][p].m_width;
        S.m_resultPoints[0].push_back(Point2D(x + w / 2, S.m_cageAxis[0][0].y));
        x += w;
    }
}

}  // namespace wallstest
