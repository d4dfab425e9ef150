// ringview: its window, light and frame on the viewer shell; the scene is in ringview_scene.h.
#include "ringview_scene.h"
#include "viewer_settings.h"

using namespace prim;

namespace {

void drawFrameScene(GLFrame& f) { ringScene(f, shellView()); }

} // namespace

extern const ViewerSettings ringviewSettings = {
    .program = ringviewScene.program,
    .title = "Tori Tori Tori - Bad Joke",
    .windowX = 0,
    .windowY = 0,
    .lightPosition = ringviewScene.lightPosition,
    .lightShininess = ringviewScene.shininess,
    .twoSidedLighting = false,
    .materialFace = ringviewScene.materialFace,
    .resetModelView = ringviewScene.eyeAtOrigin,
    .drawScene = drawFrameScene,
};
