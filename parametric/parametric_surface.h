#pragma once
// A surface of the user's own formulas: x, y and z as expressions of u and v,
// parsed by muparser (never run as code), over a grid of u rows and v columns
// whose edges join as the user says: u's last row on its first (straight or
// with a twist), v's last column on its first, and u's first or last row a pole
// where it meets in one point (u's ends then do not join). Where every edge is
// joined (or a pole) and no join is twisted it is a closed, orientable surface
// and so a solid, turned to face outward; otherwise an open or one-sided welded
// surface, its front faces du x dv. Drawn on a Faces grid like standard_shapes.h's shapes; normals are
// du x dv from differences a ten-thousandth of a step on, the sign of the solid's.

#include "standard_shapes.h"

#include <string>
#include <vector>

namespace prim {

enum class EdgeJoin { None, Wrap, Twisted };
enum class PoleEnds { None, First, Last, Both };

// A torus by default.
struct ParametricShape {
    std::string x = "(1 + 0.4 * cos(v)) * cos(u)";
    std::string y = "0.4 * sin(v)";
    std::string z = "(1 + 0.4 * cos(v)) * sin(u)";
    double uFrom = 0.0, uTo = 6.283185307179586;
    double vFrom = 0.0, vTo = 6.283185307179586;
    int uSegments = 64;
    int vSegments = 32;
    EdgeJoin uJoin = EdgeJoin::Wrap;
    EdgeJoin vJoin = EdgeJoin::Wrap;
    PoleEnds poles = PoleEnds::None;  // u's first or last row one point (u's ends then do not join)
};

// The largest coordinate a point may have: a file's single-precision floats
// hold it scaled by any --scale (at most 100) and turned.
constexpr double parametricLimit = 1e30;

// "" where the three expressions parse, every point of the grid is finite
// and within parametricLimit, and the edges joined and the poles meet (within a
// thousandth of the surface's size); else one line: which expression and the
// position of its fault ("--y 'sin(u' at its end: Missing parenthesis"), the
// first (u, v) where a coordinate is NaN, infinite or beyond the limit, or the
// join or pole whose points are apart and where. `optionName` spells a field
// as the front end does.
std::string parametricProblem(const ParametricShape& s, std::string (*optionName)(const char* field),
                              std::string (*quote)(const std::string& text));

// The functions, constants and operators the expressions take, for help.
extern const char* const parametricSyntax;

FacedSurface surfaceOf(const ParametricShape& s);
// Sent to the solid builder (grid_solid.h) straight from its grid, as the
// shapes on row grids are (standard_shapes.h).
void draw(GridSolidBuilder& sink, const ParametricShape& s);
// Its grid (expressions that do not parse draw nothing).
GridTopology shapeGrid(const ParametricShape& s);

} // namespace prim
