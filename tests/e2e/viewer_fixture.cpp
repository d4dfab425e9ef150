/*
 * Brings a viewer to a known first frame and checks later behaviour against it. `start` must run
 * first, because the other methods use the `app`, `window` and `first` that it fills in.
 */
#include "viewer_fixture.h"

namespace e2e {

bool anythingDrawn(const Image& img) { return img.width > 0 && img.litPixels(0, 0, img.width, img.height) > 0; }

void ViewerE2E::start(const std::string& program, const std::string& title, bool settled)
{
    // The macro returns from the function it stands in, so that function must be void.
    E2E_REQUIRE_XVFB();
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    app = std::make_unique<App>(display, programPath(program));
    window = app->waitForWindow(title);
    ASSERT_NE(window, 0u) << "no window titled \"" << title << "\"\n" << app->errors();
    first = waitForImage(display.x(), window, anythingDrawn);
    // A wait that times out returns its last capture, so the condition is tested again.
    ASSERT_TRUE(anythingDrawn(first)) << "the first frame never showed";
    if (settled)
        first = waitForStableImage(display.x(), window);
}

void ViewerE2E::expectWindow(const std::string& title, int x, int y, int width, int height)
{
    EXPECT_EQ(windowTitle(display.x(), window), title);
    const Geometry g = windowGeometry(display.x(), window);
    EXPECT_EQ(g.x, x);
    EXPECT_EQ(g.y, y);
    EXPECT_EQ(g.width, width);
    EXPECT_EQ(g.height, height);
}

Image ViewerE2E::dragAndCapture(int button, int fromX, int fromY, int toX, int toY, int pixels)
{
    drag(display.x(), window, button, fromX, fromY, toX, toY);
    // `first` stays the baseline, so a second drag is also compared with the starting frame.
    return waitForImage(display.x(), window,
                        [&](const Image& img) { return img.differingPixels(first) > pixels; });
}

void ViewerE2E::expectQuitOnQ()
{
    typeKey(display.x(), window, 'q');
    const std::optional<int> status = app->waitExit(5.0);
    ASSERT_TRUE(status.has_value()) << "\"q\" did not end the program";
    EXPECT_EQ(*status, 0);
}

} // namespace e2e
