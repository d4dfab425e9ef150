#include "peer_frames.h"

#include "conicview_scene.h"
#include "globeview_scene.h"
#include "ringview_scene.h"
#include "viewer_settings.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <cmath>

using namespace prim;

// The viewers' own scene code places and colours every instance; only the
// primitive drawn at each place is GLU's or GLUT's, at a density chosen from the
// viewer's own so that it sends as nearly as it can as many vertices.

namespace {

GLUquadric* quadric()
{
    static GLUquadric* q = gluNewQuadric();  // filled, smooth normals, outside
    return q;
}

// sphere(c, r, n) sends n + 1 strips of n + 1 vertex pairs; gluSphere with
// n + 1 slices and stacks sends two fans of n + 3 and n - 1 strips of n + 2
// pairs: at density 100, both 20402.
void sphereScene(GLFrame& f)
{
    const int slices = globeDensity + 1;
    globeSpheresDrawn(f, shellView(), [&](GLSink&, double radius) { gluSphere(quadric(), radius, slices, slices); });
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
// cap (the cone): 4(m + 1) against 3s + 4 for s slices and one stack, nearest
// at s = 4m / 3 (133 for m = 100).
void conicScene(GLFrame& f)
{
    conicFrustumsDrawn(f, shellView(), [](GLSink&, const ConicFrustum& c) {
        const bool bothCaps = c.radiusTop != 0.0 && c.radiusBottom != 0.0;
        const int slices = bothCaps ? c.segments : int(std::lround(4.0 * c.segments / 3.0));
        gluFrustum(c.top.y, c.radiusTop, c.radiusBottom, slices, bothCaps ? 2 : 1);
    });
}

// torus(w, n) sends 2wn + 2 vertices; glutSolidTorus with r rings and s sides
// sends s strips of 2(r + 1). With r = w, s is the nearest to (wn + 1) / (w + 1).
// GLUT's torus lies in the xy plane already, where ringview turns its own, so
// it is only moved.
struct GlutTorus {
    template <class Frame>
    void place(Frame&) const
    {
    }
    void draw(GLSink&, const RingTorus& t) const
    {
        const int sides = int(std::lround((double(t.wraps) * t.numPerWrap + 1) / (t.wraps + 1)));
        glutSolidTorus(t.minorRadius, t.majorRadius, sides, t.wraps);
    }
};

void torusScene(GLFrame& f) { ringToriDrawn(f, shellView(), GlutTorus{}); }

} // namespace

Peer spherePeer() { return {"gluSphere, 101 slices and stacks", [] { drawFrame(sphereScene); }}; }
Peer conicPeer() { return {"gluCylinder and gluDisk caps", [] { drawFrame(conicScene); }}; }
Peer torusPeer() { return {"glutSolidTorus, as many rings, sides to match", [] { drawFrame(torusScene); }}; }
