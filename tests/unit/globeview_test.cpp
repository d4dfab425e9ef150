// globeview's settings and frame against the recorder.
#include "glrecorder.h"
#include "primitives.h"
#include "viewer_shell.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using glrec::C;
using glrec::Call;
using glrec::F;
using glrec::I;
using glrec::S;

class Globeview : public ::testing::Test {
protected:
    void SetUp() override
    {
        angle = angle2 = 0.0f;
        moving = startx = starty = 0;
        glrec::reset();
    }
    void TearDown() override { angle = angle2 = 0.0f; }
};

const std::vector<Call> cullingInit = {
    C("glClearColor", {F(0), F(0), F(0), F(1)}),
    C("glShadeModel", {I(GL_SMOOTH)}),
    C("glLightfv", {I(GL_LIGHT0), I(GL_DIFFUSE)}, {1, 1, 1, 1}),
    C("glLightfv", {I(GL_LIGHT0), I(GL_SPECULAR)}, {1, 1, 1, 1}),
    C("glEnable", {I(GL_LIGHTING)}),
    C("glEnable", {I(GL_LIGHT0)}),
    C("glEnable", {I(GL_DEPTH_TEST)}),
    C("glEnable", {I(GL_CULL_FACE)}),
};

std::vector<Call> sphereCalls(double r)
{
    glrec::reset();
    sphere(CVector3{0.0f, 0.0f, 0.0f}, r, 100);
    return glrec::calls();
}

TEST_F(Globeview, InitCullsBackFaces)
{
    init();
    EXPECT_EQ(glrec::calls(), cullingInit);
}

TEST_F(Globeview, MainOpensTheSphereWindowAtTheTopLeftCorner)
{
    char prog[] = "globeview";
    char* argv[] = {prog, nullptr};
    EXPECT_EQ(runViewer(1, argv), 0);
    std::vector<Call> expected = {
        C("glutInit", {I(1), S("globeview")}),
        C("glutInitDisplayMode", {I(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH)}),
        C("glutInitWindowSize", {I(600), I(600)}),
        C("glutInitWindowPosition", {I(0), I(0)}),
        C("glutCreateWindow", {S("Sphere")}),
    };
    expected.insert(expected.end(), cullingInit.begin(), cullingInit.end());
    for (const char* f : {"glutReshapeFunc", "glutKeyboardFunc", "glutMotionFunc", "glutMouseFunc",
                          "glutDisplayFunc", "glutMainLoop"})
        expected.push_back(C(f));
    EXPECT_EQ(glrec::calls(), expected);
    EXPECT_EQ(glrec::callbacks().display, &display);
}

TEST_F(Globeview, DisplayKeepsTheViewAndDrawsTheFourSpheresInOrder)
{
    angle = 47.0f;
    angle2 = -8.5f;
    struct Instance {
        float x, y;
        std::vector<float> colour;
        double r;
    };
    const Instance instances[] = {
        {-1.7f, 1.7f, {0.2f, 0.0f, 0.9f, 1.0f}, 0.9},
        {1.2f, 1.2f, {0.2f, 0.8f, 0.2f, 1.0f}, 1.0},
        {1.7f, -1.7f, {0.6f, 0.7f, 0.0f, 1.0f}, 0.6},
        {-1.2f, -1.2f, {0.6f, 0.0f, 0.5f, 1.0f}, 1.1},
    };
    std::vector<Call> expected = {
        C("glClear", {I(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_POSITION)}, {0, 1, 2, 1}),
        C("glMaterialfv", {I(GL_FRONT), I(GL_SPECULAR)}, {1, 1, 1, 1}),
        C("glMaterialfv", {I(GL_FRONT), I(GL_SHININESS)}, {50}),
    };
    for (const Instance& s : instances) {
        expected.push_back(C("glPushMatrix"));
        expected.push_back(C("glTranslatef", {F(s.x), F(s.y), F(1.0f)}));
        expected.push_back(C("glRotatef", {F(-8.5f), F(1), F(0), F(0)}));
        expected.push_back(C("glRotatef", {F(47.0f), F(0), F(1), F(0)}));
        expected.push_back(C("glMaterialfv", {I(GL_FRONT), I(GL_DIFFUSE)}, s.colour));
        for (const Call& c : sphereCalls(s.r))
            expected.push_back(c);
        expected.push_back(C("glPopMatrix"));
    }
    expected.push_back(C("glutSwapBuffers"));

    glrec::reset();
    display();
    const std::vector<Call>& got = glrec::calls();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); k++)
        ASSERT_EQ(got[k], expected[k]) << "call " << k;
}

TEST_F(Globeview, AFrameIsFourSpheresOfTwentyThousandFourHundredTwoVertices)
{
    display();
    const std::vector<glrec::Batch> b = glrec::batches();
    ASSERT_EQ(b.size(), 4u * 101u);
    size_t total = 0;
    for (const glrec::Batch& strip : b) {
        EXPECT_EQ(strip.mode, GLenum(GL_QUAD_STRIP));
        total += strip.vertices.size();
    }
    EXPECT_EQ(total, 4u * 20402u);
}

} // namespace
