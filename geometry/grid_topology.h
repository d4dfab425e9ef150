#pragma once
// A tessellator's grid: the one statement of the surface it draws. Each
// tessellator has a function of its own arguments that returns its grid
// (primitives.h, superquadric.h); from it follow the vertex count it sends, how
// each vertex sent lands on a node, which nodes are one point in exact
// arithmetic (a full turn's seam, a pole, the rim a cap shares with the side),
// the cells of one cover of the surface and the side they face, and whether
// that surface is closed. A shape's facts (shapes.h) and its solid
// (grid_solid.h) are both read off it; nothing else restates them.
//
// Float arithmetic leaves some of these meetings apart (the sine of the float
// nearest pi is not 0, a ring angle of a full turn is not the angle 0); the
// solid joins them by the grid instead of by distance.
//
// Nodes. A node is (row, column): rows 0 .. rowLines - 1, columns 0 ..
// columnLines - 1, numbered row * columnLines + column. How the vertices sent
// map onto nodes is the layout's (every vertex sent is a corner of one of the
// faces sent):
// - RowStrips (sphere, wedge): `strips` batches of 2 columnLines vertices;
//   pair i of batch s is column i of rows s and s + 1 (row s + 1 first with
//   upperFirst).
// - WrapStrip (torus, band): one batch of pairs (i, j), (i + 1, j) for rows
//   i < rowLines - 1 and columns j < columnLines, closed by pair (0, 0), (1, 0).
// - Conic (cone frustum): rows 0 bottom centre, 1 bottom cap's rim, 2 side's
//   bottom rim, 3 side's top rim, 4 top cap's rim, 5 top centre. The side's
//   pairs (2, i), (3, i) for i = 0 .. columnLines - 2; then, where sent, the
//   bottom cap's pairs (0, i + 1), (1, i + 1) and the top cap's (4, i + 1),
//   (5, i + 1).
// - QuadGrid (superquadric): one GL_QUADS batch; quad (i, j), row-major over
//   i < rowLines - 1, j < columnLines - 1, has corners (i, j), (i + 1, j),
//   (i + 1, j + 1), (i, j + 1).
// - Faces (the standard primitives, standard_shapes.h): one GL_TRIANGLES batch
//   whose grid lists its faces. One row of columnLines nodes; vertex k sent is
//   node faces->corners[k], three a triangle, each triangle one cell wound
//   counter-clockwise seen from outside; node n is the point of node
//   faces->points[n]. A grid made only for the facts (shapeGrid) carries the
//   count sentVertices and no list.
// A node sent more than once keeps what was sent for it first.
//
// Points. Node (r, c + columnPeriod) is the point of node (r + columnShift, c),
// node (r + rowPeriod, c) that of (r, c); every node of a pole row is one point;
// a Conic's cap rims (rows 1 and 4) are the side's rims (rows 2 and 3).
//
// Cells. Cell (r, c) has the corners (r, c), (r + 1, c), (r + 1, c + 1),
// (r, c + 1), for rows firstRow <= r < lastRow and columns 0 <= c < cellColumns
// (columnPeriod where the columns wrap, else columnLines - 1); a corner past
// the nodes sent is the node of the same point that was. A cell is two
// triangles split along its (r, c) - (r + 1, c + 1) diagonal, as GL splits the
// quads sent; a triangle with two corners on one point is no face. `outward`:
// the corners in that order wind counter-clockwise seen from outside. Where one
// end row of the cover is a ring, not a pole, of a closed surface (capRows), it
// is closed by a strip of triangles zigzagging across it from column 0.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace prim {

enum class GridLayout : unsigned char { None, RowStrips, WrapStrip, Conic, QuadGrid, Faces };

// Whether a grid's faces may cross where its grid alone cannot tell, so that
// its solid's faces are checked (face_crossings.h). Facets: a band's cells,
// skewed round a ring of few steps, may pass through each other: where they
// do, the shape crosses itself by its parameters. Floats: the rows beside a
// sharp superquadric's cusps lie closer together than its floats hold apart:
// where its faces cross, it is no solid.
enum class CrossingCheck : unsigned char { None, Facets, Floats };

// A Faces grid's list: the node of each vertex sent (three a triangle, wound
// outward) and the node of each node's point.
struct GridFaces {
    std::vector<std::uint32_t> corners;
    std::vector<std::uint32_t> points;
};

struct GridTopology {
    GridLayout layout = GridLayout::None;  // None: no grid (nothing drawn, or a lone point)
    std::uint64_t loneVertices = 0;  // None: the vertices sent all the same
    long long rowLines = 0;
    long long columnLines = 0;
    long long strips = 0;       // RowStrips: batches
    bool upperFirst = false;    // RowStrips: row s + 1 first in each pair
    bool bottomCap = false;     // Conic: the caps sent
    bool topCap = false;
    long long rowPeriod = 0;    // 0: the rows do not wrap
    long long columnPeriod = 0; // 0: the columns do not wrap
    long long columnShift = 0;  // rows a column wrap moves on (a helical strip's passes)
    long long poleRows[4] = {-1, -1, -1, -1};  // rows whose nodes are one point (-1: none)
    long long firstRow = 0;     // the cells of one cover: rows firstRow .. lastRow - 1
    long long lastRow = 0;
    long long capRows[2] = {-1, -1};  // end rings of the cover closed across (-1: none)
    int covers = 1;             // how many times the faces as sent cover the surface
    bool outward = true;        // cells wind counter-clockwise seen from outside
    bool closed = false;        // one cover's cells make a closed surface
    // Why a surface whose ranges meet is still not closed; null otherwise.
    const char* notClosed = nullptr;
    std::uint64_t sentVertices = 0;  // Faces: the vertices sent
    std::shared_ptr<const GridFaces> faces;  // Faces: the list (null in a grid made for the facts)
    // The surface passes through itself by its parameters (a spindle torus, a
    // toroid's profile crossing the axis): closed, its faces tested for
    // crossings (face_crossings.h), which its facets may not have.
    bool crossesItself = false;
    // WrapStrip: the cells are skewed round the ring (a band's twist), so that
    // the solid splits each along its shorter diagonal.
    bool skewedCells = false;
    CrossingCheck crossingCheck = CrossingCheck::None;
};

// The vertices a grid's tessellator sends.
std::uint64_t gridVertices(const GridTopology& g);

// Whether the faces as sent wind counter-clockwise seen from outside (RowStrips
// with upperFirst send every cell turned).
bool sentCounterClockwise(const GridTopology& g);

// The columns of cells in each row of the cover.
long long cellColumns(const GridTopology& g);

// The node of the point that node (row, column) is: columns wrapped by
// columnPeriod (with columnShift), rows by rowPeriod, a pole row's nodes its
// column 0, a Conic's cap rims the side's rims. Rows and columns may lie one
// period past the nodes (a cell's far corners).
long long pointNode(const GridTopology& g, long long row, long long column);

// The node a cell's corner (row, column) stands for among the nodes sent:
// itself where it exists, else one period back along the wrapped direction.
// -1 where it falls outside the nodes.
long long cornerNode(const GridTopology& g, long long row, long long column);

// The node of each vertex sent, in order: next() for vertex 0, 1, ... (its row
// and column are left in nodeRow and nodeColumn). Only counts are stepped: no
// division a vertex.
struct GridCursor {
    explicit GridCursor(const GridTopology& topology) : g(&topology) {}
    inline long long next();

    const GridTopology* g;
    long long nodeRow = 0, nodeColumn = 0;
    long long batch = 0;  // RowStrips: strip; Conic: 0 side, then the caps sent
    long long at = 0;     // vertex within the batch (QuadGrid: within the row of quads)
    long long row = 0;    // WrapStrip: pass; QuadGrid: row of quads
};

inline long long GridCursor::next()
{
    const long long columns = g->columnLines;
    long long r = 0, c = 0;
    switch (g->layout) {
    case GridLayout::RowStrips:
        r = batch + (g->upperFirst != ((at & 1) != 0) ? 1 : 0);
        c = at >> 1;
        if (++at == 2 * columns)
            at = 0, batch++;
        break;
    case GridLayout::WrapStrip:
        if (row < g->rowLines - 1) {
            r = row + (at & 1);
            c = at >> 1;
            if (++at == 2 * columns)
                at = 0, row++;
        } else {
            r = at++ & 1;  // the closing pair (0, 0), (1, 0)
        }
        break;
    case GridLayout::Conic: {
        // The side, then the bottom cap where sent, then the top cap.
        const bool side = batch == 0, bottom = batch == 1 && g->bottomCap;
        r = (side ? 2 : bottom ? 0 : 4) + (at & 1);
        c = (at >> 1) + (side ? 0 : 1);
        if (++at == 2 * (columns - 1))
            at = 0, batch++;
        break;
    }
    case GridLayout::QuadGrid: {
        const long long corner = at & 3;
        r = row + (corner == 1 || corner == 2);
        c = (at >> 2) + (corner >= 2);
        if (++at == 4 * (columns - 1))
            at = 0, row++;
        break;
    }
    case GridLayout::Faces:
        c = g->faces && std::size_t(at) < g->faces->corners.size() ? g->faces->corners[std::size_t(at)] : 0;
        at++;
        break;
    case GridLayout::None: break;
    }
    nodeRow = r;
    nodeColumn = c;
    return r * columns + c;
}

// Angles the tessellators take as a full turn or as a pole: within 1e-5 radians,
// as the spellings of 2 pi and pi/2 in the shapes' defaults and in turns.h are.
bool isFullTurn(double range);
bool isPoleLatitude(double latitude);

// A longitude range of `steps` steps: the period of its columns where it is a
// whole number of turns that splits into whole steps (0: no wrap), and, where
// it covers the circle more than once otherwise, why no cover closes.
struct TurnCover {
    long long period = 0;
    const char* notClosed = nullptr;
};
TurnCover longitudeCover(double from, double to, long long steps);

// A latitude range of `steps` steps between two poles: the rows of its first
// cover from pole to pole (0 where the poles are not whole steps apart, with
// why), or 0 where either end is no pole.
struct PoleCover {
    long long rows = 0;
    int covers = 0;
    const char* notClosed = nullptr;
};
PoleCover poleToPole(double from, double to, long long steps);

// Why a toroidal surface whose ring has no radius is no solid.
extern const char* const noRing;
// Why a full turn in 1 or 2 steps is no solid (its faces lie on each other);
// null for a period of 0 (no turn) or of 3 and more.
const char* fewTurnSteps(long long period);

// A mesh's run of vertices first .. first + count - 1 drawn on one grid.
struct GridSpan {
    std::size_t first = 0;
    std::size_t count = 0;
    GridTopology topology;
};

// Whether a sink takes grids (C++17, as the installed headers are).
template <class Sink, class = void>
struct TakesGrid : std::false_type {};
template <class Sink>
struct TakesGrid<Sink, std::void_t<decltype(std::declval<Sink&>().grid(std::declval<const GridTopology&>()))>>
    : std::true_type {};

// Hands sink.grid(topology()) to a sink that has that member, and does nothing,
// not even calling `topology`, for one that has not (GLSink).
template <class Sink, class Topology>
void announceGrid(Sink& sink, Topology topology)
{
    if constexpr (TakesGrid<Sink>::value)
        sink.grid(topology());
}

// Whether a sink takes a Faces grid with its nodes' floats at once (C++17).
template <class Sink, class = void>
struct TakesFacedGrid : std::false_type {};
template <class Sink>
struct TakesFacedGrid<Sink, std::void_t<decltype(std::declval<Sink&>().facedGrid(
                                std::declval<const GridTopology&>(), (const float*)nullptr, (const float*)nullptr))>>
    : std::true_type {};

// Whether a sink may pass over whole batches (C++17).
template <class Sink, class = void>
struct SkipsBatches : std::false_type {};
template <class Sink>
struct SkipsBatches<Sink, std::void_t<decltype(std::declval<Sink&>().skipBatch(std::uint64_t()))>>
    : std::true_type {};

// Asked before a batch of `vertices`: true where the sink needs none of it (a
// solid builder outside the cover it keeps), which the tessellator then does
// not send. Always false, and nothing asked, for a sink without skipBatch (GL).
template <class Sink>
bool skippedBatch(Sink& sink, std::uint64_t vertices)
{
    if constexpr (SkipsBatches<Sink>::value)
        return sink.skipBatch(vertices);
    else
        return false;
}

// Whether a sink may pass over single vertices (C++17).
template <class Sink, class = void>
struct SkipsVertices : std::false_type {};
template <class Sink>
struct SkipsVertices<Sink, std::void_t<decltype(std::declval<Sink&>().skipVertex())>> : std::true_type {};

// Asked before a vertex's normal and position are worked out: true where the
// sink has what it would send already (a node sent before), which the
// tessellator then does not work out or send. Always false, and nothing asked,
// for a sink without skipVertex (GL).
template <class Sink>
[[gnu::always_inline]] inline bool skippedVertex(Sink& sink)
{
    if constexpr (SkipsVertices<Sink>::value)
        return sink.skipVertex();
    else
        return false;
}

} // namespace prim
