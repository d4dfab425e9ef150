#pragma once
// The torus and band tessellator's templates. primitives.h includes them, so any
// sink works; the library's own instantiations for GLSink (torus.cpp) and
// MeshBuilder (mesh_instances.cpp) are declared extern at the end and used as they are.
// The torus and the Mobius band: one quad strip of passes between wrap lines
// around a tube. They differ only in the ring angle of a vertex.
#include "kept_values.h"
#include "primitives.h"
#include "sin_cos.h"
#include "turns.h"

namespace prim {

namespace detail {

// a / b in single precision. A zero count has no step to divide into, so its
// fraction is taken as 0 instead of sending NaN or infinity to GL.
inline float fraction(float a, int b)
{
    if (b == 0)
        return 0.0f;
    return a / b;
}

inline float wrapFraction(int j, int numPerWrap) { return fraction(float(j), numPerWrap); }

inline float tubeAngle(int j, int numPerWrap) { return twoPIf * wrapFraction(j, numPerWrap); }

inline float torusRingAngle(int i, int wraps) { return fraction(i * twoPIf, wraps); }

inline float mobiusRingAngle(int i, int j, int wraps, int numPerWrap, float twistFrac)
{
    return fraction((i + twistFrac * wrapFraction(j, numPerWrap)) * twoPIf, wraps);
}

// The point of the tube at ring angle theta and tube angle phi, with the unit
// normal from the centre line of the tube.
template <class Sink>
[[gnu::always_inline]] inline void tubeVertex(Sink& sink, SinCos<float> theta, SinCos<float> phi, float minorRadius, float majorRadius)
{
    if (skippedVertex(sink))
        return;
    CVector3 n = {theta.sin * phi.cos, phi.sin, theta.cos * phi.cos};
    n = Normalize(n);
    const float rho = phi.cos * minorRadius + majorRadius;
    const float x = rho * theta.sin;
    const float y = phi.sin * minorRadius;
    const float z = rho * theta.cos;
    sink.normal(n.x, n.y, n.z);
    sink.vertex(x, y, z);
}

// The strip of `wraps` passes of `numPerWrap` pairs (i, j), (i + 1, j), closed by
// pair (0, 0), (1, 0). ring(i, j) is the sine and cosine of the ring angle of vertex (i, j);
// tube angles are the same on every pass.
template <class Sink, class Ring>
void wrapStrip(Sink& sink, int wraps, int numPerWrap, float minorRadius, float majorRadius, Ring ring)
{
    const auto tube =
        keptValues(numPerWrap, [=](long long j) { return sinCos(tubeAngle(int(j), numPerWrap)); });
    sink.begin(GL_QUAD_STRIP);
    for (int i = 0; i < wraps; i++) {
        for (int j = 0; j < numPerWrap; j++) {
            const SinCos<float> phi = tube[j];
            tubeVertex(sink, ring(i, j), phi, minorRadius, majorRadius);
            tubeVertex(sink, ring(i + 1, j), phi, minorRadius, majorRadius);
        }
    }
    const SinCos<float> phi = tube[0];
    tubeVertex(sink, ring(0, 0), phi, minorRadius, majorRadius);
    tubeVertex(sink, ring(1, 0), phi, minorRadius, majorRadius);
    sink.end();
}

} // namespace detail

template <class Sink>
void mobiusWrap(Sink& sink, int i, int j, int wraps, int numPerWrap, float twistFrac, float minorRadius,
                float majorRadius)
{
    detail::tubeVertex(sink, sinCos(detail::mobiusRingAngle(i, j, wraps, numPerWrap, twistFrac)),
                       sinCos(detail::tubeAngle(j, numPerWrap)), minorRadius, majorRadius);
}

template <class Sink>
void mobius(Sink& sink, int wraps, int numPerWrap, float twistFrac, float minorRadius, float majorRadius)
{
    announceGrid(sink, [&] { return mobiusTopology(wraps, numPerWrap, twistFrac, minorRadius, majorRadius); });
    detail::wrapStrip(sink, wraps, numPerWrap, minorRadius, majorRadius, [=](int i, int j) {
        return sinCos(detail::mobiusRingAngle(i, j, wraps, numPerWrap, twistFrac));
    });
}

template <class Sink>
void torusWrap(Sink& sink, int i, int j, int wraps, int numPerWrap, float minorRadius, float majorRadius)
{
    detail::tubeVertex(sink, sinCos(detail::torusRingAngle(i, wraps)), sinCos(detail::tubeAngle(j, numPerWrap)),
                       minorRadius, majorRadius);
}

template <class Sink>
void torus(Sink& sink, int wraps, int numPerWrap, float minorRadius, float majorRadius)
{
    announceGrid(sink, [&] { return torusTopology(wraps, numPerWrap, minorRadius, majorRadius); });
    // The ring angle of a torus depends on the wrap line alone: lines 0 .. wraps.
    const auto lines =
        keptValues(wraps + 1LL, [=](long long i) { return sinCos(detail::torusRingAngle(int(i), wraps)); });
    detail::wrapStrip(sink, wraps, numPerWrap, minorRadius, majorRadius, [&](int i, int) { return lines[i]; });
}

// The library's instantiations for one sink: PREFIX is empty to define them,
// `extern` to declare them.
#define PRIM_TORUS_INSTANCES(PREFIX, Sink)                                              \
    PREFIX template void mobiusWrap(Sink&, int, int, int, int, float, float, float);   \
    PREFIX template void mobius(Sink&, int, int, float, float, float);                 \
    PREFIX template void torusWrap(Sink&, int, int, int, int, float, float);           \
    PREFIX template void torus(Sink&, int, int, float, float);
PRIM_TORUS_INSTANCES(extern, GLSink)
PRIM_TORUS_INSTANCES(extern, MeshBuilder)

} // namespace prim
