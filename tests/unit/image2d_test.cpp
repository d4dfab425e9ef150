/*
 * Tests an RGB image that is edited in memory and then sent to GL as a texture with smaller
 * levels. Create sets the size and the buffers, SetPixel, Clear and Smooth change the base image,
 * and OpenGLUpload derives the levels from it and sends them all. The texture object is made by
 * the first upload and outlives later Create and Destroy calls, so tests that care about its
 * creation depend on the order of uploads. GL calls go to a shared recorder, which the fixture
 * empties before each test.
 */
#include "image2d.h"

#include "glrecorder.h"

#include <gtest/gtest.h>

#include <vector>

using glrec::C;
using glrec::I;

namespace {

// Holds one pixel as ints so that the -1 markers set by pixel fit. The comparison and the stream
// operator let the test macros compare and print it.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

Rgb pixel(Image2D& image, int x, int y)
{
    // The -1 start values cannot come from a stored byte, so a GetPixel that left its outputs
    // unwritten would not pass for black.
    Rgb c{-1, -1, -1};
    image.GetPixel(x, y, &c.r, &c.g, &c.b);
    return c;
}

// A pattern that tells every pixel of a small image apart.
void fillPattern(Image2D& image)
{
    // Red holds x and green holds y, which keeps pixels distinct as long as both sides are at most
    // 256; beyond that SetPixel clamps. Blue mixes the two coordinates.
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
            image.SetPixel(x, y, x, y, (x * 7 + y * 3) % 256);
}

class Image2DTest : public ::testing::Test {
protected:
    void SetUp() override { glrec::reset(); }
};

TEST_F(Image2DTest, NewImageHasNoPixelsNoTextureAndNearestFilters)
{
    Image2D image;
    EXPECT_EQ(image.width, -1);
    EXPECT_EQ(image.height, -1);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.levels, 0);
    EXPECT_EQ(image.textureId, 0xffffffffu);
    EXPECT_EQ(image.textureCreated, 0);
    EXPECT_EQ(image.minFilter, GL_NEAREST);
    EXPECT_EQ(image.magFilter, GL_NEAREST);
    // Construction makes no GL call, so an image can exist before there is a GL context.
    EXPECT_TRUE(glrec::calls().empty());
}

TEST_F(Image2DTest, LevelsHalveTheSmallerSideDownToOne)
{
    struct Case {
        int w, h, levels;
    };
    // levels counts the halvings of the smaller side until it reaches 1, without the base image.
    // For 5 x 3 that is 3 to 1, one level; for 256 x 64 it is six, and a side of 1 gives none.
    for (const Case& c : {Case{256, 256, 8}, Case{256, 64, 6}, Case{1, 1, 0}, Case{5, 3, 1},
                          Case{2, 9, 1}, Case{1, 300, 0}}) {
        Image2D image;
        image.Create(c.w, c.h);
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        EXPECT_EQ(image.levels, c.levels) << c.w << " x " << c.h;
        ASSERT_NE(image.pixels, nullptr);
    }
}

TEST_F(Image2DTest, UploadSendsTheBaseAndEveryLevelAtItsSize)
{
    Image2D image;
    image.Create(256, 64);
    image.Clear();
    image.OpenGLUpload();
    std::vector<glrec::Call> images = glrec::named("glTexImage2D");
    // Six levels plus the base. The chain ends at 4 x 1, when the short side reaches 1, and does
    // not go on to 1 x 1.
    ASSERT_EQ(images.size(), 7u);
    const int sizes[7][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}};
    for (int k = 0; k < 7; k++) {
        // The expected calls carry no pixel data, so the bytes are dropped to compare the
        // arguments alone.
        images[k].bytes.clear();
        EXPECT_EQ(images[k], C("glTexImage2D", {I(GL_TEXTURE_2D), I(k), I(3), I(sizes[k][0]),
                                                I(sizes[k][1]), I(0), I(GL_RGB), I(GL_UNSIGNED_BYTE)}));
    }
}

TEST_F(Image2DTest, SetPixelClampsEachChannel)
{
    Image2D image;
    image.Create(4, 4);
    image.Clear();
    image.SetPixel(1, 2, 300, -5, 128);
    EXPECT_EQ(pixel(image, 1, 2), (Rgb{255, 0, 128}));
    image.SetPixel(3, 3, 255, 0, 256);
    EXPECT_EQ(pixel(image, 3, 3), (Rgb{255, 0, 255}));
    EXPECT_EQ(pixel(image, 2, 1), (Rgb{0, 0, 0}));
    // Row-major, 3 bytes a pixel, rows tightly packed.
    EXPECT_EQ(image.pixels[(2 * 4 + 1) * 3 + 0], 255);
    EXPECT_EQ(image.pixels[(2 * 4 + 1) * 3 + 2], 128);
}

TEST_F(Image2DTest, PixelsOutsideTheImageAreNotTouched)
{
    Image2D image;
    image.Create(3, 2);
    fillPattern(image);
    const std::vector<unsigned char> before(image.pixels, image.pixels + 3 * 2 * 3);
    struct At {
        int x, y;
    };
    // x and y have to be checked separately: (3, 0) is outside, yet its linear index 3 falls on
    // pixel (0, 1). The huge coordinates would overflow an index computed before the check.
    for (const At& at : {At{-1, 0}, At{3, 0}, At{0, -1}, At{0, 2}, At{3, 1}, At{-100000, 7},
                         At{2147483647, 2147483647}}) {
        image.SetPixel(at.x, at.y, 9, 9, 9);
        // Reading outside the image yields black, not the -1 markers, so GetPixel does write its
        // outputs.
        EXPECT_EQ(pixel(image, at.x, at.y), (Rgb{0, 0, 0})) << at.x << "," << at.y;
    }
    EXPECT_EQ(std::vector<unsigned char>(image.pixels, image.pixels + 3 * 2 * 3), before);
}

TEST_F(Image2DTest, ClearZeroesTheBaseImage)
{
    Image2D image;
    image.Create(5, 3);
    fillPattern(image);
    image.Clear();
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(pixel(image, x, y), (Rgb{0, 0, 0}));
}

TEST_F(Image2DTest, SmoothLeavesAUniformImageUnchanged)
{
    Image2D image;
    image.Create(16, 8);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            image.SetPixel(x, y, 17, 200, 255);
    // Averaging five equal values gives the value back with no rounding loss, even at 255 and at
    // the wrapped edges.
    image.Smooth();
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(pixel(image, x, y), (Rgb{17, 200, 255})) << x << "," << y;
}

TEST_F(Image2DTest, SmoothRunsInPlaceRowByRowAndWraps)
{
    Image2D image;
    image.Create(256, 256);
    image.Clear();
    image.SetPixel(0, 0, 255, 0, 0);
    image.Smooth();
    struct Expect {
        int x, y, red;
    };
    // Each result is the pixel plus its four neighbours, divided by 5 and truncated. (0, 0)
    // becomes 255 / 5 = 51, and (1, 0) already sees that new value and becomes 10, then 2, then 0.
    // A separate output buffer would give 51 at (1, 0). (255, 0) reaches (0, 0) by wrapping, and
    // (1, 1) gets (10 + 10) / 5 = 4.
    const Expect table[] = {{0, 0, 51},  {1, 0, 10},   {2, 0, 2},   {3, 0, 0},    {255, 0, 10},
                            {0, 1, 10},  {1, 1, 4},    {255, 1, 4}, {0, 255, 10}, {255, 255, 4}};
    for (const Expect& e : table)
        EXPECT_EQ(pixel(image, e.x, e.y), (Rgb{e.red, 0, 0})) << e.x << "," << e.y;
    int nonZero = 0;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            const Rgb c = pixel(image, x, y);
            // The channels are averaged independently, so red must not leak into green or blue.
            EXPECT_EQ(c.g + c.b, 0);
            nonZero += c.r != 0;
        }
    // Beyond the table only the decaying tails along row 0, column 0 and the wrap remain.
    EXPECT_LT(nonZero, 40);
}

TEST_F(Image2DTest, UploadCreatesOneTextureAndPointSamplesTheLevels)
{
    Image2D image;
    image.Create(16, 16);
    fillPattern(image);
    image.minFilter = GL_LINEAR;  // the upload uses its own constants
    image.OpenGLUpload();
    EXPECT_EQ(image.textureCreated, 1);
    EXPECT_EQ(image.textureId, 1u);
    std::vector<glrec::Call> stream = glrec::calls();
    // Four calls set up the texture, one sets the unpack alignment, and five images follow for
    // sides 16, 8, 4, 2 and 1.
    ASSERT_EQ(stream.size(), 4u + 1u + 5u);
    EXPECT_EQ(stream[0], C("glGenTextures", {I(1)}));
    EXPECT_EQ(stream[1], C("glBindTexture", {I(GL_TEXTURE_2D), I(1)}));
    EXPECT_EQ(stream[2], C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MAG_FILTER), I(GL_NEAREST)}));
    EXPECT_EQ(stream[3], C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MIN_FILTER), I(GL_NEAREST)}));
    // This has to come before the images: GL starts with rows aligned to 4 bytes, while these rows
    // are packed without padding.
    EXPECT_EQ(stream[4], C("glPixelStorei", {I(GL_UNPACK_ALIGNMENT), I(1)}));
    // Every level is read as GL unpacks it and holds the first base pixel of each block.
    for (int k = 0; k <= 4; k++) {
        const glrec::Call& level = stream[5 + k];
        ASSERT_EQ(level.name, "glTexImage2D");
        ASSERT_EQ(level.args[1].i, k);
        const int side = 16 >> k;
        ASSERT_EQ(level.bytes.size(), size_t(side * side * 3)) << "level " << k;
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++) {
                const unsigned char* got = &level.bytes[(y * side + x) * 3];
                // Level pixel (x, y) is a copy of base pixel (x * 2^k, y * 2^k), not an average of
                // the block.
                EXPECT_EQ((Rgb{got[0], got[1], got[2]}), pixel(image, x << k, y << k))
                    << "level " << k << " pixel " << x << "," << y;
            }
    }
    // levelImages leaves out the base, so index 0 is level 1, here 8 pixels wide. Its pixel (1, 1)
    // comes from base (2, 2), whose blue is 14 + 6 = 20.
    EXPECT_EQ(image.levelImages[0][(1 * 8 + 1) * 3 + 2], (2 * 7 + 2 * 3) % 256);  // (2, 2)
    EXPECT_EQ(image.levelImages[2][(1 * 2 + 1) * 3 + 0], 8);                       // (8, 8)
}

TEST_F(Image2DTest, SmallLevelsWithUnalignedRowsArriveIntact)
{
    // 4 x 4 has a 2 x 2 level: rows of 6 bytes, which a 4-byte unpack alignment would misread.
    Image2D image;
    image.Create(4, 4);
    fillPattern(image);
    image.OpenGLUpload();
    const std::vector<glrec::Call> images = glrec::named("glTexImage2D");
    ASSERT_EQ(images.size(), 3u);
    const std::vector<unsigned char> two(image.levelImages[0], image.levelImages[0] + 12);
    EXPECT_EQ(images[1].bytes, two);
    // The 1 x 1 level is base pixel (0, 0), which the pattern makes black.
    EXPECT_EQ(images[2].bytes, (std::vector<unsigned char>{0, 0, 0}));
}

TEST_F(Image2DTest, LaterUploadsReuseTheTextureNameAndSendTheNewPixels)
{
    Image2D image;
    image.Create(2, 2);
    image.Clear();
    image.OpenGLUpload();
    const unsigned int id = image.textureId;
    image.SetPixel(1, 1, 40, 50, 60);
    // Dropping the first upload's calls here makes the checks below see the second upload alone.
    glrec::reset();
    image.OpenGLUpload();
    EXPECT_EQ(image.textureId, id);
    EXPECT_TRUE(glrec::named("glGenTextures").empty());
    EXPECT_EQ(glrec::calls().front(), C("glBindTexture", {I(GL_TEXTURE_2D), I(id)}));
    EXPECT_EQ(glrec::named("glTexImage2D")[0].bytes,
              (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 50, 60}));
    // Created again, the image keeps its texture object.
    image.Create(8, 4);
    image.Clear();
    glrec::reset();
    image.OpenGLUpload();
    EXPECT_TRUE(glrec::named("glGenTextures").empty());
    // 8 x 4 halves twice on its short side, so the base and two levels are sent.
    EXPECT_EQ(glrec::named("glTexImage2D").size(), 3u);
}

TEST_F(Image2DTest, BindAppliesTheImagesFilters)
{
    Image2D image;
    // No upload has happened, so the initial id is bound as it stands; GLBind does not create a
    // texture. Unlike the upload, it takes both filters from the image's fields.
    image.GLBind();
    image.minFilter = GL_LINEAR_MIPMAP_LINEAR;
    image.magFilter = GL_LINEAR;
    image.GLBind();
    EXPECT_EQ(glrec::calls(),
              (std::vector<glrec::Call>{
                  C("glBindTexture", {I(GL_TEXTURE_2D), I(0xffffffffu)}),
                  C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MIN_FILTER), I(GL_NEAREST)}),
                  C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MAG_FILTER), I(GL_NEAREST)}),
                  C("glBindTexture", {I(GL_TEXTURE_2D), I(0xffffffffu)}),
                  C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MIN_FILTER), I(GL_LINEAR_MIPMAP_LINEAR)}),
                  C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MAG_FILTER), I(GL_LINEAR)}),
              }));
}

// The texture object is set up, but an image without pixels sends nothing.
void expectEmptyUpload(Image2D& image)
{
    // The image must have been uploaded once before, since no glGenTextures is expected here. The
    // unpack alignment is not set either, as no image data follows.
    glrec::reset();
    image.OpenGLUpload();
    const unsigned int id = image.textureId;
    EXPECT_EQ(glrec::calls(),
              (std::vector<glrec::Call>{
                  C("glBindTexture", {I(GL_TEXTURE_2D), I(id)}),
                  C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MAG_FILTER), I(GL_NEAREST)}),
                  C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MIN_FILTER), I(GL_NEAREST)}),
              }));
}

TEST_F(Image2DTest, SidesBelowOneGiveAnEmptyImage)
{
    struct Case {
        int w, h;
    };
    // One side below 1 is enough to make both width and height 0, so {0, 5} does not keep its
    // height.
    for (const Case& c : {Case{0, 0}, Case{0, 5}, Case{5, 0}, Case{-3, 4}, Case{-1, -1}}) {
        Image2D image;
        image.Create(8, 8);
        // This gives the image a texture object while it still has pixels, which expectEmptyUpload
        // relies on.
        image.OpenGLUpload();
        image.Create(c.w, c.h);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.levels, 0);
        // With no buffer these calls must do nothing, and reading a pixel must report black.
        image.Clear();
        image.Smooth();
        image.SetPixel(0, 0, 1, 2, 3);
        EXPECT_EQ(pixel(image, 0, 0), (Rgb{0, 0, 0}));
        expectEmptyUpload(image);
    }
}

TEST_F(Image2DTest, DestroyReleasesEverythingAndCreateStartsAgain)
{
    Image2D image;
    image.Destroy();  // nothing held yet
    image.Create(32, 32);
    // 32 x 32 had five levels. A count of 1 shows that the second Create starts over from the new
    // size.
    image.Create(8, 2);  // replaces all buffers
    EXPECT_EQ(image.levels, 1);
    image.OpenGLUpload();
    image.Destroy();
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.levels, 0);
    EXPECT_EQ(pixel(image, 0, 0), (Rgb{0, 0, 0}));
    image.Smooth();
    // Destroy frees the pixels but the texture name stays in use, so this upload binds it again
    // without generating one.
    expectEmptyUpload(image);
    image.Create(2, 2);
    EXPECT_EQ(image.levels, 1);
    image.Clear();
    EXPECT_EQ(pixel(image, 1, 1), (Rgb{0, 0, 0}));
}

} // namespace
