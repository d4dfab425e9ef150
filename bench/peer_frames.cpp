#include "peer_frames.h"

#include "viewer_colours.h"
#include "viewer_shell.h"

#include <GL/glu.h>
#include <GL/glut.h>

using namespace prim;

namespace {

GLUquadric* quadric()
{
    static GLUquadric* q = gluNewQuadric();  // filled, smooth normals, outside
    return q;
}

// sphere(c, r, 100) sends 101 strips of 101 vertex pairs, 20402 vertices;
// gluSphere with 101 slices and stacks sends two fans of 103 and 99 strips of
// 102 pairs, the same 20402.
void sphereScene(GLFrame& f)
{
    const int n = 101;
    drawInstance(f, diffuseMaterial4, [&] { f.translate(-1.7f, 1.7f, 1.0f); }, [](GLSink&) { gluSphere(quadric(), 0.9, n, n); });
    drawInstance(f, diffuseMaterial3, [&] { f.translate(1.2f, 1.2f, 1.0f); }, [](GLSink&) { gluSphere(quadric(), 1.0, n, n); });
    drawInstance(f, diffuseMaterial2, [&] { f.translate(1.7f, -1.7f, 1.0f); }, [](GLSink&) { gluSphere(quadric(), 0.6, n, n); });
    drawInstance(f, diffuseMaterial1, [&] { f.translate(-1.2f, -1.2f, 1.0f); }, [](GLSink&) { gluSphere(quadric(), 1.1, n, n); });
}

// A frustum on the y axis from -halfHeight to halfHeight, as conic draws it.
// gluCylinder with s slices and k stacks sends 2k(s + 1) vertices, gluDisk
// s + 2 (GLU takes at most 239 slices).
void gluFrustum(float halfHeight, double radiusTop, double radiusBottom, int slices, int stacks)
{
    GLUquadric* q = quadric();
    glTranslatef(0.0f, -halfHeight, 0.0f);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);  // +z, GLU's axis, onto +y
    gluCylinder(q, radiusBottom, radiusTop, 2.0 * halfHeight, slices, stacks);
    if (radiusBottom != 0.0) {
        gluQuadricOrientation(q, GLU_INSIDE);
        gluDisk(q, 0.0, radiusBottom, slices, 1);
        gluQuadricOrientation(q, GLU_OUTSIDE);
    }
    if (radiusTop != 0.0) {
        glTranslatef(0.0f, 0.0f, 2.0f * halfHeight);
        gluDisk(q, 0.0, radiusTop, slices, 1);
    }
}

// conic with m segments sends 2(m + 1) vertices for the side and as many for
// each cap. Two caps: 6(m + 1) against 6m + 8 for m slices and two stacks. One
// cap (the cone): 4(m + 1) against 3s + 4, nearest at s = 133 for m = 100.
void conicScene(GLFrame& f)
{
    drawInstance(f, diffuseMaterial4, [&] { f.translate(-0.4f, 0.0f, -2.4f); }, [](GLSink&) { gluFrustum(0.58f, 0.02, 0.02, 50, 2); });
    drawInstance(f, diffuseMaterial3, [&] { f.translate(-0.7f, 0.0f, -2.4f); }, [](GLSink&) { gluFrustum(0.6f, 0.0, 0.2, 133, 1); });
    drawInstance(f, diffuseMaterial2, [&] { f.translate(0.7f, 0.0f, -2.4f); }, [](GLSink&) { gluFrustum(0.4f, 0.3, 0.05, 150, 2); });
    drawInstance(f, diffuseMaterial1, [&] { f.translate(0.05f, 0.0f, -2.4f); }, [](GLSink&) { gluFrustum(0.5f, 0.3, 0.3, 200, 2); });
}

// torus(w, n) sends 2wn + 2 vertices; glutSolidTorus with r rings and s sides
// sends s strips of 2(r + 1). With r = w, s is the nearest to (wn + 1) / (w + 1).
// GLUT's torus lies in the xy plane already, where ringview turns its own.
void torusScene(GLFrame& f)
{
    drawInstance(f, diffuseMaterial4, [&] { f.translate(-1.7f, 1.7f, 1.0f); }, [](GLSink&) { glutSolidTorus(0.2, 0.5, 38, 3); });
    drawInstance(f, diffuseMaterial3, [] {}, [](GLSink&) { glutSolidTorus(0.3, 0.7, 40, 4); });
    drawInstance(f, diffuseMaterial2, [&] { f.translate(1.7f, -1.7f, 1.0f); }, [](GLSink&) { glutSolidTorus(0.55, 0.2, 49, 50); });
    drawInstance(f, diffuseMaterial1, [] {}, [](GLSink&) { glutSolidTorus(0.1, 1.8, 49, 50); });
}

} // namespace

Peer spherePeer() { return {"gluSphere, 101 slices and stacks", [] { drawFrame(sphereScene); }}; }
Peer conicPeer() { return {"gluCylinder and gluDisk caps", [] { drawFrame(conicScene); }}; }
Peer torusPeer() { return {"glutSolidTorus, as many rings, sides to match", [] { drawFrame(torusScene); }}; }
