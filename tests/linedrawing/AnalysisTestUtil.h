#pragma once
// Fixtures for the line-analysis tests.
#include <gtest/gtest.h>

#include <vector>

#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "platform/testing/Fakes.h"
#include "tests/linedrawing/LineSetTestUtil.h"
#include "tests/common/TestUtil.h"

namespace analysistest {

// A horizontal polyline at height y from x0 to x1 with unit vertex spacing.
inline CPolygon* hline(double x0, double x1, double y, double step = 1.0)
{
    std::vector<Point2D> pts;
    for (double x = x0; x <= x1 + 1e-9; x += step)
        pts.emplace_back(x, y);
    return linesettest::makeLine(pts);
}

// Every test starts from default globals with the message boxes recorded.
class AnalysisTest : public ::testing::Test {
protected:
    void SetUp() override { resetLineDrawingGlobals(); }
    void TearDown() override { resetLineDrawingGlobals(); }

    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& m : sink.messages)
            out.push_back(m.text);
        return out;
    }

    platform::testing::RecordingMessageSink sink;
    CMultiPolygon set;
};

}  // namespace analysistest
