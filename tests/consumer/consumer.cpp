// A program of a library user's own: builds a sphere and a superquadric as
// meshes through the installed headers and prints their sizes and their first
// vertex's bits; counts a torus's, a sphere's and a superquadric's calls with a
// sink of its own; writes a torus as PLY with the installed writers into the
// folder given and reads the file back. Exits 1 on any mismatch.
#include <primitive_geometry/mesh_writers.h>
#include <primitive_geometry/parametric_surface.h>
#include <primitive_geometry/shapes.h>
#include <primitive_geometry/primitives.h>
#include <primitive_geometry/superquadric.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace prim;

namespace {

int failures = 0;

void check(bool ok, const std::string& what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what.c_str());
        failures++;
    }
}

std::uint32_t bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void report(const char* name, MeshBuilder&& builder)
{
    const Mesh mesh = buildMesh(std::move(builder));
    std::printf("%s: %zu vertices, %zu triangles, %s, first %08x %08x %08x\n", name,
                mesh.vertexCount(), mesh.triangleCount(),
                mesh.texCoords.empty() ? "untextured" : "textured", bits(mesh.positions[0]),
                bits(mesh.positions[1]), bits(mesh.positions[2]));
}

// A sink the library has never seen: it only counts.
struct CountingSink {
    long batches = 0;
    long normals = 0;
    long texCoords = 0;
    long vertices = 0;
    bool open = false;
    bool nested = false;  // a begin inside a batch, or an end outside one

    void begin(GLenum) { nested |= open; open = true; batches++; }
    void normal(float, float, float) { normals++; }
    void texCoord(float, float) { texCoords++; }
    void vertex(float, float, float) { vertices++; }
    void end() { nested |= !open; open = false; }
};

void count(const char* name, const CountingSink& sink, long batches, long vertices, long texCoords)
{
    std::printf("%s counted: %ld batches, %ld vertices, %ld normals, %ld texture coordinates\n", name,
                sink.batches, sink.vertices, sink.normals, sink.texCoords);
    check(sink.batches == batches, std::string(name) + " batches");
    check(sink.vertices == vertices, std::string(name) + " vertices");
    check(sink.normals == vertices, std::string(name) + " a normal before every vertex");
    check(sink.texCoords == texCoords, std::string(name) + " texture coordinates");
    check(!sink.open && !sink.nested, std::string(name) + " batches opened and closed in turn");
}

void countingSink()
{
    // One strip of 2 * wraps * numPerWrap + 2 vertices.
    CountingSink ring;
    torus(ring, 30, 20, 0.25f, 1.0f);
    count("torus", ring, 1, 2 * 30 * 20 + 2, 0);
    // n + 1 strips of n + 1 vertex pairs.
    CountingSink globe;
    sphere(globe, CVector3{0.0f, 0.0f, 0.0f}, 1.0, 12);
    count("sphere", globe, 13, 13 * 13 * 2, 0);
    // One batch of four textured corners per quad.
    CountingSink cube;
    sqSolidRoundCube(cube, 1.0f, 6, 7);
    count("roundcube", cube, 1, 6 * 7 * 4, 6 * 7 * 4);
}

// The PLY header's line "element NAME COUNT", or -1.
long elementCount(const std::string& header, const std::string& name)
{
    std::istringstream lines(header);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string element, what;
        long n = -1;
        if (words >> element >> what >> n && element == "element" && what == name)
            return n;
    }
    return -1;
}

void plyRoundTrip(const std::string& folder)
{
    SceneBuilder builder("ring");
    torus(builder.sink(), 12, 8, 0.25f, 1.0f);
    const Scene scene = builder.finish();
    check(scene.objects.size() == 1, "one object in the scene");
    if (scene.objects.size() != 1)
        return;
    const Mesh& mesh = scene.objects[0].mesh;

    const std::string path = folder + "/ring.ply";
    const std::string error = writeSceneFile(scene, path, MeshFormat::Ply);
    check(error.empty(), "PLY written: " + error);

    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string endHeader = "end_header\n";
    const std::size_t at = bytes.find(endHeader);
    check(bytes.rfind("ply\nformat binary_little_endian 1.0\n", 0) == 0 && at != std::string::npos,
          "PLY header");
    if (at == std::string::npos)
        return;
    const std::string header = bytes.substr(0, at + endHeader.size());
    const long vertices = elementCount(header, "vertex");
    const long faces = elementCount(header, "face");
    std::printf("ply: %ld vertices, %ld faces, %zu bytes\n", vertices, faces, bytes.size());
    check(vertices == long(mesh.vertexCount()) && vertices == 2 * 12 * 8 + 2, "PLY vertex count");
    check(faces == long(mesh.triangleCount()), "PLY face count");
    // x y z nx ny nz as float, red green blue as uchar; a face is a uchar count and three uints.
    const std::size_t vertexSize = 6 * 4 + 3;
    check(bytes.size() == header.size() + vertexSize * std::size_t(vertices) + 13 * std::size_t(faces),
          "PLY size");
    if (bytes.size() < header.size() + vertexSize)
        return;
    const char* first = bytes.data() + header.size();
    // PLY is z up: the scene's x, y, z are the file's x, -z, y.
    const auto zUp = [](const float* v) { return std::vector<float>{v[0], -v[2], v[1]}; };
    check(std::memcmp(first, zUp(&mesh.positions[0]).data(), 12) == 0, "PLY first position's bits");
    check(std::memcmp(first + 12, zUp(&mesh.normals[0]).data(), 12) == 0, "PLY first normal's bits");
    const unsigned char grey = 204;  // GL's default diffuse 0.8, as a byte
    for (int c = 0; c < 3; c++)
        check(static_cast<unsigned char>(first[24 + c]) == grey, "PLY first vertex's colour");
    const char* firstFace = first + vertexSize * std::size_t(vertices);
    check(faces == 0 || firstFace[0] == 3, "PLY first face has three corners");
}

// A standard primitive and a formula surface through the installed headers:
// their facts are what they send, and the formula torus is closed.
void standardAndFormula()
{
    struct Count {
        std::uint64_t vertices = 0;
        void begin(GLenum) {}
        void normal(float, float, float) {}
        void texCoord(float, float) {}
        void vertex(float, float, float) { vertices++; }
        void end() {}
    };
    Count box;
    draw(box, BoxShape{});
    check(box.vertices == facts(BoxShape{}).vertices && box.vertices == 36, "box: 36 vertices sent");
    ParametricShape torus;
    torus.uSegments = 12;
    torus.vSegments = 6;
    Count formula;
    draw(formula, torus);
    const ShapeFacts f = facts(torus);
    check(formula.vertices == f.vertices && f.vertices == 3 * 2 * 12 * 6 && f.closed, "formula torus facts");
    std::printf("box: %llu vertices, formula torus: %llu\n", (unsigned long long)box.vertices,
                (unsigned long long)formula.vertices);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    MeshBuilder sphereMesh;
    sphere(sphereMesh, CVector3{0.0f, 0.0f, 0.0f}, 1.0, 8);
    report("sphere", std::move(sphereMesh));

    MeshBuilder roundCube;
    sqSolidRoundCube(roundCube, 1.0f, 8, 8);
    report("roundcube", std::move(roundCube));

    countingSink();
    standardAndFormula();
    plyRoundTrip(argv[1]);
    return failures == 0 ? 0 : 1;
}
