/*
 * Plays a flat recording back as live GL, GLU and GLUT calls. One pass over the opcodes moves four
 * cursors, for enums, floats, doubles and bytes, and each opcode takes its arguments from where
 * the one before it stopped. Texture pixels are stored without row padding, so they are laid out
 * again to the unpack alignment in force before they are handed to GL. A GL context must be
 * current when it runs.
 */
#include "frame_replay.h"

#include <GL/glu.h>
#include <GL/glut.h>

namespace {

// The rows of a tight-packed image laid out on GL's unpack alignment.
std::vector<unsigned char> alignedRows(const unsigned char* tight, size_t bytes, GLsizei height, int alignment)
{
    // With an alignment of 1 the tight layout is already what GL reads; a height below 1 would
    // also break the division that follows.
    if (height < 1 || alignment <= 1)
        return std::vector<unsigned char>(tight, tight + bytes);
    const size_t row = bytes / size_t(height);
    // Rounds the row up to a multiple of the alignment: 3 RGB pixels are 9 bytes, and at alignment
    // 4 the stride is (9 + 3) / 4 * 4 = 12, leaving 3 zero bytes after each row.
    const size_t stride = (row + alignment - 1) / alignment * alignment;
    std::vector<unsigned char> out(stride * size_t(height), 0);
    for (GLsizei y = 0; y < height; y++)
        std::copy(tight + y * row, tight + (y + 1) * row, out.begin() + y * stride);
    return out;
}

} // namespace

// Each case steps past its own arguments, as frameOpShape counts them.
void replayFrame(const FrameCalls& frame)
{
    // The cursors are not compared with the ends of the arrays. The caller must pass calls whose
    // array lengths match their opcodes, which getCalls checks for a session read from a file.
    const GLenum* e = frame.enums.data();
    const float* f = frame.floats.data();
    const double* d = frame.doubles.data();
    const unsigned char* b = frame.bytes.data();
    // GL's initial unpack alignment, used until a PixelStore in this recording changes it.
    int unpackAlignment = 4;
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
        case FrameOp::Light: glLightfv(e[0], e[1], f); e += 2; f += 4; break;
        case FrameOp::Material: glMaterialfv(e[0], e[1], f); e += 2; f += 4; break;
        case FrameOp::Swap: glutSwapBuffers(); break;
        case FrameOp::ClearColor: glClearColor(f[0], f[1], f[2], f[3]); f += 4; break;
        case FrameOp::ClearDepth: glClearDepth(d[0]); d += 1; break;
        case FrameOp::ShadeModel: glShadeModel(e[0]); e += 1; break;
        case FrameOp::Enable: glEnable(e[0]); e += 1; break;
        case FrameOp::Disable: glDisable(e[0]); e += 1; break;
        case FrameOp::DepthFunc: glDepthFunc(e[0]); e += 1; break;
        case FrameOp::Hint: glHint(e[0], e[1]); e += 2; break;
        case FrameOp::LightModel: glLightModeli(e[0], GLint(e[1])); e += 2; break;
        // Signed arguments were stored as GLenum, so they are cast back: an x of -1 is kept as
        // 0xFFFFFFFF and becomes -1 again.
        case FrameOp::Viewport: glViewport(GLint(e[0]), GLint(e[1]), GLsizei(e[2]), GLsizei(e[3])); e += 4; break;
        case FrameOp::MatrixMode: glMatrixMode(e[0]); e += 1; break;
        case FrameOp::Perspective: gluPerspective(d[0], d[1], d[2], d[3]); d += 4; break;
        case FrameOp::LookAt: gluLookAt(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8]); d += 9; break;
        case FrameOp::GenTextures: {
            // The names come out as in the recording: a fresh context counts from 1 too.
            std::vector<GLuint> names(e[0]);
            // The names GL returns are dropped, since later BindTexture calls carry the recorded
            // ones.
            glGenTextures(GLsizei(e[0]), names.data());
            e += 1;
            break;
        }
        case FrameOp::BindTexture: glBindTexture(e[0], e[1]); e += 2; break;
        case FrameOp::TexParameter: glTexParameteri(e[0], e[1], GLint(e[2])); e += 3; break;
        case FrameOp::PixelStore:
            if (e[0] == GL_UNPACK_ALIGNMENT)
                unpackAlignment = GLint(e[1]);
            glPixelStorei(e[0], GLint(e[1]));
            e += 2;
            break;
        case FrameOp::TexImage: {
            // e[8] is the byte count and e[4] the image height, from which alignedRows works out
            // the row length.
            const std::vector<unsigned char> pixels = alignedRows(b, e[8], GLsizei(e[4]), unpackAlignment);
            // A count of zero stands for a call without pixels, and a null pointer makes GL
            // allocate the texture without filling it.
            glTexImage2D(e[0], GLint(e[1]), GLint(e[2]), GLsizei(e[3]), GLsizei(e[4]), GLint(e[5]), e[6], e[7],
                         e[8] ? pixels.data() : nullptr);
            b += e[8];
            e += 9;
            break;
        }
        }
    }
}
