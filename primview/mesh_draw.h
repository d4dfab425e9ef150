#pragma once
// Drawing a mesh: from GL 1.1 vertex arrays (glDrawElements over the mesh's own
// arrays, nothing copied per frame) or in immediate mode (one glBegin/glEnd of
// triangles, for comparison), filled, as a wireframe, as points, or filled with
// each vertex normal drawn as a short line.

#include "mesh_builder.h"

#include <vector>

enum class DrawStyle { Filled, Wireframe, Points, Normals };
enum class DrawPath { VertexArrays, Immediate };

// The normals as line segments, two vertices each: from every vertex along its
// normal, evened out to `length` (a zero normal gives no segment).
std::vector<float> normalLines(const prim::Mesh& mesh, float length);

// True when most of the mesh's triangles wind counter-clockwise seen from the
// side their vertex normals point to; false for meshes wound the other way
// (the superquadrics), which want glFrontFace(GL_CW) for two-sided lighting.
bool facesWindCounterClockwise(const prim::Mesh& mesh);

// A sphere round every finite vertex of the mesh: centred on the middle of their
// bounding box, its radius the farthest vertex's distance (0 for no vertices).
struct BoundingSphere {
    float centre[3];
    float radius;
};
BoundingSphere boundingSphere(const prim::Mesh& mesh);

// Draws `mesh` with the current material and lighting. `textured` sends its
// texture coordinates too (only when it has them). `lines` is normalLines of the
// mesh, used by DrawStyle::Normals; they are drawn unlit in the current colour
// set by the caller.
void drawMesh(const prim::Mesh& mesh, DrawStyle style, DrawPath path, bool textured,
              const std::vector<float>& lines);
