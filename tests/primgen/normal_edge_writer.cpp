// normal_edge_writer FILE...: writes the normals at the validator's bound
// (normal_edge.h) to each .gltf or .glb named, for the validator to check.
#include "mesh_writers.h"
#include "normal_edge.h"

#include <cstdio>

int main(int argc, char** argv)
{
    for (int k = 1; k < argc; k++) {
        const prim::FormatInfo* format = prim::formatOfPath(argv[k]);
        const std::string error = format ? prim::writeSceneFile(normal_edge::scene(), argv[k], format->format)
                                         : std::string("no format for ") + argv[k];
        if (!error.empty()) {
            std::fprintf(stderr, "normal_edge_writer: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
