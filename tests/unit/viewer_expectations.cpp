/*
 * Builds the GL and GLUT call lists that a viewer is expected to send, and compares them with what
 * the recorder captured. The builders return plain lists which append joins, so a test can
 * assemble a whole frame before expectFrame runs display and compares. The drag state and the
 * recorder are global: the fixture resets both before a test, and each function that runs viewer
 * code clears the recorder first. Expected lists must therefore be built before display is run,
 * not during it.
 */
#include "viewer_expectations.h"

#include <GL/glut.h>

using namespace prim;

namespace viewertest {

using glrec::C;
using glrec::F;
using glrec::I;
using glrec::S;

void ViewerTest::SetUp()
{
    // The settings are put in place before the test body can reach a callback. The recorder is
    // cleared last, so the stream starts empty whatever the lines above do.
    useViewerSettings(settings_);
    angle = angle2 = 0.0f;
    moving = startx = starty = 0;
    glrec::reset();
}

void ViewerTest::TearDown() { angle = angle2 = 0.0f; }

Calls initCalls(bool twoSided)
{
    Calls out = {
        C("glClearColor", {F(0), F(0), F(0), F(1)}),
        C("glShadeModel", {I(GL_SMOOTH)}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_DIFFUSE)}, {1, 1, 1, 1}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_SPECULAR)}, {1, 1, 1, 1}),
        C("glEnable", {I(GL_LIGHTING)}),
        C("glEnable", {I(GL_LIGHT0)}),
    };
    // The order counts, because the lists are compared call by call: two-sided lighting comes
    // before the depth test, culling after it.
    if (twoSided)
        append(out, {C("glLightModeli", {I(GL_LIGHT_MODEL_TWO_SIDE), I(1)}), C("glEnable", {I(GL_DEPTH_TEST)})});
    else
        append(out, {C("glEnable", {I(GL_DEPTH_TEST)}), C("glEnable", {I(GL_CULL_FACE)})});
    return out;
}

Calls mainCalls(const std::vector<std::string>& argv, const std::string& title, int x, int y,
                bool twoSided)
{
    // The expected glutInit record is the argument count followed by each argument as a string.
    std::vector<glrec::Arg> init = {I(static_cast<long long>(argv.size()))};
    for (const std::string& a : argv)
        init.push_back(S(a));
    Calls out = {
        C("glutInit", init),
        C("glutInitDisplayMode", {I(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH)}),
        C("glutInitWindowSize", {I(600), I(600)}),
        C("glutInitWindowPosition", {I(x), I(y)}),
        C("glutCreateWindow", {S(title)}),
    };
    append(out, initCalls(twoSided));
    // These calls are expected without arguments, so the test checks that each callback is
    // registered and in which order, but not which function is passed.
    for (const char* f : {"glutReshapeFunc", "glutKeyboardFunc", "glutMotionFunc", "glutMouseFunc",
                          "glutDisplayFunc", "glutMainLoop"})
        out.push_back(C(f));
    return out;
}

Calls runMain(const std::vector<std::string>& argv)
{
    // main takes writable char pointers, so the strings are copied. The pointers in args refer
    // into storage, which must neither change size nor go away before runViewer returns.
    std::vector<std::string> storage = argv;
    std::vector<char*> args;
    for (std::string& a : storage)
        args.push_back(a.data());
    // C promises that argv[argc] is null. The count passed below comes from storage, so it leaves
    // this entry out.
    args.push_back(nullptr);
    glrec::reset();
    EXPECT_EQ(runViewer(static_cast<int>(storage.size()), args.data(), viewerSettings()), 0);
    return glrec::calls();
}

Calls frameOpening(bool resetView, const std::vector<float>& lightPosition, GLenum face, float shininess)
{
    Calls out = {C("glClear", {I(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)})};
    if (resetView)
        out.push_back(C("glLoadIdentity"));
    append(out, {C("glLightfv", {I(GL_LIGHT0), I(GL_POSITION)}, lightPosition),
                 C("glMaterialfv", {I(face), I(GL_SPECULAR)}, {1, 1, 1, 1}),
                 C("glMaterialfv", {I(face), I(GL_SHININESS)}, {shininess})});
    return out;
}

void append(Calls& to, const Calls& calls) { to.insert(to.end(), calls.begin(), calls.end()); }

void expectFrame(const Calls& expected)
{
    glrec::reset();
    display();
    const Calls& got = glrec::calls();
    // Comparing just the shared length keeps both indices in range when one list is shorter.
    const size_t common = std::min(got.size(), expected.size());
    for (size_t k = 0; k < common; k++)
        if (got[k] != expected[k]) {
            // Stops at the first difference, since one missing or extra call shifts all that
            // follow. The length check below is reached when the shared part agrees, and so
            // reports calls missing or added at the end.
            ADD_FAILURE() << "call " << k << " is " << got[k] << ", expected " << expected[k];
            return;
        }
    EXPECT_EQ(got.size(), expected.size()) << "the frame's length";
}

void expectBatchSizes(GLenum mode, const std::vector<size_t>& sizes)
{
    glrec::reset();
    display();
    const std::vector<glrec::Batch> b = glrec::batches();
    // A wrong number of batches has to end the check here, because the loop indexes sizes by
    // batch.
    ASSERT_EQ(b.size(), sizes.size());
    for (size_t k = 0; k < b.size(); k++) {
        EXPECT_EQ(b[k].mode, mode) << "batch " << k;
        EXPECT_EQ(b[k].vertices.size(), sizes[k]) << "batch " << k;
    }
}

} // namespace viewertest
