#pragma once
// End-to-end harness: a private Xvfb server, real programs running on it, real
// XTest input and real pixels read back. Every wait is bounded; destructors stop
// whatever is still running.


#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The two Xlib types the harness hands out, declared as Xlib does, so that tests
// need not include Xlib and its macros.
typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace e2e {

struct Rgb {
    int r, g, b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // rows top to bottom, 3 bytes a pixel
    Rgb at(int x, int y) const;
    // Pixels whose colour differs in any channel.
    int differingPixels(const Image& other) const;
    // Pixels of the rectangle [x0, x1) x [y0, y1) that are not black.
    int litPixels(int x0, int y0, int x1, int y1) const;
    bool savePng(const std::string& path) const;
};

// A PNG file decoded by libpng into RGB rows; width 0 when it cannot be read.
Image readPng(const std::string& path);

struct Geometry {
    int x, y, width, height;
};

// An Xvfb server on a display number it picks itself (-displayfd).
class VirtualDisplay {
public:
    explicit VirtualDisplay(int width = 1280, int height = 1024);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return dpy_ != nullptr; }
    const std::string& name() const { return name_; }  // ":N"
    Display* x() const { return dpy_; }

private:
    int pid_ = -1;
    std::string name_;
    Display* dpy_ = nullptr;
};

// A program started on a virtual display, its standard output captured.
class App {
public:
    App(const VirtualDisplay& display, const std::string& path,
        const std::vector<std::string>& args = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The top-level window with this title (any titled one for ""), or 0 when
    // none appears in time.
    Window waitForWindow(const std::string& title, double seconds = 20);
    bool running();
    // The exit status, or nothing if the program still runs after `seconds`.
    // A program killed by a signal reports 128 + the signal number.
    std::optional<int> waitExit(double seconds = 10);
    // Standard output so far.
    const std::string& output();
    // Waits until standard output holds at least `lines` newlines.
    bool waitForOutputLines(int lines, double seconds = 10);
    // Standard error so far.
    const std::string& errors();

private:
    void drain();
    const VirtualDisplay& display_;
    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::optional<int> status_;
    std::string stdout_;
    std::string stderr_;
};

std::string windowTitle(Display* dpy, Window w);
// Position on the root window and size.
Geometry windowGeometry(Display* dpy, Window w);
Image capture(Display* dpy, Window w);

// Captures until `done` holds for an image (returns it) or time runs out (returns the last one).
template <class Pred>
Image waitForImage(Display* dpy, Window w, Pred done, double seconds = 20);
// A captured frame that has stopped changing (two equal captures in a row).
Image waitForStableImage(Display* dpy, Window w, double seconds = 20);

// XTest input. Window-relative pointer positions.
void movePointer(Display* dpy, Window w, int x, int y);
void pressButton(Display* dpy, int button);
void releaseButton(Display* dpy, int button);
// Press `button` at `from`, move to `to` in `steps` motion events, release.
void drag(Display* dpy, Window w, int button, int fromX, int fromY, int toX, int toY, int steps = 10);
// One key press and release in window w (it gets the focus first); upper-case
// letters are typed with Shift held.
void typeKey(Display* dpy, Window w, char key);

// Called when a program run by an App wrote a sanitizer report. The tests' harness
// (program_fault_test.cpp) fails the running test; a tool defines its own.
void programFault(const std::string& report);

// Path of a program: $VIEWERS_BIN_DIR/name when that is set, else the build tree's.
std::string programPath(const std::string& name);

// True when Xvfb can be started. Tests call E2E_REQUIRE_XVFB() first: without
// Xvfb they skip with a message, or fail when CI is set.
bool haveXvfb();

// Where a point (x, y, z) of the world lands in a 60-degree, aspect-1 primitive
// viewer window of `size` pixels: through the look-at from (0, 0, 6), or, with
// `eyeSpace`, given directly in eye coordinates. Pixel column and row (row 0 at the top).
struct Pixel {
    int x, y;
};
Pixel projectPrimitive(double x, double y, double z, bool eyeSpace, int size = 600);

} // namespace e2e

#define E2E_REQUIRE_XVFB()                                                     \
    do {                                                                       \
        if (!e2e::haveXvfb()) {                                                \
            if (std::getenv("CI"))                                             \
                FAIL() << "Xvfb is not installed; CI must run these tests";    \
            GTEST_SKIP() << "SKIPPED: Xvfb is not installed (apt-get install xvfb)"; \
        }                                                                      \
    } while (0)

#include "xharness_wait.h"
