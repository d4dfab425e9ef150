// The torus and the Mobius band: one quad strip of passes between wrap lines
// around a tube. They differ only in the ring angle of a vertex.
#include "primitives.h"

#include <GL/gl.h>

#include <cmath>

namespace {

const float twopi = 6.2831855f;

// a / b in single precision. A zero count has no step to divide into, so its
// fraction is taken as 0 instead of sending NaN or infinity to GL.
float fraction(float a, int b)
{
    if (b == 0)
        return 0.0f;
    return a / b;
}

// The strip of `wraps` passes of `numPerWrap` pairs, closed by pair (0, 0), (1, 0).
template <class Wrap>
void wrapStrip(int wraps, int numPerWrap, Wrap wrap)
{
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < wraps; i++) {
        for (int j = 0; j < numPerWrap; j++) {
            wrap(i, j);
            wrap(i + 1, j);
        }
    }
    wrap(0, 0);
    wrap(1, 0);
    glEnd();
}

// The point of the tube at ring angle theta and tube angle phi, with the unit
// normal from the centre line of the tube.
void tubeVertex(float theta, float phi, float minorRadius, float majorRadius)
{
    CVector3 n = {sinf(theta) * cosf(phi), sinf(phi), cosf(theta) * cosf(phi)};
    n = Normalize(n);
    const float rho = cosf(phi) * minorRadius + majorRadius;
    const float x = rho * sinf(theta);
    const float y = sinf(phi) * minorRadius;
    const float z = rho * cosf(theta);
    glNormal3f(n.x, n.y, n.z);
    glVertex3f(x, y, z);
}

} // namespace

void mobiusWrap(int i, int j, int wraps, int numPerWrap, float twistFrac, float minorRadius,
                float majorRadius)
{
    const float wrapFrac = fraction(float(j), numPerWrap);
    const float phi = twopi * wrapFrac;
    const float theta = fraction((i + twistFrac * wrapFrac) * twopi, wraps);
    tubeVertex(theta, phi, minorRadius, majorRadius);
}

void mobius(int wraps, int numPerWrap, float twistFrac, float minorRadius, float majorRadius)
{
    wrapStrip(wraps, numPerWrap, [=](int i, int j) {
        mobiusWrap(i, j, wraps, numPerWrap, twistFrac, minorRadius, majorRadius);
    });
}

void torusWrap(int i, int j, int wraps, int numPerWrap, float minorRadius, float majorRadius)
{
    const float wrapFrac = fraction(float(j), numPerWrap);
    const float phi = twopi * wrapFrac;
    const float theta = fraction(i * twopi, wraps);
    tubeVertex(theta, phi, minorRadius, majorRadius);
}

void torus(int wraps, int numPerWrap, float minorRadius, float majorRadius)
{
    wrapStrip(wraps, numPerWrap, [=](int i, int j) {
        torusWrap(i, j, wraps, numPerWrap, minorRadius, majorRadius);
    });
}
