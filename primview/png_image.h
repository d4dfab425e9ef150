#pragma once
// Window pictures as PNG: the pixels GL reads back (rows bottom to top) encoded
// top row first, as image files store them.

#include <string>
#include <vector>

// RGB, 8 bits a channel, `rgb` holding `height` rows of 3 * `width` bytes from
// the bottom row up (glReadPixels with a pack alignment of 1). Empty when libpng
// fails or the sizes do not match.
std::vector<unsigned char> encodePngBottomUp(int width, int height, const std::vector<unsigned char>& rgb);

// The current window's colour buffer (the back buffer, as just drawn), bottom row first.
std::vector<unsigned char> readWindowPixels(int width, int height);
