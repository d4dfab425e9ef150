#pragma once
// Window pictures: the pixels GL reads back, rows bottom to top (made into a
// PNG by prim::encodePng with bottomUp, png_encode.h).

#include <string>
#include <vector>

// The current window's colour buffer (the back buffer, as just drawn), bottom row first.
std::vector<unsigned char> readWindowPixels(int width, int height);
