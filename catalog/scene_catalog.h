#pragma once
// The six viewers' start-up scenes by program name, and a single shape as a
// scene of one object.

#include "scene.h"
#include "solid.h"
#include "shape_catalog.h"

#include <string_view>
#include <vector>

namespace prim {

struct SceneInfo {
    const char* name;  // the program's name
    const char* summary;
    Scene (*build)();  // world coordinates, drag angles 0, one object per instance
};

const std::vector<SceneInfo>& sceneCatalog();
const SceneInfo* findScene(std::string_view name);

// One object named after the shape, in GL's default diffuse colour; a shape
// with texture coordinates (the superquadrics) carries the superquadric
// program's texture.
Scene shapeScene(const ShapeInfo& shape, const ShapeValues& values);
// That object holding a mesh of the shape's already made (kept even with no faces).
Scene shapeObjectScene(const ShapeInfo& shape, Mesh&& mesh);
// The same scene in the form a file holds: the solid made straight from the
// shape's grid (shapeSolid), or the mesh as drawn.
Scene shapeSceneAs(const ShapeInfo& shape, const ShapeValues& values, MeshForm form);

} // namespace prim
