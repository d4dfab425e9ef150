// sphere_scaling SECONDS FILE...: the cost of a frame against its vertices.
// Each FILE is a session of sphere_scaling_record at one density. In one window
// it sends the first session's init and reshape, then for each density times
// every series of the table below in alternating rounds (each timed up to
// glFinish) for about SECONDS. Prints "renderer\tNAME", one "series\tKEY\tLABEL"
// line for each series, and a "point\tKEY\tDENSITY\tVERTICES\tSECONDS" line
// for each series and density it can draw, SECONDS the median frame time.
// Another series is one more row of the table.
#include "bench_window.h"
#include "frame_replay.h"
#include "frame_timing.h"
#include "primitives.h"
#include "sphere_scene.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace prim;

namespace {

RecordedSession current;  // the session of the density being timed

void tessellatedSphere(double r, int n) { sphere({0.0f, 0.0f, 0.0f}, r, n); }

// n + 1 slices and stacks send as many vertices as sphere() at density n.
void gluSphereOf(double r, int n)
{
    static GLUquadric* q = gluNewQuadric();
    gluSphere(q, r, n + 1, n + 1);
}

struct Series {
    const char* key;
    const char* label;
    void (*draw)(int n);
    int maxDensity;  // the densest it can draw as many vertices at; 0: any
};

// One row a line of the plot.
const Series series[] = {
    {"tessellator", "sphere tessellator", [](int n) { sphereSceneFrame(tessellatedSphere, n); }, 0},
    {"replay", "replay floor of the tessellator's frame", [](int) { replayFrame(current.frame); }, 0},
    // GLU draws at most 239 slices and stacks.
    {"glu", "gluSphere, n + 1 slices and stacks", [](int n) { sphereSceneFrame(gluSphereOf, n); }, 238},
};

// The density of a session: its frame's vertices are 8 (n + 1)^2.
int densityOf(const RecordedSession& s)
{
    int n = 0;
    while (sphereSceneVertices(n) < frameVertices(s.frame))
        n++;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    const double budget = argc > 2 ? std::atof(argv[1]) : 0;
    if (budget <= 0) {
        std::fprintf(stderr, "usage: %s SECONDS FILE...\n", argv[0]);
        return 2;
    }
    openBenchWindow("sphere scaling", sphereSceneSize, sphereSceneSize);
    for (int k = 2; k < argc; k++) {
        if (!readSession(argv[k], current)) {
            std::fprintf(stderr, "%s: cannot read the session file %s\n", argv[0], argv[k]);
            return 1;
        }
        if (k == 2) {
            replayFrame(current.init);
            replayFrame(current.reshape);
            waitForExpose();
            std::printf("renderer\t%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
            for (const Series& s : series)
                std::printf("series\t%s\t%s\n", s.key, s.label);
        }
        const int n = densityOf(current);
        std::vector<FrameVariant> variants;
        for (const Series& s : series)
            if (s.maxDensity == 0 || n <= s.maxDensity)
                variants.push_back({s.key, s.label, [&s, n] { s.draw(n); }, {}});
        timeRounds(variants, 1, 1);
        double round = 0;
        for (FrameVariant& v : variants) {
            round += v.seconds[0];
            v.seconds.clear();
        }
        const int rounds = std::clamp(int(budget / round), 5, 60);
        timeRounds(variants, rounds, 1);
        for (const FrameVariant& v : variants) {
            const long long counted = submittedVertices(v.draw);
            std::printf("point\t%s\t%d\t%lld\t%.9g\n", v.name.c_str(), n,
                        counted >= 0 ? counted : sphereSceneVertices(n), median(v.seconds));
        }
        std::fflush(stdout);
    }
    return 0;
}
