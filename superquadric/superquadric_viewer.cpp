/*
 * Runs a GLUT window that shows one spinning superquadric and lets keys reshape it. The callbacks
 * share file-level state: Animate measures processor time and advances the angle, keyboard edits
 * the shape and scales its steps by the same measured interval, and display draws whatever the two
 * have left. init fills that state and sets up light and texture, so it has to run once the window
 * exists and before the loop starts.
 */
#include "superquadric_viewer.h"

#include "superquadric_scene.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

#include <cstdint>
#include <cstdlib>

using namespace prim;

float theta = 0.0f;
CGL_Light3D light3d;
int which_shape = 0;
Image2D texture;
SuperQuadric sq;

std::clock_t (*readClock)() = std::clock;

namespace {

int Tick1 = 0;
int Tick2 = 0;
float DTick = 0.0f;  // the last positive clock interval / 10

// The signed value of a 32-bit two's-complement pattern.
int asInt32(std::uint32_t bits) { return bits <= 0x7fffffffu ? int(bits) : -int(~bits) - 1; }

// The clock truncated to 32 bits; it wraps after about 36 minutes of processor time.
int clockTicks() { return asInt32(std::uint32_t(readClock())); }

// Ticks from one reading to the next, right across a wrap-around of the readings.
float tenthsOfInterval(int from, int to)
{
    // The subtraction is unsigned, so a wrap cancels out: from 2147483640 to -2147483646 gives 10
    // ticks, hence 1.0.
    return float(asInt32(std::uint32_t(to) - std::uint32_t(from)) / 10.0);
}

// A clock that stood still or ran backwards gives no new time base.
float positiveOr(float interval, float previous) { return interval > 0.0f ? interval : previous; }

template <class T>
T atMost(T value, T bound)
{
    return value > bound ? bound : value;
}

template <class T>
T atLeast(T value, T bound)
{
    return value < bound ? bound : value;
}

void makeTexture()
{
    paintStartupTexture(texture, [] { return rand(); });
    texture.OpenGLUpload();
    // display neither binds nor enables a texture, so it relies on the state left here.
    texture.GLBind();
    glEnable(GL_TEXTURE_2D);
}

} // namespace

int superquadricMain(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(startupView.width, startupView.height);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("Toroids Ellispsoids");
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutIdleFunc(Animate);
    // The GL calls in init need the current context that glutCreateWindow makes.
    init();
    glutMainLoop();
    return 0;
}

void init()
{
    Tick1 = clockTicks();
    Tick2 = clockTicks();
    // DTick stays 0 until a positive interval is measured, and until then the keys that use step
    // change nothing.
    DTick = positiveOr(tenthsOfInterval(Tick1, Tick2), 0.0f);

    glShadeModel(GL_SMOOTH);
    glClearColor(0.3f, 0.3f, 0.3f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    light3d.Init(GL_LIGHT0);
    const StartupView& v = startupView;
    light3d.SetPosition(v.lightPosition[0], v.lightPosition[1], v.lightPosition[2], v.lightPosition[3]);
    light3d.SetAmbientColor(v.lightAmbient[0], v.lightAmbient[1], v.lightAmbient[2], v.lightAmbient[3]);
    light3d.SetDiffuseColor(v.lightDiffuse[0], v.lightDiffuse[1], v.lightDiffuse[2], v.lightDiffuse[3]);
    light3d.SetValues();
    light3d.TurnOn();
    glEnable(GL_LIGHTING);

    makeTexture();

    sq = startupShape();
}

void reshape(int w, int h)
{
    // A window of zero height would make the aspect ratio below divide by zero.
    if (h == 0)
        h = 1;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(startupView.fovY, double(float(w) / float(h)), double(startupView.zNear), startupView.zFar);
    // display resets the current matrix without choosing one, so the modelview matrix must be left
    // selected.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    GLFrame frame;
    frame.push();
    placeShape(frame, theta);
    glColor3f(1.0f, 0.0f, 0.0f);
    shapeGeometry(frame, sq, which_shape);
    frame.pop();
    glutSwapBuffers();
}

void Animate()
{
    Tick1 = Tick2;
    Tick2 = clockTicks();
    // If the clock has not advanced since the last call, the previous interval is reused and the
    // spin goes on.
    DTick = positiveOr(tenthsOfInterval(Tick1, Tick2), DTick);
    // An interval of 2000 ticks gives a DTick of 200 and so turns the shape by 1 degree.
    theta = theta + float(double(DTick) * 0.005);
    glutPostRedisplay();
}

void keyboard(unsigned char key, int, int)
{
    const float step = float(double(DTick) * 0.5);
    switch (key) {
    case '1':
        // display passes on both the shape number and the u range, so they change together: half a
        // turn for 0, a full turn for 1.
        which_shape = 0;
        sq.uInit = -sqHalfPi;
        sq.uFinal = sqHalfPi;
        break;
    case '2':
        which_shape = 1;
        sq.uInit = -sqPi;
        sq.uFinal = sqPi;
        break;
    case 'A':
        // Both counts stay within 3 to 64; at 64 another press computes 65 and is cut back to 64.
        sq.uSegments = atMost(sq.uSegments + 1, 64);
        sq.vSegments = atMost(sq.vSegments + 1, 64);
        break;
    case 'Z':
        sq.uSegments = atLeast(sq.uSegments - 1, 3);
        sq.vSegments = atLeast(sq.vSegments - 1, 3);
        break;
    case 'M': sq.nsFactor = atMost(sq.nsFactor + step, 10.0f); break;
    case 'N': sq.nsFactor = atLeast(sq.nsFactor - step, 0.0f); break;
    case 'R': sq.ewFactor = atMost(sq.ewFactor + step, 10.0f); break;
    case 'E': sq.ewFactor = atLeast(sq.ewFactor - step, 0.0f); break;
    case 'F': sq.innerRadius = sq.innerRadius + step; break;
    case 'D': sq.innerRadius = sq.innerRadius - step; break;
    case 'P': printSQ(sq); break;
    // exit does not return, so control cannot fall through to default.
    case 'q': exit(0);
    default: break;
    }
    glutPostRedisplay();
}
