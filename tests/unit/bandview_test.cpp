// bandview's settings and frame, on the recorded GL stream.
#include "glrecorder.h"
#include "primitives.h"
#include "viewer_shell.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

namespace {

using glrec::C;
using glrec::F;
using glrec::I;
using glrec::S;

struct Band {
    float x, y, z;
    std::vector<float> colour;
    int wraps, numPerWrap;
    float twistFrac, minorRadius, majorRadius;
};

const Band bands[] = {
    {-2.2f, 2.0f, 0.0f, {0.2f, 0.0f, 0.9f, 1.0f}, 5, 50, 0.9f, 0.2f, 0.8f},
    {1.5f, 1.5f, 0.2f, {0.2f, 0.8f, 0.2f, 1.0f}, 4, 50, 1.0f, 0.2f, 1.5f},
    {2.2f, -2.0f, 0.0f, {0.6f, 0.7f, 0.0f, 1.0f}, 3, 50, 0.8f, 0.2f, 0.8f},
    {-1.5f, -1.5f, 0.0f, {0.6f, 0.0f, 0.5f, 1.0f}, 6, 50, 0.0f, 0.3f, 1.5f},
};

class Bandview : public ::testing::Test {
protected:
    void SetUp() override
    {
        angle = angle2 = 0.0f;
        moving = startx = starty = 0;
        glrec::reset();
    }
    void TearDown() override { angle = angle2 = 0.0f; }
};

TEST_F(Bandview, DisplayDrawsTheFourBandsFacingTheCameraTurnedByTheDrag)
{
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
    motion(230, 185);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 230, 185);

    std::vector<glrec::Call> expected = {
        C("glClear", {I(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_POSITION)}, {0, 0, 2, 1}),
        C("glMaterialfv", {I(GL_FRONT), I(GL_SPECULAR)}, {1, 1, 1, 1}),
        C("glMaterialfv", {I(GL_FRONT), I(GL_SHININESS)}, {100}),
    };
    for (const Band& b : bands) {
        expected.push_back(C("glPushMatrix"));
        expected.push_back(C("glTranslatef", {F(b.x), F(b.y), F(b.z)}));
        expected.push_back(C("glRotatef", {F(90), F(1), F(0), F(0)}));
        expected.push_back(C("glRotatef", {F(-15), F(1), F(0), F(0)}));
        expected.push_back(C("glRotatef", {F(30), F(0), F(1), F(0)}));
        expected.push_back(C("glMaterialfv", {I(GL_FRONT), I(GL_DIFFUSE)}, b.colour));
        glrec::reset();
        mobius(b.wraps, b.numPerWrap, b.twistFrac, b.minorRadius, b.majorRadius);
        expected.insert(expected.end(), glrec::calls().begin(), glrec::calls().end());
        expected.push_back(C("glPopMatrix"));
    }
    expected.push_back(C("glutSwapBuffers"));

    glrec::reset();
    display();
    const std::vector<glrec::Call>& got = glrec::calls();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); k++)
        ASSERT_EQ(got[k], expected[k]) << "call " << k;
}

TEST_F(Bandview, OneFrameSendsFourQuadStripsOf502_402_302And602Vertices)
{
    display();
    const std::vector<glrec::Batch> b = glrec::batches();
    const size_t sizes[] = {502, 402, 302, 602};
    ASSERT_EQ(b.size(), 4u);
    for (size_t k = 0; k < b.size(); k++) {
        EXPECT_EQ(b[k].mode, static_cast<GLenum>(GL_QUAD_STRIP)) << "band " << k + 1;
        EXPECT_EQ(b[k].vertices.size(), sizes[k]) << "band " << k + 1;
    }
}

TEST_F(Bandview, InitLightsTheSceneAndCullsBackFaces)
{
    init();
    const std::vector<glrec::Call> enabled = {C("glEnable", {I(GL_LIGHTING)}), C("glEnable", {I(GL_LIGHT0)}),
                                              C("glEnable", {I(GL_DEPTH_TEST)}),
                                              C("glEnable", {I(GL_CULL_FACE)})};
    EXPECT_EQ(glrec::named("glEnable"), enabled);
    EXPECT_EQ(glrec::calls().back(), enabled.back());
    EXPECT_TRUE(glrec::named("glLightModeli").empty()) << "one-sided lighting";
}

TEST_F(Bandview, MainOpensItsTitledWindowAtTheOriginThenInitsAndRegistersTheShell)
{
    init();
    const std::vector<glrec::Call> initCalls = glrec::calls();
    glrec::reset();

    char prog[] = "bandview", opt[] = "-iconic";
    char* argv[] = {prog, opt, nullptr};
    EXPECT_EQ(runViewer(2, argv), 0);
    std::vector<glrec::Call> expected = {
        C("glutInit", {I(2), S("bandview"), S("-iconic")}),
        C("glutInitDisplayMode", {I(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH)}),
        C("glutInitWindowSize", {I(600), I(600)}),
        C("glutInitWindowPosition", {I(0), I(0)}),
        C("glutCreateWindow", {S("Mobius?")}),
    };
    expected.insert(expected.end(), initCalls.begin(), initCalls.end());
    for (const char* f : {"glutReshapeFunc", "glutKeyboardFunc", "glutMotionFunc", "glutMouseFunc",
                          "glutDisplayFunc", "glutMainLoop"})
        expected.push_back(C(f));
    EXPECT_EQ(glrec::calls(), expected);
    EXPECT_EQ(glrec::callbacks().display, &display);
    EXPECT_EQ(glrec::callbacks().idle, nullptr);
}

} // namespace
