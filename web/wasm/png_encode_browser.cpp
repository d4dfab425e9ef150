// PNG in the web build, which has no libpng: the browser's own encoder (a
// canvas's toDataURL, synchronous on the page's thread). The file's bytes differ
// from libpng's; its pixels are the same (RGB, alpha 255 where the browser keeps one).
#include "png_encode.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// Encodes `width` x `height` RGBA pixels at `rgba`; returns malloc'ed bytes and
// their number in *size, or null.
EM_JS(unsigned char*, browserPng, (int width, int height, const unsigned char* rgba, int* size), {
    if (typeof document === 'undefined') return 0;
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    const image = context.createImageData(width, height);
    image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    context.putImageData(image, 0, 0);
    const text = atob(canvas.toDataURL('image/png').split(',')[1]);
    const bytes = _malloc(text.length);
    for (let k = 0; k < text.length; k++) HEAPU8[bytes + k] = text.charCodeAt(k);
    HEAP32[size >> 2] = text.length;
    return bytes;
});

} // namespace

namespace prim {

std::vector<unsigned char> encodePng(int width, int height, const std::vector<unsigned char>& rgb, bool bottomUp)
{
    std::vector<unsigned char> bytes;
    if (width < 1 || height < 1 || rgb.size() != std::size_t(width) * std::size_t(height) * 3)
        return bytes;
    std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4, 255);
    for (int k = 0; k < height; k++) {
        const int y = bottomUp ? height - 1 - k : k;
        for (int x = 0; x < width; x++)
            for (int c = 0; c < 3; c++)
                rgba[(std::size_t(k) * width + x) * 4 + c] = rgb[(std::size_t(y) * width + x) * 3 + c];
    }
    int size = 0;
    unsigned char* png = browserPng(width, height, rgba.data(), &size);
    if (png) {
        bytes.assign(png, png + size);
        std::free(png);
    }
    return bytes;
}

} // namespace prim
