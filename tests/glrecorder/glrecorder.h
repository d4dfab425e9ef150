#pragma once
// A recording stand-in for the GL, GLU and GLUT entry points the programs call.
// Linked in place of the real libraries, every call is appended to one stream,
// with float and double arguments kept bit for bit and array arguments copied.

#include <GL/gl.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace glrec {

enum class Kind { Int, Float, Double, Text };

struct Arg {
    Kind kind = Kind::Int;
    long long i = 0;
    float f = 0.0f;
    double d = 0.0;
    std::string s;
};

// Equal kinds and equal bits: -0.0 differs from 0.0, a NaN equals the same NaN.
bool operator==(const Arg& a, const Arg& b);
inline bool operator!=(const Arg& a, const Arg& b) { return !(a == b); }

Arg I(long long value);
Arg F(float value);
Arg D(double value);
Arg S(std::string value);

struct Call {
    std::string name;
    std::vector<Arg> args;
    std::vector<float> values;         // the array a *fv call points to
    std::vector<unsigned char> bytes;  // the pixels glTexImage2D reads, row by row as GL unpacks them
};

bool operator==(const Call& a, const Call& b);
inline bool operator!=(const Call& a, const Call& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const Arg& a);
std::ostream& operator<<(std::ostream& os, const Call& c);

Call C(std::string name, std::vector<Arg> args = {}, std::vector<float> values = {});

// The stream since the last reset().
const std::vector<Call>& calls();
// Forgets the stream, the GLUT callbacks and the emulated pixel-store state.
void reset();

// The calls of the stream with this name, in order.
std::vector<Call> named(const std::string& name);

// The GLUT callbacks registered so far.
struct Callbacks {
    void (*display)() = nullptr;
    void (*reshape)(int, int) = nullptr;
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*mouse)(int, int, int, int) = nullptr;
    void (*motion)(int, int) = nullptr;
    void (*idle)() = nullptr;
    void (*special)(int, int, int) = nullptr;
    std::vector<void (*)(int)> menus;  // by menu id - 1, as glutCreateMenu numbers them
};
const Callbacks& callbacks();

// What glutGetModifiers returns (0 after reset()).
void setModifiers(int modifiers);

// glReadPixels fills each row of what it reads with the row's number (modulo 256),
// so a test can tell the rows apart.

// The geometry view of a stream: each glBegin/glEnd batch with its vertices and
// the normal and texture coordinate current at each of them.
struct Vertex {
    float normal[3];
    float tex[2];
    float pos[3];
    bool hasNormal;  // a glNormal3f came inside this batch before the vertex
    bool hasTex;     // a glTexCoord2f came inside this batch before the vertex
};

struct Batch {
    GLenum mode;
    std::vector<Vertex> vertices;
};

std::vector<Batch> batches(const std::vector<Call>& stream);
inline std::vector<Batch> batches() { return batches(calls()); }

// Float bits, for comparing single-precision results exactly.
inline std::uint32_t bits(float f)
{
    std::uint32_t u;
    static_assert(sizeof u == sizeof f);
    __builtin_memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace glrec
