// The tessellators instantiated for the mesh builder. This file is built without
// GCC's SLP vectoriser, which has been seen to drop a double-to-float rounding
// in these instantiations; the GL ones keep the usual optimisation.
#include "conic_impl.h"
#include "sphere_impl.h"
#include "torus_impl.h"

namespace prim {

template void conic(MeshBuilder&, CVector3, CVector3, double, double, int, unsigned char,
                    unsigned char);
template void sphere(MeshBuilder&, CVector3, double, int);
template void sphereWedge(MeshBuilder&, CVector3, double, int, int, double, double, double, double);
template void mobiusWrap(MeshBuilder&, int, int, int, int, float, float, float);
template void mobius(MeshBuilder&, int, int, float, float, float);
template void torusWrap(MeshBuilder&, int, int, int, int, float, float);
template void torus(MeshBuilder&, int, int, float, float);

} // namespace prim
