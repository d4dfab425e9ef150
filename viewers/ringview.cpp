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
    .lightPosition = {0.0f, 1.0f, 2.0f, 1.0f},
    .lightShininess = {100.0f, 0.0f, 0.0f, 0.0f},
    .twoSidedLighting = false,
    .materialFace = ringviewScene.materialFace,
    .resetModelView = false,
    .drawScene = drawFrameScene,
};
