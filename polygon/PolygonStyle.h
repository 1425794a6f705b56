#pragma once
// Colours and the shared style objects of polygons, as plain values. The drawing layer turns
// them into its own pens and brushes when it paints; nothing here depends on a toolkit.
#include <cstdint>
#include <memory>
#include <string>

// 32-bit ARGB: alpha in the top byte, then red, green, blue.
inline std::uint32_t makeArgb(int a, int r, int g, int b)
{
    return (static_cast<std::uint32_t>(a & 0xff) << 24) | (static_cast<std::uint32_t>(r & 0xff) << 16) |
           (static_cast<std::uint32_t>(g & 0xff) << 8) | static_cast<std::uint32_t>(b & 0xff);
}
inline int argbAlpha(std::uint32_t c)
{
    return static_cast<int>((c >> 24) & 0xff);
}
inline int argbRed(std::uint32_t c)
{
    return static_cast<int>((c >> 16) & 0xff);
}
inline int argbGreen(std::uint32_t c)
{
    return static_cast<int>((c >> 8) & 0xff);
}
inline int argbBlue(std::uint32_t c)
{
    return static_cast<int>(c & 0xff);
}

// A Windows colour value: red in the low byte, green in the next, blue in the third.
struct ColorRef {
    std::uint32_t value = 0;
};
inline ColorRef makeColorRef(int r, int g, int b)
{
    return ColorRef{static_cast<std::uint32_t>(r & 0xff) | (static_cast<std::uint32_t>(g & 0xff) << 8) |
                    (static_cast<std::uint32_t>(b & 0xff) << 16)};
}
inline int colorRefRed(ColorRef c)
{
    return static_cast<int>(c.value & 0xff);
}
inline int colorRefGreen(ColorRef c)
{
    return static_cast<int>((c.value >> 8) & 0xff);
}
inline int colorRefBlue(ColorRef c)
{
    return static_cast<int>((c.value >> 16) & 0xff);
}
// The ARGB value of a Windows colour value with the given alpha.
inline std::uint32_t argbFromColorRef(ColorRef c, int alpha)
{
    return makeArgb(alpha, colorRefRed(c), colorRefGreen(c), colorRefBlue(c));
}

// Dash codes of a pen (drawn by the drawing layer): 0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 custom.
enum PolygonDashStyle {
    kDashSolid = 0,
    kDashDash = 1,
    kDashDot = 2,
    kDashDashDot = 3,
    kDashDashDotDot = 4,
    kDashCustom = 5
};

// A texture image for fills and textured outlines: the file it came from. The drawing layer may
// keep its decoded image in `image`.
struct PolygonTexture {
    std::string fileName;
    std::shared_ptr<void> image;
};

// A pen: colour, width in world units, dash code; round caps and join. A textured pen paints
// with `texture` when it is set.
struct PolygonPen {
    std::uint32_t color = 0xff000000u;
    float width = 1.0f;
    int dashStyle = kDashSolid;
    std::shared_ptr<PolygonTexture> texture;
};

// A solid brush.
struct PolygonBrush {
    std::uint32_t color = 0xff000000u;
};
