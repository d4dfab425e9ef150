/*
 * Runs benchmark programs as child processes and turns what they print into Markdown report
 * sections and a series of scaling points. Each run has 900 seconds, and its captured standard
 * output is then split into lines: the primview functions pick lines by their first tab-separated
 * field, while the primgen one copies lines whole. A run counts only if it ended by itself with
 * status 0. `ok` and `error` are written on failure only, so the caller must set them beforehand,
 * and one flag can gather several sections.
 */
#include "program_parts.h"

#include "child_process.h"
#include "suite_text.h"

#include <cstdlib>
#include <sstream>

const char* const primviewKey = "primview";
const char* const primgenKey = "primgen";

namespace {

std::string measuredOn(const RunInfo& run) { return "Measured on " + run.date + ", " + run.renderer + ".\n\n"; }

// The kind stays in the result as field 0, so callers find the data from f[1] on.
std::vector<std::vector<std::string>> linesOf(const std::string& out, const std::string& kind)
{
    std::vector<std::vector<std::string>> found;
    std::stringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f = splitTabs(line);
        if (!f.empty() && f[0] == kind)
            found.push_back(f);
    }
    return found;
}

} // namespace

std::string primviewSection(const RunInfo& run, int rounds, bool& ok)
{
    std::ostringstream md;
    md << "## " << primviewKey << "\n\n" << measuredOn(run);
    if (std::string(PRIMVIEW_BENCH_PATH).empty()) {
        ok = false;
        md << "Not measured: primview is not built (it needs libpng).\n";
        return md.str();
    }
    const ChildRun r = runChild({PRIMVIEW_BENCH_PATH, std::to_string(rounds)}, {}, 900);
    const auto pairs = linesOf(r.out, "pair");
    // A clean exit without a single pair line counts as a failure too.
    if (!r.finished || r.status != 0 || pairs.empty()) {
        ok = false;
        md << "Not measured: primview_bench failed (status " << r.status << ").\n";
        return md.str();
    }
    md << "primview's own display callback (overlay off, 800 x 600 window) with its mesh drawn from "
          "vertex arrays by one `glDrawElements`, against the same frame around `gluSphere` or "
          "`glutSolidTorus` at about the same vertex count, in alternating rounds in one process, each "
          "timed up to `glFinish` (" << rounds << " rounds). The goal for the first two is at most 0.5×.\n\n"
       << "| frames | vertices (ours / other) | ours | other | ratio |\n| --- | ---: | ---: | ---: | ---: |\n";
    // Seven fields: the kind, the label, two vertex counts, two times already in milliseconds, and
    // the ratio. They are copied as text, so the bench's own rounding is what the table shows.
    for (const auto& f : pairs)
        if (f.size() == 7)
            md << "| " << f[1] << " | " << f[2] << " / " << f[3] << " | " << f[4] << " ms | " << f[5]
               << " ms | " << f[6] << " |\n";
    md << "\nVertices are those GL is given: the index count for `glDrawElements`.\n";
    return md.str();
}

// Densities after the round count switch primview_bench to its point lines. With no densities it
// runs its pairs instead, prints no point, and `error` is set even at status 0.
ScalingSeries primviewScalingSeries(const std::vector<int>& densities, int rounds, std::string& error)
{
    ScalingSeries s{"primview", "primview, vertex arrays (one sphere, as many vertices)", {}};
    if (std::string(PRIMVIEW_BENCH_PATH).empty()) {
        error = "primview is not built (it needs libpng)";
        return s;
    }
    std::vector<std::string> argv = {PRIMVIEW_BENCH_PATH, std::to_string(rounds)};
    for (int n : densities)
        argv.push_back(std::to_string(n));
    const ChildRun r = runChild(argv, {}, 900);
    // Field 1 is the series name and is skipped; density, vertices and seconds are fields 2 to 4.
    // Density 50 is drawn as a sphere of density 101 (2 * 50 + 1) but stays listed as 50.
    for (const auto& f : linesOf(r.out, "point"))
        if (f.size() == 5)
            s.points.push_back({std::atoi(f[2].c_str()), std::atoll(f[3].c_str()), std::atof(f[4].c_str())});
    // Points are read before this check, so a failed run can still return some; look at `error`
    // before using them.
    if (!r.finished || r.status != 0 || s.points.empty())
        error = "primview_bench failed (status " + std::to_string(r.status) + ")";
    return s;
}

std::string primgenSection(const RunInfo& run, const std::string& dir, bool& ok)
{
    std::ostringstream md;
    md << "## " << primgenKey << "\n\n" << measuredOn(run);
    const ChildRun r = runChild({EXPORT_BENCH_PATH, dir}, {}, 900);
    if (!r.finished || r.status != 0) {
        ok = false;
        md << "Not measured: export_bench failed (status " << r.status << ").\n";
        return md.str();
    }
    md << "primgen's PLY writer on a torus of about 10 million vertices, against one buffered write of "
          "as many bytes, both synced to disk, best of three (`export_bench`); the goals are at most "
          "1.5× the plain write and a peak memory of about two copies of the mesh. The solid (primgen's "
          "default export makes it, straight from the torus's grid as it is drawn, before the write) of the same "
          "torus, in a process of its own, against the as-drawn PLY export: the goals are at most as much again "
          "and a peak of at most 1.2 times the solid's own bytes. "
          "Every writer on the solid of the same torus, each in a process of its own, best of three: GLB and "
          "glTF within 1.2× the PLY writer's time, and GLB, glTF and 3MF holding at most about two copies of "
          "the mesh while writing (peak memory above the start, in solids).\n\n";
    std::stringstream lines(r.out);
    std::string line;
    // Each non-empty line of export_bench becomes a bullet unparsed, so its wording goes straight
    // into the report.
    while (std::getline(lines, line))
        if (!line.empty())
            md << "- " << line << "\n";
    return md.str();
}
