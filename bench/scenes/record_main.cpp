// NAME_frame_record FILE: records, through the GL recorder, the viewer's init,
// its reshape to its window size and one display, checks that replaying the
// recording sends the very same calls, and writes the session to FILE.
#include "session_record.h"
#include "viewer_hooks.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    benchPrepare();
    const BenchWindow window = benchWindow();
    RecordedSession s;
    if (!recordSession(window.width, window.height, init, [&] { reshape(window.width, window.height); },
                       display, s))
        return 1;
    if (!writeSession(s, argv[1])) {
        std::fprintf(stderr, "frame_record: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
