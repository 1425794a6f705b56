#pragma once
// The application's settings and shared strings that views and option forms read and write:
// the OpenGL colours, shininess, predefined material and pseudo-colour type (kept in the
// profile between runs), the start-up folder and the file-dialog filter strings. The
// application object holds one instance and installs it; views find it with currentAppSettings().
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/DialogBackend.h"

namespace platform {
class Profile;
}

class MoskFalAppSettings {
public:
    MoskFalAppSettings() = default;
    virtual ~MoskFalAppSettings() = default;

    // Reads the settings table; missing entries take the defaults. Colour entries are bytes
    // (taken & 0xFF); the pseudo-colour type is clamped to 0..11.
    void loadSettingsFrom(const platform::Profile& profile);
    // Writes every entry back (each colour byte as its own entry).
    void saveSettingsTo(platform::Profile& profile) const;
    // Restores the defaults of the settings table.
    void resetSettingsDefaults();

    std::string m_startFolder;      // current directory at start-up
    std::string m_imageReadFilter;  // filter strings in the dialog format (see below)
    std::string m_imageWriteFilter;
    std::string m_meshFilter;  // "Support Mesh Files" and the mesh formats
    std::string m_openFilter;  // line files, mesh files, readable images

    std::uint32_t m_backColor = 0x000000;      // 0x00BBGGRR
    std::uint32_t m_ambientColor = 0x003232;   // (50, 50, 0)
    std::uint32_t m_diffuseColor = 0x00C8C8;   // (200, 200, 0)
    std::uint32_t m_specularColor = 0x006464;  // (100, 100, 0)
    std::uint32_t m_emissionColor = 0x006464;  // (100, 100, 0)
    int m_shininess = 60;
    int m_predefinedMaterial = -1;  // none
    int m_pseudoColorType = 0;      // 0..11
};

// The settings of the running application; null when there is none.
MoskFalAppSettings* currentAppSettings();
MoskFalAppSettings* setCurrentAppSettings(MoskFalAppSettings* settings);

// Filter strings are in the dialog format: description and pattern pairs, each ended by a NUL,
// the list ended by a further NUL. Patterns within one entry are separated by ';'.
std::string lineFileFilterPiece();
std::string meshFileFilterPiece();
// The image filter over the 29 known formats: `supported(formatId)` tells whether the image
// library can read (or write) format `formatId`. `write` picks the first entry's description.
std::string imageFileFilter(bool write, const std::function<bool(int formatId)>& supported);
// Splits a dialog-format filter string into dialog filters; entries without a pattern (the
// separator lines) are left out.
std::vector<platform::FileFilter> filtersFromFilterString(const std::string& filter);

// `relative` resolved against the start-up folder of the running application (the data files
// the program ships, e.g. "data/font.bmp"); unchanged when there is no application or start folder.
std::string startFolderPath(const std::string& relative);
