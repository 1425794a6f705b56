// The curve globals: defaults, and the binding of a document's curves.
#include <gtest/gtest.h>

#include <memory>

#include "curves/CurveGlobals.h"

TEST(CurveGlobals, Defaults)
{
    g_wallThickness = 3.0f;
    g_framesToShow = 7.0f;
    g_normalizeFrameAxes = false;
    g_realMesh = true;
    resetCurveGlobals();
    EXPECT_EQ(g_wallThickness, 20.0f);
    EXPECT_FALSE(g_doubleSide);
    EXPECT_EQ(g_windingRule, 0);
    EXPECT_FALSE(g_curveSynthing);
    EXPECT_FALSE(g_overlapAvoidance);
    EXPECT_FALSE(g_realMesh);
    EXPECT_EQ(g_curveMeshOffsetFactor, 0.0f);
    EXPECT_EQ(g_curveMeshOffsetUnits, -6.0f);
    EXPECT_EQ(g_framesToShow, 100.0f);
    EXPECT_TRUE(g_normalizeFrameAxes);

    ASSERT_NE(g_bezierCurve, nullptr);
    EXPECT_EQ(boundCurveSet(), processCurveSet());
    EXPECT_EQ(g_bezierCurve, &processCurveSet()->bezierCurve);
    EXPECT_EQ(g_bezierCurve->numCtrlPts(), 0);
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
    EXPECT_EQ(g_currentCurve, &document->bezierCurve);
    g_bezierCurve->addCtrlPts_t({0, 0, 0}, {1, 0, 0});
    g_bezierCurve->addCtrlPts_t({10, 0, 0}, {1, 0, 0});
    g_bezierCurve->addCtrlPts_t({20, 5, 0}, {1, 0, 0});
    EXPECT_EQ(processCurveSet()->bezierCurve.numCtrlPts(), 0);

    // Another document bound meanwhile, then this one again: its curves are still there.
    {
        SpaceCurveSet other;
        bindCurveSet(&other);
        EXPECT_EQ(g_bezierCurve->numCtrlPts(), 0);
        bindCurveSet(document.get());
        EXPECT_EQ(g_bezierCurve->numCtrlPts(), 3);
    }
    EXPECT_EQ(g_bezierCurve, &document->bezierCurve);  // an unbound set going changes nothing

    // The document closes while its curve is current.
    releaseCurveSet(document.get());
    document.reset();
    ASSERT_NE(g_currentCurve, nullptr);
    EXPECT_EQ(g_bezierCurve, &processCurveSet()->bezierCurve);
    EXPECT_EQ(g_currentCurve->numCtrlPts(), 0);  // ASan: no use of the closed document's curves
    EXPECT_EQ(g_currentCurve->curveLength(), 0.0f);
    g_bezierCurve->addCtrlPts_t({0, 0, 0}, {1, 0, 0});

    // A set that goes without an explicit release unbinds itself.
    auto second = std::make_unique<SpaceCurveSet>();
    bindCurveSet(second.get());
    second.reset();
    EXPECT_EQ(g_bezierCurve, &processCurveSet()->bezierCurve);
    EXPECT_EQ(g_currentCurve->numCtrlPts(), 1);
    resetCurveGlobals();
}
