#pragma once
// Building the Faces grids of standard_shapes.h and of formula surfaces: nodes
// with their floats, each node the node of a point (itself, or one made before
// it), and triangles of nodes. Most of those shapes are row grids: rows x
// columns of nodes whose edges may join (straight or with a twist), whose end
// rows may be poles and whose rows may meet in creases (a cap's rim on a
// side's); their vertex count follows from the joins alone.

#include "grid_solid.h"
#include "standard_shapes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace prim::faced {

using Vec = std::array<double, 3>;

inline Vec operator+(Vec a, Vec b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec operator-(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec operator*(double s, Vec a) { return {s * a[0], s * a[1], s * a[2]}; }
inline Vec cross(Vec a, Vec b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec unit(Vec a)
{
    const double l = std::sqrt(dot(a, a));
    return l > 0.0 && std::isfinite(l) ? (1.0 / l) * a : a;
}

// The cosine and sine of from + length * k / steps for k = 0 .. steps: a row
// grid's angle a column (or a row), worked out once for all its nodes.
struct AngleTable {
    std::vector<double> cos, sin;
    AngleTable(double from, double length, long long steps)
    {
        const std::size_t n = steps >= 0 ? std::size_t(steps) + 1 : 0;
        cos.resize(n);
        sin.resize(n);
        for (std::size_t k = 0; k < n; k++) {
            const double angle = from + length * double(k) / double(steps);
            cos[k] = std::cos(angle);
            sin[k] = std::sin(angle);
        }
    }
};

// a * b * c..., held at the largest count where it would pass it.
std::uint64_t product(std::initializer_list<std::uint64_t> factors);
std::uint64_t sum(std::uint64_t a, std::uint64_t b);

// The grid of a shape's facts: its vertex count, and whether it is closed (None for no vertices).
GridTopology factsGrid(std::uint64_t vertices, bool closed, const char* notClosed = nullptr);

struct FaceListBuilder {
    FacedSurface s;
    std::shared_ptr<GridFaces> faces = std::make_shared<GridFaces>();

    FacedSurface finish(bool closed, const char* notClosed);
};

enum class Join { None, Straight, Twisted };

// Rows x columns of nodes, node (r, c) numbered r * columns + c; cell (r, c) the
// triangles (r, c), (r + 1, c), (r + 1, c + 1) and (r, c), (r + 1, c + 1),
// (r, c + 1), turned where the grid does not face outward.
struct RowGrid {
    long long rows = 0, columns = 0;  // node lines
    Join rowJoin = Join::None;        // row rows - 1 is row 0 (Twisted: its column c is column columns - 1 - c)
    Join columnJoin = Join::None;     // column columns - 1 is column 0 (Twisted: its row r is row rows - 1 - r)
    long long poles[2] = {-1, -1};    // rows whose nodes are one point
    std::vector<long long> creases;   // rows k whose next row is the same points (a cap's rim and the side's), rising
    bool outward = true;              // (r, c), (r + 1, c), (r + 1, c + 1) counter-clockwise seen from outside
    bool closed = false;
    const char* notClosed = nullptr;
};

// Whether anything is drawn: two lines each way at least, three along a join
// and four across a column join (fewer fold every cell onto itself).
bool drawn(const RowGrid& g);
std::uint64_t rowGridVertices(const RowGrid& g);
GridTopology rowGridTopology(const RowGrid& g);
// The node of each node's point: the first node of the nodes the joins, poles
// and creases make one.
std::vector<std::uint32_t> rowGridPoints(const RowGrid& g);
// The corners of a cell (r, c): 0 (r, c), 1 (r + 1, c), 2 (r + 1, c + 1), 3 (r, c + 1);
// its two triangles as those corners, [outward][k] (turned where the grid
// does not face outward).
inline constexpr int cellTriangles[2][2][3] = {{{0, 2, 1}, {0, 3, 2}}, {{0, 1, 2}, {0, 2, 3}}};

// The triangles of cells first .. last - 1 of g (row by row, numbered
// r (columns - 1) + c), each where its corners are three points:
// each(r, c, nodes, corners), nodes the cell's four, corners three of
// cellTriangles.
template <class Each>
void eachRowGridTriangle(const RowGrid& g, const std::uint32_t* points, std::size_t first, std::size_t last,
                         Each&& each)
{
    const long long columns = g.columns, cellsARow = g.columns - 1;
    long long r = (long long)first / cellsARow, c = (long long)first % cellsARow;
    for (std::size_t cell = first; cell < last; cell++) {
        const std::uint32_t a = std::uint32_t(r * columns + c), b = std::uint32_t((r + 1) * columns + c);
        const std::uint32_t nodes[4] = {a, b, b + 1, a + 1};
        for (const auto& t : cellTriangles[g.outward ? 1 : 0]) {
            const std::uint32_t p = points[nodes[t[0]]], q = points[nodes[t[1]]], s = points[nodes[t[2]]];
            if (p != q && q != s && p != s)
                each(r, c, nodes, t);
        }
        if (++c == cellsARow)
            c = 0, r++;
    }
}
// The cells of g: (rows - 1) (columns - 1).
inline std::size_t rowGridCellCount(const RowGrid& g) { return std::size_t((g.rows - 1) * (g.columns - 1)); }
// The triangles of the cells, listed into b (its nodes made).
void rowGridCells(const RowGrid& g, FaceListBuilder& b);
// b's node arrays for `points` (each node's point), sized for as many nodes,
// their floats 0 (the memory made resident at once where it is large).
void rowGridNodes(FaceListBuilder& b, std::vector<std::uint32_t>&& points);
// each(first, last) over blocks of `size` items of 0 .. n - 1, on the
// library's threads (each block's items its own to write).
void forBlocks(std::size_t n, std::size_t size, const std::function<void(std::size_t, std::size_t)>& each);
// Triangles listed at out (or only counted, where out is null), each where
// its corners are three points.
struct CornerList {
    const std::uint32_t* points;
    std::uint32_t* out;
    std::size_t n = 0;

    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        if (points[a] == points[b] || points[b] == points[c] || points[a] == points[c])
            return;
        if (out) {
            out[n] = a, out[n + 1] = b, out[n + 2] = c;
        }
        n += 3;
    }
};

// b's corners listed unit by unit, units 0 .. units - 1 in blocks of `size`
// on the threads: cells(u, out) lists unit u's corners at out and says how
// many (out null: only counts them).
void listCorners(FaceListBuilder& b, std::size_t units, std::size_t size,
                 const std::function<std::size_t(std::size_t, std::uint32_t*)>& cells);
// Each node its own point (b's nodes for n nodes, their floats 0).
void ownNodes(FaceListBuilder& b, std::size_t n);
// Every node that is not its point's own takes its point's position.
void copyPointPositions(FaceListBuilder& b);
// The surface turned over: every face wound the other way round, every normal
// reversed (its list changed in place where this surface alone holds it).
void turnOver(FacedSurface& s);

// The surface of a row grid (drawn) whose nodes' floats are made, x, y, z a
// node, with `points` each node's point: every node that is not its point's
// own takes its point's position, and the cells are listed.
FacedSurface rowGridSurface(const RowGrid& g, std::vector<std::uint32_t>&& points, std::vector<float>&& positions,
                            std::vector<float>&& normals);

// The surface of a row grid; at(r, c, position, normal) gives each node's
// floats, the position taken only from a point's first node. It is called
// for rows on several threads at once: it must not change what it shares.
template <class At>
FacedSurface rowGridSurface(const RowGrid& g, At&& at)
{
    if (!drawn(g))
        return {};
    FaceListBuilder b;
    rowGridNodes(b, rowGridPoints(g));
    const std::uint32_t* points = b.faces->points.data();
    float* positions = b.s.positions.data();
    float* normals = b.s.normals.data();
    forBlocks(b.faces->points.size(), std::size_t(1) << 14, [&](std::size_t first, std::size_t last) {
        long long r = (long long)first / g.columns, c = (long long)first % g.columns;
        for (std::size_t node = first; node < last; node++) {
            Vec p{}, n{};
            at(r, c, p, n);
            if (points[node] == node) {
                float* q = positions + 3 * node;
                q[0] = float(p[0]), q[1] = float(p[1]), q[2] = float(p[2]);
            }
            float* m = normals + 3 * node;
            m[0] = float(n[0]), m[1] = float(n[1]), m[2] = float(n[2]);
            if (++c == g.columns)
                c = 0, r++;
        }
    });
    return rowGridSurface(g, std::move(b.faces->points), std::move(b.s.positions), std::move(b.s.normals));
}

// A row grid and its nodes' floats, at(r, c, position, normal) (called for
// rows on several threads at once: it must not change what it shares).
struct RowSurface {
    RowGrid grid;
    std::function<void(long long, long long, Vec&, Vec&)> at;
};

inline FacedSurface rowGridSurface(const RowSurface& s) { return rowGridSurface(s.grid, s.at); }

// Whether a row grid's solid is made in one pass (rowGridSolid): a grid of up
// to this many nodes, where the passes and the memory of its list would be
// most of the time; a larger one is built on the threads first.
inline constexpr long long onePassNodes = 1LL << 17;

// s sent to the solid builder: the same solid as
// drawSurface(b, rowGridSurface(s)), where the grid is small made in one pass
// over its cells without the list (each node's floats worked out where it is
// first a corner, its record made at once, each triangle written as it comes).
void rowGridSolid(GridSolidBuilder& b, const RowSurface& s);

} // namespace prim::faced
