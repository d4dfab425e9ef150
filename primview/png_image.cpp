/*
 * Copies the window's back buffer into memory as RGB bytes.
 */
#include "png_image.h"

#include <GL/gl.h>

std::vector<unsigned char> readWindowPixels(int width, int height)
{
    std::vector<unsigned char> rgb(std::size_t(width > 0 ? width : 0) * std::size_t(height > 0 ? height : 0) * 3);
    if (rgb.empty())
        return rgb;
    // The default alignment of 4 would pad 15-byte rows (width 5) to 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}
