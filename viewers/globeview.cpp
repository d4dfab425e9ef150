// globeview: four spheres, one in each quadrant of the view.
#include "primitives.h"
#include "viewer_colours.h"
#include "viewer_scenes.h"

using namespace prim;

namespace {

CVector3 p = {0.0f, 0.0f, 0.0f};

template <class Frame>
void globeScene(Frame& f)
{
    drawInstance(f, diffuseMaterial4, [&] { f.translate(-1.7f, 1.7f, 1.0f); },
                 [](auto& sink) { sphere(sink, p, 0.9, 100); });
    drawInstance(f, diffuseMaterial3, [&] { f.translate(1.2f, 1.2f, 1.0f); },
                 [](auto& sink) { sphere(sink, p, 1.0, 100); });
    drawInstance(f, diffuseMaterial2, [&] { f.translate(1.7f, -1.7f, 1.0f); },
                 [](auto& sink) { sphere(sink, p, 0.6, 100); });
    drawInstance(f, diffuseMaterial1, [&] { f.translate(-1.2f, -1.2f, 1.0f); },
                 [](auto& sink) { sphere(sink, p, 1.1, 100); });
}

} // namespace

extern const ViewerSettings globeviewSettings = {
    .program = "globeview",
    .title = "Sphere",
    .windowX = 0,
    .windowY = 0,
    .lightPosition = {0.0f, 1.0f, 2.0f, 1.0f},
    .lightShininess = {50.0f, 0.0f, 0.0f, 0.0f},
    .twoSidedLighting = false,
    .materialFace = GL_FRONT,
    .resetModelView = false,
    .drawScene = globeScene<GLFrame>,
    .buildScene = globeScene<SceneBuilder>,
};
