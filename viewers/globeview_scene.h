#pragma once
// globeview's scene: four spheres, one in each quadrant of the view.
#include "primitives.h"
#include "viewer_colours.h"
#include "viewer_scene.h"

// One sphere of the scene: its colour, where its centre is moved, its radius.
struct GlobeSphere {
    const GLfloat* colour;
    GLfloat at[3];
    double radius;
};

inline constexpr GlobeSphere globeSpheres[] = {
    {diffuseMaterial4, {-1.7f, 1.7f, 1.0f}, 0.9},
    {diffuseMaterial3, {1.2f, 1.2f, 1.0f}, 1.0},
    {diffuseMaterial2, {1.7f, -1.7f, 1.0f}, 0.6},
    {diffuseMaterial1, {-1.2f, -1.2f, 1.0f}, 1.1},
};

// The tessellation density of every sphere.
inline constexpr int globeDensity = 100;

// The four spheres placed and coloured, each drawn by drawSphere(sink, radius)
// about the origin: the scene's own sphere, or another at the same places.
template <class Frame, class DrawSphere>
void globeSpheresDrawn(Frame& f, const SceneView& view, DrawSphere drawSphere)
{
    for (const GlobeSphere& s : globeSpheres)
        drawInstance(f, view, s.colour, [&] { f.translate(s.at[0], s.at[1], s.at[2]); },
                     [&](auto& sink) { drawSphere(sink, s.radius); });
}

template <class Frame>
void globeScene(Frame& f, const SceneView& view)
{
    globeSpheresDrawn(f, view, [](auto& sink, double radius) {
        prim::sphere(sink, prim::CVector3{0.0f, 0.0f, 0.0f}, radius, globeDensity);
    });
}

inline constexpr ViewerScene globeviewScene = {
    .program = "globeview",
    .materialFace = GL_FRONT,
    .build = globeScene<prim::SceneBuilder>,
    .lightPosition = {0.0f, 1.0f, 2.0f, 1.0f},
    .shininess = {50.0f, 0.0f, 0.0f, 0.0f},
    .eyeAtOrigin = false,
};
