#pragma once
// luneview's scene: a lune from pole to pole, a curved patch, seven nested bands
// and a sphere of narrow lunes in two alternating colours, lit on both sides.
#include "primitives.h"
#include "turns.h"
#include "viewer_colours.h"
#include "viewer_scene.h"

// The striped sphere's two colours, by the parity of the lune: the shared blue and yellow.
inline constexpr const GLfloat* luneStripes[2] = {diffuseMaterial4, diffuseMaterial2};

template <class Frame>
void luneScene(Frame& f, const SceneView& view)
{
    const prim::CVector3 p = {0.0f, 0.0f, 0.0f};
    drawInstance(
        f, view, diffuseMaterial4,
        [&] {
            f.translate(-1.0f, 1.0f, 1.0f);
            f.rotate(100.0f, 0, 1, 0);
        },
        [&](auto& sink) { prim::sphereWedge(sink, p, 1.0, 50, 0, 2.0, 4.0, -1.570796325, 1.570796325); });

    drawInstance(
        f, view, diffuseMaterial3,
        [&] {
            f.translate(1.2f, 1.2f, 1.0f);
            f.rotate(-20.0f, 0, 1, 0);
        },
        [&](auto& sink) { prim::sphereWedge(sink, p, 0.8, 50, 0, 0.0, 2.0, -0.7853981625, 0.7853981625); });

    // Seven concentric bands; the last radius comes out near 6e-9, not zero.
    float k = 0.9f;
    for (int j = 0; j < 7; j++) {
        drawInstance(
            f, view, diffuseMaterial2,
            [&] {
                f.translate(1.0f, -1.0f, 1.0f);
                f.rotate(-40.0f, 1, 0, 0);
            },
            [&](auto& sink) {
                prim::sphereWedge(sink, p, k, 50, 0, 0.0, prim::twoPI, -0.1570796325, 0.1570796325);
            });
        k = static_cast<float>(k - 0.15);
    }

    // The striped sphere: each lune's colour is set on the front faces only, after
    // the lune before it.
    int j = 0;
    f.diffuse(GL_FRONT, luneStripes[0]);
    for (float i = 0.0f; double(i) <= prim::twoPI; i = static_cast<float>(i + 0.12)) {
        f.push();
        f.translate(-1.2f, -1.2f, 1.0f);
        dragRotations(f, view);
        prim::sphereWedge(f.sink(), p, 1.0, 15, 0, i, i + 0.12, -1.570796325, 1.570796325);
        j = (j + 1) % 2;
        f.diffuse(GL_FRONT, luneStripes[j]);
        f.pop();
    }
}

inline constexpr ViewerScene luneviewScene = {
    .program = "luneview",
    .materialFace = GL_FRONT_AND_BACK,
    .build = luneScene<prim::SceneBuilder>,
    .lightPosition = {0.0f, 1.0f, 2.0f, 1.0f},
    .shininess = {50.0f, 0.0f, 0.0f, 0.0f},
    .eyeAtOrigin = false,
};
