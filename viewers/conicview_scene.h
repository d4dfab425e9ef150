#pragma once
// conicview's scene: a rod, a cone, a frustum and a cylinder side by side.
#include "primitives.h"
#include "viewer_colours.h"
#include "viewer_scene.h"

// One frustum of the scene: its colour, where it is moved, and its conic: the
// ends of its axis, its radii there and its segments, both ends capped.
struct ConicFrustum {
    const GLfloat* colour;
    GLfloat at[3];
    prim::CVector3 top;
    prim::CVector3 bottom;
    double radiusTop;
    double radiusBottom;
    int segments;
};

inline constexpr ConicFrustum conicFrustums[] = {
    {diffuseMaterial4, {-0.4f, 0.0f, -2.4f}, {0.0f, 0.58f, 0.0f}, {0.0f, -0.58f, 0.0f}, 0.02, 0.02, 50},
    {diffuseMaterial3, {-0.7f, 0.0f, -2.4f}, {0.0f, 0.6f, 0.0f}, {0.0f, -0.6f, 0.0f}, 0.0, 0.2, 100},
    {diffuseMaterial2, {0.7f, 0.0f, -2.4f}, {0.0f, 0.4f, 0.0f}, {0.0f, -0.4f, 0.0f}, 0.3, 0.05, 150},
    {diffuseMaterial1, {0.05f, 0.0f, -2.4f}, {0.0f, 0.5f, 0.0f}, {0.0f, -0.5f, 0.0f}, 0.3, 0.3, 200},
};

// The four frustums placed and coloured, each drawn by drawFrustum(sink, frustum).
template <class Frame, class DrawFrustum>
void conicFrustumsDrawn(Frame& f, const SceneView& view, DrawFrustum drawFrustum)
{
    for (const ConicFrustum& c : conicFrustums)
        drawInstance(f, view, c.colour, [&] { f.translate(c.at[0], c.at[1], c.at[2]); },
                     [&](auto& sink) { drawFrustum(sink, c); });
}

template <class Frame>
void conicScene(Frame& f, const SceneView& view)
{
    conicFrustumsDrawn(f, view, [](auto& sink, const ConicFrustum& c) {
        prim::conic(sink, c.top, c.bottom, c.radiusTop, c.radiusBottom, c.segments, 1, 1);
    });
}

inline constexpr ViewerScene conicviewScene = {
    .program = "conicview",
    .materialFace = GL_FRONT,
    .build = conicScene<prim::SceneBuilder>,
    .lightPosition = {0.0f, 0.0f, 2.0f, 1.0f},
    .shininess = {100.0f, 0.0f, 0.0f, 0.0f},
    .eyeAtOrigin = true,
};
