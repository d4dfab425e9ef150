#include "session_record.h"

#include "frame_replay.h"
#include "glrecorder.h"

#include <cstdio>
#include <cstring>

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

// The calls the recorder holds, appended to `out`; glrec's stream is then forgotten.
bool takeCalls(FrameCalls& out)
{
    for (const glrec::Call& c : glrec::calls())
        if (!appendCall(c, out))
            return false;
    glrec::reset();
    return true;
}

template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Records what `run` sends, and checks that its replay sends it again, call for
// call and bit for bit. The streams are compared in their flat form, which
// keeps every argument, so that a large frame is never held twice as calls.
bool recordPart(const char* part, const std::function<void()>& run, FrameCalls& out)
{
    glrec::reset();
    run();
    FrameCalls again;
    if (!takeCalls(out))
        return false;
    replayFrame(out);
    if (!takeCalls(again))
        return false;
    if (!sameBits(out.ops, again.ops) || !sameBits(out.enums, again.enums) ||
        !sameBits(out.floats, again.floats) || !sameBits(out.doubles, again.doubles) ||
        !sameBits(out.bytes, again.bytes)) {
        std::fprintf(stderr, "frame_record: the replay of %s differs from the recording\n", part);
        return false;
    }
    return true;
}

} // namespace

bool recordSession(int width, int height, const std::function<void()>& init,
                   const std::function<void()>& reshape, const std::function<void()>& display,
                   RecordedSession& session)
{
    session.width = width;
    session.height = height;
    return recordPart("init", init, session.init) && recordPart("reshape", reshape, session.reshape) &&
           recordPart("the frame", display, session.frame);
}
