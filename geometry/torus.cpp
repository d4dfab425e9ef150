/*
 * Runs the tube templates on a GLSink made afresh for each call, for a whole strip or a single
 * vertex.
 */
#include "torus_impl.h"

namespace prim {

PRIM_TORUS_INSTANCES(, GLSink)

void mobiusWrap(int i, int j, int wraps, int numPerWrap, float twistFrac, float minorRadius,
                float majorRadius)
{
    GLSink gl;
    // Sends one normal and one vertex with no begin or end, so the caller must bracket the calls.
    mobiusWrap(gl, i, j, wraps, numPerWrap, twistFrac, minorRadius, majorRadius);
}

void mobius(int wraps, int numPerWrap, float twistFrac, float minorRadius, float majorRadius)
{
    GLSink gl;
    mobius(gl, wraps, numPerWrap, twistFrac, minorRadius, majorRadius);
}

void torusWrap(int i, int j, int wraps, int numPerWrap, float minorRadius, float majorRadius)
{
    GLSink gl;
    torusWrap(gl, i, j, wraps, numPerWrap, minorRadius, majorRadius);
}

void torus(int wraps, int numPerWrap, float minorRadius, float majorRadius)
{
    GLSink gl;
    // 3 wraps of 8 send 2 * (3 * 8 + 1) = 50 vertices in one strip.
    torus(gl, wraps, numPerWrap, minorRadius, majorRadius);
}

} // namespace prim
