// The shape catalog: its table is sound, each shape's prediction is the number
// of vertices it sends, and its mesh form sends the very floats of its GL form.
#include "shape_catalog.h"
#include "superquadric_scene.h"

#include "glrecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using glrec::bits;

std::size_t sentVertices(const std::vector<glrec::Batch>& batches)
{
    std::size_t n = 0;
    for (const glrec::Batch& b : batches)
        n += b.vertices.size();
    return n;
}

// The shape drawn both ways: the same batches, the same float bits.
void expectSameAsGL(const ShapeInfo& shape, const std::vector<double>& values, const std::string& what)
{
    glrec::reset();
    GLSink gl;
    shape.drawGL(gl, values.data());
    const std::vector<glrec::Batch> sent = glrec::batches();
    MeshBuilder kept;
    shape.drawMesh(kept, values.data());

    EXPECT_EQ(shape.predictVertices(values.data()), sentVertices(sent)) << what;
    ASSERT_EQ(kept.batches.size(), sent.size()) << what;
    for (std::size_t b = 0; b < sent.size(); b++) {
        ASSERT_EQ(kept.batches[b].mode, sent[b].mode) << what;
        ASSERT_EQ(kept.batches[b].count, sent[b].vertices.size()) << what;
        for (std::size_t v = 0; v < sent[b].vertices.size(); v++) {
            const glrec::Vertex& g = sent[b].vertices[v];
            const std::size_t k = kept.batches[b].first + v;
            for (int c = 0; c < 3; c++) {
                ASSERT_EQ(bits(kept.positions[3 * k + c]), bits(g.pos[c])) << what << " vertex " << k;
                if (g.hasNormal) {
                    ASSERT_EQ(bits(kept.normals[3 * k + c]), bits(g.normal[c])) << what << " vertex " << k;
                }
            }
            for (int c = 0; g.hasTex && c < 2; c++)
                ASSERT_EQ(bits(kept.texCoords[2 * k + c]), bits(g.tex[c])) << what << " vertex " << k;
        }
    }
}

TEST(ShapeCatalog, EveryParameterIsDescribedAndItsDefaultsAreInRange)
{
    ASSERT_EQ(shapeCatalog().size(), 17u);
    for (const ShapeInfo& shape : shapeCatalog()) {
        EXPECT_EQ(findShape(shape.name), &shape);
        EXPECT_GT(std::strlen(shape.summary), 0u) << shape.name;
        for (const ShapeParam& p : shape.params) {
            const std::string what = std::string(shape.name) + " --" + p.name;
            EXPECT_EQ(findParam(shape, p.name), &p - shape.params.data()) << what;
            EXPECT_GT(std::strlen(p.help), 0u) << what;
            EXPECT_TRUE(p.components >= 1 && p.components <= 3) << what;
            EXPECT_LT(p.min, p.max) << what;
            EXPECT_GT(p.step, 0.0) << what;
            EXPECT_EQ(p.kind == ParamKind::Choice, !p.choices.empty()) << what;
            if (p.kind == ParamKind::Choice) {
                EXPECT_EQ(p.max, double(p.choices.size() - 1)) << what;
            }
            for (int c = 0; c < p.components; c++) {
                EXPECT_GE(p.defaults[c], p.min) << what;
                EXPECT_LE(p.defaults[c], p.max) << what;
            }
        }
        EXPECT_EQ(defaultValues(shape).size(), valueCount(shape)) << shape.name;
    }
    EXPECT_EQ(findShape("cube"), nullptr);
}

TEST(ShapeCatalog, DefaultsAreTheViewersValues)
{
    // The superquadric program's start-up record, field by field.
    const ShapeInfo& e = *findShape("superellipsoid");
    const std::vector<double> v = defaultValues(e);
    const SuperQuadric sq = startupShape();
    const float expected[] = {sq.xScale, sq.yScale, sq.zScale, sq.nsFactor, sq.ewFactor,
                              sq.uInit,  sq.uFinal, sq.vInit,  sq.vFinal,   float(sq.uSegments),
                              float(sq.vSegments),  sq.sInit,  sq.sFinal,   sq.tInit,
                              sq.tFinal};
    for (std::size_t k = 0; k < std::size(expected); k++)
        EXPECT_EQ(bits(float(v[k])), bits(expected[k])) << "value " << k;
    EXPECT_EQ(v.back(), 1.0);  // textured, as the program draws it
    EXPECT_EQ(float(defaultValues(*findShape("supertoroid"))[3]), sq.innerRadius);

    EXPECT_EQ(defaultValues(*findShape("sphere")), (std::vector<double>{0, 0, 0, 1.0, 100}));
    EXPECT_EQ(shapeCatalog()[findShape("torus") - shapeCatalog().data()].predictVertices(
                  defaultValues(*findShape("torus")).data()),
              2u * 50 * 50 + 2);
}

TEST(ShapeCatalog, EachShapeSendsWhatItsGlFormSendsAndWhatItPredicts)
{
    for (const ShapeInfo& shape : shapeCatalog())
        expectSameAsGL(shape, defaultValues(shape), std::string(shape.name) + " (defaults)");

    struct Case {
        const char* shape;
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {"cone", {0, 0.5, 0, 0, -0.5, 0, 0.3, 0.05, 7, 0, 1}},
        {"cone", {0.3, 1, 0.2, 0.25, -0.5, 1, 0.3, 0.0, 9, 1, 1}},
        {"cone", {1, 1, 1, 1, 1, 1, 0.3, 0.3, 9, 1, 1}},  // no axis: empty batches
        {"sphere", {0.25, -0.5, 1, 0.9, 7}},
        {"wedge", {0, 0, 0, 0.8, 6, 1, 0.0, 2.0, -0.78, 0.78}},
        {"band", {3, 12, 0.8, 0.2, 0.8}},
        {"torus", {6, 8, 0.55, 0.2}},
        {"supertoroid", {1, 2, 0.5, 0.5, 0.2, 3, -3, 3, -1, 1, 5, 7, 0, 2, 0, 1, 0}},
        {"sq-pinched-torus", {1.5, 0.5, 5, 7}},
        {"sq-round-cube", {2, 3, 4}},
    };
    for (const Case& c : cases) {
        const ShapeInfo& shape = *findShape(c.shape);
        ASSERT_EQ(c.values.size(), valueCount(shape)) << c.shape;
        expectSameAsGL(shape, c.values, c.shape);
    }
}

TEST(ShapeCatalog, PredictionsOfHugeCountsDoNotOverflow)
{
    const ShapeInfo& s = *findShape("sphere");
    std::vector<double> v = defaultValues(s);
    v[4] = s.params[2].max;
    EXPECT_EQ(s.predictVertices(v.data()), 2 * (std::uint64_t(v[4]) + 1) * (std::uint64_t(v[4]) + 1));
    const ShapeInfo& q = *findShape("superellipsoid");
    std::vector<double> w = defaultValues(q);
    w[9] = w[10] = q.params[5].max;
    EXPECT_GT(q.predictVertices(w.data()), maxVertices);
}

TEST(ShapeCatalog, ShapeMeshIsTheBuiltMeshOfTheShape)
{
    const ShapeInfo& shape = *findShape("wedge");
    const std::vector<double> v = defaultValues(shape);
    const Mesh mesh = shapeMesh(shape, v);
    MeshBuilder b;
    shape.drawMesh(b, v.data());
    const Mesh expected = buildMesh(std::move(b));
    EXPECT_EQ(mesh.positions, expected.positions);
    EXPECT_EQ(mesh.normals, expected.normals);
    EXPECT_EQ(mesh.triangles, expected.triangles);
    EXPECT_EQ(mesh.vertexCount(), shape.predictVertices(v.data()));
}

TEST(ShapeCatalog, ValuesAreFormattedToReadBackTheSame)
{
    EXPECT_EQ(formatValue(1.570796325), "1.570796325");
    EXPECT_EQ(formatValue(100), "100");
    EXPECT_EQ(formatValue(-0.6), "-0.6");
    EXPECT_EQ(formatValue(1e8), "100000000");
    EXPECT_EQ(formatValue(1e300), "1e+300");
}

} // namespace

#include "command_line.h"

using namespace prim;

namespace {

TEST(PrimgenCommandLine, GivenValuesLandInCatalogOrderAndTheRestKeepTheirDefaults)
{
    const ParsedCommand p = parseCommandLine(
        {"wedge", "--theta=-1,+2.5", "--center", "-1,2,-3.5", "--method", "triangles", "-o", "a/b.GLB"});
    ASSERT_EQ(p.error, "");
    const Command& c = p.command;
    EXPECT_EQ(c.request, Request::Shape);
    EXPECT_EQ(c.shape, findShape("wedge"));
    EXPECT_EQ(c.values, (std::vector<double>{-1, 2, -3.5, 1.0, 50, 1, -1, 2.5, -1.570796325, 1.570796325}));
    EXPECT_EQ(c.output, "a/b.GLB");
    EXPECT_EQ(c.format, MeshFormat::Glb);

    const ParsedCommand s = parseCommandLine({"scene", "ringview", "-o", "-"});
    ASSERT_EQ(s.error, "");
    EXPECT_EQ(s.command.scene, findScene("ringview"));
    EXPECT_EQ(s.command.output, "-");
    EXPECT_EQ(s.command.format, MeshFormat::Obj);

    // Just under the vertex limit, and just over it.
    EXPECT_EQ(parseCommandLine({"torus", "--wraps", "5000", "--segments", "4999", "-o", "t.stl"}).error, "");
    EXPECT_EQ(parseCommandLine({"torus", "--wraps", "5000", "--segments", "5000", "-o", "t.stl"}).error,
              "torus: these values make 50000002 vertices, more than the limit of 50000000 (lower --wraps or --segments)");
}

} // namespace
