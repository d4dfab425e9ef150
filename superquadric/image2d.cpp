/*
 * Manages an image's pixel buffers and edits its pixels in memory. Create allocates the full image
 * and the reduced levels but fills neither, so Clear or SetPixel has to give the pixels their
 * first values. SetPixel, GetPixel and Smooth work on the full image alone, and the levels do not
 * follow their changes.
 */
#include "image2d.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstring>

namespace {

std::size_t imageBytes(int width, int height) { return std::size_t(width) * std::size_t(height) * 3; }

unsigned char clampChannel(int value)
{
    if (value > 255)
        return 255;
    if (value < 0)
        return 0;
    return static_cast<unsigned char>(value);
}

} // namespace

Image2D::Image2D()
    : width(-1), height(-1), pixels(nullptr), levelImages(nullptr), levels(0),
      textureId(~0u), textureCreated(0), minFilter(GL_NEAREST), magFilter(GL_NEAREST)
{
}

Image2D::~Image2D() { Destroy(); }

void Image2D::Create(int w, int h)
{
    Destroy();
    if (w < 1 || h < 1) {
        width = height = 0;
        return;
    }
    pixels = new unsigned char[imageBytes(w, h)];
    width = w;
    height = h;
    int count = 0;
    // Halves the shorter side until it is 1, so no level has a side of 0: 8 x 4 gives two levels,
    // 4 x 2 and 2 x 1.
    for (int m = w < h ? w : h; m > 1; m >>= 1)
        count++;
    // The parentheses set the entries to null, so Destroy can run even if an allocation below
    // throws.
    levelImages = new unsigned char*[count]();
    levels = count;
    for (int k = 1; k <= levels; k++)
        levelImages[k - 1] = new unsigned char[imageBytes(w >> k, h >> k)];
}

// Can be called repeatedly, as the pointers and the level count are reset. Width, height and the
// texture object stay.
void Image2D::Destroy()
{
    for (int k = 0; k < levels; k++)
        delete[] levelImages[k];
    delete[] levelImages;
    levelImages = nullptr;
    levels = 0;
    delete[] pixels;
    pixels = nullptr;
}

void Image2D::Clear()
{
    if (pixels)
        std::memset(pixels, 0, imageBytes(width, height));
}

bool Image2D::inside(int x, int y) const
{
    return pixels && x >= 0 && x < width && y >= 0 && y < height;
}

// Does no range check, so callers test first. At width 10, pixel (2, 1) starts at byte 36.
unsigned char* Image2D::pixelAt(int x, int y) const
{
    return pixels + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
}

void Image2D::SetPixel(int x, int y, int r, int g, int b)
{
    if (!inside(x, y))
        return;
    unsigned char* p = pixelAt(x, y);
    p[0] = clampChannel(r);
    p[1] = clampChannel(g);
    p[2] = clampChannel(b);
}

void Image2D::GetPixel(int x, int y, int* r, int* g, int* b)
{
    if (!inside(x, y)) {
        *r = *g = *b = 0;
        return;
    }
    const unsigned char* p = pixelAt(x, y);
    *r = p[0];
    *g = p[1];
    *b = p[2];
}

void Image2D::Smooth()
{
    if (!pixels)
        return;
    for (int y = 0; y < height; y++) {
        const int down = (y + 1) % height;
        // Written as a case because -1 % height would be negative.
        const int up = y == 0 ? height - 1 : y - 1;
        for (int x = 0; x < width; x++) {
            const int right = (x + 1) % width;
            const int left = x == 0 ? width - 1 : x - 1;
            const int around[5][2] = {{x, y}, {right, y}, {left, y}, {x, down}, {x, up}};
            int sum[3] = {0, 0, 0};
            for (const auto& at : around) {
                int c[3];
                GetPixel(at[0], at[1], &c[0], &c[1], &c[2]);
                for (int k = 0; k < 3; k++)
                    sum[k] += c[k];
            }
            SetPixel(x, y, sum[0] / 5, sum[1] / 5, sum[2] / 5);
        }
    }
}
