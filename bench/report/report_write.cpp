/*
 * Keeps the Markdown performance report up to date when a run measures just some of its parts.
 * readReport splits an existing report into summary rows and sections, addViewer and addScaling
 * replace the entries they have new results for, and reportText puts everything together again
 * under a freshly written introduction. The text is therefore both output and input: headings, the
 * first cell of a summary row and the blank lines between sections must stay in a form readReport
 * can take apart. Times are in seconds until they are formatted.
 */
#include "report_write.h"

#include "bench_stats.h"
#include "suite_text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

// Differs from the section's heading, scalingTitle; readReport translates the heading back to this
// key.
const char* const scalingKey = "scaling";

namespace {

// The highest frame time over the replay floor that still meets the goal: a ratio of 1.05 passes,
// 1.06 is marked in the summary. The introduction prints the same constant.
const double goal = 1.05;
// One frame at 60 a second, about 16.7 ms. The scaling section spells that figure out in its text
// and table head, so a change here needs a change there.
const double frameBudget = 1.0 / 60;
const char* const scalingTitle = "Frame time against vertices";

std::string measured(const RunInfo& run) { return "Measured on " + run.date + ", " + run.renderer + ".\n\n"; }

// Ten columns; both kinds of row that addViewer writes must have as many cells.
std::string summaryHead()
{
    return "| viewer | vertices per frame | frame time | ÷ replay floor | lowest–highest round | "
           "peak memory drawing | start to first frame ÷ empty GLUT window | "
           "peak memory at first frame ÷ empty GLUT program | in one process: ÷ replay | ÷ peer |\n"
           "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n";
}

// The sphere density whose scene sends `vertices`: 8 (n + 1)^2 of them.
double densityFor(double vertices) { return std::sqrt(vertices / 8.0) - 1.0; }

// Where the series' measured frame time first passes `budget`, between the two
// densities around it; below 0 where no measured pair brackets it.
double crossing(const ScalingSeries& s, double budget)
{
    // The points must be in rising order of vertices. With 1000 vertices at 10 ms and 2000 at 20
    // ms, a budget of 15 ms gives 1000 + 5 / 10 * 1000 = 1500. The test on the pair also keeps the
    // divisor above zero.
    for (size_t k = 1; k < s.points.size(); k++) {
        const ScalingPoint& a = s.points[k - 1];
        const ScalingPoint& b = s.points[k];
        if (a.seconds <= budget && b.seconds > budget)
            return double(a.vertices) +
                   (budget - a.seconds) / (b.seconds - a.seconds) * double(b.vertices - a.vertices);
    }
    return -1;
}

} // namespace

// A file that cannot be opened gives empty parts, so a first run needs no special case. Lines
// before the first "## " heading have no key and are dropped, as reportText writes the
// introduction anew.
ReportParts readReport(const std::string& path)
{
    ReportParts parts;
    std::ifstream in(path);
    std::string line, key;
    bool summary = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            const std::string title = line.substr(3);
            summary = title == "Summary";
            // The summary gets an empty key because its lines are kept one by one as rows. For
            // other headings the heading line itself falls through to the append below and becomes
            // the first line of its section.
            key = summary ? "" : title == scalingTitle ? scalingKey : title;
        }
        if (summary && line.rfind("| ", 0) == 0) {
            // The first cell is the viewer's name: in "| globeview | 1200 |" the next " |" is at
            // 11, so 11 - 2 = 9 characters are taken from position 2. The column heads and the
            // dashed line are skipped, since summaryHead supplies them.
            const std::string name = line.substr(2, line.find(" |", 2) - 2);
            if (name != "viewer" && name.find("---") == std::string::npos)
                parts.rows[name] = line + "\n";
        } else if (!summary && !key.empty()) {
            parts.sections[key] += line + "\n";
        }
    }
    // reportText puts a blank line before each section, which is read back as the end of the
    // section above. Cutting the text to one final newline keeps these blank lines from piling up
    // with every rewrite.
    for (auto& [name, text] : parts.sections)
        while (text.size() > 1 && text.compare(text.size() - 2, 2, "\n\n") == 0)
            text.pop_back();
    return parts;
}

// Replaces the viewer's summary row and section together, also when the measurement failed, so
// numbers from an earlier run do not stay beside a new error. Without an error, `r` must hold the
// variants "display" and "replay", which are used without a null check; "peer" may be absent.
void addViewer(ReportParts& parts, const ViewerResult& r, const RunInfo& run)
{
    std::ostringstream row, md;
    md << "## " << r.name << "\n\n" << measured(run);
    if (!r.error.empty()) {
        // The error takes the second cell and eight empty cells follow, to fill the ten columns.
        row << "| " << r.name << " | " << r.error << " | | | | | | | | |\n";
        md << "Not measured: " << r.error << ".\n";
        parts.rows[r.name] = row.str();
        parts.sections[r.name] = md.str();
        return;
    }
    const ProgramResult& p = r.program;
    const VariantResult* d = r.variant("display");
    const VariantResult* peer = r.variant("peer");
    row << "| " << r.name << " | " << d->vertices << " | " << ms(p.programSeconds) << " | " << times(p.ratio)
        << (p.ratio <= goal ? "" : " (above the goal)") << " | " << times(p.lowest) << "–" << times(p.highest)
        << " | " << mib(p.programKiB) << " | " << times(r.start.ratio) << " | "
        << times(r.start.viewerKiB / r.start.emptyKiB) << " | " << times(r.variant("replay")->ratio) << " | "
        << (peer ? times(peer->ratio) : "—") << " |\n";
    parts.rows[r.name] = row.str();

    md << "The installed program against its session replayed by `frame_player`, " << p.rounds
       << " rounds:\n\n"
       << "| program | median frame time | peak memory drawing | program ÷ player, median over rounds | "
          "lowest–highest round |\n| --- | ---: | ---: | ---: | ---: |\n"
       << "| " << r.name << " | " << ms(p.programSeconds) << " | " << mib(p.programKiB) << " | "
       << times(p.ratio) << " | " << times(p.lowest) << "–" << times(p.highest) << " |\n"
       << "| frame_player | " << ms(p.playerSeconds) << " | " << mib(p.playerKiB) << " | | |\n\n"
       << "In one process, " << run.rounds << " rounds:\n\n"
       << "| frame | vertices sent | vertices GL counted | median frame time | viewer's frame ÷ this |\n"
       << "| --- | ---: | ---: | ---: | ---: |\n";
    // A negative countedVertices means there is no count from GL and is shown as a dash.
    for (const VariantResult& v : r.variants)
        md << "| " << (v.name == "peer" ? "peer: " : "") << v.label << " | " << v.vertices << " | "
           << (v.countedVertices < 0 ? std::string("—") : std::to_string(v.countedVertices)) << " | "
           << ms(v.medianSeconds) << " | " << times(v.ratio) << " |\n";
    md << "\nStart-up, " << run.starts << " starts each:\n\n"
       << "| program | start to first frame | peak memory at first frame |\n| --- | ---: | ---: |\n"
       << "| " << r.name << " | " << ms(r.start.viewerSeconds) << " | " << mib(r.start.viewerKiB) << " |\n"
       << "| empty GLUT program | " << ms(r.start.emptySeconds) << " | " << mib(r.start.emptyKiB) << " |\n"
       << "| ratio | " << times(r.start.ratio) << " | " << times(r.start.viewerKiB / r.start.emptyKiB) << " |\n";
    parts.sections[r.name] = md.str();
}

// Without an error, the first series must exist and have points: its ends give the density range
// in the text, and its densities decide the rows of the table.
void addScaling(ReportParts& parts, const ScalingResult& r, const RunInfo& run)
{
    std::ostringstream md;
    md << "## " << scalingTitle << "\n\n" << measured(run);
    if (!r.error.empty()) {
        md << "Not measured: " << r.error << ".\n";
        parts.sections[scalingKey] = md.str();
        return;
    }
    md << "Four spheres placed as in globeview, at densities n from " << r.series[0].points.front().density
       << " to " << r.series[0].points.back().density
       << " (8 (n + 1)² vertices a frame), timed in one process in alternating rounds up to `glFinish`: "
          "the sphere tessellator, the replay of its recorded frame, and `gluSphere` with n + 1 slices "
          "and stacks, which sends as many vertices (GLU draws at most 239 of each, so its line ends at "
          "n = 238).\n\n"
       << "![frame time against vertices per frame](" << r.plot << ")\n\n";

    md << "| density | vertices per frame |";
    for (const ScalingSeries& s : r.series)
        md << " " << s.label << " |";
    md << "\n| ---: | ---: |";
    for (size_t k = 0; k < r.series.size(); k++)
        md << " ---: |";
    md << "\n";
    // The other series are matched by density and not by position, because a series can stop early
    // or skip a density; such a cell shows a dash. A density missing from the first series gets no
    // row.
    for (const ScalingPoint& p : r.series[0].points) {
        md << "| " << p.density << " | " << p.vertices << " |";
        for (const ScalingSeries& s : r.series) {
            std::string cell = "—";
            for (const ScalingPoint& q : s.points)
                if (q.density == p.density)
                    cell = ms(q.seconds);
            md << " " << cell << " |";
        }
        md << "\n";
    }

    md << "\nA least-squares line through each series gives its cost per vertex (the slope) and its "
          "fixed cost a frame; a frame passes 16.7 ms (60 frames a second) where the measured times "
          "cross it, between the two densities around it, or where the line does when no measured pair "
          "brackets it (marked *line*).\n\n"
       << "| series | cost per vertex | fixed cost a frame | passes 16.7 ms at | density |\n"
       << "| --- | ---: | ---: | ---: | ---: |\n";
    for (const ScalingSeries& s : r.series) {
        std::vector<double> x, y;
        for (const ScalingPoint& p : s.points) {
            x.push_back(double(p.vertices));
            y.push_back(p.seconds);
        }
        // x is in vertices and y in seconds, so the slope is seconds per vertex: 2e-8 is shown as
        // 20 ns. The intercept is the time a frame would take with no vertices.
        const LineFit f = fitLine(x, y);
        double at = crossing(s, frameBudget);
        // Must be noted before `at` is overwritten, as it decides the *line* mark.
        const bool fromLine = at < 0;
        // Solves intercept + slope * v = budget: at 2 ms fixed and 10 ns a vertex, (16.67 - 2) ms
        // / 10 ns is about 1.47 million vertices. A line that does not rise has no such point, and
        // one that starts above the budget gives a negative result; both end up as dashes.
        if (fromLine)
            at = f.slope > 0 ? (frameBudget - f.intercept) / f.slope : -1;
        md << "| " << s.label << " | " << fixed(f.slope * 1e9, 1) << " ns | " << ms(f.intercept) << " | "
           << (at > 0 ? std::to_string(static_cast<long long>(std::lround(at))) + " vertices" +
                            (fromLine ? " (*line*)" : "")
                      : std::string("—"))
           << " | " << (at > 0 ? fixed(densityFor(at), 0) : std::string("—")) << " |\n";
    }
    parts.sections[scalingKey] = md.str();
}

// `names` sets the order of rows and sections. The settings listed at the top are those of the
// current run, even where older rows and sections are carried over.
std::string reportText(const ReportParts& parts, const std::vector<std::string>& names, const RunInfo& run)
{
    std::ostringstream md;
    md << "# Performance\n\n"
       << "Written by `tools/bench` on " << run.date << "; a run that names some viewers rewrites only "
          "their rows and sections, each of which says when it was measured.\n\n"
       << "- Renderer: " << run.renderer << " (Mesa, `LIBGL_ALWAYS_SOFTWARE=1`, on Xvfb)\n"
       << "- Machine: " << run.machine << "\n"
       << "- Real programs: " << run.programRounds << " rounds a viewer, each one run of the installed "
          "program and one of the frame player, in turn, the one that goes first changing every round\n"
       << "- In one process: " << run.rounds << " rounds a viewer, each drawing every kind of frame once\n"
       << "- Starts: " << run.starts << " of each program, alternating with the empty GLUT program\n\n"
       << "**How the real programs are timed.** Each of the six programs, as `cmake --install` puts it, "
          "unchanged, runs in its own process with a preloaded library (`frame_clock`) that keeps it "
          "redrawing and times it: a program without an idle callback gets one that only calls "
          "`glutPostRedisplay`, superquadric keeps its own, and every `glutSwapBuffers` is timed on the "
          "monotonic clock. After 0.3 s of warm-up the swap-to-swap intervals of the next 0.5 s (at least "
          "10 frames) are kept and the program ends; its frame time is their median. Its *replay floor* "
          "is `frame_player`, a program of its own that opens a window of the same size and sends the "
          "program's init, reshape and frame, recorded once through the GL recorder (the recorder checks "
          "that the replay sends the same calls, bit for bit), from arrays, timed by the same library. "
          "The program and the player take turns, so that noise on the machine falls on both; the ratio "
          "is the median over rounds of the program's frame time over the player's in the same round. "
          "Peak memory drawing is the timed run's `ru_maxrss`. Start to first frame runs from the fork "
          "to the end of the first `glutSwapBuffers` (another preloaded library ends the program there), "
          "against an empty GLUT program of the same window size. The goal is a frame within "
       << fixed(goal, 2)
       << "× of its replay floor.\n\n"
          "*In one process*, each viewer's scene is linked into a bench that draws its display, the "
          "replay, an empty frame and, for globeview, conicview and ringview, the same scene drawn with "
          "`gluSphere`, `gluCylinder`/`gluDisk` or `glutSolidTorus` at about the same vertex count, each "
          "timed up to `glFinish`.\n\n"
       << "## Summary\n\n"
       << summaryHead();
    // A name without a row is passed over, and a row whose name is not in `names` is left out of
    // the report, unlike a section, which is still written at the end.
    for (const std::string& n : names)
        if (parts.rows.count(n))
            md << parts.rows.at(n);
    // The newline in front is the blank line that readReport trims off again.
    for (const std::string& n : names)
        if (parts.sections.count(n))
            md << "\n" << parts.sections.at(n);
    // The sections other benches write (bench/python's) are kept after these.
    for (const auto& [name, text] : parts.sections)
        if (std::find(names.begin(), names.end(), name) == names.end())
            md << "\n" << text;
    return md.str();
}
