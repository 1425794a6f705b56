// The curve globals: defaults, and the binding of a document's curves.
#include <gtest/gtest.h>

#include <memory>

#include "curves/CurveGlobals.h"
#include "tests/curves/ParamCurveTestUtil.h"

TEST(CurveGlobals, Defaults)
{
    g_wallThickness = 3.0f;
    g_framesToShow = 7.0f;
    g_normalizeFrameAxes = false;
    g_realMesh = true;
    resetCurveGlobals();
    EXPECT_EQ(g_wallThickness, 20.0f);
    EXPECT_FALSE(g_doubleSide);
    EXPECT_FALSE(g_curveSynthing);
    EXPECT_FALSE(g_overlapAvoidance);
    EXPECT_FALSE(g_realMesh);
    EXPECT_EQ(g_curveMeshOffsetFactor, 0.0f);
    EXPECT_EQ(g_curveMeshOffsetUnits, -6.0f);
    EXPECT_EQ(g_framesToShow, 100.0f);
    EXPECT_TRUE(g_normalizeFrameAxes);

    ASSERT_NE(g_bezierCurve, nullptr);
    ASSERT_NE(g_paramCurve, nullptr);
    EXPECT_EQ(boundCurveSet(), processCurveSet());
    EXPECT_EQ(g_bezierCurve, &processCurveSet()->bezierCurve);
    EXPECT_EQ(g_paramCurve, &processCurveSet()->paramCurve);
    // At start the curve on a surface is current.
    EXPECT_EQ(g_currentCurve, g_paramCurve);
    EXPECT_TRUE(g_isParamCurve);
    EXPECT_EQ(g_bezierCurve->numCtrlPts(), 0);
    EXPECT_EQ(g_paramCurve->numCtrlPts(), 0);
    EXPECT_EQ(g_paramCurve->surfaceMap(), nullptr);

    selectCurrentCurve(g_bezierCurve);
    EXPECT_EQ(g_currentCurve, g_bezierCurve);
    EXPECT_FALSE(g_isParamCurve);
    Bezier3DSpline stranger;
    selectCurrentCurve(&stranger);  // not a curve of the bound set: ignored
    EXPECT_EQ(g_currentCurve, g_bezierCurve);
    resetCurveGlobals();
    EXPECT_EQ(g_currentCurve, g_paramCurve);
    EXPECT_TRUE(g_isParamCurve);
}

TEST(CurveGlobals, CurveFlagsAtConstruction)
{
    Bezier3DSpline s;
    spaceCurve_Base& c = s;
    EXPECT_EQ(c.m_showCtrlPts, 1);
    EXPECT_EQ(c.m_showCurve, 0);
    EXPECT_EQ(c.m_showLocalFrame, 1);
    EXPECT_EQ(c.m_c2Continuity, 0);
    EXPECT_EQ(c.m_closed, 0);
    EXPECT_EQ(s.m_rate, 0.5f);
    EXPECT_EQ(s.transport().lastArcLength, 0.0f);
    EXPECT_EQ(s.transport().twistAngle, 0.0f);
    s.setClosed(true);
    EXPECT_EQ(c.m_closed, 1);
}

TEST(CurveGlobals, ADocumentsCurvesAreReachedWhileBoundAndForgottenWhenItCloses)
{
    resetCurveGlobals();
    auto document = std::make_unique<SpaceCurveSet>();
    bindCurveSet(document.get());
    EXPECT_EQ(g_bezierCurve, &document->bezierCurve);
    EXPECT_EQ(g_paramCurve, &document->paramCurve);
    EXPECT_EQ(g_currentCurve, &document->paramCurve);
    selectCurrentCurve(g_bezierCurve);
    g_bezierCurve->addCtrlPts_t({0, 0, 0}, {1, 0, 0});
    g_bezierCurve->addCtrlPts_t({10, 0, 0}, {1, 0, 0});
    g_bezierCurve->addCtrlPts_t({20, 5, 0}, {1, 0, 0});
    EXPECT_EQ(processCurveSet()->bezierCurve.numCtrlPts(), 0);

    // Another document bound meanwhile, then this one again: its curves are still there.
    {
        SpaceCurveSet other;
        bindCurveSet(&other);
        EXPECT_EQ(g_bezierCurve->numCtrlPts(), 0);
        EXPECT_TRUE(g_isParamCurve);  // each document has its own choice
        bindCurveSet(document.get());
        EXPECT_EQ(g_bezierCurve->numCtrlPts(), 3);
        EXPECT_EQ(g_currentCurve, g_bezierCurve);
        EXPECT_FALSE(g_isParamCurve);
    }
    EXPECT_EQ(g_bezierCurve, &document->bezierCurve);  // an unbound set going changes nothing

    // The document closes while its curve is current.
    releaseCurveSet(document.get());
    document.reset();
    ASSERT_NE(g_currentCurve, nullptr);
    EXPECT_EQ(g_bezierCurve, &processCurveSet()->bezierCurve);
    EXPECT_EQ(g_paramCurve, &processCurveSet()->paramCurve);
    EXPECT_EQ(g_currentCurve, g_paramCurve);  // the process's own choice
    EXPECT_TRUE(g_isParamCurve);
    EXPECT_EQ(g_currentCurve->numCtrlPts(), 0);  // ASan: no use of the closed document's curves
    EXPECT_EQ(g_currentCurve->curveLength(), 0.0f);
    g_bezierCurve->addCtrlPts_t({0, 0, 0}, {1, 0, 0});

    // A set that goes without an explicit release unbinds itself.
    auto second = std::make_unique<SpaceCurveSet>();
    bindCurveSet(second.get());
    second.reset();
    EXPECT_EQ(g_bezierCurve, &processCurveSet()->bezierCurve);
    EXPECT_EQ(g_bezierCurve->numCtrlPts(), 1);
    resetCurveGlobals();
}

TEST(CurveGlobals, ASurfaceMeshGoingLeavesNoCurveOnIt)
{
    resetCurveGlobals();
    auto document = std::make_unique<SpaceCurveSet>();
    bindCurveSet(document.get());
    auto map = curvetest::foldedStrip();
    g_paramCurve->setSurfaceMap(std::move(map));
    int f;
    double w[3];
    g_paramCurve->surfaceMap()->locate({20, 20}, f, w);
    g_paramCurve->addCtrlPts({20, 20, 10}, f, {0, 0, -1});
    g_paramCurve->surfaceMap()->locate({150, 20}, f, w);
    g_paramCurve->addCtrlPts({-10, 20, 50}, f, {1, 0, 0});
    EXPECT_GT(g_currentCurve->curveLength(), 100.0f);
    releaseCurveSet(document.get());
    document.reset();
    // The process's own curve has no surface and draws nothing; its queries are safe.
    EXPECT_EQ(g_currentCurve->curveLength(), 0.0f);
    EXPECT_EQ(g_paramCurve->surfaceMap(), nullptr);
    curveFrame frame;
    g_currentCurve->localFrame_s(5.0f, frame);
    resetCurveGlobals();
}
