// bandview on a real display: window, the four bands, drag and quit.
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class BandviewE2E : public e2e::ViewerE2E {
protected:
    void SetUp() override { start("bandview", "Mobius?"); }
};

TEST_F(BandviewE2E, OpensItsWindowAtTheOriginWith600x600Pixels)
{
    expectWindow("Mobius?", 0, 0, 600, 600);
}

// One ring as the test expects it: its centre, its number of wrap lines, the tube and ring radii,
// and a test for its colour.
struct Band {
    const char* name;
    double x, y, z;
    int wraps;
    double twistFrac, minorRadius, majorRadius;
    bool (*colour)(e2e::Rgb);
};

// Where wrap line i crosses the top of the tube, which faces the camera.
e2e::Pixel lineTop(const Band& b, int i)
{
    const double theta = (i + b.twistFrac / 4) * 2 * M_PI / b.wraps;
    return e2e::projectPrimitive(b.x + b.majorRadius * std::sin(theta),
                                 b.y - b.majorRadius * std::cos(theta), b.z + b.minorRadius, false);
}

TEST_F(BandviewE2E, DrawsTheFourRingsFacingTheCameraInTheirColours)
{
    const Band bands[] = {
        {"band 1 (blue)", -2.2, 2.0, 0.0, 5, 0.9, 0.2, 0.8,
         [](e2e::Rgb c) { return c.b > c.r + 30 && c.b > c.g + 30; }},
        {"band 2 (green)", 1.5, 1.5, 0.2, 4, 1.0, 0.2, 1.5,
         [](e2e::Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; }},
        {"band 3 (yellow)", 2.2, -2.0, 0.0, 3, 0.8, 0.2, 0.8,
         [](e2e::Rgb c) { return c.r > c.b + 30 && c.g > c.b + 30; }},
        {"band 4 (purple)", -1.5, -1.5, 0.0, 6, 0.0, 0.3, 1.5,
         [](e2e::Rgb c) { return c.r > c.g + 30 && c.b > c.g + 30; }},
    };
    for (const Band& b : bands) {
        // A highlight may whiten one line; the others show the band's own colour.
        int coloured = 0;
        // Gathered for each line that falls short, but printed only when the band as a whole
        // fails.
        std::string misses;
        for (int i = 0; i < b.wraps; i++) {
            const e2e::Pixel p = lineTop(b, i);
            const int n = e2e::matching(first, p, b.colour);
            coloured += n >= 20;
            if (n < 20)
                misses += " line " + std::to_string(i) + " at " + std::to_string(p.x) + "," +
                          std::to_string(p.y) + ": " + std::to_string(n) + " of 81;";
        }
        // One line may miss: band 1 needs 4 of its 5 lines, band 3 needs 2 of 3.
        EXPECT_GE(coloured, b.wraps - 1) << b.name << misses;
        // The middle of the ring is empty.
        const e2e::Pixel centre = e2e::projectPrimitive(b.x, b.y, b.z, false);
        // A single lit pixel near the centre fails the band.
        EXPECT_EQ(first.litPixels(centre.x - 4, centre.y - 4, centre.x + 5, centre.y + 5), 0)
            << b.name << " has no hole at " << centre.x << "," << centre.y;
    }
}

TEST_F(BandviewE2E, LeftDragTurnsTheBands)
{
    const e2e::Image turned = dragAndCapture(1, 300, 300, 350, 330, 1000);
    // Only the amount of change is tested, not which way the bands turned.
    EXPECT_GT(turned.differingPixels(first), 1000) << "a left drag did not turn the bands";
}

TEST_F(BandviewE2E, QQuitsWithStatusZero)
{
    expectQuitOnQ();
}

} // namespace
