#pragma once
// The sine and cosine of one angle, taken once for all the vertices that share it.

#include <cmath>

namespace prim {

template <class T>
struct SinCos {
    T sin;
    T cos;
};

// In the angle's own precision: the double sin and cos, or the single-precision
// sinf and cosf.
inline SinCos<double> sinCos(double angle) { return {std::sin(angle), std::cos(angle)}; }
inline SinCos<float> sinCos(float angle) { return {sinf(angle), cosf(angle)}; }

} // namespace prim
