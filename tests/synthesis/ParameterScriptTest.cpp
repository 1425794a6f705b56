// The synthesis options and their eleven-line parameter script.
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/common/TestUtil.h"

namespace {

// Globals are reset before and after each test, so values a test sets or loads never reach the
// next one; the first test relies on this reset giving the default script text.
class ParameterScript : public ::testing::Test {
protected:
    void SetUp() override { resetSynthesisGlobals(); }
    void TearDown() override { resetSynthesisGlobals(); }
};

// One value per line: strip length, autoCor, jump bound, centre and width thresholds, DP counter
// bound (integer), local-frame rebuild flag (integer), falloff, second local-frame parameter,
// frame align, resample flag (integer); floats carry six decimals.
const char* const kDefaultScript =
    "8.000000\n0.000000\n20.000000\n99999.000000\n99999.000000\n10\n0\n0.500000\n1.000000\n0.800000\n1\n";

TEST_F(ParameterScript, DefaultsAreWrittenUnderTheCLocale)
{
    // Whether or not a comma locale is installed, the default text is checked.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The C locale fixes '.' as the decimal point; the previous name is copied into a std::string
    // because the pointer setlocale returns may be overwritten by the next call.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    qmtest::TempDir tmp;
    EXPECT_EQ(synthParameterScriptText(), kDefaultScript);
    ASSERT_TRUE(saveSynthParameterScript(tmp.file("p.script").c_str()));
    EXPECT_EQ(qmtest::readFile(tmp.file("p.script")), kDefaultScript);
    g_resample = false;
    g_dpCounterBound = 3;
    // The return value counts the values read, 11 for a complete script.
    EXPECT_EQ(loadSynthParameterScript(tmp.file("p.script").c_str()), 11);
    EXPECT_TRUE(g_resample);
    EXPECT_EQ(g_dpCounterBound, 10);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(ParameterScript, DefaultsAreWrittenWithDecimalPointsUnderACommaLocale)
{
    // The writer must still produce "8.000000", not "8,000000", while a comma-decimal locale is
    // active in this scope.
    qmtest::CommaDecimalLocale comma;
    if (!comma.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/test generates it)";
    qmtest::TempDir tmp;
    ASSERT_TRUE(saveSynthParameterScript(tmp.file("p.script").c_str()));
    EXPECT_EQ(qmtest::readFile(tmp.file("p.script")), kDefaultScript);

    // And they read back in the same locale.
    g_stripLength = 1.0f;
    // Preset away from the script's 8 and 0.8, so matching values afterwards prove the '.' text
    // was parsed under the comma locale.
    g_frameAlign = 0.1f;
    EXPECT_EQ(loadSynthParameterScript(tmp.file("p.script").c_str()), 11);
    EXPECT_FLOAT_EQ(g_stripLength, 8.0f);
    EXPECT_FLOAT_EQ(g_frameAlign, 0.8f);
}

TEST_F(ParameterScript, AFiveLineScriptChangesOnlyTheFirstFiveValues)
{
    qmtest::TempDir tmp;
    qmtest::writeFile(tmp.file("five.script"), "4.5\n0.25\n30\n12.5\n7\n");
    g_dpCounterBound = 3;
    g_localFrameRebuild = true;
    g_localFrameFalloff = 0.7f;
    g_localFrameParam2 = 2.0f;
    g_frameAlign = 0.6f;
    g_resample = false;
    smoothWt = 0.3f;  // not a script value

    EXPECT_EQ(loadSynthParameterScript(tmp.file("five.script").c_str()), 5);
    EXPECT_FLOAT_EQ(g_stripLength, 4.5f);
    EXPECT_FLOAT_EQ(g_autoCor, 0.25f);
    EXPECT_FLOAT_EQ(mosk_jumpBound, 30.0f);
    EXPECT_FLOAT_EQ(center_align_thred, 12.5f);
    EXPECT_FLOAT_EQ(width_diff_thred, 7.0f);
    EXPECT_EQ(g_dpCounterBound, 3);
    EXPECT_TRUE(g_localFrameRebuild);
    EXPECT_FLOAT_EQ(g_localFrameFalloff, 0.7f);
    EXPECT_FLOAT_EQ(g_localFrameParam2, 2.0f);
    EXPECT_FLOAT_EQ(g_frameAlign, 0.6f);
    EXPECT_FALSE(g_resample);
    EXPECT_FLOAT_EQ(smoothWt, 0.3f);
}

TEST_F(ParameterScript, FlagLinesAreReadAsIntegers)
{
    qmtest::TempDir tmp;
    // Line 7 sets the local-frame rebuild, line 11 clears "resample" (CRLF line ends too).
    qmtest::writeFile(tmp.file("flags.script"),
                      "8\r\n0\r\n20\r\n99999\r\n99999\r\n12\r\n1\r\n0.5\r\n1\r\n0.8\r\n0\r\n");
    // CR before each newline does not stop the reading: all 11 values count.
    EXPECT_EQ(loadSynthParameterScript(tmp.file("flags.script").c_str()), 11);
    EXPECT_TRUE(g_localFrameRebuild);
    EXPECT_FALSE(g_resample);
    EXPECT_EQ(g_dpCounterBound, 12);

    // Any non-zero integer is on; a flag line that is not an integer stops the reading there.
    qmtest::writeFile(tmp.file("bad.script"), "8\n0\n20\n99999\n99999\n10\n256\n0.25\n3\n0.9\nyes\n");
    g_resample = false;
    EXPECT_EQ(loadSynthParameterScript(tmp.file("bad.script").c_str()), 10);
    EXPECT_TRUE(g_localFrameRebuild);
    EXPECT_FLOAT_EQ(g_localFrameFalloff, 0.25f);
    EXPECT_FLOAT_EQ(g_frameAlign, 0.9f);
    EXPECT_FALSE(g_resample);
}

TEST_F(ParameterScript, ReadingStopsAtTheFirstUnparsableValue)
{
    qmtest::TempDir tmp;
    qmtest::writeFile(tmp.file("stop.script"), "3\n0.5\nabc\n1\n2\n");
    EXPECT_EQ(loadSynthParameterScript(tmp.file("stop.script").c_str()), 2);
    EXPECT_FLOAT_EQ(g_stripLength, 3.0f);
    EXPECT_FLOAT_EQ(g_autoCor, 0.5f);
    EXPECT_FLOAT_EQ(mosk_jumpBound, 20.0f);
    EXPECT_FLOAT_EQ(center_align_thred, 99999.0f);
}

TEST_F(ParameterScript, AMissingFileChangesNothingAndSaysSo)
{
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir tmp;
    g_stripLength = 5.0f;
    // -1 tells a missing file apart from an empty one; the globals stay untouched and a single
    // WARNING naming the file reaches the sink.
    EXPECT_EQ(loadSynthParameterScript(tmp.file("missing.script").c_str()), -1);
    EXPECT_FLOAT_EQ(g_stripLength, 5.0f);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_NE(sink.messages[0].text.find("missing.script"), std::string::npos);
}

}  // namespace
