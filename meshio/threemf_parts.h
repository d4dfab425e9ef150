#pragma once
// What every 3MF writer of the library shares (lib3mf's in threemf_writer.cpp,
// the web build's own in web/wasm/threemf_web.cpp). Internal to the library.

#include "mesh_writers.h"

#include <cstddef>
#include <string>

namespace prim {

// The same UUID for the same part of the same file every time, so that a file
// written twice is the same bytes: "5052494d-4745-8e0K-8000-" (PRIMGE..., in
// UUID version 8's custom form), K 0 for the build, 1 for an object and 2 for
// an item, then the object's number.
std::string threeMfUuid(int kind, std::size_t number);

// False, with `error` the line that names them, when an object of the scene is
// open (openObjects): 3MF holds closed solids only.
bool closedForThreeMf(const OutputFile& out, const Scene& scene, std::string& error);

} // namespace prim
