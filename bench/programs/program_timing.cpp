#include "program_timing.h"

#include "bench_stats.h"
#include "child_process.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

struct Run {
    bool ok = false;
    double seconds = 0;  // first frame, or the median frame
    double kiB = 0;      // peak memory
};

// One start of a program that ends itself at its first frame.
Run startOnce(const std::vector<std::string>& argv)
{
    const ChildRun run = runChild(argv, {std::string("LD_PRELOAD=") + FIRST_FRAME_EXIT_PATH}, 30);
    Run f;
    const size_t at = run.out.find("first-frame ");
    if (!run.finished || run.status != 0 || at == std::string::npos)
        return f;
    f.ok = true;
    f.seconds = std::atoll(run.out.c_str() + at + 12) * 1e-9 - run.startedAt;
    f.kiB = double(run.maxRssKiB);
    return f;
}

// One run of a program kept redrawing until frame_clock has timed enough frames.
Run framesOnce(const std::vector<std::string>& argv)
{
    const ChildRun run = runChild(argv, {std::string("LD_PRELOAD=") + FRAME_CLOCK_PATH}, 60);
    Run f;
    const size_t at = run.out.find("frame-ns");
    if (!run.finished || run.status != 0 || at == std::string::npos)
        return f;
    std::stringstream line(run.out.substr(at + 8));
    std::vector<double> frames;
    for (double ns; line >> ns;)
        frames.push_back(ns * 1e-9);
    f.ok = !frames.empty();
    f.seconds = median(frames);
    f.kiB = double(run.maxRssKiB);
    return f;
}

// A run that fails is tried twice more, said on standard error: a busy
// machine can make one connection to the X server fail.
Run tried(Run (*once)(const std::vector<std::string>&), const std::vector<std::string>& argv)
{
    Run f = once(argv);
    for (int retry = 0; retry < 2 && !f.ok; retry++) {
        std::cerr << "bench: " << argv[0] << " failed; running it again\n";
        f = once(argv);
    }
    return f;
}

struct Pairs {
    std::vector<double> a, b, ratios, aKiB, bKiB;
};

// Runs a and b `count` times each, a first in even rounds and b first in odd ones.
bool alternate(Run (*once)(const std::vector<std::string>&), const std::vector<std::string>& a,
               const std::vector<std::string>& b, int count, Pairs& p)
{
    for (int k = 0; k < count; k++) {
        Run x, y;
        if (k % 2 == 0) {
            x = tried(once, a);
            y = tried(once, b);
        } else {
            y = tried(once, b);
            x = tried(once, a);
        }
        if (!x.ok || !y.ok)
            return false;
        p.a.push_back(x.seconds);
        p.b.push_back(y.seconds);
        p.ratios.push_back(x.seconds / y.seconds);
        p.aKiB.push_back(x.kiB);
        p.bKiB.push_back(y.kiB);
    }
    return true;
}

} // namespace

bool timeProgram(const std::vector<std::string>& program, const std::vector<std::string>& player,
                 int rounds, ProgramResult& r)
{
    Pairs p;
    if (!alternate(framesOnce, program, player, rounds, p))
        return false;
    r.rounds = rounds;
    r.programSeconds = median(p.a);
    r.playerSeconds = median(p.b);
    r.ratio = median(p.ratios);
    r.lowest = *std::min_element(p.ratios.begin(), p.ratios.end());
    r.highest = *std::max_element(p.ratios.begin(), p.ratios.end());
    r.programKiB = median(p.aKiB);
    r.playerKiB = median(p.bKiB);
    return true;
}

bool measureStarts(const std::vector<std::string>& program, const std::vector<std::string>& empty,
                   int starts, StartResult& r)
{
    Pairs p;
    if (!alternate(startOnce, program, empty, starts, p))
        return false;
    r = {median(p.a), median(p.b), median(p.ratios), median(p.aKiB), median(p.bKiB)};
    return true;
}
