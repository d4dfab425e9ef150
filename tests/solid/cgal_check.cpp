// CGAL's judgement of closed solids: each binary STL named on the command line
// is read with its corners joined where their floats are equal (nothing else is
// joined or mended), and one line is printed for it:
//
//   FILE: triangles N mesh yes|no closed yes|no outward yes|no degenerate N
//         self-intersecting N volume V
//
// `mesh`: the faces make a polygon mesh (every edge on at most two faces, every
// vertex's faces one fan: no pinch vertex), CGAL's
// is_polygon_soup_a_polygon_mesh; the rest is measured only where they do
// (otherwise "-"). `outward`: is_outward_oriented, where closed. `degenerate`:
// faces whose corners are collinear, by exact predicates. `self-intersecting`:
// pairs of faces that meet other than at a shared edge or corner, by exact
// predicates (at most 1000 are counted). `volume`: the signed volume.
// Exit status 0 when every file was read, 2 otherwise.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Surface_mesh.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace PMP = CGAL::Polygon_mesh_processing;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using SurfaceMesh = CGAL::Surface_mesh<Point>;

namespace {

struct Soup {
    std::vector<Point> points;
    std::vector<std::array<std::size_t, 3>> faces;
};

bool readStl(const char* path, Soup& soup)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 84)
        return false;
    std::uint32_t count;
    std::memcpy(&count, data.data() + 80, 4);
    if (data.size() != 84 + 50 * std::size_t(count))
        return false;
    // Equal floats are one point (0 and -0 alike, as std::less on doubles has them).
    std::map<std::array<double, 3>, std::size_t> ids;
    for (std::size_t f = 0; f < count; f++) {
        const char* facet = data.data() + 84 + 50 * f;
        std::array<std::size_t, 3> face;
        for (int c = 0; c < 3; c++) {
            float xyz[3];
            std::memcpy(xyz, facet + 12 + 12 * c, 12);
            const std::array<double, 3> key{xyz[0] + 0.0, xyz[1] + 0.0, xyz[2] + 0.0};
            const auto [at, fresh] = ids.emplace(key, soup.points.size());
            if (fresh)
                soup.points.emplace_back(key[0], key[1], key[2]);
            face[c] = at->second;
        }
        soup.faces.push_back(face);
    }
    return true;
}

// Stops the search after `limit` pairs.
struct CountPairs {
    std::size_t& count;
    std::size_t limit;
    struct Full {};
    CountPairs& operator*() { return *this; }
    CountPairs& operator++() { return *this; }
    CountPairs operator++(int) { return *this; }
    template <class Pair>
    CountPairs& operator=(const Pair&)
    {
        if (++count >= limit)
            throw Full{};
        return *this;
    }
};

} // namespace

int main(int argc, char** argv)
{
    int status = 0;
    for (int a = 1; a < argc; a++) {
        Soup soup;
        if (!readStl(argv[a], soup)) {
            std::printf("%s: not a binary STL\n", argv[a]);
            status = 2;
            continue;
        }
        std::size_t degenerate = 0;
        for (const auto& f : soup.faces)
            degenerate += f[0] == f[1] || f[1] == f[2] || f[0] == f[2] ||
                          CGAL::collinear(soup.points[f[0]], soup.points[f[1]], soup.points[f[2]]);
        const bool isMesh = PMP::is_polygon_soup_a_polygon_mesh(soup.faces);
        std::printf("%s: triangles %zu mesh %s", argv[a], soup.faces.size(), isMesh ? "yes" : "no");
        if (!isMesh) {
            std::printf(" closed - outward - degenerate %zu self-intersecting - volume -\n", degenerate);
            continue;
        }
        SurfaceMesh mesh;
        PMP::polygon_soup_to_polygon_mesh(soup.points, soup.faces, mesh);
        const bool closed = CGAL::is_closed(mesh);
        std::size_t pairs = 0;
        try {
            PMP::self_intersections(mesh, CountPairs{pairs, 1000});
        } catch (const CountPairs::Full&) {
        }
        std::printf(" closed %s outward %s degenerate %zu self-intersecting %zu volume %.9g\n",
                    closed ? "yes" : "no", closed ? (PMP::is_outward_oriented(mesh) ? "yes" : "no") : "-", degenerate,
                    pairs, closed ? PMP::volume(mesh) : 0.0);
    }
    return status;
}
