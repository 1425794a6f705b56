#pragma once
// CCurveBender: lays a mesh along a curve. The bent positions are computed from the mesh's saved
// vertex positions (Enriched_polyhedron::saveOriginalPoints, taken once per mesh at the first
// attach), so bending again replaces the previous bend instead of bending the bent mesh.
//
//  - bendAlongSpaceCurve: a flat slab (x along the strip, y across it, z its thickness) follows
//    the bender's space curve; a closed curve takes a ring (centred on the z axis) instead, its
//    angle from +y toward +x becoming the arc length.
//  - bendAlongPlaneCurve: any model is bent along a 2D polyline (the "ruled Surface" command).
//
// The bender owns neither the mesh nor the curve; the 3D document owns the bender and tells it
// when a mesh goes away (releaseMesh).
#include <optional>
#include <string>
#include <vector>

#include "curves/BentSlab.h"
#include "curves/CurveFold.h"

class CPolygon;
class Enriched_polyhedron;
class spaceCurve_Base;

class CCurveBender {
public:
    CCurveBender() = default;

    // Stores the mesh, the curve and the strip origin and saves the mesh's positions (once per
    // mesh). A null mesh detaches.
    void attach(Enriched_polyhedron* mesh, spaceCurve_Base* curve, double x0, double y0);
    void attachMesh(Enriched_polyhedron* mesh);
    // Forgets `mesh` when it is the attached one (the mesh is about to be deleted).
    void releaseMesh(const Enriched_polyhedron* mesh);

    // Nothing without a mesh with saved points or without a curve. The console receives the
    // strip's length and the curve's for an open curve. Bent walls that cover part of the surface
    // twice (findBentSlabFold: a turn tighter than the slab reaches into it, or walls of stretches
    // far apart along the curve that meet) are said in a warning box, once: bending again while they still fold says
    // nothing more, until they have stopped folding or a mesh is attached again. Without `tellFold` the fold is only
    // kept (lastFold) for a mesh out of sight.
    void bendAlongSpaceCurve(bool tellFold = true);
    // Nothing for a null or empty polygon or without a mesh.
    void bendAlongPlaneCurve(CPolygon* curve);

    Enriched_polyhedron* mesh() const { return m_mesh; }
    spaceCurve_Base* curve() const { return m_curve; }
    // The strip's compression factor of the last open-curve bend (arc length per unit of x).
    double lastStripFactor() const { return m_lastFactor; }
    // The fold of the last bend along the space curve (none when the walls do not fold).
    const std::optional<CurveFold>& lastFold() const { return m_lastFold; }

    std::string m_name;

private:
    void finishMesh();
    void reportFold(const SlabLayout& layout, const std::vector<Point3D>& bent, bool tell);

    Enriched_polyhedron* m_mesh = nullptr;
    spaceCurve_Base* m_curve = nullptr;
    double m_x0 = 0.0, m_y0 = 0.0;
    int m_vertexCount = 0;
    double m_lastFactor = 0.0;
    // The attached mesh as it lies flat, taken at its first bend.
    FlatSlab m_slab;
    const Enriched_polyhedron* m_slabMesh = nullptr;
    bool m_foldShown = false;
    std::optional<CurveFold> m_lastFold;
};
