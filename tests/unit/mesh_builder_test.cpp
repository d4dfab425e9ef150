// The mesh builder against the GL path: the same batches and floats, and the
// triangles GL's winding makes of each batch kind.
#include "mesh_builder.h"
#include "primitives.h"
#include "superquadric.h"

#include "glrecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace prim;

namespace {

using glrec::bits;

// One shape held as two type-erased calls, because a generic lambda cannot itself be stored in a
// std::function that accepts either sink. The name only labels failures.
struct ShapeCall {
    std::string name;
    std::function<void(GLSink&)> gl;
    std::function<void(MeshBuilder&)> mesh;
};

// The same call through both sinks.
template <class Draw>
ShapeCall both(std::string name, Draw draw)
{
    // Each wrapper copies draw and instantiates it for its own sink type, so the arguments are
    // written once and cannot drift apart between the two paths.
    return {name, [=](GLSink& s) { draw(s); }, [=](MeshBuilder& s) { draw(s); }};
}

// Small shapes for the vertex-by-vertex comparison. They cover both wedge methods, capped and
// half-open cones, and textured as well as plain streams where the tessellators send them.
std::vector<ShapeCall> shapeCalls()
{
    // Three different coordinates, one of them negative, so a swapped axis or a lost sign in the
    // centre shows up in the floats.
    const CVector3 o = {0.25f, -0.5f, 1.0f};
    return {
        both("cone with caps", [=](auto& s) { conic(s, CVector3{0, 0.6f, 0}, CVector3{0, -0.6f, 0}, 0.0, 0.2, 12, 1, 1); }),
        both("tilted frustum", [=](auto& s) { conic(s, CVector3{0.3f, 1, 0.2f}, o, 0.3, 0.05, 7, 0, 1); }),
        both("sphere", [=](auto& s) { sphere(s, o, 0.9, 10); }),
        both("sphere as a point", [=](auto& s) { sphere(s, o, 0.9, 3); }),
        both("wedge of quads", [=](auto& s) { sphereWedge(s, o, 1.0, 9, 0, 2.0, 4.0, -1.5707963, 1.5707963); }),
        both("wedge of triangles", [=](auto& s) { sphereWedge(s, o, 0.8, 6, 1, 0.0, 2.0, -0.78, 0.78); }),
        both("band", [](auto& s) { mobius(s, 5, 12, 0.9f, 0.2f, 0.8f); }),
        both("torus", [](auto& s) { torus(s, 6, 8, 0.2f, 0.5f); }),
        both("round cube", [](auto& s) { sqSolidRoundCube(s, 1.0f, 6, 5); }),
        both("pinched torus", [](auto& s) { sqSolidPinchedTorus(s, 1.0f, 0.5f, 5, 7); }),
    };
}

TEST(MeshBuilder, KeepsEveryBatchAndTheExactFloatsTheGlPathSends)
{
    for (const ShapeCall& shape : shapeCalls()) {
        // The recorder is shared state: without the reset, the batches of the previous shape would
        // still be in the stream and the counts would not match.
        glrec::reset();
        GLSink gl;
        shape.gl(gl);
        const std::vector<glrec::Batch> sent = glrec::batches();
        MeshBuilder kept;
        shape.mesh(kept);

        // The counts are asserted before any indexing, since the loops below use the GL side's
        // sizes to read the builder's arrays.
        ASSERT_EQ(kept.batches.size(), sent.size()) << shape.name;
        for (size_t b = 0; b < sent.size(); b++) {
            const MeshBatch& mb = kept.batches[b];
            ASSERT_EQ(mb.mode, sent[b].mode) << shape.name << " batch " << b;
            ASSERT_EQ(mb.count, sent[b].vertices.size()) << shape.name << " batch " << b;
            for (size_t v = 0; v < mb.count; v++) {
                const glrec::Vertex& g = sent[b].vertices[v];
                // The builder keeps the vertices of its batches in flat arrays, and a batch is a
                // span of them. Vertex v of a batch with first = 10 is vertex 10 + v, with its x
                // at positions[3 * (10 + v)].
                const size_t k = mb.first + v;
                for (int c = 0; c < 3; c++) {
                    // Comparing bits is stricter than comparing floats: 0 and -0 count as
                    // different, and a NaN equals the same NaN.
                    ASSERT_EQ(bits(kept.positions[3 * k + c]), bits(g.pos[c])) << shape.name << " vertex " << k;
                    // Normals are compared only where GL was sent one; without one there is
                    // nothing on the GL side that the builder's value must match.
                    if (g.hasNormal) {
                        ASSERT_EQ(bits(kept.normals[3 * k + c]), bits(g.normal[c])) << shape.name << " vertex " << k;
                    }
                }
                // The hasTex test sits in the loop condition, so for a vertex without texture
                // coordinates the loop never runs and the builder's texCoords are not read.
                for (int c = 0; g.hasTex && c < 2; c++)
                    ASSERT_EQ(bits(kept.texCoords[2 * k + c]), bits(g.tex[c])) << shape.name << " vertex " << k;
                EXPECT_EQ(mb.texCoords, g.hasTex) << shape.name;
            }
        }
    }
}

// The mesh GL's own drawing of a recorded stream makes, worked out here on its
// own: every face batch's vertices in turn, each batch's triangles in GL's
// winding, less those with two corners at one place.
struct ReferenceMesh {
    // Parallel arrays: three floats a vertex for positions and normals, two for texCoords.
    // texCoords is empty when no vertex of the stream was textured.
    std::vector<float> positions, normals, texCoords;
    // Three vertex indices a triangle, counted across the whole mesh and not within a batch.
    std::vector<std::uint32_t> triangles;
};

// Handles quad strips, quads and triangle strips, and fails the test on other kinds. It shares no
// code with buildMesh, so a mistake in the builder's winding or index offsets cannot cancel out in
// the comparison.
ReferenceMesh referenceMesh(const std::vector<glrec::Batch>& sent)
{
    ReferenceMesh m;
    // Settled over the whole stream before a vertex is copied. If one vertex has texture
    // coordinates, a pair is stored for every kept vertex, otherwise texCoords would fall out of
    // step with positions.
    bool textured = false;
    for (const glrec::Batch& b : sent)
        for (const glrec::Vertex& v : b.vertices)
            textured = textured || v.hasTex;
    for (const glrec::Batch& b : sent) {
        // base is the number of vertices kept so far, read before this batch is added. It turns
        // the batch's own indices into mesh indices: after a kept batch of 6 vertices, corner 2 of
        // the next becomes 8.
        const std::uint32_t base = std::uint32_t(m.positions.size() / 3), n = std::uint32_t(b.vertices.size());
        // Corners are indices within the batch, three to a triangle. The loops test q + 3 < n and
        // not q < n - 3, because n is unsigned and n - 3 would wrap for a batch of fewer than
        // three vertices.
        std::vector<std::uint32_t> corners;
        if (b.mode == GL_QUAD_STRIP)
            for (std::uint32_t q = 0; q + 3 < n; q += 2)
                corners.insert(corners.end(), {q, q + 1, q + 3, q, q + 3, q + 2});
        else if (b.mode == GL_QUADS)
            for (std::uint32_t q = 0; q + 3 < n; q += 4)
                corners.insert(corners.end(), {q, q + 1, q + 2, q, q + 2, q + 3});
        else if (b.mode == GL_TRIANGLE_STRIP)
            for (std::uint32_t k = 0; k + 2 < n; k++)
                corners.insert(corners.end(), {k % 2 ? k + 1 : k, k % 2 ? k : k + 1, k + 2});
        else
            ADD_FAILURE() << "a batch kind this reference does not draw: " << b.mode;
        // A batch too short for a face adds no vertices either, so base stays the same for the
        // batch after it.
        if (corners.empty())
            continue;
        for (const glrec::Vertex& v : b.vertices) {
            m.positions.insert(m.positions.end(), v.pos, v.pos + 3);
            m.normals.insert(m.normals.end(), v.normal, v.normal + 3);
            if (textured)
                m.texCoords.insert(m.texCoords.end(), v.tex, v.tex + 2);
        }
        // Float equality, not bits: 0 and -0 are the same place here, although the array
        // comparison tells them apart.
        const auto same = [&](std::uint32_t i, std::uint32_t j) {
            const float* p = b.vertices[i].pos;
            const float* q = b.vertices[j].pos;
            return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
        };
        for (std::size_t t = 0; t < corners.size(); t += 3) {
            const std::uint32_t a = corners[t], c = corners[t + 1], d = corners[t + 2];
            // Only the triangle is dropped. Its vertices are already in the arrays and stay there,
            // so the indices of later triangles do not shift.
            if (!same(a, c) && !same(c, d) && !same(a, d))
                m.triangles.insert(m.triangles.end(), {base + a, base + c, base + d});
        }
    }
    return m;
}

// Where two float arrays first differ in their bits, or -1.
long long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // The common length is compared first. When one array is the start of the other, the answer is
    // the shorter length: 6 and 9 floats with the same first six give 6.
    for (std::size_t k = 0; k < a.size() && k < b.size(); k++)
        if (bits(a[k]) != bits(b[k]))
            return (long long)k;
    return a.size() == b.size() ? -1 : (long long)std::min(a.size(), b.size());
}

TEST(MeshBuilder, BuildsTheMeshOfTheGlStreamBitForBitAtEverySize)
{
    // Small and large counts, past the tessellators' tables of kept sines and
    // cosines (8192 entries) and the superquadrics' kept columns (4096) where a
    // call can go past them cheaply.
    const std::vector<ShapeCall> cases = {
        both("cone, 3 segments", [](auto& s) { conic(s, CVector3{0.1f, 0.6f, 0}, CVector3{0, -0.6f, 0.2f}, 0.3, 0.2, 3, 1, 1); }),
        both("cone, 9000 segments", [](auto& s) { conic(s, CVector3{0, 0.6f, 0}, CVector3{0, -0.6f, 0}, 0.1, 0.2, 9000, 1, 1); }),
        both("sphere, density 4", [](auto& s) { sphere(s, CVector3{0.5f, 0, -1}, 2.0, 4); }),
        both("sphere, density 37", [](auto& s) { sphere(s, CVector3{}, 1.0, 37); }),
        both("sphere, density 250", [](auto& s) { sphere(s, CVector3{0, 1, 0}, 0.7, 250); }),
        both("wedge of quads, density 60", [](auto& s) { sphereWedge(s, CVector3{}, 1.0, 60, 0, 0.5, 5.5, -1.5, 1.5); }),
        both("wedge of triangles, density 60", [](auto& s) { sphereWedge(s, CVector3{}, 1.0, 60, 1, 0.5, 5.5, -1.5, 1.5); }),
        both("torus 7 x 5", [](auto& s) { torus(s, 7, 5, 0.2f, 0.7f); }),
        both("torus 2 x 9000", [](auto& s) { torus(s, 2, 9000, 0.2f, 0.7f); }),
        both("torus 9000 x 2", [](auto& s) { torus(s, 9000, 2, 0.2f, 0.7f); }),
        both("band 2 x 9000", [](auto& s) { mobius(s, 2, 9000, 0.9f, 0.2f, 0.8f); }),
        both("superellipsoid 40 x 30, untextured", [](auto& s) {
            // The members are filled by position: scales, inner radius, exponents, the u and v
            // ranges, then 40 and 30 segments. Reordering SuperQuadric would change this shape
            // without a compile error wherever the types still fit.
            SuperQuadric q{1.0f, 0.8f, 1.2f, 0.0f, 0.6f, 1.4f, -sqHalfPi, sqHalfPi, -sqPi, sqPi, 40, 30, 0, 0, 1, 1, 0};
            sqSolidEllipsoid(s, q, 0);
        }),
        both("superellipsoid 2 x 5000, textured", [](auto& s) {
            // 5000 segments go past the 4096 kept columns, while 2 the other way keep the vertex
            // count small.
            SuperQuadric q{1.0f, 1.0f, 1.0f, 0.0f, 0.3f, 2.5f, -sqHalfPi, sqHalfPi, -sqPi, sqPi, 2, 5000, 0, 0, 1, 1, 0};
            sqSolidEllipsoid(s, q, 1);
        }),
        both("round cube 30 x 20", [](auto& s) { sqSolidRoundCube(s, 1.0f, 30, 20); }),
        both("star 24 x 24", [](auto& s) { sqSolidStar(s, 1.0f, 24, 24); }),
        both("pinched torus 20 x 20", [](auto& s) { sqSolidPinchedTorus(s, 1.0f, 0.5f, 20, 20); }),
    };
    for (const ShapeCall& shape : cases) {
        glrec::reset();
        GLSink gl;
        shape.gl(gl);
        const std::vector<glrec::Batch> sent = glrec::batches();
        const ReferenceMesh want = referenceMesh(sent);
        // The exact number of vertices GL was sent, so that the reserving pass can make room for
        // the whole shape before the first vertex.
        std::size_t vertices = 0;
        for (const glrec::Batch& b : sent)
            vertices += b.vertices.size();
        // Built as it comes, and into a builder with room made first.
        for (const bool reserved : {false, true}) {
            const std::string what = shape.name + (reserved ? ", reserved" : "");
            // A new builder for each pass, because buildMesh takes over the contents of the one it
            // is given.
            MeshBuilder builder;
            // Reserving may change how memory is obtained but not the result, so both passes are
            // held to the same reference.
            if (reserved)
                builder.reserve(vertices);
            shape.mesh(builder);
            const Mesh got = buildMesh(std::move(builder));
            // firstDifference names the float where the arrays part, and it sees a changed sign of
            // zero, which comparing the vectors with == would miss.
            EXPECT_EQ(firstDifference(got.positions, want.positions), -1) << what << ": positions";
            EXPECT_EQ(firstDifference(got.normals, want.normals), -1) << what << ": normals";
            EXPECT_EQ(firstDifference(got.texCoords, want.texCoords), -1) << what << ": texture coordinates";
            EXPECT_EQ(got.triangles, want.triangles) << what;
            // Two empty meshes would pass the comparisons above, so the shape must have made at
            // least one triangle.
            EXPECT_GT(got.triangleCount(), 0u) << what;
        }
    }
}

// A builder fed by hand: vertex k sits at (k, k * k, 0), so no two coincide.
MeshBuilder batchOf(GLenum mode, int count, bool tex = false)
{
    // The points lie on a parabola, so no three are in one line and no triangle has zero area:
    // vertex 3 is at (3, 9, 0).
    MeshBuilder b;
    b.begin(mode);
    for (int k = 0; k < count; k++) {
        // The normal and texture coordinate come before the vertex because, as in GL, a vertex
        // takes the values current when it is sent.
        b.normal(0.0f, 0.0f, 1.0f);
        if (tex)
            b.texCoord(float(k), 0.5f);
        b.vertex(float(k), float(k * k), 0.0f);
    }
    b.end();
    return b;
}

TEST(MeshBuilder, TurnsEachBatchKindIntoTheTrianglesGlDraws)
{
    // The expected indices are written out by hand here, which also covers fans and separate
    // triangles, kinds that referenceMesh does not draw.
    struct Case {
        const char* name;
        GLenum mode;
        int count;
        std::vector<std::uint32_t> triangles;
    };
    const Case cases[] = {
        {"quad strip", GL_QUAD_STRIP, 6, {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}},
        {"quad strip, odd vertex left over", GL_QUAD_STRIP, 5, {0, 1, 3, 0, 3, 2}},
        {"triangle strip, odd triangles turned", GL_TRIANGLE_STRIP, 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {"quads", GL_QUADS, 9, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"triangles", GL_TRIANGLES, 7, {0, 1, 2, 3, 4, 5}},
        {"triangle fan", GL_TRIANGLE_FAN, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
    };
    for (const Case& c : cases) {
        const Mesh mesh = buildMesh(batchOf(c.mode, c.count));
        EXPECT_EQ(mesh.triangles, c.triangles) << c.name;
        // Vertices left over at the end of a batch are kept although no triangle uses them: nine
        // vertices of quads give two quads, and index 8 is still counted.
        EXPECT_EQ(mesh.vertexCount(), size_t(c.count)) << c.name;
        EXPECT_TRUE(mesh.texCoords.empty()) << c.name;
        // The three counts add up to zero only if each of them is zero. A leftover vertex does not
        // make a batch degenerate as long as the batch has a face.
        EXPECT_EQ(mesh.degenerateBatches + mesh.unfacedBatches + mesh.degenerateTriangles, 0u) << c.name;
    }
}

TEST(MeshBuilder, CountsBatchesWithoutFacesAndDropsTheirVertices)
{
    MeshBuilder b;
    const auto vertex = [&](float x, float y) {
        b.normal(0, 0, 1);
        b.vertex(x, y, 0);
    };
    // A point batch can never have a face, so it counts as unfaced, whereas the short strip after
    // it is of a kind that could have had one and counts as degenerate.
    b.begin(GL_POINTS);
    vertex(9, 9);
    b.end();
    b.begin(GL_QUAD_STRIP);  // too short for a quad
    vertex(1, 1);
    vertex(2, 1);
    vertex(3, 1);
    b.end();
    // The only batch with a face. Its vertices start at index 0 in the mesh because the four
    // vertices of the two batches before it are dropped.
    b.begin(GL_TRIANGLE_STRIP);
    vertex(0, 0);
    vertex(1, 0);
    vertex(0, 1);
    vertex(0, 1);  // the second triangle has two corners at one place
    b.end();
    b.vertex(5, 5, 5);  // outside any batch, ignored as GL ignores it

    const Mesh mesh = buildMesh(std::move(b));
    EXPECT_EQ(mesh.unfacedBatches, 1u);
    EXPECT_EQ(mesh.degenerateBatches, 1u);
    EXPECT_EQ(mesh.degenerateTriangles, 1u);
    // All four strip vertices remain, including the repeated (0, 1, 0), though its triangle (2, 1,
    // 3) was dropped for having corners 2 and 3 at one place.
    EXPECT_EQ(mesh.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(mesh.triangles, (std::vector<std::uint32_t>{0, 1, 2}));
    // Reading b after the move is intended: buildMesh must hand back an empty builder, not merely
    // one in an unspecified state.
    EXPECT_TRUE(b.batches.empty() && b.positions.empty()) << "the builder is left empty";
}

TEST(MeshBuilder, KeepsTextureCoordinatesOnlyWhereABatchSentThem)
{
    MeshBuilder b = batchOf(GL_QUADS, 4, true);
    const Mesh mesh = buildMesh(std::move(b));
    // One pair a vertex, in the order sent: batchOf gives vertex k the pair (k, 0.5). That an
    // untextured batch leaves the array empty is checked with the batch kinds above.
    EXPECT_EQ(mesh.texCoords, (std::vector<float>{0, 0.5f, 1, 0.5f, 2, 0.5f, 3, 0.5f}));
}

// Doubles, so the cross products of small triangles lose less than they would in the floats of the
// mesh.
struct D3 {
    double x, y, z;
};
// k counts vertices, not floats: vertex 2 is read from elements 6, 7 and 8.
D3 at(const std::vector<float>& v, size_t k) { return {v[3 * k], v[3 * k + 1], v[3 * k + 2]}; }
D3 minus(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// +1 for each triangle wound counter-clockwise seen from where its vertex
// normals point, -1 for each wound the other way (tiny triangles skipped).
std::pair<int, int> windings(const Mesh& m)
{
    int ccw = 0, cw = 0;
    for (size_t t = 0; t < m.triangleCount(); t++) {
        const size_t a = m.triangles[3 * t], b = m.triangles[3 * t + 1], c = m.triangles[3 * t + 2];
        // (b - a) x (c - a) points towards a viewer who sees a, b, c counter-clockwise. Exchanging
        // the two edges would flip the sign of every result.
        const D3 face = cross(minus(at(m.positions, b), at(m.positions, a)), minus(at(m.positions, c), at(m.positions, a)));
        const D3 n = at(m.normals, a);
        // The sum of the corner normals stands for the direction of the surface. It is not
        // normalised, because only the sign of its product with the face normal is used.
        const D3 sum = {n.x + at(m.normals, b).x + at(m.normals, c).x, n.y + at(m.normals, b).y + at(m.normals, c).y,
                        n.z + at(m.normals, b).z + at(m.normals, c).z};
        // The squared length of the cross product is the square of twice the area, so triangles
        // with twice their area under 1e-7 are left out; rounding could decide their direction.
        if (dot(face, face) < 1e-14)
            continue;
        (dot(face, sum) > 0 ? ccw : cw)++;
    }
    return {ccw, cw};
}

TEST(MeshBuilder, FrontFacesWindCounterClockwiseTowardsTheNormalsAndSuperquadricsTheOtherWay)
{
    struct Case {
        const char* name;
        std::function<void(MeshBuilder&)> draw;
        // Which of the two counts must be positive; the other must then be zero.
        bool clockwise;
    };
    const Case cases[] = {
        {"cone", [](MeshBuilder& s) { conic(s, CVector3{0, 0.6f, 0}, CVector3{0, -0.6f, 0}, 0.1, 0.2, 24, 1, 1); }, false},
        {"wedge of quads", [](MeshBuilder& s) { sphereWedge(s, CVector3{}, 1.0, 12, 0, 0.5, 2.5, -1.0, 1.2); }, false},
        {"wedge of triangles", [](MeshBuilder& s) { sphereWedge(s, CVector3{}, 1.0, 12, 1, 0.5, 2.5, -1.0, 1.2); }, false},
        {"torus", [](MeshBuilder& s) { torus(s, 16, 12, 0.2f, 0.7f); }, false},
        {"superellipsoid", [](MeshBuilder& s) { sqSolidSphere(s, 1.0f, 10, 12); }, true},
    };
    for (const Case& c : cases) {
        MeshBuilder b;
        c.draw(b);
        // Both counts are checked below, because a single triangle turned the wrong way has to
        // fail the test even when the rest are right.
        const auto [ccw, cw] = windings(buildMesh(std::move(b)));
        EXPECT_GT(c.clockwise ? cw : ccw, 0) << c.name;
        EXPECT_EQ(c.clockwise ? ccw : cw, 0) << c.name;
    }
}

} // namespace
