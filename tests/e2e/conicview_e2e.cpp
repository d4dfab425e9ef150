#include "xharness.h"

#include <gtest/gtest.h>

namespace {

// Pixels of a 9 x 9 box around (x, y) for which `colour` holds.
template <class Pred>
int matching(const e2e::Image& img, e2e::Pixel p, Pred colour)
{
    int n = 0;
    for (int y = p.y - 4; y <= p.y + 4; y++)
        for (int x = p.x - 4; x <= p.x + 4; x++)
            n += colour(img.at(x, y));
    return n;
}

bool anythingDrawn(const e2e::Image& img) { return img.width > 0 && img.litPixels(0, 0, img.width, img.height) > 0; }

class ConicviewE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2E_REQUIRE_XVFB();
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        app = std::make_unique<e2e::App>(display, e2e::programPath("conicview"));
        window = app->waitForWindow("Cylinder");
        ASSERT_NE(window, 0u) << "no window titled \"Cylinder\"\n" << app->errors();
        first = e2e::waitForImage(display.x(), window, anythingDrawn);
        ASSERT_TRUE(anythingDrawn(first)) << "the first frame never showed";
        first = e2e::waitForStableImage(display.x(), window);
    }

    e2e::VirtualDisplay display;
    std::unique_ptr<e2e::App> app;
    Window window = 0;
    e2e::Image first;
};

TEST_F(ConicviewE2E, OpensItsWindowAt50x50With600x600Pixels)
{
    const e2e::Geometry g = e2e::windowGeometry(display.x(), window);
    EXPECT_EQ(g.x, 50);
    EXPECT_EQ(g.y, 50);
    EXPECT_EQ(g.width, 600);
    EXPECT_EQ(g.height, 600);
}

TEST_F(ConicviewE2E, DrawsTheFourShapesInTheirColoursOnBlack)
{
    for (e2e::Pixel corner : {e2e::Pixel{2, 2}, {597, 2}, {2, 597}, {597, 597}}) {
        const e2e::Rgb c = first.at(corner.x, corner.y);
        EXPECT_EQ(c.r + c.g + c.b, 0) << "corner " << corner.x << "," << corner.y;
    }
    // The eye sits at the origin; each shape stands 2.4 in front of it. Sample each
    // a little off its axis, clear of the specular stripe down the middle.
    struct Shape {
        const char* name;
        double x, y;
        bool (*colour)(e2e::Rgb);
    };
    const Shape shapes[] = {
        {"rod (blue)", -0.4, 0.0, [](e2e::Rgb c) { return c.b > c.r + 40 && c.b > c.g + 40; }},
        {"cone (green)", -0.7 - 0.07, -0.3, [](e2e::Rgb c) { return c.g > c.r + 40 && c.g > c.b + 40; }},
        {"frustum (yellow)", 0.7 + 0.12, 0.25,
         [](e2e::Rgb c) { return c.r > c.b + 40 && c.g > c.b + 40; }},
        {"cylinder (purple)", 0.05 - 0.15, 0.0,
         [](e2e::Rgb c) { return c.r > c.g + 40 && c.b > c.g + 40; }},
    };
    for (const Shape& s : shapes) {
        const e2e::Pixel p = e2e::projectPrimitive(s.x, s.y, -2.4, true);
        EXPECT_GE(matching(first, p, s.colour), 9) << s.name << " at " << p.x << "," << p.y;
    }
    // Between the cone's base and the rod there is only background.
    EXPECT_EQ(first.litPixels(0, 0, 600, 150), 0) << "nothing is drawn far above the shapes";
}

TEST_F(ConicviewE2E, LeftDragTurnsTheShapesOtherButtonsDoNot)
{
    e2e::drag(display.x(), window, 3, 300, 500, 400, 560);
    e2e::drag(display.x(), window, 2, 300, 500, 360, 520);
    const e2e::Image afterOthers = e2e::waitForStableImage(display.x(), window);
    EXPECT_EQ(afterOthers.differingPixels(first), 0) << "a right or middle drag changed the picture";

    e2e::drag(display.x(), window, 1, 300, 500, 340, 530);
    const e2e::Image turned = e2e::waitForImage(display.x(), window, [&](const e2e::Image& img) {
        return img.differingPixels(first) > 1000;
    });
    EXPECT_GT(turned.differingPixels(first), 1000) << "a left drag did not turn the shapes";
}

TEST_F(ConicviewE2E, UpperCaseQIsIgnoredLowerCaseQQuitsWithStatusZero)
{
    e2e::typeKey(display.x(), window, 'Q');
    EXPECT_FALSE(app->waitExit(1.0).has_value()) << "\"Q\" ended the program";
    e2e::typeKey(display.x(), window, 'q');
    const std::optional<int> status = app->waitExit(5.0);
    ASSERT_TRUE(status.has_value()) << "\"q\" did not end the program";
    EXPECT_EQ(*status, 0);
}

} // namespace
