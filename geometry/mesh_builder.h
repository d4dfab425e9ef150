#pragma once
// The mesh builder: a vertex sink that keeps what it is sent as data, and the
// indexed triangle mesh made from it.
//
// A mesh is a list of vertices (position, normal and, where the shape has them,
// texture coordinates, each the exact floats the tessellator sent) and a list of
// triangles, three vertex indices each. Front faces wind counter-clockwise, as GL
// winds each batch kind: a triangle strip's odd triangles are turned, a quad
// strip's quad k is vertices 2k, 2k+1, 2k+3, 2k+2, and quads are split along
// their first diagonal. Batches that draw no faces (points, lines) and face
// batches too short for one face are counted and left out, as are triangles with
// two corners at the same position, which GL draws as nothing.

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prim {

// One glBegin/glEnd batch as the builder received it.
struct MeshBatch {
    GLenum mode;
    std::size_t first;  // index of its first vertex
    std::size_t count;  // its vertices
    bool normals;       // a normal was sent inside it
    bool texCoords;     // a texture coordinate was sent inside it
};

// Every batch and vertex sent, with the normal and texture coordinate current at
// each vertex (GL's initial ones, (0, 0, 1) and (0, 0), before any was sent).
struct MeshBuilder {
    std::vector<MeshBatch> batches;
    std::vector<float> positions;  // x, y, z per vertex, in the order sent
    std::vector<float> normals;    // nx, ny, nz per vertex
    std::vector<float> texCoords;  // s, t per vertex
    float currentNormal[3] = {0.0f, 0.0f, 1.0f};
    float currentTexCoord[2] = {0.0f, 0.0f};
    bool open = false;

    void begin(GLenum mode)
    {
        batches.push_back({mode, positions.size() / 3, 0, false, false});
        open = true;
    }
    void normal(float x, float y, float z)
    {
        currentNormal[0] = x;
        currentNormal[1] = y;
        currentNormal[2] = z;
        if (open)
            batches.back().normals = true;
    }
    void texCoord(float s, float t)
    {
        currentTexCoord[0] = s;
        currentTexCoord[1] = t;
        if (open)
            batches.back().texCoords = true;
    }
    // Outside a batch GL ignores a vertex, and so does the builder.
    void vertex(float x, float y, float z)
    {
        if (!open)
            return;
        positions.insert(positions.end(), {x, y, z});
        normals.insert(normals.end(), currentNormal, currentNormal + 3);
        texCoords.insert(texCoords.end(), currentTexCoord, currentTexCoord + 2);
        batches.back().count++;
    }
    void end() { open = false; }

    std::size_t vertexCount() const { return positions.size() / 3; }
    // Room for this many vertices, so a large shape grows its arrays only once.
    void reserve(std::size_t vertices)
    {
        positions.reserve(3 * vertices);
        normals.reserve(3 * vertices);
        texCoords.reserve(2 * vertices);
    }
};

struct Mesh {
    std::vector<float> positions;           // x, y, z per vertex
    std::vector<float> normals;             // nx, ny, nz per vertex
    std::vector<float> texCoords;           // s, t per vertex; empty when no batch sent any
    std::vector<std::uint32_t> triangles;   // three vertex indices per triangle
    std::size_t unfacedBatches = 0;         // points and lines: no faces by their kind
    std::size_t degenerateBatches = 0;      // face batches too short for one face
    std::size_t degenerateTriangles = 0;    // two corners at one position

    std::size_t vertexCount() const { return positions.size() / 3; }
    std::size_t triangleCount() const { return triangles.size() / 3; }
};

// The mesh of the faces sent to `builder`, its vertex data moved, not copied, so
// the builder is left empty. Vertices keep the order they were sent in; those of
// batches left out are dropped. At most 2^32 - 1 vertices.
Mesh buildMesh(MeshBuilder&& builder);

} // namespace prim
