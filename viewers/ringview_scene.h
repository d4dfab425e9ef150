#pragma once
// ringview's scene: two nested tori at the centre and two at opposite corners,
// rings facing the camera.
#include "primitives.h"
#include "viewer_colours.h"
#include "viewer_scene.h"

// One torus of the scene: its colour, whether and where it is moved, and its
// tessellation.
struct RingTorus {
    const GLfloat* colour;
    bool moved;
    GLfloat at[3];
    int wraps;
    int numPerWrap;
    float minorRadius;
    float majorRadius;
};

inline constexpr RingTorus ringTori[] = {
    {diffuseMaterial4, true, {-1.7f, 1.7f, 1.0f}, 3, 50, 0.2f, 0.5f},
    {diffuseMaterial3, false, {}, 4, 50, 0.3f, 0.7f},
    {diffuseMaterial2, true, {1.7f, -1.7f, 1.0f}, 50, 50, 0.55f, 0.2f},
    {diffuseMaterial1, false, {}, 50, 50, 0.1f, 1.8f},
};

// The four tori coloured and moved; then drawTorus.place(frame) turns the ring
// as its kind of torus needs and drawTorus.draw(sink, torus) sends it.
template <class Frame, class DrawTorus>
void ringToriDrawn(Frame& f, const SceneView& view, DrawTorus drawTorus)
{
    for (const RingTorus& t : ringTori)
        drawInstance(
            f, view, t.colour,
            [&] {
                if (t.moved)
                    f.translate(t.at[0], t.at[1], t.at[2]);
                drawTorus.place(f);
            },
            [&](auto& sink) { drawTorus.draw(sink, t); });
}

// The scene's own tori, their ring axis turned from +y to +z, towards the camera.
struct RingTessellated {
    template <class Frame>
    void place(Frame& f) const
    {
        f.rotate(90.0f, 1.0f, 0.0f, 0.0f);
    }
    template <class Sink>
    void draw(Sink& sink, const RingTorus& t) const
    {
        prim::torus(sink, t.wraps, t.numPerWrap, t.minorRadius, t.majorRadius);
    }
};

template <class Frame>
void ringScene(Frame& f, const SceneView& view)
{
    ringToriDrawn(f, view, RingTessellated{});
}

inline constexpr ViewerScene ringviewScene = {
    .program = "ringview",
    .materialFace = GL_FRONT,
    .build = ringScene<prim::SceneBuilder>,
    .lightPosition = {0.0f, 1.0f, 2.0f, 1.0f},
    .shininess = {100.0f, 0.0f, 0.0f, 0.0f},
    .eyeAtOrigin = false,
};
