#pragma once

namespace prim {

// Three single-precision coordinates: a point, a direction or a normal.
struct CVector3 {
    float x;
    float y;
    float z;
};

// vVector1 x vVector2, right-handed.
CVector3 Cross(CVector3 vVector1, CVector3 vVector2);

// Euclidean length.
float Magnitude(CVector3 vNormal);

// vNormal divided by its length. A zero vector comes back unchanged.
CVector3 Normalize(CVector3 vNormal);

} // namespace prim
