#include "parametric_surface.h"

#include "faced_grid.h"
#include "parallel_blocks.h"
#include "portable.h"

#include <muParser.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <atomic>

namespace prim {

using namespace faced;

const char* const parametricSyntax =
    "variables u and v; constants pi and e (also _pi, _e); functions sin cos tan asin acos atan atan2(y, x) "
    "sinh cosh tanh asinh acosh atanh exp ln log (natural) log2 log10 sqrt cbrt abs sign rint floor ceil trunc "
    "pow(x, y) fmod(x, y) hypot(x, y) min(a, b, ...) max(a, b, ...) sum(a, b, ...) avg(a, b, ...); operators "
    "+ - * / % (remainder, as fmod) ^ (power), comparisons < <= > >= == !=, && || and c ? a : b";

namespace {

double cbrtOf(double x) { return std::cbrt(x); }
double floorOf(double x) { return std::floor(x); }
double ceilOf(double x) { return std::ceil(x); }
double truncOf(double x) { return std::trunc(x); }
double powOf(double x, double y) { return std::pow(x, y); }
double fmodOf(double x, double y) { return std::fmod(x, y); }
double hypotOf(double x, double y) { return std::hypot(x, y); }

// What every expression takes beside muparser's own: u and v at these
// addresses, pi and e by those names, and the functions of C's maths library
// muparser lacks (as Python's math module and JavaScript's Math have them).
void defineNames(mu::Parser& p, double* u, double* v)
{
    p.DefineVar("u", u);
    p.DefineVar("v", v);
    p.DefineConst("pi", 3.141592653589793);
    p.DefineConst("e", 2.718281828459045);
    p.DefineFun("cbrt", cbrtOf);
    p.DefineFun("floor", floorOf);
    p.DefineFun("ceil", ceilOf);
    p.DefineFun("trunc", truncOf);
    p.DefineFun("pow", powOf);
    p.DefineFun("fmod", fmodOf);
    p.DefineFun("hypot", hypotOf);
    p.DefineOprt("%", fmodOf, mu::prMUL_DIV);
}

// Where muparser takes an expression that is not one value of u and v: an
// assignment (u = 2 would change u for the other expressions) or a list of
// values apart by commas at the top level; npos where it is one value.
std::size_t notOneValue(const std::string& t, std::string& why)
{
    int depth = 0;
    for (std::size_t k = 0; k < t.size(); k++) {
        const char c = t[k];
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (c == ',' && depth == 0) {
            why = "one value, not a list apart by commas";
            return k;
        }
        const bool compares = (k > 0 && std::strchr("=<>!", t[k - 1])) || (k + 1 < t.size() && t[k + 1] == '=');
        if (c == '=' && !compares) {
            why = "'=' would assign (compare with ==)";
            return k;
        }
    }
    return std::string::npos;
}

// The three expressions, parsed, over the variables u and v. Not copied: the
// parsers hold the variables' addresses.
struct Formula {
    mu::Parser all;  // each expression to check it, then the three as one list, "(x), (y), (z)"
    double u = 0.0, v = 0.0;
    const char* failedAxis = nullptr;  // the first that does not parse
    std::string message;
    int position = -1;

    // Each expression parsed on its own (to say which fails, and where), then,
    // to be evaluated, the three as one list.
    static constexpr bool checkOnly = false;
    explicit Formula(const ParametricShape& s, bool evaluated = true)
    {
        const std::string* text[3] = {&s.x, &s.y, &s.z};
        static const char* const names[3] = {"x", "y", "z"};
        defineNames(all, &u, &v);
        for (int k = 0; k < 3; k++) {
            try {
                all.SetExpr(*text[k]);
                all.Eval();  // parses it whole
            } catch (const mu::Parser::exception_type& e) {
                failedAxis = names[k];
                message = e.GetMsg();
                position = e.GetPos();
                return;
            }
            const std::size_t at = notOneValue(*text[k], message);
            if (at != std::string::npos) {
                failedAxis = names[k];
                position = int(at);
                return;
            }
        }
        if (evaluated)
            parseList(s);
    }
    // Another of expressions known to parse (a thread's own): the list alone.
    struct Parsed {};
    Formula(const ParametricShape& s, Parsed)
    {
        defineNames(all, &u, &v);
        parseList(s);
    }

    void parseList(const ParametricShape& s)
    {
        all.SetExpr("(" + s.x + "), (" + s.y + "), (" + s.z + ")");
        int n = 0;
        all.Eval(n);
    }
    bool parsed() const { return failedAxis == nullptr; }
    Vec at(double uu, double vv)
    {
        u = uu, v = vv;
        int n = 0;
        const double* xyz = all.Eval(n);
        return {xyz[0], xyz[1], xyz[2]};
    }
};

struct ParametricRows {
    RowGrid grid;
    double uStep = 0.0, vStep = 0.0;
};

Join join(EdgeJoin j) { return j == EdgeJoin::Wrap ? Join::Straight : j == EdgeJoin::Twisted ? Join::Twisted : Join::None; }

// u's join: none where either end is a pole.
EdgeJoin uJoinOf(const ParametricShape& s) { return s.poles == PoleEnds::None ? s.uJoin : EdgeJoin::None; }

ParametricRows parametricRows(const ParametricShape& s)
{
    ParametricRows p;
    RowGrid& g = p.grid;
    if (s.uSegments < 1 || s.vSegments < 1)
        return p;
    const EdgeJoin uJoin = uJoinOf(s);
    g.rows = s.uSegments + 1LL;
    g.columns = s.vSegments + 1LL;
    g.rowJoin = join(uJoin);
    g.columnJoin = join(s.vJoin);
    if (s.poles == PoleEnds::First || s.poles == PoleEnds::Both)
        g.poles[0] = 0;
    if (s.poles == PoleEnds::Last || s.poles == PoleEnds::Both)
        g.poles[1] = g.rows - 1;
    p.uStep = (s.uTo - s.uFrom) / double(s.uSegments);
    p.vStep = (s.vTo - s.vFrom) / double(s.vSegments);
    const bool uClosed = uJoin != EdgeJoin::None || s.poles == PoleEnds::Both;
    const bool vClosed = s.vJoin != EdgeJoin::None;
    const bool twisted = uJoin == EdgeJoin::Twisted || s.vJoin == EdgeJoin::Twisted;
    const bool area = s.uFrom != s.uTo && s.vFrom != s.vTo;
    g.closed = uClosed && vClosed && !twisted && area && s.uSegments >= 2 && s.vSegments >= 3;
    if (uClosed && vClosed && twisted)
        g.notClosed = "it is one-sided (a twisted join): it has no inside";
    else if (uClosed && vClosed && !area)
        g.notClosed = "a range of no length: it has no area";
    return p;
}

std::string number(double x)
{
    char text[64];
    return std::string(text, shortestText(text, text + sizeof text, x));
}

} // namespace

GridTopology shapeGrid(const ParametricShape& s)
{
    if (!Formula(s, Formula::checkOnly).parsed())
        return {};
    return rowGridTopology(parametricRows(s).grid);
}

std::string parametricProblem(const ParametricShape& s, std::string (*optionName)(const char* field),
                              std::string (*quote)(const std::string& text))
{
    Formula f(s);
    if (!f.parsed()) {
        const std::string& text = f.failedAxis[0] == 'x' ? s.x : f.failedAxis[0] == 'y' ? s.y : s.z;
        // muparser's own words, without its place (counted from 0): the place
        // is said once, counted from 1.
        std::string why = f.message;
        for (const char* place : {" at position ", " at expression position "})
            why = why.substr(0, why.find(place));
        while (!why.empty() && (why.back() == '.' || why.back() == ' '))
            why.pop_back();
        const std::string where = f.position >= 0 && std::size_t(f.position) < text.size()
                                      ? "at character " + std::to_string(f.position + 1)
                                      : "at its end";
        return optionName(f.failedAxis) + " " + quote(text) + " " + where + ": " + why;
    }
    const ParametricRows p = parametricRows(s);
    const long long rows = p.grid.rows, columns = p.grid.columns;
    // The edges the joins and poles put together, and the size of it all.
    std::vector<Vec> firstRow, lastRow, firstColumn, lastColumn;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (long long r = 0; r < rows; r++)
        for (long long c = 0; c < columns; c++) {
            const double u = s.uFrom + p.uStep * double(r), v = s.vFrom + p.vStep * double(c);
            const Vec q = f.at(u, v);
            for (std::vector<Vec>* edge : {r == 0 ? &firstRow : nullptr, r == rows - 1 ? &lastRow : nullptr,
                                           c == 0 ? &firstColumn : nullptr, c == columns - 1 ? &lastColumn : nullptr})
                if (edge)
                    edge->push_back(q);
            for (int k = 0; k < 3; k++) {
                lo[k] = std::min(lo[k], q[std::size_t(k)]);
                hi[k] = std::max(hi[k], q[std::size_t(k)]);
            }
            for (int k = 0; k < 3; k++) {
                const double c = q[std::size_t(k)];
                if (std::isfinite(c) && std::abs(c) <= parametricLimit)
                    continue;
                const std::string what = std::isnan(c)      ? "NaN"
                                         : std::isinf(c)    ? "infinite"
                                                            : number(c) + ", beyond " + number(-parametricLimit) +
                                                               " to " + number(parametricLimit);
                return optionName(k == 0 ? "x" : k == 1 ? "y" : "z") + " is " + what + " at (u, v) = (" +
                       number(u) + ", " + number(v) + ")";
            }
        }
    if (!drawn(p.grid))
        return "";
    // Edges the user joins must meet: within a thousandth of the surface's size.
    const double size = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    const double near = 1e-3 * size;
    const auto apart = [](Vec a, Vec b) { return std::sqrt(dot(a - b, a - b)); };
    // The largest distance between two edges' points, the second turned over or
    // not, and where along the first.
    const auto gap = [&](const std::vector<Vec>& a, const std::vector<Vec>& b, bool turned, std::size_t& at) {
        double most = 0.0;
        for (std::size_t k = 0; k < a.size(); k++) {
            const double d = apart(a[k], b[turned ? b.size() - 1 - k : k]);
            if (d > most)
                most = d, at = k;
        }
        return most;
    };
    const auto rounded = [](double x, int digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, x);
        return std::string(text);
    };
    static const char* const joinNames[] = {"none", "wrap", "twisted"};
    struct Edge {
        const char* field;
        EdgeJoin join;
        const std::vector<Vec>&first, &last;
        const char* along;   // the variable along the edges
        const char* across;  // the variable whose ends they are
        double from, to, alongFrom, alongStep;
    };
    const Edge edges[] = {{"u-join", uJoinOf(s), firstRow, lastRow, "v", "u", s.uFrom, s.uTo, s.vFrom, p.vStep},
                          {"v-join", s.vJoin, firstColumn, lastColumn, "u", "v", s.vFrom, s.vTo, s.uFrom, p.uStep}};
    for (const Edge& e : edges) {
        if (e.join == EdgeJoin::None)
            continue;
        std::size_t at = 0, other = 0;
        const bool twisted = e.join == EdgeJoin::Twisted;
        const double d = gap(e.last, e.first, twisted, at);
        if (d <= near)
            continue;
        const std::string name = optionName(e.field);
        const bool otherMeets = gap(e.last, e.first, !twisted, other) <= near;
        return name + " " + joinNames[int(e.join)] + ": the ends " + e.across + " = " + number(e.from) + " and " +
               number(e.to) + " do not meet (" + rounded(d, 3) + " apart at " + e.along + " = " +
               rounded(e.alongFrom + e.alongStep * double(at), 6) + "); " +
               (otherMeets ? "they meet with " + name + " " + joinNames[twisted ? 1 : 2]
                           : name + " none leaves them open");
    }
    for (const bool last : {false, true}) {
        if (s.poles != PoleEnds::Both && s.poles != (last ? PoleEnds::Last : PoleEnds::First))
            continue;
        const std::vector<Vec>& row = last ? lastRow : firstRow;
        double most = 0.0;
        for (const Vec& q : row)
            most = std::max(most, apart(q, row.front()));
        if (most > near)
            return optionName("poles") + " " + (s.poles == PoleEnds::Both ? "both" : last ? "last" : "first") +
                   ": the row u = " + number(last ? s.uTo : s.uFrom) + " is no point (" + rounded(most, 3) +
                   " across)";
    }
    return "";
}

namespace {

// The formulas' row grid with every node's floats worked out (a grid of no
// nodes where they do not parse or a point cannot be worked out), not yet
// turned to face outward.
struct FormulaNodes {
    RowGrid grid;
    std::vector<float> positions, normals;  // x, y, z a node
};

FormulaNodes formulaNodes(const ParametricShape& s)
{
    const ParametricRows p = parametricRows(s);
    const long long lastRow = p.grid.rows - 1;
    const double hu = 1e-4 * p.uStep, hv = 1e-4 * p.vStep;
    // du x dv by central differences; where that vanishes (a pole), a little
    // way into the grid.
    const auto normalAt = [&](Formula& g, double u, double v, long long r) {
        for (const double into : {0.0, 0.01, 0.1}) {
            const double uu = u + into * p.uStep * (r == lastRow ? -1.0 : 1.0);
            const Vec du = g.at(uu + hu, v) - g.at(uu - hu, v), dv = g.at(uu, v + hv) - g.at(uu, v - hv);
            const Vec n = cross(du, dv);
            if (dot(n, n) > 0.0 && std::isfinite(dot(n, n)))
                return unit(n);
        }
        return Vec{0.0, 0.0, 1.0};
    };
    // Every node's point, and the points a little way on in u and in v; its
    // normal du x dv from those, or where that vanishes (a pole) as normalAt
    // finds it; kept as the floats the node's are. On the threads: each with
    // parsers of its own (one parser's variables are one point's), made and
    // let go on that thread, taking runs of nodes in turn until none is left.
    const std::size_t nodes = drawn(p.grid) ? std::size_t(p.grid.rows * p.grid.columns) : 0;
    FormulaNodes out{p.grid, detail::largeArray<float>(3 * nodes), detail::largeArray<float>(3 * nodes)};
    const auto uAt = [&](long long r, double du) {
        return s.uFrom + p.uStep * double(r) + du * (r == lastRow ? -1.0 : 1.0);
    };
    const auto vAt = [&](long long c, double dv) {
        return s.vFrom + p.vStep * double(c) + dv * (c == p.grid.columns - 1 ? -1.0 : 1.0);
    };
    const auto evaluate = [&](Formula& f, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; i++) {
            const long long r = (long long)i / p.grid.columns, c = (long long)i % p.grid.columns;
            const Vec q = f.at(uAt(r, 0.0), vAt(c, 0.0));
            const Vec qu = f.at(uAt(r, hu), vAt(c, 0.0));
            const Vec qv = f.at(uAt(r, 0.0), vAt(c, hv));
            // The differences point on into the grid: back at the last row or column.
            const double su = r == lastRow ? -1.0 : 1.0, sv = c == p.grid.columns - 1 ? -1.0 : 1.0;
            const Vec cr = cross(su * (qu - q), sv * (qv - q));
            const double l = dot(cr, cr);
            const Vec n = l > 0.0 && std::isfinite(l)
                              ? unit(cr)
                              : normalAt(f, s.uFrom + p.uStep * double(r), s.vFrom + p.vStep * double(c), r);
            for (int k = 0; k < 3; k++) {
                out.positions[3 * i + std::size_t(k)] = float(q[std::size_t(k)]);
                out.normals[3 * i + std::size_t(k)] = float(n[std::size_t(k)]);
            }
        }
    };
    // A thread for every 512 nodes at most (a thread's parsers cost about as
    // much as that many nodes). The first checks the expressions one by one
    // as the others make theirs; where they do not parse, nothing is drawn.
    const std::size_t run = 128, lanes = std::min(solidThreads(), std::max<std::size_t>(1, nodes / 512));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> parsed{true};
    try {
        detail::parallelFor(lanes, [&](std::size_t lane, std::size_t, std::size_t) {
            std::unique_ptr<Formula> mine;
            if (lane == 0) {
                mine = std::make_unique<Formula>(s);
                if (!mine->parsed()) {
                    parsed = false;
                    next = nodes;
                    return;
                }
            } else if (next.load() < nodes) {
                mine = std::make_unique<Formula>(s, Formula::Parsed{});
            }
            for (std::size_t first = next.fetch_add(run); first < nodes; first = next.fetch_add(run))
                evaluate(*mine, first, std::min(nodes, first + run));
        }, 1);
    } catch (const mu::Parser::exception_type&) {
        return {};
    }
    if (!parsed)
        return {};
    return out;
}

// Its rows for the solid's one pass, each node's floats read from f (which
// outlives them).
RowSurface rowsOf(const FormulaNodes& f)
{
    const long long columns = f.grid.columns;
    return {f.grid, [&f, columns](long long r, long long c, Vec& pos, Vec& n) {
                const std::size_t node = std::size_t(r * columns + c);
                const float* q = &f.positions[3 * node];
                const float* m = &f.normals[3 * node];
                pos = {q[0], q[1], q[2]};
                n = {m[0], m[1], m[2]};
            }};
}

// The rows turned over: every cell wound the other way round, every normal reversed.
RowSurface turnedOver(RowSurface rows)
{
    rows.grid.outward = !rows.grid.outward;
    rows.at = [at = std::move(rows.at)](long long r, long long c, Vec& p, Vec& n) {
        at(r, c, p, n);
        n = -1.0 * n;
    };
    return rows;
}

// The surface built: a solid faces outward, turned where its volume comes out negative.
FacedSurface facedSurface(FormulaNodes&& f)
{
    if (!drawn(f.grid))
        return {};
    FacedSurface surface = rowGridSurface(f.grid, rowGridPoints(f.grid), std::move(f.positions), std::move(f.normals));
    if (!surface.grid.closed || !surface.grid.faces)
        return surface;
    // A solid faces outward: turned where its volume comes out negative.
    const GridFaces& faces = *surface.grid.faces;
    const auto point = [&](std::uint32_t node) {
        const float* q = &surface.positions[3 * std::size_t(faces.points[node])];
        return Vec{q[0], q[1], q[2]};
    };
    // Summed block by block on the threads, the blocks' sums in order: the
    // same on any number of threads.
    const std::size_t triangles = faces.corners.size() / 3;
    std::vector<double> blockVolume(detail::blocks(triangles), 0.0);
    detail::parallelFor(triangles, [&](std::size_t block, std::size_t begin, std::size_t end) {
        double v = 0.0;
        for (std::size_t t = begin; t < end; t++) {
            const std::uint32_t* c = &faces.corners[3 * t];
            v += dot(point(c[0]), cross(point(c[1]), point(c[2])));
        }
        blockVolume[block] = v;
    });
    double volume = 0.0;
    for (const double v : blockVolume)
        volume += v;
    if (volume < 0.0)
        turnOver(surface);
    return surface;
}

} // namespace

FacedSurface surfaceOf(const ParametricShape& s) { return facedSurface(formulaNodes(s)); }

void draw(GridSolidBuilder& sink, const ParametricShape& s)
{
    FormulaNodes formula = formulaNodes(s);
    const RowGrid& g = formula.grid;
    if (!drawn(g) || g.rows * g.columns > onePassNodes) {
        drawSurface(sink, facedSurface(std::move(formula)));  // its list built first, on the threads
        return;
    }
    if (!g.closed) {
        rowGridSolid(sink, rowsOf(formula));  // open: as it comes
        return;
    }
    // A solid faces outward: turned where its volume comes out negative (as
    // facedSurface sums it, over the triangles in their order).
    const std::vector<std::uint32_t> points = rowGridPoints(g);
    const float* positions = formula.positions.data();
    double volume = 0.0;
    eachRowGridTriangle(g, points.data(), 0, rowGridCellCount(g),
                        [&](long long, long long, const std::uint32_t* nodes, const int* t) {
                            const auto corner = [&](int k) {
                                const float* q = positions + 3 * std::size_t(points[nodes[t[k]]]);
                                return Vec{q[0], q[1], q[2]};
                            };
                            volume += dot(corner(0), cross(corner(1), corner(2)));
                        });
    rowGridSolid(sink, volume < 0.0 ? turnedOver(rowsOf(formula)) : rowsOf(formula));
}

} // namespace prim
