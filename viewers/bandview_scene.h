#pragma once
// bandview's scene: four bands wound helically around tori, rings facing the camera.
#include "primitives.h"
#include "viewer_colours.h"
#include "viewer_scene.h"

// Moves the band to its offset, then turns its ring axis from +y to +z.
template <class Frame>
void placeBand(Frame& f, float x, float y, float z)
{
    f.translate(x, y, z);
    f.rotate(90.0f, 1.0f, 0.0f, 0.0f);
}

template <class Frame>
void bandScene(Frame& f, const SceneView& view)
{
    drawInstance(f, view, diffuseMaterial4, [&] { placeBand(f, -2.2f, 2.0f, 0.0f); },
                 [](auto& sink) { prim::mobius(sink, 5, 50, 0.9f, 0.2f, 0.8f); });
    drawInstance(f, view, diffuseMaterial3, [&] { placeBand(f, 1.5f, 1.5f, 0.2f); },
                 [](auto& sink) { prim::mobius(sink, 4, 50, 1.0f, 0.2f, 1.5f); });
    drawInstance(f, view, diffuseMaterial2, [&] { placeBand(f, 2.2f, -2.0f, 0.0f); },
                 [](auto& sink) { prim::mobius(sink, 3, 50, 0.8f, 0.2f, 0.8f); });
    drawInstance(f, view, diffuseMaterial1, [&] { placeBand(f, -1.5f, -1.5f, 0.0f); },
                 [](auto& sink) { prim::mobius(sink, 6, 50, 0.0f, 0.3f, 1.5f); });
}

inline constexpr ViewerScene bandviewScene = {
    .program = "bandview",
    .materialFace = GL_FRONT,
    .build = bandScene<prim::SceneBuilder>,
    .lightPosition = {0.0f, 0.0f, 2.0f, 1.0f},
    .shininess = {100.0f, 0.0f, 0.0f, 0.0f},
    .eyeAtOrigin = false,
};
