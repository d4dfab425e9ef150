/*
 * Draws a mesh with fixed-function OpenGL and measures it for the view. drawMesh chooses what to
 * send by style, and the helpers send it either from vertex arrays or one vertex at a time. For
 * the normals style it also needs the segments that normalLines prepares beforehand. The code
 * relies on three floats per position and per normal, two per texture coordinate and three indices
 * per triangle. Drawing needs a current GL context; the measuring functions read only the mesh.
 */
#include "mesh_draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace prim;

// Gives two points for each usable vertex: its position, and the point `length` away along its
// normal. The normal need not be of unit length: for (0, 0, 2) and length 0.5, k is 0.25 and the
// end lies 0.5 above the vertex.
std::vector<float> normalLines(const Mesh& mesh, float length)
{
    std::vector<float> out;
    out.reserve(mesh.positions.size() * 2);
    for (std::size_t v = 0; v < mesh.vertexCount(); v++) {
        const float* p = &mesh.positions[3 * v];
        const float* n = &mesh.normals[3 * v];
        const double len = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        // Written as !(len > 0.0) so that NaN is skipped along with zero. Skipped vertices leave
        // no gap, so the position of a segment in the result does not tell its vertex.
        if (!(len > 0.0) || !std::isfinite(len))
            continue;
        const double k = length / len;
        out.insert(out.end(), {p[0], p[1], p[2], float(p[0] + k * n[0]), float(p[1] + k * n[1]),
                               float(p[2] + k * n[2])});
    }
    return out;
}

// Each triangle votes by whether its cross product points the same way as the sum of its corner
// normals. Corners (0,0,0), (1,0,0), (0,1,0) with normals along +z give the cross product (0,0,1)
// and d = 3, a vote for. Size does not weigh in, a triangle without area has no vote, and a tie or
// an empty mesh counts as counter-clockwise.
bool facesWindCounterClockwise(const Mesh& mesh)
{
    double agree = 0.0;
    const float* p = mesh.positions.data();
    const float* n = mesh.normals.data();
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        double e1[3], e2[3], s[3];
        for (int k = 0; k < 3; k++) {
            e1[k] = double(p[3 * b + k]) - p[3 * a + k];
            e2[k] = double(p[3 * c + k]) - p[3 * a + k];
            s[k] = double(n[3 * a + k]) + n[3 * b + k] + n[3 * c + k];
        }
        const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
        const double d = cross[0] * s[0] + cross[1] * s[1] + cross[2] * s[2];
        agree += d > 0.0 ? 1.0 : d < 0.0 ? -1.0 : 0.0;
    }
    return agree >= 0.0;
}

// Centres on the middle of the bounding box and reaches to the farthest vertex, so the sphere
// holds every finite vertex but need not be the smallest that does. A cube from -1 to 1 gives
// radius 1.732. Vertices with an infinite or NaN coordinate are passed over, since one would spoil
// both centre and radius.
BoundingSphere boundingSphere(const Mesh& mesh)
{
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    const auto finite = [&](std::size_t v) {
        const float* p = &mesh.positions[3 * v];
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
    };
    for (std::size_t v = 0; v < mesh.vertexCount(); v++)
        if (finite(v))
            for (int k = 0; k < 3; k++) {
                lo[k] = std::min(lo[k], double(mesh.positions[3 * v + k]));
                hi[k] = std::max(hi[k], double(mesh.positions[3 * v + k]));
            }
    BoundingSphere s{{0.0f, 0.0f, 0.0f}, 0.0f};
    // Without a finite vertex lo is still above hi, and the sphere of radius 0 at the origin is
    // returned.
    if (!(lo[0] <= hi[0]))
        return s;
    double c[3], r2 = 0.0;
    for (int k = 0; k < 3; k++)
        c[k] = (lo[k] + hi[k]) / 2.0;
    for (std::size_t v = 0; v < mesh.vertexCount(); v++)
        if (finite(v)) {
            double d2 = 0.0;
            for (int k = 0; k < 3; k++)
                d2 += (mesh.positions[3 * v + k] - c[k]) * (mesh.positions[3 * v + k] - c[k]);
            r2 = std::max(r2, d2);
        }
    for (int k = 0; k < 3; k++)
        s.centre[k] = float(c[k]);
    s.radius = float(std::sqrt(r2));
    return s;
}

namespace {

// GL reads the arrays during glDrawElements, so the mesh must stay unchanged until then. The
// arrays are switched off afterwards because they are global state: segments, for one, sets no
// normal pointer and would otherwise draw with this one.
void trianglesFromArrays(const Mesh& mesh, bool textured)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
    glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, mesh.texCoords.data());
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.triangles.size()), GL_UNSIGNED_INT,
                   mesh.triangles.data());
    if (textured)
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// glVertex3f sends the vertex with the normal and texture coordinate current at that moment, so it
// has to come last.
void immediateVertex(const Mesh& mesh, std::uint32_t v, bool textured)
{
    const float* n = &mesh.normals[3 * v];
    glNormal3f(n[0], n[1], n[2]);
    if (textured)
        glTexCoord2f(mesh.texCoords[2 * v], mesh.texCoords[2 * v + 1]);
    const float* p = &mesh.positions[3 * v];
    glVertex3f(p[0], p[1], p[2]);
}

void trianglesImmediate(const Mesh& mesh, bool textured)
{
    glBegin(GL_TRIANGLES);
    for (std::uint32_t v : mesh.triangles)
        immediateVertex(mesh, v, textured);
    glEnd();
}

void triangles(const Mesh& mesh, DrawPath path, bool textured)
{
    if (path == DrawPath::VertexArrays)
        trianglesFromArrays(mesh, textured);
    else
        trianglesImmediate(mesh, textured);
}

// Every vertex once, as a point.
void points(const Mesh& mesh, DrawPath path)
{
    const GLsizei n = static_cast<GLsizei>(mesh.vertexCount());
    if (path == DrawPath::VertexArrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
        glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
        glDrawArrays(GL_POINTS, 0, n);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    } else {
        glBegin(GL_POINTS);
        for (GLsizei v = 0; v < n; v++)
            immediateVertex(mesh, static_cast<std::uint32_t>(v), false);
        glEnd();
    }
}

// Every two points make one line, so 12 floats are 4 points and 2 lines. Lighting is off meanwhile
// because the lines carry no normals, and it is on after the call whatever it was before.
void segments(const std::vector<float>& lines, DrawPath path)
{
    const GLsizei n = static_cast<GLsizei>(lines.size() / 3);
    glDisable(GL_LIGHTING);
    if (path == DrawPath::VertexArrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, lines.data());
        glDrawArrays(GL_LINES, 0, n);
        glDisableClientState(GL_VERTEX_ARRAY);
    } else {
        glBegin(GL_LINES);
        for (GLsizei k = 0; k < n; k++)
            glVertex3f(lines[3 * k], lines[3 * k + 1], lines[3 * k + 2]);
        glEnd();
    }
    glEnable(GL_LIGHTING);
}

} // namespace

void drawMesh(const Mesh& mesh, DrawStyle style, DrawPath path, bool textured,
              const std::vector<float>& lines)
{
    // A mesh may come without texture coordinates; immediateVertex would then index an empty
    // vector.
    textured = textured && !mesh.texCoords.empty();
    switch (style) {
    case DrawStyle::Filled:
        triangles(mesh, path, textured);
        break;
    case DrawStyle::Wireframe:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        triangles(mesh, path, textured);
        // The polygon mode outlasts the call, so without this everything drawn later would be in
        // outline too.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    case DrawStyle::Points:
        points(mesh, path);
        break;
    case DrawStyle::Normals:
        triangles(mesh, path, textured);
        segments(lines, path);
        break;
    }
}
