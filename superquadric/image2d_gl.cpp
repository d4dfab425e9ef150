// The image's GL side: its texture object, filled and bound. Apart from the
// rest so that a program that only makes images links no GL.
#include "image2d.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstring>

namespace {

void uploadLevel(int level, int width, int height, const unsigned char* image)
{
    glTexImage2D(GL_TEXTURE_2D, level, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, image);
}

} // namespace

void Image2D::OpenGLUpload()
{
    if (!textureCreated) {
        glGenTextures(1, &textureId);
        textureCreated = 1;
    }
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // An empty image has nothing to send.
    if (!pixels)
        return;
    for (int k = 1; k <= levels; k++) {
        unsigned char* level = levelImages[k - 1];
        const int w = width >> k;
        const int h = height >> k;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                std::memcpy(level + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3,
                            pixelAt(x << k, y << k), 3);
    }
    // The rows are tightly packed; small levels have rows that are not a multiple of 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uploadLevel(0, width, height, pixels);
    for (int k = 1; k <= levels; k++)
        uploadLevel(k, width >> k, height >> k, levelImages[k - 1]);
}

void Image2D::GLBind()
{
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}
