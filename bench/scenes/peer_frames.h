#pragma once
// Frames of the primitive viewers' scenes drawn with GLU and GLUT's own
// primitives instead of the viewer's tessellator: the same frame calls, the
// placements and colours of the viewer's own scene code, and tessellation
// densities that send as nearly as they can the vertices the viewer's
// tessellator sends.

struct Peer {
    const char* label;
    void (*frame)();
};

Peer spherePeer();  // gluSphere for globeview
Peer conicPeer();   // gluCylinder with gluDisk caps for conicview
Peer torusPeer();   // glutSolidTorus for ringview
