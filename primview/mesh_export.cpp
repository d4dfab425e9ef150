#include "mesh_export.h"

#include "scene_catalog.h"
#include "solid.h"

using namespace prim;

std::string writeShapeFile(const prim::ShapeInfo& shape, const prim::ShapeValues& values,
                           const std::string& path, prim::MeshFormat format)
{
    // The scene primgen writes for these values (the solid), so the file is the
    // same to the byte.
    const Scene scene = shapeSceneAs(shape, values, MeshForm::Solid);
    if (scene.objects.empty() || scene.objects[0].mesh.triangleCount() == 0)
        return "cannot write " + path + ": these values make no faces";
    return writeSceneFile(scene, path, format);
}
