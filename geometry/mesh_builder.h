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
//
// A tessellator also announces the grid its vertices lie on (grid_topology.h);
// the builder keeps it, and the mesh carries it, for the solid stage (solid.h).

#include "grid_topology.h"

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
// Texture coordinates are kept only once one has been sent: until then
// texCoords is empty (every vertex so far has GL's initial (0, 0)), so a shape
// without them costs nothing for them.
struct MeshBuilder {
    std::vector<MeshBatch> batches;
    std::vector<float> positions;  // x, y, z per vertex, in the order sent
    std::vector<float> normals;    // nx, ny, nz per vertex
    std::vector<float> texCoords;  // s, t per vertex, or empty while none was sent
    float currentNormal[3] = {0.0f, 0.0f, 1.0f};
    float currentTexCoord[2] = {0.0f, 0.0f};
    bool open = false;
    bool textured = false;        // a texture coordinate has been sent
    std::size_t reserved = 0;     // the vertices reserve() made room for

    void begin(GLenum mode)
    {
        batches.push_back({mode, vertexCount(), 0, false, false});
        open = true;
    }
    [[gnu::always_inline]] void normal(float x, float y, float z)
    {
        currentNormal[0] = x;
        currentNormal[1] = y;
        currentNormal[2] = z;
        if (open)
            batches.back().normals = true;
    }
    [[gnu::always_inline]] void texCoord(float s, float t)
    {
        if (!textured)
            startTexCoords();
        currentTexCoord[0] = s;
        currentTexCoord[1] = t;
        if (open)
            batches.back().texCoords = true;
    }
    // Outside a batch GL ignores a vertex, and so does the builder. Always
    // inlined: a tessellator's loop is little more than its calls.
    [[gnu::always_inline]] void vertex(float x, float y, float z)
    {
        if (!open)
            return;
        append(positions, x, y, z);
        append(normals, currentNormal[0], currentNormal[1], currentNormal[2]);
        if (textured)
            append(texCoords, currentTexCoord[0], currentTexCoord[1]);
        batches.back().count++;
    }
    void end() { open = false; }
    // The grid of the vertices sent from now until the next grid or the end.
    void grid(const GridTopology& topology) { grids.push_back({vertexCount(), 0, topology}); }
    // A Faces grid and its nodes' floats at once, as drawSurface sends it
    // (standard_shapes.h): the grid, then one GL_TRIANGLES batch of a normal
    // and a vertex (its point's position) for each corner listed, the same
    // floats as sent one by one, copied on the threads where they are many.
    void facedGrid(const GridTopology& topology, const float* nodePositions, const float* nodeNormals);
    std::vector<GridSpan> grids;

    std::size_t vertexCount() const { return positions.size() / 3; }
    // Room for this many vertices, so a large shape grows its arrays only once
    // (texture coordinates' when the first one is sent). Large arrays are made
    // resident at once, so reserve what the shape will send, not more.
    void reserve(std::size_t vertices);

private:
    template <class... F>
    static void append(std::vector<float>& v, F... f)
    {
        (v.push_back(f), ...);
    }
    // The vertices sent so far get GL's initial texture coordinate, (0, 0).
    void startTexCoords();
};

struct Mesh {
    std::vector<float> positions;           // x, y, z per vertex
    std::vector<float> normals;             // nx, ny, nz per vertex
    std::vector<float> texCoords;           // s, t per vertex; empty when no batch sent any
    std::vector<std::uint32_t> triangles;   // three vertex indices per triangle
    std::size_t unfacedBatches = 0;         // points and lines: no faces by their kind
    std::size_t degenerateBatches = 0;      // face batches too short for one face
    std::size_t degenerateTriangles = 0;    // two corners at one position
    // The tessellators' grids, each over a run of these vertices (grid_topology.h).
    std::vector<GridSpan> grids;
    // Empty: every vertex is a position of its own. A solid (solid.h): vertex v
    // lies at position positionIds[v]; vertices 0 .. P - 1 are the P distinct
    // positions (positionIds[v] == v), the later ones repeat one of them with
    // another normal or texture coordinate.
    std::vector<std::uint32_t> positionIds;
    // A solid all of whose pieces are closed, so wound outward (solid.h); false
    // for a mesh as drawn.
    bool closed = false;
    // Why a solid is not closed where its grid says (a range that covers the
    // surface more than once, a ring of no radius); null otherwise.
    const char* notSolid = nullptr;
    // A solid whose faces pass through each other by its parameters, as its
    // grid says they may and a test of its faces finds (face_crossings.h).
    bool selfIntersecting = false;

    std::size_t vertexCount() const { return positions.size() / 3; }
    std::size_t triangleCount() const { return triangles.size() / 3; }
};

// The mesh of the faces sent to `builder`, its vertex data moved, not copied, so
// the builder is left empty. Vertices keep the order they were sent in; those of
// batches left out are dropped, and so is a grid any of whose vertices is. At
// most 2^32 - 1 vertices.
Mesh buildMesh(MeshBuilder&& builder);

} // namespace prim
