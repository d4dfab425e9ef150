// superquadric on a private X server: window, the spinning textured shape, the
// shape keys, the report on "P" and quitting.
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

namespace {

const char* const title = "Toroids Ellispsoids";
const int width = 640;
const int height = 480;

// The clear colour 0.3 grey. The shape's texture keeps red below 10, so no lit texel looks like it.
bool background(e2e::Rgb c)
{
    return std::abs(c.r - 77) <= 1 && std::abs(c.g - 77) <= 1 && std::abs(c.b - 77) <= 1;
}

// Background pixels within `radius` of the window's centre. The 8 x 8 ellipsoid (a unit
// sphere 3 units away) covers about 180 pixels around it in every orientation; the toroid,
// a tube of a third around a ring of two thirds, shows its hole or the space beside its
// band within 150 pixels at most orientations.
int backgroundNearCentre(const e2e::Image& img, int radius = 150)
{
    int n = 0;
    for (int y = -radius; y <= radius; y++)
        for (int x = -radius; x <= radius; x++)
            if (x * x + y * y <= radius * radius)
                n += background(img.at(width / 2 + x, height / 2 + y));
    return n;
}

class SuperquadricE2E : public e2e::ViewerE2E {
protected:
    void SetUp() override { start("superquadric", title, false); }

    // True when `frames` captures in a row within `seconds` all satisfy `holds`.
    template <class Pred>
    bool holdsForFrames(Pred holds, int frames, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int run = 0;
        while (run < frames && std::chrono::steady_clock::now() < end) {
            run = holds(e2e::capture(display.x(), window)) ? run + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return run >= frames;
    }
};

TEST_F(SuperquadricE2E, OpensItsWindowAtTheOriginWith640x480Pixels)
{
    expectWindow(title, 0, 0, width, height);
}

TEST_F(SuperquadricE2E, DrawsALitTexturedShapeOnGrey)
{
    const e2e::Image img = e2e::waitForImage(display.x(), window, [](const e2e::Image& i) {
        return i.width == width && backgroundNearCentre(i) == 0;
    });
    ASSERT_EQ(img.width, width);
    for (e2e::Pixel p : {e2e::Pixel{6, 6}, e2e::Pixel{width - 7, 6}, e2e::Pixel{6, height - 7},
                         e2e::Pixel{width - 7, height - 7}})
        EXPECT_EQ(e2e::matching(img, p, background, 5), 121)
            << "corner " << p.x << "," << p.y << " is not the grey background";

    // The middle faces the viewer and the light: green-dominated texels, lit, and many of them.
    std::set<int> colours;
    int litGreen = 0;
    for (int y = height / 2 - 20; y <= height / 2 + 20; y++)
        for (int x = width / 2 - 20; x <= width / 2 + 20; x++) {
            const e2e::Rgb c = img.at(x, y);
            EXPECT_LT(c.r, 20) << x << "," << y;
            litGreen += c.g > 30 && c.g > c.r && c.g > c.b;
            colours.insert(c.r << 16 | c.g << 8 | c.b);
        }
    EXPECT_GT(litGreen, 41 * 41 / 2) << "the middle is not lit";
    EXPECT_GT(colours.size(), 40u) << "the middle is flat, not textured";
}

TEST_F(SuperquadricE2E, KeepsSpinning)
{
    const e2e::Image a = e2e::capture(display.x(), window);
    const e2e::Image b = e2e::waitForImage(display.x(), window,
                                           [&](const e2e::Image& i) { return i.differingPixels(a) > 2000; }, 5);
    EXPECT_GT(b.differingPixels(a), 2000) << "the shape did not move";
    const e2e::Image c = e2e::waitForImage(display.x(), window,
                                           [&](const e2e::Image& i) { return i.differingPixels(b) > 2000; }, 5);
    EXPECT_GT(c.differingPixels(b), 2000) << "the shape stopped after a while";
}

TEST_F(SuperquadricE2E, TwoShowsTheToroidAndOneTheEllipsoidAgain)
{
    const auto closed = [](const e2e::Image& i) { return backgroundNearCentre(i) == 0; };
    const auto open = [](const e2e::Image& i) { return backgroundNearCentre(i) > 200; };
    EXPECT_TRUE(holdsForFrames(closed, 8, 10)) << "the ellipsoid does not cover the middle";

    e2e::typeKey(display.x(), window, '2');
    const e2e::Image toroid = e2e::waitForImage(display.x(), window, open, 10);
    EXPECT_GT(backgroundNearCentre(toroid), 200) << "no hole or gap of a toroid appeared";

    e2e::typeKey(display.x(), window, '1');
    EXPECT_TRUE(holdsForFrames(closed, 8, 10)) << "\"1\" did not bring the ellipsoid back";
    EXPECT_TRUE(app->running());
}

TEST_F(SuperquadricE2E, PPrintsTheSixLinesOfTheStartingRecord)
{
    e2e::typeKey(display.x(), window, 'P');
    ASSERT_TRUE(app->waitForOutputLines(6)) << "got: \"" << app->output() << "\"";
    EXPECT_FALSE(app->waitForOutputLines(7, 0.5));
    EXPECT_EQ(app->output(), "Scalers for x, y, z : 1 1 1\n"
                             "Innner radius for toroids : 2\n"
                             "NS/EW factors : 1 1\n"
                             "Init/Final u/v values : -1.5708 1.5708 -3.14159 3.14159\n"
                             "U segments : 8\n"
                             "V segments : 8\n");
}

TEST_F(SuperquadricE2E, QQuitsWithStatusZero)
{
    expectQuitOnQ();
}

} // namespace
