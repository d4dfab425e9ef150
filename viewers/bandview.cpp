// bandview: its window, light and frame on the viewer shell; the scene is in bandview_scene.h.
#include "bandview_scene.h"
#include "viewer_settings.h"

using namespace prim;

namespace {

void drawFrameScene(GLFrame& f) { bandScene(f, shellView()); }

} // namespace

extern const ViewerSettings bandviewSettings = {
    .program = bandviewScene.program,
    .title = "Mobius?",
    .windowX = 0,
    .windowY = 0,
    .lightPosition = bandviewScene.lightPosition,
    .lightShininess = bandviewScene.shininess,
    .twoSidedLighting = false,
    .materialFace = bandviewScene.materialFace,
    .resetModelView = bandviewScene.eyeAtOrigin,
    .drawScene = drawFrameScene,
};
