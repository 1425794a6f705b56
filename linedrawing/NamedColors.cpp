/*
 * Builds, on first use, a table of kNamedColorCount opaque colours and hands out its entries by
 * index. Each entry's hue steps on by the golden ratio of a full turn, while saturation and value
 * cycle through three levels each. The HSV triple is then turned into 0xffRRGGBB.
 */
#include "linedrawing/NamedColors.h"

#include <array>
#include <cmath>

namespace {

// Hues spread by the golden angle, with three rings of saturation and value, so that
// neighbouring entries differ clearly.
std::array<std::uint32_t, kNamedColorCount> buildTable()
{
    std::array<std::uint32_t, kNamedColorCount> table{};
    const double golden = 0.6180339887498949;
    const double sat[3] = {0.85, 0.6, 0.95};
    const double val[3] = {0.9, 0.75, 0.6};
    for (int i = 0; i < kNamedColorCount; ++i) {
        // h lies in [0, 6): for i = 1, h is about 3.708, giving sector 3 with f about 0.708,
        // saturation 0.6 and value 0.9.
        const double h = std::fmod(i * golden, 1.0) * 6.0;
        const double s = sat[i % 3], v = val[(i / 3) % 3];
        const int sector = static_cast<int>(h) % 6;
        const double f = h - std::floor(h);
        const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        double r = v, g = t, b = p;
        switch (sector) {
            case 1:
                r = q;
                g = v;
                b = p;
                break;
            case 2:
                r = p;
                g = v;
                b = t;
                break;
            case 3:
                r = p;
                g = q;
                b = v;
                break;
            case 4:
                r = t;
                g = p;
                b = v;
                break;
            case 5:
                r = v;
                g = p;
                b = q;
                break;
            default:
                break;
        }
        table[static_cast<size_t>(i)] = 0xff000000u | (static_cast<std::uint32_t>(std::lround(r * 255)) << 16) |
                                        (static_cast<std::uint32_t>(std::lround(g * 255)) << 8) |
                                        static_cast<std::uint32_t>(std::lround(b * 255));
    }
    return table;
}

}  // namespace

std::uint32_t namedColor(int i)
{
    static const std::array<std::uint32_t, kNamedColorCount> table = buildTable();
    // The % result keeps the sign of i, so -1 becomes 702 after the correction.
    int k = i % kNamedColorCount;
    if (k < 0)
        k += kNamedColorCount;
    return table[static_cast<size_t>(k)];
}
