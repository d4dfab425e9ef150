#include "standard_shapes.h"

#include "portable.h"

#include "faced_grid.h"

#include <algorithm>
#include <charconv>
#include <array>
#include <cmath>
#include <numeric>
#include <limits>
#include <unordered_map>
#include <memory>

namespace prim {

namespace {

using namespace faced;

constexpr double pi = 3.141592653589793;

// --- Faces split into smaller triangles: a point by its corners' weights, so
// the points two faces share are one.

// A point of a triangle split into `f` along each edge: corner ids and weights,
// sorted by id, nothing of weight 0.
using SplitKey = std::array<long long, 6>;

// A hash of a key of whole numbers (a point's corner weights, a box's lattice point).
struct KeyHash {
    template <std::size_t N>
    std::size_t operator()(const std::array<long long, N>& key) const
    {
        std::uint64_t h = 0x9e3779b97f4a7c15ull;
        for (const long long k : key)
            h = (h ^ std::uint64_t(k)) * 0x100000001b3ull + (h >> 29);
        return std::size_t(h);
    }
};

SplitKey splitKey(const int corner[3], long long i, long long j, long long k)
{
    std::array<std::pair<long long, long long>, 3> w = {{{corner[0], i}, {corner[1], j}, {corner[2], k}}};
    std::sort(w.begin(), w.end());
    SplitKey key{-1, 0, -1, 0, -1, 0};
    std::size_t at = 0;
    for (const auto& [id, weight] : w)
        if (weight > 0) {
            key[at++] = id;
            key[at++] = weight;
        }
    return key;
}

// Triangles over corner positions, each split into f x f and, where `round`,
// pushed onto the sphere of `radius` with its normals; else flat, with the
// normal of the face each triangle belongs to (faceOf).
FacedSurface splitTriangles(const std::vector<Vec>& corners, const std::vector<std::array<int, 3>>& triangles,
                            const std::vector<int>& faceOf, long long f, double radius, bool round)
{
    FaceListBuilder b;
    if (f < 1 || triangles.empty())
        return {};
    // Each face's outward normal: its triangles' area vectors summed, turned to
    // point away from the centre.
    std::vector<Vec> faceNormal(triangles.size(), Vec{});
    for (std::size_t t = 0; t < triangles.size(); t++) {
        const Vec& a = corners[std::size_t(triangles[t][0])];
        const Vec& bb = corners[std::size_t(triangles[t][1])];
        const Vec& c = corners[std::size_t(triangles[t][2])];
        Vec& n = faceNormal[std::size_t(faceOf[t])];
        n = n + cross(bb - a, c - a);
    }
    // Triangle t's node (i, j), at a + e1 i / f + e2 j / f (i + j <= f), is node
    // t M + i (f + 1) - i (i - 1) / 2 + j, made row i by row i.
    const std::size_t perTriangle = std::size_t((f + 1) * (f + 2) / 2), count = triangles.size();
    const auto at = [&](std::size_t t, long long i, long long j) {
        return std::uint32_t(t * perTriangle + std::size_t(i * (f + 1) - i * (i - 1) / 2 + j));
    };
    struct Frame {
        int corner[3];
        Vec a, e1, e2, flat;
        bool turned;
    };
    std::vector<Frame> frames(count);
    for (std::size_t t = 0; t < count; t++) {
        Frame& fr = frames[t];
        for (int k = 0; k < 3; k++)
            fr.corner[k] = triangles[t][std::size_t(k)];
        fr.a = corners[std::size_t(fr.corner[0])];
        fr.e1 = corners[std::size_t(fr.corner[1])] - fr.a;
        fr.e2 = corners[std::size_t(fr.corner[2])] - fr.a;
        fr.flat = unit(faceNormal[std::size_t(faceOf[t])]);
        const Vec centre = (1.0 / 3.0) * (3.0 * fr.a + fr.e1 + fr.e2);
        if (dot(fr.flat, centre) < 0.0)
            fr.flat = -1.0 * fr.flat;
        fr.turned = dot(cross(fr.e1, fr.e2), fr.flat) < 0.0;
    }
    ownNodes(b, count * perTriangle);
    // Only a triangle's edges are shared with other triangles: an edge's node
    // is the point of the first node made at its place.
    std::uint32_t* point = b.faces->points.data();
    std::unordered_map<SplitKey, std::uint32_t, KeyHash> points;
    points.reserve(std::size_t(triangles.size()) * std::size_t(3 * f));
    for (std::size_t t = 0; t < count; t++)
        for (long long i = 0; i <= f; i++)
            for (long long j = 0; i + j <= f; j = i == 0 || j == f - i ? j + 1 : f - i) {
                const auto found = points.emplace(splitKey(frames[t].corner, f - i - j, i, j), at(t, i, j));
                point[at(t, i, j)] = found.first->second;
            }
    // The nodes' floats and the cells, a triangle's row i at a time.
    // Blocks of rows of about 2^14 nodes (a row holds (f + 2) / 2 on the whole).
    const std::size_t rows = count * std::size_t(f + 1), rowsABlock = std::size_t(1 + (1 << 15) / (f + 1));
    float* position = b.s.positions.data();
    float* normal = b.s.normals.data();
    forBlocks(rows, rowsABlock, [&](std::size_t first, std::size_t last) {
        for (std::size_t row = first; row < last; row++) {
            const std::size_t t = row / std::size_t(f + 1);
            const long long i = (long long)(row % std::size_t(f + 1));
            const Frame& fr = frames[t];
            for (long long j = 0; i + j <= f; j++) {
                Vec p = fr.a + (double(i) / double(f)) * fr.e1 + (double(j) / double(f)) * fr.e2;
                Vec n = fr.flat;
                if (round) {
                    n = unit(p);
                    p = radius * n;
                } else {
                    p = radius * p;
                }
                const std::size_t node = at(t, i, j);
                for (int k = 0; k < 3; k++) {
                    position[3 * node + std::size_t(k)] = float(p[std::size_t(k)]);
                    normal[3 * node + std::size_t(k)] = float(n[std::size_t(k)]);
                }
            }
        }
    });
    listCorners(b, rows, rowsABlock, [&](std::size_t row, std::uint32_t* out) {
        const std::size_t t = row / std::size_t(f + 1);
        const long long i = (long long)(row % std::size_t(f + 1));
        CornerList list{point, out};
        const auto tri = [&](std::uint32_t p, std::uint32_t q, std::uint32_t r) {
            if (frames[t].turned)
                list.triangle(p, r, q);
            else
                list.triangle(p, q, r);
        };
        for (long long j = 0; i + j < f; j++) {
            tri(at(t, i, j), at(t, i + 1, j), at(t, i, j + 1));
            if (i + j + 1 < f)
                tri(at(t, i + 1, j), at(t, i + 1, j + 1), at(t, i, j + 1));
        }
        return list.n;
    });
    return b.finish(radius > 0.0, "it has no radius");
}

std::uint64_t splitVertices(std::uint64_t triangles, long long f)
{
    return f < 1 ? 0 : product({3, triangles, std::uint64_t(f), std::uint64_t(f)});
}

// --- The Platonic solids' corners and faces.

const double tetrahedronCorners[4][3] = {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
const double cubeCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
const double octahedronCorners[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr double phi = 1.618033988749895;  // the golden ratio
constexpr double iphi = 1.0 / phi;
const double dodecahedronCorners[20][3] = {
    {-1, -1, -1},     {-1, -1, 1},       {-1, 1, -1},      {-1, 1, 1},      {1, -1, -1},     {1, -1, 1},
    {1, 1, -1},       {1, 1, 1},         {0, -iphi, -phi}, {0, -iphi, phi}, {0, iphi, -phi}, {0, iphi, phi},
    {-iphi, -phi, 0}, {-iphi, phi, 0},   {iphi, -phi, 0},  {iphi, phi, 0},  {-phi, 0, -iphi}, {phi, 0, -iphi},
    {-phi, 0, iphi},  {phi, 0, iphi}};
const double icosahedronCorners[12][3] = {{-1, phi, 0},  {1, phi, 0},  {-1, -phi, 0}, {1, -phi, 0},
                                          {0, -1, phi},  {0, 1, phi},  {0, -1, -phi}, {0, 1, -phi},
                                          {phi, 0, -1},  {phi, 0, 1},  {-phi, 0, -1}, {-phi, 0, 1}};

// A solid's corners on the unit sphere and its faces as fans of triangles.
// The faces are found from the corners alone: the planes through three corners
// with every other corner on one side, each face's corners in turn round its
// centre.
void solidTriangles(const PlatonicSolid& solid, std::vector<Vec>& corners, std::vector<std::array<int, 3>>& triangles,
                    std::vector<int>& faceOf)
{
    for (int k = 0; k < solid.corners; k++)
        corners.push_back(unit({solid.positions[k][0], solid.positions[k][1], solid.positions[k][2]}));
    const int n = solid.corners;
    std::vector<std::vector<int>> faces;
    for (int a = 0; a < n; a++)
        for (int b = a + 1; b < n; b++)
            for (int c = b + 1; c < n; c++) {
                const Vec& pa = corners[std::size_t(a)];
                const Vec normal = cross(corners[std::size_t(b)] - pa, corners[std::size_t(c)] - pa);
                if (dot(normal, normal) < 1e-12)
                    continue;
                std::vector<int> on;
                int above = 0, below = 0;
                for (int k = 0; k < n; k++) {
                    const double d = dot(normal, corners[std::size_t(k)] - pa);
                    if (std::fabs(d) < 1e-9)
                        on.push_back(k);
                    else
                        (d > 0 ? above : below)++;
                }
                if ((above == 0 || below == 0) && on[0] == a && on[1] == b && on[2] == c)
                    faces.push_back(on);  // found once, from its three lowest corners
            }
    for (std::size_t f = 0; f < faces.size(); f++) {
        std::vector<int>& face = faces[f];
        Vec centre{};
        for (int k : face)
            centre = centre + corners[std::size_t(k)];
        centre = (1.0 / double(face.size())) * centre;
        const Vec axis = unit(centre);
        const Vec x = unit(corners[std::size_t(face[0])] - centre), y = cross(axis, x);
        std::sort(face.begin(), face.end(), [&](int p, int q) {
            const Vec dp = corners[std::size_t(p)] - centre, dq = corners[std::size_t(q)] - centre;
            return std::atan2(dot(dp, y), dot(dp, x)) < std::atan2(dot(dq, y), dot(dq, x));
        });
        for (std::size_t k = 1; k + 1 < face.size(); k++) {
            triangles.push_back({face[0], face[k], face[k + 1]});
            faceOf.push_back(int(f));
        }
    }
}

// An angle range's end: a full turn's columns wrap.
bool fullTurn(double length) { return isFullTurn(length); }

const char* const openSweep = "its sweep is not a full turn";

} // namespace

const PlatonicSolid platonicSolids[5] = {
    {"tetrahedron", "four triangles", 4, tetrahedronCorners, 4, 3},
    {"cube", "six squares", 8, cubeCorners, 6, 4},
    {"octahedron", "eight triangles", 6, octahedronCorners, 8, 3},
    {"dodecahedron", "twelve pentagons", 20, dodecahedronCorners, 12, 5},
    {"icosahedron", "twenty triangles", 12, icosahedronCorners, 20, 3},
};

// --- Box: six faces, each a grid, the points on the box's lattice of segments.

namespace {

struct BoxFace {
    int normalAxis;  // 0 x, 1 y, 2 z
    int side;        // +1 or -1
    int u, v;        // the axes along the face, u x v = its outward normal
};
constexpr BoxFace boxFaces[6] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};

} // namespace

GridTopology shapeGrid(const BoxShape& s)
{
    if (s.widthSegments < 1 || s.heightSegments < 1 || s.depthSegments < 1)
        return {};
    const std::uint64_t w = std::uint64_t(s.widthSegments), h = std::uint64_t(s.heightSegments),
                        d = std::uint64_t(s.depthSegments);
    const std::uint64_t cells = sum(sum(product({h, d}), product({w, d})), product({w, h}));
    const bool solid = s.width != 0.0 && s.height != 0.0 && s.depth != 0.0;
    return factsGrid(product({12, cells}), solid, "it is flat");
}

FacedSurface surfaceOf(const BoxShape& s)
{
    if (shapeGrid(s).layout == GridLayout::None)
        return {};
    const long long segments[3] = {s.widthSegments, s.heightSegments, s.depthSegments};
    const double size[3] = {std::fabs(s.width), std::fabs(s.height), std::fabs(s.depth)};
    // Face k's node (i, j) is node first[k] + i (nv + 1) + j, made row i by row i.
    FaceListBuilder b;
    std::size_t first[7] = {};
    for (int k = 0; k < 6; k++)
        first[k + 1] = first[k] + std::size_t((segments[boxFaces[k].u] + 1) * (segments[boxFaces[k].v] + 1));
    const auto at = [&](int k, long long i, long long j) {
        return std::uint32_t(first[k] + std::size_t(i * (segments[boxFaces[k].v] + 1) + j));
    };
    const auto lattice = [&](int k, long long i, long long j) {
        const BoxFace& face = boxFaces[k];
        std::array<long long, 3> l{};
        l[std::size_t(face.normalAxis)] = face.side > 0 ? segments[face.normalAxis] : 0;
        l[std::size_t(face.u)] = i;
        l[std::size_t(face.v)] = j;
        return l;
    };
    ownNodes(b, first[6]);
    // Only a face's rim is shared with other faces: a rim's node is the point
    // of the first node made at its place.
    std::uint32_t* point = b.faces->points.data();
    std::unordered_map<std::array<long long, 3>, std::uint32_t, KeyHash> points;
    points.reserve(std::size_t(8 * (segments[0] + segments[1] + segments[2] + 3)));
    for (int k = 0; k < 6; k++) {
        const long long nu = segments[boxFaces[k].u], nv = segments[boxFaces[k].v];
        for (long long i = 0; i <= nu; i++)
            for (long long j = 0; j <= nv; j = i == 0 || i == nu || j == nv ? j + 1 : nv)
                point[at(k, i, j)] = points.emplace(lattice(k, i, j), at(k, i, j)).first->second;
    }
    // The nodes' floats and the cells, a face's row i at a time.
    std::size_t rowFirst[7] = {};
    for (int k = 0; k < 6; k++)
        rowFirst[k + 1] = rowFirst[k] + std::size_t(segments[boxFaces[k].u] + 1);
    const auto rowOf = [&](std::size_t row, int& k, long long& i) {
        k = 0;
        while (row >= rowFirst[k + 1])
            k++;
        i = (long long)(row - rowFirst[k]);
    };
    // Blocks of rows of about 2^14 nodes.
    const std::size_t rowsABlock = 1 + (std::size_t(1) << 14) * rowFirst[6] / first[6];
    float* position = b.s.positions.data();
    float* normal = b.s.normals.data();
    forBlocks(rowFirst[6], rowsABlock, [&](std::size_t begin, std::size_t end) {
        for (std::size_t row = begin; row < end; row++) {
            int k = 0;
            long long i = 0;
            rowOf(row, k, i);
            const BoxFace& face = boxFaces[k];
            Vec n{};
            n[std::size_t(face.normalAxis)] = face.side;
            for (long long j = 0; j <= segments[face.v]; j++) {
                const std::array<long long, 3> l = lattice(k, i, j);
                const std::size_t node = at(k, i, j);
                for (int c = 0; c < 3; c++) {
                    position[3 * node + std::size_t(c)] =
                        float(size[c] * (double(l[std::size_t(c)]) / double(segments[c]) - 0.5));
                    normal[3 * node + std::size_t(c)] = float(n[std::size_t(c)]);
                }
            }
        }
    });
    listCorners(b, rowFirst[6], rowsABlock, [&](std::size_t row, std::uint32_t* out) {
        int k = 0;
        long long i = 0;
        rowOf(row, k, i);
        CornerList list{point, out};
        if (i < segments[boxFaces[k].u])
            for (long long j = 0; j < segments[boxFaces[k].v]; j++) {
                list.triangle(at(k, i, j), at(k, i + 1, j), at(k, i + 1, j + 1));
                list.triangle(at(k, i, j), at(k, i + 1, j + 1), at(k, i, j + 1));
            }
        return list.n;
    });
    const GridTopology facts = shapeGrid(s);
    return b.finish(facts.closed, facts.notClosed);
}

// --- Cylinder: rows from the bottom centre to the top centre, columns round.

namespace {

struct CylinderRows {
    RowGrid grid;
    bool bottomCap = false, topCap = false;
    long long sideFirst = 0;  // the side's first row
};

CylinderRows cylinderRows(const CylinderShape& s)
{
    CylinderRows c;
    RowGrid& g = c.grid;
    if (s.radialSegments < 1 || s.heightSegments < 1)
        return c;
    c.bottomCap = !s.openEnded && s.radiusBottom != 0.0;
    c.topCap = !s.openEnded && s.radiusTop != 0.0;
    const long long side = s.heightSegments + 1LL;
    c.sideFirst = c.bottomCap ? 2 : 0;
    g.rows = c.sideFirst + side + (c.topCap ? 2 : 0);
    g.columns = s.radialSegments + 1LL;
    g.columnJoin = fullTurn(s.thetaLength) ? Join::Straight : Join::None;
    const long long sideLast = c.sideFirst + side - 1;
    if (c.bottomCap) {
        g.poles[0] = 0;
        g.creases.push_back(1);
    } else if (s.radiusBottom == 0.0) {
        g.poles[0] = 0;
    }
    if (c.topCap) {
        g.poles[1] = g.rows - 1;
        g.creases.push_back(sideLast);
    } else if (s.radiusTop == 0.0) {
        g.poles[1] = sideLast;
    }
    // Up the side and on round the turn the cells face the axis.
    g.outward = (s.thetaLength > 0.0) != (s.height > 0.0);
    const bool ends = (c.bottomCap || s.radiusBottom == 0.0) && (c.topCap || s.radiusTop == 0.0);
    const bool round = g.columnJoin != Join::None;
    g.closed = round && ends && s.height != 0.0 && (s.radiusTop != 0.0 || s.radiusBottom != 0.0);
    g.notClosed = round ? nullptr : openSweep;
    return c;
}

} // namespace

GridTopology shapeGrid(const CylinderShape& s) { return rowGridTopology(cylinderRows(s).grid); }

namespace {

RowSurface rowsOf(const CylinderShape& s)
{
    const CylinderRows c = cylinderRows(s);
    const long long sideLast = c.sideFirst + s.heightSegments;
    const double slope = s.height != 0.0 ? (s.radiusBottom - s.radiusTop) / s.height : 0.0;
    const double up = s.height < 0.0 ? -1.0 : 1.0;
    AngleTable theta(s.thetaStart, s.thetaLength, s.radialSegments);
    return {c.grid, [=, theta = std::move(theta)](long long r, long long col, Vec& p, Vec& n) {
        const double sn = theta.sin[std::size_t(col)], cs = theta.cos[std::size_t(col)];
        if (r < c.sideFirst || r > sideLast) {
            const bool bottom = r < c.sideFirst;
            const bool centre = r == 0 || r == c.grid.rows - 1;
            const double radius = centre ? 0.0 : bottom ? s.radiusBottom : s.radiusTop;
            p = {radius * sn, (bottom ? -0.5 : 0.5) * s.height, radius * cs};
            n = {0.0, bottom ? -up : up, 0.0};
            return;
        }
        const double t = double(r - c.sideFirst) / double(s.heightSegments);
        const double radius = s.radiusBottom + (s.radiusTop - s.radiusBottom) * t;
        p = {radius * sn, (t - 0.5) * s.height, radius * cs};
        n = unit({sn, slope, cs});
    }};
}

} // namespace

FacedSurface surfaceOf(const CylinderShape& s) { return rowGridSurface(rowsOf(s)); }

// --- Plane, disk, annulus: open surfaces facing +z.

namespace {

RowGrid planeRows(const PlaneShape& s)
{
    RowGrid g;
    if (s.widthSegments < 1 || s.heightSegments < 1)
        return g;
    g.rows = s.heightSegments + 1LL;
    g.columns = s.widthSegments + 1LL;
    // Up the rows, then along x: the cells face -z for a positive width and height.
    g.outward = (s.width > 0.0) != (s.height > 0.0);
    return g;
}

RowGrid annulusRows(double inner, double outer, int thetaSegments, int phiSegments, double thetaLength)
{
    RowGrid g;
    if (thetaSegments < 1 || phiSegments < 1)
        return g;
    g.rows = phiSegments + 1LL;
    g.columns = thetaSegments + 1LL;
    g.columnJoin = fullTurn(thetaLength) ? Join::Straight : Join::None;
    if (inner == 0.0)
        g.poles[0] = 0;
    // Out along the rows, then round: the cells face +z.
    g.outward = (thetaLength > 0.0) == (outer >= inner);
    return g;
}

RowSurface annulusSurface(double inner, double outer, int thetaSegments, int phiSegments, double thetaStart,
                          double thetaLength)
{
    AngleTable theta(thetaStart, thetaLength, thetaSegments);
    return {annulusRows(inner, outer, thetaSegments, phiSegments, thetaLength),
            [=, theta = std::move(theta)](long long r, long long c, Vec& p, Vec& n) {
                const double radius = inner + (outer - inner) * double(r) / double(phiSegments);
                p = {radius * theta.cos[std::size_t(c)], radius * theta.sin[std::size_t(c)], 0.0};
                n = {0.0, 0.0, 1.0};
            }};
}

RowSurface rowsOf(const PlaneShape& s)
{
    return {planeRows(s), [s](long long r, long long c, Vec& p, Vec& n) {
                p = {s.width * (double(c) / double(s.widthSegments) - 0.5),
                     s.height * (double(r) / double(s.heightSegments) - 0.5), 0.0};
                n = {0.0, 0.0, 1.0};
            }};
}

RowSurface rowsOf(const DiskShape& s) { return annulusSurface(0.0, s.radius, s.segments, 1, s.thetaStart, s.thetaLength); }

RowSurface rowsOf(const AnnulusShape& s)
{
    return annulusSurface(s.innerRadius, s.outerRadius, s.thetaSegments, s.phiSegments, s.thetaStart, s.thetaLength);
}

} // namespace

GridTopology shapeGrid(const PlaneShape& s) { return rowGridTopology(planeRows(s)); }

FacedSurface surfaceOf(const PlaneShape& s) { return rowGridSurface(rowsOf(s)); }

GridTopology shapeGrid(const DiskShape& s) { return rowGridTopology(annulusRows(0.0, s.radius, s.segments, 1, s.thetaLength)); }

FacedSurface surfaceOf(const DiskShape& s) { return rowGridSurface(rowsOf(s)); }

GridTopology shapeGrid(const AnnulusShape& s)
{
    return rowGridTopology(annulusRows(s.innerRadius, s.outerRadius, s.thetaSegments, s.phiSegments, s.thetaLength));
}

FacedSurface surfaceOf(const AnnulusShape& s) { return rowGridSurface(rowsOf(s)); }

// --- Capsule: rows from the bottom pole to the top pole.

namespace {

RowGrid capsuleRows(const CapsuleShape& s)
{
    RowGrid g;
    if (s.capSegments < 1 || s.radialSegments < 1 || s.heightSegments < 1)
        return g;
    g.rows = 2LL * s.capSegments + s.heightSegments + 1;
    g.columns = s.radialSegments + 1LL;
    g.columnJoin = Join::Straight;
    g.poles[0] = 0;
    g.poles[1] = g.rows - 1;
    g.outward = false;  // up, then round: the cells face the axis
    g.closed = s.radius != 0.0 && s.radialSegments >= 3;
    g.notClosed = s.radius == 0.0 ? "it has no radius" : nullptr;
    return g;
}

} // namespace

GridTopology shapeGrid(const CapsuleShape& s) { return rowGridTopology(capsuleRows(s)); }

namespace {

RowSurface rowsOf(const CapsuleShape& s)
{
    const long long cap = s.capSegments, middle = s.heightSegments;
    const double r = std::fabs(s.radius);
    AngleTable theta(0.0, 2.0 * pi, s.radialSegments);
    return {capsuleRows(s), [=, theta = std::move(theta)](long long row, long long c, Vec& p, Vec& n) {
        double latitude = 0.0, y = 0.0;
        if (row <= cap) {
            latitude = -0.5 * pi * double(cap - row) / double(cap);
            y = -0.5 * s.length;
        } else if (row <= cap + middle) {
            y = s.length * (double(row - cap) / double(middle) - 0.5);
        } else {
            latitude = 0.5 * pi * double(row - cap - middle) / double(cap);
            y = 0.5 * s.length;
        }
        const bool pole = row == 0 || row == 2 * cap + middle;
        const double ring = pole ? 0.0 : std::cos(latitude);
        const double height = row == 0 ? -1.0 : pole ? 1.0 : std::sin(latitude);
        n = {ring * theta.sin[std::size_t(c)], height, ring * theta.cos[std::size_t(c)]};
        p = {r * n[0], y + r * n[1], r * n[2]};
    }};
}

} // namespace

FacedSurface surfaceOf(const CapsuleShape& s) { return rowGridSurface(rowsOf(s)); }

// --- Icosphere and the Platonic solids.

namespace {

long long icosphereFrequency(int subdivisions)
{
    return subdivisions < 0 ? 0 : subdivisions > 40 ? (1LL << 40) : (1LL << subdivisions);
}

} // namespace

GridTopology shapeGrid(const IcosphereShape& s)
{
    return factsGrid(splitVertices(20, icosphereFrequency(s.subdivisions)), s.radius != 0.0, "it has no radius");
}

FacedSurface surfaceOf(const IcosphereShape& s)
{
    if (shapeGrid(s).layout == GridLayout::None)
        return {};
    std::vector<Vec> corners;
    std::vector<std::array<int, 3>> triangles;
    std::vector<int> faceOf;
    solidTriangles(platonicSolids[4], corners, triangles, faceOf);
    return splitTriangles(corners, triangles, faceOf, icosphereFrequency(s.subdivisions), std::fabs(s.radius), true);
}

GridTopology shapeGrid(const PlatonicShape& s)
{
    const std::uint64_t triangles = std::uint64_t(s.solid->faces * (s.solid->sides - 2));
    return factsGrid(splitVertices(triangles, s.detail < 0 ? 0 : s.detail + 1LL), s.radius != 0.0, "it has no radius");
}

FacedSurface surfaceOf(const PlatonicShape& s)
{
    if (shapeGrid(s).layout == GridLayout::None)
        return {};
    std::vector<Vec> corners;
    std::vector<std::array<int, 3>> triangles;
    std::vector<int> faceOf;
    solidTriangles(*s.solid, corners, triangles, faceOf);
    return splitTriangles(corners, triangles, faceOf, s.detail + 1LL, std::fabs(s.radius), s.detail > 0);
}

// --- Torus knot: rows along the knot, columns round the tube, both wrapping.

namespace {

Vec knotPoint(double u, double p, double q, double radius);

// The turn between the chords into and out of each point of a closed polyline,
// and the shorter of the two chords.
template <class Each>
void polylineBends(const std::vector<Vec>& c, Each&& each)
{
    const std::size_t n = c.size();
    for (std::size_t k = 0; k < n; k++) {
        const Vec in = c[k] - c[(k + n - 1) % n], out = c[(k + 1) % n] - c[k];
        const double li = std::sqrt(dot(in, in)), lo = std::sqrt(dot(out, out));
        const double cosTurn = li > 0.0 && lo > 0.0 ? dot(in, out) / (li * lo) : -1.0;
        each(std::acos(std::max(-1.0, std::min(1.0, cosTurn))), std::min(li, lo));
    }
}

// Whether the knot's tube, as drawn, stays clear of itself: the knot bends
// more gently than the tube's radius everywhere, its strands pass further
// apart than the tube's width, and the rings drawn along it, one a tubular
// step, do not cross on the inside of a bend.
bool knotTubeClear(const TorusKnotShape& s)
{
    const double t = std::fabs(s.tube), p = s.p, q = s.q;
    const auto samples = [&](long long m) {
        std::vector<Vec> c(static_cast<std::size_t>(m));
        for (long long k = 0; k < m; k++)
            c[std::size_t(k)] = knotPoint(double(k) / double(m) * p * 2.0 * pi, p, q, s.radius);
        return c;
    };
    // The knot itself, sampled finely.
    const long long m = 24LL * (s.p + s.q);
    const std::vector<Vec> fine = samples(m);
    bool clear = true;
    polylineBends(fine, [&](double turn, double chord) { clear = clear && t * turn < 0.9 * chord; });
    std::vector<double> along(std::size_t(m) + 1, 0.0);
    for (long long k = 0; k < m; k++) {
        const Vec d = fine[std::size_t((k + 1) % m)] - fine[std::size_t(k)];
        along[std::size_t(k) + 1] = along[std::size_t(k)] + std::sqrt(dot(d, d));
    }
    const double length = along.back();
    for (long long i = 0; clear && i < m; i++)
        for (long long j = i + 1; clear && j < m; j++) {
            const double apart = std::min(along[std::size_t(j)] - along[std::size_t(i)],
                                          length - (along[std::size_t(j)] - along[std::size_t(i)]));
            const Vec d = fine[std::size_t(j)] - fine[std::size_t(i)];
            if (apart > 2.0 * pi * t && dot(d, d) < 4.0 * t * t)
                clear = false;
        }
    // The rings as drawn (finer steps than the knot's own sampling bend less).
    if (clear && s.tubularSegments <= m)
        polylineBends(samples(s.tubularSegments), [&](double turn, double chord) {
            clear = clear && turn < 0.5 * pi && t * std::tan(0.5 * turn) < 0.45 * chord;
        });
    return clear;
}

RowGrid torusKnotRows(const TorusKnotShape& s)
{
    RowGrid g;
    if (s.tubularSegments < 1 || s.radialSegments < 1)
        return g;
    g.rows = s.tubularSegments + 1LL;
    g.columns = s.radialSegments + 1LL;
    g.columnJoin = Join::Straight;
    g.rowJoin = Join::Straight;
    g.outward = true;  // along the knot, then round the tube: outward
    const bool sized = s.radius != 0.0 && s.tube != 0.0 && s.tubularSegments >= 3 && s.radialSegments >= 3;
    // p and q with a common factor trace one knot several times over.
    const bool once = s.p >= 1 && s.q >= 1 && std::gcd(s.p, s.q) == 1;
    const bool clear = sized && once && knotTubeClear(s);
    g.closed = sized && clear;
    g.notClosed = s.tube == 0.0     ? "its tube has no radius"
                  : s.radius == 0.0 ? "it has no radius"
                  : !once           ? "p and q have a common factor: the knot runs over itself (give p and q with none)"
                  : !clear          ? "its tube passes through itself (a thinner tube, or more tubular segments)"
                                    : nullptr;
    return g;
}

Vec knotPoint(double u, double p, double q, double radius)
{
    const double quOverP = q / p * u;
    const double cs = std::cos(quOverP);
    return {radius * (2.0 + cs) * 0.5 * std::cos(u), radius * (2.0 + cs) * 0.5 * std::sin(u),
            radius * std::sin(quOverP) * 0.5};
}

} // namespace

GridTopology shapeGrid(const TorusKnotShape& s) { return rowGridTopology(torusKnotRows(s)); }

namespace {

RowSurface rowsOf(const TorusKnotShape& s)
{
    const double p = s.p, q = s.q, tube = std::fabs(s.tube);
    const RowGrid g = torusKnotRows(s);
    // The knot's frame at each row, as three.js makes it.
    struct Frame {
        Vec centre, normal, binormal;
    };
    std::vector<Frame> frames(std::size_t(std::max(0LL, g.rows)));
    for (std::size_t r = 0; r < frames.size(); r++) {
        const double u = double(r) / double(s.tubularSegments) * p * 2.0 * pi;
        Frame& f = frames[r];
        f.centre = knotPoint(u, p, q, s.radius);
        const Vec next = knotPoint(u + 0.01, p, q, s.radius);
        const Vec tangent = next - f.centre;
        f.binormal = unit(cross(tangent, next + f.centre));
        f.normal = unit(cross(f.binormal, tangent));
    }
    return {g, [=, frames = std::move(frames)](long long r, long long c, Vec& pos, Vec& n) {
        const Vec& centre = frames[std::size_t(r)].centre;
        const Vec& normal = frames[std::size_t(r)].normal;
        const Vec& binormal = frames[std::size_t(r)].binormal;
        const double v = double(c) / double(s.radialSegments) * 2.0 * pi;
        n = unit(-std::cos(v) * normal + std::sin(v) * binormal);
        pos = centre + tube * (-std::cos(v) * normal + std::sin(v) * binormal);
    }};
}

} // namespace

FacedSurface surfaceOf(const TorusKnotShape& s) { return rowGridSurface(rowsOf(s)); }

// --- Mobius strip: rows round the circle, columns across the strip.

namespace {

RowGrid mobiusStripRows(const MobiusStripShape& s)
{
    RowGrid g;
    if (s.segments < 1 || s.widthSegments < 1)
        return g;
    g.rows = s.segments + 1LL;
    g.columns = s.widthSegments + 1LL;
    g.rowJoin = s.halfTwists % 2 != 0 ? Join::Twisted : Join::Straight;
    g.outward = true;  // the normals sent are the cells' own
    g.notClosed = s.halfTwists % 2 != 0 ? "it is one-sided, with an edge" : "it is a band, with two edges";
    return g;
}

} // namespace

GridTopology shapeGrid(const MobiusStripShape& s) { return rowGridTopology(mobiusStripRows(s)); }

namespace {

RowSurface rowsOf(const MobiusStripShape& s)
{
    const double k = 0.5 * s.halfTwists;
    // Each row's angle round the circle, t, and the strip's turn there, a = k t.
    AngleTable t(0.0, 2.0 * pi, s.segments);
    std::vector<double> cosA(t.cos.size()), sinA(t.cos.size());
    for (std::size_t r = 0; r < cosA.size(); r++) {
        const double a = k * (2.0 * pi * double(r) / double(s.segments));
        cosA[r] = std::cos(a);
        sinA[r] = std::sin(a);
    }
    return {mobiusStripRows(s), [=, t = std::move(t), cosA = std::move(cosA), sinA = std::move(sinA)](
                                    long long r, long long c, Vec& p, Vec& n) {
        const double cosT = t.cos[std::size_t(r)], sinT = t.sin[std::size_t(r)];
        const double ca = cosA[std::size_t(r)], sa = sinA[std::size_t(r)];
        const double w = s.width * (double(c) / double(s.widthSegments) - 0.5);
        const double ring = s.radius + w * ca;
        p = {ring * cosT, w * sa, ring * sinT};
        // The normal: d/dt x d/dw, the cells' own winding.
        const Vec dw{ca * cosT, sa, ca * sinT};
        const Vec dt{-ring * sinT - w * k * sa * cosT, w * k * ca, ring * cosT - w * k * sa * sinT};
        n = unit(cross(dt, dw));
    }};
}

} // namespace

FacedSurface surfaceOf(const MobiusStripShape& s) { return rowGridSurface(rowsOf(s)); }

// --- Lathe: rows up the profile, columns round the axis.

namespace {

// The profile's signed area, closed by the straight line from its last point
// to its first (positive: counter-clockwise in radius, height).
double profileArea(const std::vector<std::array<double, 2>>& p)
{
    double a = 0.0;
    for (std::size_t k = 0; k < p.size(); k++) {
        const auto& q = p[k];
        const auto& r = p[(k + 1) % p.size()];
        a += q[0] * r[1] - r[0] * q[1];
    }
    return a;
}

// A profile's corner sharper than this (radians between its two segments) is
// shaded as an edge, as Blender's auto smooth does; gentler ones smoothly.
constexpr double latheCreaseAngle = 30.0 * 3.141592653589793 / 180.0;

// The profile's rows: each point once, a sharp corner twice (the row before it
// with the normal of the segment before, the row after with the one after).
struct LatheRow {
    std::size_t point;
    int side;  // -1: the segment before only, 1: after only, 0: both
};

std::vector<LatheRow> latheProfileRows(const std::vector<std::array<double, 2>>& p)
{
    std::vector<LatheRow> rows;
    rows.reserve(p.size());
    for (std::size_t k = 0; k < p.size(); k++) {
        bool sharp = false;
        if (k > 0 && k + 1 < p.size()) {
            const double ax = p[k][0] - p[k - 1][0], ay = p[k][1] - p[k - 1][1];
            const double bx = p[k + 1][0] - p[k][0], by = p[k + 1][1] - p[k][1];
            sharp = std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by) > latheCreaseAngle;
        }
        if (sharp)
            rows.insert(rows.end(), {{k, -1}, {k, 1}});
        else
            rows.push_back({k, 0});
    }
    return rows;
}

RowGrid latheRows(const LatheShape& s, const std::vector<LatheRow>& rows)
{
    RowGrid g;
    const long long n = (long long)s.points.size();
    if (n < 2 || s.segments < 1)
        return g;
    g.rows = (long long)rows.size();
    g.columns = s.segments + 1LL;
    for (long long r = 0; r + 1 < g.rows; r++)
        if (rows[std::size_t(r)].point == rows[std::size_t(r) + 1].point)
            g.creases.push_back(r);
    const bool round = fullTurn(s.phiLength);
    g.columnJoin = round ? Join::Straight : Join::None;
    const bool firstOnAxis = s.points.front()[0] == 0.0, lastOnAxis = s.points.back()[0] == 0.0;
    if (firstOnAxis)
        g.poles[0] = 0;
    if (lastOnAxis)
        g.poles[1] = g.rows - 1;
    bool inside = true;  // no point but the ends on the axis
    for (long long k = 1; k + 1 < n; k++)
        inside = inside && s.points[std::size_t(k)][0] != 0.0;
    // Up the profile and round the turn the cells face the axis: turned for a
    // profile that runs the other way.
    g.outward = profileArea(s.points) < 0.0;
    g.closed = round && firstOnAxis && lastOnAxis && inside && n >= 3 && s.segments >= 3 &&
               profileArea(s.points) != 0.0;
    g.notClosed = !round ? openSweep : nullptr;
    return g;
}

} // namespace

std::string parseProfile(const std::string& text, std::vector<std::array<double, 2>>& points)
{
    std::vector<std::array<double, 2>> out;
    std::size_t at = 0;
    while (at < text.size()) {
        at = text.find_first_not_of(" \t;", at);
        if (at == std::string::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(" \t;", at), text.size());
        const std::string pair = text.substr(at, end - at);
        const std::size_t comma = pair.find(',');
        std::array<double, 2> p{};
        const char* first = pair.data();
        const char* last = pair.data() + pair.size();
        if (comma == std::string::npos)
            return "takes points R,Y apart by spaces, not '" + pair + "'";
        const auto r1 = readDouble(first, first + comma, p[0]);
        const auto r2 = readDouble(first + comma + 1, last, p[1]);
        if (r1.ec != std::errc() || r1.ptr != first + comma || r2.ec != std::errc() || r2.ptr != last ||
            !std::isfinite(p[0]) || !std::isfinite(p[1]))
            return "takes points R,Y of two numbers, not '" + pair + "'";
        if (p[0] < 0.0 || p[0] > 100.0 || std::fabs(p[1]) > 100.0)
            return "takes radii from 0 to 100 and heights from -100 to 100, not '" + pair + "'";
        out.push_back(p);
        if (out.size() > 10000)
            return "takes at most 10000 points";
        at = end;
    }
    if (out.size() < 2)
        return "takes two points R,Y or more";
    points = std::move(out);
    return "";
}

std::string profileText(const std::vector<std::array<double, 2>>& points)
{
    std::string s;
    for (const auto& p : points) {
        char text[80];
        char* end = shortestText(text, text + 40, p[0]);
        *end++ = ',';
        end = shortestText(end, text + sizeof text, p[1]);
        s += (s.empty() ? "" : " ") + std::string(text, end);
    }
    return s;
}

GridTopology shapeGrid(const LatheShape& s) { return rowGridTopology(latheRows(s, latheProfileRows(s.points))); }

namespace {

RowSurface rowsOf(const LatheShape& s)
{
    std::vector<LatheRow> rows = latheProfileRows(s.points);
    const RowGrid g = latheRows(s, rows);
    const double turn = g.outward ? -1.0 : 1.0;  // the normals' side: the cells' front
    const std::size_t n = s.points.size();
    AngleTable phi(s.phiStart, s.phiLength, s.segments);
    return {g, [=, rows = std::move(rows), phi = std::move(phi)](long long r, long long c, Vec& p, Vec& normal) {
        const LatheRow row = rows[std::size_t(r)];
        const std::size_t k = row.point;
        const auto& q = s.points[k];
        const auto& before = s.points[k > 0 && row.side <= 0 ? k - 1 : k];
        const auto& after = s.points[row.side >= 0 ? std::min(k + 1, n - 1) : k];
        const double dx = after[0] - before[0], dy = after[1] - before[1];
        const double sn = phi.sin[std::size_t(c)], cs = phi.cos[std::size_t(c)];
        p = {q[0] * sn, q[1], q[0] * cs};
        normal = unit({turn * dy * sn, -turn * dx, turn * dy * cs});
    }};
}

} // namespace

FacedSurface surfaceOf(const LatheShape& s) { return rowGridSurface(rowsOf(s)); }

void draw(GridSolidBuilder& sink, const CylinderShape& s) { rowGridSolid(sink, rowsOf(s)); }
void draw(GridSolidBuilder& sink, const PlaneShape& s) { rowGridSolid(sink, rowsOf(s)); }
void draw(GridSolidBuilder& sink, const DiskShape& s) { rowGridSolid(sink, rowsOf(s)); }
void draw(GridSolidBuilder& sink, const AnnulusShape& s) { rowGridSolid(sink, rowsOf(s)); }
void draw(GridSolidBuilder& sink, const CapsuleShape& s) { rowGridSolid(sink, rowsOf(s)); }
void draw(GridSolidBuilder& sink, const TorusKnotShape& s) { rowGridSolid(sink, rowsOf(s)); }
void draw(GridSolidBuilder& sink, const MobiusStripShape& s) { rowGridSolid(sink, rowsOf(s)); }
void draw(GridSolidBuilder& sink, const LatheShape& s) { rowGridSolid(sink, rowsOf(s)); }

} // namespace prim
