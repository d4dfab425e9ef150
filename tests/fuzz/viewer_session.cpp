// viewer_session: runs a viewer on a private Xvfb and drives it through XTest.
//
//   viewer_session script --title T [--keys K] [--report-key P --report-lines 6] [--wait S] -- CMD...
//     drags with the left, middle and right buttons and the wheel, types the keys
//     K one by one, resizes the window (small, 1 x 1, back), then quits with "q".
//     In K a key is a character, or an X key name in angle brackets, with
//     "shift-" for Shift held: "<Right>", "<shift-Tab>", "<Return>".
//   viewer_session soak --title T --duration S [--seed N] --keys K --report-key P
//                  --report-lines 6 -- CMD...
//     random keys out of K and random drags for S seconds; every second the
//     report key must answer with its lines and the frame must change; the
//     resident memory must stay flat; then "q".
//
// CMD is the program with its full path, or a wrapper such as valgrind with the
// program after it. Exits 0 when every check held and CMD ended with status 0.
#include "xharness.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The command line as parse() leaves it. A field keeps the value given here when its option is
// absent. Times are in seconds, and wait bounds each waiting step on its own, not the run as a
// whole. A reportKey of 0 means that script() skips the check of the report lines.
struct Options {
    std::string mode;
    std::string title;
    std::string keys;
    char reportKey = 0;
    int reportLines = 0;
    double wait = 60;
    double duration = 20;
    unsigned long long seed = 1;
    std::vector<std::string> command;
};

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Reads the mode, then pairs of option and value up to "--", then the command. Returns false for
// an unknown option, an option without its value, another mode, or an empty title or command.
// Numbers go through atoi, atof and strtoull, so text that is no number becomes 0 and is not
// rejected here.
bool parse(int argc, char** argv, Options& o)
{
    if (argc < 2)
        return false;
    o.mode = argv[1];
    int k = 2;
    for (; k < argc && std::strcmp(argv[k], "--") != 0; k++) {
        const std::string name = argv[k];
        if (k + 1 >= argc)
            return false;
        const char* value = argv[++k];
        if (name == "--title")
            o.title = value;
        else if (name == "--keys")
            o.keys = value;
        else if (name == "--report-key")
            o.reportKey = value[0];
        else if (name == "--report-lines")
            o.reportLines = std::atoi(value);
        else if (name == "--wait")
            o.wait = std::atof(value);
        else if (name == "--duration")
            o.duration = std::atof(value);
        else if (name == "--seed")
            o.seed = std::strtoull(value, nullptr, 10);
        else
            return false;
    }
    // k stands on the "--" here and must step over it. Without a "--" it stands on argc, the
    // command stays empty and the return below rejects the call.
    for (k++; k < argc; k++)
        o.command.push_back(argv[k]);
    return (o.mode == "script" || o.mode == "soak") && !o.title.empty() && !o.command.empty();
}

// One key of --keys: an X key symbol, and whether Shift is held.
struct Key {
    KeySym sym;
    bool shift;
};

// The keys of a --keys text; an unknown key name gives none.
std::vector<Key> parseKeys(const std::string& text, bool& ok)
{
    std::vector<Key> keys;
    ok = true;
    for (std::size_t k = 0; k < text.size(); k++) {
        const char c = text[k];
        // Only a "<" with a ">" somewhere after it opens a key name. Other characters are looked
        // up as X key names of one letter or digit, so a punctuation key has to be written by its
        // name, such as "<minus>".
        const std::size_t close = c == '<' ? text.find('>', k) : std::string::npos;
        if (close == std::string::npos) {
            // Both cases of a letter sit on one physical key, so "A" becomes the key "a" with
            // Shift held.
            const bool upper = c >= 'A' && c <= 'Z';
            const std::string name(1, upper ? char(c - 'A' + 'a') : c);
            keys.push_back({XStringToKeysym(name.c_str()), upper});
        } else {
            // For "<shift-Tab>" the name is cut to "shift-Tab", the six characters of "shift-" are
            // dropped, and the result is Tab with Shift.
            std::string name = text.substr(k + 1, close - k - 1);
            const bool shift = name.rfind("shift-", 0) == 0;
            if (shift)
                name.erase(0, 6);
            keys.push_back({XStringToKeysym(name.c_str()), shift});
            // Leaves k on the ">", so that the loop's own k++ goes on with the character after it.
            k = close;
        }
        if (keys.back().sym == NoSymbol)
            ok = false;
    }
    return keys;
}

// Presses and releases one key through the X server. XTest events go to whichever window has the
// focus, so the focus is set first. Shift goes down before the key and up after it, or the program
// would see the plain key. XSync returns once the server has handled the requests, which does not
// mean that the program has reacted yet.
void typeKey(Display* x, Window w, const Key& key)
{
    XSetInputFocus(x, w, RevertToParent, CurrentTime);
    const KeyCode shift = XKeysymToKeycode(x, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(x, key.sym);
    if (key.shift)
        XTestFakeKeyEvent(x, shift, True, CurrentTime);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    if (key.shift)
        XTestFakeKeyEvent(x, shift, False, CurrentTime);
    XSync(x, False);
}

// True when every pixel has the colour of the first one: byte k is compared with byte k % 3, the
// same channel of pixel 0. An image without pixels counts as flat too.
bool flat(const e2e::Image& img)
{
    for (std::size_t k = 3; k < img.rgb.size(); k++)
        if (img.rgb[k] != img.rgb[k % 3])
            return false;
    return true;
}

int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// The process this one started from `path`: a child whose executable it is.
int childRunning(const std::string& path)
{
    char resolved[PATH_MAX];
    // The exe links in /proc hold resolved paths, so a command given through a symbolic link would
    // not match without this.
    if (!realpath(path.c_str(), resolved))
        return -1;
    DIR* proc = opendir("/proc");
    if (!proc)
        return -1;
    int found = -1;
    while (dirent* e = readdir(proc)) {
        const int pid = std::atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The second field of stat is the program name in parentheses, and that name may itself
        // hold spaces or a ")". Only the last ")" reliably ends it; the state and the parent's pid
        // come next.
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        int ppid = 0;
        rest >> state >> ppid;
        char exe[PATH_MAX];
        // readlink() does not end the text with a zero byte, so the length n builds the string
        // below.
        const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
        // The parent is compared as well, because another process on the machine may run the same
        // executable.
        if (ppid == getpid() && n > 0 && std::string(exe, std::size_t(n)) == resolved) {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

// VmRSS of a process in kB, or -1 when it has gone.
long residentKb(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// One run of the program on its own display. start() must succeed before script() or soak(), since
// it sets app_, window_ and the size they use. Each check returns false through fail(), which has
// already printed the reason, so callers just pass the false on. The options are held by reference
// and must outlive the session.
class Session {
public:
    explicit Session(const Options& o) : o_(o) {}

    // Starts the command and waits for its window and a first drawn frame.
    bool start()
    {
        if (!display_.ok())
            return fail("cannot start Xvfb");
        const std::vector<std::string> args(o_.command.begin() + 1, o_.command.end());
        app_ = std::make_unique<e2e::App>(display_, o_.command[0], args);
        window_ = app_->waitForWindow(o_.title, o_.wait);
        if (!window_)
            return fail("no window titled \"" + o_.title + "\"");
        // A window can be mapped before anything is drawn in it, so the wait goes on until the
        // picture has at least two colours.
        const e2e::Image img =
            e2e::waitForImage(x(), window_, [](const e2e::Image& i) { return i.width > 0 && !flat(i); }, o_.wait);
        // The returned image is tested again, as the image itself decides whether the wait
        // succeeded.
        if (img.width == 0 || flat(img))
            return fail("the window never showed a drawn frame");
        // This first size bounds the random drags and is the size script() returns to at the end.
        const e2e::Geometry g = e2e::windowGeometry(x(), window_);
        width_ = g.width;
        height_ = g.height;
        return true;
    }

    bool script()
    {
        // Must be taken before the drag, as the frame after it is compared with this one.
        const e2e::Image before = e2e::capture(x(), window_);
        e2e::drag(x(), window_, 1, width_ / 2, height_ / 2, width_ / 2 + 90, height_ / 2 + 50);
        const e2e::Image after = e2e::waitForImage(
            x(), window_, [&](const e2e::Image& i) { return i.differingPixels(before) > 0; }, o_.wait);
        if (after.differingPixels(before) == 0)
            return fail("the frame did not change after a left drag");
        for (int button : {2, 3})
            e2e::drag(x(), window_, button, width_ / 3, height_ / 3, width_ / 2, height_ / 2);
        // X reports the wheel as buttons 4 and 5, one press and release for each notch.
        for (int button : {4, 5}) {
            e2e::pressButton(x(), button);
            e2e::releaseButton(x(), button);
        }
        if (!alive("mouse input"))
            return false;
        bool known = true;
        const std::vector<Key> keys = parseKeys(o_.keys, known);
        if (!known)
            return fail("an unknown key name in --keys " + o_.keys);
        for (const Key& key : keys) {
            typeKey(x(), window_, key);
            pause(30);
        }
        if (!alive("the keys"))
            return false;
        // A window of 600 x 400 goes to 300 x 133, then 1 x 1, then back to 600 x 400. The 1 x 1
        // step tries the smallest size X allows.
        for (auto [w, h] : {std::pair{width_ / 2, height_ / 3}, std::pair{1, 1}, std::pair{width_, height_}})
            if (!resize(w, h))
                return false;
        const int reports = int(std::count(o_.keys.begin(), o_.keys.end(), o_.reportKey));
        if (o_.reportKey && !app_->waitForOutputLines(reports * o_.reportLines, o_.wait))
            return fail("expected " + std::to_string(reports * o_.reportLines) + " report lines, got:\n" +
                        app_->output());
        return quit();
    }

    bool soak()
    {
        const int pid = childRunning(o_.command[0]);
        if (pid < 0)
            return fail("cannot find the process of " + o_.command[0]);
        std::mt19937_64 gen(o_.seed);
        std::string keys;
        // "q" would end the program early, and a report key typed at random would add lines that
        // probe() could take for its own answer.
        for (char k : o_.keys)
            if (k != o_.reportKey && k != 'q')
                keys += k;
        if (keys.empty())
            return fail("no keys to type");
        const auto begin = Clock::now();
        auto lastProbe = begin;
        std::vector<std::pair<double, long>> rss;
        int actions = 0, probes = 0;
        while (since(begin) < o_.duration) {
            // Draws 0 to 6 type a key and 7 to 9 drag, so about seven actions in ten are keys.
            if (std::uniform_int_distribution<int>(0, 9)(gen) < 7) {
                e2e::typeKey(x(), window_, keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(gen)]);
            } else {
                // The bounds are inclusive, hence the - 1 that keeps both ends of a drag inside
                // the window.
                std::uniform_int_distribution<int> px(0, width_ - 1), py(0, height_ - 1), button(1, 3);
                e2e::drag(x(), window_, button(gen), px(gen), py(gen), px(gen), py(gen), 4);
            }
            actions++;
            app_->output();  // keeps the pipe drained
            if (!alive("random input"))
                return false;
            rss.push_back({since(begin), residentKb(pid)});
            // The clock restarts after the probe has finished, so a slow answer delays the next
            // probe and there can be fewer probes than seconds.
            if (since(lastProbe) >= 1.0) {
                if (!probe())
                    return false;
                probes++;
                lastProbe = Clock::now();
            }
            pause(20);
        }
        std::printf("soak: %d actions, %d probes in %.1f s\n", actions, probes, since(begin));
        // Memory is judged first; when it has grown, "q" is not sent and the run fails at once.
        return memoryFlat(rss) && quit();
    }

    bool failed() const { return failed_; }

private:
    Display* x() const { return display_.x(); }

    // Prints the reason and what the program wrote as errors, then returns false so that a check
    // can end with "return fail(...)". app_ is still null when the display did not start.
    bool fail(const std::string& why)
    {
        std::fprintf(stderr, "viewer_session %s: %s\n", o_.title.c_str(), why.c_str());
        if (app_)
            std::fprintf(stderr, "%s", app_->errors().c_str());
        failed_ = true;
        return false;
    }

    bool alive(const std::string& after)
    {
        if (app_->running())
            return true;
        // The program has already ended, so the status is asked for with no waiting time; -1 is
        // printed when there is none.
        const std::optional<int> status = app_->waitExit(0);
        return fail("the program ended during " + after + " (status " +
                    std::to_string(status ? *status : -1) + ")");
    }

    bool resize(int w, int h)
    {
        XResizeWindow(x(), window_, unsigned(w), unsigned(h));
        XSync(x(), False);
        const auto begin = Clock::now();
        // Running out of time here is no failure yet. The captured image below has the last word,
        // after a wait of its own.
        while (since(begin) < o_.wait) {
            const e2e::Geometry g = e2e::windowGeometry(x(), window_);
            if (g.width == w && g.height == h)
                break;
            pause(50);
        }
        const e2e::Image img = e2e::waitForImage(
            x(), window_, [&](const e2e::Image& i) { return i.width == w && i.height == h; }, o_.wait);
        if (img.width != w || img.height != h)
            return fail("the window did not take the size " + std::to_string(w) + " x " + std::to_string(h));
        // Leaves the program time to redraw at the new size, so that a crash caused by it shows in
        // the check that follows.
        pause(200);
        return alive("a resize to " + std::to_string(w) + " x " + std::to_string(h));
    }

    // The report key answers within a few seconds, and the picture keeps moving.
    bool probe()
    {
        // Counted before the key is sent, so that older output cannot pass for the answer.
        const int before = lines(app_->output());
        e2e::typeKey(x(), window_, o_.reportKey);
        if (!app_->waitForOutputLines(before + o_.reportLines, 5))
            return fail("no answer to the report key within 5 s");
        const e2e::Image a = e2e::capture(x(), window_);
        const e2e::Image b = e2e::waitForImage(
            x(), window_, [&](const e2e::Image& i) { return i.differingPixels(a) > 0; }, 5);
        if (b.differingPixels(a) == 0)
            return fail("the frame stopped changing");
        return true;
    }

    // Flat: after the warm-up, the highest reading of the last quarter is within
    // 1 MiB or 2 % of the highest of the first quarter.
    bool memoryFlat(const std::vector<std::pair<double, long>>& rss)
    {
        // With the default 20 s the warm-up is 4 s and a quarter is 4 s: first covers 4 to 8 s and
        // last covers 16 s onwards. At a duration of 2 s or less the first quarter is empty and
        // the check fails for want of readings.
        const double warmUp = std::max(2.0, o_.duration / 5);
        const double span = (o_.duration - warmUp) / 4;
        long first = 0, last = 0;
        for (auto [t, kb] : rss) {
            if (t >= warmUp && t < warmUp + span)
                first = std::max(first, kb);
            if (t >= o_.duration - span)
                last = std::max(last, kb);
        }
        // The 2 % takes over above 51200 kB: at 40000 kB the margin is 1024 kB, at 100000 kB it is
        // 2000 kB.
        const long margin = std::max(1024L, first / 50);
        std::printf("soak: VmRSS after warm-up %ld kB, at the end %ld kB (allowed %ld kB)\n", first, last,
                    first + margin);
        // Both start at 0 and a reading of -1 never raises them, so 0 means that no usable reading
        // fell into that quarter.
        if (first <= 0 || last <= 0)
            return fail("too few memory readings");
        if (last > first + margin)
            return fail("resident memory grew from " + std::to_string(first) + " kB to " + std::to_string(last) +
                        " kB");
        return true;
    }

    // The last step of both modes: the program must end by itself within the wait, and with status
    // 0.
    bool quit()
    {
        e2e::typeKey(x(), window_, 'q');
        const std::optional<int> status = app_->waitExit(o_.wait);
        if (!status)
            return fail("\"q\" did not end the program");
        if (*status != 0)
            return fail("the program ended with status " + std::to_string(*status));
        return true;
    }

    const Options& o_;
    // Declared before app_, so it is destroyed after it and the display outlives the program that
    // is shown on it.
    e2e::VirtualDisplay display_;
    std::unique_ptr<e2e::App> app_;
    Window window_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool failed_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s script|soak --title T [--keys K] [--report-key P --report-lines N]\n"
                     "       [--wait S] [--duration S] [--seed N] -- COMMAND...\n",
                     argv[0]);
        return 2;
    }
    Session session(o);
    const auto begin = Clock::now();
    // The && keeps both modes from running on a session that did not start. A failed check exits
    // with 1, a bad command line with 2.
    const bool ok = session.start() && (o.mode == "script" ? session.script() : session.soak());
    std::printf("viewer_session %s %s: %s in %.1f s\n", o.mode.c_str(), o.title.c_str(), ok ? "passed" : "FAILED",
                since(begin));
    return ok ? 0 : 1;
}
