// luneview: a lune from pole to pole, a curved patch, seven nested bands and a
// sphere of narrow lunes in two alternating colours, lit on both sides.
#include "primitives.h"
#include "viewer_shell.h"

CVector3 p = {0.0f, 0.0f, 0.0f};

static void luneScene()
{
    GLfloat diffuseMaterial2[4] = {0.6f, 0.7f, 0.0f, 1.0f};
    GLfloat diffuseMaterial3[4] = {0.2f, 0.8f, 0.2f, 1.0f};
    GLfloat diffuseMaterial4[4] = {0.2f, 0.0f, 0.9f, 1.0f};
    GLfloat diffuseMaterial[2][4] = {{0.2f, 0.0f, 0.9f, 1.0f}, {0.6f, 0.7f, 0.0f, 1.0f}};

    drawInstance(
        diffuseMaterial4,
        [] {
            glTranslatef(-1.0f, 1.0f, 1.0f);
            glRotatef(100.0f, 0, 1, 0);
        },
        [] { sphereWedge(p, 1.0, 50, 0, 2.0, 4.0, -1.570796325, 1.570796325); });

    drawInstance(
        diffuseMaterial3,
        [] {
            glTranslatef(1.2f, 1.2f, 1.0f);
            glRotatef(-20.0f, 0, 1, 0);
        },
        [] { sphereWedge(p, 0.8, 50, 0, 0.0, 2.0, -0.7853981625, 0.7853981625); });

    // Seven concentric bands; the last radius comes out near 6e-9, not zero.
    float k = 0.9f;
    for (int j = 0; j < 7; j++) {
        drawInstance(
            diffuseMaterial2,
            [] {
                glTranslatef(1.0f, -1.0f, 1.0f);
                glRotatef(-40.0f, 1, 0, 0);
            },
            [k] { sphereWedge(p, k, 50, 0, 0.0, 6.2831853, -0.1570796325, 0.1570796325); });
        k = static_cast<float>(k - 0.15);
    }

    // The striped sphere: each lune's colour is set on the front faces only, after
    // the lune before it.
    int j = 0;
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuseMaterial[0]);
    for (float i = 0.0f; double(i) <= 6.2831853; i = static_cast<float>(i + 0.12)) {
        glPushMatrix();
        glTranslatef(-1.2f, -1.2f, 1.0f);
        dragRotations();
        sphereWedge(p, 1.0, 15, 0, i, i + 0.12, -1.570796325, 1.570796325);
        j = (j + 1) % 2;
        glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuseMaterial[j]);
        glPopMatrix();
    }
}

extern const ViewerSettings viewerSettings = {
    "Sphere Wedges",
    0, 0,
    {0.0f, 1.0f, 2.0f, 1.0f},
    {50.0f, 0.0f, 0.0f, 0.0f},
    true,
    GL_FRONT_AND_BACK,
    false,
    luneScene,
};
