// conicview: a rod, a cone, a frustum and a cylinder side by side.
#include "primitives.h"
#include "viewer_colours.h"
#include "viewer_scenes.h"

using namespace prim;

namespace {

CVector3 top = {0.0f, 0.5f, 0.0f};
CVector3 bottom = {0.0f, -0.5f, 0.0f};
CVector3 top2 = {0.0f, 0.4f, 0.0f};
CVector3 bottom2 = {0.0f, -0.4f, 0.0f};
CVector3 top3 = {0.0f, 0.6f, 0.0f};
CVector3 bottom3 = {0.0f, -0.6f, 0.0f};
CVector3 top4 = {0.0f, 0.58f, 0.0f};
CVector3 bottom4 = {0.0f, -0.58f, 0.0f};

template <class Frame>
void conicScene(Frame& f)
{
    drawInstance(f, diffuseMaterial4, [&] { f.translate(-0.4f, 0.0f, -2.4f); },
                 [](auto& sink) { conic(sink, top4, bottom4, 0.02, 0.02, 50, 1, 1); });
    drawInstance(f, diffuseMaterial3, [&] { f.translate(-0.7f, 0.0f, -2.4f); },
                 [](auto& sink) { conic(sink, top3, bottom3, 0.0, 0.2, 100, 1, 1); });
    drawInstance(f, diffuseMaterial2, [&] { f.translate(0.7f, 0.0f, -2.4f); },
                 [](auto& sink) { conic(sink, top2, bottom2, 0.3, 0.05, 150, 1, 1); });
    drawInstance(f, diffuseMaterial1, [&] { f.translate(0.05f, 0.0f, -2.4f); },
                 [](auto& sink) { conic(sink, top, bottom, 0.3, 0.3, 200, 1, 1); });
}

} // namespace

extern const ViewerSettings conicviewSettings = {
    .program = "conicview",
    .title = "Cylinder",
    .windowX = 50,
    .windowY = 50,
    .lightPosition = {0.0f, 0.0f, 2.0f, 1.0f},
    .lightShininess = {100.0f, 0.0f, 0.0f, 0.0f},
    .twoSidedLighting = false,
    .materialFace = GL_FRONT,
    .resetModelView = true,
    .drawScene = conicScene<GLFrame>,
    .buildScene = conicScene<SceneBuilder>,
};
