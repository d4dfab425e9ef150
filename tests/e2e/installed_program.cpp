/*
 * Makes and removes scratch folders, and runs a program on a private display until it has drawn
 * and quit.
 */
#include "installed_program.h"

#include "xharness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace e2e {

ScratchDir::ScratchDir()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char name[] = "/tmp/viewers-scratch-XXXXXX";
    if (mkdtemp(name))
        path = name;
}

ScratchDir::~ScratchDir()
{
    if (!path.empty())
        std::system(("rm -rf \"" + path + "\"").c_str());
}

void expectDrawsAndQuits(const std::string& path, const std::string& title)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    App app(display, path);
    const Window w = app.waitForWindow(title);
    ASSERT_NE(w, 0u) << path << " opened no window\n" << app.errors();
    const Image img = waitForImage(display.x(), w, [](const Image& i) {
        return i.width > 0 && i.litPixels(0, 0, i.width, i.height) > 1000;
    });
    // The wait may end without a lit picture, so the result is tested again.
    EXPECT_GT(img.litPixels(0, 0, img.width, img.height), 1000) << path << " drew nothing";
    typeKey(display.x(), w, 'q');
    EXPECT_EQ(app.waitExit(5), std::optional<int>(0)) << path;
}

} // namespace e2e
