#include "support/PseudoColor.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/Fakes.h"

namespace {

using platform::testing::RecordingMessageSink;

struct Expected {
    double d[3];
    int b[3];
};

// A map of `type` over the value range 0..1, so that a normalised request for t has parameter t.
CPseudoColorRGB makeMap(int type)
{
    CPseudoColorRGB map;
    map.setValueRange(0.0, 1.0);
    map.setType(type);
    return map;
}

Expected colorsAt(CPseudoColorRGB& map, double value, bool normalised)
{
    Expected e{};
    (map.*map.m_pfnColor)(e.d, value, normalised);
    unsigned char b[3] = {1, 2, 3};
    (map.*map.m_pfnColorBytes)(b, value, normalised);
    for (int i = 0; i < 3; ++i) {
        e.b[i] = b[i];
    }
    return e;
}

void expectColors(const Expected& got, const Expected& want, const std::string& where)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got.d[i], want.d[i], 1e-12) << where << " double channel " << i;
        EXPECT_EQ(got.b[i], want.b[i]) << where << " byte channel " << i;
    }
}

struct MapCase {
    int type;
    double t;
    Expected want;
};

// Hand-computed colours. Bounds belong to the next piece; bytes are the truncated formula's low
// 8 bits, so values past the end of the map wrap.
const MapCase kMapCases[] = {
    // Jet
    {0, 0.0, {{0, 0, 1}, {0, 0, 255}}},
    {0, 0.125, {{0, 0.5, 1}, {0, 127, 255}}},
    {0, 0.25, {{0, 1, 1}, {0, 255, 255}}},
    {0, 0.3, {{0, 1, 0.8}, {0, 255, 204}}},
    {0, 0.375, {{0, 1, 0.5}, {0, 255, 127}}},
    {0, 0.5, {{0, 1, 0}, {0, 255, 0}}},
    {0, 0.625, {{0.5, 1, 0}, {127, 255, 0}}},
    {0, 0.75, {{1, 1, 0}, {255, 255, 0}}},
    {0, 0.875, {{1, 0.5, 0}, {255, 127, 0}}},
    {0, 1.0, {{1, 0, 0}, {255, 0, 0}}},
    {0, 1.01, {{1, -0.04, 0}, {255, 246, 0}}},
    // Hot
    {1, 0.25, {{0.66666675, 0, 0}, {170, 0, 0}}},
    {1, 0.375, {{1, 0, 0}, {255, 0, 0}}},
    {1, 0.5, {{1, 0.333333375, 0}, {255, 85, 0}}},
    {1, 0.75, {{1, 1, 0}, {255, 255, 0}}},
    {1, 0.875, {{1, 1, 0.5}, {255, 255, 127}}},
    {1, 1.0, {{1, 1, 1}, {255, 255, 255}}},
    {1, 1.25, {{1, 1, 2}, {255, 255, 254}}},
    // Cool
    {2, 0.25, {{0.25, 0.75, 1}, {63, 192, 255}}},
    {2, 0.5, {{0.5, 0.5, 1}, {127, 128, 255}}},
    {2, 1.0, {{1, 0, 1}, {255, 0, 255}}},
    {2, 1.25, {{1.25, -0.25, 1}, {62, 193, 255}}},
    // Bone
    {3, 0.25, {{0.21625, 0.21625, 0.30625}, {55, 55, 78}}},
    {3, 0.375, {{0.324375, 0.324375, 0.459375}, {82, 83, 117}}},
    {3, 0.5, {{0.4325, 0.4775, 0.5675}, {110, 122, 144}}},
    {3, 0.875, {{0.825, 0.891875, 0.891875}, {210, 227, 227}}},
    {3, 1.0, {{1, 1, 1}, {255, 255, 255}}},
    // Flag: bands of 1/64, red, white, blue, black
    {4, 0.0, {{1, 0, 0}, {255, 0, 0}}},
    {4, 0.01, {{1, 0, 0}, {255, 0, 0}}},
    {4, 0.015625, {{1, 1, 1}, {255, 255, 255}}},
    {4, 0.03125, {{0, 0, 1}, {0, 0, 255}}},
    {4, 0.0546875, {{0, 0, 0}, {0, 0, 0}}},
    {4, 0.0625, {{1, 0, 0}, {255, 0, 0}}},
    {4, 0.5, {{1, 0, 0}, {255, 0, 0}}},
    // Zebra: doubles in bands of 1/64, bytes in bands of 1/90
    {5, 0.0, {{0.8, 0.6, 0.1}, {204, 153, 20}}},
    {5, 0.0125, {{0.8, 0.6, 0.1}, {20, 20, 20}}},
    {5, 0.015625, {{0.1, 0.1, 0.1}, {20, 20, 20}}},
    {5, 0.03125, {{0.8, 0.6, 0.1}, {204, 153, 20}}},
    // Space Jet: doubles put Jet on odd bands of 1/64, bytes on even bands of 1/100
    {6, 0.0, {{0.8, 0.6, 0.1}, {0, 0, 255}}},
    {6, 0.015625, {{0, 0.0625, 1}, {100, 100, 100}}},
    {6, 0.125, {{0.8, 0.6, 0.1}, {0, 127, 255}}},
    {6, 0.640625, {{0.5625, 1, 0}, {143, 255, 0}}},
    // Jet Isoline: every tenth band of 1/200 is the isoline
    {7, 0.0, {{0.1, 0.1, 0.1}, {20, 20, 20}}},
    {7, 0.004, {{0.1, 0.1, 0.1}, {20, 20, 20}}},
    {7, 0.0078125, {{0, 0.03125, 1}, {0, 7, 255}}},
    {7, 0.0546875, {{0.1, 0.1, 0.1}, {20, 20, 20}}},
    {7, 0.0625, {{0, 0.25, 1}, {0, 63, 255}}},
    {7, 0.125, {{0, 0.5, 1}, {0, 127, 255}}},
    {7, 0.5, {{0.1, 0.1, 0.1}, {20, 20, 20}}},
    // Spring
    {8, 0.25, {{1, 0.25, 0.75}, {255, 63, 192}}},
    {8, 0.5, {{1, 0.5, 0.5}, {255, 127, 128}}},
    // Summer
    {9, 0.25, {{0.25, 0.625, 0.4}, {63, 159, 102}}},
    {9, 0.5, {{0.5, 0.75, 0.4}, {127, 191, 102}}},
    {9, 1.0, {{1, 1, 0.4}, {255, 255, 102}}},
    {9, 1.5, {{1.5, 1.25, 0.4}, {126, 63, 102}}},
    // Autumn
    {10, 0.5, {{1, 0.5, 0}, {255, 127, 0}}},
    {10, 1.0, {{1, 1, 0}, {255, 255, 0}}},
    // Winter
    {11, 0.25, {{0, 0.25, 0.875}, {0, 63, 223}}},
    {11, 0.5, {{0, 0.5, 0.75}, {0, 127, 191}}},
    {11, 1.0, {{0, 1, 0.5}, {0, 255, 127}}},
    {11, 2.5, {{0, 2.5, -0.25}, {0, 125, 191}}},
};

TEST(PseudoColor, MapsGiveTheHandComputedColours)
{
    RecordingMessageSink sink;
    for (const MapCase& c : kMapCases) {
        CPseudoColorRGB map = makeMap(c.type);
        std::string where = std::string(CPseudoColorRGB::typeName(c.type)) + " at t=" + std::to_string(c.t);
        expectColors(colorsAt(map, c.t, true), c.want, where);
        // With the default colour range the raw parameter is the same.
        expectColors(colorsAt(map, c.t, false), c.want, where + " (raw)");
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST(PseudoColor, DoubleFunctionsReturnTheirOutput)
{
    CPseudoColorRGB map = makeMap(CPseudoColorRGB::Hot);
    double rgb[3];
    EXPECT_EQ((map.*map.m_pfnColor)(rgb, 0.5, true), rgb);
    EXPECT_EQ(map.color(rgb, 0.5), rgb);
}

TEST(PseudoColor, ParameterFollowsValueAndColourRanges)
{
    CPseudoColorRGB map;
    map.setValueRange(0.0, 10.0);
    EXPECT_DOUBLE_EQ(map.parameter(5.0, true), 0.5);
    EXPECT_DOUBLE_EQ(map.parameter(5.0, false), 0.5);

    // A new colour range does not change the scale until the value range is set again.
    map.setColorRange(0.2, 0.6);
    EXPECT_DOUBLE_EQ(map.m_scale, 0.1);
    EXPECT_DOUBLE_EQ(map.parameter(5.0, false), 0.7);
    EXPECT_DOUBLE_EQ(map.parameter(5.0, true), 0.5);  // normalised requests ignore the colour range

    map.setValueRange(0.0, 10.0);
    EXPECT_DOUBLE_EQ(map.m_scale, 0.04);
    EXPECT_DOUBLE_EQ(map.parameter(5.0, false), 0.4);
    EXPECT_DOUBLE_EQ(map.parameter(5.0, true), 0.5);

    // Raw request through a map: t = 0.4 is in Jet's second piece.
    unsigned char b[3];
    map.colorBytes(b, 5.0, false);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 255);
    EXPECT_EQ(b[2], 102);  // trunc(1020 * 0.1)
}

TEST(PseudoColor, EmptyValueRangeMapsEveryValueToTheStart)
{
    CPseudoColorRGB map;
    map.setColorRange(0.25, 0.75);
    map.setValueRange(3.0, 3.0);
    EXPECT_TRUE(std::isfinite(map.m_scale));
    for (double x : {3.0, -1.0, 10.0}) {
        for (bool normalised : {true, false}) {
            EXPECT_EQ(map.parameter(x, normalised), 0.0) << x << " " << normalised;
            expectColors(colorsAt(map, x, normalised), {{0, 0, 1}, {0, 0, 255}}, "empty range");
        }
    }
}

// Below the start of the map the banded maps used to leave their output untouched (their band
// index went negative); now they colour it like t = 0. Doubles and bytes both.
TEST(PseudoColor, BandedMapsColourParametersBelowZeroLikeZero)
{
    struct Case {
        int type;
        double t;
        Expected want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {CPseudoColorRGB::Flag, -0.1, {{1, 0, 0}, {255, 0, 0}}},
        {CPseudoColorRGB::Flag, -5.0, {{1, 0, 0}, {255, 0, 0}}},
        {CPseudoColorRGB::Zebra, -0.02, {{0.8, 0.6, 0.1}, {204, 153, 20}}},
        {CPseudoColorRGB::SpaceJet, -0.3, {{0.8, 0.6, 0.1}, {0, 0, 255}}},
        {CPseudoColorRGB::Flag, nan, {{1, 0, 0}, {255, 0, 0}}},
        {CPseudoColorRGB::Zebra, nan, {{0.8, 0.6, 0.1}, {204, 153, 20}}},
        {CPseudoColorRGB::SpaceJet, nan, {{0.8, 0.6, 0.1}, {0, 0, 255}}},
    };
    for (const Case& c : cases) {
        CPseudoColorRGB map = makeMap(c.type);
        std::string where = std::string(CPseudoColorRGB::typeName(c.type)) + " at t=" + std::to_string(c.t);
        expectColors(colorsAt(map, c.t, true), c.want, where);
    }

    // Also below the value range of a raw request.
    CPseudoColorRGB map;
    map.setValueRange(10.0, 20.0);
    map.setType(CPseudoColorRGB::Flag);
    expectColors(colorsAt(map, 4.0, false), {{1, 0, 0}, {255, 0, 0}}, "Flag below the value range");
}

TEST(PseudoColor, FarOutOfRangeValuesWrapWithoutOverflow)
{
    CPseudoColorRGB map = makeMap(CPseudoColorRGB::Jet);
    unsigned char b[3];
    // green = trunc(1020 * (1 - 1e12)) = -1019999999998980, whose low 8 bits are 252
    map.colorBytes(b, 1e12, true);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[1], 252);
    EXPECT_EQ(b[2], 0);

    map.setType(CPseudoColorRGB::Flag);
    map.colorBytes(b, 1e300, true);  // 64 * 1e300 is a multiple of 4
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 0);
}

TEST(PseudoColor, InvalidTypeIsReportedAndColoursLikeJet)
{
    for (int type : {12, -1}) {
        RecordingMessageSink sink;
        CPseudoColorRGB map;
        map.setValueRange(0.0, 1.0);
        map.setType(CPseudoColorRGB::Winter);
        map.setType(type);
        ASSERT_EQ(sink.messages.size(), 1u) << type;
        EXPECT_EQ(sink.messages[0].kind, platform::MessageKind::Framework);
        EXPECT_EQ(sink.messages[0].title, platform::applicationTitle());
        EXPECT_EQ(sink.messages[0].text, "Error pseudo-color type!");
        EXPECT_EQ(map.type(), type);
        EXPECT_EQ(map.m_type, type);
        expectColors(colorsAt(map, 0.875, true), {{1, 0.5, 0}, {255, 127, 0}}, "fallback");
        expectColors(colorsAt(map, 0.25, true), {{0, 1, 1}, {0, 255, 255}}, "fallback");
    }
}

TEST(PseudoColor, TypeNamesFollowTheChooserOrder)
{
    const char* names[] = {"Jet",       "Hot",         "Cool",   "Bone",   "Flag",   "Zebra",
                           "Space Jet", "Jet Isoline", "Spring", "Summer", "Autumn", "Winter"};
    for (int i = 0; i < CPseudoColorRGB::kTypeCount; ++i) {
        EXPECT_STREQ(CPseudoColorRGB::typeName(i), names[i]);
    }
    EXPECT_EQ(CPseudoColorRGB::typeName(12), nullptr);
    EXPECT_EQ(CPseudoColorRGB::typeName(-1), nullptr);
}

}  // namespace
