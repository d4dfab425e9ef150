// luneview on a private X server: window, the four groups, the lit inner sides, quitting.
#include "viewer_fixture.h"

#include <gtest/gtest.h>

namespace {

bool blue(e2e::Rgb c) { return c.b > c.r + 40 && c.b > c.g + 40; }
bool green(e2e::Rgb c) { return c.g > c.r + 40 && c.g > c.b + 40; }
bool yellow(e2e::Rgb c) { return c.r > c.b + 40 && c.g > c.b + 40; }

// An 81 x 81 box around the window position of a group's centre.
constexpr int box = 40;
e2e::Pixel centreOf(double x, double y, double z) { return e2e::projectPrimitive(x, y, z, false); }

class LuneviewE2E : public e2e::ViewerE2E {
protected:
    void SetUp() override { start("luneview", "Sphere Wedges"); }
};

TEST_F(LuneviewE2E, OpensItsWindowAtTheOriginWith600x600Pixels)
{
    expectWindow("Sphere Wedges", 0, 0, 600, 600);
}

TEST_F(LuneviewE2E, DrawsTheFourGroupsInTheirColoursOnBlack)
{
    for (e2e::Pixel corner : {e2e::Pixel{2, 2}, {597, 2}, {2, 597}, {597, 597}, centreOf(0, 0, 1)}) {
        const e2e::Rgb c = first.at(corner.x, corner.y);
        EXPECT_EQ(c.r + c.g + c.b, 0) << "at " << corner.x << "," << corner.y;
    }
    struct Group {
        const char* name;
        e2e::Pixel centre;
        bool (*colour)(e2e::Rgb);
        int atLeast;
    };
    const Group groups[] = {
        {"lune (blue)", centreOf(-1, 1, 1), blue, 2000},
        {"patch (green)", centreOf(1.2, 1.2, 1), green, 3000},
        {"bands (yellow)", centreOf(1, -1, 1), yellow, 1500},
        {"striped sphere, blue lunes", centreOf(-1.2, -1.2, 1), blue, 800},
        {"striped sphere, yellow lunes", centreOf(-1.2, -1.2, 1), yellow, 800},
    };
    for (const Group& g : groups)
        EXPECT_GE(e2e::matching(first, g.centre, g.colour, box), g.atLeast) << g.name;
    // The patch and the bands have one colour each.
    EXPECT_EQ(e2e::matching(first, centreOf(1.2, 1.2, 1), blue, box), 0);
    EXPECT_EQ(e2e::matching(first, centreOf(1, -1, 1), blue, box), 0);
}

// Turned half round, the open lune shows its inner side, which two-sided lighting
// lights in the lune's own colour; lit from behind, one-sided, it would be black.
TEST_F(LuneviewE2E, HalfATurnShowsTheLitInsideOfTheLune)
{
    dragAndCapture(1, 200, 300, 380, 300, 1000);
    const e2e::Image turned = e2e::waitForStableImage(display.x(), window);
    EXPECT_GT(turned.differingPixels(first), 1000) << "a left drag did not turn the groups";
    const e2e::Pixel lune = centreOf(-1, 1, 1);
    // Brightly blue or the white of the highlight, never dark.
    const auto lit = [](e2e::Rgb c) { return c.b > 150; };
    EXPECT_EQ(e2e::matching(turned, lune, lit, 10), 21 * 21) << "the inside of the lune is not lit";
    EXPECT_GE(e2e::matching(turned, lune, blue, box), 2000) << "the inside of the lune is not blue";
}

TEST_F(LuneviewE2E, LowerCaseQQuitsWithStatusZero)
{
    expectQuitOnQ();
}

} // namespace
