#pragma once
// The pieces of the shape synthesis: a slice of a cage between two cut lines, an end entry
// standing for a handle at one end of a cage, or a handle itself. A piece holds the parts of the
// shape inside it (its outlines), sorts them into sections (outlines that reach a cut line and so
// continue into the neighbours) and lone regions (outlines wholly inside), and relates the
// sections to the crossings of its cut lines (its cut records).
//
// Ownership: a piece owns every polygon it points to (outlines, cut lines, cloned lone regions);
// a section owns its sub-lines and shares its hole polygons (with the outline it was cut from,
// or, in a copy, with nobody: the copy clones them). Copying a piece or a section therefore
// gives independent polygons: a result that repeats a piece never frees anything twice.
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "polygon/Point.h"
#include "polygon/Polygon.h"

namespace gdi {
class Graphics;
}

// One cut line seen from one piece end: the crossings of the cut with the shape's lines (x, y, 0),
// sorted from the cut's first vertex or reversed on the other side; one frame per point (rows:
// direction, in-plane normal, plane normal); and a list carried along with them by the result
// assembly. Points 2k and 2k+1 bound cross-section k.
struct CPieceCut {
    std::vector<std::array<double, 3>> m_points;
    std::vector<LocalFrame> m_frames;
    std::vector<std::array<double, 3>> m_extra;

    int crossSectionNum() const { return static_cast<int>(m_points.size()) / 2; }
    void clear()
    {
        m_points.clear();
        m_frames.clear();
        m_extra.clear();
    }
    // Adds (dx, dy, 0) to every point.
    void translatePoints(double dx, double dy);
    // Turns rows 0 and 1 of every frame about the z axis by `angle` (radians, from its
    // single-precision sine and cosine); row 2 stays the plane normal (0, 0, 1).
    void rotateFrames(float angle);
    // Row 0 = (a + b) / |a + b|, row 1 = (row0.y, -row0.x, 0), row 2 = (0, 0, 1); a and b are
    // three components each. Opposite directions (a + b = 0) give row 0 = a.
    static LocalFrame frameFromDirections(const double* a, const double* b);
};

// A sub-line end lying on one cut.
struct SubLineEnd {
    int crossing = -1;       // crossing index at this cut (-1: the cut record has no points)
    bool starts = false;     // the sub-line starts at this crossing
    int section = -1;        // section index within the piece
    int subLine = -1;        // index within its table cell
    int otherCut = -1;       // the cut at the sub-line's other end
    int otherCrossing = -1;  // its crossing index there
    CPolygon* line = nullptr;
};

// The cross-sections of one section at one end, ascending.
struct EndGroup {
    int section = -1;
    std::vector<int> crossSections;
};

class CPieceSection {
public:
    CPieceSection() = default;
    // A copy clones the sub-lines and the holes; the outline pointer is shared (not owned).
    CPieceSection(const CPieceSection& other);
    CPieceSection& operator=(const CPieceSection& other);
    CPieceSection(CPieceSection&&) noexcept = default;
    CPieceSection& operator=(CPieceSection&&) noexcept = default;
    ~CPieceSection() = default;

    // Sizes the per-cut and n x n tables for a piece of n ends.
    void init(CPolygon* outline, int cutNum);
    // Cuts one sub-line out of the outline along every run (owned by the section).
    void extractSubLines();
    // Every sub-line clears its local-frame state and prepares the deformation again.
    void reinitDeformation();
    void refreshScreenPoints();
    void translateHoles(double dx, double dy);
    // Bends every sub-line so that its ends meet its crossings on the given cut records (cuts[a]
    // for a sub-line from cut a): the end-point Laplacian (rotation mode 0) or the local-frame
    // deformation with the records' frames (mode 1). deformToJoinCuts: cuts[0] the piece's start
    // side, cuts[1] its end side. A sub-line whose crossing is missing from a record stays.
    void deformToJoinCuts(const CPieceCut* const cuts[2]);
    void deformToHandleCuts(const std::vector<CPieceCut>& cuts);
    void deformToCuts(const std::vector<const CPieceCut*>& cuts);
    // The sub-lines and the holes with the polygons' outline drawing.
    void drawOutlines(gdi::Graphics& g) const;
    // Places every hole in 3D with the polygons' frame placement (frame: six doubles, A then B).
    void holesTo3D(const double frame[6], float ox, float oy, double cx, double cy, double cz);
    // Whether vertex v of the outline is an end of an open outline lying on no cut.
    bool isFreeVertex(int v) const;
    // Every sub-line, in m_cutPairs order.
    std::vector<CPolygon*> orderedSubLines() const;
    // The sub-line that replaced `old` in the last copy, or null.
    CPolygon* copiedLine(const CPolygon* old) const;

    CPolygon* m_outline = nullptr;  // one of the piece's outlines; not owned
    int m_cutNum = 0;
    std::vector<std::vector<int>> m_onCutVertices;
    std::vector<std::vector<std::vector<std::pair<int, int>>>> m_vertexRuns;
    std::vector<std::vector<std::vector<CPolygon*>>> m_subLines;  // owned (m_ownedLines)
    std::vector<std::vector<std::vector<std::pair<int, int>>>> m_subLineCrossings;
    std::vector<std::pair<int, int>> m_cutPairs;
    int m_runNum = 0;
    std::vector<PointF> m_screenPoints;
    std::vector<CPolygon*> m_outlineHoles;  // kept alive by m_holeRefs
    std::vector<std::vector<SubLineEnd>> m_subLineEnds;
    std::vector<std::vector<int>> m_crossSections;

private:
    void copyFrom(const CPieceSection& other);

    std::vector<std::unique_ptr<CPolygon>> m_ownedLines;
    std::vector<PolygonPtr> m_holeRefs;
    std::vector<std::pair<const CPolygon*, CPolygon*>> m_copyMap;  // old -> new of the last copy
};

// How the regions of a piece (its lone regions and holes) follow its sections when they are bent
// to junctions that lie nearer together or further apart than the piece is wide (a chain squeezed
// or stretched to a length): scaled along the unit direction `u` by `k` about `a`, then moved by
// `shift` along `u`, before the piece's own move. None (`any` false) for a piece placed at its
// own width.
struct RegionSqueeze {
    Point2D a, u;
    double k = 1.0, shift = 0.0;
    bool any = false;
};

class CPiece {
public:
    CPiece() = default;
    // A full, independent copy (every field; polygons cloned).
    CPiece(const CPiece& other);
    // The assignment of the synthesis: lone regions cloned, sections copied, drawables rebuilt,
    // per-end maps, end count and cut records copied; reference point, width, outlines, cuts,
    // saved vertices, broken flag and per-end section tables stay as they were.
    CPiece& operator=(const CPiece& other);
    CPiece(CPiece&&) noexcept = default;
    CPiece& operator=(CPiece&&) noexcept = default;
    ~CPiece() = default;

    void copyFrom(const CPiece& other);

    // ---- Construction (the cages and handles hand their polygons over) ----------------------
    void addOutline(std::unique_ptr<CPolygon> outline);
    void addOutlines(std::vector<CPolygon*>& adopted);  // takes ownership, empties the list
    // Appends one end: a copy of the cut (null for the outer end of an end entry).
    void addCut(std::unique_ptr<CPolygon> cut);

    // ---- The analysis passes, in this order -------------------------------------------------
    // An odd number of on-cut vertices of a closed outline raises an error box (a caller that
    // analyses many pieces gathers them in a MessageCollector: one box per operation).
    void categorize();
    void analyzeSections();
    void linkSectionsToCuts();
    void updateBroken();
    void saveDrawableVertices();
    // All five.
    void analyze();

    void rebuildDrawables();
    void restoreDrawables();
    void reinitSectionDeformation();
    void setViewTransform(float scale, float dx, float dy);
    void translate(double dx, double dy);
    // Moves (rotates about m_refPoint) the lone regions and every section's holes.
    void translateRegions(double dx, double dy);
    void rotateRegions(float angle);
    // Scales and moves the lone regions and every section's holes as `s` says.
    void squeezeRegions(const RegionSqueeze& s);
    // Rotates every drawable about m_refPoint.
    void rotateDrawables(float angle);
    // Every section against the two join records (start side, end side) / the handle's cuts /
    // the piece's own cut records.
    void deformSectionsToJoinCuts(const CPieceCut& start, const CPieceCut& end);
    void deformSectionsToHandleCuts(const std::vector<CPieceCut>& cuts);
    void deformSectionsToOwnCuts();
    // x plus the mean difference of the y coordinates of two cut point lists (pairs up to the
    // shorter list; x when either is empty).
    static float meanCutHeightOffset(float x, const CPieceCut& a, const CPieceCut& b);
    bool isBroken() const { return m_broken != 0; }
    // Releases every polygon the piece owns and empties the lists that point to them.
    void releasePolygons();
    void writeOutlines(FILE* f) const;
    // The lone regions, then every section's sub-lines and holes: one record per drawable.
    void writeOutlinesAndSections(FILE* f) const;
    // Every section's sub-lines and holes, then the lone regions, with the polygons' OpenGL
    // drawing of their 3D points (a current OpenGL context is needed).
    void draw3D() const;

    // Whether end a of A can be joined to end b of B (MergeCost.cpp): both ends have a cut line,
    // their records hold the same non-zero number of points, and every pair of cross-sections
    // has a width and passes the thresholds. cost, slide and smooth are written on success
    // (slide only under the unified slice cost with linear rotation).
    static bool computeMergeCost(CPiece& A, int a, CPiece& B, int b, float& cost, float& slide, float& smooth);

    // ---- Fields ------------------------------------------------------------------------------
    double m_refPoint[2] = {0.0, 0.0};
    float m_width = 0.0f;
    int m_cutNum = 0;
    std::vector<CPolygon*> m_outlines;     // owned
    std::vector<CPolygon*> m_loneRegions;  // outlines, or owned clones after an assignment
    std::vector<CPieceSection> m_sections;
    std::vector<CPolygon*> m_drawables;
    std::vector<CPolygon*> m_cuts;  // owned; null for the outer end of an end entry
    std::vector<CPieceCut> m_cutRecords;
    std::vector<std::vector<Point2D>> m_savedVertices;
    std::vector<std::multimap<int, SubLineEnd>> m_endMaps;
    unsigned char m_broken = 0;
    std::vector<std::vector<int>> m_crossSectionOwner;
    std::vector<std::vector<EndGroup>> m_endGroups;
    std::vector<std::set<int>> m_endSections;
    std::vector<std::vector<std::vector<int>>> m_otherEndCrossSections;

private:
    CPolygon* own(std::unique_ptr<CPolygon> p);
    void remapEndMaps();

    std::vector<std::unique_ptr<CPolygon>> m_owned;
};

// Keeps every vertex of the open line and adds vertices along its edges so that no edge is
// longer than the line's length divided by its edge count ("resample" of the section sub-lines).
void resampleKeepingVertices(CPolygon& line);

// Rescales the values in place to [0, 1]; unchanged when their range is not above 1e-10.
void normalizeRange(std::vector<float>& v);

// The squeeze of the regions of cage piece `p` placed by `d` with its sections bent to the join
// records `start` and `end`: its own start and end cuts, moved by d, go to where the records lie
// along the line from one to the other.
RegionSqueeze squeezeOfPiece(const CPiece& p, const CPieceCut& start, const CPieceCut& end, const Point2D& d);
// The same for handle `h` of one cut, placed by `d` with its sections bent to `cuts`: its node
// moves by d, its cut goes to where the handle's record lies.
RegionSqueeze squeezeOfHandle(const CPiece& h, const Point2D& node, const std::vector<CPieceCut>& cuts,
                              const Point2D& d);

// Rotates every polygon about (cx, cy) by `angle` (radians).
void rotatePolygons(const std::vector<CPolygon*>& polygons, float angle, float cx, float cy);
// Rotates every point's (x, y) about (cx, cy) by `angle` and sets its z.
void rotateAboutCentre(std::vector<std::array<double, 3>>& points, double cx, double cy, double z, float angle);
