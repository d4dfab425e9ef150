/*
 * Checks a recorded GL stream against a predicted shape in one pass, as a small state machine that
 * is either outside or inside a batch. An expected display list is matched at both ends first and
 * cut off; the calls between must then form the predicted batches in order. The first deviation is
 * returned as text, so an empty string means agreement. The vertex total is taken from the
 * prediction alone, so it is available before the call is made.
 */
#include "stream_shape.h"

#include <cmath>
#include <sstream>

namespace fuzz {
namespace {

std::string at(std::size_t k, const glrec::Call& c, const std::string& what)
{
    std::ostringstream s;
    s << "call " << k << " (" << c << "): " << what;
    return s.str();
}

bool allFinite(const glrec::Call& c)
{
    for (const glrec::Arg& a : c.args)
        if (a.kind == glrec::Kind::Float && !std::isfinite(a.f))
            return false;
    return true;
}

} // namespace

long long vertexCount(const StreamShape& shape)
{
    long long n = 0;
    for (const BatchShape& b : shape.batches)
        n += b.vertices;
    return n;
}

std::string mismatch(const std::vector<glrec::Call>& stream, const StreamShape& shape)
{
    std::size_t k = 0;
    if (shape.list) {
        // Emptiness is tested first because the first and last calls are read. As these two must
        // differ, an accepted list has at least two calls, and the range left to scan can be empty
        // but not reversed.
        if (stream.empty() || stream[0] != glrec::C("glNewList", {glrec::I(*shape.list), glrec::I(GL_COMPILE)}))
            return "the stream does not open list " + std::to_string(*shape.list) + " with GL_COMPILE";
        if (stream.back() != glrec::C("glEndList"))
            return "the stream does not end with glEndList";
        k = 1;
    }
    const std::size_t end = shape.list ? stream.size() - 1 : stream.size();

    std::size_t batch = 0;
    bool open = false;
    long long vertices = 0;
    bool normal = false;
    bool tex = false;
    for (; k < end; k++) {
        const glrec::Call& c = stream[k];
        // Tested before the call's place in the stream, so it covers every call scanned, whatever
        // its name.
        if (shape.finite && !allFinite(c))
            return at(k, c, "a value that is not finite");
        if (c.name == "glBegin") {
            if (open)
                return at(k, c, "glBegin inside a batch");
            if (batch >= shape.batches.size())
                return at(k, c, "more than " + std::to_string(shape.batches.size()) + " batches");
            if (c.args[0].i != shape.batches[batch].mode)
                return at(k, c, "batch " + std::to_string(batch) + " has the wrong mode");
            open = true;
            vertices = 0;
            normal = tex = false;
        } else if (!open) {
            return at(k, c, "outside any batch");
        } else if (c.name == "glEnd") {
            // A batch is open here, and glBegin has checked that batch is below the number
            // expected, so the index is in range.
            if (vertices != shape.batches[batch].vertices)
                return at(k, c, "batch " + std::to_string(batch) + " has " + std::to_string(vertices) +
                                    " vertices, not " + std::to_string(shape.batches[batch].vertices));
            open = false;
            batch++;
        } else if (c.name == "glNormal3f") {
            normal = true;
        } else if (c.name == "glTexCoord2f") {
            if (!shape.batches[batch].texCoords)
                return at(k, c, "a texture coordinate in an untextured batch");
            tex = true;
        } else if (c.name == "glVertex3f") {
            if (shape.batches[batch].normals && !normal)
                return at(k, c, "a vertex without its own normal");
            if (shape.batches[batch].texCoords && !tex)
                return at(k, c, "a vertex without its own texture coordinate");
            vertices++;
            // Cleared after every vertex, so an attribute sent once can't serve two vertices,
            // though GL itself would carry it over.
            normal = tex = false;
        } else {
            return at(k, c, "a call no tessellator makes");
        }
    }
    if (open)
        return "the last batch is not closed";
    // Too many batches were caught at glBegin, so a difference here means too few.
    if (batch != shape.batches.size())
        return std::to_string(batch) + " batches, not " + std::to_string(shape.batches.size());
    return "";
}

} // namespace fuzz
