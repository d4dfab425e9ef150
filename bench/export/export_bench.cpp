// export_bench [DIR]: the time primgen's PLY writer takes for a 10-million-vertex
// mesh against one buffered write of the same number of bytes, both synced to
// disk, in DIR (default the current folder), and the process's peak memory
// against the size of the mesh. Best of three runs each; then the STL and OBJ
// writers once each, with the peak memory after each. Measured first in
// processes of their own (so that each peak memory is its own): the solid of the
// same torus, made from its grid as it is drawn, against the as-drawn PLY
// export, and the solid's PLY export (primgen's default), with the peak memory
// against the solid's size; the solid again on two processors only, as on a
// smaller machine (the export
// runs on one thread: it is the same there); and every format's writer on the
// solid (export_bench --format EXT DIR): its time, best of three, and its peak
// memory while writing against the solid's size.
#include "mesh_writers.h"
#include "scene_catalog.h"
#include "shape_catalog.h"
#include "solid.h"

#include <sched.h>
#include <sys/wait.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// A torus of 5000 x 1000 steps: 10,000,002 vertices.
prim::ShapeValues benchTorus()
{
    prim::ShapeValues values = prim::findShape("torus")->defaults;
    std::get<prim::TorusShape>(values.record).wraps = 5000;
    std::get<prim::TorusShape>(values.record).segments = 1000;
    return values;
}

double meshMiBOf(const Mesh& m)
{
    return (m.positions.size() + m.normals.size() + m.texCoords.size() + m.triangles.size()) * 4.0 / (1 << 20);
}

// The solid made straight from the torus's grid as it is drawn, best of three,
// and the solid's PLY write, best of three; the lines to report, or "" when a
// write failed.
std::string solidStage(const std::string& dir)
{
    const prim::ShapeInfo& torus = *prim::findShape("torus");
    const double before = peakMiB();
    double stageBest = 1e9, solidMiB = 0.0, afterSolid = 0.0;
    Scene solid;
    SolidStats stats;
    for (int run = 0; run < 3; run++) {
        const auto t = std::chrono::steady_clock::now();
        Mesh m = prim::shapeSolid(benchTorus(), &stats);
        stageBest = std::min(stageBest, seconds(t));
        solidMiB = meshMiBOf(m) + m.positionIds.size() * 4.0 / (1 << 20);
        if (run == 0)
            afterSolid = peakMiB();
        solid = prim::shapeObjectScene(torus, std::move(m));
    }
    const std::string ply = dir + "/export_bench_solid.ply";
    double write = 1e9;
    for (int run = 0; run < 3; run++) {
        const auto t = std::chrono::steady_clock::now();
        if (!writeSceneFile(solid, ply, MeshFormat::Ply).empty())
            return "";
        write = std::min(write, seconds(t));
    }
    const std::uintmax_t bytes = std::filesystem::file_size(ply);
    std::filesystem::remove(ply);
    char text[768];
    std::snprintf(text, sizeof text,
                  "solid stage: %.3f s for the %zu vertices the torus sends, to %zu positions and %zu triangles, "
                  "made from its grid as it is drawn (best of three; %u threads)\n"
                  "solid PLY export (primgen's default): %.3f s for the solid and %.3f s to write %ju bytes (best of three)\n"
                  "solid stage peak memory: %.1f MiB after the solid of %.1f MiB (%.2f solids above the start of "
                  "%.1f MiB; goal at most 1.2)\n",
                  stageBest, stats.verticesIn, stats.positions, solid.objects[0].mesh.triangleCount(),
                  unsigned(solidThreads()), stageBest, write, bytes, afterSolid, solidMiB,
                  (afterSolid - before) / solidMiB, before);
    return text;
}

// The solid stage on the first `processors` of this process's, best of three:
// as on a smaller machine.
std::string solidStageOn(std::size_t processors)
{
    cpu_set_t all, some;
    if (sched_getaffinity(0, sizeof all, &all) != 0)
        return "";
    CPU_ZERO(&some);
    for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && std::size_t(n) < processors; cpu++)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &some);
            n++;
        }
    if (sched_setaffinity(0, sizeof some, &some) != 0)
        return "";
    double best = 1e9;
    for (int run = 0; run < 3; run++) {
        const auto t = std::chrono::steady_clock::now();
        const Mesh m = prim::shapeSolid(benchTorus());
        best = std::min(best, seconds(t));
    }
    char text[160];
    std::snprintf(text, sizeof text, "solid stage on %zu threads (as on a smaller machine): %.3f s (best of three)\n",
                  solidThreads(), best);
    return text;
}

// `lines()` in a child process; its lines, or "" when it failed.
template <class Lines>
std::string apart(Lines lines)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string text = lines();
        const bool ok = !text.empty() && write(fds[1], text.data(), text.size()) == ssize_t(text.size());
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(fds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "";
    return text;
}

// A line of /proc/self/status in MiB: "VmRSS" (now) or "VmHWM" (the peak).
double statusMiB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + std::strlen(key) + 1) / 1024.0;
    return 0.0;
}

// Starts the peak over from the memory in use now.
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

struct Result {
    std::string ext;
    double seconds = 0, peakMiB = 0, baseMiB = 0, meshMiB = 0, tessellation = 0;
    unsigned long long bytes = 0, vertices = 0, triangles = 0;
};

// One format: the mesh made, then written three times.
int runFormat(const std::string& ext, const std::string& dir)
{
    const FormatInfo* format = formatOfPath("x." + ext);
    if (!format)
        return 2;
    const std::string path = dir + "/export_bench." + ext;
    Result r;
    r.ext = ext;
    r.baseMiB = statusMiB("VmRSS:");
    // The solid, as primgen writes by default.
    const auto t0 = std::chrono::steady_clock::now();
    const Scene scene = sceneAs(shapeScene(*findShape("torus"), benchTorus()), MeshForm::Solid);
    r.tessellation = seconds(t0);
    const Mesh& m = scene.objects[0].mesh;
    r.meshMiB = meshMiBOf(m);
    r.vertices = m.vertexCount();
    r.triangles = m.triangleCount();
    if (!resetPeak()) {
        std::fprintf(stderr, "export_bench: cannot reset the peak memory (/proc/self/clear_refs)\n");
        return 1;
    }
    r.seconds = 1e9;
    for (int run = 0; run < 3; run++) {
        const auto t = std::chrono::steady_clock::now();
        const std::string error = writeSceneFile(scene, path, format->format);
        r.seconds = std::min(r.seconds, seconds(t));
        if (!error.empty()) {
            std::fprintf(stderr, "export_bench: %s\n", error.c_str());
            return 1;
        }
    }
    r.peakMiB = statusMiB("VmHWM:");
    r.bytes = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    std::filesystem::remove(mtlPathFor(path));
    std::printf("result %s %.4f %.1f %.1f %.1f %llu %llu %llu %.4f\n", r.ext.c_str(), r.seconds, r.peakMiB,
                r.baseMiB, r.meshMiB, r.bytes, r.vertices, r.triangles, r.tessellation);
    return 0;
}

// export_bench --format EXT DIR as a child process, its result read back.
bool measure(const std::string& ext, const std::string& dir, Result& r)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execl("/proc/self/exe", "export_bench", "--format", ext.c_str(), dir.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        out.append(chunk, std::size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    char name[16];
    const bool read = std::sscanf(out.c_str(), "result %15s %lf %lf %lf %lf %llu %llu %llu %lf", name, &r.seconds,
                                  &r.peakMiB, &r.baseMiB, &r.meshMiB, &r.bytes, &r.vertices, &r.triangles,
                                  &r.tessellation) == 9;
    r.ext = name;
    return read;
}

} // namespace

// The solid stage on a spindle torus (major radius 0: its tube passes through
// the axis, so its quads there meet in a point) of n x n steps, n = 1000, 2000
// and 4000, best of three each: its time for a million vertices at each size
// (goal: the same at every size, a stage linear in the vertices).
std::string spindleScaling()
{
    std::string text = "solid stage on a spindle torus (major radius 0), per million vertices:";
    for (int n : {1000, 2000, 4000}) {
        prim::ShapeValues values = prim::findShape("torus")->defaults;
        auto& torus = std::get<prim::TorusShape>(values.record);
        torus.wraps = n;
        torus.segments = n;
        torus.majorRadius = 0.0f;
        double best = 1e9;
        std::size_t vertices = 0;
        for (int run = 0; run < 3; run++) {
            Mesh mesh = prim::shapeMesh(values);
            vertices = mesh.vertexCount();
            const auto t = std::chrono::steady_clock::now();
            mesh = solidMesh(std::move(mesh));
            best = std::min(best, seconds(t));
        }
        char part[96];
        std::snprintf(part, sizeof part, "%s %d x %d %.3f s", n == 1000 ? "" : ",", n, n, best * 1e6 / double(vertices));
        text += part;
    }
    return text + " (goal: the same at every size)\n";
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--format")
        return runFormat(argv[2], argv[3]);
    const std::string dir = argc > 1 ? argv[1] : ".";
    std::vector<Result> results;
    for (const char* ext : {"ply", "glb", "gltf", "3mf", "stl", "obj"}) {
        Result r;
        if (!measure(ext, dir, r)) {
            std::fprintf(stderr, "export_bench: the %s export of the solid failed\n", ext);
            return 1;
        }
        results.push_back(r);
    }
    const std::string ply = dir + "/export_bench.ply", raw = dir + "/export_bench.raw";

    const std::string solidLines = apart([&] { return solidStage(dir); });
    const std::string smallerLines = apart([] { return solidStageOn(2); });
    const std::string spindleLine = apart(spindleScaling);
    if (solidLines.empty() || smallerLines.empty() || spindleLine.empty()) {
        std::fprintf(stderr, "export_bench: the solid stage's run failed\n");
        return 1;
    }
    const prim::ShapeInfo& torus = *prim::findShape("torus");
    const prim::ShapeValues values = benchTorus();
    const double before = peakMiB();
    auto t = std::chrono::steady_clock::now();
    const Scene scene = prim::shapeScene(torus, values);
    const double tessellation = seconds(t);
    const Mesh& m = scene.objects[0].mesh;
    const double meshMiB = meshMiBOf(m);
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
    // The stage against the as-drawn export: primgen's default export costs both.
    double stage = 0.0;
    std::sscanf(solidLines.c_str(), "solid stage: %lf", &stage);
    std::fputs(solidLines.c_str(), stdout);
    std::printf("solid stage against the as-drawn PLY export: %.2f (goal <= 1)\n", stage / exportBest);
    double smaller = 0.0;
    std::sscanf(smallerLines.c_str(), "solid stage on %*u threads (as on a smaller machine): %lf", &smaller);
    std::fputs(smallerLines.c_str(), stdout);
    std::printf("the stage on them against the as-drawn PLY export: %.2f\n", smaller / exportBest);
    std::fputs(spindleLine.c_str(), stdout);
    // Every writer on the solid of the same torus, in a process of its own.
    const Result& solidPly = results[0];
    std::printf("the solid: %llu vertex records, %llu triangles, %.1f MiB\n", solidPly.vertices, solidPly.triangles,
                solidPly.meshMiB);
    for (const Result& r : results)
        std::printf("solid %s: %.3f s (%.2f x PLY%s), %llu bytes; peak memory while writing %.1f MiB, %.2f solids "
                    "above the start (goal about 2)\n",
                    r.ext.c_str(), r.seconds, r.seconds / solidPly.seconds,
                    r.ext == "glb" || r.ext == "gltf" ? ", goal <= 1.2" : "", r.bytes, r.peakMiB,
                    (r.peakMiB - r.baseMiB) / r.meshMiB);
    return 0;
}
