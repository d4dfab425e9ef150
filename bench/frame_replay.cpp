/*
 * Replays a recorded frame in one pass over its opcodes, with one cursor into the enums and one
 * into the floats; neither is held against its array's end, so the counts must agree with
 * frameOpShape, as readFrame makes sure.
 */
#include "frame_replay.h"

#include <GL/glut.h>

// Each case steps past its own arguments, as frameOpShape counts them.
void replayFrame(const FrameCalls& frame)
{
    const GLenum* e = frame.enums.data();
    const float* f = frame.floats.data();
    for (FrameOp op : frame.ops) {
        switch (op) {
        case FrameOp::Begin: glBegin(e[0]); e += 1; break;
        case FrameOp::End: glEnd(); break;
        case FrameOp::Normal: glNormal3f(f[0], f[1], f[2]); f += 3; break;
        case FrameOp::Vertex: glVertex3f(f[0], f[1], f[2]); f += 3; break;
        case FrameOp::TexCoord: glTexCoord2f(f[0], f[1]); f += 2; break;
        case FrameOp::Color: glColor3f(f[0], f[1], f[2]); f += 3; break;
        case FrameOp::Clear: glClear(e[0]); e += 1; break;
        case FrameOp::LoadIdentity: glLoadIdentity(); break;
        case FrameOp::PushMatrix: glPushMatrix(); break;
        case FrameOp::PopMatrix: glPopMatrix(); break;
        case FrameOp::Translate: glTranslatef(f[0], f[1], f[2]); f += 3; break;
        case FrameOp::Rotate: glRotatef(f[0], f[1], f[2], f[3]); f += 4; break;
        // GL gets a pointer straight into the array. The cursor moves by four floats even where GL
        // reads fewer, as for the single value of a shininess.
        case FrameOp::Light: glLightfv(e[0], e[1], f); e += 2; f += 4; break;
        case FrameOp::Material: glMaterialfv(e[0], e[1], f); e += 2; f += 4; break;
        case FrameOp::Swap: glutSwapBuffers(); break;
        }
    }
}
