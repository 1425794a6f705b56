#pragma once
// The "3d curve" dialog of a 3D document through its real widgets (offscreen): the curve and
// synthesis globals at their start values, "output" writing into a temporary folder, the curve
// hooks and the settings installed, and a view on the document. The fixture built on it gives the
// document its mesh and opens the dialog ("space curve").
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include "curves/CurveGlobals.h"
#include "curves/CurveOutput.h"
#include "curves/ParamCurve.h"
#include "curves/dialog/CurveDlg.h"
#include "curves/dialog/CurveTools.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "platform/testing/Fakes.h"
#include "support/AppSettings.h"
#include "synthesis/Walls3D.h"
#include "tests/common/TestUtil.h"
#include "tests/synthesis/SynthesisTestUtil.h"

namespace curvetest {

// Every vertex position of `mesh` in order (x, y, z each), to compare meshes exactly.
inline std::vector<double> vertexPositions(Enriched_polyhedron& mesh)
{
    std::vector<double> xyz;
    for (auto v = mesh.vertices_begin(); v != mesh.vertices_end(); ++v)
        xyz.insert(xyz.end(), {v->point().x(), v->point().y(), v->point().z()});
    return xyz;
}

// Every sample of the curve on a surface in order (x, y, z and its facet each).
inline std::vector<double> paramCurveSamples()
{
    std::vector<double> all;
    for (const curveSample& q : g_paramCurve->samples())
        all.insert(all.end(), {q.x, q.y, q.z, static_cast<double>(q.facet)});
    return all;
}

class CurveDialogFixture : public ::testing::Test {
protected:
    // With `realSteps` the synthesis along the curve and "output" run the real drivers; without,
    // they do nothing until a test installs its own.
    explicit CurveDialogFixture(bool realSteps) : m_realSteps(realSteps) {}
    void SetUp() override
    {
        resetCurveGlobals();
        synthtest::resetAllGlobals();
        curveDialogShowing() = CurveDialogShowing();
        setCurveOutputFolder(dir.path());
        installCurveHooks();
        previousSettings = setCurrentAppSettings(&settings);
        wallSynthesisSteps() = m_realSteps ? defaultWallSynthesisSteps() : WallSynthesisSteps();
        curveOutputSteps() = m_realSteps ? defaultCurveOutputSteps() : CurveOutputSteps();
        view = std::make_unique<CMosk_3Dview>();
        view->attachDocument(&doc);
        doc.m_pView = view.get();
    }
    void TearDown() override
    {
        doc.m_curveTools.reset();
        view.reset();
        mesh3DViewHooks() = Mesh3DViewHooks();
        wallSynthesisSteps() = defaultWallSynthesisSteps();
        curveOutputSteps() = defaultCurveOutputSteps();
        setCurveOutputFolder("");
        resetCurveGlobals();
        synthtest::resetAllGlobals();
        curveDialogShowing() = CurveDialogShowing();
        setCurrentAppSettings(previousSettings);
    }
    CDLG_3DCurve& dlg() { return *curveToolsOf(doc).dialog; }
    void click(int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(dlg().item(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    const bool m_realSteps;
    platform::testing::RecordingMessageSink messages;
    platform::testing::ScriptedDialogBackend dialogs;
    MoskFalAppSettings settings;
    MoskFalAppSettings* previousSettings = nullptr;
    qmtest::TempDir dir;
    CMosk_3Ddoc doc;
    std::unique_ptr<CMosk_3Dview> view;
};

}  // namespace curvetest
