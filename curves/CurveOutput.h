#pragma once
// The geometry steps of the curve dialog's "output", "resume_output" and "save plane curve as
// sply ": the target circle of a closed curve, the pieces handed to the triangulation, the
// temporary polygon file of the overlap avoidance, and the slab mesh that becomes the curve mesh.
//
// Temporary files: every run of the program keeps its own folder (curveOutputFolder(), made under
// the system's temporary folder on first use and removed at exit) holding the slab mesh
// "temp.obj" and the editable pieces "planar_straight_temp_sply.sply". The console names the
// pieces file when "output" stops there, so that the user can edit it before "resume_output".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "curves/CurveFold.h"

class CPolygon;
class spaceCurve_Base;
class Enriched_polyhedron;
class param3DCurve;

// The run's folder for the temporary files (created on first use; empty when it cannot be made).
std::string curveOutputFolder();
// Tests: use `folder` (which must exist) instead of a folder of the run's own.
void setCurveOutputFolder(const std::string& folder);
// The two temporary files in that folder.
std::string curveOutputPiecesPath();
std::string curveOutputMeshPath();

// The closed target of a ring along a closed curve of length L: 1000 vertices on the circle of
// radius L/(2 pi), starting at (0, -r) and running counter-clockwise.
std::unique_ptr<CPolygon> ringTargetCircle(float curveLength);

// The pieces of the result regions (not owned by the caller): the first closed counter-clockwise
// region (an outline; the first closed region when there is none), then every further
// counter-clockwise one; every clockwise region becomes a hole of the first piece. A ring along a
// closed curve may trace its inner boundary first: it is a hole of the outline around it, not a
// piece. Open strokes and closed regions of fewer than three vertices are left out.
// The pieces are copies, so the regions keep their own polygons. Empty for no region.
std::vector<std::unique_ptr<CPolygon>> collectOutputPieces(const std::vector<CPolygon*>& regions);

// The first fault of the output pieces as regions, in the words of firstShapeDefect (empty when
// there is none). Every clockwise ring of the result is given to the first piece: each hole is
// checked as a hole of the smallest piece around it, where the triangulation cuts it out. With
// `along`, the layout the slab of the pieces takes along the curve, the place of the fault is
// named along the curve ("hole 4 of line 1 crosses its outline at 120.5 units from the curve's
// start") instead of by its coordinates in the flat pieces.
std::string outputPiecesDefect(const std::vector<std::unique_ptr<CPolygon>>& pieces,
                               const SlabLayout* along = nullptr);
// The layout the slab of `pieces` takes along `curve` (a ring along a closed curve, a strip with
// origin (x0, y0) along an open one), as the bender lays it.
SlabLayout outputPiecesLayout(spaceCurve_Base& curve, const std::vector<std::unique_ptr<CPolygon>>& pieces, double x0,
                              double y0);

// Where the slab of `pieces` would cover part of the surface twice once bent along `curve` as the
// bender bends it (a ring along a closed curve, a strip with origin (x0, y0) along an open one):
// the slab buildSlabMesh makes of them with the same settings, judged by findBentSlabFold; none
// when it would not, or when the pieces cannot be triangulated.
std::optional<CurveFold> outputPiecesFold(spaceCurve_Base& curve, const std::vector<std::unique_ptr<CPolygon>>& pieces,
                                          double x0, double y0, double maxArea, bool constrained, float thickness);

// The temporary polygon file: "# PLY -- polygons file", a comment line, an empty line, the count,
// then per polygon an empty line and its record. False when it cannot be written or read (the
// reader shows what is wrong; `pieces` is left empty).
bool writeOutputPiecesFile(const std::string& path, const std::vector<std::unique_ptr<CPolygon>>& pieces);
bool readOutputPiecesFile(const std::string& path, std::vector<std::unique_ptr<CPolygon>>& pieces);

// Triangulates the pieces (maximum area, constrained switch), writes them as a slab of the given
// thickness to `objPath` and loads that file (no normalisation, factor 1, vertex buffers). The
// new mesh is returned (owned by the caller); null when any step failed (reported by that step).
std::unique_ptr<Enriched_polyhedron> buildSlabMesh(const std::vector<std::unique_ptr<CPolygon>>& pieces, double maxArea,
                                                   bool constrained, float thickness, const std::string& objPath);

// Writes the curve on a surface, laid flat in its frame at arc length 0.0001 and shifted so that
// its box starts at (100, 100), as a polygon file with one open polygon. False when the curve has
// no samples or the file cannot be written.
bool savePlaneCurveSply(param3DCurve& curve, const std::string& path);
