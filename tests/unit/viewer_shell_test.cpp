// The viewer shell, driven through its callbacks with each primitive viewer's
// settings in turn.
#include "viewer_expectations.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace prim;

namespace {

using glrec::C;
using glrec::D;
using glrec::I;
using namespace viewertest;

// One viewer: its settings and what the shell must do with them.
struct ShellCase {
    const ViewerSettings* settings;
    std::vector<std::string> argv;  // a command line, handed to GLUT unchanged
    std::string title;
    int windowX, windowY;
    bool twoSided;
    bool resetView;
    std::vector<float> lightPosition;
    GLenum materialFace;
    // The first of the four floats in lightShininess, the only one GL reads for GL_SHININESS.
    float shininess;
};

// The expected values are literals, not read from the settings, so changing a viewer's settings
// fails here until its row is changed too.
const ShellCase shellCases[] = {
    {&conicviewSettings, {"conicview", "-display", ":7"}, "Cylinder", 50, 50, false, true,
     {0, 0, 2, 1}, GL_FRONT, 100},
    {&globeviewSettings, {"globeview"}, "Sphere", 0, 0, false, false, {0, 1, 2, 1}, GL_FRONT, 50},
    {&luneviewSettings, {"luneview"}, "Sphere Wedges", 0, 0, true, false, {0, 1, 2, 1},
     GL_FRONT_AND_BACK, 50},
    {&bandviewSettings, {"bandview", "-iconic"}, "Mobius?", 0, 0, false, false, {0, 0, 2, 1},
     GL_FRONT, 100},
    {&ringviewSettings, {"ringview"}, "Tori Tori Tori - Bad Joke", 0, 0, false, false,
     {0, 1, 2, 1}, GL_FRONT, 100},
};

// Shown as the program's name wherever the test framework prints a case.
void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.settings->program; }

class Shell : public ViewerTest, public ::testing::WithParamInterface<ShellCase> {
protected:
    // GetParam() is static, so it can be called here although the ViewerTest base is constructed
    // before the parameter interface.
    Shell() : ViewerTest(*GetParam().settings) {}
};

TEST_P(Shell, MainOpensTheWindowThenInitsAndRegistersTheCallbacks)
{
    const ShellCase& v = GetParam();
    // The whole call list is compared, so a call that is added, dropped or moved fails as well as
    // a wrong argument.
    EXPECT_EQ(runMain(v.argv), mainCalls(v.argv, v.title, v.windowX, v.windowY, v.twoSided));
    EXPECT_EQ(glrec::callbacks().reshape, &reshape);
    EXPECT_EQ(glrec::callbacks().keyboard, &keyboard);
    EXPECT_EQ(glrec::callbacks().motion, &motion);
    EXPECT_EQ(glrec::callbacks().mouse, &mouse);
    EXPECT_EQ(glrec::callbacks().display, &display);
    // With no idle callback the window is not redrawn continuously; the shell itself asks for a
    // new frame only from motion().
    EXPECT_EQ(glrec::callbacks().idle, nullptr);
}

TEST_P(Shell, InitLightsTheSceneThenCullsBackFacesOrLightsBothSides)
{
    init();
    EXPECT_EQ(glrec::calls(), initCalls(GetParam().twoSided));
}

TEST_P(Shell, DisplayOpensWithTheViewersLightAndMaterialAndEndsWithOneSwap)
{
    const ShellCase& v = GetParam();
    const Calls opening = frameOpening(v.resetView, v.lightPosition, v.materialFace, v.shininess);
    display();
    const Calls& got = glrec::calls();
    // An assertion that stops the test, because the range copied on the next line would run past
    // the end of a shorter list. Being strict, it also requires at least one call after the
    // opening.
    ASSERT_GT(got.size(), opening.size());
    EXPECT_EQ(Calls(got.begin(), got.begin() + long(opening.size())), opening);
    EXPECT_EQ(got.back(), C("glutSwapBuffers"));
    // Together with the check of the last call, a count of one rules out a swap in the middle of
    // the frame.
    EXPECT_EQ(glrec::named("glutSwapBuffers").size(), 1u);
}

TEST_P(Shell, ReshapeSetsA60DegreeProjectionOfTheWindowAspectAndTheLookAt)
{
    struct Case {
        int w, h, viewH;
        double aspect;
    };
    // The third aspect is written as the division reshape() performs, so both sides hold the same
    // double. In the last row height 0 becomes 1, giving 640 / 1 = 640.
    const Case cases[] = {
        {600, 600, 600, 1.0},
        {800, 400, 400, 2.0},
        {300, 900, 900, 300.0 / 900.0},
        {640, 0, 1, 640.0},  // a minimised window is drawn as one row
    };
    for (const Case& c : cases) {
        // Clears the calls of the previous size, so that each comparison covers one reshape only.
        glrec::reset();
        reshape(c.w, c.h);
        const Calls expected = {
            C("glViewport", {I(0), I(0), I(c.w), I(c.viewH)}),
            C("glMatrixMode", {I(GL_PROJECTION)}),
            C("glLoadIdentity"),
            C("gluPerspective", {D(60.0), D(c.aspect), D(1.0), D(10.0)}),
            C("glMatrixMode", {I(GL_MODELVIEW)}),
            C("glLoadIdentity"),
            C("gluLookAt", {D(0), D(0), D(6), D(0), D(0), D(0), D(0), D(1), D(0)}),
        };
        EXPECT_EQ(glrec::calls(), expected) << c.w << "x" << c.h;
    }
}

TEST_P(Shell, ADragAddsExactlyItsPixelDistancesWhateverTheEventCount)
{
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 200);
    motion(103, 201);
    motion(104, 203);
    motion(110, 205);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 110, 205);
    // The x steps are 3 + 1 + 6 = 10 and the y steps 1 + 2 + 2 = 5. Such small whole numbers are
    // exact in float, so plain equality holds.
    EXPECT_EQ(angle, 10.0f);
    EXPECT_EQ(angle2, 5.0f);
    EXPECT_EQ(glrec::named("glutPostRedisplay").size(), 3u);
    // The total equals the number of redraw requests, so those three are the only calls recorded.
    EXPECT_EQ(glrec::calls().size(), 3u) << "a drag makes no GL call of its own";

    // Back and forth, and a second drag from elsewhere: the angles just accumulate.
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 500, 500);
    motion(480, 530);
    motion(490, 520);
    // The x steps are -20 and +10, taking 10 back to 0; the y steps are +30 and -10, taking 5 to
    // 25. The jump from (110, 205) to (500, 500) adds nothing because the press sets a new start
    // point.
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(angle2, 25.0f);
}

TEST_P(Shell, PressAndReleaseWithoutMotionChangesNothing)
{
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 40, 40);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 40, 40);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(angle2, 0.0f);
    // A press only stores the start point and a release only clears the moving flag, so neither
    // asks for a redraw.
    EXPECT_TRUE(glrec::calls().empty());
}

TEST_P(Shell, OtherButtonsAndMotionAfterReleaseAreIgnored)
{
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 10, 10);
    motion(60, 70);
    mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 60, 70);
    motion(90, 90);
    // Neither press set the flag, so both motion() calls returned before touching the angles.
    EXPECT_EQ(moving, 0);

    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    motion(5, 5);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 5, 5);
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 5, 5);  // still held, but not the left one
    motion(50, 50);
    mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 50, 50);
    motion(80, 80);
    // Only the step from (0, 0) to (5, 5) counts, as it is the one motion made while the left
    // button was down.
    EXPECT_EQ(angle, 5.0f);
    EXPECT_EQ(angle2, 5.0f);
    EXPECT_EQ(glrec::named("glutPostRedisplay").size(), 1u);
}

TEST_P(Shell, KeysOtherThanLowerCaseQDoNothing)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end. The range includes capital Q.
    for (int key = 0; key < 256; key++)
        if (key != 'q')
            keyboard(static_cast<unsigned char>(key), 10, 10);
    EXPECT_TRUE(glrec::calls().empty());
    EXPECT_EQ(angle, 0.0f);
}

TEST_P(Shell, LowerCaseQExitsWithStatusZero)
{
    // keyboard() really calls exit(), so the statement runs in a child process and the test
    // program itself carries on.
    EXPECT_EXIT(keyboard('q', 0, 0), ::testing::ExitedWithCode(0), "");
}

// Each case is named after its program: Viewers/Shell.Name/conicview.
INSTANTIATE_TEST_SUITE_P(Viewers, Shell, ::testing::ValuesIn(shellCases),
                         [](const ::testing::TestParamInfo<ShellCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique, which binds the program names too.
                             return std::string(info.param.settings->program);
                         });

} // namespace
