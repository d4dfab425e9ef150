/*
 * Defines the GL, GLU and GLUT functions so that each call is turned into a Call and appended to
 * one shared stream, with nothing drawn. A test resets the state, runs the code under test, then
 * reads the stream whole, by name, or as batches of vertices. A few functions also keep state or
 * give results: callbacks and menus, texture names, the unpack settings, the modifiers and the
 * pixels read back. All of this state is global to the process and has no lock, so calls and
 * checks belong on one thread, with reset() between tests.
 */
#include "glrecorder.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace glrec {
namespace {

// Grows with each recorded call and is emptied only by reset().
std::vector<Call> stream;
Callbacks registered;
// The unpack values start at GL's own defaults: rows aligned to 4 bytes, and a row length of 0,
// which means the image width.
GLint unpackAlignment = 4;
GLint unpackRowLength = 0;
GLuint nextTexture = 1;
int modifiers = 0;

void record(Call c) { stream.push_back(std::move(c)); }

// Packs ready-made Arg values into a Call without arrays. The caller picks I, F, D or S for each
// argument, and that choice becomes part of what is compared later.
template <class... A>
void record(const char* name, A... args)
{
    record(Call{name, {args...}, {}, {}});
}

// How many floats GL reads behind the pointer for this parameter. A single value such as
// GL_SHININESS takes the default of 1. A count too high would read past the caller's array, so a
// new vector parameter needs its case here.
int lightValueCount(GLenum pname)
{
    switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
    case GL_AMBIENT_AND_DIFFUSE:
    case GL_EMISSION:
        return 4;
    case GL_SPOT_DIRECTION:
    case GL_COLOR_INDEXES:
        return 3;
    default:
        return 1;
    }
}

// Copies the floats at the time of the call, so the caller may change or free its array afterwards
// without altering the record.
void recordVector(const char* name, GLenum target, GLenum pname, const GLfloat* params)
{
    Call c{name, {I(target), I(pname)}, {}, {}};
    c.values.assign(params, params + lightValueCount(pname));
    record(std::move(c));
}

// Size of one pixel in client memory. GL_UNSIGNED_BYTE takes one byte for each component and any
// other type is counted as four, as for GL_FLOAT: GL_RGB gives 3 or 12. Formats not listed count
// as one component.
int bytesPerPixel(GLenum format, GLenum type)
{
    int components = 1;
    switch (format) {
    case GL_RGB: components = 3; break;
    case GL_RGBA: components = 4; break;
    case GL_LUMINANCE_ALPHA: components = 2; break;
    default: components = 1; break;
    }
    return type == GL_UNSIGNED_BYTE ? components : components * 4;
}

} // namespace

// The kind is stored with the value, so I(1), F(1) and D(1) are three different arguments. An
// expected call must use the same kind as the recording function does.
Arg I(long long value) { Arg a; a.kind = Kind::Int; a.i = value; return a; }
Arg F(float value) { Arg a; a.kind = Kind::Float; a.f = value; return a; }
Arg D(double value) { Arg a; a.kind = Kind::Double; a.d = value; return a; }
Arg S(std::string value) { Arg a; a.kind = Kind::Text; a.s = std::move(value); return a; }

bool operator==(const Arg& a, const Arg& b)
{
    // Only the field that the kind selects is compared; the others just hold their defaults.
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Kind::Int: return a.i == b.i;
    case Kind::Float: return std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
    case Kind::Double: return std::memcmp(&a.d, &b.d, sizeof a.d) == 0;
    case Kind::Text: return a.s == b.s;
    }
    return false;
}

bool operator==(const Call& a, const Call& b)
{
    if (a.name != b.name || a.args != b.args || a.bytes != b.bytes ||
        a.values.size() != b.values.size())
        return false;
    // The sizes are equal at this point. Comparing bytes gives the values the same exact rule as
    // float arguments, and the empty case is settled first because data() may then be null.
    return a.values.empty() ||
           std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(float)) == 0;
}

// Prints floats and doubles twice, as a rounded decimal and exactly, so that two values which look
// alike can be told apart in a failed test. F(0.1f) prints as 0.100000001f[3dcccccd], a double
// with its hexadecimal form in the brackets.
std::ostream& operator<<(std::ostream& os, const Arg& a)
{
    char buf[64];
    switch (a.kind) {
    case Kind::Int: os << a.i; break;
    case Kind::Float:
        std::snprintf(buf, sizeof buf, "%.9gf[%08x]", a.f, bits(a.f));
        os << buf;
        break;
    case Kind::Double:
        std::snprintf(buf, sizeof buf, "%.17g[%a]", a.d, a.d);
        os << buf;
        break;
    case Kind::Text: os << '"' << a.s << '"'; break;
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const Call& c)
{
    os << c.name << '(';
    for (size_t k = 0; k < c.args.size(); k++)
        os << (k ? ", " : "") << c.args[k];
    // The array is shown in braces after the arguments, with a comma before it only if there were
    // any. Wrapping each value in F() prints it in the same form as an argument.
    if (!c.values.empty()) {
        os << (c.args.empty() ? "" : ", ") << '{';
        for (size_t k = 0; k < c.values.size(); k++)
            os << (k ? ", " : "") << F(c.values[k]);
        os << '}';
    }
    if (!c.bytes.empty())
        os << ", <" << c.bytes.size() << " bytes>";
    return os << ')';
}

// Builds an expected call for comparing with the stream. The bytes stay empty, so it cannot equal
// a glTexImage2D call that was recorded with pixels.
Call C(std::string name, std::vector<Arg> args, std::vector<float> values)
{
    return Call{std::move(name), std::move(args), std::move(values), {}};
}

// Refers to the live stream: later calls show up in it, and they may move its elements. Copy what
// must survive further recording.
const std::vector<Call>& calls() { return stream; }

// Puts every piece of shared state back to its starting value, so that texture names and menu ids
// begin at 1 again for the next test.
void reset()
{
    stream.clear();
    registered = Callbacks{};
    unpackAlignment = 4;
    unpackRowLength = 0;
    nextTexture = 1;
    modifiers = 0;
}

void setModifiers(int value) { modifiers = value; }

// Returns copies, which stay valid after more calls or a reset(). The result is empty when the
// name was not called.
std::vector<Call> named(const std::string& name)
{
    std::vector<Call> out;
    for (const Call& c : stream)
        if (c.name == name)
            out.push_back(c);
    return out;
}

const Callbacks& callbacks() { return registered; }

// Replays the stream with a current normal and texture coordinate, as GL does, and copies both
// into each vertex. The values carry over from one batch to the next; only the two flags start
// afresh. A vertex outside glBegin and glEnd is dropped, and a glBegin without vertices still
// gives an empty batch. Geometry drawn from arrays does not appear here.
std::vector<Batch> batches(const std::vector<Call>& calls)
{
    std::vector<Batch> out;
    bool open = false;
    Vertex current{};
    for (const Call& c : calls) {
        if (c.name == "glBegin") {
            out.push_back(Batch{static_cast<GLenum>(c.args[0].i), {}});
            open = true;
            // Without this a normal set in the previous batch would count as given in this one.
            current.hasNormal = current.hasTex = false;
        } else if (c.name == "glEnd") {
            open = false;
        } else if (c.name == "glNormal3f") {
            for (int k = 0; k < 3; k++)
                current.normal[k] = c.args[k].f;
            // A normal set outside a batch still becomes the current value, but the flag stays
            // false. So glNormal3f, glBegin, glVertex3f gives a vertex that has the normal's
            // values and hasNormal false.
            current.hasNormal = open;
        } else if (c.name == "glTexCoord2f") {
            current.tex[0] = c.args[0].f;
            current.tex[1] = c.args[1].f;
            current.hasTex = open;
        } else if (c.name == "glVertex3f" && open) {
            for (int k = 0; k < 3; k++)
                current.pos[k] = c.args[k].f;
            // The vertex is a copy of the state so far, so a normal that follows it affects only
            // later vertices.
            out.back().vertices.push_back(current);
        }
    }
    return out;
}

} // namespace glrec

using namespace glrec;

extern "C" {

// GL
void glBegin(GLenum mode) { record("glBegin", I(mode)); }
void glEnd(void) { record("glEnd"); }
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { record("glNormal3f", F(x), F(y), F(z)); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { record("glVertex3f", F(x), F(y), F(z)); }
void glTexCoord2f(GLfloat s, GLfloat t) { record("glTexCoord2f", F(s), F(t)); }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { record("glColor3f", F(r), F(g), F(b)); }
void glClear(GLbitfield mask) { record("glClear", I(mask)); }
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    record("glClearColor", F(r), F(g), F(b), F(a));
}
void glClearDepth(GLclampd depth) { record("glClearDepth", D(depth)); }
void glShadeModel(GLenum mode) { record("glShadeModel", I(mode)); }
void glEnable(GLenum cap) { record("glEnable", I(cap)); }
void glDisable(GLenum cap) { record("glDisable", I(cap)); }
void glDepthFunc(GLenum func) { record("glDepthFunc", I(func)); }
void glHint(GLenum target, GLenum mode) { record("glHint", I(target), I(mode)); }
void glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    recordVector("glLightfv", light, pname, params);
}
void glLightModeli(GLenum pname, GLint param) { record("glLightModeli", I(pname), I(param)); }
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    recordVector("glMaterialfv", face, pname, params);
}
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) { record("glViewport", I(x), I(y), I(w), I(h)); }
void glMatrixMode(GLenum mode) { record("glMatrixMode", I(mode)); }
void glLoadIdentity(void) { record("glLoadIdentity"); }
// No matrices are kept: pushes, pops and transforms are just entries in the stream, and a test has
// to follow their order itself.
void glPushMatrix(void) { record("glPushMatrix"); }
void glPopMatrix(void) { record("glPopMatrix"); }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { record("glTranslatef", F(x), F(y), F(z)); }
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    record("glRotatef", F(angle), F(x), F(y), F(z));
}
void glScalef(GLfloat x, GLfloat y, GLfloat z) { record("glScalef", F(x), F(y), F(z)); }
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar)
{
    record("glOrtho", D(left), D(right), D(bottom), D(top), D(zNear), D(zFar));
}
void glRasterPos2i(GLint x, GLint y) { record("glRasterPos2i", I(x), I(y)); }
void glFrontFace(GLenum mode) { record("glFrontFace", I(mode)); }
void glPolygonMode(GLenum face, GLenum mode) { record("glPolygonMode", I(face), I(mode)); }
void glPointSize(GLfloat size) { record("glPointSize", F(size)); }
void glTexEnvi(GLenum target, GLenum pname, GLint param) { record("glTexEnvi", I(target), I(pname), I(param)); }
// Array pointers are recorded as addresses, for comparing with the arrays a test expects.
void glEnableClientState(GLenum array) { record("glEnableClientState", I(array)); }
void glDisableClientState(GLenum array) { record("glDisableClientState", I(array)); }
// Only the address goes into the record. The array contents are not copied, so a later change to
// them leaves no trace in the stream.
void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    record("glVertexPointer", I(size), I(type), I(stride), I(reinterpret_cast<long long>(pointer)));
}
void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer)
{
    record("glNormalPointer", I(type), I(stride), I(reinterpret_cast<long long>(pointer)));
}
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
{
    record("glTexCoordPointer", I(size), I(type), I(stride), I(reinterpret_cast<long long>(pointer)));
}
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    record("glDrawElements", I(mode), I(count), I(type), I(reinterpret_cast<long long>(indices)));
}
void glDrawArrays(GLenum mode, GLint first, GLsizei count) { record("glDrawArrays", I(mode), I(first), I(count)); }
void glReadBuffer(GLenum mode) { record("glReadBuffer", I(mode)); }
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels)
{
    record("glReadPixels", I(x), I(y), I(width), I(height), I(format), I(type));
    // The call is already recorded here, so a null buffer or an empty size still shows in the
    // stream and merely writes nothing.
    if (!pixels || width <= 0 || height <= 0)
        return;
    // Rows are written back to back without padding, so the buffer needs width x height x bytes
    // per pixel. Two GL_RGB pixels of unsigned bytes make a row of 6 bytes.
    const long row = long(width) * bytesPerPixel(format, type);
    unsigned char* out = static_cast<unsigned char*>(pixels);
    // Row 0 is filled with 0, row 1 with 1, and row 256 starts again at 0.
    for (long r = 0; r < height; r++)
        std::memset(out + r * row, int(r & 255), std::size_t(row));
}
void glNewList(GLuint list, GLenum mode) { record("glNewList", I(list), I(mode)); }
void glEndList(void) { record("glEndList"); }
// The calls between glNewList and glEndList were recorded once as they came. Calling the list adds
// this one entry and does not repeat them.
void glCallList(GLuint list) { record("glCallList", I(list)); }
// Hands out 1, 2, 3 and so on, never reusing a name before reset(), so a test can foresee them.
// Only the count is recorded here; the names themselves show up in calls such as glBindTexture.
void glGenTextures(GLsizei n, GLuint* textures)
{
    for (GLsizei k = 0; k < n; k++)
        textures[k] = nextTexture++;
    record("glGenTextures", I(n));
}
void glBindTexture(GLenum target, GLuint texture) { record("glBindTexture", I(target), I(texture)); }
void glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    record("glTexParameteri", I(target), I(pname), I(param));
}
// Keeps the two settings that glTexImage2D needs to find its rows; any other parameter is just
// recorded. The alignment is divided by there, so it must not be 0.
void glPixelStorei(GLenum pname, GLint param)
{
    if (pname == GL_UNPACK_ALIGNMENT)
        unpackAlignment = param;
    if (pname == GL_UNPACK_ROW_LENGTH)
        unpackRowLength = param;
    record("glPixelStorei", I(pname), I(param));
}
void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const GLvoid* pixels)
{
    Call c{"glTexImage2D",
           {I(target), I(level), I(internalFormat), I(width), I(height), I(border), I(format), I(type)},
           {},
           {}};
    // Read the image the way GL unpacks it: rows start on the unpack alignment.
    if (pixels && width > 0 && height > 0) {
        const long pixelBytes = bytesPerPixel(format, type);
        const long rowPixels = unpackRowLength > 0 ? unpackRowLength : width;
        const long rowBytes = rowPixels * pixelBytes;
        // Rounds the row up to the next multiple of the alignment. A GL_RGB image 3 pixels wide
        // with unsigned bytes has rows of 9 bytes, and at alignment 4 they start 12 bytes apart.
        const long stride = (rowBytes + unpackAlignment - 1) / unpackAlignment * unpackAlignment;
        const unsigned char* src = static_cast<const unsigned char*>(pixels);
        for (long y = 0; y < height; y++)
            c.bytes.insert(c.bytes.end(), src + y * stride, src + y * stride + width * pixelBytes);
    }
    record(std::move(c));
}

// GLU
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    record("gluPerspective", D(fovy), D(aspect), D(zNear), D(zFar));
}
void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ)
{
    record("gluLookAt", D(eyeX), D(eyeY), D(eyeZ), D(centerX), D(centerY), D(centerZ), D(upX),
           D(upY), D(upZ));
}

// GLUT
void glutInit(int* argcp, char** argv)
{
    // The first argument is the count and the texts follow it. Neither argc nor argv is changed,
    // while a real GLUT takes its own options out of them.
    Call c{"glutInit", {I(*argcp)}, {}, {}};
    for (int k = 0; k < *argcp; k++)
        c.args.push_back(S(argv[k]));
    record(std::move(c));
}
void glutInitDisplayMode(unsigned int mode) { record("glutInitDisplayMode", I(mode)); }
void glutInitWindowSize(int w, int h) { record("glutInitWindowSize", I(w), I(h)); }
void glutInitWindowPosition(int x, int y) { record("glutInitWindowPosition", I(x), I(y)); }
int glutCreateWindow(const char* title)
{
    record("glutCreateWindow", S(title));
    return 1;
}
void glutDisplayFunc(void (*f)(void))
{
    // Replaces the earlier callback, so a test sees the latest one. The function pointer itself is
    // not in the record, only the fact of the call.
    registered.display = f;
    record("glutDisplayFunc");
}
void glutReshapeFunc(void (*f)(int, int))
{
    registered.reshape = f;
    record("glutReshapeFunc");
}
void glutKeyboardFunc(void (*f)(unsigned char, int, int))
{
    registered.keyboard = f;
    record("glutKeyboardFunc");
}
void glutMouseFunc(void (*f)(int, int, int, int))
{
    registered.mouse = f;
    record("glutMouseFunc");
}
void glutMotionFunc(void (*f)(int, int))
{
    registered.motion = f;
    record("glutMotionFunc");
}
void glutIdleFunc(void (*f)(void))
{
    registered.idle = f;
    record("glutIdleFunc");
}
void glutSpecialFunc(void (*f)(int, int, int))
{
    registered.special = f;
    record("glutSpecialFunc");
}
// The query is an entry in the stream as well, so an expected list of calls has to include it.
int glutGetModifiers(void)
{
    record("glutGetModifiers");
    return modifiers;
}
int glutCreateMenu(void (*f)(int))
{
    registered.menus.push_back(f);
    // The size after the push is the new menu's id, so the first menu is 1 and its callback sits
    // at menus[0].
    record("glutCreateMenu", I(static_cast<long long>(registered.menus.size())));
    return static_cast<int>(registered.menus.size());
}
void glutAddMenuEntry(const char* label, int value) { record("glutAddMenuEntry", S(label), I(value)); }
void glutAddSubMenu(const char* label, int menu) { record("glutAddSubMenu", S(label), I(menu)); }
void glutAttachMenu(int button) { record("glutAttachMenu", I(button)); }
// The font is recorded by name, as the GLUT header's pointer differs between builds.
void* glutBitmap9By15 = nullptr;
void glutBitmapCharacter(void* font, int character)
{
    record("glutBitmapCharacter", S(font == GLUT_BITMAP_9_BY_15 ? "9_BY_15" : "other"), I(character));
}
// Returns at once, where a real GLUT stays in its event loop, so the code after the call does run.
// Nothing here calls a callback, not even after glutPostRedisplay; a test takes it from
// callbacks() and calls it directly.
void glutMainLoop(void) { record("glutMainLoop"); }
void glutPostRedisplay(void) { record("glutPostRedisplay"); }
void glutSwapBuffers(void) { record("glutSwapBuffers"); }

} // extern "C"
