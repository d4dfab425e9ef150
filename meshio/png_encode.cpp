/*
 * Encodes an RGB image in memory: libpng hands its output to append, which grows the byte vector
 * that encodePng returns. Failures of any kind come back as an empty vector.
 */
#include "png_encode.h"

#include <png.h>

#include <csetjmp>

namespace prim {

namespace {

void append(png_structp png, png_bytep data, png_size_t size)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + size);
}

void flushNothing(png_structp) {}

} // namespace

std::vector<unsigned char> encodePng(int width, int height, const std::vector<unsigned char>& rgb, bool bottomUp)
{
    std::vector<unsigned char> bytes;
    // Widened before multiplying, so large sizes do not overflow int.
    if (width < 1 || height < 1 || rgb.size() != std::size_t(width) * std::size_t(height) * 3)
        return bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so any later failure lands here, where
    // the partly written bytes are dropped.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        bytes.clear();
        return bytes;
    }
    png_set_write_fn(png, &bytes, append, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t row = std::size_t(width) * 3;
    for (int k = 0; k < height; k++) {
        // Rows go out top first; bottom-up with a height of 4 sends rows 3, 2, 1, 0.
        const int y = bottomUp ? height - 1 - k : k;
        png_write_row(png, const_cast<png_bytep>(rgb.data() + std::size_t(y) * row));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace prim
