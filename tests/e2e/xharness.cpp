/*
 * Runs programs on a private X server, feeds them synthetic input and reads their pixels back. A
 * VirtualDisplay forks the server and connects to it; an App forks a program pointed at that
 * display and collects its output through two pipes. The free functions then work on the
 * connection and a window id, usually the one `waitForWindow` found. Waiting is done by polling
 * against a deadline, and the pipes are drained along the way. An App refers to its display, so
 * the display must outlive it.
 */
#include "xharness.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadline(double seconds)
{
    // A duration in double seconds does not convert implicitly to the clock's own ticks, hence the
    // cast.
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(seconds));
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A window that vanishes between two requests must not end the test process.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string dirs = path;
    size_t start = 0;
    // For "/a:/b" the entries start at 0 and 3; the last one ends at 5, so `start` becomes 6 and
    // the loop stops.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Children die with the test process, whatever way it ends.
void childSetup()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // In its own process group the child does not receive a Ctrl-C typed at the test's terminal.
    // Both settings survive the exec.
    setpgid(0, 0);
}

// SIGTERM, a bounded wait, then SIGKILL.
int stopProcess(int pid)
{
    int status = 0;
    // A child that has already ended is only reaped, and no signal is sent.
    if (waitpid(pid, &status, WNOHANG) == pid)
        return status;
    kill(pid, SIGTERM);
    const auto end = deadline(3);
    while (Clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        pause(20);
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait reaps the child. The result is a raw wait
    // status, not an exit code.
    waitpid(pid, &status, 0);
    return status;
}

int decodeStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // As in a shell, a death by SIGSEGV (11) is reported as 139.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

void readAvailable(int fd, std::string& into)
{
    if (fd < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        // Zero is end of file, and a negative result includes "nothing to read now" on a
        // non-blocking descriptor. On a blocking one this loop would hang while the writer stays
        // open.
        if (n <= 0)
            return;
        into.append(buf, static_cast<size_t>(n));
    }
}

int channel(unsigned long pixel, unsigned long mask)
{
    // With an empty mask the search below would never find a set bit.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    unsigned long value = (pixel & mask) >> shift;
    unsigned long max = mask >> shift;
    // Scales a channel of any width to 0..255: mask 0xF800 gives shift 11 and max 31, so 31
    // becomes 255 and 16 becomes 131.
    return static_cast<int>(value * 255 / max);
}

} // namespace

// Requires 0 <= x < width and 0 <= y < height. In a 600-pixel-wide image, (2, 1) starts at byte
// (600 + 2) * 3 = 1806.
Rgb Image::at(int x, int y) const
{
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

int Image::differingPixels(const Image& other) const
{
    // Images of different sizes count as wholly different, measured by this image's area. An empty
    // image therefore gives 0, and callers looking for equality must check the width too.
    if (width != other.width || height != other.height)
        return width * height;
    int n = 0;
    for (size_t k = 0; k + 2 < rgb.size(); k += 3)
        if (std::memcmp(&rgb[k], &other.rgb[k], 3) != 0)
            n++;
    return n;
}

int Image::litPixels(int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); y++)
        for (int x = std::max(0, x0); x < std::min(width, x1); x++) {
            const Rgb c = at(x, y);
            if (c.r || c.g || c.b)
                n++;
        }
    return n;
}

bool Image::savePng(const std::string& path) const
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // also ends in this cleanup.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

Image readPng(const std::string& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Image img;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return img;
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, top to bottom, which is the layout Image uses.
    // `img` stays empty until decoding has succeeded.
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return img;
    }
    img.width = int(png.width);
    img.height = int(png.height);
    img.rgb = std::move(rgb);
    return img;
}

bool haveXvfb() { return onPath("Xvfb"); }

VirtualDisplay::VirtualDisplay(int width, int height)
{
    int fds[2];
    if (!haveXvfb() || pipe(fds) != 0)
        return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        childSetup();
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        // The server picks a free display number and writes it, with a newline, to the inherited
        // pipe end.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", "+extension", "GLX", "+extension", "XTEST",
               static_cast<char*>(nullptr));
        // Reached only if the exec failed; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // With the parent's write end closed, a server that dies early gives end of file, and the loop
    // below need not run out its 20 seconds.
    close(fds[1]);
    std::string number;
    const auto end = deadline(20);
    while (Clock::now() < end && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    // `dpy_` stays null, so `ok()` is false, but `pid_` is kept for the destructor to stop the
    // server.
    if (number.find('\n') == std::string::npos)
        return;
    name_ = ":" + number.substr(0, number.find('\n'));
    XSetErrorHandler(ignoreXError);
    dpy_ = XOpenDisplay(name_.c_str());
}

VirtualDisplay::~VirtualDisplay()
{
    // The connection goes first: Xlib ends the whole process when it finds its server gone.
    if (dpy_)
        XCloseDisplay(dpy_);
    if (pid_ > 0)
        stopProcess(pid_);
}

App::App(const VirtualDisplay& display, const std::string& path, const std::vector<std::string>& args)
    : display_(display)
{
    int out[2], err[2];
    // `pid_` stays -1, so `running()` is false and the waits give up at once.
    if (pipe(out) != 0 || pipe(err) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        childSetup();
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        setenv("DISPLAY", display.name().c_str(), 1);
        // Makes Mesa render in software, independent of the machine's graphics card.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    // `readAvailable` reads until nothing is left, so both ends must be non-blocking.
    fcntl(out_, F_SETFL, O_NONBLOCK);
    fcntl(err_, F_SETFL, O_NONBLOCK);
}

App::~App()
{
    // Once `status_` is set the child has been reaped and its pid may belong to another process,
    // so it must not be signalled.
    if (pid_ > 0 && !status_)
        stopProcess(pid_);
    // Draining after the stop also catches what the program wrote while it was ending.
    drain();
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        if (stderr_.find(report) != std::string::npos)
            programFault(std::string("the program reported \"") + report + "\":\n" + stderr_);
    if (out_ >= 0)
        close(out_);
    if (err_ >= 0)
        close(err_);
}

void App::drain()
{
    readAvailable(out_, stdout_);
    readAvailable(err_, stderr_);
}

bool App::running()
{
    if (pid_ <= 0 || status_)
        return false;
    int status = 0;
    // A child can be reaped only once, so its status is stored here and later calls answer from
    // `status_`.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = decodeStatus(status);
        return false;
    }
    return true;
}

std::optional<int> App::waitExit(double seconds)
{
    const auto end = deadline(seconds);
    while (running() && Clock::now() < end) {
        // A program that fills a pipe nobody reads would block in its write and never exit.
        drain();
        pause(20);
    }
    drain();
    return status_;
}

const std::string& App::output()
{
    drain();
    return stdout_;
}

const std::string& App::errors()
{
    drain();
    return stderr_;
}

bool App::waitForOutputLines(int lines, double seconds)
{
    const auto end = deadline(seconds);
    for (;;) {
        drain();
        int n = 0;
        // Counts from the start of the output, so lines printed before this call count as well.
        for (char c : stdout_)
            n += c == '\n';
        if (n >= lines)
            return true;
        if (Clock::now() >= end || !running())
            return false;
        pause(20);
    }
}

Window App::waitForWindow(const std::string& title, double seconds)
{
    Display* dpy = display_.x();
    if (!dpy)
        return 0;
    const auto end = deadline(seconds);
    while (Clock::now() < end && running()) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        // Lists only direct children of the root, which is where top-level windows sit when no
        // window manager reparents them.
        if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
            for (unsigned int k = 0; k < count && !found; k++) {
                XWindowAttributes a;
                const std::string name = windowTitle(dpy, children[k]);
                // A window gets its id and title before it is mapped; waiting for IsViewable
                // ensures that it can be captured.
                if ((title.empty() ? !name.empty() : name == title) &&
                    XGetWindowAttributes(dpy, children[k], &a) && a.map_state == IsViewable)
                    found = children[k];
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        drain();
        pause(50);
    }
    return 0;
}

std::string windowTitle(Display* dpy, Window w)
{
    char* name = nullptr;
    std::string title;
    if (XFetchName(dpy, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

Geometry windowGeometry(Display* dpy, Window w)
{
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, w, &a);
    int x = 0, y = 0;
    Window child;
    // The attributes give a position relative to the parent, so the window's own corner is
    // translated to root coordinates.
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

Image capture(Display* dpy, Window w)
{
    Image img;
    XWindowAttributes a{};
    // XGetImage fails on an unmapped window. The empty image returned instead has width 0, which
    // tells callers to try again.
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable)
        return img;
    XImage* x = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!x)
        return img;
    img.width = a.width;
    img.height = a.height;
    img.rgb.resize(static_cast<size_t>(a.width) * a.height * 3);
    for (int y = 0; y < a.height; y++)
        for (int col = 0; col < a.width; col++) {
            const unsigned long p = XGetPixel(x, col, y);
            unsigned char* o = &img.rgb[(static_cast<size_t>(y) * a.width + col) * 3];
            o[0] = static_cast<unsigned char>(channel(p, x->red_mask));
            o[1] = static_cast<unsigned char>(channel(p, x->green_mask));
            o[2] = static_cast<unsigned char>(channel(p, x->blue_mask));
        }
    XDestroyImage(x);
    return img;
}

Image waitForStableImage(Display* dpy, Window w, double seconds)
{
    const auto end = deadline(seconds);
    Image last = capture(dpy, w);
    for (;;) {
        pause(100);
        Image next = capture(dpy, w);
        // Two failed captures would compare as equal, hence the width check. On timeout the latest
        // frame is returned even if it is still changing.
        if ((next.width > 0 && next.differingPixels(last) == 0) || Clock::now() >= end)
            return next;
        last = std::move(next);
    }
}

void movePointer(Display* dpy, Window w, int x, int y)
{
    const Geometry g = windowGeometry(dpy, w);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), g.x + x, g.y + y, CurrentTime);
    // XSync waits until the server has processed the request, so successive input steps keep their
    // order.
    XSync(dpy, False);
}

void pressButton(Display* dpy, int button)
{
    XTestFakeButtonEvent(dpy, static_cast<unsigned int>(button), True, CurrentTime);
    XSync(dpy, False);
}

void releaseButton(Display* dpy, int button)
{
    XTestFakeButtonEvent(dpy, static_cast<unsigned int>(button), False, CurrentTime);
    XSync(dpy, False);
}

void drag(Display* dpy, Window w, int button, int fromX, int fromY, int toX, int toY, int steps)
{
    movePointer(dpy, w, fromX, fromY);
    pressButton(dpy, button);
    for (int k = 1; k <= steps; k++) {
        pause(10);
        // Multiplying before dividing makes the last step land exactly on the target: from 300 to
        // 260 in 10 steps gives 296, 292 and so on to 260.
        movePointer(dpy, w, fromX + (toX - fromX) * k / steps, fromY + (toY - fromY) * k / steps);
    }
    pause(10);
    releaseButton(dpy, button);
}

void typeKey(Display* dpy, Window w, char key)
{
    // The server delivers key events to the focused window, whichever one the caller means.
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    const bool upper = key >= 'A' && key <= 'Z';
    const char lower = upper ? static_cast<char>(key - 'A' + 'a') : key;
    const std::string name(1, lower);
    // Letters and digits are their own keysym names. 'P' is looked up as "p" and typed between
    // Shift down and Shift up.
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    const KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
    if (upper)
        XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (upper)
        XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
    XSync(dpy, False);
}

std::string programPath(const std::string& name)
{
    if (const char* dir = std::getenv("VIEWERS_BIN_DIR"))
        return std::string(dir) + "/" + name;
    for (const char* sub : {"/viewers/", "/superquadric/"}) {
        const std::string path = std::string(VIEWERS_BIN_DIR) + sub + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    // Nothing executable was found; the path is returned anyway, and an App given it ends with
    // status 127.
    return std::string(VIEWERS_BIN_DIR) + "/viewers/" + name;
}

Pixel projectPrimitive(double x, double y, double z, bool eyeSpace, int size)
{
    // The camera looks down -z, so visible points have a negative `ez`, and `ez` must not be 0.
    const double ez = eyeSpace ? z : z - 6.0;
    const double f = 1.0 / std::tan(30.0 * M_PI / 180.0);
    const double ndcX = f * x / -ez;
    const double ndcY = f * y / -ez;
    // For (1.35, 0, 0) at size 600, ndcX is 1.732 * 1.35 / 6 = 0.39, giving column 417 and row
    // 300. The y term is flipped because rows grow downwards.
    return {static_cast<int>(std::lround((ndcX + 1.0) / 2.0 * size)),
            static_cast<int>(std::lround((1.0 - ndcY) / 2.0 * size))};
}

} // namespace e2e
