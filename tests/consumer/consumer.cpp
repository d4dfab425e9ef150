// Builds a sphere and a superquadric as meshes through the installed headers and
// prints their sizes and their first vertex's bits.
#include <primitive_geometry/primitives.h>
#include <primitive_geometry/superquadric.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace prim;

namespace {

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

} // namespace

int main()
{
    MeshBuilder sphereMesh;
    sphere(sphereMesh, CVector3{0.0f, 0.0f, 0.0f}, 1.0, 8);
    report("sphere", std::move(sphereMesh));

    MeshBuilder roundCube;
    sqSolidRoundCube(roundCube, 1.0f, 8, 8);
    report("roundcube", std::move(roundCube));
    return 0;
}
