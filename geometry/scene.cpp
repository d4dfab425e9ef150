/*
 * Turns a run of matrix, colour and vertex calls into a list of named meshes. Vertices gather in
 * `pending`; each call that may change the matrix stack or the colour first runs `flush`, which
 * builds a mesh from them, places it by the top matrix and stores it with the current colour. That
 * order matters: changing the state before flushing would give geometry already sent the matrix or
 * colour meant for what follows.
 */
#include "scene.h"

#include <cmath>
#include <utility>

namespace prim {

namespace {

using Matrix = std::vector<double>;

Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// a * b, both column-major.
Matrix product(const Matrix& a, const Matrix& b)
{
    Matrix m(16, 0.0);
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            double sum = 0.0;
            for (int k = 0; k < 4; k++)
                sum += a[k * 4 + r] * b[c * 4 + k];
            m[c * 4 + r] = sum;
        }
    return m;
}

// GL's rotation matrix for glRotate: the axis normalised, then the standard form.
Matrix rotation(double degrees, double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction to normalise, so the rotation changes nothing.
    if (length == 0.0)
        return identity();
    x /= length;
    y /= length;
    z /= length;
    const double a = degrees * (M_PI / 180.0);
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double t = 1.0 - c;
    // Each source row here is a matrix column: 90 degrees about z gives about (0, 1, 0) in the
    // first, so x turns to y.
    return {x * x * t + c,     y * x * t + z * s, x * z * t - y * s, 0,
            x * y * t - z * s, y * y * t + c,     y * z * t + x * s, 0,
            x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0,
            0,                 0,                 0,                 1};
}

// Positions by m; normals by the cofactors of m's upper 3 x 3 over its determinant.
void place(Mesh& mesh, const Matrix& m)
{
    for (std::size_t v = 0; v < mesh.vertexCount(); v++) {
        float* p = &mesh.positions[3 * v];
        const double x = p[0], y = p[1], z = p[2];
        for (int r = 0; r < 3; r++)
            p[r] = static_cast<float>(m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r]);
    }
    const auto at = [&](int r, int c) { return m[c * 4 + r]; };
    double cof[3][3];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            // Taking the indices cyclically builds in the cofactor's sign: r = 0, c = 1 gives m12
            // * m20 - m10 * m22.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
        }
    const double det = at(0, 0) * cof[0][0] + at(0, 1) * cof[0][1] + at(0, 2) * cof[0][2];
    // A singular matrix has no inverse, so the normals stay as they were, though the positions
    // have moved.
    if (det == 0.0)
        return;
    for (std::size_t v = 0; v < mesh.vertexCount(); v++) {
        float* n = &mesh.normals[3 * v];
        const double x = n[0], y = n[1], z = n[2];
        for (int r = 0; r < 3; r++)
            n[r] = static_cast<float>((cof[r][0] * x + cof[r][1] * y + cof[r][2] * z) / det);
    }
}

} // namespace

SceneBuilder::SceneBuilder(std::string namePrefix) : prefix(std::move(namePrefix)), stack{identity()} {}

namespace {

// The pending geometry becomes an object placed by the current matrix.
void flush(SceneBuilder& b)
{
    if (b.pending.batches.empty())
        return;
    SceneObject object;
    // The number is taken before the mesh is known to have faces: if the second object is empty,
    // the scene holds _1 and _3.
    object.name = b.prefix + "_" + std::to_string(++b.drawn);
    for (int k = 0; k < 4; k++)
        object.diffuse[k] = b.colour[k];
    object.mesh = buildMesh(std::move(b.pending));
    if (object.mesh.triangles.empty()) {
        b.scene.emptyObjects.push_back(object.name);
        return;
    }
    place(object.mesh, b.stack.back());
    b.scene.objects.push_back(std::move(object));
}

} // namespace

void SceneBuilder::push()
{
    flush(*this);
    stack.push_back(stack.back());
}

void SceneBuilder::pop()
{
    flush(*this);
    // The bottom matrix stays, so `stack.back()` is valid even after unmatched pops.
    if (stack.size() > 1)
        stack.pop_back();
}

void SceneBuilder::translate(GLfloat x, GLfloat y, GLfloat z)
{
    flush(*this);
    Matrix t = identity();
    t[12] = x;
    t[13] = y;
    t[14] = z;
    // Multiplying on the right applies the newest call to points first: translate(1, 0, 0), then
    // 90 degrees about z, sends (1, 0, 0) to (1, 1, 0).
    stack.back() = product(stack.back(), t);
}

void SceneBuilder::rotate(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z)
{
    flush(*this);
    stack.back() = product(stack.back(), rotation(degrees, x, y, z));
}

void SceneBuilder::diffuse(GLenum face, const GLfloat c[4])
{
    // Returning before the flush keeps back-face colours from splitting an object.
    if (face == GL_BACK)
        return;
    flush(*this);
    for (int k = 0; k < 4; k++)
        colour[k] = c[k];
}

Scene SceneBuilder::finish()
{
    flush(*this);
    return std::move(scene);
}

} // namespace prim
