// Result assembly and deformation: the junction records where neighbouring placed pieces meet
// (points and frames both sides are bent to), the fairing of the sliding offsets, the bending of
// the chain along the guide curve, and the copies of the chosen pieces and handles placed into
// the result lists.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numerics/SparseMatrix.h"
#include "numerics/SparseSolver.h"
#include "polygon/PolygonGlobals.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "synthesis/Walls3D.h"

// ==== Cut records ================================================================================

void CPieceCut::translatePoints(double dx, double dy)
{
    // Only x and y move; the third coordinate of each point is kept, so a record shifted in the
    // plane keeps its depth.
    for (auto& p : m_points) {
        p[0] += dx;
        p[1] += dy;
    }
}

// Turns rows 0 and 1 of each frame about the z axis by angle and flattens them into the plane
// (their z parts become 0), then resets row 2 to the z axis. Example: row 0 = (1, 0, 0.5) at angle
// π/2 becomes (0, 1, 0).
void CPieceCut::rotateFrames(float angle)
{
    // Since angle is a float, sin and cos are taken by the float overloads and only then widened,
    // so the turn has single precision.
    const double s = static_cast<double>(std::sin(angle)), c = static_cast<double>(std::cos(angle));
    for (LocalFrame& f : m_frames) {
        for (int r = 0; r < 2; ++r) {
            const double x = f[static_cast<size_t>(3 * r)], y = f[static_cast<size_t>(3 * r + 1)];
            f[static_cast<size_t>(3 * r)] = c * x - s * y;
            f[static_cast<size_t>(3 * r + 1)] = s * x + c * y;
            f[static_cast<size_t>(3 * r + 2)] = 0.0;
        }
        f[6] = 0.0;
        f[7] = 0.0;
        f[8] = 1.0;
    }
}

// Row 0 is the normalised sum of a and b, the bisector of the two directions. Row 1 is (d1, -d0,
// 0), and row 2 is the z axis. Example: a = (1,0,0) and b = (0,1,0) give d = (0.707, 0.707, 0) and
// row 1 = (0.707, -0.707, 0). Row 1 has unit length only when d has no z part.
LocalFrame CPieceCut::frameFromDirections(const double* a, const double* b)
{
    double d[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The negated test also catches NaN. When a and b cancel, the frame is built from a alone;
    // when a is zero too, d stays zero and both rows come out zero.
    if (!(len > 0.0)) {
        d[0] = a[0];
        d[1] = a[1];
        d[2] = a[2];
        len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    if (len > 0.0)
        for (double& v : d)
            v /= len;
    return LocalFrame{d[0], d[1], d[2], d[1], -d[0], 0.0, 0.0, 0.0, 1.0};
}

// ==== Section and piece deformation ==============================================================

namespace {

// Row r of the row-major 3×3 frame, read as a point.
Point3D frameRow(const LocalFrame& f, int r)
{
    return Point3D(f[static_cast<size_t>(3 * r)], f[static_cast<size_t>(3 * r + 1)], f[static_cast<size_t>(3 * r + 2)]);
}

// Rows 0 and 1 of the frame are unit vectors at right angles (a record's frame where no line
// gave one is all zeros).
bool isFrame(const LocalFrame& f, double tolerance)
{
    // Row 2 is not checked. The line's own frames are tested at 1e-6, and the crossing records'
    // frames in deformToCuts at the looser 1e-3.
    const Point3D a = frameRow(f, 0), b = frameRow(f, 1);
    return std::fabs(a.dot(a) - 1.0) <= tolerance && std::fabs(b.dot(b) - 1.0) <= tolerance &&
           std::fabs(a.dot(b)) <= tolerance;
}

// The line's own shape, as its local-frame deformation holds it (the shape it had when that
// system was set up: the section's sub-line as cut out): every vertex's offset from the anchor
// vertex (its first or its last), and the frame at the anchor. False when the system is missing
// or a frame is not orthonormal in the plane.
bool restShapeAtAnchor(CPolygon& line, bool anchorAtStart, std::vector<Point3D>& offsets, LocalFrame& anchorFrame)
{
    // A single vertex has no edge, so no shape.
    const int n = line.getVertexNum();
    if (n < 2)
        return false;
    // This is run first so that the scratch edges and m_localFrames exist before they are read;
    // their sizes are then checked against the vertex count.
    line.LocalFrameDeform_init();
    const std::vector<std::vector<Point3D>>& localEdges = line.deformScratch().m_localEdges;
    if (static_cast<int>(localEdges.size()) != n || static_cast<int>(line.m_localFrames.size()) != n)
        return false;
    for (const LocalFrame& f : line.m_localFrames)
        if (!isFrame(f, 1e-6))
            return false;
    // Each vertex keeps its edge to the next one in its own frame: (e.row0, e.row1, e.row2).
    std::vector<Point3D> q(static_cast<size_t>(n));
    // Rebuilds the polyline from q[0] at the origin by adding each vertex's stored edge, expressed
    // in that vertex's frame. The result is the line's shape up to a rigid move. Example: identity
    // frames and edges (1,0,0), (0,2,0) give q = (0,0,0), (1,0,0), (1,2,0).
    for (int i = 0; i + 1 < n; ++i) {
        const auto& edges = localEdges[static_cast<size_t>(i)];
        const size_t next = i == 0 ? 0 : 1;  // the neighbours are (i - 1, i + 1), only i + 1 at 0
        if (next >= edges.size())
            return false;
        const Point3D l = edges[next];
        const LocalFrame& F = line.m_localFrames[static_cast<size_t>(i)];
        q[static_cast<size_t>(i) + 1] =
            q[static_cast<size_t>(i)] + frameRow(F, 0) * l.x + frameRow(F, 1) * l.y + frameRow(F, 2) * l.z;
    }
    // Offsets are taken relative to the anchor, so the anchor's own offset is zero. Example, with
    // the q above and the anchor at the end: (-1,-2,0), (0,-2,0), (0,0,0).
    const size_t a = anchorAtStart ? 0 : static_cast<size_t>(n - 1);
    anchorFrame = line.m_localFrames[a];
    offsets.resize(q.size());
    for (size_t k = 0; k < q.size(); ++k)
        offsets[k] = q[k] - q[a];
    return true;
}

// A line with one free end moves rigidly with its anchor vertex to the crossing point p. With the
// crossing's frame (rotation mode 1) its anchor frame is turned onto that frame and the result is
// written where the local-frame deformation writes (the 3D points, the vertices); without one it
// keeps its own direction and only its vertices move. False when the line's own shape cannot be
// had.
bool placeFreeLine(CPolygon& line, bool anchorAtStart, const std::array<double, 3>& p, const LocalFrame* frame)
{
    // The edge walk and the frame checks must succeed before anything on the line is written.
    std::vector<Point3D> offsets;
    LocalFrame own{};
    if (!restShapeAtAnchor(line, anchorAtStart, offsets, own))
        return false;
    const Point3D P(p[0], p[1], p[2]);
    // Without a frame only the x and y of the offsets are used, the 3D points are left as they
    // are, and the shape keeps its current direction.
    if (!frame) {
        for (size_t k = 0; k < offsets.size(); ++k)
            line.m_pts[k]->set(P.x + offsets[k].x, P.y + offsets[k].y);
        line.updateScreenPoints();
        line.m_plgValid = false;
        return true;
    }
    std::vector<Point3D> placed;
    placed.reserve(offsets.size());
    for (const Point3D& d : offsets) {
        // Each offset is written in the anchor frame's coordinates (u, v, w) and rebuilt in the
        // crossing's frame, which rotates the own frame onto the target one. Example: own frame
        // identity, target rows (0,1,0), (-1,0,0), (0,0,1), offset (1,0,0): u = 1, so r = P +
        // (0,1,0).
        const double u = d.dot(frameRow(own, 0)), v = d.dot(frameRow(own, 1)), w = d.dot(frameRow(own, 2));
        const Point3D r = P + frameRow(*frame, 0) * u + frameRow(*frame, 1) * v + frameRow(*frame, 2) * w;
        // A non-finite result returns before any output is written, because the placed points are
        // stored only after the loop.
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z))
            return false;
        placed.push_back(r);
    }
    // The two output flags are independent, so either or both of the 3D points and the vertices
    // may be written.
    if (g_outTo3d)
        line.m_pts3D = placed;
    if (g_outTo2d) {
        for (size_t k = 0; k < placed.size(); ++k)
            line.m_pts[k]->set(placed[k].x, placed[k].y);
        line.updateScreenPoints();
        line.m_plgValid = false;
    }
    return true;
}

}  // namespace

// For every pair of cut indices (a, b) of the section, each sub-line between those cuts is bent to
// the points (and, in rotation mode 1, the frames) that its two crossings name in the given
// records. A null record or an out-of-range index skips that pair or line.
void CPieceSection::deformToCuts(const std::vector<const CPieceCut*>& cuts)
{
    const bool frames = g_linearRotation == 1;
    for (const auto& [a, b] : m_cutPairs) {
        if (a < 0 || b < 0 || static_cast<size_t>(a) >= cuts.size() || static_cast<size_t>(b) >= cuts.size())
            continue;
        const CPieceCut* ca = cuts[static_cast<size_t>(a)];
        const CPieceCut* cb = cuts[static_cast<size_t>(b)];
        if (!ca || !cb)
            continue;
        const auto& lines = m_subLines[static_cast<size_t>(a)][static_cast<size_t>(b)];
        const auto& crossings = m_subLineCrossings[static_cast<size_t>(a)][static_cast<size_t>(b)];
        // Lines and crossings are walked in step; surplus entries in either list are ignored.
        for (size_t i = 0; i < lines.size() && i < crossings.size(); ++i) {
            CPolygon* line = lines[i];
            const auto [ia, ib] = crossings[i];
            // Exactly one of the two crossing indices is negative here.
            if (line && line->getVertexNum() > 0 && (ia < 0) != (ib < 0)) {
                // One end free: the line keeps its own shape and follows its other end to that
                // end's crossing, turned with the crossing's frame when the records carry frames.
                const bool atStart = ia >= 0;
                const CPieceCut* c = atStart ? ca : cb;
                const int k = atStart ? ia : ib;
                // A crossing index past the record's points leaves the line untouched.
                if (static_cast<size_t>(k) < c->m_points.size()) {
                    const auto& p = c->m_points[static_cast<size_t>(k)];
                    // A frame is used only in rotation mode 1 and only if it passes the 1e-3
                    // check. Otherwise it is null and the line keeps its own direction.
                    const LocalFrame* f = frames && static_cast<size_t>(k) < c->m_frames.size() &&
                                                  isFrame(c->m_frames[static_cast<size_t>(k)], 1e-3)
                                              ? &c->m_frames[static_cast<size_t>(k)]
                                              : nullptr;
                    // When the rest shape cannot be rebuilt, the whole line is translated so that
                    // the x and y of its anchor vertex land on p.
                    if (!placeFreeLine(*line, atStart, p, f)) {
                        const Point2D* v = atStart ? line->firstVertex() : line->lastVertex();
                        line->translate(p[0] - v->x, p[1] - v->y);
                    }
                }
                continue;
            }
            // The two-ended case needs a non-null line and two valid crossing indices.
            if (!line || ia < 0 || ib < 0 || static_cast<size_t>(ia) >= ca->m_points.size() ||
                static_cast<size_t>(ib) >= cb->m_points.size())
                continue;
            const auto& pa = ca->m_points[static_cast<size_t>(ia)];
            const auto& pb = cb->m_points[static_cast<size_t>(ib)];
            // Frames are used only when both records hold a frame at those indices; unlike the
            // free-end case, they are not checked for orthonormality here.
            if (frames && static_cast<size_t>(ia) < ca->m_frames.size() &&
                static_cast<size_t>(ib) < cb->m_frames.size()) {
                line->LocalFrameDeform_Deform(ca->m_frames[static_cast<size_t>(ia)].data(),
                                              cb->m_frames[static_cast<size_t>(ib)].data(), pa[0], pa[1], pa[2], pb[0],
                                              pb[1], pb[2]);
            } else {
                // The end-point deformation takes only the x and y of the two record points.
                line->EndPointLaplacian_Deform(Point2D(pa[0], pa[1]), Point2D(pb[0], pb[1]));
            }
        }
    }
}

// The start record becomes index 0 and the end record index 1, so the section's cut pairs must
// name 0 and 1.
void CPieceSection::deformToJoinCuts(const CPieceCut* const cuts[2])
{
    deformToCuts({cuts[0], cuts[1]});
}

// The list holds pointers into cuts, which therefore must not change during the call.
void CPieceSection::deformToHandleCuts(const std::vector<CPieceCut>& cuts)
{
    std::vector<const CPieceCut*> list;
    for (const CPieceCut& c : cuts)
        list.push_back(&c);
    deformToCuts(list);
}

// Moves the lone regions and the sections' holes, but not the sections' lines.
void CPiece::translateRegions(double dx, double dy)
{
    for (CPolygon* p : m_loneRegions)
        p->translate(dx, dy);
    for (CPieceSection& s : m_sections)
        s.translateHoles(dx, dy);
}

namespace {

// Scales a polygon along the unit direction u by k about a (across u it keeps its place).
void scaleAlong(CPolygon& p, const Point2D& a, const Point2D& u, double k)
{
    // Axis-aligned directions scale directly. Any other direction is rotated onto the x axis about
    // a, scaled in x about a.x, and rotated back. Example: u = (0.6, 0.8) gives theta ≈ 0.927.
    if (u.y == 0.0) {
        p.scaleX(k, a.x);
    } else if (u.x == 0.0) {
        p.scaleY(k, a.y);
    } else {
        const double theta = std::atan2(u.y, u.x);
        p.rotate(-theta, a.x, a.y);
        p.scaleX(k, a.x);
        p.rotate(theta, a.x, a.y);
    }
}

// The mean x and y of the cut's points. An empty cut would divide by zero, so both callers below
// check for points first.
Point2D meanPoint(const CPieceCut& c)
{
    Point2D m;
    for (const auto& q : c.m_points) {
        m.x += q[0];
        m.y += q[1];
    }
    return m / static_cast<double>(c.m_points.size());
}

// The squeeze that takes a to a2 and b to b2 along the line from a to b (positions before the
// piece's move); none where they stay, or where the regions would be turned inside out.
RegionSqueeze squeezeBetween(const Point2D& a, const Point2D& b, const Point2D& a2, const Point2D& b2)
{
    // sa and sb are the moves of a and b along u. k = (L + sb - sa) / L is the new length over the
    // old one, and the shift sa carries a to a2. Example: a = (0,0), b = (10,0), a2 = (1,0), b2 =
    // (13,0) give sa = 1, sb = 3, k = 1.2; the point at 10 scales to 12 and shifts to 13.
    const Point2D ab = b - a;
    const double L = std::hypot(ab.x, ab.y);
    if (!(L > 0.0) || !std::isfinite(L))
        return {};
    const Point2D u = ab / L;
    const Point2D da = a2 - a, db = b2 - b;
    const double sa = da.x * u.x + da.y * u.y, sb = db.x * u.x + db.y * u.y;
    const double k = 1.0 + (sb - sa) / L;
    // When both ends move less than 1e-9·L along u, the empty squeeze is returned.
    if (std::fabs(sa) <= 1e-9 * L && std::fabs(sb) <= 1e-9 * L)
        return {};
    if (!(k > 0.0) || !std::isfinite(k))
        return {};
    // squeezeRegions reads these as the anchor a, the direction u, the factor k, the shift along
    // u, and the flag it tests before doing anything.
    return {a, u, k, sa, true};
}

}  // namespace

// The piece's own start and end records are compared with the targets' means taken back by d, the
// translation applied afterwards, so both are measured in the piece's unmoved positions.
RegionSqueeze squeezeOfPiece(const CPiece& p, const CPieceCut& start, const CPieceCut& end, const Point2D& d)
{
    if (p.m_cutRecords.size() < 2 || p.m_cutRecords[0].m_points.empty() || p.m_cutRecords[1].m_points.empty() ||
        start.m_points.empty() || end.m_points.empty())
        return {};
    return squeezeBetween(meanPoint(p.m_cutRecords[0]), meanPoint(p.m_cutRecords[1]), meanPoint(start) - d,
                          meanPoint(end) - d);
}

// For a handle, the node is both a and a2, so sa = 0 and only the handle's one cut stretches the
// regions.
RegionSqueeze squeezeOfHandle(const CPiece& h, const Point2D& node, const std::vector<CPieceCut>& cuts,
                              const Point2D& d)
{
    if (h.m_cutRecords.size() != 1 || cuts.size() != 1 || h.m_cutRecords[0].m_points.empty() ||
        cuts[0].m_points.empty())
        return {};
    return squeezeBetween(node, meanPoint(h.m_cutRecords[0]), node, meanPoint(cuts[0]) - d);
}

// Each region is scaled first and then shifted along u. The lone regions and the sections' outline
// holes are squeezed; the sections' lines are not.
void CPiece::squeezeRegions(const RegionSqueeze& s)
{
    if (!s.any)
        return;
    auto squeeze = [&s](CPolygon& p) {
        scaleAlong(p, s.a, s.u, s.k);
        p.translate(s.shift * s.u.x, s.shift * s.u.y);
    };
    for (CPolygon* r : m_loneRegions)
        squeeze(*r);
    for (CPieceSection& section : m_sections)
        for (CPolygon* h : section.m_outlineHoles)
            squeeze(*h);
}

// Turns lone regions and outline holes about the reference point, in single precision.
void CPiece::rotateRegions(float angle)
{
    const float cx = static_cast<float>(m_refPoint[0]), cy = static_cast<float>(m_refPoint[1]);
    rotatePolygons(m_loneRegions, angle, cx, cy);
    for (CPieceSection& s : m_sections)
        rotatePolygons(s.m_outlineHoles, angle, cx, cy);
}

void CPiece::rotateDrawables(float angle)
{
    rotatePolygons(m_drawables, angle, static_cast<float>(m_refPoint[0]), static_cast<float>(m_refPoint[1]));
}

void CPiece::deformSectionsToJoinCuts(const CPieceCut& start, const CPieceCut& end)
{
    const CPieceCut* cuts[2] = {&start, &end};
    for (CPieceSection& s : m_sections)
        s.deformToJoinCuts(cuts);
}

void CPiece::deformSectionsToHandleCuts(const std::vector<CPieceCut>& cuts)
{
    for (CPieceSection& s : m_sections)
        s.deformToHandleCuts(cuts);
}

// Bends the sections back onto the piece's own cut records.
void CPiece::deformSectionsToOwnCuts()
{
    for (CPieceSection& s : m_sections)
        s.deformToHandleCuts(m_cutRecords);
}

// Adds to x the mean y difference over the shorter record's count; an empty record returns x
// unchanged. Example: a's y values (2, 4) and b's (1, 1) give x + 2.
float CPiece::meanCutHeightOffset(float x, const CPieceCut& a, const CPieceCut& b)
{
    const size_t n = std::min(a.m_points.size(), b.m_points.size());
    if (n == 0)
        return x;
    float sum = 0.0f;
    for (size_t k = 0; k < n; ++k)
        sum += static_cast<float>(a.m_points[k][1] - b.m_points[k][1]);
    return x + sum / static_cast<float>(n);
}

// ==== Junction records ===========================================================================

namespace {

// Out-of-range indices get a shared empty record, so callers can read its point count without
// checking the index.
const CPieceCut& recordOf(const CPiece& p, size_t k)
{
    static const CPieceCut kEmpty;
    return k < p.m_cutRecords.size() ? p.m_cutRecords[k] : kEmpty;
}

// The crossings of a piece's cut that anchor a line whose other end is free (an open line that
// stops short of the piece's other cuts), flagged by crossing index.
std::vector<char> freeAnchors(const CPiece& p, int cut)
{
    // In the end map of this cut, an end with a negative otherCut marks crossing k as anchoring a
    // free line. The flag vector is only as long as the largest flagged index plus one.
    std::vector<char> flags;
    if (cut < 0 || static_cast<size_t>(cut) >= p.m_endMaps.size())
        return flags;
    for (const auto& [k, e] : p.m_endMaps[static_cast<size_t>(cut)])
        if (e.otherCut < 0 && k >= 0) {
            if (flags.size() <= static_cast<size_t>(k))
                flags.resize(static_cast<size_t>(k) + 1, 0);
            flags[static_cast<size_t>(k)] = 1;
        }
    return flags;
}

bool flagged(const std::vector<char>& flags, size_t k)
{
    return k < flags.size() && flags[k];
}

// Junction between the left piece's end cut and the right piece's start cut. A crossing that
// anchors a free line on either side (`leftFree` by the left record's index, `rightFree` by the
// right one's) keeps each side's own frame: the common frame bends lines that are held at both
// ends to meet across the junction, while a free line would only turn about its anchor, away from
// where it was drawn.
void joinRecords(const CPieceCut& leftEnd, Point2D dl, const CPieceCut& rightStart, Point2D dr, CPieceCut& join,
                 CPieceCut& joinRev, bool frames, const std::vector<char>& leftFree,
                 const std::vector<char>& rightFree, bool seam = false, double seamX = 0.0, double seamLift = 0.0)
{
    // Each join point is the midpoint of the left point moved by dl and the right point moved by
    // dr. The right point is read at index m-1-k because the right start cut runs the other way.
    // joinRev holds the same points reversed, in the right piece's order. Example: left (0,0,0),
    // dl = (1,0), right (2,2,0), dr = (0,0) give q = (1.5, 1, 0).
    const size_t m = leftEnd.m_points.size();
    join.m_points.assign(m, {0.0, 0.0, 0.0});
    joinRev.m_points.assign(m, {0.0, 0.0, 0.0});
    // Rotation mode 0 bends by the end points alone: the records carry no frames.
    join.m_frames.assign(frames ? m : 0, LocalFrame{});
    joinRev.m_frames.assign(frames ? m : 0, LocalFrame{});
    const size_t mr = rightStart.m_points.size();
    for (size_t k = 0; k < m; ++k) {
        const auto& l = leftEnd.m_points[k];
        // Both sides are joined only by records of equal counts; anything else joins the left alone.
        const auto& r = mr == m ? rightStart.m_points[m - 1 - k] : l;
        std::array<double, 3> q;
        // On the seam, x is fixed at seamX and z at 0, the displacements are not used, and y is
        // the mean of the raw heights with the lift added. Example: l.y = 1, r.y = 3, lift 2 give
        // y = 3.
        if (seam) {
            q = {seamX, (l[1] + r[1] + seamLift) / 2.0, 0.0};
        } else {
            const double lx = l[0] + dl.x, ly = l[1] + dl.y, lz = l[2];
            // When the counts differ, r is l itself, so q is just the left point moved by dl.
            const double rx = (mr == m ? r[0] + dr.x : lx), ry = (mr == m ? r[1] + dr.y : ly), rz = r[2];
            q = {lx + 0.5 * (rx - lx), ly + 0.5 * (ry - ly), lz + 0.5 * (rz - lz)};
        }
        join.m_points[k] = q;
        joinRev.m_points[m - 1 - k] = q;
        // A join frame is written only where the left record has one; the other entries keep the
        // all-zero frame they were given above.
        if (!frames || k >= leftEnd.m_frames.size())
            continue;
        const LocalFrame& fl = leftEnd.m_frames[k];
        // Falls back to the left frame when the counts differ or the right record has no frame at
        // that index.
        const LocalFrame& fr = mr == m && m - 1 - k < rightStart.m_frames.size() ? rightStart.m_frames[m - 1 - k] : fl;
        // c is the dot product of the two frames' row 1. At or below g_frameAlign, or at a free
        // anchor on either side, each side keeps its own frame. Otherwise both sides share the
        // bisecting frame.
        const float c = static_cast<float>(fl[3] * fr[3] + fl[4] * fr[4] + fl[5] * fr[5]);
        if (c <= g_frameAlign || flagged(leftFree, k) || (mr == m && flagged(rightFree, m - 1 - k))) {
            join.m_frames[k] = fl;
            joinRev.m_frames[m - 1 - k] = fr;
        } else {
            const LocalFrame f = CPieceCut::frameFromDirections(fl.data(), fr.data());
            join.m_frames[k] = f;
            joinRev.m_frames[m - 1 - k] = f;
        }
    }
}

// The node's move from its rest position to its current one; a zero vector for an index outside
// either list.
Point2D displacementOf(const SynthesisContext& S, int node)
{
    if (node < 0 || static_cast<size_t>(node) >= S.m_ArtiGraph_Vcur.size() ||
        static_cast<size_t>(node) >= S.m_ArtiGraph_V.size())
        return Point2D();
    return S.m_ArtiGraph_Vcur[static_cast<size_t>(node)] - S.m_ArtiGraph_V[static_cast<size_t>(node)];
}

// The translation that takes the piece's reference point onto its placed point for position j of
// the cage.
Point2D placedAt(const SynthesisContext& S, size_t cage, size_t j, const CPiece& p)
{
    const Point2D ref(p.m_refPoint[0], p.m_refPoint[1]);
    if (cage < S.m_resultPoints.size() && j < S.m_resultPoints[cage].size())
        return S.m_resultPoints[cage][j] - ref;
    return Point2D();  // no point placed for this position: the piece stays where it is
}

// The y values are summed as floats and only widened at the end.
double sumY(const CPieceCut& c)
{
    float s = 0.0f;  // accumulated in single precision
    for (const auto& p : c.m_points)
        s += static_cast<float>(p[1]);
    return static_cast<double>(s);
}

// The mean height step from the left cut to the right one, in single precision like the sums;
// the left cut has points.
double meanStep(const CPieceCut& left, const CPieceCut& right)
{
    // Example: left y values (3, 5) and right y values (1, 1) give (8 - 2) / 2 = 3.
    return static_cast<double>(static_cast<float>(sumY(left) - sumY(right)) /
                               static_cast<float>(left.m_points.size()));
}

// Every index of a chosen path names one of the cage's pieces.
bool pathNamesPieces(const std::deque<int>& path, const std::vector<CPiece>& pieces)
{
    for (int p : path)
        if (p < 0 || static_cast<size_t>(p) >= pieces.size())
            return false;
    return true;
}

// Solves the fairing rows (unknowns n); false when the system cannot be factorised.
bool solveFairing(RowMat& rows, const std::vector<double>& rhs, int n, std::vector<double>& x)
{
    // Fixes the column count at n; a system with fewer rows than unknowns is refused before it is
    // factorised.
    rows.ncols = n;
    CsrMatrix A;
    if (n <= 0 || rows.nrows() < n || !rowMatToCsr(A, rows))
        return false;
    SparseLeastSquares solver;
    if (!solver.factorize(A))
        return false;
    x.assign(static_cast<size_t>(n), 0.0);
    // Solves for a single right-hand side; any non-finite entry in the result makes the whole
    // solve count as failed.
    if (!solver.solve(rhs.data(), x.data(), 1))
        return false;
    for (double v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

}  // namespace

// Rebuilds the junction records for every cage, and for an open chain also the handles' cuts, from
// the current placements, sliding offsets and frames.
void CMultiPolygon::updateDeformation()
{
    SynthesisContext& S = synthesis();
    if (!S.firstCageHasChain())
        return;
    // From here on, the result assembly bends its copies to these records.
    S.m_seamlessCuts = true;
    const size_t cages = std::min(S.m_Piece.size(), S.m_cagePath.size());
    // Every cage counts as joined unless a check below clears it; the handle cuts read this flag.
    std::vector<char> joined(S.m_Piece.size(), 1);
    S.m_JoinCuts.resize(S.m_Piece.size());
    S.m_JoinCutsRev.resize(S.m_Piece.size());
    const bool sliding = g_connectionMode == 1;
    const bool frames = g_linearRotation == 1;

    if (g_notLoopy) {
        // The sliding offsets are refitted before they are read below.
        if (g_fairing && sliding)
            fairSlidingsOpen();
        for (size_t i = 0; i < cages; ++i) {
            const std::vector<CPiece>& pieces = S.m_Piece[i];
            const std::deque<int>& path = S.m_cagePath[i];
            const size_t n = path.size();
            // A cage with fewer than two pieces or without a graph edge is not joined; its old
            // records are left as they are.
            if (pieces.size() < 2 || i >= S.m_ArtiGraph_E.size()) {
                joined[i] = 0;
                continue;
            }
            const CPiece& first = pieces.front();
            const CPiece& last = pieces.back();
            // With an empty path, the single junction joins the cage's first and last pieces
            // directly, and it is built only when their records have equal point counts.
            if (n == 0 && recordOf(first, 1).m_points.size() != recordOf(last, 0).m_points.size()) {
                joined[i] = 0;
                continue;
            }
            // There are n + 1 junctions: one at the start node, one between each pair of
            // consecutive chosen pieces, and one at the end node.
            S.m_JoinCuts[i].resize(n + 1);
            S.m_JoinCutsRev[i].resize(n + 1);
            const Point2D dA = displacementOf(S, S.m_ArtiGraph_E[i].first);
            Point2D dB = displacementOf(S, S.m_ArtiGraph_E[i].second);
            // Sliding applies only when there are n + 1 offsets; the last one lifts the chain's
            // end node.
            const bool slide = sliding && S.m_Slidings.size() == n + 1;
            if (slide)
                dB.y += static_cast<double>(S.m_Slidings[n]);
            for (size_t j = 0; j <= n; ++j) {
                // At the two ends, or for an out-of-range path index, the cage's first and last
                // pieces supply the records.
                const int lp = j == 0 ? -1 : path[j - 1];
                const int rp = j == n ? -1 : path[j];
                const bool lok = lp >= 0 && static_cast<size_t>(lp) < pieces.size();
                const bool rok = rp >= 0 && static_cast<size_t>(rp) < pieces.size();
                const CPiece& left = j == 0 || !lok ? first : pieces[static_cast<size_t>(lp)];
                const CPiece& right = j == n || !rok ? last : pieces[static_cast<size_t>(rp)];
                Point2D dl = j == 0 ? dA : placedAt(S, i, j - 1, left);
                Point2D dr = j == n ? dB : placedAt(S, i, j, right);
                // Each chosen piece's own offset is added to the height of its side of the
                // junction. The start node side gets none; the end node side got m_Slidings[n]
                // above.
                if (slide) {
                    if (j > 0)
                        dl.y += static_cast<double>(S.m_Slidings[j - 1]);
                    if (j < n)
                        dr.y += static_cast<double>(S.m_Slidings[j]);
                }
                // The end entries stand for the handles, whose lines they do not hold.
                const int nodeA = S.m_ArtiGraph_E[i].first, nodeB = S.m_ArtiGraph_E[i].second;
                const std::vector<char> leftFree =
                    j == 0 ? (nodeA >= 0 && static_cast<size_t>(nodeA) < S.m_Handle.size()
                                  ? freeAnchors(S.m_Handle[static_cast<size_t>(nodeA)],
                                                edgeSlotOfNode(nodeA, static_cast<int>(i)))
                                  : std::vector<char>())
                           : freeAnchors(left, 1);
                const std::vector<char> rightFree =
                    j == n ? (nodeB >= 0 && static_cast<size_t>(nodeB) < S.m_Handle.size()
                                  ? freeAnchors(S.m_Handle[static_cast<size_t>(nodeB)],
                                                edgeSlotOfNode(nodeB, static_cast<int>(i)))
                                  : std::vector<char>())
                           : freeAnchors(right, 0);
                joinRecords(recordOf(left, 1), dl, recordOf(right, 0), dr, S.m_JoinCuts[i][j], S.m_JoinCutsRev[i][j],
                            frames, leftFree, rightFree);
            }
        }
        // The handles' cuts: the junctions at their ends, or their own cuts moved along.
        S.m_HandleCuts.resize(S.m_Handle.size());
        // One cut is built for each edge at each handle, in the order of the handle's edge list.
        for (size_t h = 0; h < S.m_Handle.size() && h < S.m_nodeEdges.size(); ++h) {
            const auto& edges = S.m_nodeEdges[h];
            S.m_HandleCuts[h].resize(edges.size());
            const Point2D d = displacementOf(S, static_cast<int>(h));
            for (size_t k = 0; k < edges.size(); ++k) {
                const size_t e = static_cast<size_t>(edges[k]);
                CPieceCut& hc = S.m_HandleCuts[h][k];
                // An edge that names no cage of at least two pieces gets an empty cut.
                if (e >= S.m_Piece.size() || e >= S.m_ArtiGraph_E.size() || S.m_Piece[e].size() < 2) {
                    hc.clear();
                    continue;
                }
                // As the edge's first node, the handle takes the first junction. Otherwise it
                // takes the last reversed junction, which lists the points in the handle's own
                // order.
                const bool firstNode = S.m_ArtiGraph_E[e].first == static_cast<int>(h);
                if (joined[e] && !S.m_JoinCuts[e].empty()) {
                    hc = firstNode ? S.m_JoinCuts[e].front() : S.m_JoinCutsRev[e].back();
                    continue;
                }
                // For a cage that is not joined, the handle's side is the adjacent piece's own
                // record moved by the handle's displacement.
                hc.clear();
                const CPieceCut& own = firstNode ? recordOf(S.m_Piece[e].front(), 1) : recordOf(S.m_Piece[e].back(), 0);
                for (const auto& p : own.m_points)
                    hc.m_points.push_back({p[0] + d.x, p[1] + d.y, p[2]});
                if (frames)
                    hc.m_frames = own.m_frames;
            }
        }
        return;
    }

    // Closed loop.
    if (S.m_cagePath[0].size() < 2)
        return;
    if (g_fairing && sliding)
        fairSlidingsLoop();
    // Junction 0 is the seam between the last and the first chosen piece; junction j ≥ 1 lies
    // between pieces j-1 and j.
    for (size_t i = 0; i < cages; ++i) {
        const std::vector<CPiece>& pieces = S.m_Piece[i];
        const std::deque<int>& path = S.m_cagePath[i];
        const size_t n = path.size();
        // Clearing the records here leaves these cages' pieces unbent during assembly.
        if (n == 0 || pieces.size() < 2) {
            S.m_JoinCuts[i].clear();
            S.m_JoinCutsRev[i].clear();
            continue;
        }
        // An out-of-range path index falls back to the cage's first piece.
        auto pieceAt = [&](size_t j) -> const CPiece& {
            const int p = path[j];
            return p >= 0 && static_cast<size_t>(p) < pieces.size() ? pieces[static_cast<size_t>(p)] : pieces.front();
        };
        S.m_JoinCuts[i].resize(n);
        S.m_JoinCutsRev[i].resize(n);
        // Sliding applies only when there is exactly one offset per chosen piece.
        const bool slide = sliding && S.m_Slidings.size() == n;
        // The seam between the last and the first piece, at the start of the cage's axis.
        const double seamX = !S.m_cageAxis.empty() ? S.m_cageAxis[0][0].x : 0.0;
        // Example: seam heights l.y = 1 and r.y = 3 with offsets back 0.5 and front 1.5 give a
        // lift of 2 and a seam height of (1 + 3 + 2) / 2 = 3.
        const double lift = sliding && !S.m_Slidings.empty()
                                ? static_cast<double>(S.m_Slidings.back()) + static_cast<double>(S.m_Slidings.front())
                                : 0.0;
        joinRecords(recordOf(pieceAt(n - 1), 1), Point2D(), recordOf(pieceAt(0), 0), Point2D(), S.m_JoinCuts[i][0],
                    S.m_JoinCutsRev[i][0], frames, freeAnchors(pieceAt(n - 1), 1), freeAnchors(pieceAt(0), 0), true,
                    seamX, lift);
        for (size_t j = 1; j < n; ++j) {
            const CPiece& left = pieceAt(j - 1);
            const CPiece& right = pieceAt(j);
            Point2D dl = placedAt(S, i, j - 1, left);
            Point2D dr = placedAt(S, i, j, right);
            if (slide) {
                dl.y += static_cast<double>(S.m_Slidings[j - 1]);
                dr.y += static_cast<double>(S.m_Slidings[j]);
            }
            joinRecords(recordOf(left, 1), dl, recordOf(right, 0), dr, S.m_JoinCuts[i][j], S.m_JoinCutsRev[i][j],
                        frames, freeAnchors(left, 1), freeAnchors(right, 0));
        }
    }
}

// ==== Fairing ====================================================================================

void CMultiPolygon::fairSlidingsOpen()
{
    // Fits one height offset per chosen piece of the first cage, with the two handles held at 0.
    // Each row asks that x[plus] - x[minus] equal the mean height step across one junction, and
    // least squares spreads the misfit. Example, n = 1: x0 = s0 and -x0 = s1 give x0 = (s0 - s1) /
    // 2.
    SynthesisContext& S = synthesis();
    // Rows 0 and n read handles 0 and 1, so at least two handles are needed.
    if (S.m_cagePath.empty() || S.m_Piece.empty() || S.m_Handle.size() < 2)
        return;
    const std::deque<int>& path = S.m_cagePath[0];
    const std::vector<CPiece>& pieces = S.m_Piece[0];
    const int n = static_cast<int>(path.size());
    if (n == 0)
        return;
    // A path index outside the piece list leaves the offsets as they were.
    if (!pathNamesPieces(path, pieces))
        return;
    auto piece = [&](int j) -> const CPiece& { return pieces[static_cast<size_t>(path[static_cast<size_t>(j)])]; };
    RowMat rows;
    rows.rows.resize(static_cast<size_t>(n + 1));
    std::vector<double> rhs(static_cast<size_t>(n + 1), 0.0);
    // A row whose left cut has no points says nothing: it stays empty (and so weightless).
    auto row = [&](int r, const CPieceCut& left, const CPieceCut& right, int minus, int plus) {
        const size_t count = left.m_points.size();
        if (count == 0)
            return;
        if (minus >= 0)
            rows.rows[static_cast<size_t>(r)][minus] = -1.0;
        if (plus >= 0)
            rows.rows[static_cast<size_t>(r)][plus] = 1.0;
        rhs[static_cast<size_t>(r)] = meanStep(left, right);
    };
    // Row 0 runs from handle 0's record 0 to the first piece's start; row n runs from the last
    // piece's end to handle 1's record 0.
    row(0, recordOf(S.m_Handle[0], 0), recordOf(piece(0), 0), -1, 0);
    for (int j = 1; j < n; ++j)
        row(j, recordOf(piece(j - 1), 1), recordOf(piece(j), 0), j - 1, j);
    row(n, recordOf(piece(n - 1), 1), recordOf(S.m_Handle[1], 0), n - 1, -1);
    std::vector<double> x;
    // When the solve fails, the offsets are left unchanged.
    if (!solveFairing(rows, rhs, n, x))
        return;
    // Offsets for every piece and one for the chain end, whatever the last synthesis left.
    S.m_Slidings.resize(static_cast<size_t>(n + 1), 0.0f);
    // The saved copy holds the previous offsets, padded with zeros to the new length.
    S.m_SavedSlidings = S.m_Slidings;
    for (int j = 0; j < n; ++j)
        S.m_Slidings[static_cast<size_t>(j)] = static_cast<float>(x[static_cast<size_t>(j)]);
    S.m_Slidings[static_cast<size_t>(n)] = 0.0f;
}

// Around a loop the junction rows alone fix the offsets only up to a common constant, so an extra
// row of weight 100 with right side 0 holds x0 near 0. Example, n = 2: x1 - x0 = s0 and x0 - x1 =
// s1 give x1 ≈ (s0 - s1) / 2.
void CMultiPolygon::fairSlidingsLoop()
{
    SynthesisContext& S = synthesis();
    if (S.m_cagePath.empty() || S.m_Piece.empty())
        return;
    const std::deque<int>& path = S.m_cagePath[0];
    const std::vector<CPiece>& pieces = S.m_Piece[0];
    const int n = static_cast<int>(path.size());
    if (n == 0)
        return;
    if (!pathNamesPieces(path, pieces))
        return;
    auto piece = [&](int j) -> const CPiece& { return pieces[static_cast<size_t>(path[static_cast<size_t>(j)])]; };
    RowMat rows;
    rows.rows.resize(static_cast<size_t>(n + 1));
    std::vector<double> rhs(static_cast<size_t>(n + 1), 0.0);
    for (int c = 0; c < n; ++c) {
        const int next = (c + 1) % n;
        const CPieceCut& left = recordOf(piece(c), 1);
        const CPieceCut& right = recordOf(piece(next), 0);
        const size_t count = left.m_points.size();
        if (count == 0)
            continue;
        // Subtracting and adding, rather than assigning, lets the terms cancel to zero when n = 1
        // and next equals c.
        rows.rows[static_cast<size_t>(c)][c] -= 1.0;
        rows.rows[static_cast<size_t>(c)][next] += 1.0;
        rhs[static_cast<size_t>(c)] = meanStep(left, right);
    }
    rows.rows[static_cast<size_t>(n)][0] = 100.0;
    std::vector<double> x;
    if (!solveFairing(rows, rhs, n, x))
        return;
    // The offsets are resized to n, so an entry kept for an open chain's end is dropped.
    S.m_Slidings.resize(static_cast<size_t>(n), 0.0f);
    S.m_SavedSlidings = S.m_Slidings;
    for (int j = 0; j < n; ++j)
        S.m_Slidings[static_cast<size_t>(j)] = static_cast<float>(x[static_cast<size_t>(j)]);
}

// Fits one vertical offset for each lone region and each section of every chosen piece in the
// first cage. The left piece's first section is tied to the right piece's first section across
// each junction, and each piece's unknowns are locked to one another; the results go to
// m_DictateOffsets.
void CMultiPolygon::fairDictateOffsets()
{
    SynthesisContext& S = synthesis();
    if (!S.firstCageHasChain() || S.m_Piece.empty())
        return;
    const std::deque<int>& path = S.m_cagePath[0];
    const std::vector<CPiece>& pieces = S.m_Piece[0];
    if (!pathNamesPieces(path, pieces))
        return;
    // Unknowns: per chosen piece its lone regions, then its sections.
    std::vector<int> firstUnknown;
    int count = 0;
    for (int p : path) {
        // firstUnknown[j] is the index of piece j's first unknown, so the unknowns of piece j run
        // from there for its region and section count.
        firstUnknown.push_back(count);
        const CPiece& piece = pieces[static_cast<size_t>(p)];
        count += static_cast<int>(piece.m_loneRegions.size() + piece.m_sections.size());
    }
    if (count == 0)
        return;
    RowMat rows;
    std::vector<double> rhs;
    auto addRow = [&](std::map<int, double> r, double b) {
        rows.rows.push_back(std::move(r));
        rhs.push_back(b);
    };
    for (size_t j = 1; j < path.size(); ++j) {
        const CPiece& L = pieces[static_cast<size_t>(path[j - 1])];
        const CPiece& R = pieces[static_cast<size_t>(path[j])];
        const CPieceCut& a = recordOf(L, 1);
        const CPieceCut& b = recordOf(R, 0);
        const size_t m = std::min(a.m_points.size(), b.m_points.size());
        // The record points are taken in pairs (k, k+1); with an odd count the last point is not
        // used. The right record is read mirrored from its end.
        for (size_t k = 0; k + 1 < m; k += 2) {
            const double midA = (a.m_points[k][1] + a.m_points[k + 1][1]) / 2.0;
            const double midB = (b.m_points[m - 1 - k][1] + b.m_points[m - 2 - k][1]) / 2.0;
            // ua and ub name the first section of the left and right piece, which come after their
            // lone regions.
            const int ua = firstUnknown[j - 1] + static_cast<int>(L.m_loneRegions.size());
            const int ub = firstUnknown[j] + static_cast<int>(R.m_loneRegions.size());
            // A pair is skipped when either piece has no sections, because ua or ub would then
            // name some other unknown.
            if (L.m_sections.empty() || R.m_sections.empty())
                continue;
            std::map<int, double> r;
            r[ua] -= 1.0;
            r[ub] += 1.0;
            // The row asks x[ub] - x[ua] = midA - midB. Example: midA = 5 and midB = 3 ask the
            // right section to sit 2 above the left one.
            addRow(r, midA - midB);
        }
    }
    for (size_t j = 0; j < path.size(); ++j) {
        const CPiece& P = pieces[static_cast<size_t>(path[j])];
        const int u = firstUnknown[j];
        const int k = static_cast<int>(P.m_loneRegions.size() + P.m_sections.size());
        // Ties consecutive unknowns of the same piece together with weight g_lockWeight, pulling
        // them toward one shared offset.
        for (int t = 0; t + 1 < k; ++t)
            addRow({{u + t, static_cast<double>(g_lockWeight)}, {u + t + 1, -static_cast<double>(g_lockWeight)}}, 0.0);
    }
    std::vector<double> x;
    // Without at least as many rows as unknowns, or when the solve fails, the offsets stay
    // unchanged.
    if (!solveFairing(rows, rhs, count, x))
        return;
    S.m_SavedDictateOffsets = S.m_DictateOffsets;
    S.m_DictateOffsets.assign(x.begin(), x.end());
}

// ==== Bending along the guide curve ==============================================================

namespace {

float angleOfNormal(const Point2D& N)
{
    // acos of N.y is N's angle from +y; the clamp keeps rounding from pushing the argument outside
    // [-1, 1]. A normal with positive x turns the other way. Examples: N = (0,1) gives 0, and N =
    // (1,0) gives -π/2.
    float a = std::acos(std::clamp(static_cast<float>(N.y), -1.0f, 1.0f));
    return N.x > 0.0 ? -a : a;
}

void placeOnCurve(CPieceCut& cut, const Point2D& P, const Point2D& N, double yc, bool frames)
{
    if (cut.m_points.empty())
        return;
    // Moves the first point's x onto P.x and the chain-axis height yc onto P.y. Example: a first
    // point (7, yc + 2) lands at (P.x, P.y + 2) before the turn.
    cut.translatePoints(P.x - cut.m_points[0][0], P.y - yc);
    const float a = angleOfNormal(N);
    // The points are then turned about P by the normal's angle; the frames get the same turn only
    // in rotation mode 1.
    rotateAboutCentre(cut.m_points, P.x, P.y, 0.0, a);
    if (frames)
        cut.rotateFrames(a);
}

}  // namespace

void CMultiPolygon::bendResultAlongTarget()
{
    SynthesisContext& S = synthesis();
    if (!S.firstCageHasChain() || !S.m_guideCurve || S.m_ArtiGraph_V.empty())
        return;
    // The junction records are rebuilt first, so the ones laid on the curve reflect the current
    // placements and offsets.
    updateDeformation();
    if (S.m_JoinCuts.empty())
        return;
    CPolygon& guide = *S.m_guideCurve;
    const float L = guide.length();
    const double x0 = S.m_ArtiGraph_V[0].x;
    S.m_JoinArcLengths.clear();
    for (const CPieceCut& c : S.m_JoinCuts[0])
        S.m_JoinArcLengths.push_back(c.m_points.empty() ? 0.0f : static_cast<float>(c.m_points[0][0] - x0));
    guide.pointsAndNormalsAtLengths(S.m_JoinArcLengths, S.m_JoinTargetPoints, S.m_JoinTargetNormals);
    // The chain is laid on the curve by its own axis, the height of the node it starts from (where
    // the pieces' reference points and the handles' nodes are taken to the curve), whatever else
    // the line set holds: the guide curve itself may be one of its lines.
    const double yc = chainAxisHeight(S);
    const bool frames = g_linearRotation == 1;
    for (size_t j = 0; j < S.m_JoinCuts[0].size() && j < S.m_JoinTargetPoints.size(); ++j) {
        placeOnCurve(S.m_JoinCuts[0][j], S.m_JoinTargetPoints[j], S.m_JoinTargetNormals[j], yc, frames);
        if (j < S.m_JoinCutsRev[0].size())
            placeOnCurve(S.m_JoinCutsRev[0][j], S.m_JoinTargetPoints[j], S.m_JoinTargetNormals[j], yc, frames);
    }
    // On a closed loop, or on a guide of no length, the handles' cuts are not laid on the curve.
    if (!g_notLoopy || !(L > 0.0f))
        return;
    for (size_t h = 0; h < 2 && h < S.m_HandleCuts.size(); ++h) {
        if (S.m_HandleCuts[h].empty() || S.m_HandleCuts[h][0].m_points.empty())
            continue;
        // Only the first cut of each of the first two handles is placed. Its first point's
        // distance along x from node 0 becomes a fraction of the curve's length; 5 along a curve
        // of length 20 gives t = 0.25.
        const float t = static_cast<float>(S.m_HandleCuts[h][0].m_points[0][0] - x0) / L;
        Point2D N;
        const Point2D P = guide.pointAtFraction(t, N);
        S.m_HandleTargetPoints[h] = P;
        S.m_HandleTargetNormals[h] = N;
        placeOnCurve(S.m_HandleCuts[h][0], P, N, yc, frames);
    }
}

// ==== Assembly ===================================================================================

void CMultiPolygon::assembleResultPieces()
{
    SynthesisContext& S = synthesis();
    // The previous result copies are released before the lists are resized and refilled.
    releaseResultPieces(S);
    if (g_notLoopy && S.m_ResultHandle.size() != S.m_Handle.size())
        S.m_ResultHandle.resize(S.m_Handle.size());
    if (S.m_ResultPiece.size() != S.m_Piece.size())
        S.m_ResultPiece.resize(S.m_Piece.size());
    for (auto& r : S.m_ResultPiece)
        r.clear();
    const bool onCurve = g_onCurve && S.m_guideCurve;

    // A placed copy: the source's sections and regions, its reference point and width.
    auto placeCopy = [](CPiece& out, const CPiece& src) {
        out.copyFrom(src);
        out.m_refPoint[0] = src.m_refPoint[0];
        out.m_refPoint[1] = src.m_refPoint[1];
        out.m_width = src.m_width;
        out.m_broken = src.m_broken;
    };

    // The set's own state: its pieces are bent to its cuts or not, whatever "seamless*" now says.
    if (!S.m_seamlessCuts) {
        for (size_t h = 0; h < S.m_ResultHandle.size() && h < S.m_Handle.size(); ++h) {
            const Point2D d = displacementOf(S, static_cast<int>(h));
            CPiece& out = S.m_ResultHandle[h];
            placeCopy(out, S.m_Handle[h]);
            // In this branch the whole copy, sections included, is translated by the node's
            // displacement.
            out.translate(d.x, d.y);
            out.m_refPoint[0] += d.x;
            out.m_refPoint[1] += d.y;
        }
        for (size_t i = 0; i < S.m_Piece.size() && i < S.m_cagePath.size(); ++i) {
            const std::deque<int>& path = S.m_cagePath[i];
            S.m_ResultPiece[i].resize(path.size());
            for (size_t j = 0; j < path.size(); ++j) {
                const int p = path[j];
                if (p < 0 || static_cast<size_t>(p) >= S.m_Piece[i].size())
                    continue;
                const CPiece& src = S.m_Piece[i][static_cast<size_t>(p)];
                const Point2D d = placedAt(S, i, j, src);
                CPiece& out = S.m_ResultPiece[i][j];
                placeCopy(out, src);
                out.translate(d.x, d.y);
                out.m_refPoint[0] += d.x;
                out.m_refPoint[1] += d.y;
            }
        }
        return;
    }

    if (g_notLoopy)
        for (size_t h = 0; h < S.m_ResultHandle.size() && h < S.m_Handle.size(); ++h) {
            // The source handle itself is bent to its cuts before it is copied, so S.m_Handle is
            // changed too.
            CPiece& src = S.m_Handle[h];
            if (h < S.m_HandleCuts.size())
                src.deformSectionsToHandleCuts(S.m_HandleCuts[h]);
            Point2D d = displacementOf(S, static_cast<int>(h));
            float a = 0.0f;
            // On the curve, each of the first two handles moves its node's rest point onto its
            // target point and turns by the guide's normal at the matching end vertex.
            if (onCurve && h < 2 && h < S.m_ArtiGraph_V.size()) {
                d = S.m_HandleTargetPoints[h] - S.m_ArtiGraph_V[h];
                Point2D N;
                const int v = h == 0 ? 0 : S.m_guideCurve->getVertexNum() - 1;
                S.m_guideCurve->vertexNormal(v, N);
                a = angleOfNormal(N);
            }
            CPiece& out = S.m_ResultHandle[h];
            placeCopy(out, src);
            // A turn takes the place of the squeeze. Off the curve the handle is squeezed toward
            // its cut, and on the curve with a zero angle it gets neither.
            if (a != 0.0f)
                out.rotateRegions(a);
            else if (!onCurve && h < S.m_HandleCuts.size() && h < S.m_ArtiGraph_V.size())
                out.squeezeRegions(squeezeOfHandle(src, S.m_ArtiGraph_V[h], S.m_HandleCuts[h], d));
            // Only the regions and the reference point move here. The sections' lines were already
            // bent to cuts that include the displacement.
            out.translateRegions(d.x, d.y);
            out.m_refPoint[0] += d.x;
            out.m_refPoint[1] += d.y;
        }
    for (size_t i = 0; i < S.m_Piece.size() && i < S.m_cagePath.size(); ++i) {
        const std::deque<int>& path = S.m_cagePath[i];
        const size_t n = path.size();
        S.m_ResultPiece[i].resize(n);
        const auto& J = S.m_JoinCuts[i];
        const auto& JR = S.m_JoinCutsRev[i];
        for (size_t j = 0; j < n; ++j) {
            const int p = path[j];
            if (p < 0 || static_cast<size_t>(p) >= S.m_Piece[i].size())
                continue;
            CPiece& src = S.m_Piece[i][static_cast<size_t>(p)];
            const CPieceCut* start = nullptr;
            const CPieceCut* end = nullptr;
            // On an open chain, piece j starts at reversed junction j and ends at junction j+1. On
            // a loop, the last piece ends at junction 0, the seam.
            if (g_notLoopy) {
                if (j < JR.size() && j + 1 < J.size()) {
                    start = &JR[j];
                    end = &J[j + 1];
                }
            } else if (JR.size() == n && J.size() == n) {
                start = &JR[j % n];
                end = &J[(j + 1) % n];
            }
            // Without both records, the piece's sections stay as they are.
            if (start && end)
                src.deformSectionsToJoinCuts(*start, *end);
            Point2D d = placedAt(S, i, j, src);
            float a = 0.0f;
            // On the curve, each chosen piece of the first cage moves its reference point onto its
            // target point and turns by the normal at its start junction.
            if (onCurve && i == 0 && j < S.m_TargetPiecePoints.size()) {
                d = S.m_TargetPiecePoints[j] - Point2D(src.m_refPoint[0], src.m_refPoint[1]);
                if (j < S.m_JoinTargetNormals.size())
                    a = angleOfNormal(S.m_JoinTargetNormals[j]);
            }
            CPiece& out = S.m_ResultPiece[i][j];
            placeCopy(out, src);
            if (a != 0.0f)
                out.rotateRegions(a);
            else if (!onCurve && start && end)
                out.squeezeRegions(squeezeOfPiece(src, *start, *end, d));
            out.translateRegions(d.x, d.y);
            out.m_refPoint[0] += d.x;
            out.m_refPoint[1] += d.y;
        }
    }
}
