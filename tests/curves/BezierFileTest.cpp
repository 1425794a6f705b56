// The "spacecurve" file of the Bézier spline.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "curves/Bezier3DSpline.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

using platform::testing::RecordingMessageSink;

namespace {

void buildSample(Bezier3DSpline& s)
{
    // Point 1's handle (0, 1, 0) puts a at (10.333333, 3, -1) and its mirror b = 2c - a at
    // (10.333333, 1, -1). These are the file's fifth and sixth lines.
    s.addCtrlPts_t({0, 0, 0}, {1.25, -0.5, 0.125});
    s.addCtrlPts_t({10.333333, 2, -1}, {0, 1, 0});
}

}  // namespace

TEST(BezierFile, DumpWritesTheCountAndThreeLinesPerPoint)
{
    qmtest::TempDir dir;
    Bezier3DSpline s;
    buildSample(s);
    const std::string path = dir.file("c.spacecurve");
    // If no comma locale exists, ok() is false and the test runs in the current locale instead.
    qmtest::CommaDecimalLocale comma;  // the file never follows the user's number format
    ASSERT_TRUE(s.dump(path));
    // Each point is written as a, then b, then c, with six decimals and a trailing space. Point
    // 0's b is its a mirrored through c at the origin.
    EXPECT_EQ(qmtest::readFile(path),
              "2\n"
              "1.250000 -0.500000 0.125000 \n"
              "-1.250000 0.500000 -0.125000 \n"
              "0.000000 0.000000 0.000000 \n"
              "10.333333 3.000000 -1.000000 \n"
              "10.333333 1.000000 -1.000000 \n"
              "10.333333 2.000000 -1.000000 \n");
}

TEST(BezierFile, DumpAndLoadReproduceTheHandlesToSixDecimals)
{
    qmtest::TempDir dir;
    Bezier3DSpline s;
    s.addCtrlPts_t({1.5, -2.25, 3.125}, {0.1, 0.2, 0.3});
    s.addCtrlPts_t({-7.654321, 8.765432, 0.000001}, {-0.5, 0, 0.25});
    s.addCtrlPts_t({100.5, 200.25, -300.125}, {3, 2, 1});
    const std::string path = dir.file("round.spacecurve");
    ASSERT_TRUE(s.dump(path));

    Bezier3DSpline t;
    // The selection made here is checked below to be cleared by the load.
    t.pickCtrlPts_by_idx(0, 0);
    qmtest::StderrCapture err;
    ASSERT_TRUE(t.load(path));
    EXPECT_EQ(err.take(), "3 control points loaded.\n");
    ASSERT_EQ(t.numCtrlPts(), 3);
    EXPECT_TRUE(t.selection().empty());
    for (int i = 0; i < 3; ++i) {
        const BezierRecord &a = s.records()[i], &b = t.records()[i];
        for (auto [p, q] : {std::pair{a.a, b.a}, std::pair{a.b, b.b}, std::pair{a.c, b.c}}) {
            EXPECT_NEAR(p.x, q.x, 5e-6);
            EXPECT_NEAR(p.y, q.y, 5e-6);
            EXPECT_NEAR(p.z, q.z, 5e-6);
        }
    }
    EXPECT_NEAR(t.curveLength(), s.curveLength(), 1e-3);
}

TEST(BezierFile, LoadTakesHandlesAsReadWithoutMirroring)
{
    qmtest::TempDir dir;
    const std::string path = dir.file("raw.spacecurve");
    // CRLF line ends are read as well. Point 0 keeps b = (5, 5, 5), where mirroring would have
    // given 2c - a = (-1, 0, 0).
    qmtest::writeFile(path, "2\r\n1 0 0\r\n5 5 5\r\n0 0 0\r\n9 9 9\n11 0 0\n10 0 0\n");
    Bezier3DSpline s;
    ASSERT_TRUE(s.load(path));
    EXPECT_EQ(s.records()[0].b.x, 5.0f);  // not 2c - a
    EXPECT_EQ(s.records()[1].a.z, 9.0f);
}

TEST(BezierFile, EmptyDumpWritesNoFile)
{
    qmtest::TempDir dir;
    Bezier3DSpline s;
    const std::string path = dir.file("empty.spacecurve");
    // With no control points, dump fails before it creates the file.
    EXPECT_FALSE(s.dump(path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(BezierFile, UnwritableAndMissingFilesReportAndChangeNothing)
{
    qmtest::TempDir dir;
    Bezier3DSpline s;
    buildSample(s);
    {
        qmtest::StderrCapture err;
        // The folder does not exist, so the file cannot be opened.
        EXPECT_FALSE(s.dump(dir.file("no/such/folder/c.spacecurve")));
        EXPECT_EQ(err.take(), "open file failure!\n");
    }
    {
        qmtest::StderrCapture err;
        EXPECT_FALSE(s.load(dir.file("missing.spacecurve")));
        EXPECT_EQ(err.take(), "open file failure!\n");
    }
    EXPECT_EQ(s.numCtrlPts(), 2);
}

TEST(BezierFile, MalformedFilesAreRefusedWithTheLineAndLeaveTheSplineAsItWas)
{
    struct Case {
        const char* content;
        const char* message;
    };
    const Case cases[] = {
        {"", ", line 1: the file ends early"},
        {"two\n", ", line 1: expected the number of control points, found \"two\""},
        {"-1\n", ", line 1: the number of control points is negative"},
        {"1000000000\n1 2 3\n", ", line 1: 1000000000 control points do not fit in the rest of the file"},
        {"1\n1 2 3\n4 5 6\n7 8 nan\n", ", line 4: expected a number, found \"nan\""},
        {"1\n1 2 3\n4 5 6\n7 8 1,5\n", ", line 4: expected a number, found \"1,5\""},
        {"2\n1 2 3\n4 5 6\n7 8 9\n1 2 3\n4 5 6\n7 8\n", ", line 1: 2 control points do not fit in the rest of the file"},
        // Values near the float range: the chords overflow (length inf) or the derivatives do
        // (frames NaN); the line is that of the control point the curve breaks down at.
        {"2\n-3e38 0 0\n-3e38 0 0\n-3e38 0 0\n3e38 0 0\n3e38 0 0\n3e38 0 0\n",
         ", line 7: the curve's length or frames are not finite numbers up to this control point"},
        {"2\n0 0 0\n0 0 0\n0 0 0\n3e38 1 0\n3e38 1 0\n3e38 1 0\n",
         ", line 7: the curve's length or frames are not finite numbers up to this control point"},
        {"3\n0 0 0\n0 0 0\n0 0 0\n10 0 0\n20 5 0\n15 2 0\n"
         "2e38 0 0\n2e38 0 0\n3e38 1 0\n",
         ", line 10: the curve's length or frames are not finite numbers up to this control point"},
        // Finite and straight, but longer than single precision can measure.
        {"2\n-1e18 0 0\n-1e18 0 0\n-1e18 0 0\n1e18 0 0\n1e18 0 0\n1e18 0 0\n",
         ", line 7: the curve is too long: its control polygon is longer than 1e18 units up to this control point"},
        {"3\n0 0 0\n0 0 0\n0 0 0\n10 0 0\n10 0 0\n10 0 0\n2e18 0 0\n2e18 0 0\n2e18 0 0\n",
         ", line 10: the curve is too long: its control polygon is longer than 1e18 units up to this control point"},
    };
    qmtest::TempDir dir;
    const std::string path = dir.file("x.spacecurve");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        qmtest::writeFile(path, c.content);
        Bezier3DSpline s;
        // Before each load the spline holds two points and a selection, so the checks below can
        // see that a refused load changes neither.
        buildSample(s);
        s.pickCtrlPts_by_idx(1, 2);
        RecordingMessageSink sink;
        EXPECT_FALSE(s.load(path));
        // Each refused file must record exactly one warning.
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].title, "WARNING");
        EXPECT_EQ(sink.messages[0].text, "Bezier3DSpline::load() has quit. " + path + c.message);
        EXPECT_EQ(s.numCtrlPts(), 2);
        EXPECT_EQ(s.records()[1].c.x, 10.333333f);
        EXPECT_EQ(s.selection().size(), 1);
    }
}

TEST(BezierFile, EverySegmentOfALongCurveIsCheckedNotASample)
{
    // 3000 control points along x, 1 apart; the arc-length table has 1024 samples, so most
    // segments hold none of them (the segment from point 1499 to 1500 is one). One handle near
    // the float range is refused at its segment's end; an inner handle of length 0 or an ordinary
    // curve of the same size is taken, with a finite length and finite unit frames on every
    // segment.
    auto file = [](int bad, const char* handle) {
        // Point i gets a at (i - 0.25, 0.5, 0), b at (i + 0.25, -0.5, 0) unless i is `bad`, and c
        // at (i, 0, 0). std::to_string prints six decimals, for example 2.750000 for i = 3.
        std::string text = "3000\n";
        for (int i = 0; i < 3000; ++i) {
            const std::string x = std::to_string(i);
            text += std::to_string(i - 0.25) + " 0.5 0 \n";
            text += (i == bad ? std::string(handle) : std::to_string(i + 0.25) + " -0.5 0") + " \n";
            text += x + " 0 0 \n";
        }
        return text;
    };
    qmtest::TempDir dir;
    const std::string path = dir.file("long.spacecurve");
    const char* const notFinite = ", line 4504: the curve's length or frames are not finite numbers up to this "
                                  "control point";
    const struct {
        const char* handle;
        const char* message;
    } refused[] = {
        {"1499 3e38 0", notFinite},
        {"1499 -3e38 0", notFinite},
        {"-3e38 0 0", notFinite},
        {"1499 1e18 0",
         ", line 4504: the curve is too long: its control polygon is longer than 1e18 units up to this control point"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.handle);
        qmtest::writeFile(path, file(1499, c.handle));
        Bezier3DSpline s;
        RecordingMessageSink sink;
        EXPECT_FALSE(s.load(path));
        ASSERT_EQ(sink.messages.size(), 1u);
        // The segment from point 1499 to point 1500 ends on line 1 + 3 * 1501.
        EXPECT_EQ(sink.messages[0].text, "Bezier3DSpline::load() has quit. " + path + c.message);
        // A refused load leaves a fresh spline empty.
        EXPECT_EQ(s.numCtrlPts(), 0);
    }
    // The first handle lies on its own point, giving length 0. The second is the same as every
    // other point's b.
    for (const char* handle : {"1499 0 0", "1499.25 -0.5 0"}) {
        SCOPED_TRACE(handle);
        qmtest::writeFile(path, file(1499, handle));
        Bezier3DSpline s;
        RecordingMessageSink sink;
        qmtest::StderrCapture err;
        ASSERT_TRUE(s.load(path));
        EXPECT_EQ(err.take(), "3000 control points loaded.\n");
        // The points run from x = 0 to x = 2999, one unit apart, so the length is close to 2999.
        // The handles' 0.5 offsets in y add small bends, which the tolerance allows for.
        EXPECT_NEAR(s.curveLength(), 2999.0f, 1.0f);
        for (int k = 0; k < 2999; ++k)
            for (float u : {0.0f, 0.5f}) {
                curveFrame f;
                // (k + u) / 2999 is the start (u = 0) or the middle (u = 0.5) of segment k, so
                // every one of the 2999 segments is probed.
                s.localFrame_t((k + u) / 2999.0f, f);
                for (const Point3D& axis : {f.side, f.tangent, f.normal})
                    ASSERT_NEAR(axis.length(), 1.0, 1e-5) << "segment " << k << ", u " << u;
            }
    }
}
