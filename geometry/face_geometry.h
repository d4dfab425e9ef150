#pragma once
// The geometry of faces over positions, in double: signed volume, area,
// agreement with the normals, and the bounding box's diagonal. Internal to the
// library.

#include "mesh_edges.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace prim::detail {

struct Vec {
    double x, y, z;
};

// Point `id` of an array of x, y, z.
inline Vec at(const std::vector<float>& p, std::uint32_t id) { return {p[3 * id], p[3 * id + 1], p[3 * id + 2]}; }
inline Vec minus(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Six times the signed volume of the tetrahedron of face `face` and the origin,
// its corners at `points` by position id: summed over a closed surface, six
// times its volume, positive where the faces wind counter-clockwise seen from
// outside.
inline double faceVolume6(const Faces& f, const std::vector<float>& points, std::size_t face)
{
    const Vec a = at(points, f.pos(3 * face)), b = at(points, f.pos(3 * face + 1)), c = at(points, f.pos(3 * face + 2));
    return dot(a, cross(b, c));
}

// Twice its area vector, along the normal its winding gives.
inline Vec faceArea2(const Faces& f, const std::vector<float>& points, std::size_t face)
{
    const Vec a = at(points, f.pos(3 * face)), b = at(points, f.pos(3 * face + 1)), c = at(points, f.pos(3 * face + 2));
    return cross(minus(b, a), minus(c, a));
}

// How far its winding agrees with its corners' normals (by vertex id; those
// whose product is not finite left out): positive where they face its way.
inline double normalAgreement(const Faces& f, const std::vector<float>& points, const std::vector<float>& normals,
                              std::size_t face)
{
    const Vec area = faceArea2(f, points, face);
    double sum = 0.0;
    for (int k = 0; k < 3; k++) {
        const double d = dot(area, at(normals, f.corners[3 * face + k]));
        if (std::isfinite(d))
            sum += d;
    }
    return sum;
}

// The diagonal of the bounding box of the first n points (their finite
// coordinates), 0 for none or where it is not finite.
inline double diagonal(const std::vector<float>& p, std::size_t n)
{
    if (n == 0)
        return 0.0;
    // Each block's bounds, then theirs (min and max are exact in any order).
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::array<double, 6>> part(blocks(n), {inf, inf, inf, -inf, -inf, -inf});
    parallelFor(n, [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::array<double, 6>& b = part[block];
        for (std::size_t v = begin; v < end; v++)
            for (int k = 0; k < 3; k++) {
                const double x = p[3 * v + k];
                if (std::isfinite(x)) {
                    b[k] = std::min(b[k], x);
                    b[3 + k] = std::max(b[3 + k], x);
                }
            }
    });
    double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    for (const auto& b : part)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], b[k]);
            hi[k] = std::max(hi[k], b[3 + k]);
        }
    if (!(lo[0] <= hi[0]))
        return 0.0;
    const double d = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
    return std::isfinite(d) ? d : 0.0;
}

} // namespace prim::detail
