/*
 * Checks conicview through its real window: position and size, the colours of its four shapes, its
 * answer to each mouse button, and the key that quits. Each test starts the program afresh in
 * SetUp and compares what it sees with the picture called first. Shapes are found by projecting
 * points in the scene to window pixels and counting pixels of the right colour around them.
 */
#include "viewer_fixture.h"

#include <gtest/gtest.h>

namespace {

class ConicviewE2E : public e2e::ViewerE2E {
protected:
    void SetUp() override { start("conicview", "Cylinder"); }
};

TEST_F(ConicviewE2E, OpensItsWindowAt50x50With600x600Pixels)
{
    expectWindow("Cylinder", 50, 50, 600, 600);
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
    // Each test asks for a margin of 40 between channels instead of an exact colour, since
    // lighting changes the brightness.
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
        EXPECT_GE(e2e::matching(first, p, s.colour), 9) << s.name << " at " << p.x << "," << p.y;
    }
    // Between the cone's base and the rod there is only background.
    EXPECT_EQ(first.litPixels(0, 0, 600, 150), 0) << "nothing is drawn far above the shapes";
}

TEST_F(ConicviewE2E, LeftDragTurnsTheShapesOtherButtonsDoNot)
{
    // X numbers the buttons 1 left, 2 middle, 3 right.
    e2e::drag(display.x(), window, 3, 300, 500, 400, 560);
    e2e::drag(display.x(), window, 2, 300, 500, 360, 520);
    // The picture has to settle first, or a late redraw could slip past the comparison. No change
    // at all also means that the left drag below starts from the same view.
    const e2e::Image afterOthers = e2e::waitForStableImage(display.x(), window);
    EXPECT_EQ(afterOthers.differingPixels(first), 0) << "a right or middle drag changed the picture";

    const e2e::Image turned = dragAndCapture(1, 300, 500, 340, 530, 1000);
    EXPECT_GT(turned.differingPixels(first), 1000) << "a left drag did not turn the shapes";
}

TEST_F(ConicviewE2E, UpperCaseQIsIgnoredLowerCaseQQuitsWithStatusZero)
{
    // The upper-case key goes first, since nothing would be left to test after the lower-case one.
    // An empty status after a second means the program still runs.
    e2e::typeKey(display.x(), window, 'Q');
    EXPECT_FALSE(app->waitExit(1.0).has_value()) << "\"Q\" ended the program";
    e2e::typeKey(display.x(), window, 'q');
    const std::optional<int> status = app->waitExit(5.0);
    // Stops the test here when there is no status, as the next line reads the value.
    ASSERT_TRUE(status.has_value()) << "\"q\" did not end the program";
    EXPECT_EQ(*status, 0);
}

} // namespace
