/*
 * Measures how long mesh generators take and how much memory they use, and returns the result as
 * one Markdown section. Each generation is a child process whose printed key and value lines
 * become a map of numbers, and those maps are gathered per generator and size, one a round. Ratios
 * between two generators pair their maps by position, which is the round, so a failed run ends the
 * measurement before a table is written. Tables, goals and plot are then worked out from the same
 * collection, looked up by strings such as "sphere/VTK" that must be spelled alike where they are
 * stored and read. Trouble is told through a flag that this code sets to false and leaves alone
 * otherwise.
 */
#include "peers_part.h"

#include "bench_stats.h"
#include "child_process.h"
#include "suite_text.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

const char* const peersKey = "peers";

namespace {

// The import probe and the peers' generation commands both use this path, so what the probe finds
// holds for the runs that follow.
const char* const python = "/usr/bin/python3";

// One way of making a shape's mesh.
struct Generator {
    std::string shape;  // one of `shapes`
    std::string name;   // as the tables name it
    std::vector<std::string> command;  // before VERTICES REPEATS
    std::vector<std::string> tail;     // after them
    // True for the project's two forms. These also get a memcpy job for each size and leave the
    // ratio cells of their table rows empty, since the ratios are worked out in the peers' rows.
    bool project;
    // Its mesh stays small whatever size is asked (VTK's cone and cylinder
    // sources hold their resolution to 512), so it is made as many times a
    // process at every size as at the smallest.
    bool small = false;
};

// The project's two forms: the mesh as drawn (the GL stream) and the solid.
const char* const asDrawn = "project, as drawn";
// Both form names are more than labels: they are the second half of the sample keys and the keys
// of the plot's colours, and the floor table tells the forms apart by comparing pointers to these
// constants.
const char* const solidForm = "project, solid";

// Each shape and its peers: whether open3d and VTK make it, and whether their
// mesh is of one size whatever is asked (open3d's box, icosahedron and
// octahedron, VTK's cube and Platonic solids) or held small (VTK's cone and
// cylinder sources hold their resolution to 512). The formula torus has none:
// it is measured against the built-in torus.
struct ShapePeers {
    const char* shape;
    // fixedSize becomes `small` for the open3d generators and vtkSmall for the VTK one. The cone
    // has false and true, so open3d makes it once a process at 1M while VTK makes it 21 times.
    // fixedSize also keeps a shape out of the note on VTK's resolution limit.
    bool open3d, vtk, fixedSize, vtkSmall;
};
// The order here is the order of the tables' rows and of the plot's curves. A new shape also needs
// an entry in drawPlot's `mark`, where a missing one throws.
const ShapePeers shapePeers[] = {
    {"sphere", true, true, false, false},        {"torus", true, true, false, false},
    {"cone", true, true, false, true},           {"cylinder", true, true, false, true},
    {"superellipsoid", false, true, false, false}, {"box", true, true, true, true},
    {"cylinder-shape", true, true, false, true}, {"plane", false, true, false, false},
    {"disk", false, true, false, false},         {"capsule", false, true, false, false},
    {"icosphere", true, true, true, true},       {"octahedron", true, true, true, true},
    {"mobius", true, true, false, false},        {"klein", false, true, false, false},
    {"formula-torus", false, false, false, false},
};

std::vector<std::string> shapeNames()
{
    std::vector<std::string> names;
    for (const ShapePeers& p : shapePeers)
        names.push_back(p.shape);
    return names;
}
// Filled during dynamic initialisation, before main's body. It reads shapePeers, which holds
// constants alone and is defined above it, so the table is ready by then.
const std::vector<std::string> shapes = shapeNames();

// Turns the shape table into runnable commands: two project forms a shape, then up to two for
// open3d and one for VTK. The 15 shapes give 30 project entries, 18 for open3d (9 shapes, with and
// without normals) and 14 for VTK, 62 together.
std::vector<Generator> generators()
{
    const std::string gen = MESH_GENERATION_PATH, script = PEER_GENERATION_SCRIPT;
    std::vector<Generator> all;
    for (const ShapePeers& p : shapePeers) {
        const std::string shape = p.shape;
        // The last member is left out here, so `small` takes its default of false and the
        // project's meshes follow the repeats of their size.
        all.push_back({shape, asDrawn, {gen, shape}, {}, true});
        all.push_back({shape, solidForm, {gen, shape}, {"solid"}, true});
        if (p.open3d) {
            all.push_back({shape, "open3d", {python, script, "open3d", shape}, {}, false, p.fixedSize});
            all.push_back({shape, "open3d with vertex normals", {python, script, "open3d", shape}, {"normals"}, false,
                           p.fixedSize});
        }
        if (p.vtk)
            all.push_back({shape, "VTK", {python, script, "vtk", shape}, {}, false, p.vtkSmall});
    }
    return all;
}

// A formula surface against the same surface built in: the formula torus's
// time at most this many times the built-in torus's, on the same grid.
const double formulaGoal = 3.0;

// The solid's goals: ahead of every peer, per vertex and per triangle, in every
// row; its time within `floorGoal` times a memcpy of its bytes into fresh
// memory; its peak memory at most `memoryGoal` times its bytes at 1M and 10M.
const double floorGoal = 2.0, memoryGoal = 1.2;

std::string verdict(bool met) { return met ? " (met)" : " (not met)"; }

// What a goal checked row by row came to: how many of its figures met it, and
// which did not.
struct GoalTally {
    int met = 0, checked = 0;
    std::string missed;

    // Counts one figure. `met` grows by one when `ok` is true, as a bool adds as 0 or 1; otherwise
    // `what` joins the list of misses, parted by semicolons.
    void add(bool ok, const std::string& what)
    {
        checked++;
        met += ok;
        if (!ok)
            missed += (missed.empty() ? "" : "; ") + what;
    }
    // With 5 met of 6 rows it gives "not met (met in 5 of 6 rows; not in ...)", the misses in the
    // order they were added. With nothing checked, 0 equals 0 and the text reads as met.
    std::string text(const char* unit) const
    {
        const std::string all = std::to_string(checked) + " " + unit;
        return met == checked ? "met (all " + all + ")"
                              : "not met (met in " + std::to_string(met) + " of " + all + "; not in " + missed + ")";
    }
};

struct Size {
    double vertices;
    int repeats;  // generations a process, the median kept: small meshes take many
    const char* label;
};
// The index into this array is the int in the sample keys. Index 0 has to stay the small size: its
// repeats serve the generators marked small, and k > 0 picks the rows held to the memory goal. The
// goals' text also asks for indices 0, 1 and 2 by number.
const Size sizes[] = {{1e4, 21, "10k"}, {1e6, 1, "1M"}, {1e7, 1, "10M"}};

// key<TAB>value lines as numbers.
std::map<std::string, double> fieldsOf(const std::string& out)
{
    std::map<std::string, double> f;
    std::stringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // A line that does not split into exactly two parts is passed over, so other output of the
        // child does not become a field. atof gives 0 for text that is no number, and a key
        // printed twice keeps its last value.
        const std::vector<std::string> kv = splitTabs(line);
        if (kv.size() == 2)
            f[kv[0]] = std::atof(kv[1].c_str());
    }
    return f;
}

// One run: the fields it printed, or none (with the reason on standard error).
std::map<std::string, double> runOnce(std::vector<std::string> argv, bool& ok)
{
    const ChildRun r = runChild(argv, {}, 900);
    if (!r.finished || r.status != 0) {
        // The third argument is added to tell runs apart: for a Python command it is the peer's
        // library, for a project command the vertex count, for a memcpy run the byte count.
        std::cerr << "bench: peers: " << argv[0] << (argv.size() > 2 ? " " + argv[2] : "") << " failed (status "
                  << r.status << ")\n";
        // The flag is only ever lowered here, so a caller can pass the same one through many runs
        // and test it once at the end.
        ok = false;
        return {};
    }
    std::map<std::string, double> f = fieldsOf(r.out);
    // The peak as the kernel reports it at the child's exit: a running process's
    // own figure can lag behind its last pages.
    if (r.maxRssKiB > 0)
        f["rss_peak_kib"] = double(r.maxRssKiB);
    return f;
}

// Puts the size and repeats between the two halves of a command: {gen, "sphere"} with 1e6, 1 and
// {"solid"} becomes gen sphere 1000000 1 solid. The memcpy jobs pass a byte count as `n`. The size
// goes through `fixed` because std::to_string would give a double six decimals.
std::vector<std::string> withSize(const std::vector<std::string>& command, double n, int repeats,
                                  const std::vector<std::string>& tail)
{
    std::vector<std::string> argv = command;
    argv.push_back(fixed(n, 0));
    argv.push_back(std::to_string(repeats));
    argv.insert(argv.end(), tail.begin(), tail.end());
    return argv;
}

// What each generator (or the floor, key "memcpy SHAPE") made at each size, round by round.
using Samples = std::map<std::pair<std::string, int>, std::vector<std::map<std::string, double>>>;

// Gives for example "torus/open3d". Several lookups below, and drawPlot's floor curve, build this
// string by hand, so a change of the separator has to be made there too.
std::string key(const Generator& g) { return g.shape + "/" + g.name; }

// The median of one field over the rounds that have it. A round without the field is skipped and
// does not count as 0, which would pull the median down.
double field(const std::vector<std::map<std::string, double>>& rounds, const char* name)
{
    std::vector<double> v;
    for (const auto& r : rounds) {
        auto it = r.find(name);
        if (it != r.end())
            v.push_back(it->second);
    }
    return median(v);
}

// Median over rounds of (a's time / a's count) / (b's time / b's count).
double perRatio(const std::vector<std::map<std::string, double>>& a,
                const std::vector<std::map<std::string, double>>& b, const char* count)
{
    std::vector<double> ratios;
    // The rounds are paired by position, up to the shorter list. With 0.010 s for 10000 vertices
    // against 0.030 s for 20000, a round gives 1 µs over 1.5 µs, about 0.667: the first is ahead.
    for (std::size_t r = 0; r < a.size() && r < b.size(); r++) {
        // A count that is missing reads as 0, and the test below then leaves the round out, so
        // nothing is divided by zero. "seconds" is read with at(), which throws if a run printed
        // counts but no time.
        const double ca = a[r].count(count) ? a[r].at(count) : 0, cb = b[r].count(count) ? b[r].at(count) : 0;
        if (ca > 0 && cb > 0 && b[r].at("seconds") > 0)
            ratios.push_back((a[r].at("seconds") / ca) / (b[r].at("seconds") / cb));
    }
    // A median of ratios, not a ratio of medians: a spell in which the machine is slow touches
    // both runs of a round and largely cancels out.
    return median(ratios);
}

// Writes a gnuplot script and its data files into `dir`, which must exist as std::ofstream makes
// no directories, then runs gnuplot to write `png`. Sizes without samples are left out of a curve.
bool drawPlot(const std::vector<Generator>& gens, const Samples& s, const std::string& dir, const std::string& png)
{
    const std::string script = dir + "/peers.gp";
    std::ofstream gp(script);
    gp << "set terminal pngcairo size 1200,700 font ',11'\n"
       << "set output " << gnuplotQuoted(png) << "\n"
       << "set title 'Mesh generation into memory: time against vertices (median over rounds)'\n"
       << "set xlabel 'vertices'\nset ylabel 'time (ms)'\nset logscale xy\nset grid\n"
       << "set key outside right top\n"
       << "plot ";
    // A colour a generator, a point and dash a shape.
    const std::map<std::string, const char*> colour = {{asDrawn, "#7b2cbf"}, {solidForm, "#c77dff"},
                                                       {"open3d", "#2a9d8f"}, {"open3d with vertex normals", "#8ab17d"},
                                                       {"VTK", "#e76f51"}};
    // A point type and a dash type for each shape. Both this map and `colour` are read with at(),
    // so a shape or generator name that lacks an entry throws std::out_of_range.
    const std::map<std::string, std::pair<int, int>> mark = {
        {"sphere", {7, 1}},       {"torus", {5, 2}},      {"cone", {11, 4}},          {"cylinder", {13, 5}},
        {"superellipsoid", {9, 3}}, {"box", {4, 1}},      {"cylinder-shape", {14, 2}}, {"plane", {3, 3}},
        {"disk", {8, 3}},         {"capsule", {2, 4}},    {"icosphere", {6, 2}},      {"octahedron", {1, 5}},
        {"mobius", {15, 1}},      {"klein", {10, 4}},     {"formula-torus", {12, 5}}};
    bool first = true;
    for (const Generator& g : gens) {
        // The file's number is the generator's position in `gens`, found by pointer difference.
        // That works because `g` is a reference into the vector; with a copy the subtraction would
        // be meaningless.
        const std::string data = dir + "/peers_" + std::to_string(&g - gens.data()) + ".dat";
        // This stream lives for one turn of the loop, so its file is flushed and closed before
        // gnuplot starts.
        std::ofstream out(data);
        for (int k = 0; k < int(std::size(sizes)); k++) {
            auto it = s.find({key(g), k});
            if (it != s.end() && !it->second.empty())
                out << field(it->second, "vertices") << " " << field(it->second, "seconds") * 1e3 << "\n";
        }
        gp << (first ? "" : ", ") << gnuplotQuoted(data) << " using 1:2 with linespoints lw 2 lc rgb '"
           << colour.at(g.name) << "' pt " << mark.at(g.shape).first << " dashtype " << mark.at(g.shape).second
           << " title " << gnuplotQuoted(g.shape + ", " + g.name);
        first = false;
    }
    const std::string floor = dir + "/peers_floor.dat";
    std::ofstream out(floor);
    for (int k = 0; k < int(std::size(sizes)); k++) {
        // The floor curve joins two samples: the vertex count comes from the sphere's own runs and
        // the time from the copy of that mesh's bytes. A size that lacks either is skipped.
        auto project = s.find({std::string("sphere/") + asDrawn, k});
        auto copy = s.find({std::string("memcpy sphere/") + asDrawn, k});
        if (project != s.end() && copy != s.end())
            out << field(project->second, "vertices") << " " << field(copy->second, "fresh") * 1e3 << "\n";
    }
    // Closed by hand, as this stream is still in scope when gnuplot reads the file; without it the
    // last buffered lines could be missing. The script is closed before the run for the same
    // reason.
    out.close();
    // In gnuplot's single-quoted strings a doubled quote stands for one quote, hence the two in
    // the title.
    gp << ", " << gnuplotQuoted(floor)
       << " using 1:2 with lines lw 2 lc 'black' title 'memcpy of the sphere''s bytes (as drawn) into fresh memory'\n";
    gp.close();
    const ChildRun run = runChild({"/usr/bin/env", "gnuplot", script}, {}, 60);
    // Testing `gp` as well catches a script that could not be opened, written or closed, even if
    // gnuplot itself ended with status 0.
    return run.finished && run.status == 0 && gp;
}

// One start of a program to its exit, its output to /dev/null; -1 if it failed.
double startSeconds(const std::vector<std::string>& argv)
{
    // These pointers borrow the strings' own buffers, so `argv` must stay unchanged until the
    // spawn is done. The const_cast is there because posix_spawn takes char* const[], and the list
    // has to end in a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The clock starts after the file actions are built, so that setting them up is not counted in
    // the program's start.
    const double t = monotonicSeconds();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument must be a path to the program. It
    // returns an error number instead of -1, which is why the test below is against 0.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // Read after waitpid has returned, so the time covers the spawn, the run and the exit. A
    // program that was killed by a signal or left with another status than 0 counts as failed,
    // whatever its time.
    const double seconds = monotonicSeconds() - t;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// primgen's start (--version) against the minimal C and C++ programs, in turns.
std::string startSection(bool& ok)
{
    // The order matters: index 0 is the program the others are divided by, index 2 is primgen, and
    // the table's rows below use the same numbers.
    const std::vector<std::vector<std::string>> programs = {
        {MINIMAL_PROGRAM_PATH}, {MINIMAL_CXX_PROGRAM_PATH}, {PRIMGEN_PATH, "--version"}};
    std::vector<std::vector<double>> took(programs.size());
    std::vector<double> ratio;
    const int starts = 201;
    for (int r = 0; r < starts; r++) {
        double t[3];
        for (std::size_t k = 0; k < programs.size(); k++) {
            // Odd turns go backwards: 0, 1, 2 and then 2, 1, 0. The first and last programs thus
            // swap places from turn to turn, and neither gains from a fixed position. `t` is
            // indexed by program, not by place, so the ratio below holds in both directions.
            const std::size_t p = r % 2 ? programs.size() - 1 - k : k;
            t[p] = startSeconds(programs[p]);
            // A negative time is startSeconds' sign of failure. One failed start gives up the
            // whole comparison, and the sentence returned stands in the section where the table
            // would be.
            if (t[p] < 0) {
                ok = false;
                return "Not measured: " + programs[p][0] + " did not run.\n";
            }
            took[p].push_back(t[p]);
        }
        ratio.push_back(t[2] / t[0]);
    }
    // The libraries are extra information: if no line matches, `needed` stays empty, the text says
    // unknown, and `ok` is not touched.
    const ChildRun elf = runChild({"/usr/bin/env", "readelf", "-d", PRIMGEN_PATH}, {}, 60);
    std::string needed;
    std::stringstream lines(elf.out);
    std::string line;
    while (std::getline(lines, line)) {
        // 17 is the length of "Shared library: [", so the name starts at open + 17 and is close -
        // open - 17 long. For "Shared library: [libc.so.6]" with open at 0, close is 26 and the
        // length 9.
        const std::size_t open = line.find("Shared library: ["), close = line.rfind(']');
        if (line.find("(NEEDED)") != std::string::npos && open != std::string::npos && close > open)
            needed += (needed.empty() ? "" : ", ") + line.substr(open + 17, close - open - 17);
    }
    // The two ratios are made differently: the C++ program's divides one median by another,
    // primgen's is the median of the ratios taken turn by turn.
    std::ostringstream md;
    md << "\nprimgen's start: `primgen --version` from spawn to exit against a C program that does nothing and "
          "a C++ program that prints one line through iostream, "
       << starts << " starts each in turns (medians; the ratio is the median of primgen's over the C program's "
                    "in each turn). primgen's libraries: "
       << (needed.empty() ? "unknown" : needed) << ".\n\n"
       << "| program | start to exit | ÷ the C program |\n| --- | ---: | ---: |\n"
       << "| minimal C program | " << ms(median(took[0])) << " | 1.000× |\n"
       << "| minimal C++ program | " << ms(median(took[1])) << " | " << times(median(took[1]) / median(took[0]))
       << " |\n"
       << "| primgen --version | " << ms(median(took[2])) << " | " << times(median(ratio)) << " |\n";
    return md.str();
}

// Nanoseconds for one vertex or triangle: 0.05 s over 1000000 gives 50.0. A count of 0 gives a
// dash in place of a division by zero.
std::string ns(double seconds, double count) { return count > 0 ? fixed(seconds / count * 1e9, 1) : "—"; }

} // namespace

// Runs the measurement and returns the section's text. A failed probe or generation returns early
// with a section that says why; a failed start comparison or plot still returns the whole text. In
// these cases `ok` becomes false. `dir` takes the plot's script and data, `png` is the file
// gnuplot writes, and `plotName` is what the Markdown links to.
std::string peersSection(const RunInfo& run, int rounds, const std::string& dir, const std::string& png,
                         const std::string& plotName, bool& ok)
{
    std::ostringstream md;
    md << "## " << peersKey << "\n\n"
       << "Measured on " << run.date << ", " << run.machine << ".\n\n";
    // Kept apart from `ok`, so that a flag that comes in already false does not stop the rounds
    // below.
    bool ran = true;
    // The peers must be there: tools/bench installs them.
    const ChildRun probe = runChild({python, "-c", "import open3d, vtk"}, {}, 120);
    // Both modules are imported in one command, so the lack of either ends the section, the
    // project's own figures included.
    if (!probe.finished || probe.status != 0) {
        ok = false;
        md << "Not measured: /usr/bin/python3 cannot import open3d and vtk (Debian's python3-open3d and "
              "python3-vtk9, which tools/bench installs).\n";
        return md.str();
    }
    const std::vector<Generator> gens = generators();

    // A first run of the project's shapes gives each mesh's bytes for its memcpy floor.
    Samples s;
    std::map<std::pair<std::string, int>, double> meshBytes;
    // The condition on g.project makes the loop empty for peers. One generation a size is enough,
    // as nothing but the byte count is kept. If a run fails, the empty map yields 0 for "bytes",
    // and `ran` turns false, which keeps the rounds from starting with that 0 as a size.
    for (const Generator& g : gens)
        for (int k = 0; g.project && k < int(std::size(sizes)); k++)
            meshBytes[{key(g), k}] = runOnce(withSize(g.command, sizes[k].vertices, 1, g.tail), ran)["bytes"];

    // Every run of a round, the order turned by one each round and reversed every other one.
    struct Job {
        std::string key;
        // An index into `sizes`, not a count of vertices.
        int size;
        std::vector<std::string> argv;
    };
    // With 62 generators at three sizes and a memcpy run beside each of the 30 project entries at
    // each size, a round has 186 + 90 = 276 jobs.
    std::vector<Job> jobs;
    for (const Generator& g : gens)
        for (int k = 0; k < int(std::size(sizes)); k++) {
            // A generator held small takes the repeats of the first size throughout: VTK's cone
            // asked for 10M vertices is still made 21 times, open3d's once.
            jobs.push_back({key(g), k,
                            withSize(g.command, sizes[k].vertices, (g.small ? sizes[0] : sizes[k]).repeats, g.tail)});
            // The floor copies as many bytes as the mesh had in the first run, as often a process
            // as the mesh is made, under the mesh's key with "memcpy " before it.
            if (g.project)
                jobs.push_back({"memcpy " + key(g), k,
                                withSize({MESH_GENERATION_PATH, "memcpy"}, meshBytes[{key(g), k}],
                                         sizes[k].repeats, {})});
        }
    for (int r = 0; r < rounds && ran; r++) {
        // A fresh copy each round, so the turn below is counted from the same starting order and
        // does not add to the last round's.
        std::vector<Job> order = jobs;
        // For jobs A B C D, round 0 runs A B C D, round 1 is turned to B C D A and reversed to A D
        // C B, round 2 runs C D A B. The remainder keeps the iterator inside the list when there
        // are more rounds than jobs.
        std::rotate(order.begin(), order.begin() + r % order.size(), order.end());
        if (r % 2)
            std::reverse(order.begin(), order.end());
        std::cerr << "bench: peers: round " << r + 1 << " of " << rounds << "\n";
        for (const Job& j : order) {
            std::map<std::string, double> f = runOnce(j.argv, ran);
            // Leaves before the empty map of a failed run can be stored. The outer loop tests the
            // same flag, and the section then ends without tables.
            if (!ran)
                break;
            // One map a job and round, so position r in every list is round r. The ratios rely on
            // this when they pair two lists by position.
            s[{j.key, j.size}].push_back(f);
        }
    }
    if (!ran) {
        ok = false;
        md << "Not measured: a generation failed (see the bench's standard error).\n";
        return md.str();
    }

    // VTK's cone and cylinder sources stop at a resolution of 512, short of the
    // sizes (the peers of one size are told of apart).
    std::string shortOf;
    for (const Generator& g : gens) {
        // Comparing with the std::string compares the text, not the pointers. Box, icosphere and
        // octahedron are passed over here.
        const bool oneSize = std::any_of(std::begin(shapePeers), std::end(shapePeers),
                                         [&](const ShapePeers& p) { return p.shape == g.shape && p.fixedSize; });
        if (oneSize)
            continue;
        double most = 0;
        // The loop does nothing for a generator that is not small. What remains is VTK's cone,
        // cylinder and cylinder-shape, each named in the note if its largest mesh over the sizes
        // falls short of the last size asked.
        for (int k = 0; g.small && k < int(std::size(sizes)); k++)
            most = std::max(most, field(s[{key(g), k}], "vertices"));
        if (g.small && most < sizes[std::size(sizes) - 1].vertices)
            shortOf += std::string(shortOf.empty() ? "" : " and its ") + g.shape + " at most " + fixed(most, 0);
    }
    // Apart from the rounds, the figures in this prose are literals: the 21 repeats, the sizes,
    // the peers' vertex counts, the functions named. A change to `sizes`, `shapePeers` or the
    // generation programs needs a matching change here.
    md << "Each generator makes an indexed triangle mesh in memory: the project's shapes through the "
          "catalog (`bench/peers/mesh_generation`: positions, normals, triangles; the superellipsoid untextured; "
          "the cone the catalog's, both ends capped, the cylinder that cone with its top radius the bottom's; "
          "cylinder-shape the cylinder shape (`primgen cylinder`), capped, one row of side faces; the plane, the "
          "disk (an annulus of inner radius 0.25, as VTK's disk has a hole), the capsule, the icosphere, the "
          "octahedron (split by its detail) and mobius (the Mobius strip) the standard shapes; klein the Klein "
          "bottle as three formulas (`primgen parametric`, its figure-eight form, twisted join), and "
          "formula-torus the built-in torus's surface as formulas on the built-in torus's own grid), "
          "as drawn (the GL stream, as `primgen --as-drawn` writes it) and as the solid (made from the shape's "
          "grid as it is drawn, as primgen writes it by default), open3d's `TriangleMesh.create_sphere`, `create_torus`, "
          "`create_cone` and `create_cylinder` (split 1: one band of faces from end to end, as the project's) "
          "without and with `compute_vertex_normals`, and VTK's `vtkSphereSource`, `vtkConeSource` (which makes "
          "no normals), `vtkCylinderSource`, and `vtkParametricTorus` and `vtkParametricSuperEllipsoid` through "
          "`vtkParametricFunctionSource` (normals included), from Debian's python3-open3d and python3-vtk9 on "
          "`/usr/bin/python3` (`bench/peers/peer_generation.py`), the import not timed; for the standard shapes "
          "open3d's `create_box`, `create_cylinder`, `create_icosahedron`, `create_octahedron` and `create_mobius` "
          "(without and with normals) and VTK's `vtkCubeSource`, `vtkCylinderSource`, `vtkPlaneSource`, "
          "`vtkDiskSource`, `vtkCapsuleSource`, `vtkPlatonicSolidSource` (icosahedron, octahedron), and "
          "`vtkParametricMobius` and `vtkParametricKlein` through `vtkParametricFunctionSource` (VTK's Klein bottle "
          "is another parametrisation of the same surface). open3d's box, icosahedron and octahedron and VTK's cube "
          "and Platonic solids come in one size whatever is asked (8, 12 and 6 vertices; 24, 12 and 6): they are "
          "made 21 times a process at every size and their rows compare the project's cost per vertex and per "
          "triangle at the size with theirs at their one size, where a Python call is most of their time; they "
          "make less than the project (no subdivision, no segments). Neither peer has a torus knot, a lathe or a "
          "formula surface of the user's own: those are measured against the project's own built-in shapes only "
          "(the formula torus below). Each run is a process of its own; "
       << rounds << (rounds == 1 ? " round" : " rounds")
       << ", every run once a round, the order turned each round. At 10k vertices a process makes the "
          "mesh 21 times and keeps the median (its memory is then the heap's, as a program making many small "
          "meshes has it); at 1M and 10M it makes it once, in fresh memory. A time is the median over rounds; a ratio "
          "is the median over rounds of the project's time per vertex (or per triangle) over the other's in "
          "the same round, so below 1 the project is ahead. As drawn, the project has one triangle per vertex "
          "or fewer (its strips repeat each ring, the sphere covers itself twice, and the cone and the cylinder "
          "send each rim for the side and again for its cap), the peers about two; the solid has about two, as "
          "they do, the sphere's one cover only (half the triangles of the peers' sphere at the same drawn size), "
          "the cone and the cylinder fewer (a vertex record of their own for each rim's crease).";
    if (!shortOf.empty())
        md << " VTK's cone and cylinder sources hold their resolution to 512 (`VTK_CELL_SIZE`), so their meshes "
              "cannot reach these sizes (its "
           << shortOf
           << " vertices): they are made at the most they can at every size, 21 times a process, and those rows "
              "compare the project's cost per vertex and per triangle at the size with VTK's at its own. Their caps "
              "(and the cylinder's sides) are polygons of more than three corners, counted as the triangles they "
              "make (n − 2 each), their triangulation not timed.";
    md << "\n\n";

    md << "![mesh generation time against vertices](" << plotName << ")\n\n";
    md << "The solid's goal in each peer's row: ahead of it (a ratio below 1) per vertex and per triangle; "
          "each of its figures says whether it is met.\n\n";
    md << "| shape | size | generator | vertices | triangles | time | ns per vertex | ns per triangle | "
          "as drawn ÷ this, per vertex | per triangle | solid ÷ this, per vertex | per triangle |\n"
       << "| --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n";
    // The drawn form has no goal of its own, so its counts are kept apart for vertices and
    // triangles and reported as they are, while GoalTally judges the solid's.
    struct Tally {
        int aheadPerVertex = 0, aheadPerTriangle = 0;
        std::string behind;
    };
    Tally drawnTally;
    // Takes two figures a peer row, per vertex and per triangle: 32 peer generators at three sizes
    // are 96 rows and 192 figures.
    GoalTally ahead;
    int rows = 0;
    for (const Generator& g : gens)
        for (int k = 0; k < int(std::size(sizes)); k++) {
            // operator[] adds an empty list for a key without samples. Later lookups may add more,
            // but inserting into a std::map leaves references to its elements valid, so `these`
            // still holds while `ratios` looks up others.
            const auto& these = s[{key(g), k}];
            const double t = field(these, "seconds"), v = field(these, "vertices"), tri = field(these, "triangles");
            md << "| " << g.shape << " | " << sizes[k].label << " | " << g.name << " | " << fixed(v, 0) << " | "
               << fixed(tri, 0) << " | " << ms(t) << " | " << ns(t, v) << " | " << ns(t, tri) << " |";
            // Project rows close with four empty cells to fill the twelve columns, and leave
            // before `rows` is counted, so the goals speak of peer rows alone.
            if (g.project) {
                md << " | | | |\n";
                continue;
            }
            rows++;
            // Compares the project's mesh in the given form with this row's peer, for the same
            // shape and size. The project is the numerator, so a result below 1 means it costs
            // less per vertex or triangle.
            const auto ratios = [&](const char* form) {
                const auto& mine = s[{g.shape + "/" + form, k}];
                return std::pair{perRatio(mine, these, "vertices"), perRatio(mine, these, "triangles")};
            };
            const auto [dv, dt] = ratios(asDrawn);
            md << " " << fixed(dv, 3) << " | " << fixed(dt, 3) << " |";
            drawnTally.aheadPerVertex += dv < 1;
            drawnTally.aheadPerTriangle += dt < 1;
            // A tie at exactly 1 counts as behind, matching the strict test above. An entry reads
            // for example "cone 1M against VTK per vertex and per triangle".
            if (dv >= 1 || dt >= 1)
                drawnTally.behind += std::string(drawnTally.behind.empty() ? "" : "; ") + g.shape + " " +
                                     sizes[k].label + " against " + g.name + (dv >= 1 ? " per vertex" : "") +
                                     (dv >= 1 && dt >= 1 ? " and" : "") + (dt >= 1 ? " per triangle" : "");
            const auto [sv, st] = ratios(solidForm);
            md << " " << fixed(sv, 3) << verdict(sv < 1) << " | " << fixed(st, 3) << verdict(st < 1) << " |\n";
            const std::string row = g.shape + " " + sizes[k].label + " against " + g.name;
            ahead.add(sv < 1, row + " per vertex");
            ahead.add(st < 1, row + " per triangle");
        }

    md << "\nThe floor: each form's mesh bytes copied into memory fresh from the system (a mapping of its own, "
          "as it comes and made resident in one call first, as the mesh builder makes the room it reserves), and again into "
          "the same memory once warm. Peak memory is the generating process's peak resident set above what it "
          "held before it started on the mesh (at 10k vertices below the resident set's grain). The solid's goals, "
          "said with each of its figures: its time within "
       << fixed(floorGoal, 0) << "× the memcpy of its bytes into fresh memory, and its peak memory at most "
       << fixed(memoryGoal, 1) << "× its bytes at 1M and 10M vertices.\n\n"
       << "| shape | size | form | mesh bytes | time | memcpy, fresh | fresh, made resident | warm | "
          "time ÷ fresh | time ÷ fresh, made resident | peak memory above start ÷ mesh bytes |\n"
       << "| --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n";
    double drawnFloor = 0, drawnMemory = 0;  // the worst as drawn, at 1M and 10M vertices
    // Only the solid is added to these: 15 shapes at three sizes make 45 rows for the time, and
    // the two larger sizes 30 rows for the memory.
    GoalTally floorTally, memoryTally;
    for (const std::string& shape : shapes)
        for (const char* form : {asDrawn, solidForm})
            for (int k = 0; k < int(std::size(sizes)); k++) {
                const std::string gen = shape + "/" + form;
                const auto& mine = s[{gen, k}];
                const auto& copy = s[{"memcpy " + gen, k}];
                const double t = field(mine, "seconds"), bytes = field(mine, "bytes");
                const double fresh = field(copy, "fresh"), resident = field(copy, "fresh_resident"),
                             warm = field(copy, "warm");
                // The resident set figures are in KiB, the mesh in bytes, hence the 1024. A peak
                // of 150000 KiB from a start of 40000 gives 112640000 bytes; over a mesh of
                // 102400000 that is 1.1, within the goal. The lower bound of 1 on the divisor
                // avoids a division by zero.
                const double memory =
                    (field(mine, "rss_peak_kib") - field(mine, "rss_before_kib")) * 1024 / std::max(bytes, 1.0);
                // Compares pointers, which works because the loop takes `form` from the two
                // constants themselves. Another string with the same text would not be sure to
                // match.
                const bool solid = form == solidForm, large = k > 0;
                md << "| " << shape << " | " << sizes[k].label << " | " << form << " | "
                   << fixed(bytes / 1048576, 1) << " MiB | " << ms(t) << " | " << ms(fresh) << " | "
                   << ms(resident) << " | " << ms(warm) << " | " << fixed(t / fresh, 2)
                   << (solid ? verdict(t / fresh <= floorGoal) : "") << " | " << fixed(t / resident, 2) << " | "
                   << fixed(memory, 3) << (solid && large ? verdict(memory <= memoryGoal) : "") << " |\n";
                const std::string row = shape + " " + sizes[k].label;
                if (solid) {
                    floorTally.add(t / fresh <= floorGoal, row + " " + fixed(t / fresh, 2) + "×");
                    if (large)
                        memoryTally.add(memory <= memoryGoal, row + " " + fixed(memory, 3) + "×");
                } else if (large) {
                    // As drawn there is no limit to pass, so the worst ratio over the shapes at
                    // the two larger sizes is kept and told in the goals' text.
                    drawnFloor = std::max(drawnFloor, t / fresh);
                    drawnMemory = std::max(drawnMemory, memory);
                }
            }

    // The formula torus against the built-in torus, the same surface on the same grid.
    md << "\nA formula surface against the same surface built in: the built-in torus's surface as three formulas "
          "of u and v (`primgen parametric`, muparser) on the built-in torus's own grid (u round the ring its "
          "wraps, v round the tube its segments), against the built-in torus, each form in its own process as "
          "above; the ratio is the median over rounds of the formula's time over the built-in's in the same round. "
          "The goal: within "
       << fixed(formulaGoal, 0)
       << "× the built-in torus's time, as the solid (primgen's default) and as drawn (where the formula's Faces "
          "grid sends three vertices a triangle, the torus's strips one).\n\n"
       << "| size | form | formula torus | built-in torus | vertices, formula / built-in | formula ÷ built-in |\n"
       << "| --- | --- | ---: | ---: | ---: | ---: |\n";
    GoalTally formulaTally;
    for (const char* form : {solidForm, asDrawn})
        for (int k = 0; k < int(std::size(sizes)); k++) {
            const auto& formula = s[{std::string("formula-torus/") + form, k}];
            const auto& builtIn = s[{std::string("torus/") + form, k}];
            // Whole times are compared here, not times per vertex. As drawn the two meshes hold
            // different numbers of vertices for the same grid, so a ratio per vertex would favour
            // the formula torus, which sends more.
            std::vector<double> ratio;
            for (std::size_t r = 0; r < formula.size() && r < builtIn.size(); r++)
                if (builtIn[r].at("seconds") > 0)
                    ratio.push_back(formula[r].at("seconds") / builtIn[r].at("seconds"));
            const double q = median(ratio);
            md << "| " << sizes[k].label << " | " << form << " | " << ms(field(formula, "seconds")) << " | "
               << ms(field(builtIn, "seconds")) << " | " << fixed(field(formula, "vertices"), 0) << " / "
               << fixed(field(builtIn, "vertices"), 0) << " | " << fixed(q, 2) << "×" << verdict(q <= formulaGoal)
               << " |\n";
            formulaTally.add(q <= formulaGoal, std::string(form) + " " + sizes[k].label + " " + fixed(q, 2) + "×");
        }

    // Sets the drawn torus against open3d's without normals, whose key is "torus/open3d"; the one
    // with normals has a longer name and is not meant here.
    const auto torusAt = [&](int k) {
        return fixed(perRatio(s[{std::string("torus/") + asDrawn, k}], s[{"torus/open3d", k}], "vertices"), 3) + "×";
    };
    md << "\nGoals:\n\n"
       << "- " << asDrawn << ": ahead of every peer in every row per vertex in " << drawnTally.aheadPerVertex
       << " of " << rows << " rows, per triangle in " << drawnTally.aheadPerTriangle << " of " << rows
       << (drawnTally.behind.empty() ? "" : " (behind: " + drawnTally.behind + ")")
       << "; against open3d's torus without normals, per vertex, " << torusAt(0) << ", " << torusAt(1) << ", "
       << torusAt(2) << " at 10k, 1M, 10M vertices; at most " << fixed(drawnFloor, 2)
       << "× a memcpy of its bytes into fresh memory and a peak memory of at most " << fixed(drawnMemory, 3)
       << "× its bytes, at 1M and 10M vertices.\n"
       << "- " << solidForm << ", ahead of open3d (without and with normals) and VTK per vertex and per triangle "
          "for every shape at 10k, 1M and 10M vertices: "
       << ahead.text("figures") << ".\n"
       << "- " << solidForm << ", its time within " << fixed(floorGoal, 0)
       << "× a memcpy of its bytes into fresh memory, at every size: " << floorTally.text("rows") << ".\n"
       << "- " << solidForm << ", its peak memory at most " << fixed(memoryGoal, 1)
       << "× its bytes at 1M and 10M vertices: " << memoryTally.text("rows") << ".\n"
       << "- The formula torus within " << fixed(formulaGoal, 0) << "× the built-in torus's time, as the solid and "
          "as drawn, at 10k, 1M and 10M vertices: "
       << formulaTally.text("rows") << ".\n";
    // This explanation is fixed text, added whatever the tallies came to. None of its figures is
    // worked out from the samples, so it has to be kept in step by hand with the generators and
    // with what a profile shows.
    md << "\nWhere a goal is not met, what the profile shows in the way:\n\n- As drawn, per triangle, against open3d's torus without normals: the strip sends every ring twice, so the mesh as drawn has one triangle per vertex where the peers have two, and it carries normals, which that open3d call does not make; at 10k vertices most of the time is the allocator handing the arrays' pages back between repeats and faulting them in again.\n- The solid is made straight from each shape's grid as its tessellator sends: the tessellator itself is most of a profile, then the system's work on fresh memory and the cells' triangles. The cone and the cylinder: beyond 8192 segments the conic tessellator works out each radial direction's sine and cosine again for the side and for each cap (its kept values live on the stack), and a solid cone keeps three records a position (its rim's crease and a normal per column at the apex), so it has fewer triangles a record than the peers' meshes, which share one normal a vertex.\n- The standard shapes (box, cylinder-shape, plane, disk, capsule, icosphere, octahedron, mobius) and the formula surfaces are drawn on a Faces grid. Those on row grids of up to 2^17 nodes (at 10k vertices all but the box, the icosphere and the octahedron) make their solid in one pass over the grid's cells: each node's floats worked out where it is first a corner, its record made at once, each triangle written as it comes. What is left at 10k vertices is the pass that checks the faces (corners on one float, faces on a line, normals against their faces; for a closed solid thin faces and the volume), the nodes' own arithmetic (the Mobius strip's and the cylinder's normals a square root and a division a node) and the system's work on the arrays' pages, which the allocator hands back between a process's repeats; a surface with no inside (the Mobius strip) also looks for positions on one float. The larger grids, the box, the icosphere and the octahedron make the nodes' floats and the list of triangles first (on the threads) and the solid from that list, so the solid writes its bytes about twice, most of it in fresh memory: at 1M and 10M vertices that is most of a profile, the system's work on fresh pages first.\n- The cylinder shape's solid keeps a record apart for each cap's rim (a crease: the side's normal and the cap's), so it has one triangle a record where open3d's cylinder, which makes no normals and shares its rims between caps and side, has two; VTK's cylinder and disk sources make their meshes in one pass of their own, without a weld or a check of the faces, and VTK's cylinder is held at 2048 vertices.\n- Against peers of one size (open3d's box, icosahedron and octahedron, VTK's cube and Platonic solids, whatever is asked) the comparison is of the project's cost per vertex at the size with a Python call that makes 6 to 24 vertices: they make far less (no segments, no subdivision).\n- The formula torus: muparser interprets the three expressions, as one list, at every node and at the two points a little way on in u and in v that give its normal: three evaluations a node, each of five sines and cosines (about 100 ns a point), several times the work of a whole vertex of the built-in torus. They run on the threads, each thread making its own parser (tens of microseconds) and the threads started one after another: at 10k vertices that start and the evaluations are most of the time. As drawn, a Faces grid sends three vertices a triangle where the torus's strips send about one, so the formula torus's mesh as drawn holds three times the built-in torus's vertices.\n- primgen's start: it loads lib3MF (with libzip, libcrypto, libbz2 and libz), libpng and tinygltf for the writers, and libstdc++, which alone takes a C++ program to about 2× the C program; within 1.5× would need the writers' libraries loaded only when their format is asked for, and the C++ runtime linked in.\n";
    // Timed after the rounds are over, so these short starts do not run beside a mesh generation.
    md << startSection(ok);
    // The image link is already in the text by now. If the plot fails, the tables stay and a line
    // at the end says so.
    if (!drawPlot(gens, s, dir, png)) {
        ok = false;
        md << "\nThe plot was not drawn: gnuplot failed.\n";
    }
    return md.str();
}
