/*
 * Turns a program name or a catalog shape into a Scene. The table holds builder functions, so
 * looking a scene up makes no mesh until its build is called. Both ways of showing a single shape
 * wrap one mesh through shapeObjectScene, and the solid way then drops an object left without
 * triangles.
 */
#include "scene_catalog.h"

#include "superquadric_scene.h"
#include "viewer_scenes.h"

namespace prim {

namespace {

// A viewer's scene at drag angles 0.
template <const ViewerScene& Viewer>
Scene viewer()
{
    return viewerScene(Viewer);
}

} // namespace

const std::vector<SceneInfo>& sceneCatalog()
{
    // Built on the first call and kept for the rest of the program, so pointers from findScene
    // stay valid.
    static const std::vector<SceneInfo> catalog = {
        {"conicview", "a rod, a cone, a frustum and a cylinder", viewer<conicviewScene>},
        {"globeview", "four spheres", viewer<globeviewScene>},
        {"luneview", "a lune, a patch, seven bands and a sphere of striped lunes", viewer<luneviewScene>},
        {"bandview", "four bands wound around tori", viewer<bandviewScene>},
        {"ringview", "four tori", viewer<ringviewScene>},
        {"superquadric", "the superquadric ellipsoid the program starts with", superquadricScene},
    };
    return catalog;
}

const SceneInfo* findScene(std::string_view name)
{
    for (const SceneInfo& scene : sceneCatalog())
        if (name == scene.name)
            return &scene;
    return nullptr;
}

Scene shapeObjectScene(const ShapeInfo& shape, Mesh&& mesh)
{
    Scene scene;
    // The mesh moves into the object here, so the texture test below has to read object.mesh and
    // not the parameter.
    SceneObject object{shape.name, {0.8f, 0.8f, 0.8f, 1.0f}, std::move(mesh), nullptr};
    // Only the superquadrics send texture coordinates, and the superquadric
    // program draws them with its texture.
    if (!object.mesh.texCoords.empty())
        object.texture = startupTexture();
    scene.objects.push_back(std::move(object));
    return scene;
}

Scene shapeScene(const ShapeInfo& shape, const ShapeValues& values) { return shapeObjectScene(shape, shapeMesh(values)); }

Scene shapeSceneAs(const ShapeInfo& shape, const ShapeValues& values, MeshForm form)
{
    if (form == MeshForm::AsDrawn)
        return shapeScene(shape, values);
    Scene scene = shapeObjectScene(shape, shapeSolid(values));
    // A solid with no faces is left out, as solidScene leaves out objects.
    if (scene.objects[0].mesh.triangles.empty()) {
        // The name is recorded, so an empty scene still tells which shape had no faces.
        scene.emptyObjects.push_back(shape.name);
        scene.objects.clear();
    }
    return scene;
}

} // namespace prim
