#pragma once
// What a tessellator's vertices are in exact arithmetic: the grid of nodes they
// lie on, which rows and columns of it meet (a range of a full turn, a pole),
// which part of it is one cover of the surface, and whether that surface is
// closed. Float arithmetic leaves some of these meetings apart (the sine of the
// float nearest pi is not 0, a ring angle of a full turn is not the angle 0);
// the solid stage (solid.h) joins them by this description instead of by
// distance.
//
// Every tessellator has a function of its own arguments that returns its grid
// (primitives.h, superquadric.h) and announces it to a sink that asks for it
// (announceGrid below): the mesh builder keeps it beside the vertices, GL sinks
// never see it.
//
// A node is (row, column): rows 0 .. rowLines - 1, columns 0 .. columnLines - 1.
// How the vertices sent map onto nodes is the layout's; in each, every vertex
// sent is a corner of one of the faces sent:
// - RowStrips (sphere, wedge): `strips` batches of 2 (columnLines) vertices;
//   pair i of batch s is column i of rows s and s + 1 (row s + 1 first with
//   upperFirst).
// - WrapStrip (torus, band): one batch of pairs (i, j), (i + 1, j) for rows
//   i < rowLines - 1 and columns j < columnLines, closed by pair (0, 0), (1, 0).
// - Conic (cone frustum): the side's pairs (row 1, column i), (row 2, column i),
//   i = 0 .. columnLines - 2; then, where sent, the bottom cap's pairs
//   (row 0, column i + 1), (row 1, column i + 1) and the top cap's pairs
//   (row 2, column i + 1), (row 3, column i + 1). Rows 0 and 3 are the centres.
// - QuadGrid (superquadric): one GL_QUADS batch; quad (i, j), row-major over
//   i < rowLines - 1, j < columnLines - 1, has corners (i, j), (i + 1, j),
//   (i + 1, j + 1), (i, j + 1).

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace prim {

enum class GridLayout : unsigned char { None, RowStrips, WrapStrip, Conic, QuadGrid };

struct GridTopology {
    GridLayout layout = GridLayout::None;  // None: nothing known, weld by position alone
    long long rowLines = 0;
    long long columnLines = 0;
    long long strips = 0;       // RowStrips: batches
    bool upperFirst = false;    // RowStrips: row s + 1 first in each pair
    bool bottomCap = false;     // Conic: the caps sent
    bool topCap = false;
    long long rowPeriod = 0;    // rows r and r + rowPeriod are one (0: no wrap)
    long long columnPeriod = 0; // columns c and c + columnPeriod are one (0: no wrap)
    long long poleRows[2] = {-1, -1};  // rows whose nodes are all one point (-1: none)
    long long keepFirstRow = 0;        // one cover: faces with every corner on rows
    long long keepLastRow = -1;        // keepFirstRow .. keepLastRow (-1: the last)
    int covers = 1;          // how many times the faces as sent cover the surface
    bool closed = false;     // the surface of one cover is closed in exact arithmetic
    bool clockwise = false;  // the kept faces as sent wind clockwise seen from outside
};

// A grid announced to a mesh builder: it covers vertices first .. first + count - 1.
struct GridSpan {
    std::size_t first = 0;
    std::size_t count = 0;
    GridTopology topology;
};

// Angles the tessellators take as a full turn or as a pole: within 1e-5 radians,
// as the spellings of 2 pi and pi/2 in the shapes' defaults and in turns.h are.
bool isFullTurn(double range);
bool isPoleLatitude(double latitude);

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

} // namespace prim
