// primview in a private X server with real input: the start-up picture, a
// parameter key, the right-button menu, wireframe, export against primgen's own
// file, screenshot, resize, a failed write and quitting.
#include "viewer_fixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

const char* const title = "Primitive explorer";
const int width = 800;
const int height = 600;
const int lineHeight = 15;  // the overlay's rows, from 4 pixels below the top

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool green(e2e::Rgb c) { return c.g > 60 && c.g > c.r + 30 && c.g > c.b + 30; }

// Green pixels of the rectangle.
int greenPixels(const e2e::Image& img, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1 && y < img.height; y++)
        for (int x = x0; x < x1 && x < img.width; x++)
            n += green(img.at(x, y));
    return n;
}

// Pixels that differ between two images inside the rectangle.
int differing(const e2e::Image& a, const e2e::Image& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const e2e::Rgb p = a.at(x, y), q = b.at(x, y);
            n += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return n;
}

// The overlay's line k (0: the shape's name), as pixels of the window's left part.
int lineChanged(const e2e::Image& a, const e2e::Image& b, int k)
{
    return differing(a, b, 0, 4 + k * lineHeight, 400, 4 + (k + 1) * lineHeight);
}

class PrimviewE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2E_REQUIRE_XVFB();
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        // The program writes into its current folder: a fresh one, inherited from here.
        dir = std::filesystem::temp_directory_path() /
              ("primview_e2e_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        before = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        app = std::make_unique<e2e::App>(display, PRIMVIEW_PATH);
        window = app->waitForWindow(title);
        ASSERT_NE(window, 0u) << "no window titled \"" << title << "\"\n" << app->errors();
        first = e2e::waitForImage(display.x(), window, e2e::anythingDrawn);
        ASSERT_TRUE(e2e::anythingDrawn(first)) << "the first frame never showed";
        first = settled();
    }
    void TearDown() override
    {
        if (!before.empty())
            std::filesystem::current_path(before);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // The frame once it has stopped changing (the overlay's frame time changes
    // with the first redraws, so wait a little first).
    e2e::Image settled()
    {
        pause(200);
        return e2e::waitForStableImage(display.x(), window);
    }

    void key(KeySym sym, bool shift = false)
    {
        Display* x = display.x();
        XSetInputFocus(x, window, RevertToParent, CurrentTime);
        const KeyCode shiftKey = XKeysymToKeycode(x, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(x, shiftKey, True, CurrentTime);
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), True, CurrentTime);
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(x, shiftKey, False, CurrentTime);
        XSync(x, False);
    }

    // GLUT's menu windows now shown, top to bottom of the stack.
    std::vector<e2e::Geometry> shownMenus()
    {
        std::vector<e2e::Geometry> out;
        Display* x = display.x();
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
            for (unsigned int k = 0; k < count; k++) {
                XWindowAttributes a;
                if (e2e::windowTitle(x, children[k]) == "freeglut menu" &&
                    XGetWindowAttributes(x, children[k], &a) && a.map_state == IsViewable)
                    out.push_back(e2e::windowGeometry(x, children[k]));
            }
            XFree(children);
        }
        return out;
    }

    std::vector<e2e::Geometry> waitForMenus(std::size_t n)
    {
        std::vector<e2e::Geometry> m;
        for (int k = 0; k < 100 && (m = shownMenus()).size() < n; k++)
            pause(50);
        return m;
    }

    // A right click in the middle opens the menu; the pointer goes onto entry `top`
    // (of `topEntries`), which opens its submenu, and onto entry `sub` there, and
    // a right click chooses it. All entries are equally high.
    // With `drag`, the button is held from the first press and released on the
    // entry instead.
    void chooseFromMenu(int top, int topEntries, int sub, bool drag = false)
    {
        Display* x = display.x();
        e2e::movePointer(x, window, 400, 300);
        e2e::pressButton(x, 3);
        if (!drag)
            e2e::releaseButton(x, 3);
        auto menus = waitForMenus(1);
        ASSERT_EQ(menus.size(), 1u) << "no menu appeared";
        const e2e::Geometry m = menus[0];
        const int entry = m.height / topEntries;
        XTestFakeMotionEvent(x, DefaultScreen(x), m.x + 20, m.y + entry * top + entry / 2, CurrentTime);
        XSync(x, False);
        menus = waitForMenus(2);
        ASSERT_EQ(menus.size(), 2u) << "no submenu appeared";
        const e2e::Geometry s = menus[0].x == m.x && menus[0].y == m.y ? menus[1] : menus[0];
        const int subEntries = (s.height + entry / 2) / entry;
        const int subEntry = s.height / subEntries;
        const int y = s.y + subEntry * sub + subEntry / 2;
        XTestFakeMotionEvent(x, DefaultScreen(x), s.x + 10, y, CurrentTime);
        XSync(x, False);
        pause(100);
        XTestFakeMotionEvent(x, DefaultScreen(x), s.x + 20, y, CurrentTime);
        XSync(x, False);
        pause(200);
        if (!drag)
            e2e::pressButton(x, 3);
        e2e::releaseButton(x, 3);
        for (int k = 0; k < 100 && !shownMenus().empty(); k++)
            pause(50);
    }

    // The exported file's name from the program's last "wrote NAME" line.
    std::string lastWritten(std::size_t lines)
    {
        EXPECT_TRUE(app->waitForOutputLines(int(lines))) << app->output() << app->errors();
        const std::string& out = app->output();
        const std::size_t end = out.rfind('\n');
        const std::size_t start = out.rfind('\n', end - 1);
        const std::string line = out.substr(start == std::string::npos ? 0 : start + 1,
                                            end - (start == std::string::npos ? 0 : start + 1));
        EXPECT_EQ(line.rfind("wrote ", 0), 0u) << line;
        return line.size() > 6 ? line.substr(6) : "";
    }

    e2e::VirtualDisplay display;
    std::unique_ptr<e2e::App> app;
    Window window = 0;
    e2e::Image first;
    std::filesystem::path dir, before;
};

TEST_F(PrimviewE2E, StartsWithALitTorusAndTheOverlay)
{
    EXPECT_EQ(e2e::windowTitle(display.x(), window), title);
    const e2e::Geometry g = e2e::windowGeometry(display.x(), window);
    EXPECT_EQ(g.width, width);
    EXPECT_EQ(g.height, height);
    // A thin ring tilted towards the viewer, fitted to the view (its outer edge
    // 1.9 units out drawn at 1.5): green left and right of the centre, the hole
    // black, the light's highlight on the near side.
    EXPECT_GT(greenPixels(first, 265, 280, 300, 340), 100) << "no ring on the left";
    EXPECT_GT(greenPixels(first, 500, 280, 535, 340), 100) << "no ring on the right";
    EXPECT_EQ(greenPixels(first, 0, 0, 250, height) - greenPixels(first, 0, 0, 250, 150), 0)
        << "the ring reaches past its fitted size";
    EXPECT_EQ(first.litPixels(330, 270, 470, 330), 0) << "the hole is not empty";
    EXPECT_EQ(first.litPixels(0, 450, width, height), 0) << "something below the ring";
    // Text in the top left, the selected parameter (line 2) in yellow.
    EXPECT_GT(first.litPixels(0, 0, 300, 4 + 8 * lineHeight), 500);
    int yellow = 0;
    for (int y = 4 + 2 * lineHeight; y < 4 + 3 * lineHeight; y++)
        for (int x = 0; x < 200; x++) {
            const e2e::Rgb c = first.at(x, y);
            yellow += c.r > 200 && c.g > 200 && c.b < 120;
        }
    EXPECT_GT(yellow, 30) << "the selected parameter is not highlighted";
}

TEST_F(PrimviewE2E, ShiftRightOnTheTubeRadiusThickensItAndTheOverlaySaysSo)
{
    key(XK_Down);
    key(XK_Down);  // minor-radius, the overlay's line 4
    const e2e::Image selected = settled();
    EXPECT_GT(lineChanged(first, selected, 2), 0) << "the marker did not leave wraps";
    EXPECT_GT(lineChanged(first, selected, 4), 0) << "the marker did not reach minor-radius";
    key(XK_Right, true);  // ten steps: 0.1 to 0.2
    const e2e::Image thicker = settled();
    EXPECT_GT(lineChanged(selected, thicker, 4), 0) << "the value shown did not change";
    EXPECT_EQ(lineChanged(selected, thicker, 3), 0) << "another parameter's line changed";
    const int before = greenPixels(selected, 0, 150, width, height);
    const int after = greenPixels(thicker, 0, 150, width, height);
    EXPECT_GT(after, before * 3 / 2) << "the tube did not thicken: " << before << " -> " << after;
}

TEST_F(PrimviewE2E, TheMenuSwitchesToASphereAndToWireframe)
{
    chooseFromMenu(0, 8, 1);  // Shape, sphere
    const e2e::Image sphere = settled();
    // A unit sphere fitted to radius 1.5, 6 away: a disc of about 134 pixels'
    // radius round the middle.
    const int filled = sphere.litPixels(250, 150, 550, 450);
    EXPECT_GT(filled, 50000) << "no sphere over the middle";
    // Outside it, right and below, and left below the overlay's rows (which reach y 200).
    EXPECT_EQ(filled, sphere.litPixels(250, 150, 650, 500)) << "something outside the sphere";
    EXPECT_EQ(sphere.litPixels(150, 210, 250, 500), 0) << "something outside the sphere";
    EXPECT_EQ(sphere.litPixels(380, 280, 420, 320), 1600) << "the middle is not covered";
    EXPECT_GT(lineChanged(first, sphere, 0), 0) << "the overlay still names the torus";

    // Density 10 (the fifth row, after the centre's three and the radius), so
    // the lines are far apart, then wireframe.
    for (int k = 0; k < 4; k++)
        key(XK_Down);
    for (int k = 0; k < 9; k++)
        key(XK_Left, true);
    const e2e::Image coarse = settled();
    EXPECT_GT(coarse.litPixels(250, 150, 550, 450), filled * 9 / 10);
    chooseFromMenu(1, 8, 1);  // Draw style, wireframe
    const e2e::Image wire = settled();
    const int lines = wire.litPixels(250, 150, 550, 450);
    EXPECT_LT(lines, filled * 3 / 4) << "wireframe covers as much as the filled sphere";
    EXPECT_GT(lines, filled / 10) << "no lines drawn";
    // Lines all over the disc (the front half's: back faces are culled), with
    // black between them.
    for (auto [x, y] : {std::pair{340, 240}, {460, 240}, {340, 360}, {460, 360}, {400, 300}}) {
        const int lit = wire.litPixels(x - 20, y - 20, x + 20, y + 20);
        EXPECT_GT(lit, 40) << x << "," << y;
        EXPECT_LT(lit, 1200) << x << "," << y;
    }
}

// The right button held from the middle onto Shape, then sphere, and let go
// there: the release picks the sphere, as a click on it does.
TEST_F(PrimviewE2E, AReleaseOnAMenuEntryPicksIt)
{
    chooseFromMenu(0, 8, 1, true);
    EXPECT_TRUE(shownMenus().empty()) << "the menu is still open";
    const e2e::Image sphere = settled();
    EXPECT_EQ(sphere.litPixels(380, 280, 420, 320), 1600) << "the middle is not covered: no sphere";
    EXPECT_GT(lineChanged(first, sphere, 0), 0) << "the overlay still names the torus";
}

// X sends Shift-Tab as ISO_Left_Tab; it selects the previous row, round to the last.
TEST_F(PrimviewE2E, ShiftTabSelectsThePreviousParameter)
{
    const auto yellowIn = [](const e2e::Image& img, int line) {
        int n = 0;
        for (int y = 4 + line * lineHeight; y < 4 + (line + 1) * lineHeight; y++)
            for (int x = 0; x < 300; x++) {
                const e2e::Rgb c = img.at(x, y);
                n += c.r > 200 && c.g > 200 && c.b < 120;
            }
        return n;
    };
    // The torus's rows: wraps (line 2) ... translate x, y, z (line 6), scale x, y, z (line 7),
    // rotate x, y, z (line 8), fit (line 9).
    ASSERT_GT(yellowIn(first, 2), 30);
    key(XK_Tab, true);
    const e2e::Image last = settled();
    EXPECT_EQ(yellowIn(last, 2), 0) << "wraps is still selected";
    EXPECT_GT(yellowIn(last, 9), 30) << "fit, the last row, is not selected";
    for (int k = 0; k < 4; k++)
        key(XK_Tab, true);
    const e2e::Image back = settled();
    EXPECT_GT(yellowIn(back, 7), 30) << "four more Shift-Tabs did not reach scale z";
    EXPECT_LT(yellowIn(back, 8), 20) << "rotate is still selected";  // the brackets above reach into it
    key(XK_Tab);  // and forward again
    const e2e::Image forward = settled();
    EXPECT_GT(yellowIn(forward, 8), 30) << "Tab did not go forward to rotate x";
    EXPECT_EQ(yellowIn(forward, 7), 0);
}

// A value typed into the field: Enter, the digits, Enter; the ring grows to it.
TEST_F(PrimviewE2E, ATypedValueIsAppliedAndARefusalShown)
{
    key(XK_Down);
    key(XK_Down);  // minor-radius
    key(XK_Return);
    for (KeySym k : {XK_0, XK_period, XK_3})
        key(k);
    const e2e::Image typing = settled();
    EXPECT_GT(lineChanged(first, typing, 4), 0) << "the field does not show";
    key(XK_Return);
    const e2e::Image thick = settled();
    EXPECT_GT(greenPixels(thick, 0, 150, width, height), greenPixels(first, 0, 150, width, height) * 2)
        << "the tube did not grow to 0.3";
    key(XK_Return);
    for (KeySym k : {XK_minus, XK_1})
        key(k);
    key(XK_Return);  // -1 is out of range: refused, the field stays open
    const e2e::Image refused = settled();
    int red = 0;
    for (int y = 0; y < 260; y++)
        for (int x = 0; x < width; x++) {
            const e2e::Rgb c = refused.at(x, y);
            red += c.r > 200 && c.g < 150 && c.b < 150;
        }
    EXPECT_GT(red, 30) << "no refusal in the overlay";
    EXPECT_EQ(differing(thick, refused, 0, 150, width, height) - differing(thick, refused, 0, 150, width, 260), 0)
        << "the shape changed";
    key(XK_Escape);
    EXPECT_TRUE(app->running());
}

// A held key's repeats, as fast as X delivers them: the window keeps taking
// keys while the torus is rebuilt, and what it builds and exports is the latest
// value, every step counted, not a value from a queue of builds.
TEST_F(PrimviewE2E, AFloodOfStepsBuildsTheLatestValue)
{
    key(XK_Down);  // segments
    for (int k = 0; k < 60; k++)
        key(XK_Right, true);  // 600 steps of 1: 50 to 650 segments
    key(XK_Up);
    key(XK_Right);  // and wraps to 51, taken while the last build may still be running
    key(XK_e);
    const std::string name = lastWritten(1);
    EXPECT_EQ(name, "torus_wraps51_segments650.ply");
    ASSERT_TRUE(std::filesystem::exists(name)) << name;
    const int status = std::system((std::string(PRIMGEN_PATH) +
                                    " torus --wraps 51 --segments 650 --minor-radius 0.1 --major-radius 1.8 -o primgen.ply")
                                       .c_str());
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(fileBytes(name) == fileBytes("primgen.ply")) << "the export differs from primgen's file";
    EXPECT_TRUE(app->running());
}

TEST_F(PrimviewE2E, ExportWritesTheFilePrimgenWritesForTheSameValues)
{
    key(XK_Right);  // wraps 51
    key(XK_e);
    const std::string name = lastWritten(1);
    EXPECT_EQ(name, "torus_wraps51.ply");  // what differs from the defaults
    ASSERT_TRUE(std::filesystem::exists(name)) << name;
    const int status = std::system((std::string(PRIMGEN_PATH) +
                                    " torus --wraps 51 --segments 50 --minor-radius 0.1 --major-radius 1.8 -o primgen.ply")
                                       .c_str());
    ASSERT_EQ(status, 0);
    const std::string ours = fileBytes(name);
    EXPECT_GT(ours.size(), 100000u);
    EXPECT_TRUE(ours == fileBytes("primgen.ply")) << "the export differs from primgen's file";
}

TEST_F(PrimviewE2E, AScreenshotAfterAResizeIsAPngOfTheNewSize)
{
    XResizeWindow(display.x(), window, 500, 400);
    XSync(display.x(), False);
    const e2e::Image small = e2e::waitForImage(display.x(), window, [](const e2e::Image& i) {
        return i.width == 500 && i.height == 400 && e2e::anythingDrawn(i);
    });
    ASSERT_EQ(small.width, 500);
    const e2e::Image resized = settled();
    // The ring stays centred and keeps its shape: 60 degrees of height, so two thirds the size.
    int left = resized.width, right = -1;
    for (int y = 150; y < resized.height; y++)
        for (int x = 0; x < resized.width; x++)
            if (green(resized.at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    int left0 = width, right0 = -1;
    for (int y = 150; y < height; y++)
        for (int x = 0; x < width; x++)
            if (green(first.at(x, y))) {
                left0 = std::min(left0, x);
                right0 = std::max(right0, x);
            }
    EXPECT_NEAR((left + right) / 2.0, 250.0, 3.0);
    EXPECT_NEAR(double(right - left) / double(right0 - left0), 400.0 / 600.0, 0.03);

    key(XK_s);
    const std::string name = lastWritten(1);
    EXPECT_EQ(name, "torus.png");
    const e2e::Image s = e2e::readPng(name);
    EXPECT_EQ(s.width, 500);
    EXPECT_EQ(s.height, 400);
    EXPECT_GT(greenPixels(s, 0, 0, s.width, s.height), 1000) << "the picture has no shape in it";
}

TEST_F(PrimviewE2E, AFailedExportIsReportedAndTheProgramGoesOn)
{
    std::filesystem::remove_all(dir);  // its current folder is gone
    key(XK_e);
    for (int k = 0; k < 100 && app->errors().empty(); k++)
        pause(50);
    EXPECT_EQ(app->errors().rfind("primview: cannot write torus.ply", 0), 0u) << app->errors();
    const e2e::Image after = settled();
    EXPECT_GT(after.differingPixels(first), 0) << "the overlay shows no message";
    EXPECT_TRUE(app->running());
    key(XK_Right);
    EXPECT_GT(e2e::waitForImage(display.x(), window, [&](const e2e::Image& i) {
                  return lineChanged(after, i, 2) > 0;
              }).width, 0);
    EXPECT_GT(lineChanged(after, settled(), 2), 0) << "keys no longer work";
}

TEST_F(PrimviewE2E, QQuitsWithStatusZero)
{
    e2e::typeKey(display.x(), window, 'q');
    const std::optional<int> status = app->waitExit(5.0);
    ASSERT_TRUE(status.has_value()) << "\"q\" did not end the program";
    EXPECT_EQ(*status, 0);
}

} // namespace

namespace {

// primview SHAPE starts on that shape; a name primgen does not know is refused.
TEST(PrimviewStart, AShapeNamedOnTheCommandLineIsShownFirstAndAnUnknownOneRefused)
{
    E2E_REQUIRE_XVFB();
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    {
        e2e::App app(display, PRIMVIEW_PATH, {"sphere"});
        const Window w = app.waitForWindow(title);
        ASSERT_NE(w, 0u) << app.errors();
        const e2e::Image img = e2e::waitForImage(display.x(), w, [](const e2e::Image& i) {
            return i.width > 0 && i.litPixels(380, 280, 420, 320) == 1600;
        });
        // A unit sphere covers the middle, lit smoothly: no pixel of its upper
        // middle is dark, as it would be if its two covers fought.
        EXPECT_EQ(img.litPixels(380, 280, 420, 320), 1600) << "the sphere does not cover the middle";
        int dark = 0;
        for (int y = 230; y < 300; y++)
            for (int x = 370; x < 430; x++)
                dark += img.at(x, y).g < 40;
        EXPECT_EQ(dark, 0) << "dark specks on the sphere";
    }
    {
        // The cone, small in itself, fills the view: about two thirds of its
        // height, as any shape's bounding sphere does.
        e2e::App app(display, PRIMVIEW_PATH, {"cone"});
        const Window w = app.waitForWindow(title);
        ASSERT_NE(w, 0u) << app.errors();
        const e2e::Image img = e2e::waitForImage(display.x(), w, [](const e2e::Image& i) {
            return i.width > 0 && greenPixels(i, 0, 150, width, height) > 1000;
        });
        int top = height, bottom = -1;
        for (int y = 150; y < height; y++)
            for (int x = 0; x < width; x++)
                if (green(img.at(x, y))) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GT(bottom - top, 200) << "the cone is not fitted to the view";
        EXPECT_NEAR((top + bottom) / 2.0, 300.0, 20.0) << "the cone is not centred";
    }
    e2e::App refused(display, PRIMVIEW_PATH, {"no-such-shape"});
    EXPECT_EQ(refused.waitExit(10), std::optional<int>(2));
}

// Without a display: help, the version and every argument error are settled
// before it is opened; the bad word is named, with its control characters escaped.
TEST(PrimviewCommandLine, HelpVersionAndErrorsNeedNoDisplay)
{
    struct Case {
        std::string args;
        int status;
        std::string output;  // the start of what it prints, both streams
    };
    const std::vector<Case> cases = {
        {"--help", 0, "Usage: primview"},
        {"--version", 0, "primview "},
        {"no-such-shape", 2, "primview: unknown shape 'no-such-shape'"},
        {"\"$(printf 'x\\033[31m')\"", 2, "primview: unknown shape 'x\\x1b[31m'"},
        {"--radius 2", 2, "primview: unknown option '--radius'"},
        {"sphere cone", 2, "primview: unexpected argument 'cone'"},
        {"sphere", 1, "freeglut"},  // a good command line goes on to open the display
    };
    for (const Case& c : cases) {
        const std::string command = "env -u DISPLAY " + std::string(PRIMVIEW_PATH) + " " + c.args + " 2>&1";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        const int status = pclose(p);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << c.args << "\n" << out;
        EXPECT_EQ(out.rfind(c.output, 0), 0u) << c.args << "\n" << out;
        EXPECT_EQ(out.find("failed to open display") != std::string::npos, c.status == 1) << c.args << "\n" << out;
    }
}

} // namespace
