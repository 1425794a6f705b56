/*
 * Keeps the colour settings as a table of profile sections, member pointers and defaults, so
 * reset, load and save walk the same entries. Colours are packed as 0x00BBGGRR and unpacked byte
 * by byte on save. A process-wide pointer, installed with setCurrentAppSettings, lets
 * startFolderPath find the start folder. The filter helpers build dialog-format strings of
 * NUL-ended description and pattern pairs, and filtersFromFilterString splits such a string back
 * into dialog filters.
 */
#include "support/AppSettings.h"

#include <algorithm>

#include "platform/core/Profile.h"

namespace {

// Not owned here: it is set only through setCurrentAppSettings and read by currentAppSettings and
// startFolderPath.
MoskFalAppSettings* g_currentSettings = nullptr;

// One colour entry: its profile section, the member it fills and its default red, green and blue.
struct ColorSetting {
    const char* section;
    std::uint32_t MoskFalAppSettings::*member;
    int r, g, b;
};

// The defaults match the member initialisers in the header once packed by rgb, e.g. (50, 50, 0)
// gives 0x003232.
const ColorSetting kColors[] = {
    {"OpenGL back color", &MoskFalAppSettings::m_backColor, 0, 0, 0},
    {"OpenGL light ambient color", &MoskFalAppSettings::m_ambientColor, 50, 50, 0},
    {"OpenGL light diffuse color", &MoskFalAppSettings::m_diffuseColor, 200, 200, 0},
    {"OpenGL light specular color", &MoskFalAppSettings::m_specularColor, 100, 100, 0},
    {"OpenGL light emission color", &MoskFalAppSettings::m_emissionColor, 100, 100, 0},
};

constexpr const char* kShininess = "OpenGL mat shininess";
constexpr const char* kMaterial = "OpenGL predefine mat selection";
constexpr const char* kPseudoColor = "Pseudocolor type";
constexpr int kPseudoColorTypes = 12;

// Red goes in the low byte, then green, then blue, each masked to 8 bits, so an out-of-range
// profile value such as 300 keeps only its low byte, 44.
std::uint32_t rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r & 0xFF) | static_cast<std::uint32_t>(g & 0xFF) << 8 |
           static_cast<std::uint32_t>(b & 0xFF) << 16;
}

// id is the number handed to imageFileFilter's supported callback; pattern may hold several
// ';'-separated masks.
struct ImageFormat {
    int id;
    const char* description;
    const char* pattern;
};

// Listed in description order, not id order; imageFileFilter keeps this order and skips the
// formats the callback rejects.
const ImageFormat kImageFormats[] = {
    {0, "BMP - Windows or OS/2 Bitmap", "*.bmp"},
    {21, "CUT - Dr.Halo", "*.cut"},
    {24, "DDS - DirectX Surface", "*.dds"},
    {27, "G3  - Raw fax format CCITT G.3", "*.g3"},
    {25, "GIF - Graphics Interchange Format", "*.gif"},
    {26, "HDR - High Dynamic Range", "*.hdr"},
    {1, "ICO - Windows Icon", "*.ico"},
    {5, "IFF - IFF Interleaved Bitmap", "*.iff;*.lbm"},
    {3, "JNG - JPEG Network Graphics", "*.jng"},
    {2, "JPG - JFIF Compliant", "*.jpg;*.jif;*.jpeg;*.jpe"},
    {4, "KOA - C64 Koala Graphics", "*.koa"},
    {6, "MNG - Multiple Network Graphics", "*.mng"},
    {7, "PBM - Portable Bitmap(ASICC)", "*.pbm"},
    {8, "PBMRAW - Portable Bitmap(RAW)", "*.pbm"},
    {9, "PCD - Kodak PhotoCD", "*.pcd"},
    {10, "PCX - Zsoft Paintbrush", "*.pcx"},
    {11, "PGM - Portable Greymap(ASICC)", "*.pgm"},
    {12, "PGMRAW - Portable Greymap(RAW)", "*.pgm"},
    {13, "PNG - Portable etwork Graphics", "*.png"},
    {14, "PPM - Portable Pixelmap(ASICC)", "*.ppm"},
    {15, "PPMRAW - Portable Pixelmap(RAW)", "*.ppm"},
    {20, "PSD - Adobe Photoshop", "*.psd"},
    {16, "RAS - Sun Raster Image", "*.ras"},
    {28, "SGI - Silicon Graphics SGI image format", "*.sgi"},
    {17, "TGA - Truevision Targa", "*.tga;*.targa"},
    {18, "TIFF - Tagged Image File Format", "*.tif;*.tiff"},
    {19, "WBMP - Wireless Bitmap", "*.wbmp;*.wap;*.wbm"},
    {22, "XBM - X11 Bitmap Format", "*.xbm"},
    {23, "XPM - X11 Pixmap Format", "*.xpm"},
};

// Each half is closed by a NUL even when empty, which keeps the pairs aligned for the separator
// entry's empty pattern.
void addEntry(std::string& out, const std::string& description, const std::string& pattern)
{
    out += description;
    out += '\0';
    out += pattern;
    out += '\0';
}

// A row of 38 dashes used as a separator entry; its empty pattern makes filtersFromFilterString
// drop it.
const std::string kSeparator(38, '-');

}  // namespace

void MoskFalAppSettings::resetSettingsDefaults()
{
    for (const ColorSetting& c : kColors)
        this->*c.member = rgb(c.r, c.g, c.b);
    m_shininess = 60;
    m_predefinedMaterial = -1;
    m_pseudoColorType = 0;
}

void MoskFalAppSettings::loadSettingsFrom(const platform::Profile& profile)
{
    for (const ColorSetting& c : kColors) {
        const int r = profile.getInt(c.section, "Red", c.r);
        const int g = profile.getInt(c.section, "Green", c.g);
        const int b = profile.getInt(c.section, "Blue", c.b);
        this->*c.member = rgb(r, g, b);
    }
    m_shininess = profile.getInt(kShininess, "Value", 60);
    m_predefinedMaterial = profile.getInt(kMaterial, "Value", -1);
    // A type outside the twelve maps would leave every view without colour functions.
    m_pseudoColorType = std::clamp(profile.getInt(kPseudoColor, "Value", 0), 0, kPseudoColorTypes - 1);
}

// Each channel is recovered by shifting the packed value, e.g. 0x00C8C8 writes Red 200, Green 200,
// Blue 0. sync is called once, after every entry is written.
void MoskFalAppSettings::saveSettingsTo(platform::Profile& profile) const
{
    for (const ColorSetting& c : kColors) {
        const std::uint32_t v = this->*c.member;
        profile.writeInt(c.section, "Red", static_cast<int>(v & 0xFF));
        profile.writeInt(c.section, "Green", static_cast<int>((v >> 8) & 0xFF));
        profile.writeInt(c.section, "Blue", static_cast<int>((v >> 16) & 0xFF));
    }
    profile.writeInt(kShininess, "Value", m_shininess);
    profile.writeInt(kMaterial, "Value", m_predefinedMaterial);
    profile.writeInt(kPseudoColor, "Value", m_pseudoColorType);
    profile.sync();
}

MoskFalAppSettings* currentAppSettings()
{
    return g_currentSettings;
}

// Returns the previous pointer so a caller can restore it; null makes currentAppSettings and
// startFolderPath act as if there were no application.
MoskFalAppSettings* setCurrentAppSettings(MoskFalAppSettings* settings)
{
    MoskFalAppSettings* old = g_currentSettings;
    g_currentSettings = settings;
    return old;
}

// Ends with the separator entry but without a list-ending NUL, so the piece can be placed ahead of
// another filter string.
std::string lineFileFilterPiece()
{
    std::string f;
    addEntry(f, "Support Line Files", "*.sply;*.arc;");
    addEntry(f, "SPLY Files ", "*.sply");
    addEntry(f, "ARC Files ", "*.arc");
    addEntry(f, kSeparator, "");
    return f;
}

std::string meshFileFilterPiece()
{
    std::string f;
    // Only the formats the mesh readers read: a listed format that is then refused misleads.
    addEntry(f, "Support Mesh Files", "*.obj;*.wrl;*.off;");
    addEntry(f, "OBJ - Wavefront V3.0", "*.obj");
    addEntry(f, "WRL - Virtual Reality Modeling Language", "*.wrl");
    addEntry(f, "OFF - Object File Format", "*.off");
    addEntry(f, kSeparator, "");
    return f;
}

// The first entry collects every supported pattern, e.g. BMP and ICO give "*.bmp;*.ico;", followed
// by one entry per supported format, then All Files, then the list-ending NUL. A null callback, or
// one that rejects every id, leaves that first entry with an empty pattern and no format entries.
std::string imageFileFilter(bool write, const std::function<bool(int formatId)>& supported)
{
    std::string all;
    std::string entries;
    for (const ImageFormat& fmt : kImageFormats) {
        if (!supported || !supported(fmt.id))
            continue;
        all += fmt.pattern;
        all += ';';
        addEntry(entries, fmt.description, fmt.pattern);
    }
    std::string f;
    // write changes only this description, by a second space.
    addEntry(f, write ? "Support Image  Files" : "Support Image Files", all);
    f += entries;
    addEntry(f, "All Files", "*.*");
    f += '\0';
    return f;
}

// Reads pairs until a description starts with a NUL (the list end) or has no closing NUL. E.g.
// "A\0*.a;*.b\0\0" gives one filter A with *.a and *.b, and the loop stops at the last NUL.
std::vector<platform::FileFilter> filtersFromFilterString(const std::string& filter)
{
    std::vector<platform::FileFilter> out;
    size_t pos = 0;
    while (pos < filter.size()) {
        const size_t descEnd = filter.find('\0', pos);
        if (descEnd == std::string::npos || descEnd == pos)
            break;  // the terminating empty entry, or a malformed tail
        const std::string description = filter.substr(pos, descEnd - pos);
        const size_t patEnd = filter.find('\0', descEnd + 1);
        const std::string patterns =
            filter.substr(descEnd + 1, (patEnd == std::string::npos ? filter.size() : patEnd) - descEnd - 1);
        pos = patEnd == std::string::npos ? filter.size() : patEnd + 1;
        platform::FileFilter ff;
        ff.description = description;
        size_t p = 0;
        // The <= takes a pattern after the last ';'; the empty pieces from ";;" or a trailing ';'
        // are skipped, so "*.sply;*.arc;" gives two patterns.
        while (p <= patterns.size()) {
            size_t semi = patterns.find(';', p);
            if (semi == std::string::npos)
                semi = patterns.size();
            if (semi > p)
                ff.patterns.push_back(patterns.substr(p, semi - p));
            p = semi + 1;
        }
        // Entries with no pattern, such as the separator, are dropped.
        if (!ff.patterns.empty())
            out.push_back(std::move(ff));
    }
    return out;
}

// With no settings, an empty start folder or an absolute relative, the input comes back unchanged;
// otherwise exactly one '/' joins them, e.g. "/opt/app" and "data/font.bmp" give
// "/opt/app/data/font.bmp".
std::string startFolderPath(const std::string& relative)
{
    const MoskFalAppSettings* s = g_currentSettings;
    if (!s || s->m_startFolder.empty() || (!relative.empty() && relative[0] == '/'))
        return relative;
    std::string folder = s->m_startFolder;
    if (folder.back() != '/')
        folder += '/';
    return folder + relative;
}
