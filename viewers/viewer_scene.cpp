#include "viewer_scene.h"

#include <algorithm>

using namespace prim;

Scene viewerScene(const ViewerScene& scene, float angle, float angle2)
{
    SceneBuilder builder(scene.program);
    scene.build(builder, SceneView{angle, angle2, scene.materialFace});
    Scene made = builder.finish();
    for (SceneObject& o : made.objects) {
        std::copy(shellWhite, shellWhite + 4, o.specular);
        o.shininess = scene.shininess[0];
    }
    // The light is placed by the model-view it is set under, the camera's: so
    // in the scene's coordinates it is where the scene says.
    const double eyeZ = scene.eyeAtOrigin ? 0.0 : shellCamera.eyeZ;
    made.camera = SceneCamera{{0.0, 0.0, eyeZ},    shellCamera.fovY,  double(shellCamera.width) / shellCamera.height,
                              shellCamera.zNear,   shellCamera.zFar,  shellCamera.width,
                              shellCamera.height};
    SceneLight light{};
    std::copy(scene.lightPosition, scene.lightPosition + 4, light.position);
    std::copy(shellWhite, shellWhite + 4, light.diffuse);
    std::copy(shellWhite, shellWhite + 4, light.specular);
    made.light = light;
    return made;
}
