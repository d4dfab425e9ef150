// luneview: its window, light and frame on the viewer shell; the scene is in luneview_scene.h.
#include "luneview_scene.h"
#include "viewer_settings.h"

using namespace prim;

namespace {

void drawFrameScene(GLFrame& f) { luneScene(f, shellView()); }

} // namespace

extern const ViewerSettings luneviewSettings = {
    .program = luneviewScene.program,
    .title = "Sphere Wedges",
    .windowX = 0,
    .windowY = 0,
    .lightPosition = {0.0f, 1.0f, 2.0f, 1.0f},
    .lightShininess = {50.0f, 0.0f, 0.0f, 0.0f},
    .twoSidedLighting = true,
    .materialFace = luneviewScene.materialFace,
    .resetModelView = false,
    .drawScene = drawFrameScene,
};
