#include "glrecorder.h"
#include "primitives.h"
#include "viewer_shell.h"

#include <gtest/gtest.h>

namespace {

using glrec::C;
using glrec::F;
using glrec::I;

std::vector<glrec::Call> conicCalls(CVector3 top, CVector3 bottom, double rt, double rb, int m)
{
    glrec::reset();
    conic(top, bottom, rt, rb, m, 1, 1);
    return glrec::calls();
}

TEST(Conicview, DisplayResetsTheViewAndDrawsTheFourInstancesInOrder)
{
    angle = 33.0f;
    angle2 = -12.5f;
    struct Instance {
        float x;
        std::vector<float> colour;
        CVector3 top, bottom;
        double rt, rb;
        int m;
    };
    const Instance instances[] = {
        {-0.4f, {0.2f, 0.0f, 0.9f, 1.0f}, {0, 0.58f, 0}, {0, -0.58f, 0}, 0.02, 0.02, 50},
        {-0.7f, {0.2f, 0.8f, 0.2f, 1.0f}, {0, 0.6f, 0}, {0, -0.6f, 0}, 0.0, 0.2, 100},
        {0.7f, {0.6f, 0.7f, 0.0f, 1.0f}, {0, 0.4f, 0}, {0, -0.4f, 0}, 0.3, 0.05, 150},
        {0.05f, {0.6f, 0.0f, 0.5f, 1.0f}, {0, 0.5f, 0}, {0, -0.5f, 0}, 0.3, 0.3, 200},
    };
    std::vector<glrec::Call> expected = {
        C("glClear", {I(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)}),
        C("glLoadIdentity"),
        C("glLightfv", {I(GL_LIGHT0), I(GL_POSITION)}, {0, 0, 2, 1}),
        C("glMaterialfv", {I(GL_FRONT), I(GL_SPECULAR)}, {1, 1, 1, 1}),
        C("glMaterialfv", {I(GL_FRONT), I(GL_SHININESS)}, {100}),
    };
    for (const Instance& s : instances) {
        expected.push_back(C("glPushMatrix"));
        expected.push_back(C("glTranslatef", {F(s.x), F(0), F(-2.4f)}));
        expected.push_back(C("glRotatef", {F(-12.5f), F(1), F(0), F(0)}));
        expected.push_back(C("glRotatef", {F(33.0f), F(0), F(1), F(0)}));
        expected.push_back(C("glMaterialfv", {I(GL_FRONT), I(GL_DIFFUSE)}, s.colour));
        for (const glrec::Call& c : conicCalls(s.top, s.bottom, s.rt, s.rb, s.m))
            expected.push_back(c);
        expected.push_back(C("glPopMatrix"));
    }
    expected.push_back(C("glutSwapBuffers"));

    glrec::reset();
    display();
    const std::vector<glrec::Call>& got = glrec::calls();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); k++)
        ASSERT_EQ(got[k], expected[k]) << "call " << k;
    angle = angle2 = 0.0f;
}

TEST(Conicview, EveryInstanceHasBothCapsUnlessItsRadiusIsZero)
{
    glrec::reset();
    display();
    const auto b = glrec::batches();
    // rod 3, cone 2 (no top cap at the apex), frustum 3, cylinder 3.
    ASSERT_EQ(b.size(), 11u);
    const size_t sizes[] = {102, 102, 102, 202, 202, 302, 302, 302, 402, 402, 402};
    for (size_t k = 0; k < b.size(); k++)
        EXPECT_EQ(b[k].vertices.size(), sizes[k]) << "batch " << k;
}

} // namespace
