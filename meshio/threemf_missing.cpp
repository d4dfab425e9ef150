// Built without lib3mf (the web build): 3MF is refused with the line that says
// so, after the checks every 3MF write makes.
#include "mesh_writers.h"

namespace prim {

bool writeThreeMf(OutputFile& out, const Scene& scene, LengthUnit, std::string& error)
{
    const std::string open = openObjects(scene);
    error = cannotWrite(out.path, open.empty() ? "3MF is not in this build (it was built without lib3mf)" : open);
    return false;
}

} // namespace prim
