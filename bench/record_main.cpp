// NAME_frame_record FILE: records, through the GL recorder, the viewer's init,
// its reshape to its window size and one display, checks that replaying the
// recording sends the very same calls, and writes the session to FILE.
#include "frame_file.h"
#include "frame_replay.h"
#include "glrecorder.h"
#include "viewer_hooks.h"

#include <cstdio>
#include <functional>

namespace {

// False, naming the call, when the stream holds a call the replay cannot send.
bool appendCall(const glrec::Call& c, FrameCalls& out)
{
    FrameOp op;
    if (!frameOpNamed(c.name, op)) {
        std::fprintf(stderr, "frame_record: no frame op for %s\n", c.name.c_str());
        return false;
    }
    const FrameOpShape& shape = frameOpShape(op);
    int enums = 0, floats = 0, doubles = 0;
    for (const glrec::Arg& a : c.args) {
        if (a.kind == glrec::Kind::Int) {
            out.enums.push_back(static_cast<GLenum>(a.i));
            enums++;
        } else if (a.kind == glrec::Kind::Float) {
            out.floats.push_back(a.f);
            floats++;
        } else if (a.kind == glrec::Kind::Double) {
            out.doubles.push_back(a.d);
            doubles++;
        }
    }
    if (op == FrameOp::TexImage) {
        out.enums.push_back(static_cast<GLenum>(c.bytes.size()));
        out.bytes.insert(out.bytes.end(), c.bytes.begin(), c.bytes.end());
        enums++;
    }
    floats += int(c.values.size());
    if (enums != shape.enums || floats > shape.floats || doubles != shape.doubles) {
        std::fprintf(stderr, "frame_record: unexpected arguments of %s\n", c.name.c_str());
        return false;
    }
    out.floats.insert(out.floats.end(), c.values.begin(), c.values.end());
    out.floats.resize(out.floats.size() + size_t(shape.floats - floats), 0.0f);
    out.ops.push_back(op);
    return true;
}

// Records what `run` sends, and checks that its replay sends it again, call for call.
bool recordPart(const char* part, const std::function<void()>& run, FrameCalls& out)
{
    glrec::reset();
    run();
    const std::vector<glrec::Call> sent = glrec::calls();
    for (const glrec::Call& c : sent)
        if (!appendCall(c, out))
            return false;
    glrec::reset();
    replayFrame(out);
    const std::vector<glrec::Call>& replayed = glrec::calls();
    for (size_t k = 0; k < sent.size() || k < replayed.size(); k++)
        if (k >= sent.size() || k >= replayed.size() || sent[k] != replayed[k]) {
            std::fprintf(stderr, "frame_record: the replay of %s differs at call %zu\n", part, k);
            return false;
        }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    benchPrepare();
    const BenchWindow window = benchWindow();
    RecordedSession s;
    s.width = window.width;
    s.height = window.height;
    if (!recordPart("init", init, s.init) ||
        !recordPart("reshape", [&] { reshape(window.width, window.height); }, s.reshape) ||
        !recordPart("the frame", display, s.frame))
        return 1;
    if (!writeSession(s, argv[1])) {
        std::fprintf(stderr, "frame_record: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
