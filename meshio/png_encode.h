#pragma once
// Pictures as PNG files' bytes, through libpng: a scene texture, or any RGB
// image (primview's screenshots).

#include "scene.h"

#include <vector>

namespace prim {

// 8-bit RGB, `rgb` holding `height` rows of 3 * `width` bytes. `bottomUp` false
// stores row 0 first, at the top of the picture; true stores it last, at the
// bottom (GL's rows read back, or a texture for OBJ, whose v = 0 is at the
// bottom). Empty when the sizes do not match, libpng fails, or the library was
// built without it (the files then carry no texture).
std::vector<unsigned char> encodePng(int width, int height, const std::vector<unsigned char>& rgb, bool bottomUp);

// A texture's image: row 0 (t = 0) first, where glTF's v = 0 is, or with
// `bottomUp` last, where OBJ's v = 0 is.
inline std::vector<unsigned char> encodePng(const SceneTexture& texture, bool bottomUp)
{
    return encodePng(texture.width, texture.height, texture.rgb, bottomUp);
}

} // namespace prim
