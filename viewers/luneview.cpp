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
    .lightPosition = luneviewScene.lightPosition,
    .lightShininess = luneviewScene.shininess,
    .twoSidedLighting = true,
    .materialFace = luneviewScene.materialFace,
    .resetModelView = luneviewScene.eyeAtOrigin,
    .drawScene = drawFrameScene,
};
