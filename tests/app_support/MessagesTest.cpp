/*
 * Tests the message helpers against a recording sink that a test creates in its own scope, with
 * nothing else set up. Each helper formats its text printf-style and hands it to the sink with a
 * kind and title, then returns the sink's answer. The death test checks that the fatal helper
 * prints the box and then ends the process with a failure status.
 */
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "app/support/Messages.h"
#include "platform/testing/Fakes.h"

using platform::MessageKind;

namespace {

TEST(MessageBoxes, TitlesKindsAndFormatting)
{
    platform::testing::RecordingMessageSink sink;
    EXPECT_EQ(showInfoMessage("%d lines read from %s", 12, "a.arc"), platform::kOk);
    EXPECT_EQ(showWarningMessage("CPolygon::intersectRegion() has quit. %s", "p is not closed."), platform::kOk);
    EXPECT_EQ(showErrorMessage("%.2f", 1.5), platform::kOk);
    EXPECT_EQ(frameworkMessageBox("Cannot open file: x.sply!"), platform::kOk);

    // Messages are recorded in call order, so expected[i] matches the i-th call above.
    ASSERT_EQ(sink.messages.size(), 4u);
    const struct {
        MessageKind kind;
        const char* title;
        const char* text;
    } expected[] = {
        {MessageKind::Information, "Information", "12 lines read from a.arc"},
        {MessageKind::Warning, "WARNING", "CPolygon::intersectRegion() has quit. p is not closed."},
        {MessageKind::Error, "ERROR", "1.50"},
        {MessageKind::Framework, "Quillmor", "Cannot open file: x.sply!"},
    };
    for (size_t i = 0; i < sink.messages.size(); ++i) {
        EXPECT_EQ(sink.messages[i].kind, expected[i].kind) << i;
        EXPECT_EQ(sink.messages[i].title, expected[i].title) << i;
        EXPECT_EQ(sink.messages[i].text, expected[i].text) << i;
    }
}

TEST(MessageBoxes, TextLongerThanAnyFixedBufferIsKeptWhole)
{
    platform::testing::RecordingMessageSink sink;
    // 6000 characters is more than any fixed-size formatting buffer; the whole text must come
    // through.
    const std::string longPath(6000, 'p');
    showErrorMessage("Cannot read %s!", longPath.c_str());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Cannot read " + longPath + "!");
}

TEST(MessageBoxes, QuestionAnswersYesOrNo)
{
    platform::testing::RecordingMessageSink sink;
    // The sink answers each question with questionAnswer: kYes gives true and kNo gives false.
    sink.questionAnswer = platform::kYes;
    EXPECT_TRUE(frameworkQuestion("Overwrite original files?"));
    sink.questionAnswer = platform::kNo;
    EXPECT_FALSE(frameworkQuestion("Overwrite original files?"));
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Question);
    EXPECT_EQ(sink.messages[0].text, "Overwrite original files?");
}

TEST(MessageBoxesDeathTest, FatalErrorShowsTheBoxThenExitsWithFailure)
{
    // The threadsafe style runs the test binary again for the child, and that child runs only this
    // test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No sink installed in the child: the box goes to standard error.
    EXPECT_EXIT(
        showFatalErrorAndExit("mesh %s has %d holes", "m.obj", 3),
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "\\[ERROR\\] mesh m.obj has 3 holes");
}

}  // namespace
