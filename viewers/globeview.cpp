// globeview: its window, light and frame on the viewer shell; the scene is in globeview_scene.h.
#include "globeview_scene.h"
#include "viewer_settings.h"

using namespace prim;

namespace {

void drawFrameScene(GLFrame& f) { globeScene(f, shellView()); }

} // namespace

extern const ViewerSettings globeviewSettings = {
    .program = globeviewScene.program,
    .title = "Sphere",
    .windowX = 0,
    .windowY = 0,
    .lightPosition = globeviewScene.lightPosition,
    .lightShininess = globeviewScene.shininess,
    .twoSidedLighting = false,
    .materialFace = globeviewScene.materialFace,
    .resetModelView = globeviewScene.eyeAtOrigin,
    .drawScene = drawFrameScene,
};
