/*
 * Runs one GLUT window for whichever settings are current. runViewer stores the settings, makes
 * the window, sets the fixed light state and hands control to GLUT's loop; after that the work
 * happens in callbacks. A left-button drag changes the two angles and asks for a redraw, and
 * drawFrame then sets light and material and calls the settings' scene function, which can read
 * the angles through shellView. The settings pointer starts null, so it has to be set before init
 * or a drawing callback runs.
 */
#include "viewer_shell.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <cstdlib>

using namespace prim;

GLfloat lightDiffuseColor[4] = {shellWhite[0], shellWhite[1], shellWhite[2], shellWhite[3]};
GLfloat lightSpecularColor[4] = {shellWhite[0], shellWhite[1], shellWhite[2], shellWhite[3]};
float angle = 0.0f;
float angle2 = 0.0f;
int moving = 0;
int startx = 0;
int starty = 0;

namespace {

// Only the address is kept, so the settings object has to outlive the GLUT loop.
const ViewerSettings* current = nullptr;

} // namespace

void useViewerSettings(const ViewerSettings& settings) { current = &settings; }

const ViewerSettings& viewerSettings() { return *current; }

int runViewer(int argc, char** argv, const ViewerSettings& settings)
{
    useViewerSettings(settings);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(shellCamera.width, shellCamera.height);
    glutInitWindowPosition(settings.windowX, settings.windowY);
    glutCreateWindow(settings.title);
    // Has to follow glutCreateWindow, which makes the GL context these calls act on.
    init();
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutMotionFunc(motion);
    glutMouseFunc(mouse);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}

void init()
{
    glClearColor(0.0, 0.0, 0.0, 1.0);
    glShadeModel(GL_SMOOTH);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuseColor);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecularColor);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    if (viewerSettings().twoSidedLighting) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glEnable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
}

void reshape(int w, int h)
{
    // A minimised window reports height 0; draw it as one row.
    if (h == 0)
        h = 1;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(shellCamera.fovY, double(w) / double(h), shellCamera.zNear, shellCamera.zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Without resetModelView this matrix stays from frame to frame, so a scene must leave the
    // model-view as it found it.
    gluLookAt(0.0, 0.0, shellCamera.eyeZ, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

void drawFrame(void (*drawScene)(GLFrame&))
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (viewerSettings().resetModelView)
        glLoadIdentity();
    // GL transforms the position by the model-view of this moment, so this comes after the reset
    // and before the scene moves anything.
    glLightfv(GL_LIGHT0, GL_POSITION, viewerSettings().lightPosition);
    glMaterialfv(viewerSettings().materialFace, GL_SPECULAR, lightSpecularColor);
    glMaterialfv(viewerSettings().materialFace, GL_SHININESS, viewerSettings().lightShininess);
    GLFrame frame;
    drawScene(frame);
    glutSwapBuffers();
}

void display() { drawFrame(viewerSettings().drawScene); }

SceneView shellView() { return {angle, angle2, viewerSettings().materialFace}; }

void keyboard(unsigned char key, int, int)
{
    if (key == 'q')
        exit(0);
}

void mouse(int button, int state, int x, int y)
{
    if (button != GLUT_LEFT_BUTTON)
        return;
    if (state == GLUT_DOWN) {
        moving = 1;
        startx = x;
        starty = y;
    } else if (state == GLUT_UP) {
        moving = 0;
    }
}

void motion(int x, int y)
{
    if (!moving)
        return;
    // One degree per pixel: a move from startx 100 to x 130 adds 30.
    angle = angle + float(x - startx);
    angle2 = angle2 + float(y - starty);
    // The next event measures from here; otherwise the same pixels would be added again.
    startx = x;
    starty = y;
    glutPostRedisplay();
}
