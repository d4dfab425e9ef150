#include "sphere_scene.h"

#include "globeview_scene.h"
#include "viewer_settings.h"

#include <iterator>

using namespace prim;

namespace {

SphereDraw currentDraw = nullptr;
int currentDensity = 0;

// globeview's own four spheres, placed and coloured by its scene code.
void scene(GLFrame& f)
{
    globeSpheresDrawn(f, shellView(), [](GLSink&, double radius) { currentDraw(radius, currentDensity); });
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
    const long long side = n + 1;
    return static_cast<long long>(std::size(globeSpheres)) * 2 * side * side;
}
