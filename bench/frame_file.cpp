/*
 * Stores a recorded frame as a magic tag and three arrays, each a 64-bit count followed by its raw
 * elements, so a file suits machines with the same byte order and type sizes. writeFrame and
 * readFrame must keep one order: opcodes, enums, floats. The shapes table says how many arguments
 * each opcode takes, and readFrame holds the arrays against it, so that a replay can step through
 * them without checks of its own.
 */
#include "frame_file.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// frameOpShape indexes this table by the opcode's value, so the rows must stand in the order of
// FrameOp; the number of rows is also readFrame's limit for a valid opcode.
const FrameOpShape shapes[] = {
    {FrameOp::Begin, "glBegin", 1, 0},
    {FrameOp::End, "glEnd", 0, 0},
    {FrameOp::Normal, "glNormal3f", 0, 3},
    {FrameOp::Vertex, "glVertex3f", 0, 3},
    {FrameOp::TexCoord, "glTexCoord2f", 0, 2},
    {FrameOp::Color, "glColor3f", 0, 3},
    {FrameOp::Clear, "glClear", 1, 0},
    {FrameOp::LoadIdentity, "glLoadIdentity", 0, 0},
    {FrameOp::PushMatrix, "glPushMatrix", 0, 0},
    {FrameOp::PopMatrix, "glPopMatrix", 0, 0},
    {FrameOp::Translate, "glTranslatef", 0, 3},
    {FrameOp::Rotate, "glRotatef", 0, 4},
    {FrameOp::Light, "glLightfv", 2, 4},
    {FrameOp::Material, "glMaterialfv", 2, 4},
    {FrameOp::Swap, "glutSwapBuffers", 0, 0},
};

const char magic[8] = {'V', 'F', 'R', 'A', 'M', 'E', '1', '\n'};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

template <class T>
bool put(std::FILE* f, const std::vector<T>& v)
{
    const std::uint64_t n = v.size();
    return std::fwrite(&n, sizeof n, 1, f) == 1 &&
           (n == 0 || std::fwrite(v.data(), sizeof(T), n, f) == n);
}

template <class T>
bool get(std::FILE* f, std::vector<T>& v)
{
    std::uint64_t n = 0;
    if (std::fread(&n, sizeof n, 1, f) != 1 || n > (1ull << 32))
        return false;
    v.resize(n);
    return n == 0 || std::fread(v.data(), sizeof(T), n, f) == n;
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

bool writeFrame(const FrameCalls& frame, const std::string& path)
{
    File f(std::fopen(path.c_str(), "wb"), std::fclose);
    return f && std::fwrite(magic, sizeof magic, 1, f.get()) == 1 && put(f.get(), frame.ops) &&
           put(f.get(), frame.enums) && put(f.get(), frame.floats);
}

bool readFrame(const std::string& path, FrameCalls& frame)
{
    File f(std::fopen(path.c_str(), "rb"), std::fclose);
    char head[sizeof magic];
    if (!f || std::fread(head, sizeof head, 1, f.get()) != 1 ||
        std::string(head, sizeof head) != std::string(magic, sizeof magic))
        return false;
    // A failure from here on leaves frame partly overwritten, so its contents count only when the
    // result is true.
    if (!get(f.get(), frame.ops) || !get(f.get(), frame.enums) || !get(f.get(), frame.floats))
        return false;
    // The arrays must hold exactly the arguments the opcodes take.
    size_t enums = 0, floats = 0;
    // For example, Begin, Vertex, End need 1 enum and 3 floats; one float more or less fails the
    // last test.
    for (FrameOp op : frame.ops) {
        if (static_cast<size_t>(op) >= sizeof shapes / sizeof shapes[0])
            return false;
        enums += frameOpShape(op).enums;
        floats += frameOpShape(op).floats;
    }
    return enums == frame.enums.size() && floats == frame.floats.size();
}
