/*
 * Makes a solid from the mesh's grids when they are usable, and by welding otherwise; both routes
 * end in settleSolid, which may withdraw the closed flag. Scenes take the same path object by
 * object.
 */
#include "solid.h"

#include "face_crossings.h"
#include "grid_solid.h"
#include "solid_check.h"
#include "welded_solid.h"

#include <utility>

namespace prim {

Mesh solidMesh(Mesh&& mesh, SolidStats* stats)
{
    // Drawn on grids alone: the solid straight from them.
    std::size_t unused = 0;
    if (!mesh.grids.empty()) {
        GridSolid solid = gridSolidOf(mesh);
        if (solid.usable) {
            // With true, settleSolid skips the edge and fan checks unless a face has two corners
            // on one float or notSolid is already set.
            settleSolid(solid.mesh, true);
            if (stats) {
                *stats = SolidStats{};
                stats->verticesIn = mesh.vertexCount();
                stats->positions = positionCount(solid.mesh);
                stats->newVertices = solid.newVertices;
            }
            return std::move(solid.mesh);
        }
        unused = solid.unusedGrids;
    }
    // Gathered from the grid spans before they are cleared and the mesh is moved into the welder.
    CrossingChecks crossings;
    for (const GridSpan& span : mesh.grids)
        gatherCrossingChecks(crossings, span.topology);
    mesh.grids.clear();
    Mesh welded = weldedSolid(std::move(mesh), stats);
    settleCrossings(welded, crossings);
    settleSolid(welded);
    if (stats)
        stats->unusedGrids += unused;
    return welded;
}

Scene solidScene(Scene&& scene)
{
    Scene out;
    out.emptyObjects = std::move(scene.emptyObjects);
    out.camera = scene.camera;
    out.light = scene.light;
    for (SceneObject& o : scene.objects) {
        o.mesh = solidMesh(std::move(o.mesh));
        if (o.mesh.triangles.empty())
            out.emptyObjects.push_back(o.name);
        else
            out.objects.push_back(std::move(o));
    }
    return out;
}

Scene sceneAs(Scene&& drawn, MeshForm form)
{
    return form == MeshForm::Solid ? solidScene(std::move(drawn)) : std::move(drawn);
}

} // namespace prim
