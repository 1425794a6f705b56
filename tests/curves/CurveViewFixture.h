#pragma once
// A real 3D view (OpenGL, Xvfb) of `size` × `size` pixels on a document, with the curve hooks
// installed and the view's settings in place; the base of the curve tests that click and draw in
// a view.
#include <memory>

#include <QImage>

#include <gtest/gtest.h>

#include "curves/CurveGlobals.h"
#include "curves/dialog/CurveTools.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "support/AppSettings.h"
#include "support/gl/GLBitmapFont.h"
#include "tests/common/TestUtil.h"
#include "tests/mesh3d/GLViewTestUtil.h"

namespace curvetest {

// The pixels in which two images of the same size differ.
inline int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class CurveViewFixture : public ::testing::Test {
protected:
    explicit CurveViewFixture(int size) : m_viewSize(size) {}
    void SetUp() override
    {
        if (!CMosk_3Dview::openGLAvailable())
            GTEST_SKIP() << "no OpenGL";
        resetCurveGlobals();
        installCurveHooks();
        previousSettings = meshtest::installGLViewSettings(settings);
        view = std::make_unique<CMosk_3Dview>();
        ASSERT_TRUE(meshtest::showView(*view, doc, m_viewSize));
    }
    void TearDown() override
    {
        doc.m_curveTools.reset();
        view.reset();
        mesh3DViewHooks() = Mesh3DViewHooks();
        resetCurveGlobals();
        if (previousSettings)
            setCurrentAppSettings(previousSettings);
        resetGLSupportDefaults();
    }

    const int m_viewSize;
    MoskFalAppSettings settings;
    MoskFalAppSettings* previousSettings = nullptr;
    qmtest::TempDir dir;
    CMosk_3Ddoc doc;
    std::unique_ptr<CMosk_3Dview> view;
};

}  // namespace curvetest
