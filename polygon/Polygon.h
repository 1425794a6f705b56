#pragma once
// CPolygon: the one 2D shape type of the workbench. A closed polygon or an open polyline of
// Point2D vertices in world coordinates (y up), optionally with holes (each a closed CPolygon),
// carrying its drawing style, its screen image under the 2D view's transform, a bounding box
// with nine handles, cached measures, an exact copy for the exact region operations and the
// state of the two line deformations.
//
// How the class is spread over files (each file holds one group of methods; whoever adds a
// group adds its declarations in the matching section below and its own .cpp file):
//   Polygon.cpp           construction, destruction, style, vertex access, screen transform,
//                         bounding box, handles, anchor and handle-drag factors
//   PolygonRecord.cpp     the polygon record text format and the one-polygon file
//                         (PolygonText.h holds the line reader the record reader works with)
//   PolygonClone.cpp      clone, splitAtVertex, subLine
//   PolygonMeasure.cpp    vertex normal, turning, spline curvature; update and the cached
//                         measures (lengths, normals, tangents, end directions, local frames,
//                         sampling, turning sums, extreme and nearest vertices)
//   PolygonPick.cpp       hitVertex, hitEdge, contains
//   PolygonTransform.cpp  view transform, handle hit test, affine transforms and mirrors
//   PolygonEdit.cpp       vertex editing, backup/restore, start vertex, joinAtNearestEnds
//   Polygon3D.cpp         the 3D point list (draw3DGL in Polygon3DGL.cpp)
//   PolygonPath.cpp       the screen outline path (plain figures the drawing layer paints)
//   ExactPolygon.h/.cpp   the exact copy m_plg (the only place the CGAL headers enter)
//   PolygonDraw.cpp       drawing and overlays;   PolygonOffset.cpp  offset twins and band
//   PolygonFit.cpp        dividing and fitting;   PolygonPca.cpp     the PCA box
//   PolygonResample.cpp   resampling, linear fit, short-segment merging
//   PolygonChecks.cpp     fold-over, twin crossings, vertices on a line, raster mask,
//                         triangulation of one polygon
//   PolygonExact.cpp, PolygonSlice.cpp, PolygonSliceList.cpp, PolygonBoolean.cpp,
//   ExactBooleans.cpp     exact orientation, crossings, slicing and Booleans
//   PolygonDeform.cpp     the end-point Laplacian and local-frame deformations
//
// Ownership: a polygon owns its vertex objects (m_pts), its offset twins and its PCA-box
// polygon. Holes are shared: other objects (regions of the shape synthesis) keep handles to
// them, so m_holes holds shared pointers; the destructor empties each hole (clear) and drops
// its handle. Pens and brushes are shared between polygons after copyStyle (a setter on one
// polygon changes the drawing of every polygon that shares the object); they are plain values
// behind shared pointers (PolygonStyle.h).
//
// Failures are reported, never thrown: no exception leaves a public method.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "polygon/Point.h"
#include "polygon/PolygonStyle.h"

class CPolygon;
class PolygonTextReader;
namespace gdi {
class Graphics;
}
class SparseLeastSquares;  // numerics: factorised sparse least-squares system
class SparseSolver;        // numerics: factorised square sparse system

// The exact polygon with holes (defined in ExactPolygon.h, included only by CGAL code).
struct ExactPolygon;
struct ExactPolygonDeleter {
    void operator()(ExactPolygon* p) const;
};
using ExactPolygonPtr = std::unique_ptr<ExactPolygon, ExactPolygonDeleter>;
// Reverses the outer boundary and every hole boundary in place (the first point stays first).
void reverseExactPolygon(ExactPolygon& p);

using PolygonPtr = std::shared_ptr<CPolygon>;

// One crossing of a polygon edge with a line or segment: the index of the edge's first vertex
// within its ring, and the crossing point.
struct EdgeIntersection {
    int edge = 0;
    double x = 0.0;
    double y = 0.0;
};

// A local frame: 3 x 3 doubles stored by rows; the rows are the frame's axes in world coordinates.
using LocalFrame = std::array<double, 9>;

// One figure of the screen outline path: screen points, closed or open.
struct PathFigure {
    std::vector<PointF> points;
    bool closed = false;
};
// The screen outline of a polygon with its holes appended, filled with the alternate
// (odd-even) rule so that holes stay empty.
struct PolygonPath {
    std::vector<PathFigure> figures;
};

// An integer screen point (the offset band region is a polygon of them).
struct PointI {
    int x = 0;
    int y = 0;
};

class CPolygon {
public:
    // ---- Construction, style, vertex access, transform, handles (Polygon.cpp) ----------------
    CPolygon();
    // A work polygon of n vertices at (0, 0) (numeric helper; never drawn).
    explicit CPolygon(int n);
    virtual ~CPolygon();
    CPolygon(const CPolygon&) = delete;  // use clone()
    CPolygon& operator=(const CPolygon&) = delete;

    // Copies the style unit (pen width, colours, fill and texture flags, the shared pens and
    // brushes, the dash style) and passes it on to the holes. The id (m_id) is NOT copied: it
    // is the polygon's index in its line set; a caller that wants the source's id copies m_id.
    void copyStyle(const CPolygon& source);
    void setLineColor(std::uint32_t argb);
    void setLineColor(int red, int green, int blue, int alpha);
    void setLineColor(ColorRef rgb);  // alpha 255
    void setFillColor(std::uint32_t argb);
    void setFillColor(int red, int green, int blue, int alpha);
    void setFillColor(ColorRef rgb, int alpha);
    void setDashStyle(int style);
    void setLineWidth(float width);
    std::uint32_t lineColor() const { return m_lineColor; }
    std::uint32_t vertexColor() const { return m_vertexColor; }
    std::uint32_t fillColor() const { return m_fillColor; }

    int getVertexNum() const { return static_cast<int>(m_pts.size()); }
    int getVertexNumWithHoles() const;
    // Null for an empty polygon and, on an open one, outside 0..n-1; cyclic otherwise.
    Point2D* getVertex(int i) const;
    // Cyclic index, no range check (n must be positive).
    Point2D* vertexAt(int i) const;
    Point2D* firstVertex() const { return getVertex(0); }
    Point2D* lastVertex() const { return getVertex(getVertexNum() - 1); }
    bool& closed() { return m_closed; }
    bool closed() const { return m_closed; }
    void setClosed() { m_closed = true; }
    void setOpen() { m_closed = false; }
    std::vector<Point2D*>& vertices() { return m_pts; }
    const std::vector<Point2D*>& vertices() const { return m_pts; }
    // i reduced into 0..n-1 by whole turns (n > 0).
    int cyclicIndex(int i) const;

    // screen = world * m_scale + offset (y not flipped)
    PointF worldToScreen(double x, double y) const;
    PointF worldToScreen(const Point2D& p) const { return worldToScreen(p.x, p.y); }
    PointF worldToScreen(int x, int y) const { return worldToScreen(static_cast<double>(x), static_cast<double>(y)); }
    void screenToWorld(double sx, double sy, double& x, double& y) const;
    void screenToWorldInt(int sx, int sy, double& x, double& y) const;

    void computeBoundingBox();
    Point2D getHandle(int k) const;
    void setAnchor(const Point2D& p);
    void moveAnchor(const Point2D& v);
    void setAnchorToCenter();
    void setAnchorToHandle(int k);
    void setAnchorToVertex(int i);
    void setAnchorToFirstVertex();
    double rotationAngle(double ax, double ay, double bx, double by) const;
    double scaleFactorX(double oldX, double newX) const;
    double scaleFactorY(double oldY, double newY) const;
    double shearScaleX(double oldX, double oldY, double newX, double newY) const;
    double shearScaleY(double oldX, double oldY, double newX, double newY) const;

    // ---- Record text format (PolygonRecord.cpp) ---------------------------------------------
    // Writes this polygon's record and then its holes' records, in the classic locale. A
    // polygon that isWritable() refuses is not written at all: a warning box, the stream's
    // failbit set and false (the reader refuses "nan" and "inf", so it would make a file that
    // does not load). The file writers check every polygon before they replace a file.
    bool writeText(std::ostream& out) const;
    // Every coordinate of the polygon and of its holes, and its pen width, is finite.
    bool isWritable() const;
    std::string recordText() const;
    // The same record with `moreHoles` written after the polygon's own holes and counted with
    // them in its header.
    std::string recordText(const std::vector<const CPolygon*>& moreHoles) const;
    // Reads one record (holes included) and appends it to this polygon. On failure the polygon
    // is left as it was and the reader holds the reason and the line (reader.report()).
    bool readText(PolygonTextReader& reader);
    bool writePlyPolygonsFile(const std::string& path) const;
    bool readPlyPolygonsFile(const std::string& path);
    // The same from the file's text in memory; `name` stands for the file in messages.
    bool readPlyPolygonsText(const std::string& text, const std::string& name);

    // ---- Cloning, splitting, sub-lines (PolygonClone.cpp) -----------------------------------
    std::unique_ptr<CPolygon> clone(bool verticesOnly) const;
    std::unique_ptr<CPolygon> splitAtVertex(int k);
    std::unique_ptr<CPolygon> subLine(int a, int b) const;
    std::unique_ptr<CPolygon> subLineAt(int a, int b) const { return subLine(a, b); }

    // ---- Local measures and cached measures (PolygonMeasure.cpp) ----------------------------
    bool vertexNormal(int i, Point2D& normal) const;
    double turningAngle(int i) const;
    // Natural cubic spline y(x) through the vertices: b, d get n-1 entries, c gets n.
    bool naturalCubicSpline(std::vector<double>& b, std::vector<double>& c, std::vector<double>& d) const;
    double curvatureAt(int i, int w) const;

    void update(bool anchorToCenter);
    Point2D centerPoint();
    void updateScreenPoints();
    void updateBoundingBox();
    void reverse();
    void edgeLengths(std::vector<float>& out) const;
    void squaredEdgeLengths(std::vector<float>& out) const;
    // Total length, cached in m_length and m_edgeLengths. The closing edge of a closed polygon
    // counts (a closed unit square has length 4). chainLength is the open chain's length
    // whatever the closed flag (the closed unit square: 3), without touching the cache.
    float length();
    double chainLength() const;
    void minMaxEdgeLength(float* longest, float* shortest);
    void computeNormals(std::vector<Point2D>& out) const;
    void computeNormals() { computeNormals(m_normals); }
    void computeTangents(std::vector<Point2D>& out) const;
    void computeTangents() { computeTangents(m_tangents); }
    Point2D startDirection() const;
    void computeEndDirections();
    void initLocalFrames();
    Point2D pointAtFraction(float t, Point2D& normal) const;
    void pointsAndNormalsAtLengths(const std::vector<float>& lengths, std::vector<Point2D>& points,
                                   std::vector<Point2D>& normals) const;
    float totalTurning() const;
    float turningDeviation(bool useAbsolute) const;
    float closedness();
    void extremeVertices(int& iMin, int& iMax) const;
    int nearestVertexDistance(const Point2D& p, float& distance) const;

    // ---- Picking on screen (PolygonPick.cpp) ------------------------------------------------
    int hitVertex(double x, double y) const;
    int hitEdge(double& t, double x, double y) const;
    bool contains(double x, double y) const;

    // ---- View transform and affine transforms (PolygonTransform.cpp) ------------------------
    void setViewTransform(float scale, float offsetX, float offsetY);
    int hitHandle(double sx, double sy) const;
    void translate(double dx, double dy);
    void translateXY(double dx, double dy) { translate(dx, dy); }
    void shearX(double k, double c);
    void shearY(double k, double c);
    void rotate(double theta, double cx, double cy);
    void scaleX(double k, double c);
    void scaleY(double k, double c);
    void scale(double kx, double ky, double cx, double cy);
    void mirrorY(double c);
    void mirrorX(double c);
    void rotateAboutAnchor(double theta);
    void scaleXAboutAnchor(double k);
    void scaleYAboutAnchor(double k);
    void scaleAboutAnchor(double kx, double ky);
    void shearXAboutAnchor(double k);
    void shearYAboutAnchor(double k);
    void mirrorYAboutAnchor();
    void mirrorXAboutAnchor();
    void shearXByDrag(double x0, double y0, double x1, double y1);
    void shearYByDrag(double x0, double y0, double x1, double y1);
    void scaleByDrag(double x0, double y0, double x1, double y1);
    void scaleIsotropicByDrag(double x0, double y0, double x1, double y1);
    void scaleXByDrag(double x0, double x1);
    void scaleYByDrag(double y0, double y1);
    void rotateByDrag(double x0, double y0, double x1, double y1);

    // ---- Vertex editing (PolygonEdit.cpp) ---------------------------------------------------
    void clear();
    // setVertices and setVertexCopies:
    //  - setVertices: the polygon ADOPTS the vertex objects (no copy; the caller must not delete
    //    them). Only fresh objects may be passed, never another polygon's m_pts.
    //  - setVertexCopies: the vertices are replaced by COPIES of the points (what a caller holding a
    //    point list, or wanting another polygon's vertices, needs).
    // Both end with one update(true).
    void setVertices(const std::vector<Point2D*>& pts);
    void setVertexCopies(const std::vector<Point2D>& pts);
    void assign(const CPolygon& other);
    // Appends copies of the points in order, then updates once (addVertex updates after each
    // point: quadratic when a long chain is built point by point). Use this wherever a polygon
    // is built from many points.
    void addVertices(const std::vector<Point2D>& pts);
    void addVertices(const Point2D* pts, size_t count);
    void addVertex(double x, double y);
    void addVertex(int x, int y) { addVertex(static_cast<double>(x), static_cast<double>(y)); }
    void appendVertexObject(Point2D* p);
    void addVertexScreen(int sx, int sy);
    void addVertexAtScreenPoint(double sx, double sy);
    void insertVertex(int i, Point2D* p);
    void moveVertexScreen(int i, double sx, double sy);
    void moveVertexScreenInt(int i, int sx, int sy) { moveVertexScreen(i, sx, sy); }
    void eraseVertex(int i);
    void eraseLastVertex() { eraseVertex(getVertexNum() - 1); }
    void subdivideEdge(int i, int k);
    void subdivideAllEdges(int k);
    void setStartVertex(int a);
    void backupVertices();
    void restoreVertices();
    int nearestVertex(double x, double y) const;

    // ---- The 3D point list (Polygon3D.cpp) --------------------------------------------------
    // frame: six doubles, A then B; (x, y) relative to (ox, oy) maps to (y - oy) A + (x - ox) B.
    void to3DPoints(double dx, double dy, double z);
    void to3DFramePoints(const double frame[6], float ox, float oy);
    void to3DFramePointsOffset(const double frame[6], float ox, float oy, double cx, double cy, double cz);
    void push3DPoint(const Point3D& p) { m_pts3D.push_back(p); }
    void pop3DPoint();
    void reverse3DPoints();
    void draw3DGL() const;  // Polygon3DGL.cpp

    // ---- Screen path (PolygonPath.cpp) ------------------------------------------------------
    void updatePath();
    const PolygonPath& path() const { return m_path; }

    // ---- Exact copy, orientation, point tests (PolygonExact.cpp) -----------------------------
    // Brings m_plg up to date with the vertices and the holes' outer boundaries (no-op when
    // m_plgValid). Vertices with a non-finite coordinate are left out of the copy.
    void buildExactPolygon();
    // Orientation of the outer boundary (collinear and degenerate count as counterclockwise);
    // warns about the first hole whose orientation does not oppose it.
    bool isCounterClockwise();
    void makeCounterClockwise();
    void makeClockwise();
    // Drops this polygon's handles on its holes, rebuilds the path and leaves an exact copy
    // without holes. The hole objects live on while another owner (a region) holds a handle;
    // a hole nobody else holds is freed here. So never hand a hole's raw pointer (h.get()) to an
    // owner such as CMultiPolygon::addLine and then clear the holes: use takeHoles.
    void clearHoles();
    // The safe hand-over of the holes (the "Edit holes" command): returns each hole as a new
    // polygon owned by the caller (a deep copy with its style, marked as an outer line:
    // m_solid = true), in hole order, then clearHoles. Typical use:
    //     for (auto& h : line->takeHoles()) lines.addLine(h.release(), true);
    std::vector<std::unique_ptr<CPolygon>> takeHoles();
    // Every vertex of `other` strictly inside this polygon's outer boundary (holes ignored).
    bool containsPolygon(const CPolygon& other);
    // A point strictly inside the outer boundary and not strictly inside the outer boundary of
    // any listed polygon (null entries are skipped).
    Point2D randomInteriorPoint(std::vector<CPolygon*> others);
    // A new closed polygon with holes from an exact region, styled and placed like styleSource;
    // the exact region becomes its current exact copy.
    static std::unique_ptr<CPolygon> polygonFromExact(const ExactPolygon& region, const CPolygon& styleSource);

    // ---- Edge crossings and slicing of lines (PolygonSlice.cpp) -----------------------------
    // Crossings of the edges (outer ring, then every hole ring) with the line or segment P-Q.
    // A crossing through a vertex is counted once, on the edge that ends there, and only when
    // the ring passes from one side to the other there. P = Q finds nothing.
    void intersectWithLine(double x0, double y0, double x1, double y1, std::vector<EdgeIntersection>& out) const;
    void intersectWithLine(const Point2D* p, const Point2D* q, std::vector<EdgeIntersection>& out) const;
    void intersectWithSegment(double x0, double y0, double x1, double y1, std::vector<EdgeIntersection>& out) const;
    void intersectWithSegment(const Point2D* p, const Point2D* q, std::vector<EdgeIntersection>& out) const;
    // Cut the line by the line P-Q into new open pieces (owned by the caller): `first` gets the
    // pieces on the non-positive side, `second` those on the positive side (left of P->Q).
    // The outer ring is cut; a line the cut misses goes whole (holes included) to one list. The
    // holes of a closed line that is cut are kept: a hole the cut misses becomes a hole (a copy)
    // of the piece whose region (the piece closed along the cut) holds it; a hole the cut
    // crosses is cut too, its pieces go to the lists as lines of their own, with a warning.
    void sliceClosedLine(double x0, double y0, double x1, double y1, std::vector<CPolygon*>& first,
                         std::vector<CPolygon*>& second) const;
    void sliceClosedLine(const CPolygon* cutter, std::vector<CPolygon*>& first, std::vector<CPolygon*>& second) const;
    void sliceOpenLine(double x0, double y0, double x1, double y1, std::vector<CPolygon*>& first,
                       std::vector<CPolygon*>& second) const;
    void sliceOpenLine(const CPolygon* cutter, std::vector<CPolygon*>& first, std::vector<CPolygon*>& second) const;
    void sliceLine(const CPolygon* cutter, std::vector<CPolygon*>& first, std::vector<CPolygon*>& second) const;
    void sliceLine(double x0, double y0, double x1, double y1, std::vector<CPolygon*>& first,
                   std::vector<CPolygon*>& second) const;
    // Clipping a line by a convex region is the free function clipLineByConvexRegion below.

    // ---- Region intersection, difference and slicing (PolygonBoolean.cpp, PolygonSliceList.cpp)
    // this = p. Exact p n q into `inter` and p - q into `diff` (new polygons owned by the
    // caller). Both lists are emptied first (pointers only; what they held is not deleted), so
    // refused input (open, degenerate, self-crossing, badly oriented holes), which gets a
    // warning box, leaves both lists empty and the caller frees nothing it did not receive.
    void intersectRegion(CPolygon* q, std::vector<CPolygon*>& inter, std::vector<CPolygon*>& diff);
    // Region cut by the line P-Q: the part on the positive side goes to `second`, the rest to
    // `first`. P = Q puts the whole region into `first`. Both lists are emptied first, as by
    // intersectRegion (a refused cut leaves them empty); sliceRegion refuses a slice line that
    // has not exactly 2 points before that, leaving the lists as they were.
    void sliceRegionByLine(double x0, double y0, double x1, double y1, std::vector<CPolygon*>& first,
                           std::vector<CPolygon*>& second);
    void sliceRegion(const CPolygon* sliceLn, std::vector<CPolygon*>& first, std::vector<CPolygon*>& second);
    // results[t] (t < n): on the positive side of line t and on the other side of lines 0..t-1;
    // results[n]: on the other side of every line. No lines: one list with a copy of the shape.
    void sliceByLines(const std::vector<CPolygon*>& lines, std::vector<std::vector<CPolygon*>>& results,
                      bool regionMode);
    // The parts of (a copy of) the shape on the positive side of every line.
    void sliceRegionByLines(const std::vector<CPolygon*>& lines, std::vector<CPolygon*>& result, bool regionMode);

    // ---- Line deformations (PolygonDeform.cpp) ----------------------------------------------
    void EndPointLaplacian_init();
    void EndPointLaplacian_Deform(Point2D start, Point2D end);
    void deformEndPoints(const Point2D* start, const Point2D* end);
    // Frames: row-major 3 x 3 (LocalFrame::data()); positions x, y, z.
    void LocalFrameDeform_init();
    void LocalFrameDeform_build();
    void LocalFrameDeform_Deform(const double* startFrame, const double* endFrame, double sx, double sy, double sz,
                                 double ex, double ey, double ez);

    // ---- Tessellation for OpenGL (Tessellation.cpp) ------------------------------------------
    // Begins a tessellation: a display list (when an OpenGL context is current) and a GLU
    // tessellator with the callbacks and the winding rule g_tessWindingRule. False when no
    // tessellator could be made (reported); nothing is left open then.
    static bool tesslate_gl();

    // ---- Drawing, offsets, fitting, PCA box, resampling, deformations: added by their files --

    // ---- Drawing (PolygonDraw.cpp) ----------------------------------------------------------
    // All positions are screen positions (m_screenPts, m_screenHandles, worldToScreen).
    void fillPath(gdi::Graphics& g) const;
    // Loads an image file as the texture of the fill and of the texture pen, then gives every
    // hole this style. False (with a warning box) when the image cannot be read; the style is
    // then left as it was.
    bool setTextureFromFile(const std::string& path);
    void drawOutline(gdi::Graphics& g) const;
    // Fill, outline, id label, offset twins, then the PCA box in its own style.
    void draw(gdi::Graphics& g) const;
    // Dots of radius r (-1: 1.5 x pen width) in the vertex colour or `color`; selected
    // vertices get radius 2r.
    void drawVertices(gdi::Graphics& g, std::optional<std::uint32_t> color = std::nullopt, float r = -1.0f) const;
    void drawVertexIndices(gdi::Graphics& g) const;
    void drawVertexCoordinates(gdi::Graphics& g) const;
    void drawNormals(gdi::Graphics& g) const;
    void drawCenterArrow(gdi::Graphics& g) const;
    // Open polygons only: the start and end directions as an arrow and a line with a dot.
    void drawEndDirections(gdi::Graphics& g) const;
    void drawBoundingBox(gdi::Graphics& g) const;
    void drawIdLabel(gdi::Graphics& g) const;

    // ---- Offset twins and the offset band (PolygonOffset.cpp) ------------------------------
    // Twins at distance d to both sides along the stored vertex normals.
    void makeOffsetTwins(float d);
    // The twins and the outline of the band between them (integer points, alternate fill).
    void makeOffsetRegion(float d);
    // Fraction of q's vertices inside the band; 0 when there is no band or q has no vertices.
    float fractionInRegion(const CPolygon& q) const;

    // ---- Dividing and fitting straight segments (PolygonFit.cpp) ---------------------------
    // Each keeps the first piece here and puts the others, last piece first, into `pieces`
    // (emptied first). A closed polygon is opened at its first cut and cut at the others.
    void divideByAngle(std::vector<std::unique_ptr<CPolygon>>& pieces, float thresholdDegrees);
    void divideByCurvature(std::vector<std::unique_ptr<CPolygon>>& pieces, float threshold);
    // Cuts where the straight-line fit quality of a run drops below qMin; returns the smaller
    // of the forward and backward pass sums (1 for at most 2 vertices).
    float divideByFitError(std::vector<std::unique_ptr<CPolygon>>& pieces, double qMin,
                           std::vector<float>* qualities = nullptr);
    // Replaces the line by an open chain of fitted straight segments.
    CPolygon& fitPolyline(float qMin);

    // ---- PCA bounding box (PolygonPca.cpp) -------------------------------------------------
    void computePCABBox();

    // ---- Resampling, straight-line fitting, short segments (PolygonResample.cpp) -----------
    void resampleUniform(int n, bool lossless = false);
    void resampleLossless(int n);
    void resampleBySegmentLength(double segLen, bool lossless = false);
    void mergeShortSegments(float len);
    // Projects every vertex onto the least-squares line: ownFit through fitLine2D (error: sum
    // of squared moves), otherwise through the geometry library's fit (error: fit quality).
    void linearFit(bool ownFit = false, bool printError = false);

    // ---- Whole-polygon tests (PolygonChecks.cpp) -------------------------------------------
    bool detectFoldover() const;
    // First crossing of an inner edge with an earlier edge of an offset twin.
    bool intersectsPolyline(int& idx, double& x, double& y) const;
    // Vertices on the infinite line through (x0, y0) and (x1, y1), nearest to (x0, y0) first.
    void verticesOnLine(double x0, double y0, double x1, double y1, std::vector<int>& out) const;
    // verticesOnLine with the line through chord's first and last vertex: the indices of the
    // vertices whose squared distance to it is below 1e-20 (exact predicates), nearest to the
    // chord's first vertex first. Empty when the chord has no vertex or its ends coincide.
    void projectOntoChord(const CPolygon& chord, std::vector<int>& out) const;
    // 1 for the integer points inside the polygon minus its holes, over the world box; filled
    // row by row. `edgeTests`, when given, receives the (edge, row) pairs examined.
    void rasterMask(std::vector<int>& mask, int& width, int& height, std::size_t* edgeTests = nullptr);
    // Triangulates this polygon (with its holes) alone; the result is kept by triangulateRegions.
    bool triangulate(double maxArea, bool constrained);

    // ==== Members, in the order of the record in memory ======================================
    std::vector<std::array<double, 2>> m_pcaRows;  // work rows of the PCA box (empty otherwise)
    std::vector<Point2D*> m_pts;                   // vertices, each owned
    ExactPolygonPtr m_plg;                         // exact copy of vertices and holes
    bool m_plgValid = false;                       // m_plg matches the vertices and holes
    std::vector<PolygonPtr> m_holes;               // holes, each closed
    PolygonPath m_path;                            // screen outline with the holes appended
    bool m_solid = true;                           // outer boundary or free line (false: a hole)
    bool m_closed = false;
    std::array<Point2D, 9> m_handles{};  // 0..7 box handles, 8 the anchor
    std::array<PointF, 9> m_screenHandles{};
    Point2D m_labelPoint;  // middle vertex: id label, centre arrow

    // Style: one unit, copied whole by copyStyle.
    std::uint32_t m_lineColor = 0xff000000u;
    std::uint32_t m_vertexColor = 0xff000000u;
    std::uint32_t m_fillColor = 0xff000000u;
    bool m_bFill = false;
    bool m_bTextureFill = false;
    bool m_bTextureOutline = false;
    std::shared_ptr<PolygonTexture> m_textureBrush;  // set by setTextureFromFile
    std::shared_ptr<PolygonBrush> m_fillBrush;       // shared
    std::shared_ptr<PolygonPen> m_pen;               // shared: line colour, width, dash
    std::shared_ptr<PolygonPen> m_texturePen;        // shared: same settings, texture fill
    float m_penWidth = 1.0f;                         // 0 hides the outline

    std::vector<Point2D> m_normals;  // unit normal per vertex
    float m_length = 0.0f;           // cached total length
    Point2D m_bboxCenter;
    double m_minX = 0.0, m_minY = 0.0, m_maxX = 0.0, m_maxY = 0.0;
    float m_scale = 1.0f;  // view scale
    float m_offsetX = 0.0f, m_offsetY = 0.0f;
    std::vector<PointF> m_screenPts;  // screen point per vertex
    std::vector<Point2D> m_backupPts;
    std::vector<float> m_edgeLengths;
    std::vector<float> m_edgeLengthsSq;
    std::vector<Point2D> m_tangents;  // unit tangent per edge
    float m_minEdgeLength = 0.0f, m_maxEdgeLength = 0.0f;
    int m_id = 0;  // index in the line set ("L %d")

    std::unique_ptr<CPolygon> m_offsetTwinMinus;  // offset twins, owned
    std::unique_ptr<CPolygon> m_offsetTwinPlus;
    std::vector<PointI> m_offsetRegion;  // band region between the twins
    bool m_hasOffsetTwins = false;
    bool m_showOffsetTwins = false;
    std::vector<int> m_selectedVertices;
    std::vector<std::vector<int>> m_contourVertexIds;  // per closed contour: this line's vertices
    std::unique_ptr<CPolygon> m_pcaBoxPolygon;         // PCA box outline, owned
    Point2D m_PCABBoxCenter;
    Point2D m_PCABBoxAxisLen;
    std::array<Point2D, 2> m_PCABBoxAxes{};
    bool m_showPCABBox = false;
    bool m_showId = false;
    bool m_showOrientation = false;
    Point2D m_startDir, m_endDir;  // outward unit directions at the ends
    bool m_endDirsValid = false;   // set by computeEndDirections
    int m_dashStyle = kDashSolid;

    // End-point Laplacian deformation.
    std::vector<double> m_deformX, m_deformY, m_deformZ;  // shared with the local-frame deformation
    bool m_laplacianReady = false;
    std::shared_ptr<SparseSolver> m_laplacianSystem;  // A itself is factorised (square, regular)

    // Local-frame deformation.
    std::vector<float> m_frameWeights;
    std::vector<LocalFrame> m_localFrames;
    std::shared_ptr<SparseLeastSquares> m_frameSystemA;  // frame system
    std::shared_ptr<SparseLeastSquares> m_frameSystemB;  // position system
    bool m_frameSystemReady = false;
    bool m_localFramesReady = false;
    int m_frameRowCount = 0;

    std::vector<Point3D> m_pts3D;  // 3D points for OpenGL drawing, tessellation, export

    // Work arrays of the two deformations, made on first use: most lines are never deformed, and a
    // large line set is smaller and faster to build and free without them.
    struct DeformScratch {
        std::vector<Point2D> m_lapDelta;  // end-point Laplacian deformation
        std::vector<double> m_lapRhsX, m_lapRhsY;
        std::vector<double> m_frameRhs0, m_frameRhs1, m_frameRhs2;  // local-frame deformation
        std::vector<double> m_posRhsX, m_posRhsY, m_posRhsZ;
        std::vector<double> m_frameSol0, m_frameSol1, m_frameSol2;
        std::vector<std::vector<Point3D>> m_localEdges;
    };
    std::unique_ptr<DeformScratch> m_deformScratch;
    DeformScratch& deformScratch()
    {
        if (!m_deformScratch)
            m_deformScratch = std::make_unique<DeformScratch>();
        return *m_deformScratch;
    }

private:
    bool readPlyPolygons(PolygonTextReader& reader);
    void initStyleFromSettings(bool withVertexColor);
    void resampleUniformUnchecked(int n, bool lossless);  // may throw std::bad_alloc
    void resampleLosslessUnchecked(int n);
    void deleteVertices();
};

// The pieces of `line` that lie inside `convexRegion` (closed, convex, counterclockwise), as new
// polygons owned by the caller (a closed line wholly inside stays one closed piece), appended to
// `pieces` after it is emptied (pointers only). A free function so that the two polygons cannot
// be swapped unnoticed: the line comes first, the region second. A region that is not closed or
// not convex is refused on the console ("non-closed convex polygon can't contain any sub
// lines." / "using concave polygon is undefined.") and `pieces` is left empty.
void clipLineByConvexRegion(const CPolygon& line, CPolygon& convexRegion, std::vector<CPolygon*>& pieces);

// Whether `p` lies in the region of `ring` (its last point joined to its first), even-odd rule.
bool pointInRing(const std::vector<Point2D*>& ring, const Point2D& p);
// The area of `ring` (its last point joined to its first), positive when it runs counterclockwise.
double signedRingArea(const std::vector<Point2D*>& ring);

// Joins two polylines at their nearest ends (2D vertices); returns the one holding the chain.
CPolygon* joinAtNearestEnds(CPolygon* p, CPolygon* q);
// The same for the 3D point lists.
CPolygon* join3DAtNearestEnds(CPolygon* p, CPolygon* q);

// ---- Free drawing functions (PolygonDraw.cpp) ---------------------------------------------------
// A line from (x1, y1) to (x2, y2) with two barbs of length `barb` at +-15 degrees at the end.
void drawArrow(gdi::Graphics& g, float x1, float y1, float x2, float y2, std::uint32_t argb, float barb);
// A line of width 1 and a filled circle of radius r at its end.
void drawLineWithDot(gdi::Graphics& g, float x1, float y1, float x2, float y2, std::uint32_t argb, float r);

// ---- Straight-line fit of bare points (PolygonResample.cpp) -------------------------------------
// Moves every (x, y) pair onto the line fitLine2D fits to them; returns the sum of the squared
// moves (0 for fewer than 2 points, which fitLine2D reports).
double fitLineAndProject(double* const* points, int k);
