// globeview on a private X server: window, the four spheres, dragging, quitting.
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct World {
    double x, y, z;
};

bool blue(e2e::Rgb c) { return c.b > c.g + 40 && c.b > 2 * c.r; }
bool green(e2e::Rgb c) { return c.g > c.r + 40 && c.g > c.b + 40; }
bool yellow(e2e::Rgb c) { return c.r > c.b + 40 && c.g > c.b + 40; }
bool purple(e2e::Rgb c) { return c.r > c.g + 40 && c.b > c.g + 40 && 2 * c.r > c.b; }

// The point of a sphere that faces the light at (0, 1, 2) squarely: fully lit,
// and far enough from the highlight that the diffuse colour shows.
World facingTheLight(World c, double r)
{
    const World d = {0.0 - c.x, 1.0 - c.y, 2.0 - c.z};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {c.x + r * d.x / len, c.y + r * d.y / len, c.z + r * d.z / len};
}

struct Sphere {
    const char* name;
    World centre;
    double r;
    bool (*colour)(e2e::Rgb);
};

const Sphere spheres[] = {
    {"top left (blue)", {-1.7, 1.7, 1.0}, 0.9, blue},
    {"top right (green)", {1.2, 1.2, 1.0}, 1.0, green},
    {"bottom right (yellow)", {1.7, -1.7, 1.0}, 0.6, yellow},
    {"bottom left (purple)", {-1.2, -1.2, 1.0}, 1.1, purple},
};

class GlobeviewE2E : public e2e::ViewerE2E {
protected:
    void SetUp() override { start("globeview", "Sphere"); }

    void expectSpheresInPlace(const e2e::Image& img)
    {
        for (const Sphere& s : spheres) {
            const World lit = facingTheLight(s.centre, s.r);
            const e2e::Pixel p = e2e::projectPrimitive(lit.x, lit.y, lit.z, false);
            EXPECT_GE(e2e::matching(img, p, s.colour), 70) << s.name << " at " << p.x << "," << p.y;
        }
    }

};

TEST_F(GlobeviewE2E, OpensItsWindowAtTheOriginWith600x600Pixels)
{
    expectWindow("Sphere", 0, 0, 600, 600);
}

TEST_F(GlobeviewE2E, DrawsTheFourSpheresInTheirColoursOnBlack)
{
    expectSpheresInPlace(first);
    // The spheres do not reach the middle of the view or the corners.
    for (e2e::Pixel p : {e2e::projectPrimitive(0, 0, 1, false), e2e::Pixel{2, 2}, e2e::Pixel{597, 2},
                         e2e::Pixel{2, 597}, e2e::Pixel{597, 597}}) {
        const e2e::Rgb c = first.at(p.x, p.y);
        EXPECT_EQ(c.r + c.g + c.b, 0) << "at " << p.x << "," << p.y;
    }
    // Each centre is inside its own sphere's colour, dim or bright: never black.
    for (const Sphere& s : spheres) {
        const e2e::Pixel p = e2e::projectPrimitive(s.centre.x, s.centre.y, s.centre.z, false);
        EXPECT_EQ(e2e::matching(first, p, [](e2e::Rgb c) { return c.r + c.g + c.b < 30; }), 0) << s.name;
    }
}

TEST_F(GlobeviewE2E, LeftDragTurnsTheSpheresAboutTheirOwnCentres)
{
    // A turned sphere looks almost the same: only the facets under the light move.
    const e2e::Image turned = dragAndCapture(1, 300, 300, 345, 330, 100);
    EXPECT_GT(turned.differingPixels(first), 100) << "a left drag did not change the picture";
    // Closed and lit from outside from the new angles too, and nothing moved away.
    expectSpheresInPlace(e2e::waitForStableImage(display.x(), window));
}

TEST_F(GlobeviewE2E, LowerCaseQQuitsWithStatusZero)
{
    expectQuitOnQ();
}

} // namespace
