#pragma once
// The bundled ladder laid along curves on the bundled sheet in a real 3D window (OpenGL, Xvfb),
// with the real cage drivers and "output" steps: the sheet opened in the fixture's document with
// its "3d curve" dialog, the ladder initialised in a 2D document linked to the 3D views, every box
// recorded, and the dialog's buttons clicked with the mouse.
#include <QAbstractButton>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

#include "curves/CurveOutput.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/Mosk2DDoc.h"
#include "mesh3d/Mosk3DDoc.h"
#include "platform/testing/Fakes.h"
#include "synthesis/Walls3D.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/CurveViewFixture.h"
#include "tests/curves/LadderOnSheet.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace curvetest {

class LadderOnSheetGL : public CurveViewFixture {
protected:
    explicit LadderOnSheetGL(int size) : CurveViewFixture(size) {}
    void SetUp() override
    {
        CurveViewFixture::SetUp();
        if (!view)
            return;
        synthtest::resetAllGlobals();
        curveDialogShowing() = CurveDialogShowing();
        setCurveOutputFolder(dir.path());
        wallSynthesisSteps() = defaultWallSynthesisSteps();
        curveOutputSteps() = defaultCurveOutputSteps();
        samples = bundledSamples();
        ASSERT_FALSE(samples.empty());
        ASSERT_NO_FATAL_FAILURE(openSheet(doc));
    }
    void TearDown() override
    {
        setCurveOutputFolder("");
        wallSynthesisSteps() = defaultWallSynthesisSteps();
        curveOutputSteps() = defaultCurveOutputSteps();
        curveDialogShowing() = CurveDialogShowing();
        CurveViewFixture::TearDown();
        synthtest::resetAllGlobals();
    }
    // The bundled sheet opened in `d`, with its "3d curve" dialog ("space curve").
    void openSheet(CMosk_3Ddoc& d)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(d.OnOpenDocument(samples + "sheet.off"));
        d.runCommand(doc3d::ID_SPACE_CURVE);
    }
    // "space curve" in the document's window: its dialog shows and its curves are worked on.
    CDLG_3DCurve& dialogOf(CMosk_3Ddoc& d)
    {
        d.runCommand(doc3d::ID_SPACE_CURVE);
        return *curveToolsOf(d).dialog;
    }
    // A button of the document's dialog clicked; what it wrote on the console.
    std::string clickIn(CMosk_3Ddoc& d, int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(dialogOf(d).item(id));
        EXPECT_NE(b, nullptr) << id;
        if (!b)
            return "";
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        QTest::mouseClick(b, Qt::LeftButton);
        return out.take();
    }
    // The texts of the boxes shown, one a line.
    std::string boxes() const
    {
        std::string all;
        for (const auto& m : messages.messages)
            all += m.text + "\n";
        return all;
    }

    platform::testing::RecordingMessageSink messages;
    std::string samples;
    CMosk_2Ddoc ladder;
};

}  // namespace curvetest
