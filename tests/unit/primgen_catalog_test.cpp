// The shape catalog: its field tables are sound and each field reaches the
// argument it names, each shape's facts count the vertices it sends, its mesh
// form sends the very floats of its GL form, and values read as people write them.
#include "field_text.h"
#include "shape_catalog.h"
#include "mesh_report.h"
#include "superquadric_scene.h"

#include "glrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace prim;

namespace {

using glrec::bits;

// Sums over batches, so a vertex sent again in a second strip or fan counts again. shapeFacts is
// held to this same count of vertices sent, not to the number of distinct points.
std::size_t sentVertices(const std::vector<glrec::Batch>& batches)
{
    std::size_t n = 0;
    for (const glrec::Batch& b : batches)
        n += b.vertices.size();
    return n;
}

// The recorder is one global log, so it is cleared before `draw` runs and its batches are returned
// by value. That lets two recordings be held side by side: the second call's reset does not touch
// what the first returned.
std::vector<glrec::Batch> recorded(const std::function<void(GLSink&)>& draw)
{
    glrec::reset();
    GLSink gl;
    draw(gl);
    return glrec::batches();
}

// Two GL streams: the same batches, the same float bits.
void expectSameStream(const std::vector<glrec::Batch>& a, const std::vector<glrec::Batch>& b, const std::string& what)
{
    // The sizes are asserted before the loops because both sides are indexed with the same k and
    // v. A failed ASSERT returns from this helper alone; the calling test goes on with its next
    // case.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t k = 0; k < a.size(); k++) {
        ASSERT_EQ(a[k].mode, b[k].mode) << what;
        ASSERT_EQ(a[k].vertices.size(), b[k].vertices.size()) << what;
        for (std::size_t v = 0; v < a[k].vertices.size(); v++) {
            const glrec::Vertex &x = a[k].vertices[v], &y = b[k].vertices[v];
            for (int c = 0; c < 3; c++) {
                // Comparing bits is stricter than comparing floats: 0.0 and -0.0 differ here
                // although == calls them equal, and a NaN matches a NaN of the same bits.
                ASSERT_EQ(bits(x.pos[c]), bits(y.pos[c])) << what << " vertex " << v;
                ASSERT_EQ(bits(x.normal[c]), bits(y.normal[c])) << what << " vertex " << v;
            }
            for (int c = 0; c < 2; c++)
                ASSERT_EQ(bits(x.tex[c]), bits(y.tex[c])) << what << " vertex " << v;
        }
    }
}

// The shape drawn both ways: the same batches, the same float bits, as many vertices as its facts say.
void expectSameAsGL(const ShapeValues& values, const std::string& what)
{
    // The GL side goes through drawShape and the recorder, while the kept side sends the same
    // record to a MeshBuilder. One template body is meant to serve both sinks, so a difference
    // means that a sink changed the values or the order on the way.
    const std::vector<glrec::Batch> sent = recorded([&](GLSink& gl) { drawShape(gl, values); });
    MeshBuilder kept;
    std::visit([&](const auto& record) { draw(kept, record); }, values.record);

    // An EXPECT, so a wrong count in the facts is reported and the batches are still compared. The
    // checks after it are ASSERTs because they guard indexing.
    EXPECT_EQ(shapeFacts(values).vertices, sentVertices(sent)) << what;
    ASSERT_EQ(kept.batches.size(), sent.size()) << what;
    for (std::size_t b = 0; b < sent.size(); b++) {
        ASSERT_EQ(kept.batches[b].mode, sent[b].mode) << what;
        ASSERT_EQ(kept.batches[b].count, sent[b].vertices.size()) << what;
        for (std::size_t v = 0; v < sent[b].vertices.size(); v++) {
            const glrec::Vertex& g = sent[b].vertices[v];
            // The builder keeps all batches in shared flat arrays, and `first` is where this batch
            // begins. With first = 10 and v = 2, k is 12: its position and normal are floats 36 to
            // 38, its texture coordinates floats 24 and 25.
            const std::size_t k = kept.batches[b].first + v;
            for (int c = 0; c < 3; c++) {
                ASSERT_EQ(bits(kept.positions[3 * k + c]), bits(g.pos[c])) << what << " vertex " << k;
                // GL keeps a current normal even where none is sent, so normals are compared just
                // where the draw gave this vertex one.
                if (g.hasNormal) {
                    ASSERT_EQ(bits(kept.normals[3 * k + c]), bits(g.normal[c])) << what << " vertex " << k;
                }
            }
            // hasTex stands in the loop condition so that texCoords is not indexed at all for a
            // vertex sent without texture coordinates.
            for (int c = 0; g.hasTex && c < 2; c++)
                ASSERT_EQ(bits(kept.texCoords[2 * k + c]), bits(g.tex[c])) << what << " vertex " << k;
        }
    }
}

// The shape's defaults with each option of `options` ("name", "value") parsed in.
ShapeValues valuesOf(const char* name, const std::vector<std::pair<const char*, const char*>>& options)
{
    // findShape gives null for an unknown name and the result is dereferenced at once, so `name`
    // must be one of the catalog's.
    const ShapeInfo& shape = *findShape(name);
    ShapeValues values = shape.defaults;
    for (const auto& [option, text] : options) {
        // This function returns a value, so an ASSERT, which returns nothing, cannot be used. The
        // failure is recorded with EXPECT and the `if` below keeps a -1 from being cast to a huge
        // index.
        const int f = findField(shape, option);
        EXPECT_GE(f, 0) << name << " --" << option;
        if (f >= 0) {
            // Goes through the same text parser as a typed option, and an empty string means the
            // value was taken. The options are applied in the order given, onto a copy of the
            // defaults, so the catalog itself stays as it was.
            EXPECT_EQ(parseField(shape, values, std::size_t(f), text), "") << name << " --" << option;
        }
    }
    return values;
}

TEST(ShapeCatalog, EveryFieldIsDescribedAndItsDefaultIsInRange)
{
    // Adding or removing a shape means changing this number by hand, which keeps a shape from
    // dropping out of the loops below unnoticed: they would simply run over fewer shapes.
    ASSERT_EQ(shapeCatalog().size(), 33u);
    for (const ShapeInfo& shape : shapeCatalog()) {
        // Compares addresses: findShape must return the catalog's own entry. Two shapes of one
        // name would fail here, since one lookup cannot return both.
        EXPECT_EQ(findShape(shape.name), &shape);
        EXPECT_FALSE(shape.summary.empty()) << shape.name;
        for (std::size_t f = 0; f < shape.fields.size(); f++) {
            const Field& p = shape.fields[f];
            const std::string what = std::string(shape.name) + " --" + p.name;
            // The lookup by name must come back to the very index it started from. With a
            // duplicate name both fields would look up to one index, and one of the two would
            // fail.
            EXPECT_EQ(findField(shape, p.name), int(f)) << what << " (names are unique)";
            EXPECT_GT(std::string(p.help).size(), 0u) << what;
            // Values are read component by component, and the loop below indexes `defaults` up to
            // this count, so a count outside 1 to 3 is reported first.
            EXPECT_TRUE(p.components >= 1 && p.components <= 3) << what;
            EXPECT_LT(p.min, p.max) << what;
            EXPECT_GT(p.step, 0.0) << what;
            EXPECT_EQ(p.kind == FieldKind::Choice, !p.choices.empty()) << what;
            if (p.kind == FieldKind::Choice) {
                // A choice's value is an index into its list of names, so a field with two choices
                // runs from 0 to 1.
                EXPECT_EQ(p.max, double(p.choices.size() - 1)) << what;
            }
            for (int c = 0; c < p.components; c++) {
                EXPECT_GE(p.defaults[c], p.min) << what;
                EXPECT_LE(p.defaults[c], p.max) << what;
                // Each default is held twice, in the field table and in the shape's record.
                // Reading it back from the record through fieldValue catches a default changed in
                // one place alone, and also a field wired to the wrong member.
                EXPECT_EQ(fieldValue(shape, shape.defaults, f, c), p.defaults[c]) << what;
            }
        }
        EXPECT_GE(findField(shape, "translate"), 0) << shape.name << " can be placed";
        EXPECT_GE(findField(shape, "scale"), 0) << shape.name << " can be scaled";
    }
    EXPECT_EQ(findShape("hypercube"), nullptr);
}

TEST(ShapeCatalog, DefaultsAreTheViewersValues)
{
    // The superquadric program's start-up record, field by field.
    const SuperQuadric sq = startupShape();
    const SuperQuadric e = std::get<SuperellipsoidShape>(findShape("superellipsoid")->defaults.record).sq;
    // Both arrays must list the members in the same order, as they are compared by position and a
    // failure gives just the index. innerRadius is absent because an ellipsoid has no ring; it is
    // compared on the supertoroid below.
    const float expected[] = {sq.xScale, sq.yScale, sq.zScale, sq.nsFactor, sq.ewFactor, sq.uInit, sq.uFinal,
                              sq.vInit,  sq.vFinal, sq.sInit,  sq.sFinal,   sq.tInit,    sq.tFinal};
    const float got[] = {e.xScale, e.yScale, e.zScale, e.nsFactor, e.ewFactor, e.uInit, e.uFinal,
                         e.vInit,  e.vFinal, e.sInit,  e.sFinal,   e.tInit,    e.tFinal};
    for (std::size_t k = 0; k < std::size(expected); k++)
        EXPECT_EQ(bits(got[k]), bits(expected[k])) << "member " << k;
    EXPECT_EQ(e.uSegments, sq.uSegments);
    EXPECT_EQ(e.vSegments, sq.vSegments);
    EXPECT_EQ(std::get<SupertoroidShape>(findShape("supertoroid")->defaults.record).sq.innerRadius, sq.innerRadius);
    EXPECT_EQ(std::get<SphereShape>(findShape("sphere")->defaults.record).density, 100);
    // 50 wraps of 50 segments send 2 x 50 x 50 + 2 = 5002 vertices. The same formula gives the
    // 50000002 expected of the 5000 by 5000 torus in the command line tests.
    EXPECT_EQ(shapeFacts(findShape("torus")->defaults).vertices, 2u * 50 * 50 + 2);
}

// Each field reaches the argument it names: every field set to a value of its
// own, the shape is drawn as the tessellator draws those arguments. Two fields'
// definitions swapped, or a field writing the wrong member, changes the stream.
TEST(ShapeCatalog, EachFieldReachesTheArgumentItNames)
{
    // `options` is the text as a user would give it; `direct` calls the tessellator with the same
    // values as literals. Both are drawn and the streams compared, so the catalog's conversions
    // have no part in the expected side.
    struct Case {
        const char* shape;
        std::vector<std::pair<const char*, const char*>> options;
        std::function<void(GLSink&)> direct;
    };
    // The members that form a pair or a group differ from each other (the three scales, the two
    // exponents, the ends of each range, the two counts), so swapping two of them changes the
    // stream.
    SuperQuadric q{};
    q.xScale = 1.25f;
    q.yScale = 0.75f;
    q.zScale = 0.5f;
    q.innerRadius = 1.5f;
    // Neither 0.4 nor 1.7 is exact in binary, so these two also check rounding: the text "0.4" has
    // to arrive at the same float as the literal 0.4f, or the bits differ.
    q.nsFactor = 0.4f;
    q.ewFactor = 1.7f;
    q.uInit = -1.25f;
    q.uFinal = 1.5f;
    q.vInit = -2.5f;
    q.vFinal = 3.0f;
    q.uSegments = 5;
    q.vSegments = 7;
    q.sInit = 0.125f;
    q.sFinal = 0.875f;
    q.tInit = 0.25f;
    q.tFinal = 0.625f;
    const std::vector<std::pair<const char*, const char*>> quadricOptions = {
        {"ns-exponent", "0.4"},  {"ew-exponent", "1.7"},    {"u-range", "-1.25,1.5"},
        {"v-range", "-2.5,3"},   {"u-segments", "5"},       {"v-segments", "7"},
        {"s-range", "0.125,0.875"}, {"t-range", "0.25,0.625"}, {"textured", "no"}};
    std::vector<std::pair<const char*, const char*>> ellipsoidOptions = quadricOptions;
    // The record's z is the catalog's y: radius X,Y,Z is the scales x, z, y.
    ellipsoidOptions.push_back({"radius", "1.25,0.5,0.75"});
    // Outer radius 1.25, tube 0.5: inner radius 1.25 / 0.5 - 1 = 1.5, scale 1 / 0.5 - 1.5 = 0.5.
    std::vector<std::pair<const char*, const char*>> toroidOptions = quadricOptions;
    toroidOptions.push_back({"outer-radius", "1.25"});
    toroidOptions.push_back({"tube-radius", "0.5"});
    SuperQuadric t = q;
    // The toroid's options give two radii and no size for each axis, so its three scales come out
    // equal and q's 1.25, 0.75 and 0.5 must go. The inner radius of 1.5 stays, being just what the
    // radii give: 1.25 / 0.5 - 1.
    t.xScale = t.yScale = t.zScale = 0.5f;
    // The options not named in a case keep the catalog's defaults, and the literals must spell
    // those out. The second cone gives no ends, bottom radius or segments, so its direct call
    // carries 0.6, -0.6, 0.2 and 100.
    const std::vector<Case> cases = {
        {"cone",
         {{"top", "0.1,0.5,0.2"}, {"bottom", "0,-0.4,0.3"}, {"top-radius", "0.3"}, {"bottom-radius", "0.05"},
          {"segments", "7"}, {"top-cap", "no"}, {"bottom-cap", "yes"}},
         [](GLSink& s) { conic(s, {0.1f, 0.5f, 0.2f}, {0.0f, -0.4f, 0.3f}, 0.3, 0.05, 7, 0, 1); }},
        {"cone", {{"top-cap", "yes"}, {"bottom-cap", "no"}, {"top-radius", "0.1"}},
         [](GLSink& s) { conic(s, {0.0f, 0.6f, 0.0f}, {0.0f, -0.6f, 0.0f}, 0.1, 0.2, 100, 1, 0); }},
        {"sphere", {{"center", "0.25,-0.5,1"}, {"radius", "0.9"}, {"density", "7"}},
         [](GLSink& s) { sphere(s, {0.25f, -0.5f, 1.0f}, 0.9, 7); }},
        {"wedge",
         {{"center", "0.5,0.25,-1"}, {"radius", "0.8"}, {"density", "6"}, {"method", "triangles"},
          {"theta", "1,2.5"}, {"phi", "-0.75,0.5"}},
         [](GLSink& s) { sphereWedge(s, {0.5f, 0.25f, -1.0f}, 0.8, 6, 1, 1.0, 2.5, -0.75, 0.5); }},
        {"band", {{"wraps", "3"}, {"segments", "12"}, {"twist", "0.8"}, {"minor-radius", "0.25"}, {"major-radius", "0.7"}},
         [](GLSink& s) { mobius(s, 3, 12, 0.8f, 0.25f, 0.7f); }},
        {"torus", {{"wraps", "6"}, {"segments", "8"}, {"minor-radius", "0.15"}, {"major-radius", "0.55"}},
         [](GLSink& s) { torus(s, 6, 8, 0.15f, 0.55f); }},
        {"supertoroid", toroidOptions, [&](GLSink& s) { sqSolidToroid(s, t, 0); }},
        {"superellipsoid", ellipsoidOptions,
         [&](GLSink& s) {
             // q is captured by reference and shared with the option tables' expectations, so the
             // change is made on a copy.
             SuperQuadric e = q;
             e.innerRadius = 2.0f;  // the ellipsoid's own, unused
             sqSolidEllipsoid(s, e, 0);
         }},
        // Outer radius 1.25, tube 0.5: inner radius 1.5, scale 0.5, so size 2 x 0.5 - 1.5 = -0.5 (the scale
        // is (size + inner radius) / 2).
        {"sq-pinched-torus",
         {{"outer-radius", "1.25"}, {"tube-radius", "0.5"}, {"u-segments", "5"}, {"v-segments", "7"}},
         [](GLSink& s) { sqSolidPinchedTorus(s, -0.5f, 1.5f, 5, 7); }},
        {"sq-round-cube", {{"width", "4"}, {"u-segments", "3"}, {"v-segments", "4"}},
         [](GLSink& s) { sqSolidRoundCube(s, 2.0f, 3, 4); }},
    };
    for (const Case& c : cases) {
        const ShapeValues values = valuesOf(c.shape, c.options);
        // The two recordings may run in either order but cannot interleave, and each one resets
        // the log and returns its own copy. That is what makes it sound to use both as arguments
        // of one call.
        expectSameStream(recorded([&](GLSink& gl) { drawShape(gl, values); }), recorded(c.direct), c.shape);
    }
}

// The catalog's named solids are the superquadric's own, each with its exponents.
TEST(ShapeCatalog, NamedSolidsDrawAsTheirOwnFunctions)
{
    // The direct calls take a size that is half the width for the solids without a ring: the
    // options below give width 3 and the calls 1.5. The ring solids take a size and an inner
    // radius, both 2 here.
    const std::vector<std::pair<const char*, std::function<void(GLSink&)>>> solids = {
        {"sq-sphere", [](GLSink& s) { sqSolidSphere(s, 1.5f, 5, 6); }},
        {"sq-cylinder", [](GLSink& s) { sqSolidCylinder(s, 1.5f, 5, 6); }},
        {"sq-star", [](GLSink& s) { sqSolidStar(s, 1.5f, 5, 6); }},
        {"sq-double-pyramid", [](GLSink& s) { sqSolidDoublePyramid(s, 1.5f, 5, 6); }},
        {"sq-pillow", [](GLSink& s) { sqSolidPillow(s, 1.5f, 5, 6); }},
        {"sq-round-cube", [](GLSink& s) { sqSolidRoundCube(s, 1.5f, 5, 6); }},
        // Outer radius 0.75, tube 0.25: inner radius 2, scale 2, so size 2 x 2 - 2.
        {"sq-torus", [](GLSink& s) { sqSolidTorus(s, 2.0f, 2.0f, 5, 6); }},
        {"sq-pineapple-slice", [](GLSink& s) { sqSolidPineappleSlice(s, 2.0f, 2.0f, 5, 6); }},
        {"sq-square-torus", [](GLSink& s) { sqSolidSquareTorus(s, 2.0f, 2.0f, 5, 6); }},
        {"sq-pinched-torus", [](GLSink& s) { sqSolidPinchedTorus(s, 2.0f, 2.0f, 5, 6); }},
    };
    // A solid added to the catalog without a row here fails at this count instead of going
    // untested.
    ASSERT_EQ(std::size(namedSolids), solids.size());
    for (const auto& [name, direct] : solids) {
        // findField gives -1 for a missing field, so having a tube-radius tells a ring from a
        // plain solid. The two kinds take different size options, and valuesOf would fail on an
        // option the shape does not have.
        const bool toroid = findField(*findShape(name), "tube-radius") >= 0;
        const ShapeValues values =
            toroid ? valuesOf(name, {{"outer-radius", "0.75"}, {"tube-radius", "0.25"}, {"u-segments", "5"},
                                     {"v-segments", "6"}})
                   : valuesOf(name, {{"width", "3"}, {"u-segments", "5"}, {"v-segments", "6"}});
        expectSameStream(recorded([&](GLSink& gl) { drawShape(gl, values); }), recorded(direct), name);
    }
}

TEST(ShapeCatalog, EachShapeSendsWhatItsGlFormSendsAndWhatItsFactsSay)
{
    // The defaults cover each shape once; the cases after them are the edges where a count formula
    // is most easily wrong: an axis of no length, a missing cap, the least counts, and a shape
    // sent without texture coordinates.
    for (const ShapeInfo& shape : shapeCatalog())
        expectSameAsGL(shape.defaults, std::string(shape.name) + " (defaults)");
    expectSameAsGL(valuesOf("cone", {{"top", "1,1,1"}, {"bottom", "1,1,1"}}), "cone without an axis");
    expectSameAsGL(valuesOf("cone", {{"top-radius", "0.3"}, {"top-cap", "no"}, {"segments", "9"}}), "open cone");
    // 4 is the least density the field allows, so this is the fewest rings and slices a sphere can
    // be drawn with.
    expectSameAsGL(valuesOf("sphere", {{"density", "4"}, {"radius", "0.5"}}), "coarsest sphere");
    expectSameAsGL(valuesOf("band", {{"wraps", "3"}, {"segments", "3"}}), "least band");
    expectSameAsGL(valuesOf("superellipsoid", {{"textured", "no"}, {"u-segments", "1"}}), "one row");
}

// Closed or open and the winding, as primitives.h and superquadric.h state them.
TEST(ShapeCatalog, FactsSayWhetherTheSurfaceIsClosedAndHowItWinds)
{
    struct Case {
        const char* shape;
        std::vector<std::pair<const char*, const char*>> options;
        bool closed;
        Winding winding;
    };
    // Some pairs of rows differ in one thing. The wedge's theta of 4,2 runs backwards and turns
    // the winding round. A full turn of theta closes it, but starting phi at -1.5 instead of the
    // pole leaves a hole. A cone of two zero radii has no faces, so it is not closed either.
    const std::vector<Case> cases = {
        {"sphere", {}, true, Winding::TwoCovers},
        {"cone", {}, true, Winding::CounterClockwise},
        {"cone", {{"top-radius", "0.1"}, {"top-cap", "no"}}, false, Winding::CounterClockwise},
        {"cone", {{"top-radius", "0"}, {"bottom-radius", "0"}}, false, Winding::CounterClockwise},
        {"wedge", {}, false, Winding::CounterClockwise},
        {"wedge", {{"theta", "4,2"}}, false, Winding::Clockwise},
        {"wedge", {{"theta", "0,6.2831853"}}, true, Winding::CounterClockwise},
        {"wedge", {{"theta", "0,6.2831853"}, {"phi", "-1.5,1.570796325"}}, false, Winding::CounterClockwise},
        {"torus", {}, true, Winding::CounterClockwise},
        {"band", {}, true, Winding::CounterClockwise},
        {"torus", {{"minor-radius", "0"}}, false, Winding::CounterClockwise},
        {"superellipsoid", {}, true, Winding::Clockwise},
        {"superellipsoid", {{"u-range", "0,1.5707964"}}, false, Winding::Clockwise},
        {"superellipsoid", {{"v-range", "3.1415927,-3.1415927"}}, true, Winding::CounterClockwise},
        {"supertoroid", {}, true, Winding::Clockwise},
        {"supertoroid", {{"u-range", "-1.5707964,1.5707964"}}, false, Winding::Clockwise},
        {"sq-star", {}, true, Winding::Clockwise},
        {"sq-square-torus", {}, true, Winding::Clockwise},
    };
    for (const Case& c : cases) {
        const ShapeFacts f = shapeFacts(valuesOf(c.shape, c.options));
        std::string what = c.shape;
        // Adds the options to the failure label, because several cases share a shape's name and
        // would look alike without them.
        for (const auto& [o, v] : c.options)
            what += std::string(" --") + o + " " + v;
        EXPECT_EQ(f.closed, c.closed) << what;
        EXPECT_EQ(int(f.winding), int(c.winding)) << what;
    }
}

// The largest count of each shape stays within the vertex limit with the other
// counts at their least, and one more would not.
TEST(ShapeCatalog, CountRangesStopAtTheVertexLimit)
{
    for (const ShapeInfo& shape : shapeCatalog())
        for (std::size_t f = 0; f < shape.fields.size(); f++) {
            const Field& field = shape.fields[f];
            if (field.kind != FieldKind::Count)
                continue;
            // The counts multiply into the vertex total, so one count's largest value depends on
            // the others. All are put at their least first and then the tested one at its maximum;
            // if the others kept their defaults, a maximum would look too large.
            ShapeValues least = shape.defaults;
            for (std::size_t g = 0; g < shape.fields.size(); g++)
                if (shape.fields[g].kind == FieldKind::Count)
                    setFieldValue(shape, least, g, 0, shape.fields[g].min);
            setFieldValue(shape, least, f, 0, field.max);
            EXPECT_LE(shapeFacts(least).vertices, maxVertices) << shape.name << " --" << field.name;
            // setFieldValue is used here to store a value one past the field's range, which
            // parseField would refuse. The facts are worked out without building anything, so the
            // totals beyond the limit cost no memory.
            setFieldValue(shape, least, f, 0, field.max + 1);
            // A count with a range of its own (a knot's turns) stops there, short of the limit.
            const bool ownRange = field.max < double(INT_MAX) && shapeFacts(least).vertices <= maxVertices;
            // A count that can go one further and still fit is not bounded by vertices, so it must
            // have a small range of its own, at most 64. Each other count has to pass the limit
            // with that one step more.
            if (ownRange)
                EXPECT_LE(field.max, 64.0) << shape.name << " --" << field.name;
            else
                EXPECT_GT(shapeFacts(least).vertices, maxVertices) << shape.name << " --" << field.name;
        }
    // A sphere has about 2 x density x density vertices: 4999 gives about 49.98 million, and 5000
    // goes over the limit of 50000000.
    EXPECT_EQ(findShape("sphere")->fields[size_t(findField(*findShape("sphere"), "density"))].max, 4999);
    // Facts of counts no int overflows.
    const ShapeInfo& e = *findShape("superellipsoid");
    // Both counts are INT_MAX, far beyond their ranges, so a product taken in int anywhere in the
    // facts would overflow. The true result, 4 x (2^31 - 1)^2 = 2^64 - 2^34 + 4, still fits in 64
    // unsigned bits.
    ShapeValues huge = e.defaults;
    setFieldValue(e, huge, std::size_t(findField(e, "u-segments")), 0, INT_MAX);
    setFieldValue(e, huge, std::size_t(findField(e, "v-segments")), 0, INT_MAX);
    EXPECT_EQ(shapeFacts(huge).vertices, 4 * std::uint64_t(INT_MAX) * std::uint64_t(INT_MAX));
}

// Every size a shape's help promises is the size of its solid: the bounding box
// each size option gives, and a ring's hole. With enough segments the mesh
// reaches the box to within 0.1%, and never passes it.
TEST(ShapeCatalog, SizesBoundTheSolidAsTheirHelpSays)
{
    struct Case {
        const char* shape;
        std::vector<std::pair<const char*, const char*>> options;
        float min[3], max[3];
        int axis = -1;     // a ring's axis: the hole is round it
        float hole = 0.0f; // the hole's radius
    };
    const std::vector<std::pair<const char*, const char*>> fine = {{"u-segments", "64"}, {"v-segments", "64"}};
    // Adds the 64 by 64 segment counts to a case's own options. Coarser meshes could miss the box
    // by more than the 0.1% allowed, as their vertices need not fall on its extremes.
    const auto with = [&](std::vector<std::pair<const char*, const char*>> o) {
        o.insert(o.end(), fine.begin(), fine.end());
        return o;
    };
    // The placed torus, traced: radii 20 and 5 give a box of 50 x 10 x 50. Scaling y by 2 makes it
    // 50 x 20 x 50, the quarter turn 50 x 50 x 20, and the fit to 100 doubles it to 100 x 100 x
    // 40. Moving by 10 puts z at -10 to 30, and the hole of 15 becomes 30 round z.
    std::vector<Case> cases = {
        {"cone", {{"top", "0,2,0"}, {"bottom", "0,-1,0"}, {"top-radius", "0.5"}, {"bottom-radius", "1.5"},
                  {"segments", "64"}}, {-1.5f, -1, -1.5f}, {1.5f, 2, 1.5f}},
        {"sphere", {{"center", "1,0,0"}, {"radius", "2"}, {"density", "64"}}, {-1, -2, -2}, {3, 2, 2}},
        // Placed: scaled, turned a quarter about x (y to z), fitted to 100, moved.
        {"torus", {{"minor-radius", "5"}, {"major-radius", "20"}, {"wraps", "64"}, {"segments", "64"},
                   {"scale", "1,2,1"}, {"rotate", "90,0,0"}, {"fit", "100"}, {"translate", "0,0,10"}},
         {-50, -50, -10}, {50, 50, 30}, 2, 30},
        {"wedge", {{"radius", "2"}, {"density", "64"}, {"theta", "0,6.2831853"}, {"phi", "-1.570796325,1.570796325"}},
         {-2, -2, -2}, {2, 2, 2}},
        {"torus", {{"minor-radius", "5"}, {"major-radius", "20"}, {"wraps", "64"}, {"segments", "64"}},
         {-25, -5, -25}, {25, 5, 25}, 1, 15},
        {"band", {{"minor-radius", "0.25"}, {"major-radius", "1"}, {"wraps", "16"}, {"segments", "64"}},
         {-1.25f, -0.25f, -1.25f}, {1.25f, 0.25f, 1.25f}},
        {"superellipsoid", with({{"radius", "2,1,3"}}), {-2, -1, -3}, {2, 1, 3}},
        {"supertoroid", with({{"outer-radius", "20"}, {"tube-radius", "5"}}), {-20, -5, -20}, {20, 5, 20}, 1, 10},
        {"supertoroid", with({{"outer-radius", "2"}, {"tube-radius", "0.25"}, {"ns-exponent", "0.3"}}),
         {-2, -0.25f, -2}, {2, 0.25f, 2}, 1, 1.5f},
    };
    // Every named solid by its own size options.
    for (const NamedSolid& solid : namedSolids) {
        // The hole of a ring round in plan (sq-torus); the others' plans send no vertex on the x axis.
        if (solid.toroid)
            cases.push_back({solid.name, with({{"outer-radius", "20"}, {"tube-radius", "4"}}), {-20, -4, -20},
                             {20, 4, 20}, solid.name == std::string("sq-torus") ? 1 : -1, 12});
        else
            cases.push_back({solid.name, with({{"width", "40"}}), {-20, -20, -20}, {20, 20, 20}});
    }
    for (const Case& c : cases) {
        const ShapeValues values = valuesOf(c.shape, c.options);
        const Mesh solid = shapeSolid(values);
        const MeshReport r = meshReport(solid);
        std::string what = c.shape;
        for (const auto& [name, value] : c.options)
            what += std::string(" --") + name + " " + value;
        // The box of a mesh without faces would say nothing about the shape, so an empty solid
        // stops the test here.
        ASSERT_GT(solid.triangleCount(), 0u) << what;
        for (int a = 0; a < 3; a++) {
            // Two tolerances, one for each side of the box. With an extent of 40, the slack is
            // 0.04 and the rounding 0.00004: a minimum of -20 may come out between -20.00004 and
            // -19.96, so falling a little short is accepted but sticking out is not.
            const float extent = c.max[a] - c.min[a], slack = extent * 1e-3f, rounding = extent * 1e-6f;
            EXPECT_GE(r.min[a], c.min[a] - rounding) << what << " axis " << a;
            EXPECT_LE(r.max[a], c.max[a] + rounding) << what << " axis " << a;
            EXPECT_LE(r.min[a], c.min[a] + slack) << what << " axis " << a;
            EXPECT_GE(r.max[a], c.max[a] - slack) << what << " axis " << a;
        }
        if (c.axis < 0)
            continue;
        // The nearest a position comes to the ring's axis is the hole's radius.
        float nearest = INFINITY;
        for (std::size_t k = 0; k + 2 < solid.positions.size(); k += 3) {
            float d2 = 0.0f;
            // Leaves out the coordinate along the ring's axis; the other two give the squared
            // distance from it.
            for (int a = 0; a < 3; a++)
                if (a != c.axis)
                    d2 += solid.positions[k + std::size_t(a)] * solid.positions[k + std::size_t(a)];
            nearest = std::min(nearest, std::sqrt(d2));
        }
        // A ring's hole is its outer radius less twice the tube's: 20 - 2 x 4 = 12 for the named
        // ring, 2 - 2 x 0.25 = 1.5 for the thin supertoroid. The tolerance grows with the hole,
        // 0.024 for a hole of 12.
        EXPECT_NEAR(nearest, c.hole, c.hole * 2e-3f) << what << ": the hole";
    }
}

TEST(ShapeCatalog, ShapeMeshIsTheBuiltMeshOfTheShapePlaced)
{
    const ShapeValues plain = findShape("wedge")->defaults;
    MeshBuilder b;
    draw(b, std::get<WedgeShape>(plain.record));
    // The builder is moved from and must not be used again. Everything below compares with
    // `expected`.
    const Mesh expected = buildMesh(std::move(b));
    const Mesh mesh = shapeMesh(plain);
    EXPECT_EQ(mesh.positions, expected.positions);
    EXPECT_EQ(mesh.normals, expected.normals);
    EXPECT_EQ(mesh.triangles, expected.triangles);
    // Building the mesh neither merges nor drops a vertex: there are as many as the facts predict
    // for the sent stream.
    EXPECT_EQ(mesh.vertexCount(), shapeFacts(plain).vertices);

    // Scaled, then moved; normals turned to stay square to the scaled surface, their length kept.
    const Mesh placed = shapeMesh(valuesOf("wedge", {{"scale", "2,1,0.5"}, {"translate", "1,-2,3"}}));
    ASSERT_EQ(placed.positions.size(), expected.positions.size());
    const float s[3] = {2.0f, 1.0f, 0.5f}, t[3] = {1.0f, -2.0f, 3.0f};
    // Positions are x, y, z in a row, so k % 3 is the axis. Exact equality can be asked because
    // scaling by 2, 1 and 0.5 does not round; the one rounding is in the addition, done here in
    // the same order: scale first, then move.
    for (std::size_t k = 0; k < placed.positions.size(); k++)
        ASSERT_EQ(placed.positions[k], expected.positions[k] * s[k % 3] + t[k % 3]) << k;
    for (std::size_t v = 0; v < placed.normals.size(); v += 3) {
        const float* n = &placed.normals[v];
        const float* m = &expected.normals[v];
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], m[0] * m[0] + m[1] * m[1] + m[2] * m[2], 1e-5);
        // n is parallel to m / s.
        const float q[3] = {m[0] / s[0], m[1] / s[1], m[2] / s[2]};
        EXPECT_NEAR(n[1] * q[2] - n[2] * q[1], 0.0f, 1e-5);
        EXPECT_NEAR(n[0] * q[1] - n[1] * q[0], 0.0f, 1e-5);
    }
    // One number scales all three axes; the superellipsoid's radius takes one number too.
    EXPECT_EQ(shapeMesh(valuesOf("torus", {{"scale", "2"}})).positions,
              shapeMesh(valuesOf("torus", {{"scale", "2,2,2"}})).positions);
    // By the catalog's mapping the record's zScale is the radius in y, so finding 3 there shows
    // that the single number went beyond the first component.
    EXPECT_EQ(std::get<SuperellipsoidShape>(valuesOf("superellipsoid", {{"radius", "3"}}).record).sq.zScale, 3.0f);
}

// Numbers as people write them: a float field shows the decimal that reads back
// as its float, not the float's double digits.
TEST(ShapeCatalog, ValuesReadAsTheyAreWritten)
{
    EXPECT_EQ(formatValue(1.570796325), "1.570796325");
    EXPECT_EQ(formatValue(100), "100");
    EXPECT_EQ(formatValue(-0.6), "-0.6");
    EXPECT_EQ(formatValue(-0.0), "0");
    EXPECT_EQ(formatValue(1e8), "100000000");
    // double(0.6f) is about 0.600000024, and without the second argument those digits would be
    // shown. With it the shortest decimal that reads back as the same float is chosen.
    EXPECT_EQ(formatValue(double(0.6f), true), "0.6");
    EXPECT_EQ(formatValue(double(1.5707964f), true), "1.5707964");
    const ShapeInfo& cone = *findShape("cone");
    EXPECT_EQ(defaultText(cone.fields[std::size_t(findField(cone, "top"))]), "0,0.6,0");
    EXPECT_EQ(defaultText(cone.fields[std::size_t(findField(cone, "top-cap"))]), "yes");
    EXPECT_EQ(rangeText(findShape("sphere")->fields[2]), "a whole number from 4 to 4,999");
}

TEST(ShapeCatalog, FieldTextIsParsedWholeOrNotAtAll)
{
    const ShapeInfo& wedge = *findShape("wedge");
    const std::size_t theta = std::size_t(findField(wedge, "theta")), radius = std::size_t(findField(wedge, "radius"));
    // One ShapeValues is used for the whole test, so a refused text that had written anything
    // would show in the check after it.
    ShapeValues v = wedge.defaults;
    EXPECT_EQ(parseField(wedge, v, theta, "1,x"), "must be a number, not 'x'");
    // In "1,x" the first number is good and the second is not. Theta must still start at its
    // default of 2: both are parsed before either is stored.
    EXPECT_EQ(fieldValue(wedge, v, theta, 0), 2.0) << "nothing changed";
    EXPECT_EQ(parseField(wedge, v, theta, "1"), "takes 2 numbers A,B, not '1'");
    // 1e-400 is below the smallest double and would read as 0, which is why it is refused and not
    // quietly changed. The radius cannot be 0; theta can, so its message below offers 0 as a way
    // out.
    EXPECT_EQ(parseField(wedge, v, radius, "1e-400"), "must be 0.001 to 100, not 1e-400 (too close to 0 to hold)");
    EXPECT_EQ(parseField(wedge, v, theta, "1e-400,2"),
              "must be -12.5663706 to 12.5663706, not 1e-400 (too close to 0 to hold; give 0 or a larger number)");
    // A single leading plus is accepted, as the "+1" below shows, but a second sign after it is
    // not.
    EXPECT_EQ(parseField(wedge, v, radius, "+-1"), "must be a number, not '+-1'");
    EXPECT_EQ(parseField(wedge, v, radius, "++1"), "must be a number, not '++1'");
    EXPECT_EQ(parseField(wedge, v, radius, "+1"), "");
    EXPECT_EQ(parseField(wedge, v, radius, "1e400"), "must be 0.001 to 100, not 1e400");
    EXPECT_EQ(parseField(wedge, v, radius, "nan"), "must be a finite number, not nan");
    // Control characters in a refused text are written out as escapes, so the message stays on one
    // line and an escape sequence is shown instead of being carried out by the terminal.
    EXPECT_EQ(parseField(wedge, v, radius, "a\nb"), "must be a number, not 'a\\nb'");
    EXPECT_EQ(parseField(wedge, v, radius, "a\x1b[2J"), "must be a number, not 'a\\x1b[2J'");
}

} // namespace

#include "command_line.h"

using namespace prim;

namespace {

TEST(PrimgenCommandLine, GivenValuesLandInCatalogOrderAndTheRestKeepTheirDefaults)
{
    // Covers both spellings, "--name=value" and "--name value". The centre's value begins with a
    // minus and must be read as a value, not as an option. The upper-case extension still selects
    // GLB.
    const ParsedCommand p = parseCommandLine(
        {"wedge", "--theta=-1,+2.5", "--center", "-1,2,-3.5", "--method", "triangles", "-o", "a/b.GLB"});
    ASSERT_EQ(p.error, "");
    const Command& c = p.command;
    EXPECT_EQ(c.request, Request::Shape);
    EXPECT_EQ(c.shape, findShape("wedge"));
    const WedgeShape& w = std::get<WedgeShape>(c.values.record);
    EXPECT_EQ(w.center.x, -1.0f);
    EXPECT_EQ(w.center.y, 2.0f);
    EXPECT_EQ(w.center.z, -3.5f);
    EXPECT_EQ(w.method, WedgeMethod::Triangles);
    EXPECT_EQ(w.theta1, -1.0);
    EXPECT_EQ(w.theta2, 2.5);
    // Radius, density and phi were not given, so these are the wedge's defaults, untouched by the
    // options around them.
    EXPECT_EQ(w.radius, 1.0);
    EXPECT_EQ(w.density, 50);
    EXPECT_EQ(w.phi2, 1.570796325);
    EXPECT_EQ(c.output, "a/b.GLB");
    EXPECT_EQ(c.format, MeshFormat::Glb);

    // "-" has no extension to choose a format from, and the format comes out as OBJ.
    const ParsedCommand s = parseCommandLine({"scene", "ringview", "-o", "-"});
    ASSERT_EQ(s.error, "");
    EXPECT_EQ(s.command.scene, findScene("ringview"));
    EXPECT_EQ(s.command.output, "-");
    EXPECT_EQ(s.command.format, MeshFormat::Obj);

    // Just under the vertex limit, and just over it.
    EXPECT_EQ(parseCommandLine({"torus", "--wraps", "5000", "--segments", "4999", "-o", "t.stl"}).error, "");
    // Either count alone is within its own range; their product is what fails: 2 x 5000 x 4999 + 2
    // = 49990002 passes and 2 x 5000 x 5000 + 2 = 50000002 does not. So the parser needs this
    // check after all options are read, besides the one for each field.
    EXPECT_EQ(parseCommandLine({"torus", "--wraps", "5000", "--segments", "5000", "-o", "t.stl"}).error,
              "torus: these values make 50000002 vertices, more than the limit of 50000000 (lower --wraps or --segments)");
}

} // namespace

namespace {

// A scene request has no shape: the no-faces line names the viewer instead.
TEST(PrimgenCommandLine, NoFacesIsSaidForAShapeAndForAScene)
{
    const ParsedCommand scene = parseCommandLine({"scene", "globeview", "-o", "g.ply"});
    ASSERT_EQ(scene.error, "");
    // An empty Scene stands in for one that was built without faces, so the scene's wording can be
    // checked without a viewer that draws nothing.
    EXPECT_EQ(noFacesError(scene.command, Scene{}), "scene globeview: these values make no faces; nothing written");
    const ParsedCommand shape = parseCommandLine({"cone", "--top-radius", "0", "--bottom-radius", "0", "-o", "c.ply"});
    ASSERT_EQ(shape.error, "");
    // Parsing accepts a cone of two zero radii, as each radius is in range. That it has no faces
    // shows when the scene is built, which is why this is a separate step after parsing.
    const Scene none = shapeScene(*shape.command.shape, shape.command.values);
    EXPECT_EQ(noFacesError(shape.command, none), "cone: these values make no faces; nothing written");
    EXPECT_EQ(noFacesError(scene.command, findScene("globeview")->build()), "");
}

TEST(PrimgenCommandLine, ListTakesHelp)
{
    EXPECT_EQ(parseCommandLine({"list", "--help"}).command.request, Request::ListHelp);
    EXPECT_EQ(parseCommandLine({"list", "-h"}).error, "");
    // An argument after "list" other than the two help forms is an error, not ignored.
    EXPECT_NE(parseCommandLine({"list", "x"}).error, "");
}

} // namespace
