#pragma once
// The small files of the 3D option form: the OpenGL material ("glm": "amb", "diff", "spec" with
// a count and the colour, "shin" 1 and the shininess), the texture coordinates ("txcd":
// "Texcoords", the vertex count, one "u,v" line per vertex) and the picked elements ("po":
// "Vertex", "Face" and "Edge" parts, each a count and the indices). All are written and read in
// the classic "C" form; words may be of any length.
#include <iosfwd>
#include <string>

class Enriched_polyhedron;

struct GlMaterial {
    float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float diffuse[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f;
};

void writeMaterial(std::ostream& out, const GlMaterial& m);
// Items in any order, the last of a kind counts, colours with 3 or 4 components, other words
// skipped with the rest of their line. False with `error` ("Bad item: ambient!", ...) on a bad
// item; `m` is then unchanged.
bool readMaterial(std::istream& in, GlMaterial& m, std::string& error);
// A colour component as the application keeps it: the low eight bits of c x 255 truncated.
unsigned materialByte(float c);

void writeTexcoords(std::ostream& out, Enriched_polyhedron& mesh);
// All or nothing: every vertex gets its pair, or no vertex changes and `error` holds the message
// with its line.
bool readTexcoords(std::istream& in, Enriched_polyhedron& mesh, std::string& error);

void writePickedObjects(std::ostream& out, Enriched_polyhedron& mesh);
// Part by part: a part read before an error stays in force; a part with an index outside the
// mesh's range is refused whole. False with `error` (the message with its line) on an error.
bool readPickedObjects(std::istream& in, Enriched_polyhedron& mesh, std::string& error);
