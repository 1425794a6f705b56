#pragma once
// Exact cutting of the shape's regions for the synthesis initialisation. A line's region is
// converted, cleaned and validated once (ExactRegionCache) and then intersected directly with
// the convex pieces of the cages: the cage rectangles, the half-planes of the handles' cuts and
// the bands between consecutive cuts. Each step computes only the intersection it keeps, never
// the difference, and never validates the same region again.
#include <map>
#include <memory>
#include <vector>

#include "polygon/Point.h"

class CPolygon;

// A validated exact region (defined in ExactCuts.cpp).
struct ExactRegion;
struct ExactRegionDeleter {
    void operator()(ExactRegion* r) const;
};
using ExactRegionPtr = std::unique_ptr<ExactRegion, ExactRegionDeleter>;

// A convex cutting polygon: the region inside a convex ring, or on the left of the directed
// line P->Q (a half-plane).
struct ConvexCutter {
    std::vector<Point2D> ring;  // convex, either orientation; empty for a half-plane
    Point2D p, q;
};
ConvexCutter convexRing(const std::vector<Point2D>& ring);
ConvexCutter leftHalfPlane(const Point2D& p, const Point2D& q);

class ExactRegionCache {
public:
    ExactRegionCache();
    ~ExactRegionCache();
    ExactRegionCache(const ExactRegionCache&) = delete;
    ExactRegionCache& operator=(const ExactRegionCache&) = delete;

    // The exact region of a closed polygon, built and validated on first use (the polygon is made
    // counterclockwise first, as every exact region operation does). Null when the polygon cannot
    // enter exact operations: the reason goes to a warning box (once: the refusal is kept).
    const ExactRegion* regionOf(CPolygon& polygon);
    void clear();
    int builtCount() const { return m_built; }

private:
    std::map<const CPolygon*, ExactRegionPtr> m_regions;
    int m_built = 0;
};

// The parts of `region` inside every cutter (their common intersection), as new closed polygons
// owned by the caller, styled and placed like `style`, each carrying its exact copy.
std::vector<CPolygon*> intersectConvex(const ExactRegion& region, const std::vector<ConvexCutter>& cutters,
                                       const CPolygon& style);
// The parts of a polygon made by intersectConvex (from the exact copy it carries) in the bands
// between consecutive parallel cut lines: bands[j] gets the parts between cuts[j] and cuts[j + 1]
// (on the right of cuts[j] and the left of cuts[j + 1], each cut directed from its first vertex
// to its second). The part is halved at the middle cut, and each half again, so that every level
// of halving touches each vertex once. False when the part carries no exact copy.
bool splitIntoBands(const CPolygon& part, const std::vector<CPolygon*>& cuts,
                    std::vector<std::vector<CPolygon*>>& bands);
// The same for a polygon made by intersectConvex, from the exact copy it carries (no conversion
// and no validation again); its own style. False when it carries none.
bool intersectConvexCarried(const CPolygon& part, const std::vector<ConvexCutter>& cutters,
                            std::vector<CPolygon*>& out);
