/*
 * Stores recorded GL sessions on disk and reads them back, and holds the table that ties an opcode
 * to its entry point's name and argument counts. A session is a magic tag, two 32-bit sizes and
 * three groups of calls, each group being five arrays with their lengths in front. Reading takes
 * the same order, then walks the opcodes through the table to see that the arrays are as long as
 * the opcodes imply. Numbers are written as they lie in memory, so a file suits machines with the
 * same byte order and type sizes.
 */
#include "frame_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// frameOpShape indexes this table by opcode, so the rows must stand in the order of FrameOp, and a
// new opcode needs its row at the matching place.
const FrameOpShape shapes[] = {
    {FrameOp::Begin, "glBegin", 1, 0, 0},
    {FrameOp::End, "glEnd", 0, 0, 0},
    {FrameOp::Normal, "glNormal3f", 0, 3, 0},
    {FrameOp::Vertex, "glVertex3f", 0, 3, 0},
    {FrameOp::TexCoord, "glTexCoord2f", 0, 2, 0},
    {FrameOp::Color, "glColor3f", 0, 3, 0},
    {FrameOp::Clear, "glClear", 1, 0, 0},
    {FrameOp::LoadIdentity, "glLoadIdentity", 0, 0, 0},
    {FrameOp::PushMatrix, "glPushMatrix", 0, 0, 0},
    {FrameOp::PopMatrix, "glPopMatrix", 0, 0, 0},
    {FrameOp::Translate, "glTranslatef", 0, 3, 0},
    {FrameOp::Rotate, "glRotatef", 0, 4, 0},
    {FrameOp::Light, "glLightfv", 2, 4, 0},
    {FrameOp::Material, "glMaterialfv", 2, 4, 0},
    {FrameOp::Swap, "glutSwapBuffers", 0, 0, 0},
    {FrameOp::ClearColor, "glClearColor", 0, 4, 0},
    {FrameOp::ClearDepth, "glClearDepth", 0, 0, 1},
    {FrameOp::ShadeModel, "glShadeModel", 1, 0, 0},
    {FrameOp::Enable, "glEnable", 1, 0, 0},
    {FrameOp::Disable, "glDisable", 1, 0, 0},
    {FrameOp::DepthFunc, "glDepthFunc", 1, 0, 0},
    {FrameOp::Hint, "glHint", 2, 0, 0},
    {FrameOp::LightModel, "glLightModeli", 2, 0, 0},
    {FrameOp::Viewport, "glViewport", 4, 0, 0},
    {FrameOp::MatrixMode, "glMatrixMode", 1, 0, 0},
    {FrameOp::Perspective, "gluPerspective", 0, 0, 4},
    {FrameOp::LookAt, "gluLookAt", 0, 0, 9},
    {FrameOp::GenTextures, "glGenTextures", 1, 0, 0},
    {FrameOp::BindTexture, "glBindTexture", 2, 0, 0},
    {FrameOp::TexParameter, "glTexParameteri", 3, 0, 0},
    {FrameOp::PixelStore, "glPixelStorei", 2, 0, 0},
    {FrameOp::TexImage, "glTexImage2D", 9, 0, 0},
};
const size_t shapeCount = sizeof shapes / sizeof shapes[0];

// Eight characters with no terminating zero, which is why it is written and compared by sizeof and
// not as a C string.
const char magic[8] = {'V', 'F', 'R', 'A', 'M', 'E', '2', '\n'};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

template <class T>
bool put(std::FILE* f, const std::vector<T>& v)
{
    // The count goes first, as 64 bits whatever size_t is: three floats take 8 + 12 = 20 bytes, an
    // empty vector the 8 bytes of its count.
    const std::uint64_t n = v.size();
    return std::fwrite(&n, sizeof n, 1, f) == 1 &&
           (n == 0 || std::fwrite(v.data(), sizeof(T), n, f) == n);
}

template <class T>
bool get(std::FILE* f, std::vector<T>& v)
{
    std::uint64_t n = 0;
    // A count above 2^32 is refused before resize tries to allocate for it.
    if (std::fread(&n, sizeof n, 1, f) != 1 || n > (1ull << 32))
        return false;
    v.resize(n);
    return n == 0 || std::fread(v.data(), sizeof(T), n, f) == n;
}

bool putCalls(std::FILE* f, const FrameCalls& c)
{
    return put(f, c.ops) && put(f, c.enums) && put(f, c.floats) && put(f, c.doubles) && put(f, c.bytes);
}

// The arrays must hold exactly the arguments the opcodes take.
bool getCalls(std::FILE* f, FrameCalls& c)
{
    if (!get(f, c.ops) || !get(f, c.enums) || !get(f, c.floats) || !get(f, c.doubles) || !get(f, c.bytes))
        return false;
    size_t enums = 0, floats = 0, doubles = 0, bytes = 0;
    for (FrameOp op : c.ops) {
        // The opcode is a raw byte from the file and must be checked before it indexes the shape
        // table.
        if (static_cast<size_t>(op) >= shapeCount)
            return false;
        const FrameOpShape& s = frameOpShape(op);
        enums += s.enums;
        floats += s.floats;
        doubles += s.doubles;
        // Checked inside the loop because the TexImage step below reads enums[enums - 1], the last
        // enum of this call, which holds its pixel byte count.
        if (enums > c.enums.size())
            return false;
        if (op == FrameOp::TexImage)
            bytes += c.enums[enums - 1];
    }
    return enums == c.enums.size() && floats == c.floats.size() && doubles == c.doubles.size() &&
           bytes == c.bytes.size();
}

} // namespace

const FrameOpShape& frameOpShape(FrameOp op) { return shapes[static_cast<int>(op)]; }

bool frameOpNamed(const std::string& name, FrameOp& op)
{
    for (const FrameOpShape& s : shapes)
        if (name == s.name) {
            op = s.op;
            return true;
        }
    return false;
}

long long frameVertices(const FrameCalls& frame)
{
    long long n = 0;
    for (FrameOp op : frame.ops)
        n += op == FrameOp::Vertex;
    return n;
}

bool writeSession(const RecordedSession& s, const std::string& path)
{
    File f(std::fopen(path.c_str(), "wb"), std::fclose);
    const std::int32_t size[2] = {s.width, s.height};
    return f && std::fwrite(magic, sizeof magic, 1, f.get()) == 1 &&
           std::fwrite(size, sizeof size, 1, f.get()) == 1 && putCalls(f.get(), s.init) &&
           putCalls(f.get(), s.reshape) && putCalls(f.get(), s.frame);
}

// A false return can leave the size and some of the calls already in `s`, so its contents count
// only after true.
bool readSession(const std::string& path, RecordedSession& s)
{
    File f(std::fopen(path.c_str(), "rb"), std::fclose);
    char head[sizeof magic];
    std::int32_t size[2];
    if (!f || std::fread(head, sizeof head, 1, f.get()) != 1 ||
        std::string(head, sizeof head) != std::string(magic, sizeof magic) ||
        std::fread(size, sizeof size, 1, f.get()) != 1 || size[0] < 1 || size[1] < 1)
        return false;
    s.width = size[0];
    s.height = size[1];
    return getCalls(f.get(), s.init) && getCalls(f.get(), s.reshape) && getCalls(f.get(), s.frame);
}
