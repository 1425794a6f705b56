/*
 * Keeps the curve globals pointing into whichever SpaceCurveSet is bound. publish copies the bound
 * set's curve addresses, current choice and real-mesh flag into the globals, and keepChoice copies
 * the globals' choice back into the old set before another is bound. A static process set, built
 * on first use, stands in whenever no document set is bound, and a namespace-scope initializer
 * publishes it at load. Releasing the bound set falls back to the process set. The process set
 * itself is the exception: when it is released at exit, the pointers are cleared instead.
 */
#include "curves/CurveGlobals.h"

namespace {

// Recorded by processSet so releaseCurveSet can tell the process set, destroyed at exit, from a
// document's set.
SpaceCurveSet* g_processSetAddress = nullptr;

// The set bound while no document has bound its own; lives for the process.
SpaceCurveSet& processSet()
{
    static SpaceCurveSet set;
    g_processSetAddress = &set;
    return set;
}

// Null only once releaseCurveSet has cleared it for the process set at exit; boundCurveSet then
// binds the process set again.
SpaceCurveSet* g_boundSet = nullptr;

// Writes the bound set's curves into the globals.
void publish(SpaceCurveSet* set)
{
    g_boundSet = set;
    g_bezierCurve = &set->bezierCurve;
    g_paramCurve = &set->paramCurve;
    // Only addresses and flags are copied: the curves stay in the set, and the globals point at
    // them.
    g_currentCurve = set->currentCurve;
    g_isParamCurve = set->isParamCurve;
    g_realMesh = set->realMesh;
}

// Brings the choice made through the globals back into the bound set.
void keepChoice()
{
    if (!g_boundSet)
        return;
    g_boundSet->realMesh = g_realMesh;
    // A current curve that belongs to no part of the bound set, including null, is not written
    // back, so the set keeps its last valid choice.
    if (g_currentCurve == &g_boundSet->bezierCurve || g_currentCurve == &g_boundSet->paramCurve) {
        g_boundSet->currentCurve = g_currentCurve;
        g_boundSet->isParamCurve = g_currentCurve == &g_boundSet->paramCurve;
    }
}

}  // namespace

Bezier3DSpline* g_bezierCurve = nullptr;
param3DCurve* g_paramCurve = nullptr;
spaceCurve_Base* g_currentCurve = nullptr;
bool g_isParamCurve = true;

float g_wallThickness = 20.0f;
bool g_doubleSide = false;
bool g_curveSynthing = false;
bool g_overlapAvoidance = false;
bool g_realMesh = false;
float g_curveMeshOffsetFactor = 0.0f;
float g_curveMeshOffsetUnits = -6.0f;
float g_framesToShow = 100.0f;
bool g_normalizeFrameAxes = true;

SpaceCurveSet::SpaceCurveSet() : currentCurve(&paramCurve), isParamCurve(true) {}

SpaceCurveSet::~SpaceCurveSet()
{
    releaseCurveSet(this);
}

SpaceCurveSet* processCurveSet()
{
    return &processSet();
}

SpaceCurveSet* boundCurveSet()
{
    if (!g_boundSet)
        publish(&processSet());
    return g_boundSet;
}

void bindCurveSet(SpaceCurveSet* set)
{
    // Has to come before publish, which overwrites the globals with the new set's values and would
    // lose the old set's choice.
    keepChoice();
    publish(set ? set : &processSet());
}

void releaseCurveSet(SpaceCurveSet* set)
{
    // Releasing a set that is not bound changes nothing, since the globals do not point into it.
    if (!set || g_boundSet != set)
        return;
    if (set == g_processSetAddress) {
        // The process's own set goes at exit: nothing is left to point at.
        g_processSetAddress = nullptr;
        g_boundSet = nullptr;
        g_bezierCurve = nullptr;
        g_paramCurve = nullptr;
        g_currentCurve = nullptr;
        return;
    }
    publish(&processSet());
}

void selectCurrentCurve(spaceCurve_Base* curve)
{
    SpaceCurveSet* set = boundCurveSet();
    // Accepting only this set's two curves keeps g_currentCurve pointing into the bound set.
    if (curve != &set->bezierCurve && curve != &set->paramCurve)
        return;
    set->currentCurve = curve;
    set->isParamCurve = curve == &set->paramCurve;
    g_currentCurve = curve;
    g_isParamCurve = set->isParamCurve;
}

void releaseMeshFromCurves(const Enriched_polyhedron* mesh)
{
    processCurveSet()->paramCurve.releaseMesh(mesh);
    boundCurveSet()->paramCurve.releaseMesh(mesh);
}

void resetCurveGlobals()
{
    g_wallThickness = 20.0f;
    g_doubleSide = false;
    g_curveSynthing = false;
    g_overlapAvoidance = false;
    g_realMesh = false;
    g_curveMeshOffsetFactor = 0.0f;
    g_curveMeshOffsetUnits = -6.0f;
    g_framesToShow = 100.0f;
    g_normalizeFrameAxes = true;
    SpaceCurveSet* set = processCurveSet();
    set->bezierCurve.clear();
    set->paramCurve.detachSurface();
    // Each of the two curves gets the same display and shape defaults.
    for (spaceCurve_Base* c : {static_cast<spaceCurve_Base*>(&set->bezierCurve), static_cast<spaceCurve_Base*>(&set->paramCurve)}) {
        c->m_showCtrlPts = 1;
        c->m_showCurve = 0;
        c->m_showLocalFrame = 1;
        c->m_c2Continuity = 0;
        c->m_closed = 0;
    }
    set->currentCurve = &set->paramCurve;
    set->isParamCurve = true;
    set->realMesh = false;
    // Publishing without keepChoice drops the choice held by whatever set was bound before.
    publish(set);
}

namespace {
// The globals point into the process's own set from the start.
const bool g_published = (publish(&processSet()), true);
}  // namespace
