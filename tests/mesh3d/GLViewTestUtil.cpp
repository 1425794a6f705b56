/*
 * Shared set-up for the GL view tests: installGLViewSettings points the settings and the GL
 * support folder at QM_SOURCE_DIR and makes them current, then showView attaches, sizes, shows and
 * grabs one frame.
 */
#include "tests/mesh3d/GLViewTestUtil.h"

#include <QTest>

#include <cstdlib>

#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "support/AppSettings.h"
#include "support/gl/GLBitmapFont.h"

namespace meshtest {

MoskFalAppSettings* installGLViewSettings(MoskFalAppSettings& settings)
{
    settings.m_startFolder = std::getenv("QM_SOURCE_DIR");
    settings.m_backColor = 0x000000;
    g_glStartFolder = settings.m_startFolder;
    return setCurrentAppSettings(&settings);
}

bool showView(CMosk_3Dview& view, CMosk_3Ddoc& doc, int size)
{
    view.attachDocument(&doc);
    view.resize(size, size);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    view.grabFrame();  // runs the GL set-up
    return view.m_glReady;
}

}  // namespace meshtest
