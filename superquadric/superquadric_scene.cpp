/*
 * Turns the start-up ellipsoid into scene data: the builder records the geometry, then the
 * finished objects share one texture, and camera and light are filled in from startupView. The
 * texture is painted on first use from a local random generator, so the program's own rand()
 * sequence is not advanced.
 */
#include "superquadric_scene.h"

#include "startup_random.h"
#include "superquadric_shapes.h"

#include <cstdlib>
#include <cstring>

using namespace prim;

SuperQuadric startupShape() { return startupEllipsoid(); }

std::shared_ptr<const prim::SceneTexture> startupTexture()
{
    static const std::shared_ptr<const prim::SceneTexture> made = [] {
        // glibc's rand() is random(), which starts as if seeded with 1.
#if defined(__GLIBC__)
        random_data state{};
        // A 128-byte table selects the generator type rand() uses by default; another size would
        // give another sequence and picture.
        char table[128];
        initstate_r(1, table, sizeof table, &state);
        const auto draw = [&state] {
            std::int32_t r = 0;
            random_r(&state, &r);
            return int(r);
        };
#else
        StartupRandom state;
        const auto draw = [&state] { return int(state.next()); };
#endif
        Image2D image;
        paintStartupTexture(image, draw);
        auto t = std::make_shared<prim::SceneTexture>();
        t->width = image.width;
        t->height = image.height;
        // Three values a pixel, 196608 for 256 x 256, copied because image is local to this
        // lambda.
        t->rgb.assign(image.pixels, image.pixels + std::size_t(image.width) * std::size_t(image.height) * 3);
        t->minFilter = GLenum(image.minFilter);
        t->magFilter = GLenum(image.magFilter);
        return std::shared_ptr<const prim::SceneTexture>(std::move(t));
    }();
    return made;
}

Scene superquadricScene()
{
    SceneBuilder scene("superquadric");
    scene.push();
    placeShape(scene, 0.0f);
    shapeGeometry(scene, startupShape(), 0);
    scene.pop();
    Scene made = scene.finish();
    for (prim::SceneObject& o : made.objects)
        o.texture = startupTexture();
    const StartupView& v = startupView;
    // The ratio is taken in float, 640 / 480 = 1.3333334, then widened; integer division would
    // give 1.
    made.camera = SceneCamera{{0.0, 0.0, 0.0}, v.fovY, double(float(v.width) / float(v.height)),
                              double(v.zNear), v.zFar, v.width, v.height};
    made.light = SceneLight{{v.lightPosition[0], v.lightPosition[1], v.lightPosition[2], v.lightPosition[3]},
                            {v.lightDiffuse[0], v.lightDiffuse[1], v.lightDiffuse[2], v.lightDiffuse[3]},
                            {1.0f, 1.0f, 1.0f, 1.0f}};
    return made;
}
