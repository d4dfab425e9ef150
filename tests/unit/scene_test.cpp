// Scenes as data: the scene builder's placement and objects, and the viewers'
// start-up scenes built from the same scene code that draws their frames.
#include "scene.h"

#include "primitives.h"
#include "superquadric_scene.h"
#include "viewer_colours.h"
#include "viewer_scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

using namespace prim;

namespace {

// Sends one triangle lying in the plane at height y. The three corners differ in x and z and the
// normal is a unit y, so a matrix applied to it shows in both positions and normals.
void triangle(MeshBuilder& s, float y)
{
    s.begin(GL_TRIANGLES);
    s.normal(0.0f, 1.0f, 0.0f);
    s.vertex(0.0f, y, 0.0f);
    s.vertex(1.0f, y, 0.0f);
    s.vertex(0.0f, y, 1.0f);
    s.end();
}

// Copies the four diffuse floats into a vector, so that EXPECT_EQ compares values rather than
// addresses and prints them when they differ.
std::vector<float> colourOf(const SceneObject& o) { return {o.diffuse, o.diffuse + 4}; }

TEST(SceneBuilder, PlacesEachObjectByTheMatrixItWasDrawnUnder)
{
    SceneBuilder b("test");
    b.push();
    b.translate(1.0f, 2.0f, 3.0f);
    // As in GL, the call nearest the drawing acts first: the corner (0,1,0) turns to (0,0,1), then
    // moves by (1,2,3) to (1,2,4), the first position expected below. The other order would give a
    // different point.
    b.rotate(90.0f, 1.0f, 0.0f, 0.0f);  // y onto z
    triangle(b.sink(), 1.0f);
    b.pop();
    triangle(b.sink(), 0.0f);  // after the pop: untransformed
    const Scene scene = b.finish();

    ASSERT_EQ(scene.objects.size(), 2u);
    EXPECT_EQ(scene.objects[0].mesh.positions, (std::vector<float>{1, 2, 4, 2, 2, 4, 1, 1, 4}));
    // The double cosine of pi/2 is about 6e-17, which survives the cast to float. The normals are
    // compared exactly, so a plain 0 here would fail.
    const float c = float(std::cos(M_PI / 2));  // GL's cosine of 90 degrees, not quite 0
    EXPECT_EQ(scene.objects[0].mesh.normals, (std::vector<float>{0, c, 1, 0, c, 1, 0, c, 1}));
    EXPECT_EQ(scene.objects[1].mesh.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(scene.objects[0].name, "test_1");
    EXPECT_EQ(scene.objects[1].name, "test_2");
}

TEST(SceneBuilder, AnObjectTakesTheColourCurrentWhenItWasDrawnAndFacelessOnesAreLeftOut)
{
    const GLfloat red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    SceneBuilder b("test");
    triangle(b.sink(), 0.0f);
    b.diffuse(GL_FRONT, red);  // set after the first object: it keeps GL's default
    triangle(b.sink(), 1.0f);
    // The triangles at heights 1 and 2 have the same matrix and front colour, so they must end up
    // in one object, which the triangle count of 2 checks.
    b.diffuse(GL_BACK, green);  // back faces only: no change of the front colour
    triangle(b.sink(), 2.0f);
    // Blue is current only for a lone point. It forms no triangle, so the scene stays at two
    // objects and blue appears in neither.
    b.diffuse(GL_FRONT_AND_BACK, blue);
    b.sink().begin(GL_POINTS);
    b.sink().vertex(0, 0, 0);
    b.sink().end();
    const Scene scene = b.finish();

    ASSERT_EQ(scene.objects.size(), 2u);
    EXPECT_EQ(colourOf(scene.objects[0]), (std::vector<float>{0.8f, 0.8f, 0.8f, 1.0f}));
    EXPECT_EQ(colourOf(scene.objects[1]), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(scene.objects[1].mesh.triangleCount(), 2u) << "the back colour does not split an object";
}

// Gathers one colour per object in scene order, so a single comparison checks the number of
// objects, their order and their colours.
std::vector<std::vector<float>> colours(const Scene& s)
{
    std::vector<std::vector<float>> out;
    for (const SceneObject& o : s.objects)
        out.push_back(colourOf(o));
    return out;
}

// The parameter is really a pointer despite its [4], so the caller must pass at least four floats.
std::vector<float> v(const GLfloat c[4]) { return {c, c + 4}; }

TEST(ViewerScenes, EachInstanceIsAnObjectInItsColourAtDragAngleZero)
{
    const auto c1 = v(diffuseMaterial1), c2 = v(diffuseMaterial2), c3 = v(diffuseMaterial3), c4 = v(diffuseMaterial4);
    struct Case {
        const ViewerScene& scene;
        std::vector<std::vector<float>> colours;
    };
    const Case cases[] = {
        {conicviewScene, {c4, c3, c2, c1}},
        {globeviewScene, {c4, c3, c2, c1}},
        {bandviewScene, {c4, c3, c2, c1}},
        {ringviewScene, {c4, c3, c2, c1}},
    };
    for (const Case& c : cases) {
        const Scene scene = viewerScene(c.scene);
        EXPECT_EQ(colours(scene), c.colours) << c.scene.program;
        EXPECT_EQ(scene.objects[0].name, std::string(c.scene.program) + "_1");
    }
}

// How far vertex v of m lies from the point c.
double distance(const Mesh& m, size_t v, const GLfloat c[3])
{
    // The centre is widened to double before subtracting, so the differences are not rounded to
    // float and the error left is that of the stored positions.
    double sum = 0.0;
    for (int k = 0; k < 3; k++)
        sum += (m.positions[3 * v + k] - double(c[k])) * (m.positions[3 * v + k] - double(c[k]));
    return std::sqrt(sum);
}

TEST(ViewerScenes, TheDragAnglesTurnEachInstanceAboutItsOwnCentre)
{
    const Scene still = viewerScene(globeviewScene);
    const Scene turned = viewerScene(globeviewScene, 30.0f, -10.0f);
    // These counts are asserted, not just expected, because the loop below indexes both scenes and
    // globeSpheres with the same k.
    ASSERT_EQ(turned.objects.size(), std::size(globeSpheres));
    ASSERT_EQ(still.objects.size(), std::size(globeSpheres));
    for (size_t k = 0; k < still.objects.size(); k++) {
        const Mesh& a = still.objects[k].mesh;
        const Mesh& b = turned.objects[k].mesh;
        ASSERT_EQ(b.vertexCount(), a.vertexCount());
        // Distances alone would also pass if the angles were ignored, so the positions must first
        // be seen to change.
        EXPECT_NE(b.positions, a.positions) << "sphere " << k << " turned";
        // A turn about a sphere's own centre keeps each vertex's distance from it, while a turn
        // about some other point, such as the origin, would generally change it. The tolerance
        // allows for float rounding.
        for (size_t v = 0; v < a.vertexCount(); v++)
            ASSERT_NEAR(distance(b, v, globeSpheres[k].at), distance(a, v, globeSpheres[k].at), 1e-6)
                << "sphere " << k << " vertex " << v << " turned about the sphere's centre";
    }
}

TEST(ViewerScenes, LuneviewsStripedLunesTakeTheColourSetBeforeEachOfThem)
{
    const Scene scene = viewerScene(luneviewScene);
    // The lune, the patch, the seven bands, then 53 lunes striped blue and yellow.
    ASSERT_EQ(scene.objects.size(), 2u + 7u + 53u);
    // The first 2 + 7 objects are skipped, so lune 0 is object 9 and lune 52 is object 61, the
    // last of 62. Even lunes take material 4, odd ones material 2.
    for (size_t k = 0; k < 53; k++)
        EXPECT_EQ(colourOf(scene.objects[9 + k]), v(k % 2 == 0 ? diffuseMaterial4 : diffuseMaterial2)) << "lune " << k;
}

TEST(ViewerScenes, AnObjectIsItsTessellatorsMeshMovedByItsPlacement)
{
    // Builds the expected mesh directly, with no placement. The arguments must match those of
    // conicview's first object, since triangles and normals are compared exactly.
    MeshBuilder rod;
    conic(rod, CVector3{0.0f, 0.58f, 0.0f}, CVector3{0.0f, -0.58f, 0.0f}, 0.02, 0.02, 50, 1, 1);
    const Mesh expected = buildMesh(std::move(rod));
    const Scene scene = viewerScene(conicviewScene);
    const Mesh& placed = scene.objects[0].mesh;

    ASSERT_EQ(placed.vertexCount(), expected.vertexCount());
    EXPECT_EQ(placed.triangles, expected.triangles);
    EXPECT_EQ(placed.normals, expected.normals) << "a translation turns no normal";
    // The placement of the first object, picked by k % 3 as x, y or z. Each sum is formed in
    // double and rounded once to float, and must match exactly.
    const float shift[3] = {-0.4f, 0.0f, -2.4f};
    for (size_t k = 0; k < placed.positions.size(); k++)
        ASSERT_EQ(placed.positions[k], float(double(expected.positions[k]) + double(shift[k % 3]))) << k;
}

TEST(ViewerScenes, SuperquadricsIsItsTexturedStartUpEllipsoidThreeUnitsAway)
{
    const Scene scene = superquadricScene();
    ASSERT_EQ(scene.objects.size(), 1u);
    const Mesh& m = scene.objects[0].mesh;
    EXPECT_EQ(m.vertexCount(), 8u * 8u * 4u);
    EXPECT_EQ(m.texCoords.size(), 2 * m.vertexCount());
    EXPECT_EQ(colourOf(scene.objects[0]), (std::vector<float>{0.8f, 0.8f, 0.8f, 1.0f}));
    // The ellipsoid's vertices lie evenly about its centre, so their mean z is the centre's z,
    // here -3.
    double z = 0;
    for (size_t k = 0; k < m.vertexCount(); k++)
        z += m.positions[3 * k + 2];
    EXPECT_NEAR(z / double(m.vertexCount()), -3.0, 1e-6);
}

// Each scene carries how its program sees and lights it: the eye, the
// perspective and the window; the light as GL places it; each object's
// specular material (the viewers' white, the superquadric's GL default black).
TEST(ViewerScenes, EachCarriesItsProgramsCameraLightAndSpecularMaterial)
{
    struct Case {
        Scene scene;
        double eyeZ, fovY, aspect, zNear, zFar;
        int width, height;
        std::vector<float> light;
        float specular, shininess;
    };
    // The aspect and near plane of the last case are computed in float and then widened, because
    // the comparisons are exact: 0.1f as a double is not 0.1.
    const Case cases[] = {
        {viewerScene(conicviewScene), 0, 60, 1, 1, 10, 600, 600, {0, 0, 2, 1}, 1, 100},
        {viewerScene(globeviewScene), 6, 60, 1, 1, 10, 600, 600, {0, 1, 2, 1}, 1, 50},
        {viewerScene(luneviewScene), 6, 60, 1, 1, 10, 600, 600, {0, 1, 2, 1}, 1, 50},
        {viewerScene(bandviewScene), 6, 60, 1, 1, 10, 600, 600, {0, 0, 2, 1}, 1, 100},
        {viewerScene(ringviewScene), 6, 60, 1, 1, 10, 600, 600, {0, 1, 2, 1}, 1, 100},
        {superquadricScene(), 0, 45, double(640.0f / 480.0f), double(0.1f), 100, 640, 480, {-1, 1, 2, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        // With at(), an empty scene throws and fails the test instead of reading past the end.
        const std::string who = c.scene.objects.at(0).name;
        // Both must be present before they are dereferenced below, so this stops the test rather
        // than carrying on.
        ASSERT_TRUE(c.scene.camera && c.scene.light) << who;
        const SceneCamera& e = *c.scene.camera;
        EXPECT_EQ(std::vector<double>(e.eye, e.eye + 3), (std::vector<double>{0, 0, c.eyeZ})) << who;
        EXPECT_EQ(e.fovYDegrees, c.fovY) << who;
        EXPECT_EQ(e.aspect, c.aspect) << who;
        EXPECT_EQ(e.zNear, c.zNear) << who;
        EXPECT_EQ(e.zFar, c.zFar) << who;
        EXPECT_EQ(e.width, c.width) << who;
        EXPECT_EQ(e.height, c.height) << who;
        const SceneLight& l = *c.scene.light;
        // In GL a fourth component of 1 makes the light a point in space and 0 a direction, so
        // only the superquadric's light is directional.
        EXPECT_EQ(std::vector<float>(l.position, l.position + 4), c.light) << who;
        EXPECT_EQ(std::vector<float>(l.diffuse, l.diffuse + 4), (std::vector<float>{1, 1, 1, 1})) << who;
        for (const SceneObject& o : c.scene.objects) {
            // One number stands for red, green and blue, with alpha fixed at 1: 0 gives {0,0,0,1}.
            // Every object is checked, not just the first.
            EXPECT_EQ(std::vector<float>(o.specular, o.specular + 4),
                      (std::vector<float>{c.specular, c.specular, c.specular, 1})) << o.name;
            EXPECT_EQ(o.shininess, c.shininess) << o.name;
        }
    }
}

} // namespace
