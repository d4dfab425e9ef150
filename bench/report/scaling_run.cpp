/*
 * Records one session of the sphere scene a density, times them all in a single child process and
 * parses its tab-separated output into series of points. The plotting half turns such a result
 * into data files and a gnuplot script, then runs gnuplot. Timing failures come back in the
 * result's error text, plotting failures as false.
 */
#include "scaling_run.h"

#include "child_process.h"
#include "suite_text.h"

#include <cstdio>
#include <fstream>
#include <sstream>

ScalingResult runScaling(const std::string& dir, const std::vector<int>& densities, double seconds)
{
    ScalingResult r;
    // Program and seconds take the first two places, so the session files begin at index 2, where
    // the removal loop starts.
    std::vector<std::string> timer = {SPHERE_SCALING_PATH, std::to_string(seconds)};
    for (int n : densities) {
        const std::string file = dir + "/sphere" + std::to_string(n) + ".session";
        const ChildRun rec = runChild({SPHERE_SCALING_RECORD_PATH, std::to_string(n), file}, {}, 120);
        if (!rec.finished || rec.status != 0) {
            r.error = "recording the sphere scene at density " + std::to_string(n) + " failed";
            return r;
        }
        timer.push_back(file);
    }
    const ChildRun run = runChild(timer, {}, 900);
    for (size_t k = 2; k < timer.size(); k++)
        std::remove(timer[k].c_str());
    if (!run.finished || run.status != 0) {
        r.error = "the scaling bench failed (status " + std::to_string(run.status) + ")";
        return r;
    }
    std::stringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = splitTabs(line);
        if (f.size() == 2 && f[0] == "renderer")
            r.renderer = f[1];
        if (f.size() == 3 && f[0] == "series")
            r.series.push_back({f[1], f[2], {}});
        // A point is filed under a series already read, so the series lines must come first; an
        // unknown key is dropped.
        if (f.size() == 5 && f[0] == "point")
            for (ScalingSeries& s : r.series)
                if (s.key == f[1])
                    s.points.push_back({std::atoi(f[2].c_str()), std::atoll(f[3].c_str()), std::atof(f[4].c_str())});
    }
    if (r.series.empty())
        r.error = "the scaling bench printed no series";
    return r;
}

bool drawScalingPlot(const ScalingResult& r, const std::string& dir, const std::string& png)
{
    const std::string script = dir + "/scaling.gp";
    std::ofstream gp(script);
    gp << "set terminal pngcairo size 960,640 font ',11'\n"
       << "set output " << gnuplotQuoted(png) << "\n"
       << "set title " << gnuplotQuoted("Sphere scene: frame time against vertices per frame (" + r.renderer + ")") << "\n"
       << "set xlabel 'thousands of vertices per frame'\nset ylabel 'frame time (ms)'\n"
       << "set grid\nset key left top\n"
       << "plot ";
    for (size_t k = 0; k < r.series.size(); k++) {
        const std::string data = dir + "/" + r.series[k].key + ".dat";
        std::ofstream out(data);
        // 80000 vertices in 0.002 s become "80 2".
        for (const ScalingPoint& p : r.series[k].points)
            out << double(p.vertices) / 1e3 << " " << p.seconds * 1e3 << "\n";
        gp << gnuplotQuoted(data) << " using 1:2 with linespoints pt 7 title " << gnuplotQuoted(r.series[k].label) << ", ";
    }
    // The series above each end in a comma, so this line closes the plot command. 1000.0 keeps
    // gnuplot from dividing integers, which would give 16.
    gp << "1000.0/60 with lines dashtype 2 lc 'black' title '16.7 ms (60 frames a second)'\n";
    // Closing flushes the script before gnuplot reads it, and a failed write shows in gp below.
    gp.close();
    const ChildRun run = runChild({"/usr/bin/env", "gnuplot", script}, {}, 60);
    return run.finished && run.status == 0 && gp;
}
