/*
 * Finds the vertex normals that cannot be lit, works out replacements, and hands normals out one
 * vertex at a time at unit length. repairNormals builds a sorted list of replacements once per
 * mesh; readNormal then walks that list alongside the vertices, so a reader needs the repairs of
 * its own mesh and ascending vertex numbers. unitNormals runs both steps over a whole mesh.
 * facesAgainstNormals stands apart, judging one triangle by the normals as sent. Sums and lengths
 * are taken in double and narrowed to float only when stored.
 */
#include "normals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace prim {

namespace {

using Vec = std::array<double, 3>;

Vec vec(const float* p) { return {p[0], p[1], p[2]}; }

double length(const Vec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Squaring in double keeps a large float finite: 9e28 squared is about 8e57, past float's range
// but well inside double's. A NaN or infinite component makes the length fail isfinite.
bool usable(const Vec& v)
{
    const double l = length(v);
    return std::isfinite(l) && l > 0;
}

// Divides by the length, so v must have passed usable() or be known to be nonzero and finite.
void store(float* p, const Vec& v)
{
    const double l = length(v);
    for (int c = 0; c < 3; c++)
        p[c] = float(v[c] / l);
}

void add(Vec& sum, const Vec& v, double scale)
{
    for (int c = 0; c < 3; c++)
        sum[c] += v[c] * scale;
}

// The cross product of two edges, twice the triangle's area long: (0,0,0), (2,0,0), (0,2,0) give
// (0,0,4). Summing these unscaled weights each face by its area.
Vec areaVector(const Mesh& m, const std::uint32_t* t)
{
    const Vec a = vec(&m.positions[3 * t[0]]), b = vec(&m.positions[3 * t[1]]),
              c = vec(&m.positions[3 * t[2]]);
    const Vec u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}

} // namespace

NormalRepairs repairNormals(const Mesh& mesh)
{
    NormalRepairs r;
    const std::size_t count = mesh.vertexCount();
    for (std::size_t v = 0; v < count; v++)
        if (!usable(vec(&mesh.normals[3 * v])))
            r.vertices.push_back(std::uint32_t(v));
    if (r.vertices.empty())
        return r;

    // Where in the repairs a vertex is, or -1: the list is sorted.
    const auto slot = [&r](std::uint32_t v) {
        const auto at = std::lower_bound(r.vertices.begin(), r.vertices.end(), v);
        return at != r.vertices.end() && *at == v ? std::ptrdiff_t(at - r.vertices.begin()) : -1;
    };
    // Both sums start at zero, so a vertex that no triangle uses fails both usable() tests below
    // and gets (0, 0, 1).
    std::vector<Vec> fromNeighbours(r.vertices.size(), Vec{}), fromFaces(r.vertices.size(), Vec{});
    for (std::size_t t = 0; t + 3 <= mesh.triangles.size(); t += 3) {
        const std::uint32_t* tri = &mesh.triangles[t];
        const std::ptrdiff_t at[3] = {slot(tri[0]), slot(tri[1]), slot(tri[2])};
        if (at[0] < 0 && at[1] < 0 && at[2] < 0)
            continue;
        const Vec area = areaVector(mesh, tri);
        for (int c = 0; c < 3; c++) {
            if (at[c] < 0)
                continue;
            for (int o = 1; o < 3; o++) {
                const int other = (c + o) % 3;
                // Only corners without a repair count, so the division by length is sound and the
                // result does not depend on the order of repairs. A neighbour shared by two
                // triangles counts twice.
                if (at[other] < 0) {
                    const Vec n = vec(&mesh.normals[3 * tri[other]]);
                    add(fromNeighbours[std::size_t(at[c])], n, 1.0 / length(n));
                }
            }
            if (usable(area))
                add(fromFaces[std::size_t(at[c])], area, 1.0);
        }
    }
    r.normals.resize(3 * r.vertices.size());
    for (std::size_t k = 0; k < r.vertices.size(); k++) {
        // Neighbours can cancel, as (1,0,0) and (-1,0,0) do; the zero sum then falls through to
        // the faces.
        if (usable(fromNeighbours[k]))
            store(&r.normals[3 * k], fromNeighbours[k]);
        else if (usable(fromFaces[k]))
            store(&r.normals[3 * k], fromFaces[k]);
        else
            store(&r.normals[3 * k], Vec{0, 0, 1});
    }
    return r;
}

void readNormal(NormalReader& reader, std::size_t v, float out[3])
{
    const NormalRepairs& r = reader.repairs;
    // The index never goes back. With repairs at 4 and 9, reading vertex 5 moves it to 9, and a
    // later read of 4 would miss its repair.
    while (reader.nextRepair < r.vertices.size() && r.vertices[reader.nextRepair] < v)
        reader.nextRepair++;
    if (reader.nextRepair < r.vertices.size() && r.vertices[reader.nextRepair] == v) {
        std::memcpy(out, &r.normals[3 * reader.nextRepair], 12);
        return;
    }
    const float* n = &reader.mesh.normals[3 * v];
    const Vec normal = vec(n);
    if (std::fabs(length(normal) - 1.0) > unitTolerance)
        store(out, normal);
    else
        std::memcpy(out, n, 12);
}

std::vector<float> unitNormals(const Mesh& mesh)
{
    const NormalRepairs repairs = repairNormals(mesh);
    NormalReader reader{mesh, repairs};
    std::vector<float> n(mesh.normals.size());
    for (std::size_t v = 0; v < mesh.vertexCount(); v++)
        readNormal(reader, v, &n[3 * v]);
    return n;
}

bool facesAgainstNormals(const Mesh& mesh, std::size_t t)
{
    const std::uint32_t* v = &mesh.triangles[3 * t];
    const float* a = &mesh.positions[3 * std::size_t(v[0])];
    const float* b = &mesh.positions[3 * std::size_t(v[1])];
    const float* c = &mesh.positions[3 * std::size_t(v[2])];
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double area[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    double sum[3] = {0, 0, 0};
    for (int k = 0; k < 3; k++) {
        const float* n = &mesh.normals[3 * std::size_t(v[k])];
        const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        if (length > 0.0 && std::isfinite(length))
            for (int c2 = 0; c2 < 3; c2++)
                sum[c2] += n[c2] / length;
    }
    // Strictly less, so a triangle without area, or a sum of zero, gives false.
    return area[0] * sum[0] + area[1] * sum[1] + area[2] * sum[2] < 0.0;
}

} // namespace prim
