#include "3DMath.h"

#include <cmath>

namespace prim {

CVector3 Cross(CVector3 vVector1, CVector3 vVector2)
{
    const CVector3& a = vVector1;
    const CVector3& b = vVector2;
    CVector3 vNormal;
    // Products and differences in double, each component rounded once.
    vNormal.x = static_cast<float>(double(a.y) * b.z - double(a.z) * b.y);
    vNormal.y = static_cast<float>(double(a.z) * b.x - double(a.x) * b.z);
    vNormal.z = static_cast<float>(double(a.x) * b.y - double(a.y) * b.x);
    return vNormal;
}

} // namespace prim
