// catalog_fuzz [--seed N] [--cases N]: every shape of the catalog at random
// values within its fields' ranges (their ends and defaults often), formulas and
// profiles typed wrong on purpose, as the front ends take them. Built with the
// sanitizers, any memory fault or undefined behaviour aborts the run. Where the
// catalog accepts the values, the shape is drawn, meshed and made a solid, and:
//  - GL is sent exactly the vertices its facts promise, each one finite;
//  - the mesh's triangles index its own vertices;
//  - a solid said to be closed is closed by its edges, with a positive volume.
#include "fuzz_values.h"

#include "mesh_report.h"
#include "shape_catalog.h"

#include "glrecorder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>


using namespace prim;

namespace {

// Vertices one case may make: what the recorder holds comfortably under ASan.
const std::uint64_t vertexBudget = 60000;

// Formulas a user would type, and pieces to break them with.
const char* const formulas[] = {
    "u", "v", "sin(u) * cos(v)", "(2 + cos(v)) * cos(u)", "u^2 - v^2", "exp(u) / (1 + v^2)",
    "sqrt(abs(u))", "1 / u", "log(v)", "u > 0 ? u : -u", "atan2(u, v)", "pi * _e", "sinh(u) * tanh(v)",
    "min(u, v, 1)", "sum(u, v)", "rint(u * 3)", "0", "1e308 * 1e308", "u / 0",
};
const char* const pieces[] = {"(", ")", "*", "+", ",", "?", ":", "^", "u", "v", "w", "sin", "1e", ".", "\"",
                              "\\", " ", "--", "pi", "=", "\xff", "1e999"};

std::string brokenText(fuzz::Values& v, std::string text)
{
    const int edits = v.uniformInt(1, 4);
    for (int k = 0; k < edits; k++) {
        const std::size_t at = text.empty() ? 0 : std::size_t(v.uniformInt(0, int(text.size())));
        if (v.chance(0.4) && at < text.size())
            text.erase(at, std::size_t(v.uniformInt(1, 3)));
        else
            text.insert(at, pieces[v.uniformInt(0, int(std::size(pieces)) - 1)]);
    }
    return text;
}

std::string profileText(fuzz::Values& v)
{
    if (v.chance(0.15))
        return brokenText(v, "0,-1 1,0 0,1");
    std::string text;
    const int n = v.uniformInt(v.chance(0.1) ? 0 : 2, 9);
    for (int k = 0; k < n; k++) {
        const bool axis = (k == 0 || k == n - 1) && v.chance(0.5);
        const double r = axis ? 0.0 : v.chance(0.2) ? 0.0 : v.uniform(0.0, v.chance(0.1) ? 100.0 : 2.0);
        const double y = v.chance(0.2) ? 0.0 : v.uniform(-2.0, 2.0);
        text += (k ? " " : "") + formatValue(r) + "," + formatValue(y);
    }
    return text;
}

// A value of one component: an end, the default or one between, counts mostly small.
double componentValue(fuzz::Values& v, const Field& f, int c)
{
    const double roll = v.uniform(0.0, 1.0);
    if (f.kind == FieldKind::Choice)
        return v.uniformInt(0, int(f.choices.size()) - 1);
    if (roll < 0.15)
        return f.min;
    if (roll < 0.25 && f.kind != FieldKind::Count)
        return f.max;
    if (roll < 0.45)
        return f.defaults[c];
    if (f.kind == FieldKind::Count) {
        const double top = std::min(f.max, std::max(f.min, 4.0 * std::max(1.0, f.defaults[c])));
        return std::floor(v.uniform(f.min, top + 1.0 - 1e-9));
    }
    return v.uniform(f.min, f.max);
}

struct Case {
    const ShapeInfo* shape;
    ShapeValues values;
    std::string words;  // the values as primgen's options, to name a failure
};

Case randomCase(fuzz::Values& v)
{
    const std::vector<ShapeInfo>& catalog = shapeCatalog();
    Case c{&catalog[std::size_t(v.uniformInt(0, int(catalog.size()) - 1))], {}, {}};
    c.values = c.shape->defaults;
    c.words = c.shape->name;
    for (std::size_t k = 0; k < c.shape->fields.size(); k++) {
        const Field& f = c.shape->fields[k];
        if (v.chance(0.5) || (f.placement && v.chance(0.6)))
            continue;
        std::string shown;
        if (f.kind == FieldKind::Text) {
            const std::string t = formulas[v.uniformInt(0, int(std::size(formulas)) - 1)];
            shown = v.chance(0.3) ? brokenText(v, t) : t;
            setFieldText(*c.shape, c.values, k, shown);
        } else if (f.kind == FieldKind::Points) {
            shown = profileText(v);
            setFieldText(*c.shape, c.values, k, shown);
        } else {
            for (int comp = 0; comp < f.components; comp++) {
                setFieldValue(*c.shape, c.values, k, comp, componentValue(v, f, comp));
                const double x = fieldValue(*c.shape, c.values, k, comp);
                shown += (comp ? "," : "") +
                         (f.kind == FieldKind::Choice ? std::string(f.choices[std::size_t(x)]) : formatValue(x, f.single));
            }
        }
        c.words += std::string(" --") + f.name + " '" + shown + "'";
    }
    return c;
}

std::string optionOf(const char* field) { return std::string("--") + field; }

// "" where the case keeps every promise, else the first broken one.
std::string check(const Case& c)
{
    const ShapeFacts facts = shapeFacts(c.values);
    glrec::reset();
    GLSink gl;
    drawShape(gl, c.values);
    std::uint64_t sent = 0;
    for (const glrec::Call& call : glrec::calls()) {
        if (call.name != "glVertex3f")
            continue;
        sent++;
        for (int k = 0; k < 3; k++)
            if (!std::isfinite(call.args[k].f))
                return "a vertex sent to GL is not finite";
    }
    glrec::reset();
    if (sent != facts.vertices)
        return "GL was sent " + std::to_string(sent) + " vertices, the facts say " + std::to_string(facts.vertices);

    const Mesh drawn = shapeMesh(c.values);
    for (const Mesh* m : {&drawn}) {
        for (std::uint32_t i : m->triangles)
            if (i >= m->vertexCount())
                return "the mesh's triangles index a vertex it does not have";
    }
    const Mesh solid = shapeSolid(c.values);
    for (std::uint32_t i : solid.triangles)
        if (i >= solid.vertexCount())
            return "the solid's triangles index a vertex it does not have";
    for (float x : solid.positions)
        if (!std::isfinite(x))
            return "the solid has a position that is not finite";
    if (solid.closed) {
        const MeshReport r = meshReport(solid);
        if (!r.closed)
            return "the solid is said to be closed but has " + std::to_string(r.boundaryEdges) + " boundary, " +
                   std::to_string(r.nonManifoldEdges) + " non-manifold and " + std::to_string(r.misorientedEdges) +
                   " misoriented edges";
        if (!(r.volume > 0.0))
            return "the closed solid's volume is " + std::to_string(r.volume);
    }
    return "";
}




} // namespace

int main(int argc, char** argv)
{
    const std::uint64_t seed = std::uint64_t(fuzz::argument(argc, argv, "--seed", 20240521));
    const long long cases = fuzz::argument(argc, argv, "--cases", 2000);
    fuzz::nameCaseWhenStopped("catalog_fuzz");
    fuzz::Values values(seed);
    int failures = 0;
    long long made = 0, refused = 0;
    for (long long k = 0; k < cases && failures < 10; k++) {
        const Case c = randomCase(values);
        fuzz::currentCase = "case " + std::to_string(k) + " of seed " + std::to_string(seed) + ": primgen " + c.words;
        // What the front ends refuse is not made; the refusal itself must be sound.
        const std::string why = shapeProblem(*c.shape, c.values, optionOf, vertexBudget) +
                                sizeProblem(*c.shape, c.values, optionOf);
        if (!why.empty()) {
            refused++;
            continue;
        }
        made++;
        const std::string problem = check(c);
        if (!problem.empty()) {
            std::printf("FAIL %s\n  %s\n", fuzz::currentCase.c_str(), problem.c_str());
            failures++;
        }
    }
    std::printf("catalog_fuzz: seed %llu, %lld cases, %lld made, %lld refused, %d failures\n",
                static_cast<unsigned long long>(seed), cases, made, refused, failures);
    return failures == 0 && made > 0 ? 0 : 1;
}
