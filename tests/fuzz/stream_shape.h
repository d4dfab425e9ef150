#pragma once
// What a tessellator call must have sent to the GL recorder: its batches, their
// vertex counts, the attributes of each vertex and, optionally, a display list
// around them.

#include "glrecorder.h"

#include <optional>
#include <string>
#include <vector>

namespace fuzz {

struct BatchShape {
    GLenum mode;
    long long vertices;
    bool normals;    // a normal inside the batch before every vertex
    bool texCoords;  // a texture coordinate before every vertex, and none without
};

struct StreamShape {
    std::vector<BatchShape> batches;
    std::optional<GLuint> list;  // compiled into this list with GL_COMPILE
    bool finite = false;         // every float sent must be finite
};

// The first way the stream breaks the shape, or "" when it keeps to it.
std::string mismatch(const std::vector<glrec::Call>& stream, const StreamShape& shape);

// Vertices of a call, before it is made: what the recorder would have to hold.
long long vertexCount(const StreamShape& shape);

} // namespace fuzz
