#pragma once

#include <cmath>

namespace prim {

// Three single-precision coordinates: a point, a direction or a normal.
struct CVector3 {
    float x;
    float y;
    float z;
};

// vVector1 x vVector2, right-handed.
CVector3 Cross(CVector3 vVector1, CVector3 vVector2);

// Euclidean length: the squares summed in double, rounded once, a float root.
// Defined here so that the tessellators, which take one per vertex, inline it.
inline float Magnitude(CVector3 vNormal)
{
    const double sum = (double(vNormal.x) * vNormal.x + double(vNormal.y) * vNormal.y)
                     + double(vNormal.z) * vNormal.z;
    return sqrtf(static_cast<float>(sum));
}

// vNormal divided by its length. A zero vector comes back unchanged.
inline CVector3 Normalize(CVector3 vNormal)
{
    const float magnitude = Magnitude(vNormal);
    if (magnitude == 0.0f)
        return vNormal;
    vNormal.x = vNormal.x / magnitude;
    vNormal.y = vNormal.y / magnitude;
    vNormal.z = vNormal.z / magnitude;
    return vNormal;
}

} // namespace prim
