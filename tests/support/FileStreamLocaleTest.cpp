// The stream helpers read and write numbers with a '.' whatever locale the process runs in.
#include <clocale>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/FileDialogs.h"
#include "platform/testing/Fakes.h"
#include "tests/common/TestUtil.h"

namespace {


// Skipped rather than failed when the comma-decimal locale cannot be set, since the check needs
// it.
TEST(FileStreamLocale, NumbersUseAPointUnderACommaDecimalLocale)
{
    // Switches the process locale for the scope of the test; `ok()` reports whether that worked.
    qmtest::CommaDecimalLocale locale;
    if (!locale.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/test generates it)";
    {
        std::ostringstream probe;  // the locale really bites a stream left alone
        probe << 1.5;
        ASSERT_EQ(probe.str(), "1,5");
        // The C formatting functions are checked too, so both the C and the C++ locale are known
        // to use a comma.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        ASSERT_STREQ(buf, "1,5");
    }

    // No fixture here, so the fakes, scratch folder and console capture are made locally.
    platform::testing::ScriptedDialogBackend dialogs;
    platform::testing::RecordingMessageSink sink;
    qmtest::TempDir tmp;
    qmtest::StdoutCapture console;

    dialogs.fileAnswers.push_back(tmp.file("n.txt"));
    std::ofstream out;
    saveFileStream(out, "txt", "Save", "");
    ASSERT_TRUE(out.is_open());
    // The large integer also shows that no digit grouping is written.
    out << 1.5 << ' ' << 1234567 << '\n';
    out.close();
    EXPECT_EQ(qmtest::readFile(tmp.file("n.txt")), "1.5 1234567\n");

    // Under the comma locale "2.25" would stop parsing at the '.', so reading it whole means the
    // opened stream does not follow the process locale.
    qmtest::writeFile(tmp.file("in.txt"), "2.25 1234567\n");
    dialogs.fileAnswers.push_back(tmp.file("in.txt"));
    std::ifstream in;
    openFileStream(in, "txt", "Open", "");
    double v = 0;
    int n = 0;
    in >> v >> n;
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(v, 2.25);
    EXPECT_EQ(n, 1234567);

    qmtest::writeFile(tmp.file("multi.obj"), "0.125\n");
    dialogs.fileAnswers.push_back(tmp.file("multi.obj"));
    std::ifstream in2;
    // The multi-extension open helper is held to the same rule.
    openFileStreamMultiExt(in2, {"obj"}, "Open", "");
    in2 >> v;
    EXPECT_EQ(v, 0.125);
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
