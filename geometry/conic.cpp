#include "conic_impl.h"

namespace prim {

PRIM_CONIC_INSTANCES(, GLSink)

void conic(CVector3 topCenter, CVector3 bottomCenter, double radiusTop, double radiusBottom,
           int m, unsigned char closedTop, unsigned char closedBottom)
{
    GLSink gl;
    conic(gl, topCenter, bottomCenter, radiusTop, radiusBottom, m, closedTop, closedBottom);
}

GridTopology conicTopology(CVector3 topCenter, CVector3 bottomCenter, double radiusTop,
                           double radiusBottom, int m, unsigned char closedTop,
                           unsigned char closedBottom)
{
    GridTopology g;
    const bool sameEnds = topCenter.x == bottomCenter.x && topCenter.y == bottomCenter.y &&
                          topCenter.z == bottomCenter.z;
    if (m <= 0 || sameEnds)
        return g;
    g.layout = GridLayout::Conic;
    g.rowLines = 4;
    g.columnLines = m + 2LL;
    g.columnPeriod = m;
    g.bottomCap = closedBottom != 0 && radiusBottom != 0.0;
    g.topCap = closedTop != 0 && radiusTop != 0.0;
    g.poleRows[0] = 0;
    g.poleRows[1] = 3;
    g.closed = (g.bottomCap || radiusBottom == 0.0) && (g.topCap || radiusTop == 0.0);
    return g;
}

} // namespace prim
