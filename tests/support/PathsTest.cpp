#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/Paths.h"
#include "tests/common/TestUtil.h"

namespace {

struct PathCase {
    const char* function;
    std::string (*fn)(const std::string&);
    std::string input;
    std::string expected;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.function << "(\"" << c.input << "\")";
}

class PathFunctions : public testing::TestWithParam<PathCase> {};

TEST_P(PathFunctions, SplitAsDocumented)
{
    const PathCase& c = GetParam();
    const std::string input = c.input;
    EXPECT_EQ(c.fn(input), c.expected);
    EXPECT_EQ(input, c.input);  // the argument is not changed
}

const PathCase kCases[] = {
    // The dot search covers the whole path, folders included.
    {"getFileExtension", getFileExtension, "C:/data.old/mesh", "old/mesh"},
    {"getFileExtension", getFileExtension, "readme", "readme"},
    {"getFileExtension", getFileExtension, "A.OBJ", "obj"},
    {"getFileExtension", getFileExtension, "/home/u/shapes/cat.Sply", "sply"},
    {"getFileExtension", getFileExtension, "/a/b.tar.gz", "gz"},
    {"getFileExtension", getFileExtension, "", ""},
    {"getFileFolder", getFileFolder, "mesh.obj", ""},
    {"getFileFolder", getFileFolder, "/home/u/mesh.obj", "/home/u"},
    {"getFileFolder", getFileFolder, "view\\cam.txt", "view"},
    {"getFileFolder", getFileFolder, "D:\\x\\y.sply", "D:/x"},
    {"getFileFolder", getFileFolder, "image_contours/", "image_contours"},
    {"getFileFolder", getFileFolder, "", ""},
    {"getFileName", getFileName, "mesh.obj", "mesh.obj"},
    {"getFileName", getFileName, "/home/u/mesh.obj", "mesh.obj"},
    {"getFileName", getFileName, "D:\\x\\y.sply", "y.sply"},
    {"getFileName", getFileName, "/home/u/", ""},
    {"removeFileExtension", removeFileExtension, "C:/data/mesh", ""},
    {"removeFileExtension", removeFileExtension, "/home/u/mesh.OBJ", "/home/u/mesh"},
    {"removeFileExtension", removeFileExtension, "/a/b.tar.gz", "/a/b.tar"},
    {"removeFileExtension", removeFileExtension, "Texcoords\\t.txt", "Texcoords/t"},
    {"toPortablePath", toPortablePath, "\\matlab_file", "/matlab_file"},
    {"toPortablePath", toPortablePath, "OpenGl_Materials\\gold.mat", "OpenGl_Materials/gold.mat"},
};

INSTANTIATE_TEST_SUITE_P(Table, PathFunctions, testing::ValuesIn(kCases));

// A shipped file is read where it is first looked for when it is there, else from the program's
// own data folder (the source tree's for the tests); a file the program does not ship, or one
// outside data/, is named where it was looked for, for the message that says it is missing.
TEST(BundledFiles, TheFirstChoiceWhereItIsElseTheProgramsOwn)
{
    const std::string source = std::getenv("QM_SOURCE_DIR");
    qmtest::TempDir dir;
    std::filesystem::create_directory(dir.file("data"));
    qmtest::writeFile(dir.file("data/grid_100x100.jpg"), "a grid of our own");
    const struct {
        std::string firstChoice;
        std::string relative;
        std::string found;
    } cases[] = {
        {dir.file("data/grid_100x100.jpg"), "data/grid_100x100.jpg", dir.file("data/grid_100x100.jpg")},
        {dir.file("data/font.bmp"), "data/font.bmp", source + "/data/font.bmp"},
        {"/nonexistent/data/samples/ladder.sply", "data/samples/ladder.sply", source + "/data/samples/ladder.sply"},
        {"/nonexistent/data\\font.bmp", "data\\font.bmp", source + "/data/font.bmp"},
        {dir.file("data/none.bmp"), "data/none.bmp", dir.file("data/none.bmp")},
        {dir.file("README.md"), "README.md", dir.file("README.md")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(locateBundledFile(c.firstChoice, c.relative), c.found);
    }
    EXPECT_EQ(bundledDataFolder(), source + "/data");
}

}  // namespace
