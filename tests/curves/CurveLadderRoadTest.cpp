// The walk-through of the ladder laid along a curve on the bundled sheet, as the README tells a
// user to take it, through the real "3d curve" dialog: from a fresh start ("Init synthesis" on the
// bundled ladder, the bundled sheet, two clicks), the curve's length and whether "synth" lays the
// ladder along it, for the lengths and ranges the README states.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "curves/CurveGlobals.h"
#include "curves/ParamCurve.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/Walls3D.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/LadderOnSheet.h"

using namespace curvedlg;

namespace {

// Two clicks on the sheet at the same height: `left` units in from its left edge, `right` units
// in from its right edge.
struct RoadCase {
    double left, right, y;
};

class LadderRoad : public curvetest::LadderOnSheet, public ::testing::WithParamInterface<RoadCase> {};

}  // namespace

TEST_P(LadderRoad, Explore)
{
    const RoadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(curvetest::openAndLinkLadder(ladder, samples));
    ASSERT_NO_FATAL_FAILURE(drawThrough({curvetest::sheetVertex(-180.0 + c.left, c.y),
                                         curvetest::sheetVertex(180.0 - c.right, c.y)},
                                        false));
    std::string console;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(IDC_SYNTH);
        console = out.take();
    }
    const bool laid = messages.messages.empty();
    std::printf("ROAD %g %g %g length=%.3f laid=%d %s\n", c.left, c.right, c.y, g_paramCurve->curveLength(), laid,
                laid ? "" : messages.messages[0].text.c_str());
}

static std::vector<RoadCase> exploreCases()
{
    std::vector<RoadCase> v;
    for (int i = 0; i <= 14; ++i) {
        v.push_back({7.5 * i, 7.5 * i, 0.0});
        v.push_back({7.5 * i, 7.5 * (i + 1), 0.0});
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(All, LadderRoad, ::testing::ValuesIn(exploreCases()));
