#pragma once
// The bundled ladder laid along curves on the bundled sheet: where the samples are, the sheet's
// vertices by place, the ladder opened, initialised and linked to the 3D views, and a fixture of
// the "3d curve" dialog on the sheet with the real synthesis and output steps.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "doc2d/Mosk2DDoc.h"
#include "linedrawing/MultiPolygon.h"
#include "mesh3d/Mosk3DDoc.h"
#include "mesh3d/Mosk3DView.h"
#include "mesh3d/ViewHooks.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/Text.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/common/TestUtil.h"
#include "tests/curves/CurveDialogFixture.h"

namespace curvetest {

// The folder of the bundled samples ("…/data/samples/"), empty without QM_SOURCE_DIR.
inline std::string bundledSamples()
{
    const char* source = std::getenv("QM_SOURCE_DIR");
    return source ? std::string(source) + "/data/samples/" : std::string();
}

// The vertex of the bundled sheet nearest to (x, y): its grid of 49 × 33 vertices, 7.5 units
// apart, starts at (-180, -120) and runs along x first.
inline int sheetVertex(double x, double y)
{
    return static_cast<int>(std::lround((y + 120.0) / 7.5)) * 49 + static_cast<int>(std::lround((x + 180.0) / 7.5));
}

// The text of the sheet's OFF file `sheet` with each vertex's z made anew by height(x, y, z): a
// surface on the sheet's grid of vertices.
inline std::string reshapedSheetText(const std::string& sheet,
                                     const std::function<double(double, double, double)>& height)
{
    std::ifstream in(sheet);
    std::string text, line;
    int vertices = 0, row = 0;
    while (std::getline(in, line)) {
        ++row;
        if (row == 2)
            vertices = std::stoi(line);
        if (row > 2 && row <= 2 + vertices) {
            std::istringstream fields(line);
            fields.imbue(std::locale::classic());
            double x = 0.0, y = 0.0, z = 0.0;
            fields >> x >> y >> z;
            line = platform::formatClassic("%.4f %.4f %.4f", x, y, height(x, y, z));
        }
        text += line + "\n";
    }
    return text;
}

// The bundled ladder opened in `ladder`, initialised with the panel's start values of the wanted
// topology (one component, holes automatic), and linked to the 3D views as the line set their
// curves lay.
inline void openAndLinkLadder(CMosk_2Ddoc& ladder, const std::string& samples)
{
    g_targetComponents = 1;
    g_targetHoles = 1;
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(ladder.OnOpenDocument(samples + "ladder.sply"));
        ladder.lines()->analyzeResizableParts();
        ASSERT_TRUE(ladder.lines()->initSynthesis());
    }
    mesh3DViewHooks().lineSetDocuments = [&ladder] { return std::vector<platform::Document*>{&ladder}; };
    mesh3DViewHooks().lineSetOf = [&ladder](platform::Document* d) { return d == &ladder ? ladder.lines() : nullptr; };
}

// The bundled sheet as the document's mesh with the "3d curve" dialog open, the real synthesis
// and output steps, and the bundled ladder to open and link.
class LadderOnSheet : public CurveDialogFixture {
protected:
    LadderOnSheet() : CurveDialogFixture(true) {}
    void SetUp() override
    {
        CurveDialogFixture::SetUp();
        samples = bundledSamples();
        ASSERT_FALSE(samples.empty());
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        ASSERT_TRUE(LoadMesh(surfaceFile(), doc.m_pMesh, true, 1.0, false));
        doc.runCommand(doc3d::ID_SPACE_CURVE);
    }
    // The mesh the curves are drawn on: the bundled sheet, or another with its grid of vertices.
    virtual std::string surfaceFile() { return samples + "sheet.off"; }
    // The OFF text `off` written as the test's surface file; its path.
    std::string writtenSurface(const std::string& off)
    {
        const std::string path = dir.file("surface.off");
        std::ofstream(path) << off;
        return path;
    }
    // A button of the dialog clicked, what the steps print kept out of the test's output.
    void press(int id)
    {
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        click(id);
    }
    // A curve through the sheet's `vertices`, clicked as the view's point setting takes a click on
    // a vertex, then closed with "close/open" when `closed`.
    void drawThrough(const std::vector<int>& vertices, bool closed)
    {
        for (int vertex : vertices) {
            view->m_lastVertex = vertex;
            qmtest::StdoutCapture out;
            mesh3DViewHooks().curveEditClick(*view, 10, 10);
        }
        if (closed)
            click(curvedlg::IDC_CLOSE_OPEN);
        ASSERT_EQ(g_paramCurve->m_closed != 0, closed);
    }

    std::string samples;
    CMosk_2Ddoc ladder;
};

}  // namespace curvetest
