#pragma once
// The camera view file ("cmv": translation x, y, z, zoom and the 16 rotation elements, one value
// per line) and the vertex projection file ("vprj": "Vertex Projection", the vertex count, then
// per vertex its window coordinates and its camera-space normal). Both are written and read in
// the classic "C" form.
#include <iosfwd>
#include <string>

#include "mesh3d/MeshPicking.h"

class Enriched_polyhedron;
struct CameraView;

void writeCameraView(std::ostream& out, const CameraView& camera);
// Reads all 20 values first and applies them only then: a file that ends early or holds a value
// that is not a finite number changes nothing. false with `error` ("line N: ...") then.
bool readCameraView(std::istream& in, CameraView& camera, std::string& error);

// The vertex projection of `mesh` under the camera matrices `m`; normals are rotated by the
// camera's rotation R only (n' = R^T n with R as Trackball::getRotation3x3 gives it).
void writeVertexProjection(std::ostream& out, Enriched_polyhedron& mesh, const CameraMatrices& m, const Matrix3x3& R);
