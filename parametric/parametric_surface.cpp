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
    const auto f = std::make_unique<Formula>(s);
    if (!f->parsed())
        return {};
    const ParametricRows p = parametricRows(s);
    const long long lastRow = p.grid.rows - 1;
    const double hu = 1e-4 * p.uStep, hv = 1e-4 * p.vStep;
    // du x dv by central differences; where that vanishes (a pole), a little
    // way into the grid.
    std::mutex formulaHeld;  // normalAt's parsers, for the nodes of all threads
    const auto normalAt = [&](double u, double v, long long r) {
        const std::lock_guard<std::mutex> hold(formulaHeld);
        for (const double into : {0.0, 0.01, 0.1}) {
            const double uu = u + into * p.uStep * (r == lastRow ? -1.0 : 1.0);
            const Vec du = f->at(uu + hu, v) - f->at(uu - hu, v), dv = f->at(uu, v + hv) - f->at(uu, v - hv);
            const Vec n = cross(du, dv);
            if (dot(n, n) > 0.0 && std::isfinite(dot(n, n)))
                return unit(n);
        }
        return Vec{0.0, 0.0, 1.0};
    };
    // Every node's point, and the points a little way on in u and in v; du x dv
    // from those, or where that vanishes (a pole) as normalAt finds it. Blocks
    // of nodes on the threads, each thread with parsers of its own (one
    // parser's variables are one point's).
    const std::size_t nodes = drawn(p.grid) ? std::size_t(p.grid.rows * p.grid.columns) : 0;
    std::vector<double> at(3 * nodes), atU(3 * nodes), atV(3 * nodes);
    const auto uAt = [&](long long r, double du) {
        return s.uFrom + p.uStep * double(r) + du * (r == lastRow ? -1.0 : 1.0);
    };
    const auto vAt = [&](long long c, double dv) {
        return s.vFrom + p.vStep * double(c) + dv * (c == p.grid.columns - 1 ? -1.0 : 1.0);
    };
    std::mutex sparesHeld;
    std::vector<std::unique_ptr<Formula>> spares;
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
                std::copy(q.begin(), q.end(), at.begin() + long(3 * i));
                std::copy(qu.begin(), qu.end(), atU.begin() + long(3 * i));
                std::copy(qv.begin(), qv.end(), atV.begin() + long(3 * i));
            }
            const std::lock_guard<std::mutex> hold(sparesHeld);
            spares.push_back(std::move(mine));
        }, std::size_t(1) << 11);
    } catch (const mu::Parser::exception_type&) {
        return {};
    }
    FacedSurface surface = rowGridSurface(p.grid, [&](long long r, long long c, Vec& pos, Vec& n) {
        const std::size_t i = 3 * std::size_t(r * p.grid.columns + c);
        pos = {at[i], at[i + 1], at[i + 2]};
        // The differences point on into the grid: back at the last row or column.
        const double su = r == lastRow ? -1.0 : 1.0, sv = c == p.grid.columns - 1 ? -1.0 : 1.0;
        const Vec du = su * (Vec{atU[i], atU[i + 1], atU[i + 2]} - pos);
        const Vec dv = sv * (Vec{atV[i], atV[i + 1], atV[i + 2]} - pos);
        const Vec cr = cross(du, dv);
        const double l = dot(cr, cr);
        n = l > 0.0 && std::isfinite(l) ? unit(cr) : normalAt(s.uFrom + p.uStep * double(r), s.vFrom + p.vStep * double(c), r);
    });
    if (!surface.grid.closed || !surface.grid.faces)
        return surface;
    // A solid faces outward: turned where its volume comes out negative.
    const GridFaces& faces = *surface.grid.faces;
    const auto point = [&](std::uint32_t node) {
        const float* q = &surface.positions[3 * std::size_t(faces.points[node])];
        return Vec{q[0], q[1], q[2]};
    };
    double volume = 0.0;
    for (std::size_t k = 0; k + 2 < faces.corners.size(); k += 3)
        volume += dot(point(faces.corners[k]), cross(point(faces.corners[k + 1]), point(faces.corners[k + 2])));
    if (volume < 0.0)
        turnOver(surface);
    return surface;
}

} // namespace prim
