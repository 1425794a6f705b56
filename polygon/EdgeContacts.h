#pragma once
// Where the edges of rings and strokes meet, decided exactly on the doubles of their points (the
// orientation of three points of doubles is computed without rounding), with the pairs of edges
// that may meet found through a spatial index: a check of an outline of n points grows as
// n log n, not as the n^2 of a test of every pair.
//
// A path is a chain of points joined in order; a closed one's last point joins its first.
// Repeated consecutive points count once (an edge of no length is no edge), so do a closed path's
// last point and its first when they are the same. Two edges of one path that follow each other
// are neighbours: they share their common point and meet nowhere else unless one folds back along
// the other.
#include <functional>
#include <optional>
#include <vector>

#include "polygon/Point.h"

// How two edges meet: not at all, across at one point inside both, at one point that is an end
// of one of them and inside the other, at an end of both (a corner they share), or along a
// stretch of one line.
enum class EdgeContact { None, Cross, Touch, Corner, Overlap };

// How the segments ab and cd meet.
EdgeContact edgeContact(const Point2D& a, const Point2D& b, const Point2D& c, const Point2D& d);

struct ContactPath {
    const std::vector<Point2D*>* points = nullptr;  // null entries and points not finite are skipped
    bool closed = false;
};

// Every pair of edges of the paths that meet, once each, given to `report` with the indices of
// their paths (first <= second) and how they meet. Neighbours are reported only when they fold
// back along each other (an Overlap). A closed path of fewer than 3 distinct consecutive points
// and an open one of fewer than 2 have no edges.
void forEachEdgeContact(const std::vector<ContactPath>& paths,
                        const std::function<void(int first, int second, EdgeContact how)>& report);

// Where one path meets itself as a region's boundary may not, counted in pairs of edges: two that
// are not neighbours and cross, or share a stretch, or where an end of one lies inside the other;
// neighbours that fold back along each other; and, where a ring passes one point more than once,
// each two passes whose sides towards the region overlap there (they cross there, or one loop
// lies inside the other). Two loops side by side meeting at a waist are not counted: the exact
// region operations take such a ring. An open path counts two passes through one point that
// cross there, and an end lying on another pass. For a closed ring of at least 3 distinct points
// not all on one line, 0 exactly when those operations take the ring as the boundary of a region
// (turned counterclockwise by the turn at its lowest point); otherwise it crosses or touches
// itself.
long long selfContactCount(const std::vector<Point2D*>& points, bool closed);

// The first place, along the path from its first point, where it meets itself as selfContactCount
// counts: the earliest edge or pass of a pair counted, and on that edge the place nearest its
// start. A crossing is the point of crossing (rounded to doubles), a stretch along itself its end
// nearer the start of the earlier edge (a fold, the point it turns back at), a touch the end lying
// on the other edge, a pass through a point that point. None when nothing is counted.
std::optional<Point2D> firstSelfContact(const std::vector<Point2D*>& points, bool closed);

// A place where the edges of two paths meet, and how.
struct EdgePlace {
    Point2D at;
    EdgeContact how;
};

// Where the edges of path `a` meet those of path `b`, in order along `a` (by edge, then from the
// edge's start), each as firstSelfContact places it (a stretch at its end nearer the start of a's
// edge); a place where several edges meet is given for each pair. Empty when they do not meet.
std::vector<EdgePlace> contactPlaces(const ContactPath& a, const ContactPath& b);
