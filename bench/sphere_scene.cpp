#include "sphere_scene.h"

#include <GL/glu.h>
#include <GL/glut.h>

namespace {

const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat lightPosition[4] = {0.0f, 1.0f, 2.0f, 1.0f};
const GLfloat shininess[4] = {50.0f, 0.0f, 0.0f, 0.0f};

struct Placed {
    GLfloat colour[4];
    GLfloat at[3];
    double radius;
};

const Placed spheres[] = {
    {{0.2f, 0.0f, 0.9f, 1.0f}, {-1.7f, 1.7f, 1.0f}, 0.9},
    {{0.2f, 0.8f, 0.2f, 1.0f}, {1.2f, 1.2f, 1.0f}, 1.0},
    {{0.6f, 0.7f, 0.0f, 1.0f}, {1.7f, -1.7f, 1.0f}, 0.6},
    {{0.6f, 0.0f, 0.5f, 1.0f}, {-1.2f, -1.2f, 1.0f}, 1.1},
};

} // namespace

void sphereSceneInit()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

void sphereSceneReshape()
{
    glViewport(0, 0, sphereSceneSize, sphereSceneSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1.0, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 6.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

void sphereSceneFrame(SphereDraw draw, int n)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialfv(GL_FRONT, GL_SHININESS, shininess);
    for (const Placed& s : spheres) {
        glPushMatrix();
        glTranslatef(s.at[0], s.at[1], s.at[2]);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, s.colour);
        draw(s.radius, n);
        glPopMatrix();
    }
    glutSwapBuffers();
}

// sphere(c, r, n) sends n + 1 strips of n + 1 vertex pairs.
long long sphereSceneVertices(int n)
{
    const long long side = n + 1;
    return 4 * 2 * side * side;
}
