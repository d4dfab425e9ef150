#pragma once
// An RGB image, 8 bits a channel, with point-sampled reduced levels, uploaded to
// one OpenGL texture object.

class Image2D {
public:
    Image2D();
    ~Image2D();
    // The image owns its buffers: copies would free them twice.
    Image2D(const Image2D&) = delete;
    Image2D& operator=(const Image2D&) = delete;

    // A side below 1 gives an empty image: 0 x 0, no pixels, no levels.
    void Create(int width, int height);
    void Destroy();
    void Clear();
    // Channels clamped to 0 ... 255. Pixels outside the image: writes are ignored, reads give 0.
    void SetPixel(int x, int y, int r, int g, int b);
    void GetPixel(int x, int y, int* r, int* g, int* b);
    // One in-place 5-point average, wrapping at the borders.
    void Smooth();
    void OpenGLUpload();
    void GLBind();

    int width;
    int height;
    unsigned char* pixels;
    unsigned char** levelImages;  // entry k - 1: level k, (width >> k) x (height >> k)
    int levels;
    unsigned int textureId;
    int textureCreated;
    int minFilter;
    int magFilter;

private:
    bool inside(int x, int y) const;
    unsigned char* pixelAt(int x, int y) const;
};
