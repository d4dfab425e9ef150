// ringview's settings and frame, on the recorded GL stream.
#include "primitives.h"
#include "viewer_expectations.h"

using namespace prim;

namespace {

using glrec::C;
using glrec::F;
using namespace viewertest;

struct Ring {
    Calls translation;  // the centred tori have none
    std::vector<float> colour;
    int wraps, numPerWrap;
    float minorRadius, majorRadius;
};

const Ring rings[] = {
    {{C("glTranslatef", {F(-1.7f), F(1.7f), F(1)})}, blue, 3, 50, 0.2f, 0.5f},
    {{}, green, 4, 50, 0.3f, 0.7f},
    {{C("glTranslatef", {F(1.7f), F(-1.7f), F(1)})}, yellow, 50, 50, 0.55f, 0.2f},
    {{}, purple, 50, 50, 0.1f, 1.8f},
};

using Ringview = ViewerTestOf<ringviewSettings>;

TEST_F(Ringview, DisplayDrawsTheFourToriFacingTheCameraTurnedByTheDrag)
{
    angle = -7.0f;
    angle2 = 48.0f;
    Calls expected = frameOpening(false, {0, 1, 2, 1}, GL_FRONT, 100);
    for (const Ring& r : rings) {
        Calls placement = r.translation;
        // The translation has to precede the rotation, since GL applies the later call to the
        // vertices first. Turned round, the quarter turn would also move the offset (-1.7, 1.7, 1)
        // to (-1.7, -1, 1.7).
        placement.push_back(C("glRotatef", {F(90), F(1), F(0), F(0)}));
        append(expected, instance(placement, GL_FRONT, r.colour,
                                  [&] { torus(r.wraps, r.numPerWrap, r.minorRadius, r.majorRadius); }));
    }
    expected.push_back(C("glutSwapBuffers"));
    expectFrame(expected);
}

TEST_F(Ringview, OneFrameSendsFourQuadStripsOf302_402And5002Twice)
{
    // A torus is one strip of 2 * wraps * numPerWrap + 2 vertices: 3 wraps of 50 give 302 and 4
    // give 402. Sizes are listed in the order of the rings table.
    expectBatchSizes(GL_QUAD_STRIP, {302, 402, 2 * 50 * 50 + 2, 2 * 50 * 50 + 2});
}

} // namespace
