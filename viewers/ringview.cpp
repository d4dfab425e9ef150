// ringview: two nested tori at the centre and two at opposite corners, rings
// facing the camera.
#include "primitives.h"
#include "viewer_colours.h"
#include "viewer_scenes.h"

using namespace prim;

namespace {

// Turns the ring axis from +y to +z, towards the camera.
template <class Frame>
void faceCamera(Frame& f)
{
    f.rotate(90.0f, 1.0f, 0.0f, 0.0f);
}

template <class Frame>
void ringScene(Frame& f)
{
    drawInstance(f, diffuseMaterial4, [&] { f.translate(-1.7f, 1.7f, 1.0f); faceCamera(f); },
                 [](auto& sink) { torus(sink, 3, 50, 0.2f, 0.5f); });
    drawInstance(f, diffuseMaterial3, [&] { faceCamera(f); },
                 [](auto& sink) { torus(sink, 4, 50, 0.3f, 0.7f); });
    drawInstance(f, diffuseMaterial2, [&] { f.translate(1.7f, -1.7f, 1.0f); faceCamera(f); },
                 [](auto& sink) { torus(sink, 50, 50, 0.55f, 0.2f); });
    drawInstance(f, diffuseMaterial1, [&] { faceCamera(f); },
                 [](auto& sink) { torus(sink, 50, 50, 0.1f, 1.8f); });
}

} // namespace

extern const ViewerSettings ringviewSettings = {
    .program = "ringview",
    .title = "Tori Tori Tori - Bad Joke",
    .windowX = 0,
    .windowY = 0,
    .lightPosition = {0.0f, 1.0f, 2.0f, 1.0f},
    .lightShininess = {100.0f, 0.0f, 0.0f, 0.0f},
    .twoSidedLighting = false,
    .materialFace = GL_FRONT,
    .resetModelView = false,
    .drawScene = ringScene<GLFrame>,
    .buildScene = ringScene<SceneBuilder>,
};
