// snapshot PROGRAM OUT.png [SECONDS]: runs PROGRAM in a private Xvfb, waits for its
// window to show a frame, saves the window as a PNG and quits the program with "q".
#include "xharness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

// A sanitizer report of the program goes to standard error.
void e2e::programFault(const std::string& report) { std::fprintf(stderr, "%s\n", report.c_str()); }

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM OUT.png [SECONDS]\n", argv[0]);
        return 2;
    }
    const double settle = argc > 3 ? std::atof(argv[3]) : 0.5;
    e2e::VirtualDisplay display;
    if (!display.ok()) {
        std::fprintf(stderr, "snapshot: cannot start Xvfb\n");
        return 1;
    }
    e2e::App app(display, argv[1]);
    const Window w = app.waitForWindow("", 30);
    if (!w) {
        std::fprintf(stderr, "snapshot: %s opened no window\n%s", argv[1], app.errors().c_str());
        return 1;
    }
    // The first frame has been drawn once the window is no longer one flat colour.
    e2e::waitForImage(display.x(), w, [](const e2e::Image& img) {
        if (img.width == 0)
            return false;
        e2e::Image flat = img;
        for (size_t k = 0; k < flat.rgb.size(); k++)
            flat.rgb[k] = img.rgb[k % 3];
        return img.differingPixels(flat) > 0;
    }, 20);
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    const e2e::Image img = e2e::capture(display.x(), w);
    e2e::typeKey(display.x(), w, 'q');
    const auto status = app.waitExit(10);
    if (img.width == 0 || !img.savePng(argv[2])) {
        std::fprintf(stderr, "snapshot: could not save %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %s (%dx%d), exit status %d\n", argv[1], argv[2], img.width, img.height,
                status ? *status : -1);
    if (!status || *status != 0)
        std::fprintf(stderr, "%s", app.errors().c_str());
    return status && *status == 0 ? 0 : 1;
}
