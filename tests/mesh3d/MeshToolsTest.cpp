// The mesh tools without a window: the parameterization (fixed and natural border), the harmonic
// field and the option form's files (material, texture coordinates, picked elements).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "support/PseudoColor.h"
#include "mesh3d/HarmonicField.h"
#include "mesh3d/MeshPicking.h"
#include "mesh3d/OptionFiles.h"
#include "mesh3d/core/MeshParameterization.h"
#include "numerics/SparseMatrix.h"
#include "numerics/SparseSolver.h"
#include "platform/testing/Fakes.h"
#include "tests/mesh3d/MeshTestUtil.h"
#include "tests/common/TestUtil.h"

namespace {

// Writes the text to a temporary file and loads it with normalisation off, so the coordinates stay
// as given. The "#Loading from" line that LoadMesh prints goes to the capture and is thrown away.
// The mesh is already in memory when the directory goes.
std::unique_ptr<Enriched_polyhedron> meshFromOff(const std::string& text)
{
    qmtest::TempDir dir;
    qmtest::writeFile(dir.file("m.off"), text);
    qmtest::StdoutCapture out;
    auto mesh = meshtest::loadFile(dir.file("m.off"), false);
    out.take();
    return mesh;
}

// A disk of `rings` rings of `sectors` vertices around a centre, slightly domed.
std::string diskOff(int rings, int sectors)
{
    // Vertex 0 is the centre, at height 0.3. Ring r has radius r/rings and is turned by 0.3*r, so
    // the triangles of neighbouring rings do not line up. Its height 0.3*(1 - rad^2) domes the
    // disk, with the border at z = 0. diskOff(3, 8) gives 25 points and 8 + 2*8*2 = 40 facets.
    std::ostringstream p, f;
    int facets = 0;
    p << "0 0 0.3\n";
    for (int r = 1; r <= rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            const double a = 2 * M_PI * s / sectors + 0.3 * r, rad = static_cast<double>(r) / rings;
            p << rad * std::cos(a) << " " << rad * std::sin(a) << " " << 0.3 * (1 - rad * rad) << "\n";
        }
    // s % sectors joins the last sector back to the first; ring 0 is always the centre, vertex 0.
    auto id = [sectors](int r, int s) { return r == 0 ? 0 : 1 + (r - 1) * sectors + (s % sectors); };
    for (int s = 0; s < sectors; ++s, ++facets)
        f << "3 0 " << id(1, s) << " " << id(1, s + 1) << "\n";
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < sectors; ++s, facets += 2) {
            f << "3 " << id(r, s) << " " << id(r + 1, s) << " " << id(r + 1, s + 1) << "\n";
            f << "3 " << id(r, s) << " " << id(r + 1, s + 1) << " " << id(r, s + 1) << "\n";
        }
    return "OFF\n" + std::to_string(1 + rings * sectors) + " " + std::to_string(facets) + " 0\n" + p.str() + f.str();
}

// The OFF text with its points changed by `edit` (written with every digit).
std::string editedOff(const std::string& off, const std::function<void(std::vector<std::array<double, 3>>&)>& edit)
{
    // Expects the layout diskOff writes: a keyword line, a counts line, nv point lines, then facet
    // lines, which are copied unchanged. Each getline after a >> read uses up the rest of that
    // line, so the next read starts on a fresh line.
    std::istringstream in(off);
    std::string line;
    int nv = 0, nf = 0;
    std::getline(in, line);
    in >> nv >> nf;
    std::getline(in, line);
    std::vector<std::array<double, 3>> points(nv);
    for (auto& p : points)
        in >> p[0] >> p[1] >> p[2];
    std::getline(in, line);
    edit(points);
    std::ostringstream out;
    // 17 significant digits let every double be read back exactly, so an edited mesh carries
    // precisely the points that edit set.
    out.precision(17);
    out << "OFF\n" << nv << " " << nf << " 0\n";
    for (const auto& p : points)
        out << p[0] << " " << p[1] << " " << p[2] << "\n";
    for (std::string facet; std::getline(in, facet);)
        out << facet << "\n";
    return out.str();
}

// A square of four border vertices around a centre vertex.
const char* kFan = "OFF\n5 4 0\n0 0 0\n1 0 0\n0 1 0\n-1 0 0\n0 -1 0\n3 0 1 2\n3 0 2 3\n3 0 3 4\n3 0 4 1\n";

// The entries of a compressed-row matrix, in row order, with values of magnitude 1e-15 or less
// left out, so two matrices compare by content whatever zeros they store.
std::vector<std::tuple<int, int, double>> entries(const CsrMatrix& m)
{
    std::vector<std::tuple<int, int, double>> e;
    for (int r = 0; r < m.nrows; ++r)
        for (int k = m.rowStarts[r]; k < m.rowStarts[r + 1]; ++k)
            if (std::fabs(m.values[k]) > 1e-15)
                e.emplace_back(r, m.colIdx[k], m.values[k]);
    return e;
}

// The same list for a row matrix, so a RowMat and a CsrMatrix can be compared as equal lists.
std::vector<std::tuple<int, int, double>> entries(const RowMat& m)
{
    std::vector<std::tuple<int, int, double>> e;
    for (int r = 0; r < m.nrows(); ++r)
        for (const auto& [c, v] : m.rows[r])
            if (std::fabs(v) > 1e-15)
                e.emplace_back(r, c, v);
    return e;
}

}  // namespace

// ---- parameterization

TEST(Parameterization, AFourVertexBorderLandsOnTheCircleInLoopOrder)
{
    // With m_R = 2, setupFixedBorder places the fan's four border vertices on the circle of radius
    // 2, in loop order, starting at (0, 2). The solve then puts the centre at the origin.
    auto mesh = meshFromOff(kFan);
    ASSERT_TRUE(mesh);
    MeshParameterization p(mesh.get());
    p.m_R = 2.0;
    ASSERT_TRUE(p.setupFixedBorder());
    ASSERT_EQ(p.m_loops.size(), 1u);
    ASSERT_EQ(p.m_loops[0].size(), 4u);
    const double expected[4][2] = {{0, 2}, {2, 0}, {0, -2}, {-2, 0}};
    for (int j = 0; j < 4; ++j) {
        const auto& q = p.flattened()->m_vertexHandles[p.m_loops[0][j]]->point();
        EXPECT_NEAR(q.x(), expected[j][0], 1e-12) << j;
        EXPECT_NEAR(q.y(), expected[j][1], 1e-12) << j;
    }
    ASSERT_TRUE(p.solveFixedBorder());
    // The centre, by symmetry, at the origin.
    const auto& c = p.flattened()->m_vertexHandles[0]->point();
    EXPECT_NEAR(c.x(), 0.0, 1e-9);
    EXPECT_NEAR(c.y(), 0.0, 1e-9);
}

// With weight 1 the combined matrix has exactly the conformal entries, and with weight 0 exactly
// the authalic ones, which differ from each other. Going from one end weight to the other costs
// one factorisation per solve, two in all.
TEST(Parameterization, TheEndWeightsUseOneMatrixEachAndASolveFactorisesOnce)
{
    auto mesh = meshFromOff(diskOff(3, 8));
    ASSERT_TRUE(mesh);
    MeshParameterization p(mesh.get());
    ASSERT_TRUE(p.setupFixedBorder());
    p.m_w = 1.0;
    ASSERT_TRUE(p.solveFixedBorder());
    EXPECT_EQ(entries(p.m_combined), entries(p.m_conformal));
    p.m_w = 0.0;
    ASSERT_TRUE(p.solveFixedBorder());
    EXPECT_EQ(entries(p.m_combined), entries(p.m_authalic));
    EXPECT_NE(entries(p.m_conformal), entries(p.m_authalic));
    EXPECT_EQ(p.m_factorizations, 2);
}

// Every u and v starts at 7. A fixed-border solve leaves them at 7. Once m_texturing is on,
// updateTexCoords writes them, adds one to the mesh's texture-coordinate version, and keeps all of
// them in [0, 1], with u reaching both 0 and 1.
TEST(Parameterization, TexturingOffLeavesTheSourceCoordinatesAndOnFillsTheUnitSquare)
{
    auto mesh = meshFromOff(diskOff(4, 10));
    ASSERT_TRUE(mesh);
    for (auto v = mesh->vertices_begin(); v != mesh->vertices_end(); ++v)
        v->u() = v->v() = 7.0;
    MeshParameterization p(mesh.get());
    ASSERT_TRUE(p.setupFixedBorder());
    ASSERT_TRUE(p.solveFixedBorder());
    const unsigned version = mesh->m_texCoordVersion;
    for (auto v = mesh->vertices_begin(); v != mesh->vertices_end(); ++v) {
        EXPECT_EQ(v->u(), 7.0);
        EXPECT_EQ(v->v(), 7.0);
    }
    p.m_texturing = true;
    p.updateTexCoords();
    EXPECT_EQ(mesh->m_texCoordVersion, version + 1);
    double minU = 1, maxU = 0;
    for (auto v = mesh->vertices_begin(); v != mesh->vertices_end(); ++v) {
        EXPECT_GE(v->u(), 0.0);
        EXPECT_LE(v->u(), 1.0);
        EXPECT_GE(v->v(), 0.0);
        EXPECT_LE(v->v(), 1.0);
        minU = std::min(minU, v->u());
        maxU = std::max(maxU, v->u());
    }
    EXPECT_DOUBLE_EQ(minU, 0.0);
    EXPECT_DOUBLE_EQ(maxU, 1.0);
}

TEST(Parameterization, ASmallDiskFlattensWithoutTurnedOverFacets)
{
    auto mesh = meshFromOff(diskOff(5, 12));
    ASSERT_TRUE(mesh);
    MeshParameterization p(mesh.get());
    ASSERT_TRUE(p.setupFixedBorder());
    // One setup serves all three weights; each solve must give a flattening with no turned-over
    // facet.
    for (double w : {0.5, 0.0, 1.0}) {
        p.m_w = w;
        ASSERT_TRUE(p.solveFixedBorder()) << w;
        EXPECT_TRUE(p.flattenedWithoutFolds()) << w;
    }
}

TEST(Parameterization, TheWeightBlendsAlikeAtEveryMeshSize)
{
    // The same disk at 0.01 to 10,000 units across, near the origin and far from it: each weight
    // of the slider gives one flattening.
    const std::string unit = diskOff(6, 16);
    // Scales every coordinate by size and then adds offset; 1e5 moves the disk far from the
    // origin.
    auto scaled = [&unit](double size, double offset) {
        return editedOff(unit, [&](std::vector<std::array<double, 3>>& points) {
            for (auto& p : points)
                for (double& c : p)
                    c = offset + size * c;
        });
    };
    std::vector<std::vector<std::array<double, 2>>> flat;
    for (const double w : {0.5, 0.99}) {
        // flat is emptied for each weight, so flat.front() is that weight's first run, 0.01 units
        // at the origin, and every later run is compared with it.
        flat.clear();
        for (const auto& [size, offset] : std::vector<std::pair<double, double>>{
                 {0.01, 0.0}, {1.0, 0.0}, {100.0, 0.0}, {10000.0, 0.0}, {0.01, 1e5}, {10000.0, 1e5}}) {
            SCOPED_TRACE(testing::Message() << "w " << w << ", " << size << " units at " << offset);
            auto mesh = meshFromOff(scaled(size, offset));
            ASSERT_TRUE(mesh);
            MeshParameterization p(mesh.get());
            ASSERT_TRUE(p.setupFixedBorder());
            p.m_w = w;
            ASSERT_TRUE(p.solveFixedBorder());
            flat.emplace_back();
            for (const auto& v : p.flattened()->m_vertexHandles)
                flat.back().push_back({v->point().x(), v->point().y()});
            for (std::size_t i = 0; i < flat.back().size(); ++i) {
                EXPECT_NEAR(flat.back()[i][0], flat.front()[i][0], 1e-6) << i;
                EXPECT_NEAR(flat.back()[i][1], flat.front()[i][1], 1e-6) << i;
            }
        }
    }
}

TEST(Parameterization, FacetsOfZeroAreaFlattenWithTheRest)
{
    // A disk as scans come: two vertices in one place (an edge of length 0 between two facets of
    // zero area) and a facet whose corners lie on a line.
    const auto id = [](int ring, int sector) { return 1 + (ring - 1) * 16 + sector % 16; };
    const std::string off = editedOff(diskOff(6, 16), [&id](std::vector<std::array<double, 3>>& p) {
        p[id(4, 7)] = p[id(4, 8)];
        // Facet (ring 2, 3), (ring 3, 3), (ring 3, 4): the last corner midway on the first two.
        for (int a = 0; a < 3; ++a)
            p[id(3, 4)][a] = 0.5 * (p[id(2, 3)][a] + p[id(3, 3)][a]);
    });
    auto mesh = meshFromOff(off);
    ASSERT_TRUE(mesh);
    MeshParameterization p(mesh.get());
    ASSERT_TRUE(p.setupFixedBorder());
    // For the fixed border every flattened point must be finite and inside the unit circle, with
    // 1e-9 to spare; after these, the natural border is only required to give finite points.
    for (double w : {0.5, 0.0, 1.0}) {
        SCOPED_TRACE(w);
        p.m_w = w;
        ASSERT_TRUE(p.solveFixedBorder());
        for (const auto& v : p.flattened()->m_vertexHandles) {
            ASSERT_TRUE(std::isfinite(v->point().x()) && std::isfinite(v->point().y()));
            EXPECT_LE(std::hypot(v->point().x(), v->point().y()), 1.0 + 1e-9);
        }
    }
    ASSERT_TRUE(p.setupNaturalBorder());
    ASSERT_TRUE(p.solveNaturalBorder());
    for (const auto& v : p.flattened()->m_vertexHandles)
        ASSERT_TRUE(std::isfinite(v->point().x()) && std::isfinite(v->point().y()));
}

// With m_R = 3, setupNaturalBorder pins one pair: the two border vertices farthest apart by
// squared distance. It records them as picked vertices on both the source mesh and the flattened
// one. The solve puts the first at (0, -3) and the second at (0, 3).
TEST(Parameterization, TheNaturalBorderPinsTheFarthestBorderPair)
{
    auto mesh = meshFromOff(diskOff(4, 10));
    ASSERT_TRUE(mesh);
    MeshParameterization p(mesh.get());
    p.m_R = 3.0;
    ASSERT_TRUE(p.setupNaturalBorder());
    ASSERT_EQ(p.m_pinned.size(), 1u);
    const auto [a, b] = p.m_pinned[0];
    // The pair is the farthest apart of the border loop.
    double best = 0.0;
    for (int i : p.m_loops[0])
        for (int j : p.m_loops[0])
            best = std::max(
                best, CGAL::squared_distance(mesh->m_vertexHandles[i]->point(), mesh->m_vertexHandles[j]->point()));
    EXPECT_DOUBLE_EQ(CGAL::squared_distance(mesh->m_vertexHandles[a]->point(), mesh->m_vertexHandles[b]->point()),
                     best);
    EXPECT_EQ(mesh->m_pickedVertices, (std::vector<int>{a, b}));
    EXPECT_EQ(p.flattened()->m_pickedVertices, (std::vector<int>{a, b}));
    ASSERT_TRUE(p.solveNaturalBorder());
    const auto& pa = p.flattened()->m_vertexHandles[a]->point();
    const auto& pb = p.flattened()->m_vertexHandles[b]->point();
    EXPECT_NEAR(pa.x(), 0.0, 1e-8);
    EXPECT_NEAR(pa.y(), -3.0, 1e-8);
    EXPECT_NEAR(pb.x(), 0.0, 1e-8);
    EXPECT_NEAR(pb.y(), 3.0, 1e-8);
    for (const auto& v : p.flattened()->m_vertexHandles)
        EXPECT_TRUE(std::isfinite(v->point().x()) && std::isfinite(v->point().y()));
    EXPECT_TRUE(p.flattenedWithoutFolds());
}

TEST(Parameterization, MeshesThatAreNotDisksAreRefused)
{
    // Each case is refused with its reason: the closed tetrahedron has no border, two separate
    // triangles form two components, and the square with a hole has an outer and an inner border.
    // Every setup and solve then returns false without factorising.
    struct Case {
        std::string off;
        std::string why;
    } cases[] = {
        {qmtest::readFile(qmtest::dataPath("mesh3d/tetrahedron.off")),
         "The mesh is closed (it has no border): only a mesh shaped like a disk can be flattened."},
        {"OFF\n6 2 0\n0 0 0\n1 0 0\n0 1 0\n5 0 0\n6 0 0\n5 1 0\n3 0 1 2\n3 3 4 5\n",
         "The mesh has 2 components: only a mesh shaped like a disk (one piece) can be flattened."},
        // A square with a square hole: one piece, two borders.
        {"OFF\n8 8 0\n0 0 0\n3 0 0\n3 3 0\n0 3 0\n1 1 0\n2 1 0\n2 2 0\n1 2 0\n"
         "3 0 1 5\n3 0 5 4\n3 1 2 6\n3 1 6 5\n3 2 3 7\n3 2 7 6\n3 3 0 4\n3 3 4 7\n",
         "The mesh has 2 borders: only a mesh shaped like a disk (one border) can be flattened."},
    };
    for (const Case& c : cases) {
        auto mesh = meshFromOff(c.off);
        ASSERT_TRUE(mesh);
        MeshParameterization p(mesh.get());
        std::string why;
        EXPECT_FALSE(p.isDisk(&why));
        EXPECT_EQ(why, c.why);
        EXPECT_FALSE(p.setupFixedBorder());
        EXPECT_FALSE(p.solveFixedBorder());
        EXPECT_FALSE(p.setupNaturalBorder());
        EXPECT_FALSE(p.solveNaturalBorder());
        EXPECT_EQ(p.m_factorizations, 0);
    }
}

TEST(Parameterization, TheCubicSolverCheckLogsItsRareLargeResiduals)
{
    // Random cubics: a root's residual is rarely above 1e-7 with coefficients up to 100; each
    // one that is gets its line. Seed 1 draws, among its 2000 cubics, some with a large residual
    // (a near-zero leading coefficient gives a root far out); the same seed draws the same cubics.
    std::ostringstream log;
    // Runs 2000 random cubics from seed 1 and logs each root whose residual is above 1e-7. The
    // count must be above 0 and below 40, and a second run with the same seed must give the same
    // count and the same text. Each logged line ends in a line feed, so lines equal the returned
    // count.
    const int bad = cubicSolverCheck(2000, log, 1u);
    ASSERT_GT(bad, 0);
    EXPECT_LT(bad, 40) << log.str();
    const std::string text = log.str();
    std::ostringstream again;
    EXPECT_EQ(cubicSolverCheck(2000, again, 1u), bad);
    EXPECT_EQ(again.str(), text);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), bad);
    // Each line: "a <a> b <b> c <c> d <d> -- <root> err <residual>", the residual above 1e-7.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string ka, kb, kc, kd, dashes, kerr;
        double a = 0, b = 0, c = 0, d = 0, root = 0, err = 0;
        in >> ka >> a >> kb >> b >> kc >> c >> kd >> d >> dashes >> root >> kerr >> err;
        ASSERT_FALSE(in.fail()) << line;
        EXPECT_EQ(ka + kb + kc + kd + dashes + kerr, "abcd--err") << line;
        EXPECT_GT(err, 1e-7) << line;
        EXPECT_NE(a, 0.0) << line;
    }
    // Without a large residual nothing is logged: a seed whose cubics all solve closely.
    std::ostringstream quiet;
    EXPECT_EQ(cubicSolverCheck(2000, quiet, 12345u), 0);
    EXPECT_EQ(quiet.str(), "");
}

// ---- harmonic field

TEST(HarmonicField, ABorderedMeshGetsFiniteFieldsThroughItsConstraints)
{
    auto mesh = meshFromOff(diskOff(4, 10));
    ASSERT_TRUE(mesh);
    // With the centre picked, field 0 must be 1 at the centre and 0 at m_anchor, while field 1 is
    // 1 at the anchor. At least ten vertices must lie strictly between, so the field is
    // interpolated and not merely set at the constraints.
    pickVertexById(*mesh, 0);  // the centre
    HarmonicField field(mesh.get());
    ASSERT_TRUE(field.build());
    ASSERT_EQ(field.m_field[0].size(), mesh->size_of_vertices());
    for (int k = 0; k < 3; ++k)
        for (double v : field.m_field[k])
            ASSERT_TRUE(std::isfinite(v));
    EXPECT_NEAR(field.m_field[0][0], 1.0, 1e-9);
    ASSERT_GE(field.m_anchor, 0);
    EXPECT_NEAR(field.m_field[0][field.m_anchor], 0.0, 1e-9);
    EXPECT_NEAR(field.m_field[1][field.m_anchor], 1.0, 1e-9);
    // Between the two: values strictly inside, and the fields are not all equal.
    int inside = 0;
    for (double v : field.m_field[0])
        inside += v > 1e-6 && v < 1 - 1e-6;
    EXPECT_GT(inside, 10);
    EXPECT_NE(field.m_field[0], field.m_field[1]);

    // Colours through the colour map: one per slot, grey for a value that is not finite.
    CPseudoColorRGB map;
    map.setType(0);
    // slotColors gives three bytes, red, green and blue, per slot. Setting the vertex of slot 0 to
    // NaN must turn that slot's three bytes to 0x66.
    std::vector<unsigned char> colors = field.slotColors(map);
    EXPECT_EQ(colors.size(), static_cast<std::size_t>(mesh->slotCount() * 3));
    field.m_field[0][mesh->m_slotVertexIds[0]] = NAN;
    colors = field.slotColors(map);
    EXPECT_EQ(colors[0], 0x66);
    EXPECT_EQ(colors[1], 0x66);
    EXPECT_EQ(colors[2], 0x66);
}

// The 3D view's map has the colour range 0..2: the field's 0..1 still runs through the whole map
// once, rather than running off its end above 0.5 and wrapping into bands.
TEST(HarmonicField, TheFieldSpansTheColourMapOnceWhateverItsColourRange)
{
    auto mesh = meshFromOff(diskOff(4, 10));
    ASSERT_TRUE(mesh);
    HarmonicField field(mesh.get());
    ASSERT_TRUE(field.build());
    ASSERT_GE(mesh->slotCount(), 5);
    CPseudoColorRGB map;
    map.setType(0);  // Jet
    map.setColorRange(0.0, 2.0);
    const double values[5] = {0.0, 0.25, 0.6, 0.75, 1.0};  // 1020 (0.6 - 0.5) truncates to 101
    const unsigned char want[5][3] = {{0, 0, 255}, {0, 255, 255}, {101, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    for (int s = 0; s < 5; ++s)
        field.m_field[0][mesh->m_slotVertexIds[s]] = values[s];
    const std::vector<unsigned char> colors = field.slotColors(map);
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(values[s]);
        EXPECT_EQ(colors[3 * s], want[s][0]);
        EXPECT_EQ(colors[3 * s + 1], want[s][1]);
        EXPECT_EQ(colors[3 * s + 2], want[s][2]);
    }
}

TEST(HarmonicField, WithNothingPickedTheExtremesInXAreConstrained)
{
    // cube_triangles.off loaded with no picks: build constrains one vertex, whose x is greater
    // than the anchor's. The field must stay finite throughout.
    auto mesh = meshtest::loadFixture("cube_triangles.off");
    ASSERT_TRUE(mesh);
    HarmonicField field(mesh.get());
    ASSERT_TRUE(field.build());
    ASSERT_EQ(field.m_constrained.size(), 1u);
    const auto& hi = mesh->m_vertexHandles[field.m_constrained[0]]->point();
    const auto& lo = mesh->m_vertexHandles[field.m_anchor]->point();
    EXPECT_GT(hi.x(), lo.x());
    for (double v : field.m_field[0])
        EXPECT_TRUE(std::isfinite(v));
}

// build() assembles straight into compressed rows and keeps its factorisation for the next
// build of the same pattern: the fields must equal, bit for bit, the plain path (assemble, the
// conversion, a one-shot least-squares solve), on the first build, on a rebuild and after the
// picks change the pattern.
TEST(HarmonicField, BuildsEqualThePlainAssembleAndSolve)
{
    auto mesh = meshFromOff(diskOff(5, 12));
    ASSERT_TRUE(mesh);
    HarmonicField field(mesh.get());
    // The plain path: assemble into a RowMat, convert it to compressed rows, then solve each of
    // the three right-hand sides by least squares.
    auto plain = [&](std::vector<double> (&x)[3]) {
        RowMat L;
        std::vector<double> b[3];
        ASSERT_TRUE(field.assemble(L, b));
        CsrMatrix A;
        ASSERT_TRUE(rowMatToCsr(A, L));
        for (int k = 0; k < 3; ++k) {
            x[k].assign(static_cast<size_t>(A.ncols), 0.0);
            ASSERT_TRUE(solveLeastSquares(A, b[k].data(), x[k].data()));
        }
    };
    // -1 means build without a new pick. The order gives a first build, a pick of the centre that
    // changes the pattern, a rebuild of that same pattern, and another pick that changes it again.
    // Each build must equal the plain path exactly.
    for (int pick : {-1, 0, -1, 7}) {
        SCOPED_TRACE(pick);
        if (pick >= 0)
            pickVertexById(*mesh, pick);
        ASSERT_TRUE(field.build());
        std::vector<double> got[3] = {field.m_field[0], field.m_field[1], field.m_field[2]};
        std::vector<double> want[3];
        plain(want);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(got[k], want[k]) << "field " << k;
    }
}

// The rows walk the halfedges by number, the two halfedges of an edge numbered side by side; a
// numbering that does not pair them gives the same fields, bit for bit.
TEST(HarmonicField, TheFieldsDoNotDependOnHowTheHalfedgesAreNumbered)
{
    auto mesh = meshFromOff(diskOff(5, 12));
    ASSERT_TRUE(mesh);
    pickVertexById(*mesh, 3);
    HarmonicField paired(mesh.get());
    ASSERT_TRUE(paired.build());
    // Every number moved on by one: an edge's halfedges are now 2e + 1 and 2e + 2.
    const int count = static_cast<int>(mesh->m_halfedgeHandles.size());
    for (auto& h : mesh->m_halfedgeHandles)
        h->index() = (h->index() + 1) % count;
    HarmonicField shifted(mesh.get());
    ASSERT_TRUE(shifted.build());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(shifted.m_field[k], paired.m_field[k]) << "field " << k;
}

// ---- material file

TEST(OptionFiles, AMaterialRoundTripsAndItsBytesTruncate)
{
    // With a comma as the decimal mark in the global locale, the writer still writes points. Each
    // line is a key, a value count and the values. materialByte truncates value*255 toward zero
    // and keeps the low eight bits: 0.75 gives 191.25, so 191; 0.24725 gives 63; -0.5 gives -127,
    // so 129.
    qmtest::CommaDecimalLocale comma;
    GlMaterial m;
    const float amb[4] = {50 / 255.0f, 0.2f, 1.0f, 1.0f};
    std::copy(amb, amb + 4, m.ambient);
    m.diffuse[0] = 0.75f;
    m.specular[2] = 0.5f;
    m.shininess = 60.0f;
    std::ostringstream out;
    writeMaterial(out, m);
    EXPECT_EQ(out.str(), "amb 4 0.196078 0.2 1 1\ndiff 4 0.75 0 0 1\nspec 4 0 0 0.5 1\nshin 1 60\n");
    GlMaterial back;
    std::string error;
    std::istringstream in(out.str());
    ASSERT_TRUE(readMaterial(in, back, error)) << error;
    EXPECT_EQ(materialByte(back.ambient[0]), 49u);  // 0.196078 x 255 = 49.99989
    EXPECT_EQ(materialByte(back.diffuse[0]), 191u);
    EXPECT_EQ(materialByte(1.5f), 126u);  // 382, low eight bits
    EXPECT_EQ(materialByte(0.24725f), 63u);
    EXPECT_EQ(materialByte(-0.5f), 129u);  // -127, two's complement
    // Beyond any integer type: the truncated value is a multiple of 256.
    EXPECT_EQ(materialByte(8.8888e19f), 0u);
    EXPECT_EQ(materialByte(-3.0e38f), 0u);
}

// Each case starts from ambient red 0.9 and shininess 99. A failed read changes neither. A
// successful read sets every field the text does not name to 0, and a later item replaces an
// earlier one. Words after an item's values are ignored, as are lines that are not items. The
// value count must fit the item: amb takes 3 or 4, shin exactly 1. Values too large for a float
// are refused.
TEST(OptionFiles, TheMaterialReaderAcceptsWhatItShouldAndNamesBadItems)
{
    struct Case {
        std::string text;
        bool ok;
        std::string error;
        float ambientRed;
        float shininess;
    } cases[] = {
        {"shin 1 30\n", true, "", 0.0f, 30.0f},
        {"", true, "", 0.0f, 0.0f},
        {"amb 3 0.5 0.25 0.125 and a comment\nshin 1 200\n", true, "", 0.5f, 200.0f},
        {"amb 4 0.1 0 0 1\namb 4 0.3 0 0 1\n", true, "", 0.3f, 0.0f},
        {"# " + std::string(300, 'x') + " amb\n" + std::string(200, 'y') + "\nshin 1 5\n", true, "", 0.0f, 5.0f},
        {"shin 2 30 40\n", false, "Bad item: shininess!", 0, 0},
        {"amb 5 1 1 1 1 1\n", false, "Bad item: ambient!", 0, 0},
        {"diff\n", false, "Bad item: diffuse!", 0, 0},
        {"spec 4 0.1 zero 0 1\n", false, "Bad item: specular!", 0, 0},
        // Finite, but beyond what the material keeps (floats).
        {"diff 4 1e300 0 0 1\n", false, "Bad item: diffuse!", 0, 0},
        {"shin 1 -1e39\n", false, "Bad item: shininess!", 0, 0},
    };
    for (const Case& c : cases) {
        GlMaterial m;
        m.ambient[0] = 0.9f;
        m.shininess = 99.0f;
        std::istringstream in(c.text);
        std::string error;
        EXPECT_EQ(readMaterial(in, m, error), c.ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_FLOAT_EQ(m.ambient[0], c.ok ? c.ambientRed : 0.9f) << c.text;
        EXPECT_FLOAT_EQ(m.shininess, c.ok ? c.shininess : 99.0f) << c.text;
    }
}

// ---- texture coordinates

TEST(OptionFiles, TexcoordsRoundTripAllOrNothing)
{
    qmtest::CommaDecimalLocale comma;
    // triangle.off has three vertices. The file is "Texcoords", the vertex count, then one "u,v"
    // line per vertex in vertex order, with the comma written as a point even under the comma
    // locale.
    auto mesh = meshtest::loadFixture("triangle.off");
    ASSERT_TRUE(mesh);
    mesh->m_vertexHandles[0]->u() = 0.5;
    mesh->m_vertexHandles[1]->v() = 0.25;
    std::ostringstream out;
    writeTexcoords(out, *mesh);
    EXPECT_EQ(out.str(), "Texcoords\n3\n0.5,0\n0,0.25\n0,0\n");

    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"texcoords\n3\n1,1\n1,1\n1,1\n", "load texcoords : error type head at 1 line."},
        {"Texcoords\n4\n1,1\n1,1\n1,1\n1,1\n",
         "load texcoords : vertices' number 4 not equal to size of vertices at 2 line."},
        {"Texcoords\n3\n1,1\n1,1\n", "load texcoords : no pair of numbers for vertex 2 at 5 line."},
        {"Texcoords\n3\n1,1\n1;x\n1,1\n", "load texcoords : no pair of numbers for vertex 1 at 4 line."},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::string error;
        EXPECT_FALSE(readTexcoords(in, *mesh, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(mesh->m_vertexHandles[0]->u(), 0.5);  // nothing changed
        EXPECT_EQ(mesh->m_vertexHandles[2]->u(), 0.0);
    }
    // A pair may be split by ";" with spaces around it, and numbers may be written in exponent
    // form, such as 5e-1.
    std::istringstream good("Texcoords\n3\n0.1,0.2\n0.3 ; 0.4\n5e-1,1\n");
    std::string error;
    ASSERT_TRUE(readTexcoords(good, *mesh, error)) << error;
    EXPECT_DOUBLE_EQ(mesh->m_vertexHandles[1]->u(), 0.3);
    EXPECT_DOUBLE_EQ(mesh->m_vertexHandles[1]->v(), 0.4);
    EXPECT_DOUBLE_EQ(mesh->m_vertexHandles[2]->u(), 0.5);
}

// ---- picked elements

TEST(OptionFiles, PickedElementsRoundTripAndAnEmptyFileKeepsThePicks)
{
    auto mesh = meshtest::loadFixture("tetrahedron.off");
    ASSERT_TRUE(mesh);
    std::ostringstream empty;
    // With nothing picked, each part is its head followed by a count of 0.
    writePickedObjects(empty, *mesh);
    EXPECT_EQ(empty.str(), "Vertex\n0\nFace\n0\nEdge\n0\n");
    pickVertexById(*mesh, 3);
    pickVertexById(*mesh, 1);
    pickEdgeById(*mesh, 7);
    std::string error;
    std::istringstream emptyIn(empty.str());
    // Reading that empty file keeps the picks already made, 3 then 1, in pick order.
    ASSERT_TRUE(readPickedObjects(emptyIn, *mesh, error)) << error;
    EXPECT_EQ(mesh->m_pickedVertices, (std::vector<int>{3, 1}));

    std::ostringstream out;
    writePickedObjects(out, *mesh);
    // Each index is followed by a space, and the edge part has no closing line feed. After the
    // picks are cleared, reading the file back restores the lists and sets the picked bit only on
    // picked vertices.
    EXPECT_EQ(out.str(), "Vertex\n2\n3 1 \nFace\n0\nEdge\n1\n7 ");
    clearPickedVertices(*mesh);
    clearPickedEdges(*mesh);
    std::istringstream in(out.str());
    ASSERT_TRUE(readPickedObjects(in, *mesh, error)) << error;
    EXPECT_EQ(mesh->m_pickedVertices, (std::vector<int>{3, 1}));
    EXPECT_EQ(mesh->m_pickedEdges, (std::vector<int>{7}));
    EXPECT_TRUE(mesh->m_vertexHandles[3]->tag() & kPickedBit);
    EXPECT_FALSE(mesh->m_vertexHandles[0]->tag() & kPickedBit);
}

TEST(OptionFiles, PickedElementErrorsNameTheirLine)
{
    // Each case starts from vertex 2 picked. A bad head, a count out of range or a bad vertex
    // index leaves {2}, and a vertex count of 0 also keeps it. A vertex part that reads well is
    // applied before the next part is checked, so a later facet error leaves the new vertices,
    // {0,1,3} or {1}. The tetrahedron has four vertices, so 4 is not a valid index, and 9 vertices
    // or 13 edges are out of range.
    struct Case {
        std::string text;
        std::string error;
        std::vector<int> vertices;  // the picked vertices afterwards
    } cases[] = {
        {"Vertices\n0\n", "load picked objects : error vertex part head at 1 line.", {2}},
        {"Vertex\n9\n", "load picked objects : vertices' number not valid range at 2 line.", {2}},
        {"Vertex\n3\n0 1 3\nFaces\n", "load picked objects : error facet part head at 6 line.", {0, 1, 3}},
        {"Vertex\n2\n0 4\nFace\n0\n", "load picked objects : vertex index not valid at 4 line.", {2}},
        {"Vertex\n1\n1\nFace\n1\n-1\n", "load picked objects : facet index not valid at 6 line.", {1}},
        {"Vertex\n0\nFace\n0\nEdge\n13\n", "load picked objects : edges' number not valid range at 6 line.", {2}},
    };
    for (const Case& c : cases) {
        auto mesh = meshtest::loadFixture("tetrahedron.off");
        ASSERT_TRUE(mesh);
        pickVertexById(*mesh, 2);
        std::istringstream in(c.text);
        std::string error;
        EXPECT_FALSE(readPickedObjects(in, *mesh, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(mesh->m_pickedVertices, c.vertices) << c.text;
    }
}

TEST(Parameterization, SliderStepsGiveTheFreshSolveOfTheirWeight)
{
    // A disk of 12 rings of 40 vertices; setup and the first solve cost one factorisation.
    auto mesh = meshFromOff(diskOff(12, 40));
    ASSERT_TRUE(mesh);
    MeshParameterization p(mesh.get());
    ASSERT_TRUE(p.setupFixedBorder());
    ASSERT_TRUE(p.solveFixedBorder());
    EXPECT_EQ(p.m_factorizations, 1);
    // Small steps reuse the factorisation held; larger ones refactorise.
    const struct {
        double w;
        bool refactorises;
    } steps[] = {{0.5001, false}, {0.51, false}, {0.6, true}, {0.0, true}, {0.7, true}, {0.71, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.w);
        const int before = p.m_factorizations;
        p.m_w = step.w;
        ASSERT_TRUE(p.solveFixedBorder());
        EXPECT_EQ(p.m_factorizations - before, step.refactorises ? 1 : 0);
        // Whether or not it factorised again, each solve must match, to 1e-12, a fresh direct
        // solve of the combined matrix with the stored right-hand sides.
        std::vector<double> u(p.m_vertexCount), v(p.m_vertexCount);
        ASSERT_TRUE(solveSparseSystem(p.m_combined, p.m_bu.data(), u.data()));
        ASSERT_TRUE(solveSparseSystem(p.m_combined, p.m_bv.data(), v.data()));
        for (int i = 0; i < p.m_vertexCount; ++i) {
            EXPECT_NEAR(p.m_u[i], u[i], 1e-12) << i;
            EXPECT_NEAR(p.m_v[i], v[i], 1e-12) << i;
        }
    }
}
