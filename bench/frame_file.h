#pragma once
// One frame of GL calls as flat arrays: an opcode per call, and the enum and
// float arguments of all calls one after another. Written by a recorder program,
// read and replayed by the bench.

#include <GL/gl.h>

#include <string>
#include <vector>

enum class FrameOp : unsigned char {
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
};

struct FrameOpShape {
    FrameOp op;
    const char* name;  // the entry point
    int enums;         // enum arguments, first
    int floats;        // float arguments, or the floats of the array an *fv call passes
};

// Light and material arrays are stored with four floats; GL reads as many as
// the parameter has.
const FrameOpShape& frameOpShape(FrameOp op);
// The opcode of an entry point; false for a call no frame op stands for.
bool frameOpNamed(const std::string& name, FrameOp& op);

struct FrameCalls {
    std::vector<FrameOp> ops;
    std::vector<GLenum> enums;
    std::vector<float> floats;
};

long long frameVertices(const FrameCalls& frame);

bool writeFrame(const FrameCalls& frame, const std::string& path);
bool readFrame(const std::string& path, FrameCalls& frame);
