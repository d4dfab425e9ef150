#pragma once
// What the superquadric program shows, apart from its driver and any window:
// the shape it starts with, where it places it, the shape's geometry, and its
// start-up picture as data. The driver draws the same placement and geometry
// through GL.
#include "image2d.h"
#include "scene.h"
#include "superquadric.h"

#include <memory>

// The shape init starts with: a textured unit sphere of 8 x 8 segments, and the
// toroid's inner radius 2.
prim::SuperQuadric startupShape();

// Three units in front of the eye, spun `spin` degrees about x, y and z.
template <class Frame>
void placeShape(Frame& f, float spin)
{
    f.translate(0.0f, 0.0f, -3.0f);
    f.rotate(spin, 1.0f, 0.0f, 0.0f);
    f.rotate(spin, 0.0f, 1.0f, 0.0f);
    f.rotate(spin, 0.0f, 0.0f, 1.0f);
}

// The shape, textured: the ellipsoid (whichShape 0) or the toroid.
template <class Frame>
void shapeGeometry(Frame& f, const prim::SuperQuadric& sq, int whichShape)
{
    if (whichShape == 0)
        prim::sqSolidEllipsoid(f.sink(), sq, 1);
    else
        prim::sqSolidToroid(f.sink(), sq, 1);
}

// The texture the program makes at start-up: 256 x 256 pixels, row by row, each
// pixel's red, green and blue drawn from three calls of `next` (the program
// passes rand) as next() % 10, % 205 and % 105, then smoothed twice.
template <class Random>
void paintStartupTexture(Image2D& image, Random next)
{
    image.Create(256, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            const int r = next() % 10;
            const int g = next() % 205;
            const int b = next() % 105;
            image.SetPixel(x, y, r, g, b);
        }
    image.Smooth();
    image.Smooth();
}

// That texture as the program's first calls of rand() make it (from a generator
// of its own, seeded as rand() is before any srand), with the filters the program
// sets and GL's default wraps, which it leaves. Made once and shared.
std::shared_ptr<const prim::SceneTexture> startupTexture();

// The program's window and camera: gluPerspective(fovY, width / height, zNear,
// zFar) with the eye at the origin (the model-view is reset every frame); its
// light GL_LIGHT0, set once under the identity: from the direction (-1, 1, 2)
// with the ambient and diffuse colours below (its specular is GL_LIGHT0's
// white; the material's specular is GL's default black, so it adds nothing).
struct StartupView {
    int width;
    int height;
    double fovY;
    float zNear;
    double zFar;
    float lightPosition[4];
    float lightAmbient[4];
    float lightDiffuse[4];
};
inline constexpr StartupView startupView = {640,
                                            480,
                                            45.0,
                                            0.1f,
                                            100.0,
                                            {-1.0f, 1.0f, 2.0f, 0.0f},
                                            {0.2f, 0.2f, 0.2f, 1.0f},
                                            {1.0f, 1.0f, 1.0f, 1.0f}};

// The start-up picture: the ellipsoid at spin 0, as one object, with its
// texture, and the program's camera and light.
prim::Scene superquadricScene();
