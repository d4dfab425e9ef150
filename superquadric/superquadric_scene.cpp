#include "superquadric_scene.h"

using namespace prim;

SuperQuadric startupShape()
{
    SuperQuadric s{};
    s.xScale = s.yScale = s.zScale = 1.0f;
    s.innerRadius = 2.0f;
    s.nsFactor = s.ewFactor = 1.0f;
    s.sInit = s.tInit = 0.0f;
    s.sFinal = s.tFinal = 1.0f;
    s.uInit = -sqHalfPi;
    s.uFinal = sqHalfPi;
    s.vInit = -sqPi;
    s.vFinal = sqPi;
    s.uSegments = s.vSegments = 8;
    return s;
}

Scene superquadricScene()
{
    SceneBuilder scene("superquadric");
    scene.push();
    placeShape(scene, 0.0f);
    shapeGeometry(scene, startupShape(), 0);
    scene.pop();
    return scene.finish();
}
