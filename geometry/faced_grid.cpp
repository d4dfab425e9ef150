/*
 * Turns grids of rows and columns into triangle lists indexed by node. Nodes that a seam, crease
 * or pole brings together get one point id, found by a union-find over the grid; the cells are
 * then walked in parallel blocks to list their corners, and a finishing step takes the topology's
 * counts from those lists. A FaceListBuilder carries this state between steps, so its points must
 * be set before cells are listed or positions copied, and finish comes last. Smaller grids bound
 * for a solid builder skip the lists and are written straight into its triangles in one pass.
 */
#include "faced_grid.h"

#include "parallel_blocks.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace prim::faced {

// Saturates at the largest 64-bit value instead of wrapping, so a huge count stays huge. A zero
// factor gives 0 even after saturation.
std::uint64_t product(std::initializer_list<std::uint64_t> factors)
{
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t p = 1;
    for (const std::uint64_t f : factors) {
        if (f == 0)
            return 0;
        // The division tests for overflow before multiplying: with p = 2^63 and f = 2, most / f is
        // 2^63 - 1, so p becomes most.
        p = p > most / f ? most : p * f;
    }
    return p;
}

std::uint64_t sum(std::uint64_t a, std::uint64_t b)
{
    // The comparison is made against max - b, which cannot wrap, where a + b could.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// No vertices gives a default grid with none of these facts set. The reason in notClosed is kept
// only for an open surface.
GridTopology factsGrid(std::uint64_t vertices, bool closed, const char* notClosed)
{
    GridTopology g;
    if (vertices == 0)
        return g;
    g.layout = GridLayout::Faces;
    g.rowLines = 1;
    g.sentVertices = vertices;
    g.closed = closed;
    g.notClosed = closed ? nullptr : notClosed;
    return g;
}

// Hands over the builder's own surface and faces by move, so it is called once, after the corners
// are listed. Without corners the result is an empty surface, even if nodes were made.
FacedSurface FaceListBuilder::finish(bool closed, const char* notClosed)
{
    if (faces->corners.empty())
        return {};
    s.grid = factsGrid(faces->corners.size(), closed, notClosed);
    // The node count is read here because the next line moves the faces away.
    s.grid.columnLines = (long long)faces->points.size();
    s.grid.faces = std::move(faces);
    return std::move(s);
}

namespace {

// A negative entry in poles stands for no pole, and the r >= 0 test keeps a negative r from
// matching it.
bool isPole(const RowGrid& g, long long r) { return r >= 0 && (r == g.poles[0] || r == g.poles[1]); }
// The binary search needs creases in ascending order.
bool isCrease(const RowGrid& g, long long r) { return std::binary_search(g.creases.begin(), g.creases.end(), r); }

// The triangles of each cell of row r (a pole next to it takes one, a crease both).
long long rowTriangles(const RowGrid& g, long long r)
{
    if (isCrease(g, r))
        return 0;
    // A row of cells lies between node rows r and r + 1, so a pole on either side flattens one
    // triangle of each cell; poles on both sides leave none.
    return 2 - isPole(g, r) - isPole(g, r + 1);
}

} // namespace

bool drawn(const RowGrid& g)
{
    // A joined grid repeats its first line as its last, so it needs one more row, or for columns
    // at least three distinct ones plus the repeat.
    return g.rows >= (g.rowJoin != Join::None ? 3 : 2) && g.columns >= (g.columnJoin != Join::None ? 4 : 2);
}

std::uint64_t rowGridVertices(const RowGrid& g)
{
    if (!drawn(g))
        return 0;
    // Two triangles a cell but in the rows next to a pole or on a crease.
    std::uint64_t triangles = product({2, std::uint64_t(g.rows - 1)});
    // Cell rows that may have fewer than two triangles. They are made unique below, since a row
    // beside two poles, or a pole and a crease, would otherwise be subtracted twice.
    std::vector<long long> special;
    for (long long p : g.poles)
        if (p >= 0)
            special.insert(special.end(), {p - 1, p});
    for (long long k : g.creases)
        if (k >= 0)
            special.push_back(k);
    std::sort(special.begin(), special.end());
    special.erase(std::unique(special.begin(), special.end()), special.end());
    // With 5 rows, 9 columns and poles at rows 0 and 4, the special rows are -1, 0, 3 and 4; only
    // 0 and 3 are cell rows, each losing one triangle, so 8 - 2 = 6 and the result is 3 * 6 * 8 =
    // 144.
    for (long long r : special)
        if (r >= 0 && r < g.rows - 1)
            triangles -= std::uint64_t(2 - rowTriangles(g, r));
    return product({3, triangles, std::uint64_t(g.columns - 1)});
}

GridTopology rowGridTopology(const RowGrid& g) { return factsGrid(rowGridVertices(g), g.closed, g.notClosed); }

// Gives each node the id of the lowest node it coincides with, numbering nodes as r * columns + c.
// Ids are 32-bit, so rows * columns must fit in them.
std::vector<std::uint32_t> rowGridPoints(const RowGrid& g)
{
    const long long rows = g.rows, columns = g.columns;
    std::vector<std::uint32_t> root = detail::largeArray<std::uint32_t>(std::size_t(rows * columns));
    detail::parallelFor(root.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        std::iota(root.begin() + long(begin), root.begin() + long(end), std::uint32_t(begin));
    });
    const auto find = [&](std::uint32_t x) {
        // Halves the path while climbing. Links lead to lower ids, so the climb ends.
        while (root[x] != x)
            x = root[x] = root[root[x]];
        return x;
    };
    // The lower node of the two stays the root: a point's node is its first.
    const auto join = [&](long long r1, long long c1, long long r2, long long c2) {
        const std::uint32_t a = find(std::uint32_t(r1 * columns + c1)), b = find(std::uint32_t(r2 * columns + c2));
        if (a != b)
            root[std::max(a, b)] = std::min(a, b);
    };
    // Twisted joins run the other way along the seam: with 5 columns, column 1 of the last row
    // meets column 3 of row 0.
    if (g.rowJoin != Join::None)
        for (long long c = 0; c < columns; c++)
            join(rows - 1, c, 0, g.rowJoin == Join::Twisted ? columns - 1 - c : c);
    if (g.columnJoin != Join::None)
        for (long long r = 0; r < rows; r++)
            join(r, columns - 1, g.columnJoin == Join::Twisted ? rows - 1 - r : r, 0);
    for (long long k : g.creases)
        if (k >= 0 && k + 1 < rows)
            for (long long c = 0; c < columns; c++)
                join(k + 1, c, k, c);
    for (long long p : g.poles)
        if (p >= 0 && p < rows)
            for (long long c = 1; c < columns; c++)
                join(p, c, p, 0);
    if (root.size() <= detail::blockSize) {
        for (std::uint32_t x = 0; x < root.size(); x++)
            root[x] = find(x);
        return root;
    }
    // Each node's root, on the threads (from the links as they stand, which
    // no thread changes).
    std::vector<std::uint32_t> point = detail::largeArray<std::uint32_t>(root.size());
    // The climb leaves root unwritten, unlike find, whose path halving would race between threads.
    detail::parallelFor(root.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t x = begin; x < end; x++) {
            std::uint32_t y = std::uint32_t(x);
            while (root[y] != y)
                y = root[y];
            point[x] = y;
        }
    });
    return point;
}

void rowGridNodes(FaceListBuilder& b, std::vector<std::uint32_t>&& points)
{
    b.s.positions = detail::largeArray<float>(3 * points.size());
    b.s.normals = detail::largeArray<float>(3 * points.size());
    b.faces->points = std::move(points);
}

// Calls may run at the same time on different ranges, so each must write only what belongs to its
// own range.
void forBlocks(std::size_t n, std::size_t size, const std::function<void(std::size_t, std::size_t)>& each)
{
    detail::parallelFor(n, [&](std::size_t, std::size_t begin, std::size_t end) { each(begin, end); },
                        std::max<std::size_t>(1, size));
}

// The callback runs twice for a unit, first with a null pointer to count and then to write, and
// must return the same number both times or blocks would overlap or leave gaps.
void listCorners(FaceListBuilder& b, std::size_t units, std::size_t size,
                 const std::function<std::size_t(std::size_t, std::uint32_t*)>& cells)
{
    // Each block's corners counted, then written to their places.
    size = std::max<std::size_t>(1, size);
    std::vector<std::size_t> start(detail::blocks(units, size) + 1, 0);
    detail::parallelFor(units, [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::size_t n = 0;
        for (std::size_t u = begin; u < end; u++)
            n += cells(u, nullptr);
        start[block + 1] = n;
    }, size);
    // Running sums turn counts into offsets: blocks of 6, 3 and 9 corners start at 0, 6 and 9,
    // with 18 the total.
    for (std::size_t k = 1; k < start.size(); k++)
        start[k] += start[k - 1];
    b.faces->corners = detail::largeArray<std::uint32_t>(start.back());
    std::uint32_t* corners = b.faces->corners.data();
    detail::parallelFor(units, [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::uint32_t* out = corners + start[block];
        for (std::size_t u = begin; u < end; u++)
            out += cells(u, out);
    }, size);
}

// No node is joined to another here, so copyPointPositions would have nothing to copy.
void ownNodes(FaceListBuilder& b, std::size_t n)
{
    std::vector<std::uint32_t> points = detail::largeArray<std::uint32_t>(n);
    detail::parallelFor(n, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::iota(points.begin() + long(begin), points.begin() + long(end), std::uint32_t(begin));
    });
    rowGridNodes(b, std::move(points));
}

// Needs points whose own entry is themselves, as rowGridPoints gives. Those source nodes are never
// written here, so threads can read them while others copy.
void copyPointPositions(FaceListBuilder& b)
{
    const std::uint32_t* points = b.faces->points.data();
    const std::size_t nodes = b.faces->points.size();
    float* p = b.s.positions.data();
    detail::parallelFor(nodes, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t node = begin; node < end; node++)
            if (points[node] != node)
                std::copy_n(p + 3 * std::size_t(points[node]), 3, p + 3 * node);
    });
}

// Swapping the last two corners reverses the winding, (0, 1, 2) to (0, 2, 1), and the normals are
// negated to keep agreeing with it.
void turnOver(FacedSurface& s)
{
    if (!s.grid.faces)
        return;
    // Faces held elsewhere too are copied first, so the other holders keep their winding.
    if (s.grid.faces.use_count() != 1)
        s.grid.faces = std::make_shared<GridFaces>(*s.grid.faces);
    // Made by this surface's builder, not const, and held here alone.
    GridFaces& faces = const_cast<GridFaces&>(*s.grid.faces);
    std::uint32_t* corners = faces.corners.data();
    detail::parallelFor(faces.corners.size() / 3, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t t = begin; t < end; t++)
            std::swap(corners[3 * t + 1], corners[3 * t + 2]);
    });
    float* n = s.normals.data();
    detail::parallelFor(s.normals.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; k++)
            n[k] = -n[k];
    });
}

void rowGridCells(const RowGrid& g, FaceListBuilder& b)
{
    const std::uint32_t* points = b.faces->points.data();
    // Blocks of cells on the threads, in the order listed.
    const std::size_t count = rowGridCellCount(g), size = std::size_t(1) << 15;
    // One unit is a run of 32768 cells: of 70000 cells, unit 2 covers 65536 up to 70000, cut short
    // by the min.
    listCorners(b, detail::blocks(count, size), 1, [&](std::size_t u, std::uint32_t* out) {
        std::size_t n = 0;
        eachRowGridTriangle(g, points, u * size, std::min(count, (u + 1) * size),
                            [&](long long, long long, const std::uint32_t* nodes, const int* t) {
                                if (out)
                                    out[n] = nodes[t[0]], out[n + 1] = nodes[t[1]], out[n + 2] = nodes[t[2]];
                                n += 3;
                            });
        return n;
    });
}

FacedSurface rowGridSurface(const RowGrid& g, std::vector<std::uint32_t>&& points, std::vector<float>&& positions,
                            std::vector<float>&& normals)
{
    FaceListBuilder b;
    b.faces->points = std::move(points);
    b.s.positions = std::move(positions);
    b.s.normals = std::move(normals);
    copyPointPositions(b);  // one float for each point
    rowGridCells(g, b);
    return b.finish(g.closed, g.notClosed);
}

void rowGridSolid(GridSolidBuilder& b, const RowSurface& s)
{
    const RowGrid& g = s.grid;
    if (!drawn(g) || rowGridVertices(g) == 0)
        return;  // nothing drawn
    // Larger grids take the route through lists, which is built on threads; the pass below runs on
    // one.
    if (g.rows * g.columns > onePassNodes) {
        drawSurface(b, rowGridSurface(s));
        return;
    }
    // The grid as drawSurface announces it, its nodes the builder's.
    GridTopology topology = rowGridTopology(g);
    topology.columnLines = g.rows * g.columns;
    b.grid(topology);
    const std::vector<std::uint32_t> points = rowGridPoints(g);
    // This pointer is used through the whole walk, so nodeRecord must hold an entry for each node
    // and not be resized meanwhile.
    std::uint32_t* record = b.nodeRecord.data();
    const long long columns = g.columns;
    Vec p{}, n{}, q{}, m{};
    const auto floats = [](const Vec& v, float* out) {
        out[0] = float(v[0]), out[1] = float(v[1]), out[2] = float(v[2]);
    };
    // A node's record where it is first a corner, as facedGrid makes it: its
    // normal the current one, at its point's position.
    const auto take = [&](std::uint32_t node, long long r, long long c) {
        if (record[node] != GridSolidBuilder::unset)
            return record[node];
        s.at(r, c, p, n);
        floats(n, b.current);
        const std::uint32_t point = points[node];
        float at[3] = {0.0f, 0.0f, 0.0f};  // where the point has a record, its own position
        if (point == node)
            floats(p, at);
        else if (record[point] == GridSolidBuilder::unset) {
            // The point's id gives back its place in the grid: with 9 columns, point 20 is row 2,
            // column 2.
            s.at(point / columns, point % columns, q, m);
            floats(q, at);
        }
        record[node] = b.firstSentOf(node, point, at[0], at[1], at[2]);
        return record[node];
    };
    const std::size_t first = b.triangles.size(), most = std::size_t(rowGridVertices(g));
    // Room for the full count is made first because out is a raw pointer that a reallocation would
    // leave dangling; the surplus is cut after the walk.
    b.triangles.resize(first + most);
    std::uint32_t* out = b.triangles.data() + first;
    long long lastRow = 0, lastColumn = 0;
    eachRowGridTriangle(g, points.data(), 0, rowGridCellCount(g),
                        [&](long long r, long long c, const std::uint32_t* nodes, const int* t) {
                            for (int k = 0; k < 3; k++) {
                                // Corners 0 to 3 go round the cell: (r, c), (r + 1, c), (r + 1, c
                                // + 1), (r, c + 1).
                                lastRow = r + (t[k] == 1 || t[k] == 2), lastColumn = c + (t[k] >= 2);
                                *out++ = take(nodes[t[k]], lastRow, lastColumn);
                            }
                        });
    const std::size_t written = std::size_t(out - (b.triangles.data() + first));
    b.triangles.resize(first + written);
    // The current normal, as after the last corner sent.
    s.at(lastRow, lastColumn, p, n);
    floats(n, b.current);
    b.sent = written;
    b.facesMade = true;
}

} // namespace prim::faced
