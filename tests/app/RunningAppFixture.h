#pragma once
// The whole application running on the offscreen platform for a test: its settings in an INI file
// of a temporary folder, every box recorded, every file dialog scripted, the synthesis, panel and
// curve globals at their defaults; with helpers for its windows and the curves of its 3D windows.
#include <initializer_list>
#include <memory>
#include <string>

#include <QApplication>
#include <QMdiArea>

#include <gtest/gtest.h>

#include "app/ChildFrm.h"
#include "app/MainFrm.h"
#include "app/MoskFal.h"
#include "curves/CurveGlobals.h"
#include "curves/dialog/CurveTools.h"
#include "doc2d/PanelGlobals.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "platform/core/Profile.h"
#include "platform/testing/Fakes.h"
#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "support/gl/GLBitmapFont.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/common/TestUtil.h"

namespace qmtest {

// A hexagonal fan: a disk with one border, on which the curve on a surface can lie.
inline constexpr char kFanObj[] = "v 0 0 0\nv 2 0 0\nv 1 1.7 0\nv -1 1.7 0\nv -2 0 0\nv -1 -1.7 0\nv 1 -1.7 0\n"
                                  "f 1 2 3\nf 1 3 4\nf 1 4 5\nf 1 5 6\nf 1 6 7\nf 1 7 2\n";

class RunningAppTest : public ::testing::Test {
protected:
    RunningAppTest()
    {
        profile = platform::makeIniProfile(dir.file("settings.ini"));
        previousProfile = platform::setProfile(profile.get());
        g_rememberCurrentDirectory = false;
        resetGlobals();
    }
    ~RunningAppTest() override
    {
        app.reset();
        platform::setProfile(previousProfile);
        resetFileDialogDefaults();
        resetGLSupportDefaults();
        resetGlobals();
    }
    static void resetGlobals()
    {
        resetSynthesisGlobals();
        resetPanelGlobals();
        resetCurveGlobals();
        curveDialogShowing() = CurveDialogShowing();
    }

    // The program started afresh, out of full screen, with its start-up windows closed: only the
    // windows of the test. What it said at the start is not kept.
    void startWithoutWindows()
    {
        app = std::make_unique<CMoskFalApp>();
        StdoutCapture out;
        StderrCapture err;
        ASSERT_TRUE(app->InitInstance({}));
        frame().leaveFullScreen();
        for (CChildFrame* c : frame().childFrames())
            c->close();
        QApplication::processEvents();
        ASSERT_TRUE(frame().childFrames().empty());
        messages.messages.clear();
    }

    CMainFrame& frame() { return *app->mainFrame(); }
    CChildFrame* windowOf(platform::Document* doc)
    {
        for (CChildFrame* c : frame().childFrames())
            if (c->frameDocument() == doc)
                return c;
        return nullptr;
    }
    // `doc`'s window comes to the front.
    void activate(platform::Document* doc)
    {
        StdoutCapture out;
        StderrCapture err;
        frame().mdiArea()->setActiveSubWindow(windowOf(doc));
        QApplication::processEvents();
    }
    CMosk_3Ddoc* front3D()
    {
        CChildFrame* child = frame().activeChild();
        return child ? dynamic_cast<CMosk_3Ddoc*>(child->frameDocument()) : nullptr;
    }
    // Writes `text` as the mesh file `name` of the test's folder and opens it in a window of its own.
    CMosk_3Ddoc* openMeshText(const std::string& name, const std::string& text)
    {
        const std::string path = dir.file(name);
        writeFile(path, text);
        StdoutCapture out;
        StderrCapture err;
        auto* doc = dynamic_cast<CMosk_3Ddoc*>(app->openDocumentRouted(path));
        QApplication::processEvents();
        return doc;
    }
    // Clicks on the given vertices of the front window's mesh while point setting is on: control
    // points of its current curve.
    void addCurvePoints(CMosk_3Ddoc* doc, std::initializer_list<int> vertices)
    {
        ASSERT_EQ(front3D(), doc);
        CMosk_3Dview* view = doc->view();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->m_settingPoints);
        StdoutCapture out;
        for (int v : vertices) {
            view->m_lastVertex = v;
            mesh3DViewHooks().curveEditClick(*view, 0, 0);
        }
    }

    TempDir dir;
    std::unique_ptr<platform::Profile> profile;
    platform::Profile* previousProfile = nullptr;
    platform::testing::RecordingMessageSink messages;
    platform::testing::ScriptedDialogBackend dialogs;
    std::unique_ptr<CMoskFalApp> app;
};

}  // namespace qmtest
