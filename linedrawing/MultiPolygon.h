#pragma once
// CMultiPolygon: the line set of one 2D document. An ordered list of owned CPolygon lines (open
// polylines and closed polygons with holes) with everything the line analyses compute about
// them: bounding box, view transform, per-line search trees, pair matrices, groups, the
// multi-scale hierarchy, closed contours, hulls and the state of the shape synthesis.
//
// How the class is spread over files (each file holds one topic; whoever adds a topic adds
// its block of declarations below, after the last one, and its own .cpp files):
//   MultiPolygon.cpp          construction, reset, line access, removal, order, view
//                             transform, picking, whole-set line commands, crossings
//   MultiPolygonFile.cpp      the polygon set file and the polyline file
//   MultiPolygonTrees.cpp     adding and inserting lines, splitting, per-line search trees
//   MultiPolygonRaster.cpp    bounding box, raster mask, convex hulls, integer rectangles
//   MultiPolygonSynthesis.cpp the synthesis context's reset and view transform (the synthesis
//                             operations are defined in synthesis/)
//
// Ownership: the set owns its lines, its hull, its contours, its group hulls and its slice
// pieces; every line index refers to the position in m_lines. Failures are reported, never
// thrown: no exception leaves a public method. User-interface thread only (ANN's search state
// is global).
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "linedrawing/JunctionRecord.h"
#include "linedrawing/LineKdTree.h"
#include "linedrawing/ContourGraph.h"
#include "polygon/Point.h"
#include "polygon/Polygon.h"

class CSelectionBox;
class CPseudoColorRGB;
namespace gdi {
class Graphics;
struct Pen;
}

// One level of the multi-scale hierarchy: its scale and the line indices of the simplified set.
struct LineLevel {
    float scale = 0.0f;
    std::vector<int> lines;
};

// A crossing of a segment with one polygon of a list: the polygon's position in the list, the
// edge (its first vertex within its ring) and the crossing point.
struct PolygonCrossing {
    int polygon = 0;
    int edge = 0;
    Point2D point;
};

// An integer rectangle: left, top, right, bottom (top <= bottom in model coordinates, y up).
struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
IntRect unionRect(const IntRect& r1, const IntRect& r2);
// Both corners of `inner` within `outer`, borders included.
bool rectInRect(const IntRect& inner, const IntRect& outer);

// The synthesis state of a line set is defined by the synthesis library, a layer above this one.
// The set owns it through this handle; the library installs, with each context it makes, the
// operations that destroy, reset and place it, so that this layer never needs its type.
struct SynthesisContext;
struct SynthesisContextOps {
    void (*destroy)(SynthesisContext*);
    void (*reset)(SynthesisContext&);
    void (*setViewTransform)(SynthesisContext&, float scale, float offsetX, float offsetY);
    // A line leaves the set (deleted or handed to a caller): the context forgets it.
    void (*forgetLine)(SynthesisContext&, const CPolygon* line);
};

class SynthesisContextHandle {
public:
    SynthesisContextHandle() = default;
    ~SynthesisContextHandle() { release(); }
    SynthesisContextHandle(const SynthesisContextHandle&) = delete;
    SynthesisContextHandle& operator=(const SynthesisContextHandle&) = delete;

    // Takes ownership of `context`, destroying the one held before.
    void adopt(SynthesisContext* context, const SynthesisContextOps* ops)
    {
        release();
        m_context = context;
        m_ops = ops;
    }
    void release()
    {
        if (m_context && m_ops)
            m_ops->destroy(m_context);
        m_context = nullptr;
        m_ops = nullptr;
    }
    SynthesisContext* get() const { return m_context; }
    const SynthesisContextOps* ops() const { return m_ops; }

private:
    SynthesisContext* m_context = nullptr;
    const SynthesisContextOps* m_ops = nullptr;
};

class CMultiPolygon {
public:
    static constexpr int kFitPointCapacity = 2000;

    CMultiPolygon();
    ~CMultiPolygon();
    CMultiPolygon(const CMultiPolygon&) = delete;
    CMultiPolygon& operator=(const CMultiPolygon&) = delete;

    // ---- Lifecycle, access, removal, order, view transform, picking (MultiPolygon.cpp) -------
    // Empties the set: deletes the lines and every derived result; keeps the view transform,
    // the bounding box, the file name, m_colinearMat, the length range, the query buffers and
    // every parameter.
    void reset();
    int getLineNum() const { return static_cast<int>(m_lines.size()); }
    // Null outside 0..getLineNum()-1.
    CPolygon* getLine(int i) const;
    int getTotalVertexNum() const;
    // Stores each line's position into its m_id; returns the line count.
    int updateLineIndices();
    // Removes the listed lines (duplicates count once), deleting them unless `keep` (the caller
    // then owns them). An index out of range shows an error box and removes nothing.
    void removePolygons(std::vector<int> indices, bool keep);
    void removeLine(int i, bool keep);
    // Moves line a by b places (cyclically), shifting the lines in between; nothing on an empty set.
    void moveLine(int a, int b);
    // Exchanges two lines and their ids (m_id); false for an index out of range.
    bool swapLines(int a, int b);
    // Puts the lines into the given order: order[k] is the old index of the line that goes to
    // slot k. False (nothing changes) unless `order` is a permutation of 0..count-1.
    bool reorderLines(const std::vector<int>& order);
    void setViewTransform(float scale, float offsetX, float offsetY);
    PointF toScreen(double x, double y) const;
    // Screen coordinates.
    int pickLineAt(double x, double y) const;
    bool pickLineEdge(int& line, int& edge, double& t, double x, double y) const;
    bool pickLineVertex(int& line, int& vertex, double x, double y) const;
    // Sizes the query buffers to the largest vertex count of any line.
    void allocNeighborBuffers();
    void orientAllLines();
    void closeAllLines();
    // Triangulates the lines' regions (the triangulation is kept for saving); false when
    // nothing could be triangulated (reported).
    bool triangulate(double maxArea, bool constrained);
    // Deletes the slice pieces and empties their list.
    void clearSlicePieces();
    // Replaces the hull (owned); null drops it.
    void setHull(CPolygon* hull);
    // Crossings of each listed polygon, in list order, with the infinite line (or the segment)
    // through the two points; the output is emptied first.
    static void intersectLineWithPolygons(double x1, double y1, double x2, double y2,
                                          const std::vector<CPolygon*>& polygons, std::vector<EdgeIntersection>& out);
    static void intersectLineWithPolygons(const Point2D& p, const Point2D& q, const std::vector<CPolygon*>& polygons,
                                          std::vector<EdgeIntersection>& out);
    static void intersectSegmentWithPolygons(double x1, double y1, double x2, double y2,
                                             const std::vector<CPolygon*>& polygons,
                                             std::vector<EdgeIntersection>& out);
    static void intersectSegmentWithPolygons(const Point2D& p, const Point2D& q, const std::vector<CPolygon*>& polygons,
                                             std::vector<EdgeIntersection>& out);
    // The same with the position of each crossing's polygon in the list.
    static void intersectSegmentWithPolygons(const Point2D& p, const Point2D& q, const std::vector<CPolygon*>& polygons,
                                             std::vector<PolygonCrossing>& out);

    // ---- Files (MultiPolygonFile.cpp) --------------------------------------------------------
    // Both writers replace the file through a temporary file; false when it cannot be written.
    bool savePolygons(const char* path) const;
    bool saveSimplifiedPolygons(const char* path) const;
    // Both readers read the whole file first: on any failure (reported in a warning box with
    // the file and line) the set stays as it was. On success the lines replace the set, or are
    // appended to it, and m_inputLineNum counts every line of the set. A line of fewer than two
    // vertices is left out; m_linesLeftOut counts those of the last file read.
    bool loadPolygonsFile(const char* path, bool append);
    // Polyline file; a point (x, y) becomes the vertex (x, height - y).
    bool loadArcFile(const char* path, bool append, int height);
    // The same two from the file's text in memory; `name` stands for the file in messages and
    // becomes the set's file name.
    bool loadPolygonsText(const std::string& text, const char* name, bool append);
    bool loadArcText(const std::string& text, const char* name, bool append, int height);

    // ---- Adding lines and per-line search trees (MultiPolygonTrees.cpp) ----------------------
    // Ownership of the polygon passes to the set in every case: a refused polygon (null, or
    // fewer than 2 vertices) is deleted. Adds at the end (append) or at the front.
    bool addLine(CPolygon* line, bool append);
    // Inserts before line i (i = count appends); refused for i outside 0..count.
    bool insertLine(int i, CPolygon* line);
    // Splits line i at vertex k: an open line gives a new line (vertices k..n-1) at index i
    // (returned) with the shortened line at i + 1; a closed line is opened in place (null).
    // k becomes 0 unless nothing was split.
    CPolygon* splitLineAtVertex(int& i, int& k);
    // One kd-tree per line, unless the trees still match the lines.
    void buildSearchTrees(bool print);
    // Clears m_treesBuilt and releases the trees.
    void invalidateSearchTrees();

    // ---- Bounding box, raster mask, convex hulls (MultiPolygonRaster.cpp) --------------------
    // Box of the outer vertices of all lines; false (box unchanged) for a set without vertices.
    bool computeBoundingBox();
    // 1 for the integer model points inside the lines' regions (holes cut out), row-major over
    // the truncated bounding box: width (int) maxX - (int) minX + 1, height likewise, cell
    // (c, r) at r * width + c for the model point ((int) minX + c, (int) minY + r). The mask is
    // in MODEL coordinates whatever the view transform. It covers every closed line's region,
    // and, unless `closedOnly` (the strip decomposition), the region of every open line's
    // implicitly closed outline; the box is that of all lines either way. A set without
    // vertices gives an empty 0 x 0 mask. The mask image is written (to the temporary folder)
    // only when the debug setting asks.
    void rasterizeRegion(std::vector<int>& mask, int& width, int& height, bool closedOnly = false);
    // New closed hull polygon (owned by the caller); null for an empty list or no vertices.
    CPolygon* convexHullOfPolygons(const std::vector<CPolygon*>& polygons) const;
    // Of the listed lines, of all lines when `lines` is null.
    CPolygon* convexHullOfLines(const std::vector<int>* lines) const;

    // ---- Shape synthesis -----------------------------------------------------------------------
    // The state lives in the set's synthesis context (synthesis/SynthesisContext.h), the
    // operations in the synthesis library; this layer only owns, resets and places the context
    // (MultiPolygonSynthesis.cpp).
    // Empties what an initialisation rebuilds (see SynthesisContext::reset); forgets the guide curve.
    void resetSynthesis();
    void setSynthesisViewTransform();
    // Tells the synthesis context that `line` leaves the set. Every removal of a line runs it,
    // so that no synthesis state (the guide curve) keeps pointing at a line that is gone.
    void forgetSynthesisLine(const CPolygon* line);
    bool hasSynthesis() const { return m_synthesis.get() != nullptr; }
    // The set's context, made on first use (synthesis/SynthesisContext.cpp).
    SynthesisContext& synthesis();

    // Strip decomposition (synthesis/StripDecomposition.cpp). decomposeStrips rasterises this
    // set's own lines; analyzeResizableParts ("rsp analyze") rasterises them at three times the
    // size and turns the boundaries into slice positions and slice lines.
    void decomposeStrips();
    void analyzeResizableParts();

    // Articulated graph (synthesis/ArticulatedGraph.cpp).
    void initAritulatedGraph();
    void initSimilarDeformEqu();
    void moveGraphNodeAlongDirection(double dx, double dy, double x, double y);
    void updateGraphConstraints();
    void solveGraphDeformation();
    void moveHandleCages();
    // The position of the edge in the node's incident-edge list; -1 when it is not there.
    int edgeSlotOfNode(int node, int edge);

    // Cages, cut lines and piece shapes (synthesis/Cages.cpp).
    void formSliceCage();
    void formSliceCageSubLine();
    void formHandleCage();
    void formHandleShape();
    void initIntersection();
    void rankIntersectionFromTop();
    void formIndividualPieceShapes();
    void resliceAndFilter();

    // Initialisation and piece analysis (synthesis/SynthesisInit.cpp). initSynthesis returns
    // false (after a warning box) when the shape leaves fewer than three slice positions.
    bool initSynthesis();
    void analyze();
    void restoreAllPieceShapes();
    void reinitializePieceShapeDeformation();

    // Merge costs (synthesis/MergeCost.cpp).
    void initAllPieceMergeCost();

    // Cage synthesis drivers (synthesis/SynthesisDrivers.cpp). rebuild: recompute the cage's
    // table or search graph; false re-runs only the choice on what was computed last.
    void solveDpTable(int cage);
    bool printDpPath(int cage, bool rebuild);
    bool rev_synth(int cage, bool rebuild);
    void buildCageSearch(int cage);
    void placeResultPoints();
    // Against a drawn target (at least 2 vertices): the guide curve is a spline through it.
    void synthesizeForTarget(const CPolygon& target, bool rebuild);
    void synthesizeAllCages(bool rebuild);
    void synthesizeAllCagesAndDeform();
    // After a graph change (the node drag): the graph solve, then the cages that changed.
    void resynthesizeAllCages(bool rebuild);
    void synthesizeSingleObject(int cage);
    void synthesizeSingleObjectAllCages();

    // Result assembly and deformation (synthesis/ResultAssembly.cpp).
    void updateDeformation();
    void fairSlidingsOpen();
    void fairSlidingsLoop();
    void fairDictateOffsets();
    void bendResultAlongTarget();
    void assembleResultPieces();

    // Regions of the result (synthesis/ResultRegions.cpp). collect: rebuild m_Regions (true);
    // check mode (false): true when the chain falls apart (an island or an isolated part).
    bool regionize(bool collect, bool with3D);
    void regionizeLoop(bool with3D);

    // Result files (synthesis/ResultFiles.cpp): false (after an error box) when the file cannot
    // be written.
    bool writeResultPolygonsFile(const char* path, bool with3D);
    bool writePolygonsFile(const char* path);

    // ---- Junctions, relinking, end pairs, closed contours, trace lines, drawing ---------------
    // (Junctions.cpp, JunctionPairs.cpp, Relink.cpp, Contours.cpp, TraceLines.cpp,
    // MultiPolygonDraw.cpp)
    // Finds the touch and gap junctions at the ends of the listed lines (all lines when null),
    // merges junctions that lie on top of each other, and replaces m_lineEnds and m_endIdx.
    void detectJunctions(double minGap, const std::vector<int>* lines);
    void drawJunctions(gdi::Graphics& g, CPseudoColorRGB& map);
    // Fits the three branch directions of every junction; m_endIdx keeps the junctions whose
    // branches are at least angleDeg apart.
    void findJunctionPairs(double radius, double angleDeg);
    // Links retained junctions that face each other within dist; returns the number of links.
    int matchEndPoints(double dist, double angleDeg);
    // Rewires the lines at T junctions so that the straightest continuation becomes one line.
    // m_lineEnds is left as it was (stale until the next detection).
    void fitSwitchmanDirections(double R, double angDiff);
    // Inserts the junction point of every gap junction into the line it meets.
    void GapJncInsertion();
    // Replaces m_contours, m_contourNum and the lines' m_contourVertexIds.
    void detectClosedContours(int N, double Lambda, double Alpha, double MaxDist);
    static std::vector<ContourEdge> buildContourGraph(const std::vector<Fragment>& fragments, double Lambda,
                                                      double Alpha, double MaxDist, double& MAX_W1, double& MAX_W2);
    void drawContours(gdi::Graphics& g, CPseudoColorRGB& map, bool vertices);
    void makeTraceLines();
    void drawTraceLines(gdi::Graphics& g, const gdi::Pen& pen);
    // The whole set in its drawing order.
    void draw(gdi::Graphics& g, bool vertices, bool indices, bool normals, bool centreArrows, bool endDirections,
              CPseudoColorRGB& map);
    void drawSimplifiedLines(gdi::Graphics& g, bool vertices, bool normals, CPseudoColorRGB& map);
    void drawGroupHulls(gdi::Graphics& g, CPseudoColorRGB& map);
    void drawSlicePieces(gdi::Graphics& g, bool vertices, bool indices);
    int drawVertexLabels(gdi::Graphics& g);
    int drawAllHandles(gdi::Graphics& g);
    void colorizeLines(CPseudoColorRGB& map);
    void colorLinesFromTable(bool all);
    // Appends every slice piece to the set (addLine), group by group, and empties the list.
    void applySlicePieces();

    // ==== Line analyses ===========================================================================
    // Statistics, filtering, resampling and dividing (LineStats.cpp). Console forms as the
    // panel shows them; a list argument of null means every line in index order.
    void computeLineLengthRange(bool print);
    float computeEdgeLengthRange(bool print);
    void printLengthStatistics(const std::vector<int>* lines);
    // -1 for an empty set or list.
    int nearestLineToPoint(double x, double y, const std::vector<int>* lines) const;
    int nearestLineToOrigin(const std::vector<int>* lines) const { return nearestLineToPoint(0.0, 0.0, lines); }
    // Removes (and deletes) every line whose length is strictly below len; returns the number
    // removed. One argument: a caller holding a second "flag" value (always 0) drops it.
    int filterByLength(float len);
    int filterByVertexNum(int n);
    void resampleUniformly(float factor, int mode);
    int divideLines(float threshold, int criterion, bool fitStraight);
    int Dividing(float scale);
    void mergeShortSegments(float len);
    int simplifyFitLines(float tolerance);
    void makeOffsetTwins(float distance);
    void showOffsetTwins(bool on);
    void togglePcaBoxes(bool hideNew);
    void placeLinesOnFirstLine();

    // Packed pair matrices and pair measures (PairMatrix.cpp, PairMatrixHull.cpp).
    static int sumIntRange(int a, int b);
    // -1 (after an error box) for a negative index or a == b.
    static int PositionInPairDistanceMatrix(int a, int b, int n);
    void buildSegmentDistanceMatrix(const std::vector<int>* lines, bool print);
    void buildSegTanDistMatrix(const std::vector<int>* lines, float threshold);
    void buildNearestVertexMatrix(const std::vector<int>* lines);
    // Rebuilt whenever a line has changed since the last build.
    void buildConvexHullDistanceMatrix();
    void buildCenterDistanceMatrix(const std::vector<int>* lines);
    void buildColinearityMatrix(const std::vector<int>* lines, bool print);
    float angleBetweenLines(int i, int j);
    static void squaredRatios(float a, float b, float& ra, float& rb);

    // Overlap zones, pair tests, merging (OverlapZone.cpp, PairTests.cpp, MergePairs.cpp).
    void computeLineCoverage(int a, int b, float dist, bool print);
    bool testLinePair(int a, int b, float dist, bool print);
    bool hasObviousGap(int a, int b);
    bool mergeLinePair(int a, int b, float dist, bool print);

    // Line-node graph and the multi-scale hierarchy (Hierarchy.cpp).
    void initLineGraphNodes();
    void buildLineNodeGraph(float dist, const std::vector<int>& lines);
    float pairMergeCost(int a, int b, int unused = 0);
    void buildClusterHierarchy(float scale, int unused1, bool progressive, int unused2);
    // The edge collapse of a run over the graph just built for the run's line list L (L grows
    // by every merged line; m_levelWork ends as the simplified set).
    void collapseLineNodeGraph(float scale, std::vector<int>& L);

    // Grouping and the PCA-box merge test (Grouping.cpp); attraction (Attraction.cpp).
    void GroupingAfterGathering();
    void buildGroupHulls();
    double testPcaBoxMerge(int i, int j, int unused = 0);
    void computeLengthWeights();
    void attractLines(bool knn, int& k, float dist, float threshold, bool pca, float drag);

    // Vertex coordinates of every line when m_hullDistMat was built (it is rebuilt when they differ).
    std::vector<double> m_hullDistSignature;

    // ==== Members =================================================================================
    std::vector<Point2D> m_fitPoints;    // scratch points for direction fitting, kFitPointCapacity
    std::vector<CPolygon*> m_lines;      // owned; position = line index
    CSelectionBox* m_pSelBox = nullptr;  // not owned
    double m_maxX = 0.0, m_minX = 0.0, m_maxY = 0.0, m_minY = 0.0;
    double m_centerX = 0.0, m_centerY = 0.0;
    double m_boxWidth = 0.0, m_boxHeight = 0.0;
    std::string m_fileName;  // file name of the last file loaded
    float m_scale = 1.0f;    // screen = model * m_scale + offset
    float m_offsetX = 0.0f, m_offsetY = 0.0f;

    // Packed pair matrices (k(k-1)/2 entries over a list of k lines).
    std::vector<float> m_segDistMat;
    std::vector<float> m_segTanDistMat;
    std::vector<float> m_nnDistMat;
    std::vector<float> m_hullDistMat;
    std::vector<float> m_centerDistMat;
    std::vector<float> m_colinearMat;
    std::vector<std::vector<float>> m_nnDistTable;

    // Per-line search trees: entry i belongs to line i while m_treesBuilt is set. Each tree
    // owns the point array it is built on.
    std::vector<std::unique_ptr<LineKdTree>> m_kdTrees;
    bool m_treesBuilt = false;
    std::vector<double> m_nnDists;  // query buffers, sized to the largest vertex count
    std::vector<int> m_nnIdx;
    std::vector<float> m_nnScratch;  // three times the largest vertex count

    std::vector<int> m_topLevelLines;
    bool m_showTopLevel = false;
    bool m_showInputOnly = false;
    std::vector<std::vector<int>> m_groups;
    bool m_groupsValid = false;
    int m_groupNum = 0;
    std::vector<int> m_lineGroup;
    bool m_lenWeightsValid = false;
    std::vector<float> m_lenWeights;
    bool m_lenWeighted = false;
    int m_inputLineNum = 0;
    int m_linesLeftOut = 0;
    std::list<int> m_levelWork;
    std::list<LineLevel> m_levels;
    bool m_nodesReady = false;
    std::vector<int> m_nodeLines;
    bool m_showContours = false;
    bool m_showContourVertices = false;
    int m_contourNum = 0;
    std::vector<CPolygon*> m_contours;  // owned
    std::vector<float> m_lineLens;
    float m_maxLineLen = 0.0f, m_minLineLen = 0.0f;
    std::vector<JunctionRecord> m_lineEnds;  // junctions at line ends
    std::vector<TraceSegment> m_traceSegs;
    std::vector<int> m_endIdx;
    bool m_showJunctions = false;
    float m_junctionGap = 2.0f;
    bool m_crossJunctions = false;
    std::vector<std::pair<int, int>> m_endLinks;
    float m_mergeWeight = 0.1f;
    bool m_pcaBoxesShown = false;
    float m_fitTolerance = 0.0f;
    float m_maxEdgeLen = 0.0f, m_minEdgeLen = 0.0f;
    bool m_fitMerged = true;
    float m_crossAngleLimit = 60.0f;
    CPolygon* m_pHull = nullptr;  // owned
    bool m_hullValid = false;
    bool m_showHull = false;
    std::vector<CPolygon*> m_groupHulls;  // owned
    bool m_showGroupHulls = false;
    bool m_colinearByGap = false;
    bool m_showTraceLines = false;
    float m_traceTension = 0.25f;
    bool m_colorize = false;
    std::vector<std::vector<CPolygon*>> m_slicePieces;  // owned

    // Shape-synthesis state: the set's synthesis context (owned; see SynthesisContextHandle).
    SynthesisContextHandle m_synthesis;

private:
    bool loadPolygons(PolygonTextReader& reader, const char* path, bool append);
    bool loadArc(PolygonTextReader& reader, const char* path, bool append, int height);
    // Takes the lines a loader read (each of two vertices or more, its index already set for its
    // place after the lines kept) after emptying the set unless appending; the index of every line
    // the set had is set again. Returns the number of lines.
    int adoptReadLines(std::vector<std::unique_ptr<CPolygon>>& read, bool append);
};
