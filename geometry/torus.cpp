#include "torus_impl.h"

namespace prim {

PRIM_TORUS_INSTANCES(, GLSink)

void mobiusWrap(int i, int j, int wraps, int numPerWrap, float twistFrac, float minorRadius,
                float majorRadius)
{
    GLSink gl;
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
    torus(gl, wraps, numPerWrap, minorRadius, majorRadius);
}

GridTopology mobiusTopology(int wraps, int numPerWrap, float, float, float)
{
    GridTopology g;
    if (wraps < 1 || numPerWrap < 1)
        return g;
    g.layout = GridLayout::WrapStrip;
    g.rowLines = wraps + 1LL;
    g.columnLines = numPerWrap;
    g.rowPeriod = wraps;
    g.closed = true;
    return g;
}

GridTopology torusTopology(int wraps, int numPerWrap, float minorRadius, float majorRadius)
{
    return mobiusTopology(wraps, numPerWrap, 0.0f, minorRadius, majorRadius);
}

} // namespace prim
