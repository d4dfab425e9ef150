// conicview: a rod, a cone, a frustum and a cylinder side by side.
#include "primitives.h"
#include "viewer_shell.h"

CVector3 top = {0.0f, 0.5f, 0.0f};
CVector3 bottom = {0.0f, -0.5f, 0.0f};
CVector3 top2 = {0.0f, 0.4f, 0.0f};
CVector3 bottom2 = {0.0f, -0.4f, 0.0f};
CVector3 top3 = {0.0f, 0.6f, 0.0f};
CVector3 bottom3 = {0.0f, -0.6f, 0.0f};
CVector3 top4 = {0.0f, 0.58f, 0.0f};
CVector3 bottom4 = {0.0f, -0.58f, 0.0f};

static void conicScene()
{
    GLfloat diffuseMaterial1[4] = {0.6f, 0.0f, 0.5f, 1.0f};
    GLfloat diffuseMaterial2[4] = {0.6f, 0.7f, 0.0f, 1.0f};
    GLfloat diffuseMaterial3[4] = {0.2f, 0.8f, 0.2f, 1.0f};
    GLfloat diffuseMaterial4[4] = {0.2f, 0.0f, 0.9f, 1.0f};

    drawInstance(diffuseMaterial4, [] { glTranslatef(-0.4f, 0.0f, -2.4f); },
                 [] { conic(top4, bottom4, 0.02, 0.02, 50, 1, 1); });
    drawInstance(diffuseMaterial3, [] { glTranslatef(-0.7f, 0.0f, -2.4f); },
                 [] { conic(top3, bottom3, 0.0, 0.2, 100, 1, 1); });
    drawInstance(diffuseMaterial2, [] { glTranslatef(0.7f, 0.0f, -2.4f); },
                 [] { conic(top2, bottom2, 0.3, 0.05, 150, 1, 1); });
    drawInstance(diffuseMaterial1, [] { glTranslatef(0.05f, 0.0f, -2.4f); },
                 [] { conic(top, bottom, 0.3, 0.3, 200, 1, 1); });
}

extern const ViewerSettings viewerSettings = {
    "Cylinder",
    50, 50,
    {0.0f, 0.0f, 2.0f, 1.0f},
    {100.0f, 0.0f, 0.0f, 0.0f},
    false,
    GL_FRONT,
    true,
    conicScene,
};
