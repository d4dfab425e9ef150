// ringview on a real display: window, the four tori, drag and quit.
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const title = "Tori Tori Tori - Bad Joke";

class RingviewE2E : public e2e::ViewerE2E {
protected:
    void SetUp() override { start("ringview", title); }
};

TEST_F(RingviewE2E, OpensItsWindowAtTheOriginWith600x600Pixels)
{
    expectWindow(title, 0, 0, 600, 600);
}

struct Ring {
    const char* name;
    double x, y, z;
    int wraps;
    double minorRadius, majorRadius;
    bool (*colour)(e2e::Rgb);
    double phi;       // tube angle sampled: pi/2 is the top, facing the camera
    bool litSideOnly; // sample only the meridians on the side that faces the light
};

// The point of meridian i at tube angle r.phi, in the window.
e2e::Pixel meridianPoint(const Ring& r, int i)
{
    const double theta = i * 2 * M_PI / r.wraps;
    const double rho = r.majorRadius + r.minorRadius * std::cos(r.phi);
    return e2e::projectPrimitive(r.x + rho * std::sin(theta), r.y - rho * std::cos(theta),
                                 r.z + r.minorRadius * std::sin(r.phi), false);
}

// The light at (0, 1, 2) lies up and to the left of the lower right torus.
bool facesTheLight(const Ring& r, int i)
{
    const double theta = i * 2 * M_PI / r.wraps;
    const double lx = 0 - r.x, ly = 1 - r.y, len = std::hypot(lx, ly);
    return (std::sin(theta) * lx - std::cos(theta) * ly) / len > 0.3;
}

TEST_F(RingviewE2E, DrawsTheFourRingsFacingTheCameraInTheirColours)
{
    const Ring rings[] = {
        {"torus 1 (blue triangle)", -1.7, 1.7, 1.0, 3, 0.2, 0.5,
         [](e2e::Rgb c) { return c.b > c.r + 30 && c.b > c.g + 30; }, M_PI / 2, false},
        {"torus 2 (green square)", 0.0, 0.0, 0.0, 4, 0.3, 0.7,
         [](e2e::Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; }, M_PI / 2, false},
        {"torus 3 (yellow spindle)", 1.7, -1.7, 1.0, 50, 0.55, 0.2,
         // Its top faces the camera but not the light, and is dark; its upper left is lit.
         [](e2e::Rgb c) { return c.r > c.b + 30 && c.g > c.b + 30; }, M_PI / 4, true},
        {"torus 4 (purple ring)", 0.0, 0.0, 0.0, 50, 0.1, 1.8,
         [](e2e::Rgb c) { return c.r > c.g + 30 && c.b > c.g + 30; }, M_PI / 2, false},
    };
    for (const Ring& r : rings) {
        // Up to eight meridians; a highlight may whiten one of them.
        const int step = (r.wraps + 7) / 8;
        int sampled = 0, coloured = 0;
        std::string misses;
        for (int i = 0; i < r.wraps; i += r.litSideOnly ? 1 : step) {
            if (r.litSideOnly && !facesTheLight(r, i))
                continue;
            const e2e::Pixel p = meridianPoint(r, i);
            const int n = e2e::matching(first, p, r.colour);
            sampled++;
            coloured += n >= 20;
            if (n < 20)
                misses += " meridian " + std::to_string(i) + " at " + std::to_string(p.x) + "," +
                          std::to_string(p.y) + ": " + std::to_string(n) + " of 81;";
        }
        EXPECT_GE(coloured, sampled - 1) << r.name << misses;
    }
    // The square's hole holds only the unlit joining quads of its strip (ambient grey at most),
    // and the square and the big ring do not touch.
    for (e2e::Pixel p : {e2e::projectPrimitive(0, 0, 0, false), e2e::projectPrimitive(1.35, 0, 0, false),
                         e2e::projectPrimitive(0, -1.35, 0, false)})
        for (int y = p.y - 4; y <= p.y + 4; y++)
            for (int x = p.x - 4; x <= p.x + 4; x++) {
                const e2e::Rgb c = first.at(x, y);
                EXPECT_LE(std::max({c.r, c.g, c.b}), 20) << "something lit at " << x << "," << y;
            }
}

TEST_F(RingviewE2E, LeftDragTurnsTheTori)
{
    const e2e::Image turned = dragAndCapture(1, 300, 300, 260, 350, 1000);
    EXPECT_GT(turned.differingPixels(first), 1000) << "a left drag did not turn the tori";
}

TEST_F(RingviewE2E, QQuitsWithStatusZero)
{
    expectQuitOnQ();
}

} // namespace
