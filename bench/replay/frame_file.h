#pragma once
// Recorded GL calls as flat arrays: an opcode per call, and the enum, float,
// double and byte arguments of all calls one after another. A session holds a
// program's window size, its init, its reshape and one frame of its display.
// Written by a recorder program, read and replayed by the bench.

#include <GL/gl.h>

#include <string>
#include <vector>

enum class FrameOp : unsigned char {
    // The calls of a frame.
    Begin,
    End,
    Normal,
    Vertex,
    TexCoord,
    Color,
    Clear,
    LoadIdentity,
    PushMatrix,
    PopMatrix,
    Translate,
    Rotate,
    Light,
    Material,
    Swap,
    // The calls of init and reshape.
    ClearColor,
    ClearDepth,
    ShadeModel,
    Enable,
    Disable,
    DepthFunc,
    Hint,
    LightModel,
    Viewport,
    MatrixMode,
    Perspective,
    LookAt,
    GenTextures,
    BindTexture,
    TexParameter,
    PixelStore,
    TexImage,
};

struct FrameOpShape {
    FrameOp op;
    const char* name;  // the entry point
    int enums;         // enum and integer arguments, first
    int floats;        // float arguments, or the floats of the array an *fv call passes
    int doubles;       // double arguments
};

// Light and material arrays are stored with four floats; GL reads as many as
// the parameter has. glTexImage2D's ninth "enum" is the count of its pixel
// bytes, rows packed tight, that follow in the byte array.
const FrameOpShape& frameOpShape(FrameOp op);
// The opcode of an entry point; false for a call no frame op stands for.
bool frameOpNamed(const std::string& name, FrameOp& op);

struct FrameCalls {
    std::vector<FrameOp> ops;
    std::vector<GLenum> enums;
    std::vector<float> floats;
    std::vector<double> doubles;
    std::vector<unsigned char> bytes;
};

long long frameVertices(const FrameCalls& frame);

struct RecordedSession {
    int width = 0;
    int height = 0;
    FrameCalls init;
    FrameCalls reshape;
    FrameCalls frame;
};

bool writeSession(const RecordedSession& session, const std::string& path);
bool readSession(const std::string& path, RecordedSession& session);
