/*
 * Draws a line set's synthesis result and runs the "put" tool's hit test and drag. Each drawing
 * routine moves a source piece into its result place (translation, and sometimes rotation, squeeze
 * or bending to cut records), draws it, then applies the inverse moves, so the pieces are only
 * moved while they are drawn. drawSynthesisCanvas picks the on-curve or placed-pieces canvas and
 * then draws the "put" markers on top. hitTestPiece selects the nearest placed position and pins
 * or unpins it in the selected cage's slot map. dragResultPoint then edits that map, and both
 * share g_selectedSlotPosition.
 */
#include "synthesis/SynthesisCanvas.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/core/Text.h"
#include "platform/gdi/Gdi.h"
#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"

namespace {

// The file's only state: the slot position last chosen by hitTestPiece or by an Alt drag, and -1
// after resetSelectedSlotPosition.
int g_selectedSlotPosition = -1;

constexpr gdi::Argb kGoldenrod = 0xffdaa520u;
constexpr gdi::Argb kOrangeRed = 0xffff4500u;
constexpr gdi::Argb kStatusRed = 0xffff0000u;
constexpr gdi::Argb kStatusGrey = 0xff808080u;

// The placed point of path position j of cage i; false when the result does not hold it.
bool placedPoint(const SynthesisContext& S, size_t i, size_t j, Point2D& p)
{
    // On the curve the point depends only on j: cage i is ignored, and every cage reads the same
    // m_TargetPiecePoints.
    if (g_onCurve) {
        if (j >= S.m_TargetPiecePoints.size())
            return false;
        p = S.m_TargetPiecePoints[j];
        return true;
    }
    // Both levels are bounds-checked, so a result with fewer cages or shorter rows just skips
    // those positions and does not index past them.
    if (i >= S.m_resultPoints.size() || j >= S.m_resultPoints[i].size())
        return false;
    p = S.m_resultPoints[i][j];
    return true;
}

void drawPieceIndex(gdi::Graphics& g, int index, float sx, float sy, gdi::Argb color)
{
    // The label's origin is 7 px left of and 5 px below the point. For a marker at (100, 100) the
    // text starts at (93, 105), the lower edge of the 10 px square drawn by drawPutMarkers.
    g.drawString(platform::formatString("%d", index), -1, gdi::Font{"Arial", 14.0f, gdi::FontStyleRegular},
                 PointF(sx - 7.0f, sy + 5.0f), gdi::Brush::solid(color));
}

// The piece of cage i at path position j, or null when the path names no piece of the cage.
CPiece* pathPiece(SynthesisContext& S, size_t i, size_t j)
{
    // The cage index is checked against m_Piece as well as m_cagePath, because the path names
    // pieces by index into the cage's own piece list.
    if (i >= S.m_cagePath.size() || j >= S.m_cagePath[i].size() || i >= S.m_Piece.size())
        return nullptr;
    const int p = S.m_cagePath[i][j];
    // A negative or too-large piece id in the path yields null, and callers skip that position.
    if (p < 0 || p >= static_cast<int>(S.m_Piece[i].size()))
        return nullptr;
    return &S.m_Piece[i][static_cast<size_t>(p)];
}

// Draws the piece moved by d (and back), contour only: the source pieces as the result places
// them, undeformed.
void drawMoved(CPiece& piece, gdi::Graphics& g, double dx, double dy, const SynthesisCanvasFlags& flags)
{
    // The move is undone by the opposite translation after drawing. Regions are not filled here,
    // only contours and overlays.
    piece.translate(dx, dy);
    drawPiece(piece, g, g_showResultContour, false, flags);
    piece.translate(-dx, -dy);
}

// Seamless with no chain placed: the handle cuts were never built for where the nodes stand, so
// the piece keeps its own shape and moves whole by d, drawn with contours and fills, then back.
void drawWholeMoved(CPiece& piece, gdi::Graphics& g, double dx, double dy, const SynthesisCanvasFlags& flags)
{
    // Only the translation is reversed afterwards. The bending to the piece's own cuts is left on
    // the piece.
    piece.deformSectionsToOwnCuts();
    piece.translate(dx, dy);
    // Screen points are refreshed after the move, so the fills use the moved positions. They are
    // refreshed only when fills are drawn.
    if (g_showResultRegion)
        for (CPieceSection& s : piece.m_sections)
            s.refreshScreenPoints();
    drawPiece(piece, g, g_showResultContour, g_showResultRegion, flags);
    piece.translate(-dx, -dy);
}

// The vertices of a piece's regions (lone regions, then each section's holes), to be put back
// exactly after a squeeze drawn.
std::vector<Point2D> regionVertices(const CPiece& piece)
{
    // The order (lone regions first, then every section's holes in section order) is the order
    // putBackRegionVertices consumes, so the two must stay in step.
    std::vector<Point2D> v;
    auto add = [&v](const CPolygon* p) {
        for (const Point2D* q : p->m_pts)
            v.push_back(*q);
    };
    for (const CPolygon* r : piece.m_loneRegions)
        add(r);
    for (const CPieceSection& s : piece.m_sections)
        for (const CPolygon* h : s.m_outlineHoles)
            add(h);
    return v;
}

void putBackRegionVertices(CPiece& piece, const std::vector<Point2D>& v)
{
    // k walks the saved vertices in regionVertices' order. The piece's regions must keep the same
    // polygons and vertex counts between the two calls, or the vertices land in the wrong places.
    size_t k = 0;
    auto put = [&](CPolygon* p) {
        for (Point2D* q : p->m_pts)
            *q = v[k++];
        // Each rewritten polygon is updated, so data derived from its vertices matches the
        // restored positions.
        p->update(false);
    };
    for (CPolygon* r : piece.m_loneRegions)
        put(r);
    for (CPieceSection& s : piece.m_sections)
        for (CPolygon* h : s.m_outlineHoles)
            put(h);
}

// Seamless: the piece's sections already bent to their junctions; its regions squeezed as the
// sections are, moved by d (after turning by a) and drawn with contours and fills, then put back.
void drawRegionsMoved(CPiece& piece, gdi::Graphics& g, double dx, double dy, float a, const SynthesisCanvasFlags& flags,
                      const RegionSqueeze& squeeze = {})
{
    if (g_showResultRegion)
        for (CPieceSection& s : piece.m_sections)
            s.refreshScreenPoints();
    // A squeeze has no inverse applied here, so the region vertices are saved first and written
    // back at the end. Rotation and translation are undone by their opposites, in the reverse
    // order of application.
    std::vector<Point2D> before;
    if (squeeze.any) {
        before = regionVertices(piece);
        piece.squeezeRegions(squeeze);
    }
    // A zero angle skips both turns, so a piece off the curve is never rotated.
    if (a != 0.0f)
        piece.rotateRegions(a);
    piece.translateRegions(dx, dy);
    drawPiece(piece, g, g_showResultContour, g_showResultRegion, flags);
    piece.translateRegions(-dx, -dy);
    if (a != 0.0f)
        piece.rotateRegions(-a);
    if (squeeze.any)
        putBackRegionVertices(piece, before);
}

// The two join records the result assembly bends piece j of cage i to (null when missing).
void joinRecords(const SynthesisContext& S, size_t i, size_t j, size_t n, const CPieceCut*& start,
                 const CPieceCut*& end)
{
    // Both are cleared first, so callers only test them for null.
    start = end = nullptr;
    if (i >= S.m_JoinCuts.size() || i >= S.m_JoinCutsRev.size())
        return;
    const auto& J = S.m_JoinCuts[i];
    const auto& JR = S.m_JoinCutsRev[i];
    // On an open chain, piece j runs from reverse record j to forward record j+1, so the forward
    // list needs one entry more than the piece index. A piece with no following record gets no
    // bending.
    if (g_notLoopy) {
        if (j < JR.size() && j + 1 < J.size()) {
            start = &JR[j];
            end = &J[j + 1];
        }
    } else if (n > 0 && JR.size() == n && J.size() == n) {
        start = &JR[j % n];
        end = &J[(j + 1) % n];
    }
}

float angleOfNormal(const Point2D& n)
{
    // The angle comes from the normal's y alone, in [0, π], and its sign from x. (0, 1) gives 0,
    // (1, 0) gives -π/2 and (-1, 0) gives π/2. The clamp keeps rounding past ±1 from making acos
    // return NaN.
    const float a = std::acos(std::clamp(static_cast<float>(n.y), -1.0f, 1.0f));
    return n.x > 0.0 ? -a : a;
}

}  // namespace

int selectedSlotPosition()
{
    return g_selectedSlotPosition;
}

void resetSelectedSlotPosition()
{
    g_selectedSlotPosition = -1;
}

void fillRegion(const CPieceSection& section, gdi::Graphics& g)
{
    const CPolygon* outline = section.m_outline;
    // Fewer than three screen points cannot enclose an area. Holes below three points are skipped
    // the same way.
    if (!outline || section.m_screenPoints.size() < 3)
        return;
    // Alternate (even-odd) filling leaves the holes added to the same path unfilled.
    gdi::Path path(gdi::FillMode::Alternate);
    path.addPolygon(section.m_screenPoints);
    for (const CPolygon* hole : section.m_outlineHoles)
        if (hole && hole->m_screenPts.size() >= 3)
            path.addPolygon(hole->m_screenPts);
    // A textured outline fills only with a loaded image. A missing brush or image draws nothing at
    // all, not even a stroke.
    if (outline->m_bTextureFill) {
        // The section's own path, placed and bent as the result is, filled with the outline's
        // texture and stroked with its pen (nothing without a loaded texture).
        if (!outline->m_textureBrush || !outline->m_textureBrush->image)
            return;
        g.fillPath(gdi::Brush::textured(std::static_pointer_cast<const gdi::Texture>(outline->m_textureBrush->image)),
                   path);
        if (const PolygonPen* p = outline->m_pen.get()) {
            gdi::Pen pen(p->color, p->width);
            pen.dashStyle = p->dashStyle;
            pen.cap = gdi::LineCap::Round;
            pen.join = gdi::LineJoin::Round;
            std::vector<PointF> ring = section.m_screenPoints;
            g.drawPolygon(pen, ring);
        }
        return;
    }
    // The outline's fill brush colour wins, and fillColor() is used only without a brush.
    const gdi::Argb fill = outline->m_fillBrush ? outline->m_fillBrush->color : outline->fillColor();
    g.fillPath(gdi::Brush::solid(fill), path);
    std::vector<PointF> ring = section.m_screenPoints;
    // The stroke reuses the fill colour with its alpha byte forced to 0xff, so a translucent fill
    // still gets an opaque 0.5 px edge.
    g.drawPolygon(gdi::Pen(fill | 0xff000000u, 0.5f), ring);
}

void drawPiece(const CPiece& piece, gdi::Graphics& g, bool contour, bool region, const SynthesisCanvasFlags& flags)
{
    // Fills come first, then outlines, then the drawables' overlays, so each layer is painted over
    // the one before it.
    if (region) {
        for (const CPieceSection& s : piece.m_sections)
            if (s.m_outline && s.m_outline->m_bFill)
                fillRegion(s, g);
        for (const CPolygon* lone : piece.m_loneRegions)
            if (lone && lone->m_bFill)
                lone->fillPath(g);
    }
    if (contour) {
        for (const CPieceSection& s : piece.m_sections)
            s.drawOutlines(g);
        for (const CPolygon* lone : piece.m_loneRegions)
            if (lone)
                lone->drawOutline(g);
    }
    for (const CPolygon* d : piece.m_drawables) {
        if (!d)
            continue;
        if (flags.vertex)
            d->drawVertices(g);
        if (flags.vertexIndex)
            d->drawVertexIndices(g);
        if (flags.normal)
            d->drawNormals(g);
        if (flags.orientation)
            d->drawCenterArrow(g);
        if (flags.endDirection)
            d->drawEndDirections(g);
    }
}

void drawStripBoundary(const StripBoundary& b, gdi::Graphics& g, float scale, float offsetX, float offsetY)
{
    gdi::Pen pen(b.color, 1.0f);
    pen.cap = gdi::LineCap::Round;
    pen.join = gdi::LineJoin::Round;
    // Model coordinates map to screen as value * scale + offset. Only the x1 edge is drawn, as a
    // vertical segment from y0 to y1, with the colour groupedPositions gave the boundary's group.
    g.drawLine(pen, b.x1 * scale + offsetX, b.y0 * scale + offsetY, b.x1 * scale + offsetX, b.y1 * scale + offsetY);
}

void drawTopologyStatus(CMultiPolygon& set, gdi::Graphics& g)
{
    // The set's own last backtracking: nothing before the first one (a refused initialisation
    // or one not yet dragged has tried nothing), and never another document's counts.
    if (!set.hasSynthesis() || !set.synthesis().m_topologyStatus.solved)
        return;
    const SynthesisContext& S = set.synthesis();
    const SynthesisContext::TopologyStatus& status = S.m_topologyStatus;
    const gdi::Font font{"Arial", 25.0f, gdi::FontStyleRegular};
    // The same counts are drawn in both cases. The colour and the suffix come from whether a
    // solution was found.
    if (S.m_hasSolution)
        g.drawString(platform::formatString("Num.Components = %d, Num.Holes = %d", status.components, status.holes),
                     -1, font, PointF(50.0f, 50.0f), gdi::Brush::solid(kStatusRed));
    else
        g.drawString(platform::formatString("Num.Components = %d, Num.Holes = %d has no solution!",
                                            status.components, status.holes),
                     -1, font, PointF(50.0f, 50.0f), gdi::Brush::solid(kStatusGrey));
}

void drawSynthesisCanvas(CMultiPolygon& set, gdi::Graphics& g, const SynthesisCanvasFlags& flags)
{
    if (!set.hasSynthesis())
        return;
    if (g_onCurve)
        drawOnCurveCanvas(set, g, flags);
    else
        drawPlacedPieces(set, g, flags);
    // The "put" markers go above the pieces: their fills would hide them.
    if (g_putMode)
        drawPutMarkers(set, g);
}

void drawPutMarkers(CMultiPolygon& set, gdi::Graphics& g)
{
    SynthesisContext& S = set.synthesis();
    const gdi::Brush gold = gdi::Brush::solid(kGoldenrod);
    // The first pass marks every position that has a placed point, with the piece id the path
    // holds there.
    for (size_t i = 0; i < S.m_cagePath.size(); ++i)
        for (size_t j = 0; j < S.m_cagePath[i].size(); ++j) {
            Point2D p;
            if (!placedPoint(S, i, j, p))
                continue;
            const float sx = modelToScreenX(set, static_cast<float>(p.x));
            const float sy = modelToScreenY(set, static_cast<float>(p.y));
            g.fillRectangle(gold, sx - 5.0f, sy - 5.0f, 10.0f, 10.0f);
            drawPieceIndex(g, S.m_cagePath[i][j], sx, sy, kGoldenrod);
        }
    // The second pass relabels pinned slots in orange-red over the gold labels. A cage whose path
    // has fewer positions than it has slots is skipped entirely.
    for (size_t i = 0; i < S.m_cagePath.size() && i < S.m_placeSlots.size(); ++i) {
        if (S.m_cagePath[i].size() < S.m_placeSlots[i].size())
            continue;
        for (const auto& [U, piece] : S.m_placeSlots[i]) {
            (void)piece;
            // A pinned position beyond a shorter path names no piece: skipped.
            Point2D p;
            if (U < 0 || static_cast<size_t>(U) >= S.m_cagePath[i].size() || !placedPoint(S, i, U, p))
                continue;
            // The label shows the piece the path now holds at U, not the piece stored in the slot.
            drawPieceIndex(g, S.m_cagePath[i][static_cast<size_t>(U)], modelToScreenX(set, static_cast<float>(p.x)),
                           modelToScreenY(set, static_cast<float>(p.y)), kOrangeRed);
        }
    }
}

void drawPlacedPieces(CMultiPolygon& set, gdi::Graphics& g, const SynthesisCanvasFlags& flags)
{
    SynthesisContext& S = set.synthesis();

    // The handles at their current nodes; in sliding mode handle 1 follows the last offset. The
    // handle cuts follow the nodes only once a chain is placed (the junctions of cage 0 build them).
    const bool sliding = g_connectionMode == 1;
    const bool handleCutsBuilt = S.firstCageHasChain();
    for (size_t h = 0; h < S.m_Handle.size(); ++h) {
        // Stops at the first handle without both an original and a current node, so later handles
        // are not drawn either.
        if (h >= S.m_ArtiGraph_Vcur.size() || h >= S.m_ArtiGraph_V.size())
            break;
        double dx = S.m_ArtiGraph_Vcur[h].x - S.m_ArtiGraph_V[h].x;
        double dy = S.m_ArtiGraph_Vcur[h].y - S.m_ArtiGraph_V[h].y;
        // Handle 1 takes the last sliding offset only when m_Slidings has one entry more than cage
        // 0's path. A 5-piece path needs 6 offsets, and handle 1 then uses m_Slidings[5].
        if (h == 1 && sliding && !S.m_cagePath.empty() && !S.m_Slidings.empty() &&
            S.m_Slidings.size() == S.m_cagePath[0].size() + 1)
            dy += S.m_Slidings.back();
        // Seamless handles move whole until a chain exists. After that they bend to their handle
        // cuts and squeeze by the node's displacement. Non-seamless handles only move.
        if (S.m_seamlessCuts && !handleCutsBuilt) {
            drawWholeMoved(S.m_Handle[h], g, dx, dy, flags);
        } else if (S.m_seamlessCuts) {
            RegionSqueeze squeeze;
            if (h < S.m_HandleCuts.size()) {
                S.m_Handle[h].deformSectionsToHandleCuts(S.m_HandleCuts[h]);
                // The squeeze is only computed when the handle has cut records. Otherwise an empty
                // squeeze leaves its regions as they are.
                squeeze = squeezeOfHandle(S.m_Handle[h], S.m_ArtiGraph_V[h], S.m_HandleCuts[h],
                                          S.m_ArtiGraph_Vcur[h] - S.m_ArtiGraph_V[h]);
            }
            drawRegionsMoved(S.m_Handle[h], g, dx, dy, 0.0f, flags, squeeze);
        } else {
            drawMoved(S.m_Handle[h], g, dx, dy, flags);
        }
    }
    // The pieces of every cage at their result points.
    for (size_t i = 0; i < S.m_cagePath.size(); ++i) {
        const size_t n = S.m_cagePath[i].size();
        for (size_t j = 0; j < n; ++j) {
            CPiece* piece = pathPiece(S, i, j);
            Point2D p;
            if (!piece || i >= S.m_resultPoints.size() || j >= S.m_resultPoints[i].size())
                continue;
            p = S.m_resultPoints[i][j];
            // A piece moves by its result point minus its reference point, so the reference point
            // lands on the result point.
            double dx = p.x - piece->m_refPoint[0];
            double dy = p.y - piece->m_refPoint[1];
            // The per-piece offset applies only when m_Slidings has exactly one entry more than
            // this cage's path. The same list is compared with every cage.
            if (sliding && S.m_Slidings.size() == n + 1)
                dy += S.m_Slidings[j];
            if (S.m_seamlessCuts) {
                const CPieceCut* start = nullptr;
                const CPieceCut* end = nullptr;
                joinRecords(S, i, j, n, start, end);
                RegionSqueeze squeeze;
                // Without both join records the piece is neither bent nor squeezed, but its
                // regions are still moved and drawn.
                if (start && end) {
                    piece->deformSectionsToJoinCuts(*start, *end);
                    squeeze = squeezeOfPiece(*piece, *start, *end,
                                             p - Point2D(piece->m_refPoint[0], piece->m_refPoint[1]));
                }
                drawRegionsMoved(*piece, g, dx, dy, 0.0f, flags, squeeze);
            } else {
                drawMoved(*piece, g, dx, dy, flags);
            }
        }
    }

    // Handle cages, strip boundaries and the status are drawn after the pieces, so they stay
    // visible above the fills.
    if (g_showResultHandle)
        for (const CPolygon* cage : S.m_handleCages)
            if (cage)
                cage->fillPath(g);
    if (g_showSynthesisExtra)
        for (const StripBoundary& b : S.m_stripDecomposer.m_boundaries)
            drawStripBoundary(b, g, set.m_scale, set.m_offsetX, set.m_offsetY);
    if (g_showAuxData)
        drawTopologyStatus(set, g);
}

void drawOnCurveCanvas(CMultiPolygon& set, gdi::Graphics& g, const SynthesisCanvasFlags& flags)
{
    // The status is drawn before the synthesis check, since drawTopologyStatus makes that check
    // itself.
    if (g_showAuxData)
        drawTopologyStatus(set, g);
    if (!set.hasSynthesis())
        return;
    SynthesisContext& S = set.synthesis();
    if (!S.m_guideCurve || !S.firstCageHasChain())
        return;
    // The handles turn with the guide curve's normals at its ends.
    const CPolygon& guide = *S.m_guideCurve;
    const int last = guide.getVertexNum() - 1;
    Point2D endNormals[2];
    guide.vertexNormal(0, endNormals[0]);
    // std::max keeps an empty guide (last = -1) from asking for vertex -1.
    guide.vertexNormal(std::max(0, last), endNormals[1]);

    // Handles are drawn only on an open chain: at most two, one at each guide end, turned by that
    // end's normal.
    if (g_notLoopy) {
        for (size_t h = 0;
             h < 2 && h < S.m_Handle.size() && h < S.m_TargetEndPoints.size() && h < S.m_ArtiGraph_V.size(); ++h) {
            CPiece& handle = S.m_Handle[h];
            const float a = angleOfNormal(endNormals[h]);
            // The handle moves from its original node to the target end point.
            const double dx = S.m_TargetEndPoints[h].x - S.m_ArtiGraph_V[h].x;
            const double dy = S.m_TargetEndPoints[h].y - S.m_ArtiGraph_V[h].y;
            if (S.m_seamlessCuts) {
                if (h < S.m_HandleCuts.size())
                    handle.deformSectionsToHandleCuts(S.m_HandleCuts[h]);
                drawRegionsMoved(handle, g, dx, dy, a, flags);
            } else {
                handle.rotateDrawables(a);
                drawMoved(handle, g, dx, dy, flags);
                handle.rotateDrawables(-a);
            }
        }
    }
    const size_t n = S.m_cagePath[0].size();
    for (size_t j = 0; j < n; ++j) {
        CPiece* piece = pathPiece(S, 0, j);
        if (!piece || j >= S.m_TargetPiecePoints.size())
            continue;
        const double dx = S.m_TargetPiecePoints[j].x - piece->m_refPoint[0];
        const double dy = S.m_TargetPiecePoints[j].y - piece->m_refPoint[1];
        if (S.m_seamlessCuts) {
            const CPieceCut* start = nullptr;
            const CPieceCut* end = nullptr;
            joinRecords(S, 0, j, n, start, end);
            if (start && end)
                piece->deformSectionsToJoinCuts(*start, *end);
            // Seamless pieces turn by the join target normals, the others by the target piece
            // normals. A missing normal means no turn.
            const float a = j < S.m_JoinTargetNormals.size() ? angleOfNormal(S.m_JoinTargetNormals[j]) : 0.0f;
            drawRegionsMoved(*piece, g, dx, dy, a, flags);
        } else {
            const float a = j < S.m_TargetPieceNormals.size() ? angleOfNormal(S.m_TargetPieceNormals[j]) : 0.0f;
            piece->rotateDrawables(a);
            drawMoved(*piece, g, dx, dy, flags);
            piece->rotateDrawables(-a);
        }
    }
}

void hitTestPiece(CMultiPolygon& set, int x, int y)
{
    SynthesisContext& S = set.synthesis();
    const float px = screenToModelX(set, static_cast<float>(x));
    const float py = screenToModelY(set, static_cast<float>(y));
    // The search keeps the strictly nearest placed point, so on a tie the first one found in cage
    // and path order wins.
    float best = FLT_MAX;
    for (size_t i = 0; i < S.m_cagePath.size(); ++i) {
        for (size_t j = 0; j < S.m_cagePath[i].size(); ++j) {
            Point2D p;
            if (!placedPoint(S, i, j, p))
                continue;
            const float dx = px - static_cast<float>(p.x), dy = py - static_cast<float>(p.y);
            const float d2 = dx * dx + dy * dy;
            if (d2 < best) {
                best = d2;
                S.m_selectedPiece = S.m_cagePath[i][j];
                S.m_selectedCage = static_cast<int>(i);
                S.m_selectedPathPos = static_cast<int>(j);
            }
        }
    }
    // 400 is a squared distance, so the limit is 20 model units. A point 15 units away (225) is
    // kept, and one 25 units away (625) deselects everything.
    if (best > 400.0f) {
        S.m_selectedCage = S.m_selectedPathPos = S.m_selectedPiece = -1;
        return;
    }
    // The slot maps grow to one per cage before the selected cage's map is indexed.
    if (S.m_placeSlots.size() < S.m_cagePath.size())
        S.m_placeSlots.resize(S.m_cagePath.size());
    std::map<int, int>& slots = S.m_placeSlots[static_cast<size_t>(S.m_selectedCage)];
    auto it = slots.find(S.m_selectedPathPos);
    // A click toggles: an unpinned position is pinned to its piece, a pinned one is unpinned.
    if (it == slots.end())
        slots.emplace(S.m_selectedPathPos, S.m_selectedPiece);
    else
        slots.erase(it);
    // The position is recorded even when the click just unpinned it.
    g_selectedSlotPosition = S.m_selectedPathPos;
}

bool dragResultPoint(CMultiPolygon& set, int x, int y, bool leftShiftDown, bool altDown)
{
    if (!set.hasSynthesis())
        return false;
    SynthesisContext& S = set.synthesis();
    if (S.m_selectedCage < 0 || S.m_selectedPiece < 0 || S.m_selectedCage >= static_cast<int>(S.m_placeSlots.size()) ||
        S.m_selectedCage >= static_cast<int>(S.m_cagePath.size()))
        return false;
    const size_t cage = static_cast<size_t>(S.m_selectedCage);
    std::map<int, int>& slots = S.m_placeSlots[cage];
    if (slots.empty())
        return false;
    const float px = screenToModelX(set, static_cast<float>(x));
    const float py = screenToModelY(set, static_cast<float>(y));
    const int n = static_cast<int>(S.m_cagePath[cage].size());
    if (n == 0)
        return false;
    // Only squared distances below 9999999 count, about 3162 model units. With no placed point in
    // range, m stays at position 0.
    int m = 0;
    float best = 9999999.0f;
    for (int j = 0; j < n; ++j) {
        Point2D p;
        if (!placedPoint(S, cage, static_cast<size_t>(j), p))
            continue;
        const float dx = px - static_cast<float>(p.x), dy = py - static_cast<float>(p.y);
        const float d2 = dx * dx + dy * dy;
        if (d2 < best) {
            best = d2;
            m = j;
        }
    }
    // Left Shift adds a slot at m only if m is free, using the piece of the lowest-positioned
    // slot.
    if (leftShiftDown) {
        const int at = std::clamp(m, 0, n - 1);
        if (slots.find(at) == slots.end())
            slots.emplace(at, slots.begin()->second);
    } else if (altDown) {
        // Alt drops the slot at the previously selected position (if there is one) and pins the
        // selected piece at m.
        slots.erase(g_selectedSlotPosition);
        slots[m] = S.m_selectedPiece;
        g_selectedSlotPosition = m;
    } else {
        // The default shifts every slot so the lowest one lands on m, clamped to the path ends.
        // With slots {2:a, 5:b}, n = 6 and m = 4, the shift is 2, giving {4:a, 5:b} (7 clamped to
        // 5). With m = 5, both land on 5 and emplace keeps only a.
        const int shift = m - slots.begin()->first;
        std::map<int, int> moved;
        for (const auto& [pos, piece] : slots)
            moved.emplace(std::clamp(pos + shift, 0, n - 1), piece);  // a slot landing on a taken one is dropped
        slots.swap(moved);
    }
    // True means the slots were handled, even when the Shift case added nothing.
    return true;
}

void clearSlotMaps(CMultiPolygon& set)
{
    if (!set.hasSynthesis())
        return;
    SynthesisContext& S = set.synthesis();
    // No selection clears every cage's map. A selected cage beyond the maps clears nothing.
    if (S.m_selectedCage < 0) {
        for (auto& slots : S.m_placeSlots)
            slots.clear();
    } else if (S.m_selectedCage < static_cast<int>(S.m_placeSlots.size())) {
        S.m_placeSlots[static_cast<size_t>(S.m_selectedCage)].clear();
    }
}
