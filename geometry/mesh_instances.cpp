// The tessellators instantiated for the mesh builder. This file is built without
// GCC's SLP vectoriser, which has been seen to drop a double-to-float rounding
// in these instantiations; the GL ones keep the usual optimisation.
#include "conic_impl.h"
#include "sphere_impl.h"
#include "torus_impl.h"

namespace prim {

PRIM_CONIC_INSTANCES(, MeshBuilder)
PRIM_SPHERE_INSTANCES(, MeshBuilder)
PRIM_TORUS_INSTANCES(, MeshBuilder)

} // namespace prim
