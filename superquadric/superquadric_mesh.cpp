// The superquadric tessellators instantiated for the mesh builder, built without
// GCC's SLP vectoriser as the geometry core's mesh instantiations are.
#include "superquadric_impl.h"

namespace prim {

#define SQ_PREFIX
#define SQ_SINK MeshBuilder
SQ_INSTANCES()

} // namespace prim
