#include "mesh_builder.h"

#include "large_arrays.h"
#include "parallel_blocks.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace prim {

using detail::reserveFilled;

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
inline void faceCorners(GLenum mode, std::size_t k, std::size_t corner[3])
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

// Two corners at one place: compared as values, so 0 and -0 are the same place
// (a torus of no radius sends both); bit-equal ones too, which keeps a NaN
// corner sent twice one place.
bool samePosition(const float* positions, std::size_t a, std::size_t b)
{
    const float* p = positions + 3 * a;
    const float* q = positions + 3 * b;
    const bool equal = p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
    return equal || std::memcmp(p, q, 3 * sizeof(float)) == 0;
}

// Moves n per-vertex values of `count` vertices from vertex `from` on to vertex
// `to` on (to <= from).
void moveVertices(std::vector<float>& v, std::size_t n, std::size_t from, std::size_t to,
                  std::size_t count)
{
    if (from != to && !v.empty())
        std::memmove(v.data() + n * to, v.data() + n * from, n * count * sizeof(float));
}

// The triangles of one batch of kept vertices first .. first + count - 1, with
// the batch's kind fixed at compile time so the corner choice folds away.
template <GLenum mode>
void addFaces(Mesh& mesh, std::size_t first, std::size_t faces)
{
    const float* p = mesh.positions.data();
    // Face k's corners, and whether they are three positions.
    const auto corners = [&](std::size_t k, std::size_t (&v)[3]) {
        std::size_t c[3] = {0, 0, 0};
        faceCorners(mode, k, c);
        v[0] = first + c[0], v[1] = first + c[1], v[2] = first + c[2];
        return !samePosition(p, v[0], v[1]) && !samePosition(p, v[1], v[2]) && !samePosition(p, v[0], v[2]);
    };
    const std::size_t at = mesh.triangles.size();
    if (faces <= detail::blockSize) {
        for (std::size_t k = 0; k < faces; k++) {
            std::size_t v[3];
            if (!corners(k, v))
                continue;
            mesh.triangles.push_back(std::uint32_t(v[0]));
            mesh.triangles.push_back(std::uint32_t(v[1]));
            mesh.triangles.push_back(std::uint32_t(v[2]));
        }
    } else {
        // Block by block on the threads: each block's faces counted, then
        // written to their places, in the order sent.
        const std::vector<std::size_t> start = detail::keptStarts(faces, [&](std::size_t k) {
            std::size_t v[3];
            return corners(k, v);
        });
        mesh.triangles.resize(at + 3 * start.back());
        std::uint32_t* out = mesh.triangles.data() + at;
        detail::parallelFor(faces, [&](std::size_t block, std::size_t begin, std::size_t end) {
            std::uint32_t* o = out + 3 * start[block];
            for (std::size_t k = begin; k < end; k++) {
                std::size_t v[3];
                if (corners(k, v))
                    o[0] = std::uint32_t(v[0]), o[1] = std::uint32_t(v[1]), o[2] = std::uint32_t(v[2]), o += 3;
            }
        });
    }
    mesh.degenerateTriangles += faces - (mesh.triangles.size() - at) / 3;
}

void addFaces(Mesh& mesh, GLenum mode, std::size_t first, std::size_t faces)
{
    switch (mode) {
    case GL_TRIANGLES: addFaces<GL_TRIANGLES>(mesh, first, faces); break;
    case GL_TRIANGLE_STRIP: addFaces<GL_TRIANGLE_STRIP>(mesh, first, faces); break;
    case GL_TRIANGLE_FAN: addFaces<GL_TRIANGLE_FAN>(mesh, first, faces); break;
    case GL_POLYGON: addFaces<GL_POLYGON>(mesh, first, faces); break;
    case GL_QUADS: addFaces<GL_QUADS>(mesh, first, faces); break;
    case GL_QUAD_STRIP: addFaces<GL_QUAD_STRIP>(mesh, first, faces); break;
    default: break;
    }
}

} // namespace

void MeshBuilder::reserve(std::size_t vertices)
{
    reserved = std::max(reserved, vertices);
    reserveFilled(positions, 3 * vertices);
    reserveFilled(normals, 3 * vertices);
    if (textured)
        reserveFilled(texCoords, 2 * vertices);
}

void MeshBuilder::facedGrid(const GridTopology& topology, const float* nodePositions, const float* nodeNormals)
{
    grid(topology);
    begin(GL_TRIANGLES);
    const std::vector<std::uint32_t>& corners = topology.faces->corners;
    const std::uint32_t* points = topology.faces->points.data();
    const std::size_t first = vertexCount(), count = corners.size();
    positions.resize(3 * (first + count));
    normals.resize(3 * (first + count));
    float* p = positions.data() + 3 * first;
    float* n = normals.data() + 3 * first;
    detail::parallelFor(count, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; k++) {
            std::copy_n(nodePositions + 3 * std::size_t(points[corners[k]]), 3, p + 3 * k);
            std::copy_n(nodeNormals + 3 * std::size_t(corners[k]), 3, n + 3 * k);
        }
    });
    if (textured)
        for (std::size_t k = 0; k < count; k++)
            texCoords.insert(texCoords.end(), currentTexCoord, currentTexCoord + 2);
    if (count > 0) {
        std::copy_n(nodeNormals + 3 * std::size_t(corners.back()), 3, currentNormal);
        batches.back().normals = true;
    }
    batches.back().count = count;
    end();
}

void MeshBuilder::startTexCoords()
{
    textured = true;
    reserveFilled(texCoords, 2 * std::max(reserved, vertexCount()));
    texCoords.assign(2 * vertexCount(), 0.0f);
}

Mesh buildMesh(MeshBuilder&& builder)
{
    Mesh mesh;
    mesh.positions = std::move(builder.positions);
    mesh.normals = std::move(builder.normals);
    mesh.texCoords = std::move(builder.texCoords);
    bool textured = false;

    // Room for every face up front, so the index array is allocated once.
    std::size_t faces = 0;
    for (const MeshBatch& b : builder.batches)
        if (drawsFaces(b.mode))
            faces += faceCount(b.mode, b.count);
    reserveFilled(mesh.triangles, 3 * faces);
    // Each grid runs to the next one's first vertex, or to the end.
    std::vector<GridSpan>& grids = builder.grids;
    for (std::size_t g = 0; g < grids.size(); g++)
        grids[g].count = (g + 1 < grids.size() ? grids[g + 1].first : mesh.vertexCount()) - grids[g].first;
    std::vector<bool> gridKept(grids.size(), true);
    std::vector<std::size_t> gridFirst(grids.size(), 0);
    // The grids that cover the vertices from `first` to `first + count`.
    const auto gridsOf = [&](std::size_t first, std::size_t count, auto each) {
        for (std::size_t g = 0; g < grids.size(); g++)
            if (first < grids[g].first + grids[g].count && grids[g].first < first + count)
                each(g);
    };

    // Kept vertices are packed towards the front in place, batch by batch.
    std::size_t kept = 0;
    for (const MeshBatch& b : builder.batches) {
        if (!drawsFaces(b.mode) || faceCount(b.mode, b.count) == 0)
            gridsOf(b.first, b.count, [&](std::size_t g) { gridKept[g] = false; });
        else
            gridsOf(b.first, b.count, [&](std::size_t g) {
                if (b.first <= grids[g].first)
                    gridFirst[g] = kept + (grids[g].first - b.first);
            });
        if (!drawsFaces(b.mode)) {
            mesh.unfacedBatches++;
            continue;
        }
        const std::size_t batchFaces = faceCount(b.mode, b.count);
        if (batchFaces == 0) {
            mesh.degenerateBatches++;
            continue;
        }
        moveVertices(mesh.positions, 3, b.first, kept, b.count);
        moveVertices(mesh.normals, 3, b.first, kept, b.count);
        moveVertices(mesh.texCoords, 2, b.first, kept, b.count);
        addFaces(mesh, b.mode, kept, batchFaces);
        textured = textured || b.texCoords;
        kept += b.count;
    }
    mesh.positions.resize(3 * kept);
    mesh.normals.resize(3 * kept);
    if (textured)
        mesh.texCoords.resize(2 * kept);
    else
        mesh.texCoords.clear();
    for (std::size_t g = 0; g < grids.size(); g++)
        if (gridKept[g] && grids[g].count > 0) {
            grids[g].first = gridFirst[g];
            mesh.grids.push_back(grids[g]);
        }
    builder = MeshBuilder{};
    return mesh;
}

} // namespace prim
