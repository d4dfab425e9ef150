// ringview's settings and frame, on the recorded GL stream.
#include "glrecorder.h"
#include "primitives.h"
#include "viewer_shell.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using glrec::C;
using glrec::F;
using glrec::I;
using glrec::S;

struct Ring {
    std::optional<glrec::Call> translation;  // the centred tori have none
    std::vector<float> colour;
    int wraps, numPerWrap;
    float minorRadius, majorRadius;
};

const Ring rings[] = {
    {C("glTranslatef", {F(-1.7f), F(1.7f), F(1)}), {0.2f, 0.0f, 0.9f, 1.0f}, 3, 50, 0.2f, 0.5f},
    {std::nullopt, {0.2f, 0.8f, 0.2f, 1.0f}, 4, 50, 0.3f, 0.7f},
    {C("glTranslatef", {F(1.7f), F(-1.7f), F(1)}), {0.6f, 0.7f, 0.0f, 1.0f}, 50, 50, 0.55f, 0.2f},
    {std::nullopt, {0.6f, 0.0f, 0.5f, 1.0f}, 50, 50, 0.1f, 1.8f},
};

class Ringview : public ::testing::Test {
protected:
    void SetUp() override
    {
        angle = angle2 = 0.0f;
        moving = startx = starty = 0;
        glrec::reset();
    }
    void TearDown() override { angle = angle2 = 0.0f; }
};

TEST_F(Ringview, DisplayDrawsTheFourToriFacingTheCameraTurnedByTheDrag)
{
    angle = -7.0f;
    angle2 = 48.0f;
    std::vector<glrec::Call> expected = {
        C("glClear", {I(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_POSITION)}, {0, 1, 2, 1}),
        C("glMaterialfv", {I(GL_FRONT), I(GL_SPECULAR)}, {1, 1, 1, 1}),
        C("glMaterialfv", {I(GL_FRONT), I(GL_SHININESS)}, {100}),
    };
    for (const Ring& r : rings) {
        expected.push_back(C("glPushMatrix"));
        if (r.translation)
            expected.push_back(*r.translation);
        expected.push_back(C("glRotatef", {F(90), F(1), F(0), F(0)}));
        expected.push_back(C("glRotatef", {F(48), F(1), F(0), F(0)}));
        expected.push_back(C("glRotatef", {F(-7), F(0), F(1), F(0)}));
        expected.push_back(C("glMaterialfv", {I(GL_FRONT), I(GL_DIFFUSE)}, r.colour));
        glrec::reset();
        torus(r.wraps, r.numPerWrap, r.minorRadius, r.majorRadius);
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

TEST_F(Ringview, OneFrameSendsFourQuadStripsOf302_402And5002Twice)
{
    display();
    const std::vector<glrec::Batch> b = glrec::batches();
    const size_t sizes[] = {302, 402, 2 * 50 * 50 + 2, 2 * 50 * 50 + 2};
    ASSERT_EQ(b.size(), 4u);
    for (size_t k = 0; k < b.size(); k++) {
        EXPECT_EQ(b[k].mode, static_cast<GLenum>(GL_QUAD_STRIP)) << "torus " << k + 1;
        EXPECT_EQ(b[k].vertices.size(), sizes[k]) << "torus " << k + 1;
    }
}

TEST_F(Ringview, InitLightsTheSceneAndCullsBackFaces)
{
    init();
    const std::vector<glrec::Call> enabled = {C("glEnable", {I(GL_LIGHTING)}), C("glEnable", {I(GL_LIGHT0)}),
                                              C("glEnable", {I(GL_DEPTH_TEST)}),
                                              C("glEnable", {I(GL_CULL_FACE)})};
    EXPECT_EQ(glrec::named("glEnable"), enabled);
    EXPECT_EQ(glrec::calls().back(), enabled.back());
    EXPECT_TRUE(glrec::named("glLightModeli").empty()) << "one-sided lighting";
}

TEST_F(Ringview, MainOpensItsTitledWindowAtTheOriginThenInitsAndRegistersTheShell)
{
    init();
    const std::vector<glrec::Call> initCalls = glrec::calls();
    glrec::reset();

    char prog[] = "ringview";
    char* argv[] = {prog, nullptr};
    EXPECT_EQ(runViewer(1, argv), 0);
    std::vector<glrec::Call> expected = {
        C("glutInit", {I(1), S("ringview")}),
        C("glutInitDisplayMode", {I(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH)}),
        C("glutInitWindowSize", {I(600), I(600)}),
        C("glutInitWindowPosition", {I(0), I(0)}),
        C("glutCreateWindow", {S("Tori Tori Tori - Bad Joke")}),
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
