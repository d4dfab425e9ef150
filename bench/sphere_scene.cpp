/*
 * Builds the scaling bench's frame from a fixed table of placed spheres and a sphere function
 * chosen by the caller; sphereSceneFrame leaves that function and its density in two file-scope
 * variables, which scene reads back while drawFrame runs.
 */
#include "sphere_scene.h"

#include "viewer_colours.h"
#include "viewer_scenes.h"

using namespace prim;

namespace {

struct Placed {
    const GLfloat* colour;
    GLfloat at[3];
    double radius;
};

// globeview's four spheres.
const Placed spheres[] = {
    {diffuseMaterial4, {-1.7f, 1.7f, 1.0f}, 0.9},
    {diffuseMaterial3, {1.2f, 1.2f, 1.0f}, 1.0},
    {diffuseMaterial2, {1.7f, -1.7f, 1.0f}, 0.6},
    {diffuseMaterial1, {-1.2f, -1.2f, 1.0f}, 1.1},
};

SphereDraw currentDraw = nullptr;
int currentDensity = 0;

void scene(GLFrame& f)
{
    for (const Placed& s : spheres)
        drawInstance(f, s.colour, [&] { f.translate(s.at[0], s.at[1], s.at[2]); },
                     [&](GLSink&) { currentDraw(s.radius, currentDensity); });
}

} // namespace

void sphereSceneInit()
{
    useViewerSettings(globeviewSettings);
    init();
}

void sphereSceneReshape() { reshape(sphereSceneSize, sphereSceneSize); }

void sphereSceneFrame(SphereDraw draw, int n)
{
    useViewerSettings(globeviewSettings);  // the frame may follow a replayed init
    currentDraw = draw;
    currentDensity = n;
    drawFrame(scene);
}

// sphere(c, r, n) sends n + 1 strips of n + 1 vertex pairs.
long long sphereSceneVertices(int n)
{
    // At n = 100 side is 101, so the four spheres send 4 * 2 * 101 * 101 = 81608 vertices.
    const long long side = n + 1;
    return 4 * 2 * side * side;
}
