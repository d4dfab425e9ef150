// mesh_generation SHAPE VERTICES: one timed generation of the project's indexed
// mesh for a shape (sphere, torus or superellipsoid) of about VERTICES vertices,
// through the catalog as primgen makes it, in a process of its own so that its
// peak memory is its own.
// mesh_generation memcpy BYTES: the floor, as many bytes copied into freshly
// allocated memory, then again into the same (warm) memory.
// Prints "key<TAB>value" lines.
#include "shape_catalog.h"

#include <sys/resource.h>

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

void set(const ShapeInfo& shape, ShapeValues& values, const char* name, double value)
{
    const int p = findField(shape, name);
    if (p < 0) {
        std::fprintf(stderr, "mesh_generation: %s has no parameter %s\n", shape.name, name);
        std::exit(2);
    }
    setFieldValue(shape, values, std::size_t(p), 0, value);
}

// The parameters that give about `vertices` vertices: a sphere of density n has
// 2 (n + 1)^2, a torus of w wraps and m segments 2 w m + 2 (w = 5 m, as the
// export bench's torus), a superellipsoid of u x v segments 4 u v (u = v).
ShapeValues sized(const ShapeInfo& shape, double vertices)
{
    ShapeValues v = shape.defaults;
    const std::string name = shape.name;
    if (name == "sphere") {
        set(shape, v, "density", std::round(std::sqrt(vertices / 2)) - 1);
    } else if (name == "torus") {
        const double m = std::round(std::sqrt(vertices / 10));
        set(shape, v, "segments", m);
        set(shape, v, "wraps", std::round(vertices / (2 * m)));
    } else {
        const double u = std::round(std::sqrt(vertices / 4));
        set(shape, v, "u-segments", u);
        set(shape, v, "v-segments", u);
        set(shape, v, "textured", 0);
    }
    return v;
}

int memcpyFloor(std::size_t bytes)
{
    std::vector<char> source(bytes, 1);
    double t = now();
    std::unique_ptr<char[]> fresh(new char[bytes]);
    std::memcpy(fresh.get(), source.data(), bytes);
    const double freshSeconds = now() - t;
    t = now();
    std::memcpy(fresh.get(), source.data() + 1, bytes - 1);
    const double warmSeconds = now() - t;
    std::printf("fresh\t%.6f\nwarm\t%.6f\ncheck\t%d\n", freshSeconds, warmSeconds, fresh[bytes / 2]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mesh_generation sphere|torus|superellipsoid VERTICES\n"
                             "       mesh_generation memcpy BYTES\n");
        return 2;
    }
    const std::string what = argv[1];
    const double count = std::atof(argv[2]);
    if (what == "memcpy")
        return memcpyFloor(std::size_t(count));
    const ShapeInfo* shape = what == "sphere" || what == "torus" || what == "superellipsoid"
                                 ? findShape(what)
                                 : nullptr;
    if (!shape || !(count >= 8)) {
        std::fprintf(stderr, "mesh_generation: no shape %s of %s vertices\n", argv[1], argv[2]);
        return 2;
    }
    const ShapeValues values = sized(*shape, count);
    const long before = peakKiB();
    const double t = now();
    const Mesh mesh = shapeMesh(values);
    const double seconds = now() - t;
    const double bytes = double(mesh.positions.size() + mesh.normals.size() + mesh.texCoords.size()) * 4 +
                         double(mesh.triangles.size()) * 4;
    std::printf("seconds\t%.6f\nvertices\t%zu\ntriangles\t%zu\nbytes\t%.0f\nrss_before_kib\t%ld\n"
                "rss_peak_kib\t%ld\n",
                seconds, mesh.vertexCount(), mesh.triangleCount(), bytes, before, peakKiB());
    return 0;
}
