// globeview's settings and frame against the recorder.
#include "primitives.h"
#include "viewer_expectations.h"

using namespace prim;

namespace {

using glrec::C;
using glrec::F;
using namespace viewertest;

using Globeview = ViewerTestOf<globeviewSettings>;

TEST_F(Globeview, DisplayKeepsTheViewAndDrawsTheFourSpheresInOrder)
{
    angle = 47.0f;
    angle2 = -8.5f;
    struct Sphere {
        float x, y;
        std::vector<float> colour;
        double r;
    };
    // Spheres are drawn around the origin and put in place by the translation, which adds the same
    // depth of 1 to all four.
    const Sphere spheres[] = {
        {-1.7f, 1.7f, blue, 0.9},
        {1.2f, 1.2f, green, 1.0},
        {1.7f, -1.7f, yellow, 0.6},
        {-1.2f, -1.2f, purple, 1.1},
    };
    Calls expected = frameOpening(false, {0, 1, 2, 1}, GL_FRONT, 50);
    for (const Sphere& s : spheres)
        append(expected, instance({C("glTranslatef", {F(s.x), F(s.y), F(1.0f)})}, GL_FRONT, s.colour,
                                  [&] { sphere(CVector3{0.0f, 0.0f, 0.0f}, s.r, 100); }));
    expected.push_back(C("glutSwapBuffers"));
    expectFrame(expected);
}

TEST_F(Globeview, AFrameIsFourSpheresOfTwentyThousandFourHundredTwoVertices)
{
    // Each sphere sends 101 strips of 101 vertex pairs, which is 101 * 202 = 20402 vertices. The
    // round brackets matter: they build 404 entries of 202, where braces would build a list of two
    // numbers.
    expectBatchSizes(GL_QUAD_STRIP, std::vector<size_t>(4 * 101, 2 * 101));
}

} // namespace
