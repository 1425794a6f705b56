// A polygon set file from the .sply seed corpus that its reader refuses, opened through the 2D
// document with its view (offscreen): the open fails with the reader's message, and the lines, the
// selection and the view's fit stay as they were.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/AppSettings.h"
#include "doc2d/Mosk2DDoc.h"
#include "doc2d/Mosk2DView.h"
#include "linedrawing/LineDrawingGlobals.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/SelectionBox.h"
#include "platform/testing/Fakes.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonGlobals.h"
#include "tests/common/TestUtil.h"

namespace {

// Resolves a path relative to the source tree from QM_SOURCE_DIR. When the variable is unset it
// uses the working directory, so "data/x" becomes "./data/x".
std::string sourceFile(const std::string& name)
{
    const char* source = std::getenv("QM_SOURCE_DIR");
    return std::string(source ? source : ".") + "/" + name;
}

// Joins each line's record text in order. Equal strings before and after the open show that the
// count, the order and the content of the lines all match.
std::string allRecords(CMultiPolygon& set)
{
    std::string text;
    for (int i = 0; i < set.getLineNum(); ++i)
        text += set.getLine(i)->recordText();
    return text;
}

}  // namespace

TEST(HarmfulFiles2D, ARefusedPolygonSetLeavesTheOpenDocumentAsItWas)
{
    resetPolygonGlobals();
    resetLineDrawingGlobals();
    platform::testing::RecordingMessageSink messages;
    platform::testing::ScriptedDialogBackend dialogs;
    MoskFalAppSettings settings;
    // Installs test settings for the document's lifetime. The previous settings are put back after
    // the block, once the document and view are gone.
    MoskFalAppSettings* previous = setCurrentAppSettings(&settings);
    {
        CMosk_2Ddoc doc;
        auto view = std::make_unique<CMosk_2Dview>();
        view->attachDocument(&doc);
        view->resize(400, 300);
        // Captures the readers' console output during the two opens; take() discards it.
        qmtest::StdoutCapture out;
        ASSERT_TRUE(doc.OnOpenDocument(sourceFile("data/samples/sample.sply")));
        // Selects everything so that a refused open which cleared or changed the selection would
        // show as a different count. The later assert requires the sample to yield at least one
        // line.
        doc.selection()->selectAll();
        const std::string lines = allRecords(*doc.lines());
        const int selected = doc.selection()->getSelectedNum();
        const float zoom = view->m_zoom;
        ASSERT_GT(selected, 0);
        ASSERT_TRUE(messages.messages.empty());

        const std::string harmful = sourceFile("tests/fuzz/corpus/sply/toomany.sply");
        EXPECT_FALSE(doc.OnOpenDocument(harmful));
        out.take();
        ASSERT_EQ(messages.messages.size(), 1u);
        // The message must name the file, the line and the reason exactly, and it must be the only
        // message shown.
        EXPECT_EQ(messages.messages[0].text, "CMultiPolygon::loadPolygonsFile() has quit. " + harmful +
                                                 ", line 4: 1000000 polygons do not fit in the rest of the file");
        EXPECT_EQ(allRecords(*doc.lines()), lines);
        EXPECT_EQ(doc.selection()->getSelectedNum(), selected);
        EXPECT_EQ(view->m_zoom, zoom);
        // The document still names the sample, so the refused file did not become its path.
        EXPECT_EQ(doc.m_path, sourceFile("data/samples/sample.sply"));
        view.reset();
    }
    // Restores the previous settings and resets both sets of globals so that later tests start
    // from defaults.
    setCurrentAppSettings(previous);
    resetPolygonGlobals();
    resetLineDrawingGlobals();
}
