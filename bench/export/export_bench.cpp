// export_bench [DIR]: the time primgen's PLY writer takes for a 10-million-vertex
// mesh against one buffered write of the same number of bytes, both synced to
// disk, in DIR (default the current folder), and the process's peak memory
// against the size of the mesh. Best of three runs each; then the STL and OBJ
// writers once each, with the peak memory after each.
#include "mesh_writers.h"
#include "scene_catalog.h"
#include "shape_catalog.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace prim;

namespace {

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    const std::string ply = dir + "/export_bench.ply", raw = dir + "/export_bench.raw";

    // A torus of 5000 x 1000 steps: 10,000,002 vertices.
    const prim::ShapeInfo& torus = *prim::findShape("torus");
    prim::ShapeValues values = torus.defaults;
    std::get<prim::TorusShape>(values.record).wraps = 5000;
    std::get<prim::TorusShape>(values.record).segments = 1000;
    const double before = peakMiB();
    auto t = std::chrono::steady_clock::now();
    const Scene scene = prim::shapeScene(torus, values);
    const double tessellation = seconds(t);
    const Mesh& m = scene.objects[0].mesh;
    const double meshMiB = (m.positions.size() + m.normals.size() + m.texCoords.size()) * 4.0 / (1 << 20) +
                           m.triangles.size() * 4.0 / (1 << 20);
    const double afterMesh = peakMiB();

    double exportBest = 1e9, writeBest = 1e9;
    for (int run = 0; run < 3; run++) {
        t = std::chrono::steady_clock::now();
        const std::string error = writeSceneFile(scene, ply, MeshFormat::Ply);
        exportBest = std::min(exportBest, seconds(t));
        if (!error.empty()) {
            std::fprintf(stderr, "export_bench: %s\n", error.c_str());
            return 1;
        }
    }
    const double afterExport = peakMiB();
    const std::uintmax_t bytes = std::filesystem::file_size(ply);

    // The other streaming writers once each, with the peak after each (the peak
    // only grows, so each line shows what that writer added, if anything).
    std::string others;
    for (const MeshFormat format : {MeshFormat::Stl, MeshFormat::Obj}) {
        const std::string path = dir + "/export_bench." + std::string(formatInfo(format).extension);
        t = std::chrono::steady_clock::now();
        const std::string error = writeSceneFile(scene, path, format);
        if (!error.empty()) {
            std::fprintf(stderr, "export_bench: %s\n", error.c_str());
            return 1;
        }
        char line[160];
        std::snprintf(line, sizeof line, "%s export: %.3f s, %ju bytes; peak memory after it %.1f MiB\n",
                      formatInfo(format).extension, seconds(t), std::uintmax_t(std::filesystem::file_size(path)),
                      peakMiB());
        others += line;
        std::filesystem::remove(path);
        if (format == MeshFormat::Obj)
            std::filesystem::remove(mtlPathFor(path));
    }
    {
        std::vector<char> buffer(bytes, 1);
        for (int run = 0; run < 3; run++) {
            t = std::chrono::steady_clock::now();
            FILE* f = std::fopen(raw.c_str(), "wb");
            const bool ok = f && std::fwrite(buffer.data(), 1, buffer.size(), f) == buffer.size() &&
                            std::fflush(f) == 0 && fsync(fileno(f)) == 0;
            if (f)
                std::fclose(f);
            writeBest = std::min(writeBest, seconds(t));
            if (!ok) {
                std::fprintf(stderr, "export_bench: cannot write %s\n", raw.c_str());
                return 1;
            }
        }
    }
    std::filesystem::remove(ply);
    std::filesystem::remove(raw);

    std::printf("vertices %zu, triangles %zu, PLY %ju bytes\n", m.vertexCount(), m.triangleCount(), bytes);
    std::printf("tessellation into the mesh: %.3f s\n", tessellation);
    std::printf("PLY export: %.3f s; one buffered write of as many bytes: %.3f s; ratio %.2f (goal <= 1.5)\n",
                exportBest, writeBest, exportBest / writeBest);
    std::fputs(others.c_str(), stdout);
    std::printf("mesh %.1f MiB; peak memory %.1f MiB at start, %.1f MiB with the mesh, %.1f MiB after the exports "
                "(%.2f meshes above the start; goal about 2)\n",
                meshMiB, before, afterMesh, afterExport, (afterExport - before) / meshMiB);
    return 0;
}
