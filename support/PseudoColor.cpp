/*
 * Turns a scalar into an RGB colour. parameter() maps the value to t through the value range, or
 * for non-normalised requests through m_scale and the colour-range start. The map installed by
 * setType then turns t into three channels. setType installs a matched pair of member functions,
 * one writing doubles and one writing bytes, and color()/colorBytes() call through them. Byte maps
 * use the same piecewise shapes scaled by about 255 and pass channels through lowByte, so
 * out-of-range t wraps rather than saturating. Because setValueRange computes m_scale from the
 * current colour range, setColorRange must come first.
 */
#include "support/PseudoColor.h"

#include <cmath>

#include "support/Messages.h"

namespace {

// The low 8 bits of the formula's value truncated toward zero. Works for any double: values
// beyond the int range are reduced in floating point (exactly), non-finite values give 0.
unsigned char lowByte(double v)
{
    double n = std::trunc(v);
    if (!std::isfinite(n)) {
        return 0;
    }
    // For example, 306 gives fmod 50, and -3 gives fmod -3, which becomes 253 after adding 256.
    double m = std::fmod(n, 256.0);
    if (m < 0) {
        m += 256.0;
    }
    return static_cast<unsigned char>(static_cast<int>(m));
}

void setBytes(unsigned char* rgb, double r, double g, double b)
{
    rgb[0] = lowByte(r);
    rgb[1] = lowByte(g);
    rgb[2] = lowByte(b);
}

double* setDoubles(double* rgb, double r, double g, double b)
{
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
    return rgb;
}

// trunc(scaled) rem `count` (the remainder keeps the sign of the quotient's dividend).
// Computed in floating point so that no out-of-range value is converted to int.
int band(double scaled, int count)
{
    double k = std::trunc(scaled);
    if (!std::isfinite(k)) {
        return 0;
    }
    // fmod keeps the dividend's sign: 70.9 with count 4 truncates to 70 and gives 2, while -5
    // gives -1, which matches no case but a default.
    return static_cast<int>(std::fmod(k, static_cast<double>(count)));
}

// The banded maps use the band index of t; a negative (or NaN) parameter would select no band
// and leave the output unset, so it counts as the start of the map.
double bandParameter(double t)
{
    // NaN fails t >= 0 and also becomes 0.
    return t >= 0 ? t : 0.0;
}

double* jet(double* rgb, double t)
{
    // The four quarters run blue to cyan, cyan to green, green to yellow and yellow to red; t =
    // 0.3 gives (0, 1, 0.8). Nothing clamps, so t outside 0..1 gives channels outside 0..1.
    if (t < 0.25) {
        return setDoubles(rgb, 0, 4 * t, 1);
    }
    if (t < 0.5) {
        return setDoubles(rgb, 0, 1, 4 * (0.5 - t));
    }
    if (t < 0.75) {
        return setDoubles(rgb, 4 * (t - 0.5), 1, 0);
    }
    return setDoubles(rgb, 1, 4 * (1 - t), 0);
}

void jetBytes(unsigned char* rgb, double t)
{
    if (t < 0.25) {
        // 1020 is 4 × 255, so each quarter spans 0..255 in bytes; t = 0.3 gives (0, 255, 204).
        setBytes(rgb, 0, 1020 * t, 255);
    } else if (t < 0.5) {
        setBytes(rgb, 0, 255, 1020 * (0.5 - t));
    } else if (t < 0.75) {
        setBytes(rgb, 1020 * (t - 0.5), 255, 0);
    } else {
        setBytes(rgb, 255, 1020 * (1 - t), 0);
    }
}

// Listed in the order of the Type enum, so typeName indexes it by type number.
const char* const kTypeNames[CPseudoColorRGB::kTypeCount] = {
    "Jet",   "Hot",       "Cool",        "Bone",   "Flag",   "Zebra",
    "Space Jet", "Jet Isoline", "Spring", "Summer", "Autumn", "Winter"};

}  // namespace

// Ranges of 0..1 each make the stored scale 1, the value setValueRange(0, 1) would compute.
CPseudoColorRGB::CPseudoColorRGB()
    : m_pfnColor(&CPseudoColorRGB::colorJet),
      m_pfnColorBytes(&CPseudoColorRGB::colorJetBytes),
      m_colorMin(0.0),
      m_colorMax(1.0),
      m_valueMin(0.0),
      m_valueMax(1.0),
      m_scale(1.0),
      m_type(Jet)
{
}

CPseudoColorRGB::~CPseudoColorRGB() = default;

void CPseudoColorRGB::setColorRange(double min, double max)
{
    m_colorMin = min;
    m_colorMax = max;
}

void CPseudoColorRGB::setValueRange(double min, double max)
{
    m_valueMin = min;
    m_valueMax = max;
    // An empty range maps every value to t = 0 (see parameter()); keep the scale finite.
    m_scale = (max != min) ? (m_colorMax - m_colorMin) / (max - min) : 0.0;
}

void CPseudoColorRGB::setType(int type)
{
    // The number is stored before it is checked, so an unknown type stays visible in type() while
    // the Jet functions run; typeName returns nullptr for it.
    m_type = type;
    switch (type) {
        case Jet:
            m_pfnColor = &CPseudoColorRGB::colorJet;
            m_pfnColorBytes = &CPseudoColorRGB::colorJetBytes;
            break;
        case Hot:
            m_pfnColor = &CPseudoColorRGB::colorHot;
            m_pfnColorBytes = &CPseudoColorRGB::colorHotBytes;
            break;
        case Cool:
            m_pfnColor = &CPseudoColorRGB::colorCool;
            m_pfnColorBytes = &CPseudoColorRGB::colorCoolBytes;
            break;
        case Bone:
            m_pfnColor = &CPseudoColorRGB::colorBone;
            m_pfnColorBytes = &CPseudoColorRGB::colorBoneBytes;
            break;
        case Flag:
            m_pfnColor = &CPseudoColorRGB::colorFlag;
            m_pfnColorBytes = &CPseudoColorRGB::colorFlagBytes;
            break;
        case Zebra:
            m_pfnColor = &CPseudoColorRGB::colorZebra;
            m_pfnColorBytes = &CPseudoColorRGB::colorZebraBytes;
            break;
        case SpaceJet:
            m_pfnColor = &CPseudoColorRGB::colorSpaceJet;
            m_pfnColorBytes = &CPseudoColorRGB::colorSpaceJetBytes;
            break;
        case JetIsoline:
            m_pfnColor = &CPseudoColorRGB::colorJetIsoline;
            m_pfnColorBytes = &CPseudoColorRGB::colorJetIsolineBytes;
            break;
        case Spring:
            m_pfnColor = &CPseudoColorRGB::colorSpring;
            m_pfnColorBytes = &CPseudoColorRGB::colorSpringBytes;
            break;
        case Summer:
            m_pfnColor = &CPseudoColorRGB::colorSummer;
            m_pfnColorBytes = &CPseudoColorRGB::colorSummerBytes;
            break;
        case Autumn:
            m_pfnColor = &CPseudoColorRGB::colorAutumn;
            m_pfnColorBytes = &CPseudoColorRGB::colorAutumnBytes;
            break;
        case Winter:
            m_pfnColor = &CPseudoColorRGB::colorWinter;
            m_pfnColorBytes = &CPseudoColorRGB::colorWinterBytes;
            break;
        default:
            // Framework boxes are shown at once rather than collected, then Jet is installed.
            frameworkMessageBox("Error pseudo-color type!");
            m_pfnColor = &CPseudoColorRGB::colorJet;
            m_pfnColorBytes = &CPseudoColorRGB::colorJetBytes;
            break;
    }
}

double CPseudoColorRGB::parameter(double value, bool normalised) const
{
    // Checked first so that neither branch divides by, or scales with, an empty range.
    if (m_valueMax == m_valueMin) {
        return 0.0;
    }
    // Normalised requests ignore the colour range and m_scale: a value of 15 in range 10..20 gives
    // 0.5 whatever the colour range is.
    if (normalised) {
        return (value - m_valueMin) / (m_valueMax - m_valueMin);
    }
    return (value - m_valueMin) * m_scale + m_colorMin;
}

const char* CPseudoColorRGB::typeName(int type)
{
    return (type >= 0 && type < kTypeCount) ? kTypeNames[type] : nullptr;
}

// ---- double output -------------------------------------------------------------------------

double* CPseudoColorRGB::colorJet(double* rgb, double value, bool normalised)
{
    return jet(rgb, parameter(value, normalised));
}

double* CPseudoColorRGB::colorHot(double* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    // 2.666667 is close to 1 / 0.375, so red climbs to 1 by t = 0.375, green climbs by 0.75, and
    // blue rises over the last quarter.
    if (t < 0.375) {
        return setDoubles(rgb, 2.666667 * t, 0, 0);
    }
    if (t < 0.75) {
        return setDoubles(rgb, 1, 2.666667 * (t - 0.375), 0);
    }
    return setDoubles(rgb, 1, 1, 4 * (t - 0.75));
}

double* CPseudoColorRGB::colorCool(double* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    return setDoubles(rgb, t, 1 - t, 1);
}

double* CPseudoColorRGB::colorBone(double* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    // The offsets keep the segments joined. At t = 0.375, green is 0.865 × 0.375 = 0.324375 and
    // blue is 1.225 × 0.375 = 0.459375, the second segment's offsets. At 0.75, green reaches
    // 0.78375, the third segment's value.
    if (t < 0.375) {
        return setDoubles(rgb, 0.865 * t, 0.865 * t, 1.225 * t);
    }
    if (t < 0.75) {
        return setDoubles(rgb, 0.865 * t, 1.225 * (t - 0.375) + 0.324375, 0.865 * (t - 0.375) + 0.459375);
    }
    double g = 0.865 * (t - 0.75) + 0.78375;
    return setDoubles(rgb, 1.4 * (t - 0.75) + 0.65, g, g);
}

double* CPseudoColorRGB::colorFlag(double* rgb, double value, bool normalised)
{
    double t = bandParameter(parameter(value, normalised));
    // 64·t mod 4 cycles red, white, blue, black, each stripe 1/64 of t wide. For example, t = 0.02
    // gives 1.28, band 1, white; t = 0.05 gives 3.2, band 3, black.
    switch (band(64 * t, 4)) {
        case 0:
            return setDoubles(rgb, 1, 0, 0);
        case 1:
            return setDoubles(rgb, 1, 1, 1);
        case 2:
            return setDoubles(rgb, 0, 0, 1);
        default:
            return setDoubles(rgb, 0, 0, 0);
    }
}

double* CPseudoColorRGB::colorZebra(double* rgb, double value, bool normalised)
{
    double t = bandParameter(parameter(value, normalised));
    // Even stripes of 64·t are gold and odd ones dark grey.
    if (band(64 * t, 2) == 0) {
        return setDoubles(rgb, 0.8, 0.6, 0.1);
    }
    return setDoubles(rgb, 0.1, 0.1, 0.1);
}

double* CPseudoColorRGB::colorSpaceJet(double* rgb, double value, bool normalised)
{
    double t = bandParameter(parameter(value, normalised));
    // Even stripes of 64·t are gold; odd ones show the jet colour at the clamped t.
    if (band(64 * t, 2) == 0) {
        return setDoubles(rgb, 0.8, 0.6, 0.1);
    }
    return jet(rgb, t);
}

double* CPseudoColorRGB::colorJetIsoline(double* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    // There is no clamp here. A dark line appears wherever trunc(200·t) is a multiple of 10, that
    // is for t from 0.05k to 0.05k + 0.005; t = 0.102 gives 20, band 0, a line.
    if (band(200 * t, 10) == 0) {
        return setDoubles(rgb, 0.1, 0.1, 0.1);
    }
    return jet(rgb, t);
}

double* CPseudoColorRGB::colorSpring(double* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    return setDoubles(rgb, 1, t, 1 - t);
}

double* CPseudoColorRGB::colorSummer(double* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    return setDoubles(rgb, t, 0.5 * t + 0.5, 0.4);
}

double* CPseudoColorRGB::colorAutumn(double* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    return setDoubles(rgb, 1, t, 0);
}

double* CPseudoColorRGB::colorWinter(double* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    return setDoubles(rgb, 0, t, 1 - 0.5 * t);
}

// ---- byte output ---------------------------------------------------------------------------

void CPseudoColorRGB::colorJetBytes(unsigned char* rgb, double value, bool normalised)
{
    jetBytes(rgb, parameter(value, normalised));
}

void CPseudoColorRGB::colorHotBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    if (t < 0.375) {
        // 680 is about 255 / 0.375, the byte form of the 2.666667 slope; the last quarter uses
        // 1020 = 4 × 255.
        setBytes(rgb, 680 * t, 0, 0);
    } else if (t < 0.75) {
        setBytes(rgb, 255, 680 * (t - 0.375), 0);
    } else {
        setBytes(rgb, 255, 255, 1020 * (t - 0.75));
    }
}

void CPseudoColorRGB::colorCoolBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    rgb[0] = lowByte(255 * t);
    // Green is computed from the stored red byte, so the two sum to 255 even when red has wrapped.
    rgb[1] = static_cast<unsigned char>(255 - rgb[0]);
    rgb[2] = 255;
}

void CPseudoColorRGB::colorBoneBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    if (t < 0.375) {
        // Each constant is the double map's constant times 255, rounded: 221 from 0.865, 312 from
        // 1.225, 83 from 0.324375, 200 from 0.78375, 357 from 1.4 and 166 from 0.65.
        setBytes(rgb, 221 * t, 221 * t, 312 * t);
    } else if (t < 0.75) {
        setBytes(rgb, 221 * t, 312 * (t - 0.375) + 83, 221 * (t - 0.375) + 117);
    } else {
        double g = 221 * (t - 0.75) + 200;
        setBytes(rgb, 357 * (t - 0.75) + 166, g, g);
    }
}

void CPseudoColorRGB::colorFlagBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = bandParameter(parameter(value, normalised));
    switch (band(64 * t, 4)) {
        case 0:
            setBytes(rgb, 255, 0, 0);
            break;
        case 1:
            setBytes(rgb, 255, 255, 255);
            break;
        case 2:
            setBytes(rgb, 0, 0, 255);
            break;
        default:
            setBytes(rgb, 0, 0, 0);
            break;
    }
}

void CPseudoColorRGB::colorZebraBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = bandParameter(parameter(value, normalised));
    // Stripes here are 1/90 of t wide, against 1/64 in the double map, so the two outputs band
    // differently.
    if (band(90 * t, 2) == 0) {
        setBytes(rgb, 204, 153, 20);
    } else {
        setBytes(rgb, 20, 20, 20);
    }
}

void CPseudoColorRGB::colorSpaceJetBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = bandParameter(parameter(value, normalised));
    // Unlike the double map, even stripes of 100·t show jet and odd ones are grey 100.
    if (band(100 * t, 2) == 0) {
        jetBytes(rgb, t);
    } else {
        setBytes(rgb, 100, 100, 100);
    }
}

void CPseudoColorRGB::colorJetIsolineBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    // The lines fall where they do in the double map; t = 0.102 gives dark (20, 20, 20).
    if (band(200 * t, 10) == 0) {
        setBytes(rgb, 20, 20, 20);
    } else {
        jetBytes(rgb, t);
    }
}

void CPseudoColorRGB::colorSpringBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    rgb[0] = 255;
    rgb[1] = lowByte(255 * t);
    // Blue is derived from the stored green byte, so green and blue sum to 255.
    rgb[2] = static_cast<unsigned char>(255 - rgb[1]);
}

void CPseudoColorRGB::colorSummerBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    // Green runs 127..255 as t goes 0..1, the byte form of 0.5·t + 0.5; blue is fixed at 102,
    // which is 0.4 × 255.
    setBytes(rgb, 255 * t, 128 * t + 127, 102);
}

void CPseudoColorRGB::colorAutumnBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    setBytes(rgb, 255, 255 * t, 0);
}

void CPseudoColorRGB::colorWinterBytes(unsigned char* rgb, double value, bool normalised)
{
    double t = parameter(value, normalised);
    // Blue falls from 255 to 127 as t goes from 0 to 1, the byte form of 1 - 0.5·t.
    setBytes(rgb, 0, 255 * t, 255 - 128 * t);
}
