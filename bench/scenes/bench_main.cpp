// NAME_bench SESSION_FILE ROUNDS: opens the viewer's window, runs its init and
// reshape, and times its display against the replay of the recorded frame, an
// empty frame and, where the viewer has one, its GLU/GLUT peer, in alternation.
// Prints tab-separated lines: "renderer", then one "variant" line each with
// name, label, vertices sent (the recorded count for display and replay, else
// GL's), vertices GL counted (-1: it cannot count), median seconds and the
// median over rounds of display time / this variant's time.
#include "bench_window.h"
#include "frame_replay.h"
#include "frame_timing.h"
#include "viewer_hooks.h"

#ifdef BENCH_PEER
#include "peer_frames.h"
#endif

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

namespace {

RecordedSession recorded;

void emptyFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

} // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    if (argc != 3 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "usage: %s SESSION_FILE ROUNDS\n", argv[0]);
        return 2;
    }
    if (!readSession(argv[1], recorded)) {
        std::fprintf(stderr, "%s: cannot read the session file %s\n", argv[0], argv[1]);
        return 1;
    }
    const int rounds = std::atoi(argv[2]);

    benchPrepare();
    const BenchWindow window = benchWindow();
    openBenchWindow(window.title, window.width, window.height);
    init();
    reshape(window.width, window.height);
    waitForExpose();

    std::vector<FrameVariant> variants = {
        {"display", "the viewer's display", display, {}},
        {"replay", "replay of the recorded frame", [] { replayFrame(recorded.frame); }, {}},
        {"empty", "clear and swap", emptyFrame, {}},
    };
#ifdef BENCH_PEER
    const Peer peer = BENCH_PEER();
    variants.push_back({"peer", peer.label, peer.frame, {}});
#endif

    std::printf("renderer\t%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::vector<long long> vertices;
    for (const FrameVariant& v : variants)
        vertices.push_back(submittedVertices(v.draw));
    timeRounds(variants, rounds, rounds / 10 + 3);
    for (size_t k = 0; k < variants.size(); k++) {
        const FrameVariant& v = variants[k];
        const long long n = v.name == "display" || v.name == "replay" ? frameVertices(recorded.frame)
                                                                       : vertices[k];
        std::printf("variant\t%s\t%s\t%lld\t%lld\t%.9g\t%.6g\n", v.name.c_str(), v.label.c_str(), n,
                    vertices[k], median(v.seconds), pairedRatio(variants[0], v));
    }
    return 0;
}
