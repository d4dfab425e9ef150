// Preloaded into a GLUT program: keeps it redrawing and times its frames. A
// program that registers no idle callback gets one that only asks for a redraw;
// one that has its own keeps it. Every glutSwapBuffers is timed on
// CLOCK_MONOTONIC; frames in the first BENCH_WARMUP_SECONDS (default 0.3)
// after the first swap are not kept; once BENCH_FRAME_SECONDS (default 0.5)
// and at least 10 frames have been kept, the program writes
// "frame-ns N1 N2 ..." (the kept swap-to-swap intervals) to standard output and
// ends.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Callback = void (*)(void);
using RegisterCallback = void (*)(Callback);

bool programHasIdle = false;
long long lastSwap = -1;
long long firstSwap = -1;
std::vector<long long> kept;

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

long long nowNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long long envNs(const char* name, double fallbackSeconds)
{
    const char* v = std::getenv(name);
    const double s = v ? std::atof(v) : fallbackSeconds;
    return static_cast<long long>((s > 0 ? s : fallbackSeconds) * 1e9);
}

void report()
{
    std::string line = "frame-ns";
    for (long long ns : kept)
        line += " " + std::to_string(ns);
    line += "\n";
    const ssize_t n = write(STDOUT_FILENO, line.data(), line.size());
    _exit(n == static_cast<ssize_t>(line.size()) ? 0 : 1);
}

} // namespace

extern "C" void glutPostRedisplay(void);

extern "C" void glutIdleFunc(Callback f)
{
    programHasIdle = f != nullptr;
    next<RegisterCallback>("glutIdleFunc")(f);
}

extern "C" void glutMainLoop(void)
{
    if (!programHasIdle)
        next<RegisterCallback>("glutIdleFunc")([] { glutPostRedisplay(); });
    next<Callback>("glutMainLoop")();
}

extern "C" void glutSwapBuffers(void)
{
    static const Callback swap = next<Callback>("glutSwapBuffers");
    static const long long warmup = envNs("BENCH_WARMUP_SECONDS", 0.3);
    static const long long measure = envNs("BENCH_FRAME_SECONDS", 0.5);
    swap();
    const long long t = nowNs();
    if (firstSwap < 0)
        firstSwap = t;
    if (lastSwap >= 0 && lastSwap - firstSwap >= warmup)
        kept.push_back(t - lastSwap);
    lastSwap = t;
    if (kept.size() >= 10 && t - firstSwap >= warmup + measure)
        report();
}
