#pragma once
// Pseudo-colour maps: a scalar value is turned into a colour by one of twelve maps, either as
// three doubles in 0..1 (OpenGL) or as three bytes (QPainter, images).
//
// A colour is asked for through one of the two member-function pointers of the current type:
//     double rgb[3];        (map.*map.m_pfnColor)(rgb, value, normalised);
//     unsigned char c[3];   (map.*map.m_pfnColorBytes)(c, value, normalised);
// or through the helpers color() and colorBytes(), which do the same.
//
// The colour parameter t of a value x is (x - valueMin) / (valueMax - valueMin) for a
// normalised request and (x - valueMin) * m_scale + colorMin otherwise; an empty value range
// gives t = 0. Byte channels keep the low 8 bits of the truncated formula, so values of t above
// 1 wrap around instead of saturating.

class CPseudoColorRGB {
public:
    enum Type {
        Jet = 0,
        Hot = 1,
        Cool = 2,
        Bone = 3,
        Flag = 4,
        Zebra = 5,
        SpaceJet = 6,
        JetIsoline = 7,
        Spring = 8,
        Summer = 9,
        Autumn = 10,
        Winter = 11
    };
    static constexpr int kTypeCount = 12;

    // Output: red, green, blue. Returns `rgb`.
    using ColorFn = double* (CPseudoColorRGB::*)(double* rgb, double value, bool normalised);
    using ColorBytesFn = void (CPseudoColorRGB::*)(unsigned char* rgb, double value, bool normalised);

    // Colour range 0..1, value range 0..1, type Jet.
    CPseudoColorRGB();
    virtual ~CPseudoColorRGB();

    // Stores the colour-parameter range; m_scale keeps the value it had.
    void setColorRange(double min, double max);
    // Stores the value range and computes m_scale from it and the current colour range.
    void setValueRange(double min, double max);
    // Installs the colour functions of `type`. A type outside 0..11 shows "Error pseudo-color
    // type!" and installs the Jet functions; m_type keeps the number given.
    void setType(int type);
    int type() const { return m_type; }

    double* color(double* rgb, double value, bool normalised = false)
    {
        return (this->*m_pfnColor)(rgb, value, normalised);
    }
    void colorBytes(unsigned char* rgb, double value, bool normalised = false)
    {
        (this->*m_pfnColorBytes)(rgb, value, normalised);
    }

    // The colour parameter t of `value`.
    double parameter(double value, bool normalised) const;

    // The names of the types 0..11 as the colour-set choosers list them; nullptr outside.
    static const char* typeName(int type);

    ColorFn m_pfnColor;
    ColorBytesFn m_pfnColorBytes;
    double m_colorMin, m_colorMax;
    double m_valueMin, m_valueMax;
    double m_scale;
    int m_type;

private:
    double* colorJet(double* rgb, double value, bool normalised);
    double* colorHot(double* rgb, double value, bool normalised);
    double* colorCool(double* rgb, double value, bool normalised);
    double* colorBone(double* rgb, double value, bool normalised);
    double* colorFlag(double* rgb, double value, bool normalised);
    double* colorZebra(double* rgb, double value, bool normalised);
    double* colorSpaceJet(double* rgb, double value, bool normalised);
    double* colorJetIsoline(double* rgb, double value, bool normalised);
    double* colorSpring(double* rgb, double value, bool normalised);
    double* colorSummer(double* rgb, double value, bool normalised);
    double* colorAutumn(double* rgb, double value, bool normalised);
    double* colorWinter(double* rgb, double value, bool normalised);

    void colorJetBytes(unsigned char* rgb, double value, bool normalised);
    void colorHotBytes(unsigned char* rgb, double value, bool normalised);
    void colorCoolBytes(unsigned char* rgb, double value, bool normalised);
    void colorBoneBytes(unsigned char* rgb, double value, bool normalised);
    void colorFlagBytes(unsigned char* rgb, double value, bool normalised);
    void colorZebraBytes(unsigned char* rgb, double value, bool normalised);
    void colorSpaceJetBytes(unsigned char* rgb, double value, bool normalised);
    void colorJetIsolineBytes(unsigned char* rgb, double value, bool normalised);
    void colorSpringBytes(unsigned char* rgb, double value, bool normalised);
    void colorSummerBytes(unsigned char* rgb, double value, bool normalised);
    void colorAutumnBytes(unsigned char* rgb, double value, bool normalised);
    void colorWinterBytes(unsigned char* rgb, double value, bool normalised);
};
