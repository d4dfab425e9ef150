// mesh_generation SHAPE VERTICES REPEATS [solid]: the project's indexed mesh of
// a shape (sphere, torus, cone, cylinder, superellipsoid, box, cylinder-shape
// (the cylinder shape, capped), plane, disk (an annulus, as VTK's), capsule,
// icosphere, octahedron, mobius (the Mobius strip), klein (a formula surface)
// or formula-torus (the built-in torus's surface as formulas of u and v, on
// the same grid, against the built-in torus)) drawn with about VERTICES
// vertices (the cylinder: the catalog's cone with its top radius the bottom's,
// both ends capped),
// made through the catalog as drawn (or, with "solid", welded by the solid
// stage, as primgen writes it by default), REPEATS times in this process; the
// median time, and the peak memory above what the process held before.
// mesh_generation memcpy BYTES REPEATS: the floor, as many bytes copied into
// freshly allocated memory (as it comes, and made resident in one call first),
// and again into the same memory once it is warm; the median of each.
// Prints "key<TAB>value" lines.
#include "bench_stats.h"
#include "shape_catalog.h"
#include "solid.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace prim;

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::size_t parameter(const ShapeInfo& shape, const char* name)
{
    const int p = findField(shape, name);
    if (p < 0) {
        std::fprintf(stderr, "mesh_generation: %s has no parameter %s\n", shape.name, name);
        std::exit(2);
    }
    return std::size_t(p);
}

void set(const ShapeInfo& shape, ShapeValues& values, const char* name, double value)
{
    setFieldValue(shape, values, parameter(shape, name), 0, value);
}

// The parameters that give about `vertices` vertices: a sphere of density n has
// 2 (n + 1)^2, a torus of w wraps and m segments 2 w m + 2 (w = 5 m, as the
// export bench's torus), a superellipsoid of u x v segments 4 u v (u = v), a
// cone (the catalog's: apex up, both caps asked for, the apex's sending none)
// of s segments 4 (s + 1) and a cylinder (both ends capped) 6 (s + 1).
ShapeValues sized(const ShapeInfo& shape, const std::string& name, double vertices)
{
    ShapeValues v = shape.defaults;
    if (name == "cone" || name == "cylinder") {
        const bool cylinder = name == "cylinder";
        if (cylinder)
            set(shape, v, "top-radius", fieldValue(shape, v, parameter(shape, "bottom-radius"), 0));
        set(shape, v, "top-cap", 1);
        set(shape, v, "bottom-cap", 1);
        set(shape, v, "segments", std::max(3.0, std::round(vertices / (cylinder ? 6 : 4)) - 1));
    } else if (name == "cylinder-shape") {
        // 4 s + 2 records: the side's two rims, the caps' own, their centres.
        set(shape, v, "radial-segments", std::max(3.0, std::round((vertices - 2) / 4)));
    } else if (name == "plane") {
        // (s + 1)^2 positions.
        const double segments = std::max(1.0, std::round(std::sqrt(vertices)) - 1);
        set(shape, v, "width-segments", segments);
        set(shape, v, "height-segments", segments);
    } else if (name == "capsule") {
        // 2 c r + 2 positions, r = 2 c.
        const double cap = std::max(1.0, std::round(std::sqrt(vertices / 4)));
        set(shape, v, "cap-segments", cap);
        set(shape, v, "radial-segments", 2 * cap);
    } else if (name == "octahedron") {
        // 4 (d + 1)^2 + 2 positions.
        set(shape, v, "detail", std::max(0.0, std::round(std::sqrt(std::max(1.0, (vertices - 2) / 4))) - 1));
    } else if (name == "mobius") {
        // s (w + 1) positions, w + 1 about the square root of a tenth of them.
        const double across = std::max(2.0, std::round(std::sqrt(vertices / 10)));
        set(shape, v, "width-segments", across - 1);
        set(shape, v, "segments", std::max(3.0, std::round(vertices / across)));
    } else if (name == "sphere") {
        set(shape, v, "density", std::round(std::sqrt(vertices / 2)) - 1);
    } else if (name == "torus" || name == "formula-torus") {
        const double m = std::round(std::sqrt(vertices / 10));
        const double wraps = std::round(vertices / (2 * m));
        if (name == "torus") {
            set(shape, v, "segments", m);
            set(shape, v, "wraps", wraps);
        } else {
            // The built-in torus's surface (its radii) and grid: u round the
            // ring (its wraps), v round the tube (its segments).
            const TorusShape torus;
            const std::string major = formatValue(torus.majorRadius, true), minor = formatValue(torus.minorRadius, true);
            setFieldText(shape, v, parameter(shape, "x"), "(" + major + " + " + minor + " * cos(v)) * cos(u)");
            setFieldText(shape, v, parameter(shape, "y"), "(" + major + " + " + minor + " * cos(v)) * sin(u)");
            setFieldText(shape, v, parameter(shape, "z"), minor + " * sin(v)");
            set(shape, v, "u-segments", wraps);
            set(shape, v, "v-segments", m);
        }
    } else if (name == "box") {
        // Six faces of s x s cells: 6 s^2 + 2 positions.
        const double segments = std::max(1.0, std::round(std::sqrt(vertices / 6)));
        for (const char* f : {"width-segments", "height-segments", "depth-segments"})
            set(shape, v, f, segments);
    } else if (name == "icosphere") {
        // 10 x 4^k + 2 positions.
        set(shape, v, "subdivisions", std::max(0.0, std::round(std::log(std::max(1.0, (vertices - 2) / 10)) / std::log(4.0))));
    } else if (name == "disk") {
        // An annulus (VTK's disk has a hole): (rings + 1) x slices positions, 8 slices a ring.
        const double rings = std::max(1.0, std::round(std::sqrt(vertices / 8)));
        set(shape, v, "inner-radius", 0.25);
        set(shape, v, "phi-segments", rings);
        set(shape, v, "theta-segments", std::round(vertices / (rings + 1)));
    } else if (name == "klein") {
        // A u x v grid of the user's formulas.
        const double u = std::max(3.0, std::round(std::sqrt(vertices)));
        set(shape, v, "u-segments", u);
        set(shape, v, "v-segments", u);
        const char* const klein[3] = {"(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*cos(u)",
                                      "(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*sin(u)",
                                      "sin(u/2)*sin(v) + cos(u/2)*sin(2*v)"};
        for (int k = 0; k < 3; k++)
            setFieldText(shape, v, parameter(shape, k == 0 ? "x" : k == 1 ? "y" : "z"), klein[k]);
        setFieldValue(shape, v, parameter(shape, "u-join"), 0, 2);  // twisted
    } else {
        const double u = std::round(std::sqrt(vertices / 4));
        set(shape, v, "u-segments", u);
        set(shape, v, "v-segments", u);
        set(shape, v, "textured", 0);
    }
    return v;
}

// Memory fresh from the system (a mapping of its own, so no freed heap is
// reused), or (resident) with its pages made resident in one call first, as
// the mesh builder makes the room it reserves.
char* freshMemory(std::size_t bytes, bool resident)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
#ifdef MADV_POPULATE_WRITE
    if (resident)
        madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
    return static_cast<char*>(p);
}

int memcpyFloor(std::size_t bytes, int repeats)
{
    std::vector<char> source(bytes, 1);
    std::vector<double> fresh, resident, warm;
    int check = 0;
    for (int r = 0; r < repeats; r++) {
        for (const bool madeResident : {false, true}) {
            const double t = now();
            char* to = freshMemory(bytes, madeResident);
            if (!to)
                return 1;
            std::memcpy(to, source.data(), bytes);
            (madeResident ? resident : fresh).push_back(now() - t);
            if (!madeResident) {
                const double w = now();
                std::memcpy(to, source.data(), bytes);
                warm.push_back(now() - w);
            }
            check += to[bytes / 2];
            munmap(to, bytes);
        }
    }
    std::printf("fresh\t%.6f\nfresh_resident\t%.6f\nwarm\t%.6f\ncheck\t%d\n", median(fresh),
                median(resident), median(warm), check);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool solid = argc == 5 && std::string(argv[4]) == "solid";
    if (argc != 4 && !solid) {
        std::fprintf(stderr, "usage: mesh_generation SHAPE VERTICES REPEATS "
                             "[solid]\n"
                             "       mesh_generation memcpy BYTES REPEATS\n");
        return 2;
    }
    const std::string what = argv[1];
    const double count = std::atof(argv[2]);
    const int repeats = std::max(1, std::atoi(argv[3]));
    if (what == "memcpy")
        return count >= 1 ? memcpyFloor(std::size_t(count), repeats) : 2;
    const ShapeInfo* shape = what == "sphere" || what == "torus" || what == "superellipsoid" || what == "box" ||
                                     what == "icosphere" || what == "plane" || what == "capsule" ||
                                     what == "octahedron"
                                 ? findShape(what)
                             : what == "cone" || what == "cylinder"        ? findShape("cone")
                             : what == "cylinder-shape"                    ? findShape("cylinder")
                             : what == "disk"                              ? findShape("annulus")
                             : what == "mobius"                            ? findShape("mobius-strip")
                             : what == "klein" || what == "formula-torus" ? findShape("parametric")
                                                                           : nullptr;
    if (!shape || !(count >= 8)) {
        std::fprintf(stderr, "mesh_generation: no shape %s of %s vertices\n", argv[1], argv[2]);
        return 2;
    }
    const ShapeValues values = sized(*shape, what, count);
    const long before = peakKiB();
    std::vector<double> seconds;
    std::size_t vertices = 0, triangles = 0;
    double bytes = 0;
    for (int r = 0; r < repeats; r++) {
        const double t = now();
        const Mesh mesh = solid ? shapeSolid(values) : shapeMesh(values);
        seconds.push_back(now() - t);
        vertices = mesh.vertexCount();
        triangles = mesh.triangleCount();
        bytes = double(mesh.positions.size() + mesh.normals.size() + mesh.texCoords.size()) * 4 +
                double(mesh.triangles.size() + mesh.positionIds.size()) * 4;
    }
    std::printf("seconds\t%.6f\nvertices\t%zu\ntriangles\t%zu\nbytes\t%.0f\nrss_before_kib\t%ld\n"
                "rss_peak_kib\t%ld\n",
                median(seconds), vertices, triangles, bytes, before, peakKiB());
    return 0;
}
