// bench_suite [OPTION...] [NAME...]: on the current X display, times each
// viewer as a real program against its replay floor, in one process against its
// replay, an empty frame and its GLU/GLUT peer, its start to the first frame and
// its peak memory, and the sphere scene's frame time against its vertices; and
// writes the report as Markdown. Naming viewers (or "scaling") measures only
// those and rewrites only their parts of an existing report.
#include "child_process.h"
#include "peers_part.h"
#include "program_parts.h"
#include "program_timing.h"
#include "report_write.h"
#include "scaling_run.h"
#include "suite_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The name is also the viewer's key in the report, the stem of its session file and the program's
// file name under --bin.
struct ViewerPaths {
    const char* name;
    const char* program;
    const char* recorder;
    const char* bench;
};

const ViewerPaths allViewers[] = {BENCH_VIEWER_PATHS};

// 238 is the last density with a gluSphere point, as it needs n + 1 = 239 slices; at 300 and 400
// sphere_scaling times its other series alone. A frame has 8 (n + 1)^2 vertices, so these run from
// 968 to 1286408.
const std::vector<int> densities = {10, 20, 35, 50, 75, 100, 150, 200, 238, 300, 400};

const char* const usage =
    "usage: bench_suite [--rounds N] [--program-rounds N] [--starts N] [--peer-rounds N] [--bin DIR] [--out FILE]\n"
    "                   [NAME...]\n"
    "  NAME: conicview globeview luneview bandview ringview superquadric, scaling, primview, primgen or peers;\n"
    "  none measures them all. --bin: where the installed programs are (default: the build tree).\n";

struct Options {
    int rounds = 100;
    int programRounds = 41;
    int starts = 9;
    int peerRounds = 7;
    std::string bin;
    std::string out = "docs/performance.md";
    std::vector<std::string> only;
    bool help = false;
};

// Serves twice: as the names the command line accepts and as the order of the sections in the
// report. A new part has to be listed here for both.
std::vector<std::string> knownNames()
{
    std::vector<std::string> names;
    for (const ViewerPaths& v : allViewers)
        names.push_back(v.name);
    names.push_back(scalingKey);
    names.push_back(primviewKey);
    names.push_back(primgenKey);
    names.push_back(peersKey);
    return names;
}

bool wanted(const Options& o, const std::string& name)
{
    return o.only.empty() || std::find(o.only.begin(), o.only.end(), name) != o.only.end();
}

// Reads the bench's tab-separated lines into r, passing over lines with another first field or
// field count. True only if the display, replay and empty variants are all there, so output cut
// short counts as a failed bench even when the exit status is 0.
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
    return r.variant("display") && r.variant("replay") && r.variant("empty");
}

// Records one session, which then feeds both the in-process bench and the frame player, so the two
// measure the same frames. The steps run in order and the first failure ends them: its reason goes
// to r.error, and what was measured before it stays in r.
ViewerResult benchViewer(const ViewerPaths& v, const Options& o, const std::string& dir)
{
    ViewerResult r;
    r.name = v.name;
    const std::string session = dir + "/" + v.name + ".session";
    const ChildRun rec = runChild({v.recorder, session}, {}, 60);
    if (!rec.finished || rec.status != 0) {
        r.error = "recording the session failed";
        return r;
    }
    const ChildRun bench = runChild({v.bench, session, std::to_string(o.rounds)}, {}, 900);
    if (!bench.finished || bench.status != 0 || !parseBench(bench.out, r)) {
        r.error = "the frame bench failed (status " + std::to_string(bench.status) + ")";
        return r;
    }
    const std::string program = o.bin.empty() ? v.program : o.bin + "/" + v.name;
    if (!timeProgram({program}, {FRAME_PLAYER_PATH, session}, o.programRounds, r.program)) {
        r.error = "a timed run of the program or the player failed";
        return r;
    }
    const bool wide = r.name == "superquadric";
    const std::vector<std::string> empty = {EMPTY_WINDOW_PATH, wide ? "640" : "600", wide ? "480" : "600"};
    // The last step, so a failure needs no early return; the bench and program results are kept
    // beside the error.
    if (!measureStarts({program}, empty, o.starts, r.start))
        r.error = "a start-up run did not reach its first frame";
    return r;
}

std::string cpuModel()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            // Steps over the colon and the blank after it: "model name : X" gives "X".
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

// False, with the reason on standard error, for anything it does not know.
bool parseOptions(int argc, char** argv, Options& o)
{
    // Names are checked while parsing, so a misspelt viewer ends the run before anything is
    // measured.
    const std::vector<std::string> names = knownNames();
    for (int k = 1; k < argc; k++) {
        const std::string a = argv[k];
        const bool takesValue =
            a == "--rounds" || a == "--program-rounds" || a == "--starts" || a == "--peer-rounds" || a == "--out" ||
            a == "--bin";
        // Parsing goes on after --help, so a bad argument later on the line still makes the run
        // fail with status 2 instead of printing the usage.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (takesValue && k + 1 == argc) {
            std::cerr << "bench_suite: " << a << " needs a value (see --help)\n";
            return false;
        } else if (takesValue) {
            const std::string value = argv[++k];
            if (a == "--out" || a == "--bin") {
                (a == "--out" ? o.out : o.bin) = value;
                continue;
            }
            // atoi gives 0 for text that does not start with a number, so the test below turns
            // away words as well as zero and negative counts.
            const int n = std::atoi(value.c_str());
            if (n < 1) {
                std::cerr << "bench_suite: " << a << " takes a positive count, not " << value << " (see --help)\n";
                return false;
            }
            (a == "--rounds"        ? o.rounds
             : a == "--starts"      ? o.starts
             : a == "--peer-rounds" ? o.peerRounds
                                    : o.programRounds) = n;
        } else if (a.rfind("-", 0) == 0) {
            std::cerr << "bench_suite: unknown option " << a << " (see --help)\n";
            return false;
        } else if (std::find(names.begin(), names.end(), a) == names.end()) {
            std::cerr << "bench_suite: unknown viewer " << a << " (known:";
            for (const std::string& n : names)
                std::cerr << " " << n;
            std::cerr << ")\n";
            return false;
        } else {
            o.only.push_back(a);
        }
    }
    return true;
}

} // namespace

// Measures the wanted parts one after another, then merges them into the report already at o.out.
// A part that fails clears ok but does not stop the others, so the report is still written and the
// exit status becomes 1; bad arguments give 2.
int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o))
        return 2;
    if (o.help) {
        std::cout << usage;
        return 0;
    }
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dirTemplate[] = "/tmp/viewer-bench.XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::cerr << "bench_suite: cannot make a scratch folder\n";
        return 1;
    }
    const std::string dir = dirTemplate;
    // The renderer is known only once a bench has printed it; each part that reports one replaces
    // the value, so the last one stands in the run's details.
    RunInfo run{today(), "unknown", cpuModel() + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores",
                o.rounds, o.programRounds, o.starts};
    std::vector<ViewerResult> results;
    bool ok = true;
    for (const ViewerPaths& v : allViewers) {
        if (!wanted(o, v.name))
            continue;
        std::cerr << "bench: " << v.name << "\n";
        // Kept even when it failed, so addViewer gets the error text too.
        results.push_back(benchViewer(v, o, dir));
        if (!results.back().renderer.empty())
            run.renderer = results.back().renderer;
        if (!results.back().error.empty()) {
            std::cerr << "bench: " << v.name << ": " << results.back().error << "\n";
            ok = false;
        }
    }
    ScalingResult scaling;
    // Pictures go to the report's own folder, so the report can name them by file name alone: with
    // docs/performance.md the plot is docs/sphere_scaling.png.
    const std::filesystem::path out(o.out);
    if (wanted(o, scalingKey)) {
        std::cerr << "bench: " << scalingKey << "\n";
        scaling = runScaling(dir, densities, 2.0);
        if (scaling.error.empty()) {
            // Measured apart from sphere_scaling and appended as one more line of the plot. It
            // reports failure through scaling.error, which then also holds back the drawing below.
            ScalingSeries ours = primviewScalingSeries(densities, 30, scaling.error);
            if (scaling.error.empty())
                scaling.series.push_back(ours);
        }
        scaling.plot = "sphere_scaling.png";
        if (scaling.error.empty() &&
            !drawScalingPlot(scaling, dir, (out.parent_path() / scaling.plot).string()))
            scaling.error = "gnuplot could not draw the plot";
        if (!scaling.renderer.empty())
            run.renderer = scaling.renderer;
        if (!scaling.error.empty()) {
            std::cerr << "bench: " << scalingKey << ": " << scaling.error << "\n";
            ok = false;
        }
    }
    std::string primviewPart, primgenPart, peersPart;
    if (wanted(o, primviewKey)) {
        std::cerr << "bench: " << primviewKey << "\n";
        primviewPart = primviewSection(run, 200, ok);
    }
    if (wanted(o, primgenKey)) {
        std::cerr << "bench: " << primgenKey << "\n";
        primgenPart = primgenSection(run, dir, ok);
    }
    if (wanted(o, peersKey)) {
        std::cerr << "bench: " << peersKey << "\n";
        peersPart = peersSection(run, o.peerRounds, dir, (out.parent_path() / "peers_generation.png").string(),
                                 "peers_generation.png", ok);
    }
    // The sessions, plot data and scripts in here are used up to the peers part, so the folder can
    // go only after it.
    std::filesystem::remove_all(dir);

    // Starts from the old report, so parts not measured in this run keep their rows and sections.
    // It must be read before the output stream below opens, since opening empties the file.
    ReportParts parts = readReport(o.out);
    for (const ViewerResult& r : results)
        addViewer(parts, r, run);
    if (wanted(o, scalingKey))
        addScaling(parts, scaling, run);
    // An empty text means the part was not asked for or gave nothing; either way the section read
    // from the old report stays.
    if (!primviewPart.empty())
        parts.sections[primviewKey] = primviewPart;
    if (!primgenPart.empty())
        parts.sections[primgenKey] = primgenPart;
    if (!peersPart.empty())
        parts.sections[peersKey] = peersPart;
    std::ofstream md(o.out);
    md << reportText(parts, knownNames(), run);
    // Closing flushes the text, so a write that fails late, as on a full disk, still reaches the
    // exit status through md.
    md.close();
    std::cerr << "bench: wrote " << o.out << "\n";
    return ok && md ? 0 : 1;
}
