// ringview: two nested tori at the centre and two at opposite corners, rings
// facing the camera.
#include "primitives.h"
#include "viewer_shell.h"

// Turns the ring axis from +y to +z, towards the camera.
static void faceCamera()
{
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
}

static void ringScene()
{
    GLfloat diffuseMaterial1[4] = {0.6f, 0.0f, 0.5f, 1.0f};
    GLfloat diffuseMaterial2[4] = {0.6f, 0.7f, 0.0f, 1.0f};
    GLfloat diffuseMaterial3[4] = {0.2f, 0.8f, 0.2f, 1.0f};
    GLfloat diffuseMaterial4[4] = {0.2f, 0.0f, 0.9f, 1.0f};

    drawInstance(diffuseMaterial4, [] { glTranslatef(-1.7f, 1.7f, 1.0f); faceCamera(); },
                 [] { torus(3, 50, 0.2f, 0.5f); });
    drawInstance(diffuseMaterial3, faceCamera, [] { torus(4, 50, 0.3f, 0.7f); });
    drawInstance(diffuseMaterial2, [] { glTranslatef(1.7f, -1.7f, 1.0f); faceCamera(); },
                 [] { torus(50, 50, 0.55f, 0.2f); });
    drawInstance(diffuseMaterial1, faceCamera, [] { torus(50, 50, 0.1f, 1.8f); });
}

extern const ViewerSettings viewerSettings = {
    "Tori Tori Tori - Bad Joke",
    0, 0,
    {0.0f, 1.0f, 2.0f, 1.0f},
    {100.0f, 0.0f, 0.0f, 0.0f},
    false,
    GL_FRONT,
    false,
    ringScene,
};
