#include "mesh_builder.h"

#include <cstring>
#include <utility>

namespace prim {

namespace {

// The triangles a batch of `count` vertices makes (a quad counts as two).
std::size_t faceCount(GLenum mode, std::size_t count)
{
    switch (mode) {
    case GL_TRIANGLES: return count / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_POLYGON: return count >= 3 ? count - 2 : 0;
    case GL_QUADS: return count / 4 * 2;
    case GL_QUAD_STRIP: return count >= 4 ? (count - 2) / 2 * 2 : 0;
    default: return 0;
    }
}

// The corners of triangle k of a batch, as offsets into it, in GL's winding.
void faceCorners(GLenum mode, std::size_t k, std::size_t corner[3])
{
    switch (mode) {
    case GL_TRIANGLES:
        corner[0] = 3 * k, corner[1] = 3 * k + 1, corner[2] = 3 * k + 2;
        break;
    case GL_TRIANGLE_STRIP:
        if (k % 2 == 0)
            corner[0] = k, corner[1] = k + 1, corner[2] = k + 2;
        else
            corner[0] = k + 1, corner[1] = k, corner[2] = k + 2;
        break;
    case GL_TRIANGLE_FAN:
    case GL_POLYGON:
        corner[0] = 0, corner[1] = k + 1, corner[2] = k + 2;
        break;
    case GL_QUADS: {
        const std::size_t q = 4 * (k / 2);
        if (k % 2 == 0)
            corner[0] = q, corner[1] = q + 1, corner[2] = q + 2;
        else
            corner[0] = q, corner[1] = q + 2, corner[2] = q + 3;
        break;
    }
    case GL_QUAD_STRIP: {
        const std::size_t q = 2 * (k / 2);
        if (k % 2 == 0)
            corner[0] = q, corner[1] = q + 1, corner[2] = q + 3;
        else
            corner[0] = q, corner[1] = q + 3, corner[2] = q + 2;
        break;
    }
    default: break;
    }
}

bool drawsFaces(GLenum mode)
{
    return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN ||
           mode == GL_POLYGON || mode == GL_QUADS || mode == GL_QUAD_STRIP;
}

bool samePosition(const float* positions, std::size_t a, std::size_t b)
{
    return std::memcmp(positions + 3 * a, positions + 3 * b, 3 * sizeof(float)) == 0;
}

// Moves n per-vertex values of vertex `from` to vertex `to` (to <= from).
void moveVertex(std::vector<float>& v, std::size_t n, std::size_t from, std::size_t to)
{
    if (from != to)
        std::memmove(v.data() + n * to, v.data() + n * from, n * sizeof(float));
}

} // namespace

Mesh buildMesh(MeshBuilder&& builder)
{
    Mesh mesh;
    mesh.positions = std::move(builder.positions);
    mesh.normals = std::move(builder.normals);
    mesh.texCoords = std::move(builder.texCoords);
    bool textured = false;

    // Kept vertices are packed towards the front in place, batch by batch.
    std::size_t kept = 0;
    for (const MeshBatch& b : builder.batches) {
        if (!drawsFaces(b.mode)) {
            mesh.unfacedBatches++;
            continue;
        }
        const std::size_t faces = faceCount(b.mode, b.count);
        if (faces == 0) {
            mesh.degenerateBatches++;
            continue;
        }
        for (std::size_t v = 0; v < b.count; v++) {
            moveVertex(mesh.positions, 3, b.first + v, kept + v);
            moveVertex(mesh.normals, 3, b.first + v, kept + v);
            moveVertex(mesh.texCoords, 2, b.first + v, kept + v);
        }
        for (std::size_t k = 0; k < faces; k++) {
            std::size_t c[3] = {0, 0, 0};
            faceCorners(b.mode, k, c);
            const std::size_t a = kept + c[0], e = kept + c[1], f = kept + c[2];
            const float* p = mesh.positions.data();
            if (samePosition(p, a, e) || samePosition(p, e, f) || samePosition(p, a, f)) {
                mesh.degenerateTriangles++;
                continue;
            }
            mesh.triangles.insert(mesh.triangles.end(),
                                  {std::uint32_t(a), std::uint32_t(e), std::uint32_t(f)});
        }
        textured = textured || b.texCoords;
        kept += b.count;
    }
    mesh.positions.resize(3 * kept);
    mesh.normals.resize(3 * kept);
    if (textured)
        mesh.texCoords.resize(2 * kept);
    else
        mesh.texCoords.clear();
    builder = MeshBuilder{};
    return mesh;
}

} // namespace prim
