/*
 * Instantiates the conic tessellator for GLSink and adds an overload without a sink, which
 * forwards to it through a local GLSink.
 */
#include "conic_impl.h"

namespace prim {

PRIM_CONIC_INSTANCES(, GLSink)

void conic(CVector3 topCenter, CVector3 bottomCenter, double radiusTop, double radiusBottom,
           int m, unsigned char closedTop, unsigned char closedBottom)
{
    GLSink gl;
    conic(gl, topCenter, bottomCenter, radiusTop, radiusBottom, m, closedTop, closedBottom);
}

} // namespace prim
