#pragma once
// A scene of two triangles whose normals sit at the Khronos validator's bound
// for unit vectors (|length - 1| <= 0.00674, the length taken in double from
// the floats): at each of its four corners a normal (0, 0, l) with l the last
// float inside the bound above 1, the first outside above 1, the last inside
// below 1 and the first outside below 1.
#include "scene.h"

#include <cmath>

namespace normal_edge {

inline bool withinBound(float l) { return std::fabs(std::sqrt(double(l) * double(l)) - 1.0) <= 0.00674; }

// The float furthest from 1 on `side`'s side of 1 still within the bound.
inline float lastInside(double side)
{
    const float away = side > 1.0 ? INFINITY : 0.0f;
    float x = float(side);
    while (!withinBound(x))
        x = std::nextafter(x, 1.0f);
    while (withinBound(std::nextafter(x, away)))
        x = std::nextafter(x, away);
    return x;
}

inline void lengths(float out[4])
{
    out[0] = lastInside(1.00674);
    out[1] = std::nextafter(out[0], INFINITY);
    out[2] = lastInside(0.99326);
    out[3] = std::nextafter(out[2], 0.0f);
}

inline prim::Scene scene()
{
    prim::SceneObject o{"normal_edge", {0.8f, 0.8f, 0.8f, 1.0f}, {}, nullptr};
    o.mesh.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    o.mesh.triangles = {0, 1, 2, 2, 1, 3};
    float l[4];
    lengths(l);
    for (float x : l)
        o.mesh.normals.insert(o.mesh.normals.end(), {0.0f, 0.0f, x});
    prim::Scene s;
    s.objects.push_back(std::move(o));
    return s;
}

} // namespace normal_edge
