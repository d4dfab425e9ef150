// frame_player SESSION_FILE: a GLUT program of its own that opens a window of
// the recorded size, sends the recorded init, sends the recorded reshape from
// its reshape callback and the recorded frame from its display callback: the
// replay floor of a viewer run as a program. Nothing keeps it redrawing; the
// bench preloads frame_clock for that, as it does into the viewers.
#include "frame_replay.h"
#include "heap_retention.h"

#include <GL/glut.h>

#include <cstdio>

namespace {

RecordedSession session;

} // namespace

int main(int argc, char** argv)
{
    retainFreedHeap();
    glutInit(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SESSION_FILE\n", argv[0]);
        return 2;
    }
    if (!readSession(argv[1], session)) {
        std::fprintf(stderr, "%s: cannot read the session file %s\n", argv[0], argv[1]);
        return 1;
    }
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(session.width, session.height);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("frame player");
    replayFrame(session.init);
    glutReshapeFunc([](int, int) { replayFrame(session.reshape); });
    glutDisplayFunc([] { replayFrame(session.frame); });
    glutMainLoop();
    return 0;
}
