/*
 * Tests the message-box helpers. It covers printf-style formatting, the fixed title and kind of
 * each helper, yes/no questions, and the fatal helper that exits. It also covers
 * `MessageCollector` scopes, which hold boxes and show one summary per scope, and
 * `DeferredMessages`, which holds boxes until the Qt event loop runs. Each test makes its own
 * `RecordingMessageSink` and reads back what it recorded.
 */
#include <string>

#include <QCoreApplication>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/Messages.h"
#include "platform/testing/Fakes.h"

using platform::MessageKind;

namespace {

// Each helper formats its arguments printf-style and returns the sink's answer, `kOk`. The titles
// are fixed per kind, and the framework box has its own title and kind.
TEST(MessageBoxes, TitlesKindsAndFormatting)
{
    platform::testing::RecordingMessageSink sink;
    EXPECT_EQ(showInfoMessage("%d lines read from %s", 12, "a.arc"), platform::kOk);
    EXPECT_EQ(showWarningMessage("CPolygon::intersectRegion() has quit. %s", "p is not closed."), platform::kOk);
    EXPECT_EQ(showErrorMessage("%.2f", 1.5), platform::kOk);
    EXPECT_EQ(frameworkMessageBox("Cannot open file: x.sply!"), platform::kOk);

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

// A 6000-character argument checks the formatted text is built to its full length.
TEST(MessageBoxes, TextLongerThanAnyFixedBufferIsKeptWhole)
{
    platform::testing::RecordingMessageSink sink;
    const std::string longPath(6000, 'p');
    showErrorMessage("Cannot read %s!", longPath.c_str());
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Cannot read " + longPath + "!");
}

// `questionAnswer` scripts the sink's reply; only `kYes` maps to true, and each question is still
// recorded as a box of kind Question.
TEST(MessageBoxes, QuestionAnswersYesOrNo)
{
    platform::testing::RecordingMessageSink sink;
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
    // The threadsafe style re-runs the test binary for the child, so the child starts without this
    // process's state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No sink installed in the child: the box goes to standard error.
    EXPECT_EXIT(
        showFatalErrorAndExit("mesh %s has %d holes", "m.obj", 3),
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "\\[ERROR\\] mesh m.obj has 3 holes");
}

}  // namespace

namespace {

// While the collector lives, each helper still returns `kOk` but nothing reaches the sink.
// Identical texts are merged, so three warnings become one entry with "(3 times)" and `messages()`
// holds 3 distinct entries. At scope end one box shows the header, then each entry on its own line
// with no trailing newline. It takes the kind and title of the most severe entry, here Error.
TEST(MessageCollector, GathersTheBoxesOfALoopIntoOne)
{
    platform::testing::RecordingMessageSink sink;
    {
        MessageCollector messages("Slicing");
        for (int cage = 0; cage < 3; ++cage)
            EXPECT_EQ(showWarningMessage("CPolygon::intersectRegion() has quit. %s", "p is not closed."),
                      platform::kOk);
        showErrorMessage("cage %d has no piece", 2);
        showInfoMessage("done");
        EXPECT_TRUE(sink.messages.empty());  // nothing shown while it lives
        EXPECT_EQ(messages.messages().size(), 3u);
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Error);  // the most severe kind
    EXPECT_EQ(sink.messages[0].title, "ERROR");
    EXPECT_EQ(sink.messages[0].text,
              "Slicing\n"
              "CPolygon::intersectRegion() has quit. p is not closed. (3 times)\n"
              "cage 2 has no piece\n"
              "done");
}

// A collector that received nothing shows nothing. One message is shown as it would be without a
// collector: its own title and no header line.
TEST(MessageCollector, OneMessageReadsAsWithoutACollectorAndNoneShowsNothing)
{
    platform::testing::RecordingMessageSink sink;
    {
        MessageCollector quiet("Nothing raised");
    }
    EXPECT_TRUE(sink.messages.empty());
    {
        MessageCollector messages("Cutting");
        showWarningMessage("CPolygon::sliceRegion() has quit. sliceLn should have 2 points.");
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].title, "WARNING");
    EXPECT_EQ(sink.messages[0].text, "CPolygon::sliceRegion() has quit. sliceLn should have 2 points.");
    // After the collector: boxes are shown one by one again.
    showInfoMessage("a");
    showInfoMessage("b");
    EXPECT_EQ(sink.messages.size(), 3u);
}

// The inner collector passes its messages to the outer one, so both "w" warnings merge into a
// single entry with count 2 there. `discard()` drops what was collected after the flush, so the
// outer scope's end adds no box. The question reached the sink at once and is the first recorded
// box.
TEST(MessageCollector, NestedCollectorsGiveOneBoxAndQuestionsAreNeverHeld)
{
    platform::testing::RecordingMessageSink sink;
    sink.questionAnswer = platform::kYes;
    {
        MessageCollector outer("Synthesis");
        {
            MessageCollector inner("Cage 0");
            showWarningMessage("w");
            EXPECT_TRUE(frameworkQuestion("Overwrite original files?"));  // answered at once
        }
        showWarningMessage("w");
        ASSERT_EQ(outer.messages().size(), 1u);
        EXPECT_EQ(outer.messages()[0].count, 2);
        outer.flush();  // shown now; the collector goes on collecting
        ASSERT_EQ(sink.messages.size(), 2u);
        EXPECT_EQ(sink.messages[1].text, "Synthesis\nw (2 times)");
        showInfoMessage("later");
        outer.discard();
    }
    EXPECT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Question);
}

// Messages raised while a window is being made are shown as one box once control is back in the
// event loop: not when the code that raised them ends, nor from an event loop run while another
// window is being made.
TEST(DeferredMessages, ShownOnceBackInTheEventLoop)
{
    platform::testing::RecordingMessageSink sink;
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // A Qt application object is needed for an event loop in which the deferred boxes can be
    // shown.
    QCoreApplication app(argc, argv);
    {
        DeferredMessages deferred;
        showWarningMessage("Cannot load the texture image: /a/font.bmp (the file is empty).");
        showErrorMessage("The view needs more.");
        EXPECT_TRUE(sink.messages.empty());
    }
    EXPECT_TRUE(sink.messages.empty());
    {
        DeferredMessages anotherWindow;
        // Events processed while another `DeferredMessages` is alive do not release the held
        // boxes.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(sink.messages.empty());
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The two held messages come out as one box with the more severe kind and its title, texts
    // joined by a newline and no header.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(sink.messages[0].title, "ERROR");
    EXPECT_EQ(sink.messages[0].text,
              "Cannot load the texture image: /a/font.bmp (the file is empty).\nThe view needs more.");
    // Every `DeferredMessages` scope has ended, so the nesting counter is back to zero.
    EXPECT_EQ(DeferredMessages::depth(), 0);

    // Inside a collector its messages go to that collector, shown when the collector's code ends.
    sink.messages.clear();
    {
        MessageCollector command("Open");
        {
            DeferredMessages deferred;
            showWarningMessage("w");
        }
        EXPECT_TRUE(sink.messages.empty());
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "w");
}

// With no application object there is no event loop to wait for: the box comes when it ends.
TEST(DeferredMessages, WithoutAnApplicationShownWhenItEnds)
{
    // The previous test's application object was destroyed at the end of its scope; this guards
    // that no instance is left.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    platform::testing::RecordingMessageSink sink;
    {
        DeferredMessages deferred;
        showInfoMessage("i");
        EXPECT_TRUE(sink.messages.empty());
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "i");
}

}  // namespace
