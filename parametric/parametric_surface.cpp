#include "parametric_surface.h"

#include "faced_grid.h"
#include "parallel_blocks.h"
#include "portable.h"

#include <muParser.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>

namespace prim {

using namespace faced;

const char* const parametricSyntax =
    "variables u and v; constants pi and e (also _pi, _e); functions sin cos tan asin acos atan atan2(y, x) "
    "sinh cosh tanh asinh acosh atanh exp ln log (natural) log2 log10 sqrt abs sign rint min(a, b, ...) "
    "max(a, b, ...) sum(a, b, ...) avg(a, b, ...); operators + - * / ^ (power), comparisons < <= > >= == !=, "
    "&& || and c ? a : b";

namespace {

// The three expressions, parsed, over the variables u and v. Not copied: the
// parsers hold the variables' addresses.
struct Formula {
    mu::Parser axis[3];
    double u = 0.0, v = 0.0;
    const char* failedAxis = nullptr;  // the first that does not parse
    std::string message;
    int position = -1;

    explicit Formula(const ParametricShape& s)
    {
        const std::string* text[3] = {&s.x, &s.y, &s.z};
        static const char* const names[3] = {"x", "y", "z"};
        for (int k = 0; k < 3; k++) {
            try {
                mu::Parser& p = axis[k];
                p.DefineVar("u", &u);
                p.DefineVar("v", &v);
                p.DefineConst("pi", 3.141592653589793);
                p.DefineConst("e", 2.718281828459045);
                p.SetExpr(*text[k]);
                p.Eval();  // parses it whole
            } catch (const mu::Parser::exception_type& e) {
                failedAxis = names[k];
                message = e.GetMsg();
                position = e.GetPos();
                return;
            }
        }
    }
    bool parsed() const { return failedAxis == nullptr; }
    Vec at(double uu, double vv)
    {
        u = uu, v = vv;
        return {axis[0].Eval(), axis[1].Eval(), axis[2].Eval()};
    }
};

struct ParametricRows {
    RowGrid grid;
    double uStep = 0.0, vStep = 0.0;
};

Join join(EdgeJoin j) { return j == EdgeJoin::Wrap ? Join::Straight : j == EdgeJoin::Twisted ? Join::Twisted : Join::None; }

ParametricRows parametricRows(const ParametricShape& s)
{
    ParametricRows p;
    RowGrid& g = p.grid;
    if (s.uSegments < 1 || s.vSegments < 1)
        return p;
    g.rows = s.uSegments + 1LL;
    g.columns = s.vSegments + 1LL;
    g.rowJoin = join(s.uJoin);
    g.columnJoin = join(s.vJoin);
    if (s.uJoin == EdgeJoin::None) {
        if (s.poles == PoleEnds::First || s.poles == PoleEnds::Both)
            g.poles[0] = 0;
        if (s.poles == PoleEnds::Last || s.poles == PoleEnds::Both)
            g.poles[1] = g.rows - 1;
    }
    p.uStep = (s.uTo - s.uFrom) / double(s.uSegments);
    p.vStep = (s.vTo - s.vFrom) / double(s.vSegments);
    const bool uClosed = s.uJoin != EdgeJoin::None || s.poles == PoleEnds::Both;
    const bool vClosed = s.vJoin != EdgeJoin::None;
    const bool twisted = s.uJoin == EdgeJoin::Twisted || s.vJoin == EdgeJoin::Twisted;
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
    if (!Formula(s).parsed())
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
    for (long long r = 0; r < p.grid.rows; r++)
        for (long long c = 0; c < p.grid.columns; c++) {
            const double u = s.uFrom + p.uStep * double(r), v = s.vFrom + p.vStep * double(c);
            const Vec q = f.at(u, v);
            for (int k = 0; k < 3; k++)
                if (!std::isfinite(q[std::size_t(k)]))
                    return optionName(k == 0 ? "x" : k == 1 ? "y" : "z") + " is " +
                           (std::isnan(q[std::size_t(k)]) ? "NaN" : "infinite") + " at (u, v) = (" + number(u) +
                           ", " + number(v) + ")";
        }
    return "";
}

FacedSurface surfaceOf(const ParametricShape& s)
{
    auto f = std::make_unique<Formula>(s);
    if (!f->parsed())
        return {};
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
    // finds it; kept as the floats the node's are. Blocks of nodes on the
    // threads, each thread with parsers of its own (one parser's variables are
    // one point's).
    const std::size_t nodes = drawn(p.grid) ? std::size_t(p.grid.rows * p.grid.columns) : 0;
    std::vector<float> nodeFloats = detail::largeArray<float>(6 * nodes);  // position, normal
    const auto uAt = [&](long long r, double du) {
        return s.uFrom + p.uStep * double(r) + du * (r == lastRow ? -1.0 : 1.0);
    };
    const auto vAt = [&](long long c, double dv) {
        return s.vFrom + p.vStep * double(c) + dv * (c == p.grid.columns - 1 ? -1.0 : 1.0);
    };
    std::mutex sparesHeld;
    std::vector<std::unique_ptr<Formula>> spares;
    spares.push_back(std::move(f));
    try {
        detail::parallelFor(nodes, [&](std::size_t, std::size_t begin, std::size_t end) {
            std::unique_ptr<Formula> mine;
            {
                const std::lock_guard<std::mutex> hold(sparesHeld);
                if (!spares.empty()) {
                    mine = std::move(spares.back());
                    spares.pop_back();
                }
            }
            if (!mine)
                mine = std::make_unique<Formula>(s);
            for (std::size_t i = begin; i < end; i++) {
                const long long r = (long long)i / p.grid.columns, c = (long long)i % p.grid.columns;
                const Vec q = mine->at(uAt(r, 0.0), vAt(c, 0.0));
                const Vec qu = mine->at(uAt(r, hu), vAt(c, 0.0));
                const Vec qv = mine->at(uAt(r, 0.0), vAt(c, hv));
                // The differences point on into the grid: back at the last row or column.
                const double su = r == lastRow ? -1.0 : 1.0, sv = c == p.grid.columns - 1 ? -1.0 : 1.0;
                const Vec cr = cross(su * (qu - q), sv * (qv - q));
                const double l = dot(cr, cr);
                const Vec n = l > 0.0 && std::isfinite(l)
                                  ? unit(cr)
                                  : normalAt(*mine, s.uFrom + p.uStep * double(r), s.vFrom + p.vStep * double(c), r);
                float* out = &nodeFloats[6 * i];
                for (int k = 0; k < 3; k++) {
                    out[k] = float(q[std::size_t(k)]);
                    out[3 + k] = float(n[std::size_t(k)]);
                }
            }
            const std::lock_guard<std::mutex> hold(sparesHeld);
            spares.push_back(std::move(mine));
        }, std::size_t(1) << 9);
    } catch (const mu::Parser::exception_type&) {
        return {};
    }
    FacedSurface surface = rowGridSurface(p.grid, [&](long long r, long long c, Vec& pos, Vec& n) {
        const float* q = &nodeFloats[6 * std::size_t(r * p.grid.columns + c)];
        pos = {q[0], q[1], q[2]};
        n = {q[3], q[4], q[5]};
    });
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

} // namespace prim
