// conicview: its window, light and frame on the viewer shell; the scene is in conicview_scene.h.
#include "conicview_scene.h"
#include "viewer_settings.h"

using namespace prim;

namespace {

void drawFrameScene(GLFrame& f) { conicScene(f, shellView()); }

} // namespace

extern const ViewerSettings conicviewSettings = {
    .program = conicviewScene.program,
    .title = "Cylinder",
    .windowX = 50,
    .windowY = 50,
    .lightPosition = {0.0f, 0.0f, 2.0f, 1.0f},
    .lightShininess = {100.0f, 0.0f, 0.0f, 0.0f},
    .twoSidedLighting = false,
    .materialFace = conicviewScene.materialFace,
    .resetModelView = true,
    .drawScene = drawFrameScene,
};
