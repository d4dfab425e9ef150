// Built without libpng: nothing can be made into a PNG, so the mesh files carry
// no texture (their texture coordinates stay).
#include "png_encode.h"

namespace prim {

std::vector<unsigned char> encodePng(int, int, const std::vector<unsigned char>&, bool) { return {}; }

} // namespace prim
