// bandview's settings and frame, on the recorded GL stream.
#include "primitives.h"
#include "viewer_expectations.h"

#include <GL/glut.h>

using namespace prim;

namespace {

using glrec::C;
using glrec::F;
using namespace viewertest;

// One row of expectations: x, y and z feed the translation, colour goes to instance, and the
// remaining fields are passed to mobius in the order they stand here.
struct Band {
    float x, y, z;
    std::vector<float> colour;
    int wraps, numPerWrap;
    float twistFrac, minorRadius, majorRadius;
};

const Band bands[] = {
    {-2.2f, 2.0f, 0.0f, blue, 5, 50, 0.9f, 0.2f, 0.8f},
    {1.5f, 1.5f, 0.2f, green, 4, 50, 1.0f, 0.2f, 1.5f},
    {2.2f, -2.0f, 0.0f, yellow, 3, 50, 0.8f, 0.2f, 0.8f},
    {-1.5f, -1.5f, 0.0f, purple, 6, 50, 0.0f, 0.3f, 1.5f},
};

using Bandview = ViewerTestOf<bandviewSettings>;

TEST_F(Bandview, DisplayDrawsTheFourBandsFacingTheCameraTurnedByTheDrag)
{
    // The drag goes 30 pixels right and 15 up. The asserts pin one unit of angle per pixel,
    // horizontal movement in angle and vertical in angle2, so 185 - 200 gives -15.
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
    motion(230, 185);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 230, 185);
    ASSERT_EQ(angle, 30.0f);
    ASSERT_EQ(angle2, -15.0f);

    Calls expected = frameOpening(false, {0, 0, 2, 1}, GL_FRONT, 100);
    for (const Band& b : bands)
        append(expected, instance({C("glTranslatef", {F(b.x), F(b.y), F(b.z)}),
                                   C("glRotatef", {F(90), F(1), F(0), F(0)})},
                                  GL_FRONT, b.colour, [&] {
                                      mobius(b.wraps, b.numPerWrap, b.twistFrac, b.minorRadius,
                                             b.majorRadius);
                                  }));
    expected.push_back(C("glutSwapBuffers"));
    expectFrame(expected);
}

TEST_F(Bandview, OneFrameSendsFourQuadStripsOf502_402_302And602Vertices)
{
    // A strip has two vertices per step plus one closing pair: 2 * (5 * 50 + 1) = 502 for the
    // first band, 2 * (6 * 50 + 1) = 602 for the last.
    expectBatchSizes(GL_QUAD_STRIP, {502, 402, 302, 602});
}

} // namespace
