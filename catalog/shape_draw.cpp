// The catalog's one entry that sends GL, in an object of its own: a program that
// never draws (primgen, the Python module) never links it, so none of the
// tessellators' GL instances comes in with the dispatch table of the visit.
#include "shape_catalog.h"

namespace prim {

void drawShape(GLSink& sink, const ShapeValues& values)
{
    std::visit([&](const auto& record) { draw(sink, record); }, values.record);
}

} // namespace prim
