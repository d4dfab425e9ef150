// bench_suite [--rounds N] [--starts N] [--out FILE] [VIEWER...]: on the current
// X display, records each viewer's frame, runs its bench, times its start to
// the first frame and its peak memory against an empty GLUT program, and
// writes the report as Markdown (docs/performance.md by default).
#include "child_process.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ViewerPaths {
    const char* name;
    const char* program;
    const char* recorder;
    const char* bench;
};

// Viewers run, and appear in the report, in this table's order, whatever order the command line
// names them in.
const ViewerPaths allViewers[] = {BENCH_VIEWER_PATHS};

struct Options {
    int rounds = 300;
    int starts = 9;
    std::string out = "docs/performance.md";
    // Empty means every viewer.
    std::vector<std::string> only;
};

struct VariantResult {
    std::string name;
    std::string label;
    long long vertices = 0;
    long long countedVertices = -1;
    double medianSeconds = 0;
    double ratio = 0;  // display time / this variant's, median over rounds
};

struct StartResult {
    double viewerSeconds = 0;
    double emptySeconds = 0;
    double ratio = 0;  // median over pairs
    double viewerKiB = 0;
    double emptyKiB = 0;
};

struct ViewerResult {
    std::string name;
    std::string renderer;
    std::vector<VariantResult> variants;
    StartResult start;
    // Empty only when every measurement succeeded; writeReport tests it before it uses variants or
    // start.
    std::string error;

    // The pointer leads into variants, so adding a variant may invalidate it; null when no variant
    // has that key.
    const VariantResult* variant(const std::string& key) const
    {
        for (const VariantResult& v : variants)
            if (v.name == key)
                return &v;
        return nullptr;
    }
};

// Works on a copy, so the caller's samples keep their order; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string field;
    // Two tabs in a row yield an empty field, which keeps later fields in position; a tab that
    // ends the line adds none.
    while (std::getline(s, field, '\t'))
        out.push_back(field);
    return out;
}

// Takes only lines with a known first word and the exact field count, so other output of the bench
// is passed over.
bool parseBench(const std::string& out, ViewerResult& r)
{
    std::stringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = splitTabs(line);
        if (f.size() == 2 && f[0] == "renderer")
            r.renderer = f[1];
        if (f.size() == 7 && f[0] == "variant")
            r.variants.push_back({f[1], f[2], std::atoll(f[3].c_str()), std::atoll(f[4].c_str()),
                                  std::atof(f[5].c_str()), std::atof(f[6].c_str())});
    }
    // writeReport dereferences these three without a check, so a bench that lacks one counts as
    // failed; a peer is optional.
    return r.variant("display") && r.variant("replay") && r.variant("empty");
}

struct FirstFrame {
    bool ok = false;
    double seconds = 0;
    double kiB = 0;
};

// One start of a program that ends itself at its first frame.
FirstFrame startOnce(const std::vector<std::string>& argv)
{
    const ChildRun run = runChild(argv, {std::string("LD_PRELOAD=") + FIRST_FRAME_EXIT_PATH}, 30);
    FirstFrame f;
    const size_t at = run.out.find("first-frame ");
    if (!run.finished || run.status != 0 || at == std::string::npos)
        return f;
    f.ok = true;
    // The 12 skips "first-frame "; the number after it is in nanoseconds and must come from the
    // same clock as startedAt. A stamp of 5200000000 with startedAt 5.0 gives 0.2 s.
    f.seconds = std::atoll(run.out.c_str() + at + 12) * 1e-9 - run.startedAt;
    f.kiB = double(run.maxRssKiB);
    return f;
}

// A start that fails is tried twice more, said on standard error: a busy
// machine can make one connection to the X server fail.
FirstFrame firstFrame(const std::vector<std::string>& argv)
{
    FirstFrame f = startOnce(argv);
    // With the first attempt this makes at most three starts, and a result that is still not ok
    // goes back to the caller.
    for (int retry = 0; retry < 2 && !f.ok; retry++) {
        std::cerr << "bench: " << argv[0] << " did not reach its first frame; starting it again\n";
        f = startOnce(argv);
    }
    return f;
}

// Starts of the viewer and of the empty window, alternating which goes first.
bool measureStarts(const ViewerPaths& v, int starts, StartResult& r)
{
    // The empty window must match the viewer's size, or the ratio would also compare window sizes:
    // 640 by 480 for superquadric, 600 by 600 for the rest.
    const bool wide = std::string(v.name) == "superquadric";
    const std::vector<std::string> viewer = {v.program};
    const std::vector<std::string> empty = {EMPTY_WINDOW_PATH, wide ? "640" : "600", wide ? "480" : "600"};
    std::vector<double> vs, es, ratios, vm, em;
    for (int k = 0; k < starts; k++) {
        FirstFrame a, b;
        // Even pairs start the viewer first, odd pairs the empty program, so that neither side
        // gains from running second every time.
        if (k % 2 == 0) {
            a = firstFrame(viewer);
            b = firstFrame(empty);
        } else {
            b = firstFrame(empty);
            a = firstFrame(viewer);
        }
        // One program that fails all its tries abandons the measurement and leaves r as it was.
        if (!a.ok || !b.ok)
            return false;
        vs.push_back(a.seconds);
        es.push_back(b.seconds);
        // Dividing within a pair cancels slowness that both starts share: 0.2 / 0.1 and 0.4 / 0.2
        // both give 2.
        ratios.push_back(a.seconds / b.seconds);
        vm.push_back(a.kiB);
        em.push_back(b.kiB);
    }
    r = {median(vs), median(es), median(ratios), median(vm), median(em)};
    return true;
}

// Records, benches, then times starts; each step needs the one before to have succeeded, and the
// first failure is put into error and ends the work on this viewer.
ViewerResult benchViewer(const ViewerPaths& v, const Options& o, const std::string& dir)
{
    ViewerResult r;
    r.name = v.name;
    const std::string frame = dir + "/" + v.name + ".frame";
    const ChildRun rec = runChild({v.recorder, frame}, {}, 60);
    if (!rec.finished || rec.status != 0) {
        r.error = "recording the frame failed";
        return r;
    }
    const ChildRun bench = runChild({v.bench, frame, std::to_string(o.rounds)}, {}, 900);
    if (!bench.finished || bench.status != 0 || !parseBench(bench.out, r)) {
        r.error = "the frame bench failed (status " + std::to_string(bench.status) + ")";
        return r;
    }
    // A failure here also keeps the frame results out of the report, which prints only the error
    // for such a viewer.
    if (!measureStarts(v, o.starts, r.start))
        r.error = "a start-up run did not reach its first frame";
    return r;
}

std::string fixed(double x, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, x);
    return buf;
}

std::string ms(double seconds) { return fixed(seconds * 1e3, 3) + " ms"; }
std::string mib(double kiB) { return fixed(kiB / 1024.0, 1) + " MiB"; }
std::string times(double ratio) { return fixed(ratio, 3) + "×"; }

std::string cpuModel()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            // The text after the colon starts one space later, hence the 2.
            const size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    return "unknown";
}

std::string today()
{
    char buf[64];
    const std::time_t t = std::time(nullptr);
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M %Z", std::localtime(&t));
    return buf;
}

// The largest display time, as a multiple of the replay's, that meets the goal; exactly 1.05 still
// passes.
const double goal = 1.05;

void writeReport(std::ostream& md, const std::vector<ViewerResult>& results, const Options& o)
{
    // The last viewer that reported a renderer decides the one line printed for all; none at all
    // leaves "unknown".
    std::string renderer = "unknown";
    for (const ViewerResult& r : results)
        if (!r.renderer.empty())
            renderer = r.renderer;
    md << "# Performance\n\n"
       << "Written by `tools/bench` on " << today() << ".\n\n"
       << "- Renderer: " << renderer << " (Mesa, `LIBGL_ALWAYS_SOFTWARE=1`, on Xvfb)\n"
       << "- Machine: " << cpuModel() << ", " << sysconf(_SC_NPROCESSORS_ONLN) << " cores\n"
       << "- Frames: " << o.rounds << " rounds per viewer; each round draws every kind of frame once, "
       << "the kind that goes first moving on by one every round, each timed up to `glFinish`\n"
       << "- Starts: " << o.starts << " of each program, alternating with the empty GLUT program\n\n"
       << "Every viewer is measured in one process on one GL context. The *replay floor* is the same "
          "frame, recorded once through the GL recorder, sent from arrays through the same "
          "entry points: what is left above it is the viewer's own arithmetic. Ratios of frame times "
          "are the median over rounds of the viewer's time divided by the other frame's time in the "
          "same round. Start to first frame runs from the fork to the end of the first "
          "`glutSwapBuffers` (a preloaded library ends the program there); peak memory is the "
          "child's `ru_maxrss`. The goal is a frame within " << fixed(goal, 2)
       << "× of its replay floor.\n\n";

    md << "## Summary\n\n"
       << "| viewer | vertices per frame | frame time | ÷ replay floor | ÷ empty frame | ÷ peer | "
          "start to first frame ÷ empty GLUT window | peak memory ÷ empty GLUT program |\n"
       << "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n";
    for (const ViewerResult& r : results) {
        // Viewers with an error leave the loop here, since their variants may be missing and would
        // be null below.
        if (!r.error.empty()) {
            md << "| " << r.name << " | " << r.error << " | | | | | | |\n";
            continue;
        }
        const VariantResult* d = r.variant("display");
        // Null for a viewer without a peer, which the row shows as a dash.
        const VariantResult* peer = r.variant("peer");
        const double floorRatio = r.variant("replay")->ratio;
        md << "| " << r.name << " | " << d->vertices << " | " << ms(d->medianSeconds) << " | "
           << times(floorRatio) << (floorRatio <= goal ? "" : " (above the goal)") << " | "
           << times(r.variant("empty")->ratio) << " | " << (peer ? times(peer->ratio) : "—") << " | "
           << times(r.start.ratio) << " | " << times(r.start.viewerKiB / r.start.emptyKiB) << " |\n";
    }

    for (const ViewerResult& r : results) {
        md << "\n## " << r.name << "\n\n";
        if (!r.error.empty()) {
            md << "Not measured: " << r.error << ".\n";
            continue;
        }
        md << "| frame | vertices sent | vertices GL counted | median frame time | viewer's frame ÷ this |\n"
           << "| --- | ---: | ---: | ---: | ---: |\n";
        for (const VariantResult& v : r.variants)
            md << "| " << (v.name == "peer" ? "peer: " : "") << v.label << " | " << v.vertices << " | "
               << (v.countedVertices < 0 ? std::string("—") : std::to_string(v.countedVertices))
               << " | " << ms(v.medianSeconds) << " | " << times(v.ratio) << " |\n";
        // The start ratio is the median of the pairs' ratios, so it can differ from the quotient
        // of the two medians printed above it; the memory ratio is that quotient.
        md << "\n| program | start to first frame | peak memory |\n| --- | ---: | ---: |\n"
           << "| " << r.name << " | " << ms(r.start.viewerSeconds) << " | " << mib(r.start.viewerKiB) << " |\n"
           << "| empty GLUT program | " << ms(r.start.emptySeconds) << " | " << mib(r.start.emptyKiB) << " |\n"
           << "| ratio | " << times(r.start.ratio) << " | " << times(r.start.viewerKiB / r.start.emptyKiB)
           << " |\n";
    }
}

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int k = 1; k < argc; k++) {
        const std::string a = argv[k];
        // An option given last, with no value after it, fails this test and is refused by the "--"
        // branch below.
        if ((a == "--rounds" || a == "--starts" || a == "--out") && k + 1 < argc) {
            const std::string value = argv[++k];
            if (a == "--out") {
                o.out = value;
                continue;
            }
            // atoi gives 0 for text that is not a number, so that is refused along with 0 and
            // negative counts.
            const int n = std::atoi(value.c_str());
            if (n < 1)
                return false;
            (a == "--rounds" ? o.rounds : o.starts) = n;
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            o.only.push_back(a);
        }
    }
    return true;
}

} // namespace

// Exits with 2 for bad arguments and 1 when the scratch folder, a viewer or the report fails; a
// failed viewer does not stop the ones after it.
int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::cerr << "usage: bench_suite [--rounds N] [--starts N] [--out FILE] [VIEWER...]\n";
        return 2;
    }
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array.
    char dirTemplate[] = "/tmp/viewer-bench.XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::cerr << "bench_suite: cannot make a scratch folder\n";
        return 1;
    }
    std::vector<ViewerResult> results;
    bool ok = true;
    for (const ViewerPaths& v : allViewers) {
        if (!o.only.empty() && std::find(o.only.begin(), o.only.end(), v.name) == o.only.end())
            continue;
        std::cerr << "bench: " << v.name << "\n";
        results.push_back(benchViewer(v, o, dirTemplate));
        if (!results.back().error.empty()) {
            std::cerr << "bench: " << v.name << ": " << results.back().error << "\n";
            ok = false;
        }
    }
    std::filesystem::remove_all(dirTemplate);

    std::ofstream md(o.out);
    writeReport(md, results, o);
    // Closing flushes what is still buffered, so a late write error shows in md before the return
    // value is worked out.
    md.close();
    std::cerr << "bench: wrote " << o.out << "\n";
    return ok && md ? 0 : 1;
}
