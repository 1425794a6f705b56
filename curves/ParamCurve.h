#pragma once
// param3DCurve: a curve on a triangle mesh. Its control points live in the mesh's parameter
// domain (the mesh flattened into a disk); a CSpline2D runs through them and its samples are
// mapped back onto the mesh, facet by facet. The result is a polyline of 3D samples with
// cumulative arc lengths, on which points, tangents, surface normals (smoothed through a normal
// curve or filtered with a Gaussian kernel) and local frames are evaluated by arc length.
//
// Every operation named in the curve dialog's log writes a banner: the name between two runs of
// eleven underscores on entry, and the same followed by "over" on leaving.
//
// The ".p3c" file (six significant digits, classic locale), every item on its own line:
//   <empty line>
//   #
//   <number of control points>
//   u v            (one line per control point)
//   ... more "#" blocks may follow ...
//   e
//   <closed flag, 0 or 1>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "curves/Bezier3DSpline.h"
#include "curves/MeshParamMap.h"
#include "mesh3d/core/RenderStyle.h"

class CPolygon;
class CurveTokenReader;
class Enriched_polyhedron;

// The parameters of the Gaussian filter of the normals.
struct GaussianFilterParams {
    double ds = 5.0;     // arc-length step between taps
    int num = 5;         // taps on each side
    double sigma = 0.5;  // kernel width
};

// Writes "___________<name>___________\n" (opening) or "...___________over\n" (closing) to the console.
void curveBanner(const char* name, bool closing);

class param3DCurve : public spaceCurve_Base {
public:
    param3DCurve();
    ~param3DCurve() override;

    int numCtrlPts() const override;
    void clear() override;
    void draw() override;
    void addCtrlPts_idx(int index) override;
    void addCtrlPts_t(const Point3D& p, const Point3D& t) override;
    void addCtrlPts(const Point3D& origin, int facet, const Point3D& dir) override;
    int pickCtrlPts_by_ray(const Point3D& origin, Point3D& dir, float bound, bool remove,
                           const PixelScale* pixels = nullptr) override;
    int pickCtrlPts_by_column(const Point3D& origin, const Point3D& axis1, const Point3D& axis2,
                              const Point3D& axis3, bool add, bool remove) override;
    bool pickCtrlPts_by_idx(int index, int part) override;
    void moveCtrlPt(const Point3D& origin, int facet, const Point3D& dir) override;
    // The files of this curve are the ".p3c" files (writeP3c, readP3c); these only log.
    bool dump(const std::string& path) override;
    bool load(const std::string& path) override;
    Point3D in() override;
    Point3D out() override;
    Point3D inNormal() override;
    Point3D outNormal() override;
    float curveLength() override;
    void localFrame_t(float t, curveFrame& frame) override;
    void localFrame_s(float s, curveFrame& frame) override;
    Point3D point_t(float t) override;
    Point3D point_s(float s) override;
    Point3D normal_t(float t) override;
    Point3D normal_s(float s) override;
    void setClosed(bool closed) override;
    void reverse() override;

    // Gives the curve its surface: flattens the mesh and empties the control points. False for a
    // null mesh and for a mesh the map cannot flatten (polygon facets, no border), which is
    // reported in a message box; the curve then keeps what it had.
    bool setMesh(Enriched_polyhedron* mesh);
    // The same with a map built by the caller (tests; the curve takes ownership).
    bool setSurfaceMap(std::unique_ptr<meshParamMap> map);
    // Lets go of `mesh` wherever the curve refers to it (surface and curve mesh); for a mesh that
    // is about to be deleted. The control points and samples go with the surface.
    void releaseMesh(const Enriched_polyhedron* mesh);
    // Lets go of the surface and the curve mesh whatever they are; the control points and samples
    // go with the surface.
    void detachSurface();
    // Rebuilds samples, lengths and the normal curve from the control points (at least two).
    void update();

    // Control point i on the mesh; false when it lies in no facet.
    bool ctrlPt3D(int i, Point3D& p) const;
    // Control point i in the parameter domain; false when there is none. setCtrlPtUV puts it at
    // `uv` and rebuilds the curve (nothing for an index out of range).
    bool ctrlPtUV(int i, Point2D& uv) const;
    void setCtrlPtUV(int i, const Point2D& uv);
    Point3D tangent_s(float s);
    Point3D side_s(float s);
    Point3D tangent_t(float t);
    Point3D side_t(float t);
    float paramAt(float s) const;
    float arcLengthAt(float t) const;
    Point3D facetNormal_s(float s);
    // The normals around s weighted by the Gaussian kernel.
    Point3D gaussianFilterNormal(const GaussianFilterParams& params, float s);
    // Takes the filter's parameters when ds, num and sigma are all above 0 (and finite), num is at
    // most kMaxGaussianHalfWidth, every weight is a finite number and the frames the filter gives
    // at the curve's samples are finite and of unit length; otherwise a warning box says why, the
    // curve keeps its parameters and the result is false. (A sigma whose square underflows gives
    // weights 0 / 0 and would turn every frame into NaN.)
    bool setGaussianParams(const GaussianFilterParams& params);
    // The largest num: each frame sums 2 num + 1 normals.
    static constexpr int kMaxGaussianHalfWidth = 1000;
    // How many filtered normals the frames have computed so far (each is kept until the curve,
    // its normals or the filter's parameters change).
    std::size_t filteredNormalComputations() const { return m_filterCache.computed; }

    void deleteSelectCtrPt();
    void addAfterSelectCtrPt(const Point3D& origin, int facet, const Point3D& dir);
    // Replaces `target`'s control points by every k-th sample (k = max(N / 10, 1)).
    void toBezier(Bezier3DSpline& target);
    // False when the file cannot be written.
    bool writeP3c(const std::string& path) const;
    // False (curve unchanged, message shown) when the file cannot be opened or read.
    bool readP3c(const std::string& path);
    // The same from the file's text in memory; `name` stands for the file in messages.
    bool readP3cText(const std::string& text, const std::string& name);
    void drawNormalBall();
    // Also derives the back material (half of each front colour) in the style block.
    void setupLighting();
    void alignTangent();
    void imposeC2Continuity();

    // The sampled curve.
    const std::vector<curveSample>& samples() const { return m_samples; }
    const std::vector<double>& lengths() const { return m_lengths; }
    const CPolygon* controlPolygon() const { return m_ctrlPolygon.get(); }
    const meshParamMap* surfaceMap() const { return m_map.get(); }
    Bezier3DSpline* normalCurve() const { return m_normalCurve.get(); }
    const CurveSelection& selection() const { return m_selection; }

    Enriched_polyhedron* m_curveMesh = nullptr;  // the extruded mesh along the curve (not owned)
    int m_selectedCtrlPt = -1;
    float m_frameAxisLength = 15.0f;
    bool m_gaussianFilter = false;
    GaussianFilterParams m_gaussian;
    bool m_addAfterMode = false;
    bool m_smoothNormal = true;
    float m_tScale = 1e-8f;  // scale of the normal curve's tangents
    bool m_showMeshNormal = false;
    bool m_colorSmoothNormal = false;
    bool m_showNormalCurve = true;
    bool m_getEdgePoint = false;
    bool m_showEdgePoint = false;
    bool m_curveColor = false;
    // The view's render style, kept for the walls along the curve (RenderStyle::copyLitStyleFrom
    // both ways); until the view stores its own, no culling and a dim light.
    RenderStyle m_style = initialCurveStyle();

private:
    static RenderStyle initialCurveStyle();
    bool readP3cTokens(CurveTokenReader& reader);
    // The parameter-domain point of a 3D hit on facet f's plane along the ray.
    bool rayHit(const Point3D& origin, int facet, const Point3D& dir, Point2D& uv) const;
    void appendCtrlPt(const Point2D& uv);
    void logCount() const;
    void pushSample(const curveSample& sample);
    void pushSampleWithEdgePoints(const Point2D& from, const Point2D& to, const curveSample& sample);
    void buildNormalCurve();
    // The sample interval holding s' (see point_s) and the fraction along it.
    void locateLength(float s, int& k, double& f) const;
    // Unit normal of facet f, or (0, 0, 100000) with a console line when f is not on the mesh.
    Point3D facetNormalOrFlag(int f) const;
    Point3D interpolatedFacetNormal(float s, bool logOutOfRange);
    // The unit direction of the curve at s where the samples around s coincide (tangent_s is 0):
    // toward the next sample elsewhere, or from the last one before; any direction across
    // `normal` for a curve that is a single point. Needs at least one sample.
    Point3D directionAcrossCoincidentSamples(float s, const Point3D& normal) const;
    // The surface's size over the reference size (1 without a surface): the lengths of the
    // rebuild are taken to it.
    double modelScale() const;
    // How far short of the full length the arc-length queries stop.
    double endMargin() const;

    std::unique_ptr<meshParamMap> m_map;
    std::unique_ptr<CPolygon> m_ctrlPolygon;
    std::vector<curveSample> m_samples;
    std::vector<double> m_lengths;
    CurveSelection m_selection;
    std::unique_ptr<Bezier3DSpline> m_normalCurve;
    // Grows at every change of the samples or the normal curve.
    unsigned m_revision = 0;
    // The Gaussian-filtered normal at s (m_gaussian), from the cache when it was computed for the
    // same curve, normals and parameters.
    Point3D filteredNormal(float s);
    static constexpr std::size_t kFilterCacheLimit = 1u << 20;
    struct FilterCache {
        unsigned revision = ~0u;
        double ds = 0.0;
        int num = 0;
        double sigma = 0.0;
        bool smoothNormal = false;
        std::unordered_map<std::uint32_t, Point3D> normals;  // by the bits of the arc length
        std::size_t computed = 0;
    } m_filterCache;
};
