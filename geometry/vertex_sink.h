#pragma once
// The vertex sink: where every tessellator sends its geometry.
//
// A sink is any type with these five members, called in GL's immediate-mode
// order: begin(mode), then per vertex an optional normal(...) and texCoord(...)
// followed by vertex(...), then end(). A normal or texture coordinate stays
// current until the next one, as in GL. The tessellators are templates over the
// sink type, so a sink costs nothing per vertex; the library instantiates them
// for the two sinks below (GLSink here, MeshBuilder in mesh_builder.h).
// A sink may also take the tessellator's grid (grid(topology)) and say what it
// need not be sent (skipBatch, skipVertex): grid_topology.h. A sink without
// those members is asked nothing, so GL is sent exactly what it always was.

#include <GL/gl.h>

namespace prim {

// Sends each call to the current GL context, as immediate mode.
struct GLSink {
    void begin(GLenum mode) { glBegin(mode); }
    void normal(float x, float y, float z) { glNormal3f(x, y, z); }
    void texCoord(float s, float t) { glTexCoord2f(s, t); }
    void vertex(float x, float y, float z) { glVertex3f(x, y, z); }
    void end() { glEnd(); }
};

} // namespace prim
