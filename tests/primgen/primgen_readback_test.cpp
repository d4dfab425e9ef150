// Every format written and read back by an independent reader (assimp, with
// no post-processing, so nothing is joined or reordered): each face corner's
// floats against the GL stream of the same call (shapes) or the scene as built
// (scenes), bit for bit; glTF normals as the README says.
#include "mesh_writers.h"
#include "scene_catalog.h"
#include "shape_catalog.h"

#include "glrecorder.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace prim;

namespace {

using glrec::bits;
namespace fs = std::filesystem;

struct Vertex {
    float pos[3];
    float normal[3];
    float tex[2];
};

// What the file must hold: vertices, triangles over them, and per triangle the
// object it belongs to.
struct Expected {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> triangles;
    std::vector<std::size_t> objectOfFace;
    std::vector<const SceneObject*> objects;
    bool textured = false;
};

// The triangles a batch draws: those that draw none are not in a mesh file.
std::size_t faces(GLenum mode, std::size_t n)
{
    switch (mode) {
    case GL_TRIANGLES: return n / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_POLYGON: return n >= 3 ? n - 2 : 0;
    case GL_QUADS: return n / 4;
    case GL_QUAD_STRIP: return n >= 4 ? (n - 2) / 2 : 0;
    default: return 0;
    }
}

// A shape: the vertices of its GL stream, with the triangles of its scene.
Expected fromGL(const ShapeValues& values, const Scene& scene)
{
    Expected e;
    glrec::reset();
    GLSink gl;
    drawShape(gl, values);
    // A superquadric's mesh is its stream turned a quarter about x: x, z, -y.
    const bool turned = madeAboutZ(values);
    for (const glrec::Batch& b : glrec::batches()) {
        if (faces(b.mode, b.vertices.size()) == 0)
            continue;
        for (const glrec::Vertex& v : b.vertices) {
            if (turned)
                e.vertices.push_back({{v.pos[0], v.pos[2], -v.pos[1]},
                                      {v.normal[0], v.normal[2], -v.normal[1]},
                                      {v.tex[0], v.tex[1]}});
            else
                e.vertices.push_back({{v.pos[0], v.pos[1], v.pos[2]},
                                      {v.normal[0], v.normal[1], v.normal[2]},
                                      {v.tex[0], v.tex[1]}});
            e.textured = e.textured || v.hasTex;
        }
    }
    const Mesh& m = scene.objects.at(0).mesh;
    e.triangles = m.triangles;
    e.objectOfFace.assign(m.triangleCount(), 0);
    e.objects = {&scene.objects[0]};
    return e;
}

// A scene: its objects one after another.
Expected fromScene(const Scene& scene)
{
    Expected e;
    for (const SceneObject& o : scene.objects) {
        const Mesh& m = o.mesh;
        const std::uint32_t first = std::uint32_t(e.vertices.size());
        for (std::size_t v = 0; v < m.vertexCount(); v++) {
            Vertex x{};
            std::copy_n(&m.positions[3 * v], 3, x.pos);
            std::copy_n(&m.normals[3 * v], 3, x.normal);
            if (!m.texCoords.empty())
                std::copy_n(&m.texCoords[2 * v], 2, x.tex);
            e.vertices.push_back(x);
        }
        for (std::uint32_t t : m.triangles)
            e.triangles.push_back(first + t);
        e.objectOfFace.insert(e.objectOfFace.end(), m.triangleCount(), e.objects.size());
        e.objects.push_back(&o);
        e.textured = e.textured || !m.texCoords.empty();
    }
    return e;
}

double length(const float* n) { return std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]); }

// A normal as written: a zero or non-finite one in no format, but a unit normal
// in its place; one further than 1e-6 from unit length scaled to unit length, in
// every format; any other as sent. OBJ's normals as assimp reads them are only
// held close (see below).
void expectNormal(const std::string& fmt, const float* sent, const float* got, const std::string& where)
{
    const double l = length(sent);
    if (std::isfinite(l) && l > 0 && std::fabs(l - 1.0) <= unitTolerance) {
        for (int c = 0; c < 3; c++) {
            if (fmt == ".obj")
                ASSERT_TRUE(std::fabs(double(got[c]) - sent[c]) <= 1e-6 * std::fabs(double(sent[c]))) << where;
            else
                ASSERT_EQ(bits(got[c]), bits(sent[c])) << where;
        }
        return;
    }
    ASSERT_NEAR(length(got), 1.0, 1e-6) << where;
    if (std::isfinite(l) && l > 0) {
        for (int c = 0; c < 3; c++)
            ASSERT_NEAR(got[c], sent[c] / l, 1e-6) << where;
    }
}

// assimp's OBJ reader converts text to float with its own routine, which can
// miss by a few units in the last place, so assimp's OBJ floats are only held
// close and OBJ's floats are checked exactly by reading the file again with
// strtof, which rounds correctly.
struct ObjText {
    std::vector<float> v, vn, vt;
    std::vector<std::uint32_t> corners;  // position index of each face corner, from 0
};

ObjText readObjText(const std::string& path)
{
    ObjText obj;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag, word;
        words >> tag;
        std::vector<float>* target = tag == "v" ? &obj.v : tag == "vn" ? &obj.vn : tag == "vt" ? &obj.vt : nullptr;
        while (words >> word) {
            if (target)
                target->push_back(std::strtof(word.c_str(), nullptr));
            else if (tag == "f")
                obj.corners.push_back(std::uint32_t(std::stoul(word) - 1));
        }
    }
    return obj;
}

bool close(float a, float b)
{
    return std::fabs(double(a) - b) <= 1e-6 * std::fabs(double(b)) || (std::isnan(a) && std::isnan(b));
}

void expectObjText(const std::string& path, const Expected& e)
{
    const ObjText obj = readObjText(path);
    ASSERT_EQ(obj.corners.size(), e.triangles.size()) << path;
    for (std::size_t k = 0; k < obj.corners.size(); k++) {
        const std::uint32_t i = obj.corners[k];
        const Vertex& x = e.vertices[e.triangles[k]];
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(bits(obj.v.at(3 * i + c)), bits(x.pos[c])) << path << " corner " << k;
        ASSERT_LT(3 * i + 2, obj.vn.size()) << path;
        expectNormal(".ply", x.normal, &obj.vn[3 * i], path + " corner " + std::to_string(k));
        for (int c = 0; c < 2 && e.textured; c++)
            ASSERT_EQ(bits(obj.vt.at(2 * i + c)), bits(x.tex[c])) << path << " corner " << k;
    }
}

// A float as read back: exactly, or close from assimp's OBJ reader.
void expectFloat(const std::string& fmt, float got, float sent, const std::string& where)
{
    if (fmt == ".obj")
        ASSERT_TRUE(close(got, sent)) << where << ": " << got << " for " << sent;
    else
        ASSERT_EQ(bits(got), bits(sent)) << where;
}

// The unit normal of a triangle, as STL has it.
void expectFacetNormal(const Expected& e, std::size_t f, const aiVector3D& got, const std::string& where)
{
    const float* p[3];
    for (int c = 0; c < 3; c++)
        p[c] = e.vertices[e.triangles[3 * f + c]].pos;
    const double u[3] = {double(p[1][0]) - p[0][0], double(p[1][1]) - p[0][1], double(p[1][2]) - p[0][2]};
    const double w[3] = {double(p[2][0]) - p[0][0], double(p[2][1]) - p[0][1], double(p[2][2]) - p[0][2]};
    double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float g[3] = {got.x, got.y, got.z};
    for (int c = 0; c < 3; c++)
        ASSERT_NEAR(g[c], l > 0 ? n[c] / l : 0.0, 1e-6) << where;
}

// OBJ's colour: a textured object's Kd is the GL colour as it is, which
// multiplies its texture; another's is white, with map_Kd of its colour's 1x1
// image beside the .obj. glTF's base colour factor is linear, the GL colour
// taken as sRGB.
void expectColour(const std::string& fmt, const aiMaterial* material, const SceneObject& o, const std::string& path,
                  const std::string& where)
{
    aiColor4D colour;
    const bool found = material->Get(AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
                       material->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS;
    ASSERT_TRUE(found) << where;
    const float got[3] = {colour.r, colour.g, colour.b};
    const bool textured = o.texture && !o.mesh.texCoords.empty();
    if (fmt == ".obj" && !textured) {
        aiString file;
        ASSERT_EQ(material->GetTexture(aiTextureType_DIFFUSE, 0, &file), AI_SUCCESS) << where << ": no map_Kd";
        const std::uint8_t rgb[3] = {colourByte(o.diffuse[0]), colourByte(o.diffuse[1]), colourByte(o.diffuse[2])};
        const fs::path image = colourPathFor(path, rgb);
        // The file the reader finds beside the .obj ("./ name" for a name that starts with a blank).
        const fs::path found = fs::path(path).parent_path() / file.C_Str();
        ASSERT_TRUE(fs::is_regular_file(image) && fs::is_regular_file(found)) << where << ": " << file.C_Str();
        EXPECT_TRUE(fs::equivalent(found, image)) << where << ": " << file.C_Str();
    }
    for (int c = 0; c < 3; c++) {
        if (fmt == ".obj") {
            EXPECT_EQ(bits(got[c]), bits(textured ? o.diffuse[c] : 1.0f)) << where;
        } else {
            const double x = o.diffuse[c];
            const double linear = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
            EXPECT_NEAR(got[c], linear, 1e-7) << where << " channel " << c;
        }
    }
}

fs::path scratch()
{
    const fs::path dir = fs::temp_directory_path() / ("primgen_readback_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// The expected vertices as a z-up file holds them: x, y, z -> x, -z, y, exactly.
Expected zUp(Expected e)
{
    for (Vertex& v : e.vertices)
        for (float* t : {v.pos, v.normal}) {
            const float y = t[1];
            t[1] = -t[2];
            t[2] = y;
        }
    return e;
}

// The expected faces as glTF holds them: a mesh as drawn (no position ids) has
// each triangle wound to face as its normals do (normals.h).
Expected woundAsNormals(Expected e)
{
    std::size_t first = 0;  // the object's first face
    for (std::size_t f = 0; f < e.objectOfFace.size(); f++) {
        if (f > 0 && e.objectOfFace[f] != e.objectOfFace[f - 1])
            first = f;
        const Mesh& m = e.objects[e.objectOfFace[f]]->mesh;
        if (m.positionIds.empty() && facesAgainstNormals(m, f - first))
            std::swap(e.triangles[3 * f + 1], e.triangles[3 * f + 2]);
    }
    return e;
}

// Writes `scene` in every format and checks each file against `y` (STL and PLY
// z up, glTF's faces as drawn wound as their normals face).
void checkEveryFormat(const Scene& scene, const Expected& yUp, const std::string& name)
{
    const fs::path dir = scratch();
    const Expected turned = zUp(yUp), wound = woundAsNormals(yUp);
    for (const char* ext : {".obj", ".ply", ".stl", ".gltf", ".glb"}) {
        const std::string path = (dir / (name + ext)).string();
        const FormatInfo* format = formatOfPath(path);
        ASSERT_NE(format, nullptr);
        ASSERT_EQ(writeSceneFile(scene, path, format->format), "") << path;
        const bool gltf = format->format == MeshFormat::Gltf || format->format == MeshFormat::Glb;
        const Expected& e = writesZUp(format->format, {}) ? turned : gltf ? wound : yUp;

        Assimp::Importer importer;
        const aiScene* read = importer.ReadFile(path, 0);
        ASSERT_NE(read, nullptr) << path << ": " << importer.GetErrorString();
        const std::string fmt = ext;
        std::size_t f = 0;
        std::size_t facing[2] = {0, 0};  // glTF's faces as drawn: with their normals, against them
        for (unsigned k = 0; k < read->mNumMeshes; k++) {
            const aiMesh* mesh = read->mMeshes[k];
            ASSERT_TRUE(mesh->HasNormals()) << path;
            if (mesh->mNumFaces > 0 && f < e.objectOfFace.size() && (fmt == ".obj" || fmt == ".gltf" || fmt == ".glb"))
                expectColour(fmt, read->mMaterials[mesh->mMaterialIndex], *e.objects[e.objectOfFace[f]], path,
                             path + " mesh " + std::to_string(k));
            for (unsigned t = 0; t < mesh->mNumFaces; t++, f++) {
                const aiFace& face = mesh->mFaces[t];
                ASSERT_EQ(face.mNumIndices, 3u) << path;
                if (gltf && f < e.objectOfFace.size() && e.objects[e.objectOfFace[f]]->mesh.positionIds.empty()) {
                    // As drawn, glTF's faces front as their normals point, as read back.
                    const aiVector3D a = mesh->mVertices[face.mIndices[0]], b = mesh->mVertices[face.mIndices[1]],
                                     c = mesh->mVertices[face.mIndices[2]];
                    const aiVector3D area = (b - a) ^ (c - a);
                    aiVector3D normals;
                    for (int k = 0; k < 3; k++) {
                        const aiVector3D& n = mesh->mNormals[face.mIndices[k]];
                        if (n.Length() > 0 && std::isfinite(n.Length()))
                            normals += n / n.Length();
                    }
                    // Where a normal sent cannot be lit, the file holds a repair: not counted.
                    bool sentUsable = true;
                    for (int k = 0; k < 3; k++) {
                        const double l = length(e.vertices[e.triangles[3 * f + std::size_t(k)]].normal);
                        sentUsable = sentUsable && l > 0 && std::isfinite(l);
                    }
                    if (sentUsable)
                        facing[area * normals < 0 ? 1 : 0]++;
                }
                ASSERT_LT(f, e.objectOfFace.size()) << path << ": more faces than the mesh has";
                for (int c = 0; c < 3; c++) {
                    const unsigned i = face.mIndices[c];
                    const Vertex& x = e.vertices[e.triangles[3 * f + c]];
                    const std::string where = path + " face " + std::to_string(f) + " corner " + std::to_string(c);
                    const aiVector3D& p = mesh->mVertices[i];
                    expectFloat(fmt, p.x, x.pos[0], where);
                    expectFloat(fmt, p.y, x.pos[1], where);
                    expectFloat(fmt, p.z, x.pos[2], where);
                    const aiVector3D& n = mesh->mNormals[i];
                    const float got[3] = {n.x, n.y, n.z};
                    if (fmt == ".stl")
                        expectFacetNormal(e, f, n, where);
                    else
                        expectNormal(fmt, x.normal, got, where);
                    if (fmt != ".stl" && e.textured) {
                        ASSERT_TRUE(mesh->HasTextureCoords(0)) << where;
                        expectFloat(fmt, mesh->mTextureCoords[0][i].x, x.tex[0], where);
                        // assimp turns glTF's v (downwards) into GL's t (upwards) as 1 - v.
                        const bool gltf = fmt == ".gltf" || fmt == ".glb";
                        expectFloat(fmt, mesh->mTextureCoords[0][i].y, gltf ? 1.0f - x.tex[1] : x.tex[1], where);
                    }
                    if (fmt == ".ply") {
                        ASSERT_TRUE(mesh->HasVertexColors(0)) << where;
                        const SceneObject& o = *e.objects[e.objectOfFace[f]];
                        EXPECT_NEAR(mesh->mColors[0][i].g, o.diffuse[1], 0.5 / 255 + 1e-6) << where;
                    }
                }
            }
        }
        EXPECT_EQ(f, e.objectOfFace.size()) << path << ": faces read back";
        EXPECT_EQ(facing[1], 0u) << path << ": faces against their normals, of " << facing[0] + facing[1];
        if (fmt == ".obj")
            expectObjText(path, e);
    }
    fs::remove_all(dir);
}

struct ShapeCase {
    const char* shape;
    std::vector<std::pair<const char*, std::vector<double>>> set;  // parameter, its components
};

TEST(PrimgenReadBack, EveryShapeInEveryFormatHoldsTheFloatsOfItsGlStream)
{
    const std::vector<ShapeCase> cases = {
        {"sphere", {{"radius", {0.9}}, {"density", {20}}, {"center", {0.25, -0.5, 1}}}},
        {"wedge", {{"density", {12}}, {"method", {1}}}},
        {"cone", {{"segments", {30}}}},
        {"band", {{"segments", {20}}}},
        {"torus", {{"wraps", {6}}, {"segments", {9}}}},
        {"superellipsoid", {}},
        {"supertoroid", {{"u-segments", {10}}, {"v-segments", {12}}}},
        {"sq-star", {{"u-segments", {9}}, {"v-segments", {10}}}},  // huge and NaN normals
        {"sq-cylinder", {}},
        {"sq-pinched-torus", {}},
        // The standard primitives and a formula surface: closed, open and one-sided.
        {"box", {{"width-segments", {2}}, {"depth", {3}}}},
        {"cylinder", {{"radial-segments", {9}}, {"theta-length", {4}}}},
        {"plane", {{"height-segments", {3}}}},
        {"disk", {{"segments", {5}}}},
        {"annulus", {{"phi-segments", {2}}}},
        {"capsule", {}},
        {"icosphere", {{"subdivisions", {1}}}},
        {"dodecahedron", {{"detail", {1}}}},
        {"torus-knot", {{"tubular-segments", {30}}, {"radial-segments", {4}}}},
        {"mobius-strip", {{"segments", {12}}}},
        {"lathe", {{"segments", {6}}}},
        {"parametric", {{"u-segments", {8}}, {"v-segments", {6}}}},
    };
    for (const ShapeCase& c : cases) {
        const ShapeInfo& shape = *findShape(c.shape);
        ShapeValues values = shape.defaults;
        for (const auto& [param, components] : c.set) {
            const int p = findField(shape, param);
            ASSERT_GE(p, 0) << param;
            for (std::size_t k = 0; k < components.size(); k++)
                setFieldValue(shape, values, std::size_t(p), int(k), components[k]);
        }
        const Scene scene = shapeScene(shape, values);
        const Expected e = fromGL(values, scene);
        ASSERT_EQ(e.vertices.size(), scene.objects[0].mesh.vertexCount()) << c.shape;
        checkEveryFormat(scene, e, c.shape);
    }
}

TEST(PrimgenReadBack, EveryViewerSceneInEveryFormatHoldsItsObjects)
{
    for (const SceneInfo& info : sceneCatalog()) {
        const Scene scene = info.build();
        ASSERT_FALSE(scene.objects.empty()) << info.name;
        checkEveryFormat(scene, fromScene(scene), info.name);
    }
}

// 3MF as assimp reads it: every closed solid's object with its faces, each
// corner the solid's position z up (x, -z, y; assimp reads the decimals with
// its own routine, so they are held as close as OBJ's).
TEST(PrimgenReadBack, ThreeMfOpensInAssimp)
{
    const fs::path dir = scratch();
    std::vector<std::pair<std::string, Scene>> cases;
    for (const char* shape : {"torus", "sphere", "sq-round-cube"})
        cases.push_back({shape, shapeSceneAs(*findShape(shape), findShape(shape)->defaults, MeshForm::Solid)});
    cases.push_back({"ringview", sceneAs(findScene("ringview")->build(), MeshForm::Solid)});
    for (const auto& [name, scene] : cases) {
        const std::string path = (dir / (name + ".3mf")).string();
        ASSERT_EQ(writeSceneFile(scene, path, MeshFormat::ThreeMf), "") << path;
        Assimp::Importer importer;
        const aiScene* read = importer.ReadFile(path, 0);
        ASSERT_NE(read, nullptr) << path << ": " << importer.GetErrorString();
        ASSERT_EQ(read->mNumMeshes, scene.objects.size()) << path;
        for (unsigned k = 0; k < read->mNumMeshes; k++) {
            const aiMesh* mesh = read->mMeshes[k];
            const Mesh& m = scene.objects[k].mesh;
            ASSERT_EQ(mesh->mNumFaces, m.triangleCount()) << path;
            for (unsigned t = 0; t < mesh->mNumFaces; t++)
                for (int c = 0; c < 3; c++) {
                    const aiVector3D& p = mesh->mVertices[mesh->mFaces[t].mIndices[c]];
                    const float* want = &m.positions[3 * std::size_t(m.triangles[3 * t + std::size_t(c)])];
                    const std::string where = path + " face " + std::to_string(t);
                    expectFloat(".obj", p.x, want[0], where);
                    expectFloat(".obj", p.y, -want[2], where);
                    expectFloat(".obj", p.z, want[1], where);
                }
        }
    }
    fs::remove_all(dir);
}

// OBJ cannot quote the .mtl's name: the readers take the rest of the mtllib
// line, and skip the blanks before it, so a name that starts with one is
// written as "./ NAME".
TEST(PrimgenReadBack, AnObjWithBlanksInItsNameFindsItsMaterials)
{
    const Scene scene = findScene("luneview")->build();
    for (const char* name : {"my model", " leading blank", "  two, and  inside "})
        checkEveryFormat(scene, fromScene(scene), name);
}

TEST(PrimgenReadBack, NormalsAreKeptScaledOrReplaced)
{
    Mesh m;
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5};
    const float nearUnit = std::nextafter(1.0f, 2.0f);
    m.normals = {0, 0, nearUnit,   0, 3, 4,   0, 0, 0,   NAN, 1, 0};
    m.triangles = {0, 1, 2};
    const std::vector<float> n = unitNormals(m);
    EXPECT_EQ(bits(n[2]), bits(nearUnit));  // within 1e-6 of unit length: as it was
    EXPECT_FLOAT_EQ(n[4], 0.6f);             // scaled
    EXPECT_FLOAT_EQ(n[5], 0.8f);
    m.normals[2] = 1.004f;  // the glTF validator's bound would keep it; the files do not
    EXPECT_EQ(unitNormals(m)[2], 1.0f);
    m.normals[2] = nearUnit;
    // Zero: the mean direction of its triangle's other corners' normals.
    const double mean[3] = {0, 0.6, double(nearUnit) + 0.8};
    const double l = std::sqrt(mean[1] * mean[1] + mean[2] * mean[2]);
    EXPECT_FLOAT_EQ(n[6], 0.0f);
    EXPECT_FLOAT_EQ(n[7], float(mean[1] / l));
    EXPECT_FLOAT_EQ(n[8], float(mean[2] / l));
    // In no triangle: (0, 0, 1).
    EXPECT_EQ(n[9], 0.0f);
    EXPECT_EQ(n[10], 0.0f);
    EXPECT_EQ(n[11], 1.0f);

    // All corners unusable: the triangle's own direction.
    m.normals = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const std::vector<float> f = unitNormals(m);
    for (int v = 0; v < 3; v++)
        EXPECT_EQ(f[3 * v + 2], 1.0f);
}

} // namespace
