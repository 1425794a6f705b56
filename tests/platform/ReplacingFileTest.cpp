// Saving through a temporary file in the target's folder: the target is replaced only by a
// complete write; a write that fails on the way leaves the old file as it was and no temporary
// file behind.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/TestUtil.h"

#include "platform/core/ReplacingFile.h"

namespace {

// Files may grow to `bytes` at most while the object lives: a longer write fails with EFBIG (the
// signal that would end the process is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

}  // namespace

TEST(ReplacingFile, ACompleteWriteReplacesTheFileWithTheUsualPermissions)
{
    qmtest::TempDir dir;
    const std::string target = dir.file("keep.sply");
    qmtest::writeFile(target, "old");
    const std::string content(100000, 'x');  // more than one buffer
    ASSERT_TRUE(platform::writeFileReplacing(target, content));
    EXPECT_EQ(qmtest::readFile(target), content);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"keep.sply"}));
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st{};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // An empty content makes an empty file.
    ASSERT_TRUE(platform::writeFileReplacing(target, ""));
    EXPECT_EQ(qmtest::readFile(target), "");
}

TEST(ReplacingFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    qmtest::TempDir dir;
    const std::string target = dir.file("keep.sply");
    const std::string folderTarget = dir.file("a folder");
    std::filesystem::create_directory(folderTarget);
    struct Case {
        const char* name;
        std::string path;
        bool limitSize;  // the disk "fills up" after 10 bytes
    };
    const Case cases[] = {
        {"the write runs out of room", target, true},
        {"the target is a folder", folderTarget, false},
        {"the folder does not exist", dir.file("no/such/folder/out.sply"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qmtest::writeFile(target, "old");
        bool written = true;
        if (c.limitSize) {
            FileSizeLimit limit(10);
            ASSERT_TRUE(limit.ok());
            written = platform::writeFileReplacing(c.path, std::string(100000, 'x'));
        } else {
            written = platform::writeFileReplacing(c.path, "new");
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(qmtest::readFile(target), "old");
        EXPECT_TRUE(std::filesystem::is_directory(folderTarget));
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"keep.sply", "a folder"}));
    }
}

TEST(ReplacingFile, WithoutCommitNothingChanges)
{
    qmtest::TempDir dir;
    const std::string target = dir.file("keep.sply");
    qmtest::writeFile(target, "old");
    {
        platform::ReplacingFile out(target);
        ASSERT_NE(out.file(), nullptr);
        std::fputs("new", out.file());
        EXPECT_EQ(namesIn(dir.path()).size(), 2u);  // the target and the temporary file
    }
    EXPECT_EQ(qmtest::readFile(target), "old");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"keep.sply"}));
    // A second commit reports the file as gone.
    platform::ReplacingFile once(target);
    ASSERT_TRUE(once.commit());
    EXPECT_FALSE(once.commit());
    EXPECT_EQ(qmtest::readFile(target), "");
}
