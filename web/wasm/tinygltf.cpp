// tinygltf's definitions for the web build, which has no tinygltf library:
// writing only, with no image loading or writing (the writers hand it PNG bytes).
// (TINYGLTF_NO_STB_IMAGE and the like are the build's, so that the glTF writer
// sees the same declarations.)
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
