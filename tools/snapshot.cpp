// snapshot [--still-clock] OUT.png PROGRAM [ARGUMENTS...]: runs PROGRAM with
// ARGUMENTS in a private Xvfb, waits for its window to show a frame, saves the
// window as a PNG and quits the program with "q". With --still-clock the
// program's processor clock reads 0 throughout (see still_clock.c), so a
// program that moves with the clock is caught at its first frame.
#include "xharness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// A sanitizer report of the program goes to standard error.
void e2e::programFault(const std::string& report) { std::fprintf(stderr, "%s\n", report.c_str()); }

int main(int argc, char** argv)
{
    int first = 1;
    const bool stillClock = argc > 1 && std::string(argv[1]) == "--still-clock";
    first += stillClock;
    if (argc - first < 2 || argv[first][0] == '-') {
        std::fprintf(stderr, "usage: %s [--still-clock] OUT.png PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const char* out = argv[first];
    const std::string program = argv[first + 1];
    std::vector<std::string> args(argv + first + 2, argv + argc);
    std::string path = program;
    if (stillClock) {
        // A sanitizer build's program would refuse a library preloaded ahead of its runtime.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string asanOptions = asan && *asan ? std::string(asan) + ":" : "";
        asanOptions += "verify_asan_link_order=0";
        args.insert(args.begin(), {std::string("LD_PRELOAD=") + STILL_CLOCK_PATH, "ASAN_OPTIONS=" + asanOptions,
                                   program});
        path = "/usr/bin/env";
    }
    e2e::VirtualDisplay display;
    if (!display.ok()) {
        std::fprintf(stderr, "snapshot: cannot start Xvfb\n");
        return 1;
    }
    e2e::App app(display, path, args);
    const Window w = app.waitForWindow("", 30);
    if (!w) {
        std::fprintf(stderr, "snapshot: %s opened no window\n%s", program.c_str(), app.errors().c_str());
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
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const e2e::Image img = e2e::capture(display.x(), w);
    e2e::typeKey(display.x(), w, 'q');
    const auto status = app.waitExit(10);
    if (img.width == 0 || !img.savePng(out)) {
        std::fprintf(stderr, "snapshot: could not save %s\n", out);
        return 1;
    }
    std::printf("%s: %s (%dx%d), exit status %d\n", program.c_str(), out, img.width, img.height,
                status ? *status : -1);
    if (!status || *status != 0)
        std::fprintf(stderr, "%s", app.errors().c_str());
    return status && *status == 0 ? 0 : 1;
}
