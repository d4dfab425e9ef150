// bandview: four bands wound helically around tori, rings facing the camera.
#include "primitives.h"
#include "viewer_shell.h"

// Moves the band to its offset, then turns its ring axis from +y to +z.
static void placeBand(float x, float y, float z)
{
    glTranslatef(x, y, z);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
}

static void bandScene()
{
    GLfloat diffuseMaterial1[4] = {0.6f, 0.0f, 0.5f, 1.0f};
    GLfloat diffuseMaterial2[4] = {0.6f, 0.7f, 0.0f, 1.0f};
    GLfloat diffuseMaterial3[4] = {0.2f, 0.8f, 0.2f, 1.0f};
    GLfloat diffuseMaterial4[4] = {0.2f, 0.0f, 0.9f, 1.0f};

    drawInstance(diffuseMaterial4, [] { placeBand(-2.2f, 2.0f, 0.0f); },
                 [] { mobius(5, 50, 0.9f, 0.2f, 0.8f); });
    drawInstance(diffuseMaterial3, [] { placeBand(1.5f, 1.5f, 0.2f); },
                 [] { mobius(4, 50, 1.0f, 0.2f, 1.5f); });
    drawInstance(diffuseMaterial2, [] { placeBand(2.2f, -2.0f, 0.0f); },
                 [] { mobius(3, 50, 0.8f, 0.2f, 0.8f); });
    drawInstance(diffuseMaterial1, [] { placeBand(-1.5f, -1.5f, 0.0f); },
                 [] { mobius(6, 50, 0.0f, 0.3f, 1.5f); });
}

extern const ViewerSettings viewerSettings = {
    "Mobius?",
    0, 0,
    {0.0f, 0.0f, 2.0f, 1.0f},
    {100.0f, 0.0f, 0.0f, 0.0f},
    false,
    GL_FRONT,
    false,
    bandScene,
};
