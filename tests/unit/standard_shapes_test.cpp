// The standard primitives: the exact vertices of small cases, and the solids'
// volume and area against their closed forms (the box and the Platonic solids
// exact, the capsule, icosphere and torus knot converging as their counts rise).
#include "mesh_report.h"
#include "shape_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace prim;

namespace {

// The solid's distinct positions, sorted.
std::set<std::array<float, 3>> positionsOf(const Mesh& m)
{
    std::set<std::array<float, 3>> out;
    for (std::size_t k = 0; k + 2 < m.positions.size(); k += 3)
        out.insert({m.positions[k], m.positions[k + 1], m.positions[k + 2]});
    return out;
}

// Every face of a mesh wound as the normals sent at its corners say.
void expectFacesAgreeWithNormals(const Mesh& m, const std::string& what)
{
    for (std::size_t k = 0; k + 2 < m.triangles.size(); k += 3) {
        const float* p[3];
        for (int c = 0; c < 3; c++)
            p[c] = &m.positions[3 * std::size_t(m.triangles[k + std::size_t(c)])];
        double e1[3], e2[3];
        for (int a = 0; a < 3; a++)
            e1[a] = double(p[1][a]) - p[0][a], e2[a] = double(p[2][a]) - p[0][a];
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        double agree = 0;
        for (int c = 0; c < 3; c++)
            for (int a = 0; a < 3; a++)
                agree += n[a] * m.normals[3 * std::size_t(m.triangles[k + std::size_t(c)]) + std::size_t(a)];
        ASSERT_GT(agree, 0.0) << what << ", face " << k / 3;
    }
}

} // namespace

TEST(StandardShapes, SmallCasesHaveTheirExactVertices)
{
    using P = std::array<float, 3>;
    // A unit box of one segment: its eight corners, twelve triangles.
    {
        const Mesh m = shapeSolid({BoxShape{2.0, 4.0, 6.0, 1, 1, 1}, {}});
        std::set<P> corners;
        for (float x : {-1.0f, 1.0f})
            for (float y : {-2.0f, 2.0f})
                for (float z : {-3.0f, 3.0f})
                    corners.insert({x, y, z});
        EXPECT_EQ(positionsOf(m), corners);
        EXPECT_EQ(m.triangles.size(), 36u);
        const MeshReport r = meshReport(m);
        EXPECT_EQ(r.volume, 48.0);
        EXPECT_EQ(r.area, 88.0);
    }
    // A box of 2 x 1 x 1 segments: the middle of the long edges too, 12 points.
    {
        const Mesh m = shapeSolid({BoxShape{2.0, 1.0, 1.0, 2, 1, 1}, {}});
        EXPECT_EQ(positionsOf(m).size(), 12u);
        EXPECT_EQ(positionsOf(m).count(P{0.0f, 0.5f, -0.5f}), 1u);
        EXPECT_EQ(m.triangles.size(), 3u * 2 * (2 + 2 + 1) * 2);
    }
    // A plane of 2 x 1 segments: six points in the x-y plane.
    {
        const Mesh m = shapeSolid({PlaneShape{2.0, 1.0, 2, 1}, {}});
        const std::set<P> points = {{-1, -0.5f, 0}, {0, -0.5f, 0}, {1, -0.5f, 0},
                                    {-1, 0.5f, 0},  {0, 0.5f, 0},  {1, 0.5f, 0}};
        EXPECT_EQ(positionsOf(m), points);
        EXPECT_EQ(m.triangles.size(), 12u);
        EXPECT_EQ(meshReport(m).area, 2.0);
    }
    // A square cylinder (four sides) of radius 1 and height 2: its rim corners
    // on the axes and the two centres, each face wound outward.
    {
        CylinderShape c;
        c.radialSegments = 4;
        c.height = 2.0;
        const Mesh m = shapeSolid({c, {}});
        const std::set<P> points = positionsOf(m);
        EXPECT_EQ(points.size(), 10u);
        for (float y : {-1.0f, 1.0f}) {
            EXPECT_EQ(points.count(P{0, y, 0}), 1u) << y;
            EXPECT_EQ(points.count(P{0, y, 1}), 1u) << y;
            EXPECT_EQ(points.count(P{1, y, float(std::cos(M_PI / 2))}), 1u) << y;
        }
        EXPECT_EQ(m.triangles.size(), 3u * 16);
        const MeshReport r = meshReport(m);
        EXPECT_TRUE(r.closed);
        EXPECT_NEAR(r.volume, 4.0, 1e-6);  // a square of side sqrt 2, 2 high
        expectFacesAgreeWithNormals(m, "square cylinder");
    }
    // A disk of four slices: the centre and four rim points.
    {
        const Mesh m = shapeSolid({DiskShape{1.0, 4}, {}});
        EXPECT_EQ(positionsOf(m).size(), 5u);
        EXPECT_EQ(m.triangles.size(), 12u);
        EXPECT_NEAR(meshReport(m).area, 2.0, 1e-6);
    }
    // The octahedron: the six unit points on the axes.
    {
        PlatonicShape o{&platonicSolids[2], 1.0, 0};
        const Mesh m = shapeSolid({o, {}});
        const std::set<P> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        EXPECT_EQ(positionsOf(m), points);
        EXPECT_EQ(m.triangles.size(), 24u);
    }
}

// Every new shape, at its defaults, faces the way its normals point, and the
// closed ones are solids with the Euler characteristic of their surface.
TEST(StandardShapes, DefaultsFaceTheirNormals)
{
    const char* const names[] = {"box",  "cylinder",  "plane", "disk",       "annulus",
                                 "capsule", "icosphere", "tetrahedron", "cube", "octahedron",
                                 "dodecahedron", "icosahedron", "torus-knot", "mobius-strip"};
    for (const char* name : names) {
        const ShapeInfo* shape = findShape(name);
        ASSERT_NE(shape, nullptr) << name;
        const Mesh m = shapeSolid(shape->defaults);
        if (std::string(name) != "mobius-strip")  // one-sided: its normals turn over at the join
            expectFacesAgreeWithNormals(m, name);
        const MeshReport r = meshReport(m);
        const bool open = std::string(name) == "plane" || std::string(name) == "disk" ||
                          std::string(name) == "annulus" || std::string(name) == "mobius-strip";
        EXPECT_EQ(r.closed, !open) << name;
        EXPECT_EQ(m.closed, !open) << name;
        if (!open) {
            EXPECT_EQ(r.euler, std::string(name) == "torus-knot" ? 0 : 2) << name;
        }
    }
    // The Mobius strip: one boundary, all the way round twice.
    const MobiusStripShape strip;
    const MeshReport r = meshReport(shapeSolid({strip, {}}));
    EXPECT_EQ(r.boundaryEdges, std::size_t(2 * strip.segments));
    EXPECT_EQ(r.euler, 0);
}

// The Platonic solids at detail 0 are exact: volume and area of the solid of
// circumradius R, from its edge length.
TEST(StandardShapes, PlatonicSolidsHaveTheirVolumeAndArea)
{
    const double r5 = std::sqrt(5.0);
    struct Case {
        const char* name;
        double edge;    // for circumradius 1
        double volume;  // for edge 1
        double area;    // for edge 1
    };
    const Case cases[] = {
        {"tetrahedron", 4 / std::sqrt(6.0), 1 / (6 * std::sqrt(2.0)), std::sqrt(3.0)},
        {"cube", 2 / std::sqrt(3.0), 1, 6},
        {"octahedron", std::sqrt(2.0), std::sqrt(2.0) / 3, 2 * std::sqrt(3.0)},
        {"dodecahedron", 4 / (std::sqrt(3.0) * (1 + r5)), (15 + 7 * r5) / 4, 3 * std::sqrt(25 + 10 * r5)},
        {"icosahedron", 4 / std::sqrt(10 + 2 * r5), 5 * (3 + r5) / 12, 5 * std::sqrt(3.0)},
    };
    for (const Case& c : cases)
        for (double radius : {1.0, 2.5}) {
            const ShapeInfo* shape = findShape(c.name);
            ASSERT_NE(shape, nullptr) << c.name;
            ShapeValues v = shape->defaults;
            setFieldValue(*shape, v, std::size_t(findField(*shape, "radius")), 0, radius);
            const MeshReport r = meshReport(shapeSolid(v));
            const double a = c.edge * radius;
            EXPECT_NEAR(r.volume, c.volume * a * a * a, 1e-6 * a * a * a) << c.name << " " << radius;
            EXPECT_NEAR(r.area, c.area * a * a, 1e-6 * a * a) << c.name << " " << radius;
        }
}

// Finer counts come nearer the closed forms, from below (inscribed), and end
// close: the capsule, the icosphere, the torus knot's tube (Pappus: the knot's
// length times the tube's section).
TEST(StandardShapes, CurvedSolidsConvergeOnTheirClosedForms)
{
    const auto knotLength = [](const TorusKnotShape& k) {
        const int n = 200000;
        double length = 0;
        const auto at = [&](double u) {
            const double qu = double(k.q) / k.p * u, cs = std::cos(qu);
            return std::array<double, 3>{k.radius * (2 + cs) * 0.5 * std::cos(u),
                                         k.radius * (2 + cs) * 0.5 * std::sin(u), k.radius * std::sin(qu) * 0.5};
        };
        std::array<double, 3> prev = at(0);
        for (int i = 1; i <= n; i++) {
            const std::array<double, 3> p = at(2 * M_PI * k.p * i / n);
            length += std::sqrt((p[0] - prev[0]) * (p[0] - prev[0]) + (p[1] - prev[1]) * (p[1] - prev[1]) +
                                (p[2] - prev[2]) * (p[2] - prev[2]));
            prev = p;
        }
        return length;
    };
    struct Case {
        const char* what;
        std::vector<ShapeRecord> rising;  // coarse to fine
        double volume, area;
        double within;  // the finest's relative error at most
    };
    const double r = 0.75, l = 2.0;
    const TorusKnotShape knot;
    const double length = knotLength(knot);
    const std::vector<Case> cases = {
        {"capsule",
         {CapsuleShape{r, l, 2, 8, 1}, CapsuleShape{r, l, 8, 32, 1}, CapsuleShape{r, l, 32, 128, 2}},
         M_PI * r * r * l + 4.0 / 3 * M_PI * r * r * r,
         2 * M_PI * r * l + 4 * M_PI * r * r,
         1e-3},
        {"icosphere",
         {IcosphereShape{r, 0}, IcosphereShape{r, 2}, IcosphereShape{r, 5}},
         4.0 / 3 * M_PI * r * r * r,
         4 * M_PI * r * r,
         1e-3},
        {"torus knot",
         {TorusKnotShape{1.0, 0.2, 64, 8, 2, 3}, TorusKnotShape{1.0, 0.2, 256, 32, 2, 3},
          TorusKnotShape{1.0, 0.2, 1024, 96, 2, 3}},
         M_PI * 0.2 * 0.2 * length,
         2 * M_PI * 0.2 * length,
         2e-3},
    };
    (void)knot;
    for (const Case& c : cases) {
        double lastVolume = 0, lastArea = 0;
        for (const ShapeRecord& record : c.rising) {
            const MeshReport m = meshReport(shapeSolid({record, {}}));
            ASSERT_TRUE(m.closed) << c.what;
            EXPECT_GT(m.volume, lastVolume) << c.what;
            EXPECT_GT(m.area, lastArea) << c.what;
            lastVolume = m.volume;
            lastArea = m.area;
        }
        EXPECT_NEAR(lastVolume, c.volume, c.within * c.volume) << c.what;
        EXPECT_NEAR(lastArea, c.area, c.within * c.area) << c.what;
    }
}

// A torus knot whose tube is wider than its strands are apart, or drawn in too
// few steps, is no solid, and says why.
TEST(StandardShapes, ATorusKnotThroughItselfIsNoSolid)
{
    for (const TorusKnotShape& k : {TorusKnotShape{1.0, 2.0, 64, 8, 2, 3}, TorusKnotShape{1.0, 0.4, 3, 8, 2, 3}}) {
        const Mesh m = shapeSolid({k, {}});
        EXPECT_FALSE(shapeFacts({k, {}}).closed);
        EXPECT_FALSE(m.closed);
        ASSERT_NE(m.notSolid, nullptr);
        EXPECT_NE(std::string(m.notSolid).find("through itself"), std::string::npos);
    }
    // p and q of a common factor run the one knot over itself, however thin its tube.
    for (const TorusKnotShape& k : {TorusKnotShape{1.0, 0.01, 400, 8, 2, 4}, TorusKnotShape{1.0, 0.01, 400, 8, 3, 3}}) {
        EXPECT_FALSE(shapeFacts({k, {}}).closed);
        const Mesh m = shapeSolid({k, {}});
        ASSERT_NE(m.notSolid, nullptr);
        EXPECT_NE(std::string(m.notSolid).find("common factor"), std::string::npos) << m.notSolid;
    }
    EXPECT_TRUE(shapeFacts({TorusKnotShape{}, {}}).closed);
}

namespace {

ParametricShape formula(const char* x, const char* y, const char* z, double u1, double v1, EdgeJoin uJoin,
                        EdgeJoin vJoin, PoleEnds poles = PoleEnds::None, int segments = 48)
{
    ParametricShape p;
    p.x = x, p.y = y, p.z = z;
    p.uFrom = 0.0, p.uTo = u1, p.vFrom = 0.0, p.vTo = v1;
    p.uSegments = segments, p.vSegments = segments;
    p.uJoin = uJoin, p.vJoin = vJoin, p.poles = poles;
    return p;
}

} // namespace

// A formula surface is what its joins say: a sphere by its poles and a torus
// are solids facing outward whichever way their formulas run, with the volume
// of the built-in shapes; a Klein bottle (a twisted join) is closed edge by
// edge and still no solid; a helicoid with no joins is an open sheet.
TEST(ParametricShapes, TheJoinsSayWhatTheSurfaceIs)
{
    const double pi = M_PI;
    struct Case {
        const char* what;
        ParametricShape shape;
        bool solid;
        double volume;  // of a solid: against the built-in or closed form, within 1%
        int euler;
    };
    const Case cases[] = {
        {"sphere by poles", formula("sin(u)*cos(v)", "cos(u)", "sin(u)*sin(v)", pi, 2 * pi, EdgeJoin::None,
                                    EdgeJoin::Wrap, PoleEnds::Both),
         true, 4.0 / 3 * pi, 2},
        {"sphere by poles alone (u's ends are not joined then)",
         formula("sin(u)*cos(v)", "cos(u)", "sin(u)*sin(v)", pi, 2 * pi, EdgeJoin::Wrap, EdgeJoin::Wrap, PoleEnds::Both),
         true, 4.0 / 3 * pi, 2},
        {"sphere, v turned", formula("sin(u)*cos(-v)", "cos(u)", "sin(u)*sin(-v)", pi, 2 * pi, EdgeJoin::None,
                                     EdgeJoin::Wrap, PoleEnds::Both),
         true, 4.0 / 3 * pi, 2},
        {"torus", formula("(1 + 0.4*cos(v))*cos(u)", "0.4*sin(v)", "(1 + 0.4*cos(v))*sin(u)", 2 * pi, 2 * pi,
                          EdgeJoin::Wrap, EdgeJoin::Wrap),
         true, 2 * pi * pi * 0.16, 0},
        {"Klein bottle",
         formula("(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*cos(u)", "(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*sin(u)",
                 "sin(u/2)*sin(v) + cos(u/2)*sin(2*v)", 2 * pi, 2 * pi, EdgeJoin::Twisted, EdgeJoin::Wrap),
         false, 0, 0},
        {"helicoid", formula("u*cos(v)", "v", "u*sin(v)", 1, 4 * pi, EdgeJoin::None, EdgeJoin::None), false, 0, 1},
    };
    for (const Case& c : cases) {
        const ShapeValues v{c.shape, {}};
        const Mesh m = shapeSolid(v);
        const MeshReport r = meshReport(m);
        EXPECT_EQ(shapeFacts(v).closed, c.solid) << c.what;
        EXPECT_EQ(m.closed, c.solid) << c.what;
        EXPECT_EQ(r.euler, c.euler) << c.what;
        if (c.solid) {
            EXPECT_TRUE(r.closed) << c.what;
            EXPECT_NEAR(r.volume, c.volume, 0.01 * c.volume) << c.what;
            expectFacesAgreeWithNormals(m, c.what);
        }
    }
    // The Klein bottle: no edge left open, some turned against their neighbours, and it says why.
    const Mesh klein = shapeSolid({cases[4].shape, {}});
    EXPECT_EQ(meshReport(klein).boundaryEdges, 0u);
    EXPECT_GT(meshReport(klein).misorientedEdges, 0u);
    ASSERT_NE(klein.notSolid, nullptr);
    EXPECT_NE(std::string(klein.notSolid).find("one-sided"), std::string::npos);
    // The sheet: open all round, faces as du x dv.
    expectFacesAgreeWithNormals(shapeSolid({cases[5].shape, {}}), "helicoid");
}

// Every function and constant the help lists parses.
TEST(ParametricShapes, TheHelpsFunctionsParse)
{
    for (const char* e : {"sin(u)+cos(v)+tan(u)", "asin(0.5)+acos(0.5)+atan(u)+atan2(u, v)", "sinh(u)+cosh(v)+tanh(u)",
                          "asinh(u)+acosh(2)+atanh(0.5)", "exp(u)+ln(2)+log(2)+log2(2)+log10(2)", "sqrt(2)+abs(u)+cbrt(u)",
                          "floor(u)+ceil(v)+trunc(u)+pow(u, 2)+fmod(u, 2)+hypot(u, v)+u % 2",
                          "sign(u)+rint(u)", "min(u, v, 1)+max(u, v)+sum(u, v)+avg(u, v)", "pi+e+_pi+_e",
                          "u^2 + (u < v ? 1 : 0) + (u <= v && v >= u || u != v) + (u == v) + (u > v)"}) {
        ParametricShape p;
        p.x = e;
        p.uJoin = p.vJoin = EdgeJoin::None;  // the values need not meet across the range
        EXPECT_EQ(parametricProblem(p, [](const char* f) { return std::string("--") + f; },
                                    [](const std::string& t) { return t; }),
                  "")
            << e;
        // Each function named in it is one the help names.
        const std::string text = e;
        for (std::size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
            std::size_t from = at;
            while (from > 0 && std::isalnum(static_cast<unsigned char>(text[from - 1])))
                from--;
            if (from < at) {
                EXPECT_NE(std::string(parametricSyntax).find(text.substr(from, at - from)), std::string::npos) << e;
            }
        }
    }
}

// The functions added to muparser's are C's, and % is fmod at the rank of * and /.
TEST(ParametricShapes, TheAddedFunctionsAreCsMaths)
{
    const struct {
        const char* x;
        double (*f)(double);
    } cases[] = {
        {"floor(u)", [](double u) { return std::floor(u); }},
        {"ceil(u)", [](double u) { return std::ceil(u); }},
        {"trunc(-u)", [](double u) { return std::trunc(-u); }},
        {"cbrt(-u)", [](double u) { return std::cbrt(-u); }},
        {"pow(u, 3)", [](double u) { return std::pow(u, 3.0); }},
        {"hypot(u, 2)", [](double u) { return std::hypot(u, 2.0); }},
        {"fmod(u, 2)", [](double u) { return std::fmod(u, 2.0); }},
        {"-u % 2", [](double u) { return std::fmod(-u, 2.0); }},
        {"1 + 3 * u % 2", [](double u) { return 1 + std::fmod(3 * u, 2.0); }},
        {"u % 2 ^ 2", [](double u) { return std::fmod(u, 4.0); }},
    };
    for (const auto& c : cases) {
        ParametricShape p;
        p.x = c.x, p.y = "v", p.z = "0";
        p.uFrom = 0.5, p.uTo = 6.5, p.uSegments = 4;  // u = 0.5, 2, 3.5, 5, 6.5
        p.vFrom = 0.0, p.vTo = 1.0, p.vSegments = 3;
        p.uJoin = p.vJoin = EdgeJoin::None;
        const FacedSurface s = surfaceOf(p);
        ASSERT_EQ(s.positions.size(), 3u * 5 * 4) << c.x;
        for (int r = 0; r <= 4; r++)
            EXPECT_EQ(s.positions[3 * std::size_t(r) * 4], float(c.f(0.5 + 1.5 * r))) << c.x << " at u " << 0.5 + 1.5 * r;
    }
}

// A lathe's square profile is a square prism, exactly, whichever way the
// profile runs; one that leaves the axis open is an open surface.
TEST(StandardShapes, ALatheTurnsItsProfile)
{
    const std::vector<std::array<double, 2>> up = {{0, 0}, {1, 0}, {1, 2}, {0, 2}};
    for (const auto& points : {up, std::vector<std::array<double, 2>>(up.rbegin(), up.rend())}) {
        LatheShape l;
        l.points = points;
        l.segments = 4;
        const Mesh m = shapeSolid({l, {}});
        const MeshReport r = meshReport(m);
        EXPECT_TRUE(r.closed);
        EXPECT_NEAR(r.volume, 4.0, 1e-6);  // a square of side sqrt 2, 2 high
        EXPECT_EQ(positionsOf(m).size(), 10u);
        expectFacesAgreeWithNormals(m, "lathe");
        // Its corners are edges: the ends' normals straight up or down, the side's level.
        for (std::size_t k = 1; k < m.normals.size(); k += 3)
            EXPECT_TRUE(std::fabs(m.normals[k]) < 1e-6f || std::fabs(m.normals[k]) > 1 - 1e-6f) << m.normals[k];
    }
    // A gentle bend (under 30 degrees) is shaded smoothly: one normal there,
    // leaning between its two segments'.
    {
        LatheShape bend;
        bend.points = {{0, 0}, {1, 0}, {1, 1}, {1.2, 2}, {0, 2}};
        bend.segments = 8;
        const Mesh m = shapeSolid({bend, {}});
        std::set<float> ys;
        for (std::size_t k = 1; k < m.normals.size(); k += 3)
            if (m.positions[k] == 1.0f)  // the row of the bend, whose normals lean down a little
                ys.insert(m.normals[k]);
        ASSERT_EQ(ys.size(), 1u);
        EXPECT_LT(*ys.begin(), -0.05f);
        EXPECT_GT(*ys.begin(), -0.2f);
    }
    LatheShape cup;
    cup.points = {{0, 0}, {1, 0}, {1, 1}};
    const MeshReport r = meshReport(shapeSolid({cup, {}}));
    EXPECT_FALSE(r.closed);
    EXPECT_EQ(r.boundaryEdges, std::size_t(cup.segments));
    // Text and back.
    std::vector<std::array<double, 2>> read;
    EXPECT_EQ(parseProfile(profileText(up), read), "");
    EXPECT_EQ(read, up);
    EXPECT_NE(parseProfile("0,0", read), "");
    EXPECT_NE(parseProfile("0,0 -1,2", read), "");
}
