// NAME_frame_record FILE: runs the viewer's init and reshape, records one
// display through the GL recorder and writes its calls to FILE.
#include "frame_file.h"
#include "glrecorder.h"
#include "viewer_hooks.h"

#include <cstdio>

namespace {

// False, naming the call, when the frame holds a call the replay cannot send.
bool appendCall(const glrec::Call& c, FrameCalls& frame)
{
    FrameOp op;
    if (!frameOpNamed(c.name, op)) {
        std::fprintf(stderr, "frame_record: no frame op for %s\n", c.name.c_str());
        return false;
    }
    const FrameOpShape& shape = frameOpShape(op);
    int enums = 0;
    for (const glrec::Arg& a : c.args) {
        if (a.kind == glrec::Kind::Int) {
            frame.enums.push_back(static_cast<GLenum>(a.i));
            enums++;
        } else if (a.kind == glrec::Kind::Float) {
            frame.floats.push_back(a.f);
        }
    }
    size_t floats = c.values.size();
    for (size_t k = 0; k < c.args.size(); k++)
        floats += c.args[k].kind == glrec::Kind::Float;
    if (enums != shape.enums || floats > size_t(shape.floats)) {
        std::fprintf(stderr, "frame_record: unexpected arguments of %s\n", c.name.c_str());
        return false;
    }
    frame.floats.insert(frame.floats.end(), c.values.begin(), c.values.end());
    frame.floats.resize(frame.floats.size() + (shape.floats - floats), 0.0f);
    frame.ops.push_back(op);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FRAME_FILE\n", argv[0]);
        return 2;
    }
    benchPrepare();
    init();
    const BenchWindow window = benchWindow();
    reshape(window.width, window.height);
    glrec::reset();
    display();

    FrameCalls frame;
    for (const glrec::Call& c : glrec::calls())
        if (!appendCall(c, frame))
            return 1;
    if (!writeFrame(frame, argv[1])) {
        std::fprintf(stderr, "frame_record: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
