/*
 * Runs the sphere and wedge templates on a GLSink made afresh for each call.
 */
#include "sphere_impl.h"

namespace prim {

PRIM_SPHERE_INSTANCES(, GLSink)

void sphere(CVector3 c, double r, int n)
{
    GLSink gl;
    // With n = 8 this sends 9 strips of 9 vertex pairs.
    sphere(gl, c, r, n);
}

void sphereWedge(CVector3 c, double r, int n, int method, double theta1, double theta2,
                 double phi1, double phi2)
{
    GLSink gl;
    sphereWedge(gl, c, r, n, method, theta1, theta2, phi1, phi2);
}

} // namespace prim
