// globeview: four spheres, one in each quadrant of the view.
#include "primitives.h"
#include "viewer_shell.h"

CVector3 p = {0.0f, 0.0f, 0.0f};

static void globeScene()
{
    GLfloat diffuseMaterial1[4] = {0.6f, 0.0f, 0.5f, 1.0f};
    GLfloat diffuseMaterial2[4] = {0.6f, 0.7f, 0.0f, 1.0f};
    GLfloat diffuseMaterial3[4] = {0.2f, 0.8f, 0.2f, 1.0f};
    GLfloat diffuseMaterial4[4] = {0.2f, 0.0f, 0.9f, 1.0f};

    drawInstance(diffuseMaterial4, [] { glTranslatef(-1.7f, 1.7f, 1.0f); }, [] { sphere(p, 0.9, 100); });
    drawInstance(diffuseMaterial3, [] { glTranslatef(1.2f, 1.2f, 1.0f); }, [] { sphere(p, 1.0, 100); });
    drawInstance(diffuseMaterial2, [] { glTranslatef(1.7f, -1.7f, 1.0f); }, [] { sphere(p, 0.6, 100); });
    drawInstance(diffuseMaterial1, [] { glTranslatef(-1.2f, -1.2f, 1.0f); }, [] { sphere(p, 1.1, 100); });
}

extern const ViewerSettings viewerSettings = {
    "Sphere",
    0, 0,
    {0.0f, 1.0f, 2.0f, 1.0f},
    {50.0f, 0.0f, 0.0f, 0.0f},
    false,
    GL_FRONT,
    false,
    globeScene,
};
