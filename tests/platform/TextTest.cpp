/*
 * Checks the platform text helpers: formatting into a string of any length, classic-locale
 * formatting and parsing that a comma-decimal process locale does not change, and strict number
 * parsing that takes surrounding blanks but rejects trailing text, empty input, nan, inf and
 * out-of-range values.
 */
#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/TestUtil.h"

#include "platform/core/Text.h"

using platform::formatClassic;
using platform::parseDouble;

TEST(Text, FormatsLongStrings)
{
    std::string big(10000, 'x');
    EXPECT_EQ(platform::formatString("%s!", big.c_str()), big + "!");
}

TEST(Text, ClassicFormattingAndParsingIgnoreACommaLocale)
{
    // When no comma-decimal locale can be set, the test is skipped rather than failed.
    qmtest::CommaDecimalLocale comma;
    if (!comma.ok())
        GTEST_SKIP() << "no comma-decimal locale installed";
    // The process locale really writes a comma...
    EXPECT_EQ(platform::formatString("%.1f", 1.5), "1,5");
    // ...but files use the classic format both ways.
    EXPECT_EQ(formatClassic("%f", 1.5), "1.500000");
    double v = 0;
    ASSERT_TRUE(parseDouble("2.25", v));
    EXPECT_DOUBLE_EQ(v, 2.25);
}

TEST(Text, StrictConversions)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5},  {" -3e2 ", true, -300}, {"1.5x", false, 0}, {"", false, 0},
        {"nan", false, 0},   {"inf", false, 0},      {"1e999", false, 0}, {"abc", false, 0},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(parseDouble(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    int i = 0;
    EXPECT_TRUE(platform::parseInt("42", i));
    EXPECT_EQ(i, 42);
    // 4294967296 is one more than the largest 32-bit unsigned value, so it cannot fit in an int.
    EXPECT_FALSE(platform::parseInt("4294967296", i));
    EXPECT_FALSE(platform::parseInt("12.5", i));
    unsigned int u = 0;
    EXPECT_TRUE(platform::parseUInt32("4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(platform::parseUInt32("-1", u));
}
