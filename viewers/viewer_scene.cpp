/*
 * Drives a viewer's build function with a SceneBuilder, then returns what finish() yields.
 */
#include "viewer_scene.h"

using namespace prim;

Scene viewerScene(const ViewerScene& scene, float angle, float angle2)
{
    SceneBuilder builder(scene.program);
    scene.build(builder, SceneView{angle, angle2, scene.materialFace});
    return builder.finish();
}
