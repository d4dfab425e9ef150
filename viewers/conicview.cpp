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
    .lightPosition = conicviewScene.lightPosition,
    .lightShininess = conicviewScene.shininess,
    .twoSidedLighting = false,
    .materialFace = conicviewScene.materialFace,
    .resetModelView = conicviewScene.eyeAtOrigin,
    .drawScene = drawFrameScene,
};
