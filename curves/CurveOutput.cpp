/*
 * Prepares, checks and stores the flat pieces a curve mesh is built from. collectOutputPieces
 * groups drawn closed regions into one main piece holding the holes plus further outlines.
 * outputPiecesDefect and outputPiecesFold check them for shape defects and for folds once bent
 * along the curve. writeOutputPiecesFile and readOutputPiecesFile keep them in a text polygon
 * file, and buildSlabMesh triangulates them, writes an OBJ and loads it back. Both files live in a
 * per-run folder made on first use under TMPDIR or /tmp and removed at exit only when the run made
 * it.
 */
#include "curves/CurveOutput.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

#include <unistd.h>

#include "curves/BentSlab.h"
#include "curves/ParamCurve.h"
#include "curves/SpaceCurve.h"
#include "linedrawing/MultiPolygon.h"
#include "linedrawing/ShapeDefects.h"
#include "mesh3d/core/EnrichedPolyhedron.h"
#include "mesh3d/core/MeshFiles.h"
#include "platform/core/Text.h"
#include "polygon/Polygon.h"
#include "polygon/PolygonText.h"
#include "polygon/Triangulation.h"
#include "support/Messages.h"

namespace {

// The destructor removes only these two names, so any other file left in the folder makes the
// rmdir fail and the folder stays.
const char* const kPiecesName = "planar_straight_temp_sply.sply";
const char* const kMeshName = "temp.obj";

// The run's own folder; removed (with the two files) when the program ends.
struct RunFolder {
    std::string path;
    // True only for a folder made by mkdtemp; a folder given through setCurveOutputFolder is left
    // on disk.
    bool ours = false;
    ~RunFolder()
    {
        if (!ours || path.empty())
            return;
        std::remove((path + "/" + kPiecesName).c_str());
        std::remove((path + "/" + kMeshName).c_str());
        ::rmdir(path.c_str());
    }
};

RunFolder& runFolder()
{
    // A function-local static, so its destructor runs the cleanup at program exit.
    static RunFolder folder;
    return folder;
}

}  // namespace

std::string curveOutputFolder()
{
    RunFolder& f = runFolder();
    if (!f.path.empty())
        return f.path;
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the trailing XXXXXX with unique characters and creates the directory.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillmor-curve-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // On failure the path stays empty, so the next call tries again, and the path functions return
    // empty strings, which the writers and buildSlabMesh reject.
    if (::mkdtemp(buf.data())) {
        f.path = buf.data();
        f.ours = true;
    }
    return f.path;
}

void setCurveOutputFolder(const std::string& folder)
{
    RunFolder& f = runFolder();
    // An empty folder makes the next curveOutputFolder call create a fresh temporary one.
    f.path = folder;
    f.ours = false;
}

std::string curveOutputPiecesPath()
{
    const std::string folder = curveOutputFolder();
    return folder.empty() ? std::string() : folder + "/" + kPiecesName;
}

std::string curveOutputMeshPath()
{
    const std::string folder = curveOutputFolder();
    return folder.empty() ? std::string() : folder + "/" + kMeshName;
}

std::unique_ptr<CPolygon> ringTargetCircle(float curveLength)
{
    auto circle = std::make_unique<CPolygon>();
    // r = length / 2π, so the circle's circumference equals the curve length; a length of 628.3
    // gives r ≈ 100.
    const double r = curveLength / 3.141592653589793 * 0.5;
    for (int i = 0; i < 1000; ++i) {
        // 1000 steps of 2π/1000 starting at -π/2, so the first vertex is (0, -r) and the angle
        // grows counter-clockwise.
        const double a = i * 0.006283185307179587 - 1.5707963267948966;
        circle->addVertex(r * std::cos(a), r * std::sin(a));
    }
    circle->setClosed();
    return circle;
}

std::vector<std::unique_ptr<CPolygon>> collectOutputPieces(const std::vector<CPolygon*>& regions)
{
    // An open stroke bounds no part of the slab: it is neither a piece nor a hole.
    std::vector<std::unique_ptr<CPolygon>> closed;
    // Parallel to `closed`: counter-clockwise regions are outlines, clockwise ones are holes.
    std::vector<bool> outline;
    for (const CPolygon* region : regions) {
        if (!region || !region->closed() || region->getVertexNum() < 3)
            continue;
        closed.push_back(region->clone(false));
        outline.push_back(closed.back()->isCounterClockwise());
    }
    std::vector<std::unique_ptr<CPolygon>> pieces;
    if (closed.empty())
        return pieces;
    // The first outline becomes pieces[0] and takes every hole. With no outline at all, the first
    // closed region is used. For example, regions CW, CCW, CW give start 1, and regions 0 and 2
    // become holes of region 1.
    const size_t first = static_cast<size_t>(std::find(outline.begin(), outline.end(), true) - outline.begin());
    const size_t start = first < closed.size() ? first : 0;
    pieces.push_back(std::move(closed[start]));
    for (size_t k = 0; k < closed.size(); ++k) {
        if (k == start)
            continue;
        if (outline[k]) {
            pieces.push_back(std::move(closed[k]));
        } else {
            closed[k]->setClosed();
            pieces[0]->m_holes.push_back(PolygonPtr(closed[k].release()));
        }
    }
    return pieces;
}

namespace {

// `defect` with the place it names last, " at (x, y)" in the pieces' coordinates, named by the
// arc length the slab point there is laid at along the curve of `layout` (the slab's y is the
// pieces' y turned over, as the triangulation takes them). As it was when it names no place.
std::string placedAlongCurve(const std::string& defect, const SlabLayout& layout)
{
    // rfind picks the last " at (" in the message, the place the defect names last.
    const std::string::size_type at = defect.rfind(" at (");
    if (at == std::string::npos)
        return defect;
    const char* first = defect.c_str() + at + 5;
    char* end = nullptr;
    const double x = std::strtod(first, &end);
    // The x value must be followed directly by ", "; anything else leaves the message as it was.
    if (end == first || std::string(end).rfind(", ", 0) != 0)
        return defect;
    first = end + 2;
    const double y = std::strtod(first, &end);
    if (end == first || *end != ')' || !std::isfinite(x) || !std::isfinite(y))
        return defect;
    // y is negated because the slab's y is the pieces' y turned over.
    const double arc = slabArcLength(layout, x, -y);
    const std::string::size_type after = static_cast<std::string::size_type>(end + 1 - defect.c_str());
    // Adding 0.0 turns -0.0 into +0.0, so "-0.0 units" is never printed.
    return defect.substr(0, at) +
           platform::formatClassic(" at %.1f units from the curve's start", arc + 0.0) + defect.substr(after);
}

}  // namespace

SlabLayout outputPiecesLayout(spaceCurve_Base& curve, const std::vector<std::unique_ptr<CPolygon>>& pieces, double x0,
                              double y0)
{
    std::vector<Point3D> points;
    for (const std::unique_ptr<CPolygon>& piece : pieces)
        for (const Point2D* p : piece->m_pts)
            points.emplace_back(p->x, -p->y, 0.0);
    return slabLayout(curve.m_closed, curve.curveLength(), points, x0, y0);
}

std::string outputPiecesDefect(const std::vector<std::unique_ptr<CPolygon>>& pieces, const SlabLayout* along)
{
    CMultiPolygon laid;
    std::vector<CPolygon*> outlines;
    std::vector<double> areas;
    for (const std::unique_ptr<CPolygon>& piece : pieces) {
        std::unique_ptr<CPolygon> outline = piece->clone(false);
        // Holes are stripped here and given back below, each to the outline that really encloses
        // it.
        outline->m_holes.clear();
        outlines.push_back(outline.get());
        areas.push_back(std::fabs(signedRingArea(outline->vertices())));
        laid.addLine(outline.release(), true);
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (const PolygonPtr& hole : pieces[i]->m_holes) {
            if (!hole || hole->m_pts.empty())
                continue;
            // A hole defaults to the piece that held it. Otherwise it goes to the smallest-area
            // outline containing its first vertex, so a hole inside a piece nested in another goes
            // to the inner one.
            CPolygon* owner = outlines[i];
            double smallest = std::numeric_limits<double>::infinity();
            for (size_t o = 0; o < outlines.size(); ++o)
                if (areas[o] < smallest && pointInRing(outlines[o]->vertices(), *hole->m_pts.front())) {
                    smallest = areas[o];
                    owner = outlines[o];
                }
            owner->m_holes.push_back(PolygonPtr(hole->clone(false).release()));
        }
    }
    const std::string defect = firstShapeDefect(laid);
    // The place is only rewritten as an arc length when a layout is given and a defect was found.
    return along && !defect.empty() ? placedAlongCurve(defect, *along) : defect;
}

namespace {

// A coordinate as the slab file holds it ("%f") and the mesh read from it has it.
double asWritten(double v)
{
    // Round-trips through "%f" (six decimals), so 10.1234567 becomes 10.123457, as the mesh read
    // from the file has it. When from_chars fails, read keeps v.
    const std::string text = platform::formatClassic("%f", v);
    double read = v;
    std::from_chars(text.data(), text.data() + text.size(), read);
    return read;
}

}  // namespace

std::optional<CurveFold> outputPiecesFold(spaceCurve_Base& curve, const std::vector<std::unique_ptr<CPolygon>>& pieces,
                                          double x0, double y0, double maxArea, bool constrained, float thickness)
{
    if (pieces.empty())
        return std::nullopt;
    std::vector<CPolygon*> list;
    for (const auto& p : pieces)
        list.push_back(p.get());
    // Triangulated as buildSlabMesh triangulates them; a triangulation kept for a save stays.
    const TriangulateIO keptIn = g_triangleIn, keptOut = g_triangleOut;
    const bool made = triangulateRegions(list, maxArea, constrained);
    const TriangulateIO t = g_triangleOut;
    g_triangleIn = keptIn;
    g_triangleOut = keptOut;
    if (!made)
        return std::nullopt;
    // The slab's faces, at the positions the slab file gives them.
    const double top = asWritten(static_cast<double>(thickness * 0.5f));
    // A negative point count gives no points rather than a huge allocation.
    std::vector<Point3D> points(static_cast<std::size_t>(std::max(0, t.numberofpoints)));
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = Point3D(asWritten(t.pointlist[2 * i]), asWritten(t.pointlist[2 * i + 1]), top);
    std::vector<std::array<int, 3>> triangles;
    for (int i = 0; i < t.numberoftriangles; ++i)
        triangles.push_back({t.trianglelist[3 * i], t.trianglelist[3 * i + 1], t.trianglelist[3 * i + 2]});
    const FlatSlab slab = twoFacedSlab(std::move(points), triangles, asWritten(static_cast<double>(-thickness * 0.5f)));
    const SlabLayout layout = slabLayout(curve, slab.points, x0, y0);
    std::vector<Point3D> bent;
    float badArc = 0.0f;
    // A curve that cannot lay the slab leaves it unbent: the bender says so.
    if (!bendSlabPoints(curve, layout, slab.points, bent, badArc))
        return std::nullopt;
    // The fold check sees the slab as bent by the same layout that was used to lay it out.
    return findBentSlabFold(curve, layout, slab, bent);
}

bool writeOutputPiecesFile(const std::string& path, const std::vector<std::unique_ptr<CPolygon>>& pieces)
{
    if (path.empty())
        return false;
    // Two comment lines, a blank line, the piece count, then each record after a blank line;
    // readOutputPiecesFile reads the two header lines before looking for the count.
    std::string content = "# PLY -- polygons file\n# pieces laid out for a curve mesh\n\n";
    content += platform::formatClassic("%d\n", static_cast<int>(pieces.size()));
    for (const auto& p : pieces) {
        // One unwritable piece stops the write before the file is touched.
        if (!p->isWritable())
            return false;
        content += "\n" + p->recordText();
    }
    return writeTextFileReplacing(path, content);
}

bool readOutputPiecesFile(const std::string& path, std::vector<std::unique_ptr<CPolygon>>& pieces)
{
    pieces.clear();
    PolygonTextReader reader;
    if (path.empty() || !reader.openFile(path))
        return false;
    std::string line;
    int count = 0;
    if (!reader.readLine(line) || !reader.readLine(line)) {
        reader.fail("the file ends inside its header");
    } else if (!reader.readContentLine(line)) {
        reader.fail("the file ends before the polygon count");
    } else {
        // Spaces and tabs around the count are trimmed before it is parsed.
        const std::size_t b = line.find_first_not_of(" \t"), e = line.find_last_not_of(" \t");
        const char* first = line.data() + b;
        const char* last = line.data() + e + 1;
        const auto r = std::from_chars(first, last, count);
        // Trailing characters or a negative count make the count invalid.
        if (r.ec != std::errc() || r.ptr != last || count < 0)
            reader.fail("the polygon count is not a number");
        else if (static_cast<std::size_t>(count) > reader.remainingLines())
            reader.fail("the file cannot hold that many polygons");
    }
    for (int i = 0; i < count && !reader.failed(); ++i) {
        auto p = std::make_unique<CPolygon>();
        if (!p->readText(reader))
            break;
        pieces.push_back(std::move(p));
    }
    // Any failure drops the pieces read so far and reports under the dialog's resume handler name.
    if (reader.failed()) {
        reader.report("CDLG_3DCurve::onResumeOutput");
        pieces.clear();
        return false;
    }
    return true;
}

std::unique_ptr<Enriched_polyhedron> buildSlabMesh(const std::vector<std::unique_ptr<CPolygon>>& pieces, double maxArea,
                                                   bool constrained, float thickness, const std::string& objPath)
{
    if (pieces.empty() || objPath.empty())
        return nullptr;
    std::vector<CPolygon*> list;
    for (const auto& p : pieces)
        list.push_back(p.get());
    if (!triangulateRegions(list, maxArea, constrained))
        return nullptr;
    // saveCookieObj gets the thickness; the objPath file is then loaded back as the mesh.
    if (!saveCookieObj(objPath, thickness))
        return nullptr;
    Enriched_polyhedron* mesh = nullptr;
    if (!LoadMesh(objPath, mesh, false, 1.0, true))
        return nullptr;
    // The caller takes ownership of the loaded mesh.
    return std::unique_ptr<Enriched_polyhedron>(mesh);
}

bool savePlaneCurveSply(param3DCurve& curve, const std::string& path)
{
    const auto& samples = curve.samples();
    if (samples.empty() || path.empty())
        return false;
    curveFrame F;
    // The side and tangent of the frame just past the start span the plane each sample is
    // projected onto.
    curve.localFrame_s(0.0001f, F);
    Point3D a = F.side, b = F.tangent;
    a.normalize();
    b.normalize();
    const Point3D O = samples[0].point();
    CPolygon plane;
    double umin = std::numeric_limits<double>::max(), vmin = std::numeric_limits<double>::max();
    std::vector<std::pair<double, double>> uv;
    for (const auto& s : samples) {
        const Point3D q = s.point() - O;
        const double u = q.x * a.x + q.y * a.y + q.z * a.z;
        const double v = q.x * b.x + q.y * b.y + q.z * b.z;
        uv.emplace_back(u, v);
        umin = std::min(umin, u);
        vmin = std::min(vmin, v);
    }
    for (const auto& p : uv)
        plane.addVertex(p.first + 100.0 - umin, p.second + 100.0 - vmin);
    plane.setOpen();
    if (!plane.isWritable())
        return false;
    std::string content = "# PLY -- polygons file\n# a curve on a surface laid flat\n\n1\n\n" + plane.recordText();
    return writeTextFileReplacing(path, content);
}
