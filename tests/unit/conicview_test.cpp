// conicview's frame against the recorder.
#include "primitives.h"
#include "viewer_expectations.h"

using namespace prim;

namespace {

using glrec::C;
using glrec::F;
using namespace viewertest;

using Conicview = ViewerTestOf<conicviewSettings>;

TEST_F(Conicview, DisplayResetsTheViewAndDrawsTheFourInstancesInOrder)
{
    // The angles are set directly, without a drag, and differ from each other.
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
        {-0.4f, blue, {0, 0.58f, 0}, {0, -0.58f, 0}, 0.02, 0.02, 50},
        {-0.7f, green, {0, 0.6f, 0}, {0, -0.6f, 0}, 0.0, 0.2, 100},
        {0.7f, yellow, {0, 0.4f, 0}, {0, -0.4f, 0}, 0.3, 0.05, 150},
        {0.05f, purple, {0, 0.5f, 0}, {0, -0.5f, 0}, 0.3, 0.3, 200},
    };
    Calls expected = frameOpening(true, {0, 0, 2, 1}, GL_FRONT, 100);
    // The expected geometry comes from conic itself, so this test pins the arguments, placement,
    // colour and order of the instances. The vertex arithmetic is covered by the Conic tests.
    for (const Instance& s : instances)
        append(expected, instance({C("glTranslatef", {F(s.x), F(0), F(-2.4f)})}, GL_FRONT, s.colour,
                                  [&] { conic(s.top, s.bottom, s.rt, s.rb, s.m, 1, 1); }));
    expected.push_back(C("glutSwapBuffers"));
    expectFrame(expected);
}

TEST_F(Conicview, EveryInstanceHasBothCapsUnlessItsRadiusIsZero)
{
    display();
    const auto b = glrec::batches();
    // rod 3, cone 2 (no top cap at the apex), frustum 3, cylinder 3.
    ASSERT_EQ(b.size(), 11u);
    // Each strip holds 2 * (m + 1) vertices, so 50, 100, 150 and 200 segments give 102, 202, 302
    // and 402. The cone contributes two strips instead of three because its top radius is 0.
    const size_t sizes[] = {102, 102, 102, 202, 202, 302, 302, 302, 402, 402, 402};
    for (size_t k = 0; k < b.size(); k++)
        EXPECT_EQ(b[k].vertices.size(), sizes[k]) << "batch " << k;
}

} // namespace
