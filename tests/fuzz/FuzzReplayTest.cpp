// The replay driver of the regular test build: every file of the target's seed corpus goes
// through the target once, under the test build's sanitizers. A file that breaks the reader
// ends the run with the sanitizer's report; the last file named on standard error is the one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"

TEST(FuzzReplay, EveryCorpusFileRunsThroughTheReader)
{
    namespace fs = std::filesystem;
    const fs::path corpus = QM_FUZZ_CORPUS;
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no seed files in " << corpus;
    for (const fs::path& file : files) {
        std::fprintf(stderr, "replaying %s\n", file.filename().c_str());
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), 0)
            << file;
    }
}
