// The settings kept in the profile and the file-dialog filter strings.
#include <string>

#include <gtest/gtest.h>

#include "support/AppSettings.h"
#include "platform/core/Profile.h"
#include "tests/common/TestUtil.h"

namespace {

// Filter strings hold embedded NUL separators and end in a double NUL, so turning each NUL into
// '|' lets them be compared with readable literals.
std::string nulToBar(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c == '\0')
            c = '|';
    return out;
}

}  // namespace

// A profile with no keys must load the defaults, and saving must write them back so that a second
// profile on the same file reads them.
TEST(AppSettings, EmptyProfileGivesTheDefaultsAndTheyAreWrittenBack)
{
    qmtest::TempDir dir;
    const std::string ini = dir.file("settings.ini");
    {
        // The inner block ends this profile before the same file is opened again for rereading.
        auto profile = platform::makeIniProfile(ini);
        MoskFalAppSettings s;
        s.m_shininess = 5;  // overwritten by the load
        s.loadSettingsFrom(*profile);
        EXPECT_EQ(s.m_backColor, 0x000000u);
        EXPECT_EQ(s.m_ambientColor, 0x003232u);
        EXPECT_EQ(s.m_diffuseColor, 0x00C8C8u);
        EXPECT_EQ(s.m_specularColor, 0x006464u);
        EXPECT_EQ(s.m_emissionColor, 0x006464u);
        EXPECT_EQ(s.m_shininess, 60);
        EXPECT_EQ(s.m_predefinedMaterial, -1);
        EXPECT_EQ(s.m_pseudoColorType, 0);
        s.saveSettingsTo(*profile);
    }
    auto reread = platform::makeIniProfile(ini);
    // Colours are packed with red in the low byte, so the diffuse default 0x00C8C8 gives red 200,
    // green 200 and blue 0.
    EXPECT_EQ(reread->getInt("OpenGL light diffuse color", "Red", -9), 200);
    EXPECT_EQ(reread->getInt("OpenGL light diffuse color", "Green", -9), 200);
    EXPECT_EQ(reread->getInt("OpenGL light diffuse color", "Blue", -9), 0);
    EXPECT_EQ(reread->getInt("OpenGL back color", "Red", -9), 0);
    EXPECT_EQ(reread->getInt("OpenGL mat shininess", "Value", -9), 60);
    EXPECT_EQ(reread->getInt("OpenGL predefine mat selection", "Value", -9), -1);
    EXPECT_EQ(reread->getInt("Pseudocolor type", "Value", -9), 0);
}

// Each stored colour component keeps only its low byte, and the pseudocolour type is held to the
// range 0 to 11.
TEST(AppSettings, ColourBytesAreTakenModulo256AndTheColourMapTypeIsClamped)
{
    qmtest::TempDir dir;
    auto profile = platform::makeIniProfile(dir.file("settings.ini"));
    profile->writeInt("OpenGL back color", "Red", 300);    // 300 & 0xFF = 44
    profile->writeInt("OpenGL back color", "Green", 256);  // 0
    profile->writeInt("OpenGL back color", "Blue", -1);    // 255
    profile->writeInt("OpenGL mat shininess", "Value", 128);
    MoskFalAppSettings s;

    // Values above 11 load as 11 and negative values as 0; values inside the range load unchanged.
    struct Case {
        int stored;
        int loaded;
    } types[] = {{5, 5}, {11, 11}, {12, 11}, {99, 11}, {-3, 0}};
    // Every load rereads every key, so the colour and shininess checked below come from the last
    // pass of this loop.
    for (const Case& c : types) {
        profile->writeInt("Pseudocolor type", "Value", c.stored);
        s.loadSettingsFrom(*profile);
        EXPECT_EQ(s.m_pseudoColorType, c.loaded) << c.stored;
    }
    // 44 | 0 << 8 | 255 << 16 gives 0xFF002C.
    EXPECT_EQ(s.m_backColor, 44u | 0u << 8 | 255u << 16);
    EXPECT_EQ(s.m_shininess, 128);

    s.saveSettingsTo(*profile);
    EXPECT_EQ(profile->getInt("OpenGL back color", "Red", -9), 44);
    EXPECT_EQ(profile->getInt("OpenGL back color", "Blue", -9), 255);
}

// Each piece is a header entry joining all the patterns, then one entry per format, then a closing
// entry.
TEST(AppSettings, FilterStringsFollowTheFormatTable)
{
    EXPECT_EQ(nulToBar(lineFileFilterPiece()),
              "Support Line Files|*.sply;*.arc;|SPLY Files |*.sply|ARC Files |*.arc|"
              "--------------------------------------||");
    EXPECT_EQ(nulToBar(meshFileFilterPiece()),
              "Support Mesh Files|*.obj;*.wrl;*.off;|OBJ - Wavefront V3.0|*.obj|"
              "WRL - Virtual Reality Modeling Language|*.wrl|OFF - Object File Format|*.off|"
              "--------------------------------------||");
    // A library that reads BMP (0), PNG (13) and IFF (5) but writes only PNG.
    auto reads = [](int id) { return id == 0 || id == 13 || id == 5; };
    auto writes = [](int id) { return id == 13; };
    // Only the ids the predicate accepts appear, in table order: 0, then 5, then 13. IFF carries
    // two patterns.
    EXPECT_EQ(nulToBar(imageFileFilter(false, reads)),
              "Support Image Files|*.bmp;*.iff;*.lbm;*.png;|BMP - Windows or OS/2 Bitmap|*.bmp|"
              "IFF - IFF Interleaved Bitmap|*.iff;*.lbm|PNG - Portable etwork Graphics|*.png|All Files|*.*||");
    // Here the predicate passed is the write check, so only PNG is listed; the list still ends
    // with All Files.
    EXPECT_EQ(nulToBar(imageFileFilter(true, writes)),
              "Support Image  Files|*.png;|PNG - Portable etwork Graphics|*.png|All Files|*.*||");
}

TEST(AppSettings, FilterStringsBecomeDialogFiltersWithoutSeparatorLines)
{
    // Three line entries, plus the image header, the one format for id 2 and All Files, give six
    // filters, because the dashed separator entry is dropped.
    const std::string f = lineFileFilterPiece() + imageFileFilter(false, [](int id) { return id == 2; });
    auto filters = filtersFromFilterString(f);
    ASSERT_EQ(filters.size(), 6u);
    EXPECT_EQ(filters[0].description, "Support Line Files");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.sply", "*.arc"}));
    EXPECT_EQ(filters[2].description, "ARC Files ");
    EXPECT_EQ(filters[3].description, "Support Image Files");
    EXPECT_EQ(filters[4].patterns, (std::vector<std::string>{"*.jpg", "*.jif", "*.jpeg", "*.jpe"}));
    EXPECT_EQ(filters[5].description, "All Files");
    // An empty string yields no filters.
    EXPECT_TRUE(filtersFromFilterString(std::string()).empty());
}

// Relative paths are joined under the current settings' start folder, while absolute paths pass
// through unchanged.
TEST(AppSettings, StartFolderPathsIgnoreLaterDirectoryChanges)
{
    MoskFalAppSettings s;
    s.m_startFolder = "/opt/quillmor";
    MoskFalAppSettings* previous = setCurrentAppSettings(&s);
    EXPECT_EQ(startFolderPath("data/font.bmp"), "/opt/quillmor/data/font.bmp");
    EXPECT_EQ(startFolderPath("/abs/file"), "/abs/file");
    setCurrentAppSettings(nullptr);
    // With no current settings, a relative path is returned as given.
    EXPECT_EQ(startFolderPath("data/font.bmp"), "data/font.bmp");
    // Restoring the previous settings keeps this global unchanged for other tests.
    setCurrentAppSettings(previous);
}
