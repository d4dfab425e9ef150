// primview_bench [ROUNDS [N...]]: primview's real frame (its display callback) on the
// current display, against GLU and GLUT's own primitives at about the same
// vertex counts, its immediate-mode path against its vertex-array path, and the
// vertex-array frame's time against the vertex count. The overlay is off for the
// ratios (it is text, the same cost for every shape) and timed apart.
// Prints tab-separated lines:
//   renderer NAME
//   pair LABEL OURS_VERTICES PEER_VERTICES OURS_MS PEER_MS RATIO
//   curve SHAPE VERTICES MILLISECONDS
// Given densities N of the bench's four-sphere scaling scene, it prints instead
// one sphere of as many vertices (density 2N + 1) for each:
//   point primview N VERTICES SECONDS
#include "explorer.h"
#include "frame_timing.h"
#include "primview_driver.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace prim;

namespace {

bool exposed = false;
void noteExpose() { exposed = true; }

void waitForExpose()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!exposed && std::chrono::steady_clock::now() < until)
        glutMainLoopEvent();
}

// The shape of that name with one parameter changed from its default.
void show(const char* shape, const char* param, double value, DrawPath path, bool overlay)
{
    selectShape(shapeIndex(shape));
    if (param)
        for (std::size_t k = 0; k < explorer.params.rows.size(); k++)
            if (explorer.params.rows[k].name == param) {
                explorer.params.values[k] = value;
                break;
            }
    rebuildMesh();
    explorer.path = path;
    explorer.overlay = overlay;
    explorer.message.clear();
}

GLUquadric* quadric()
{
    static GLUquadric* q = gluNewQuadric();
    return q;
}

// The same frame as primview's (clear, light, material, drag rotations, swap)
// around a GLU or GLUT primitive.
void gluSphereScene(GLFrame& f)
{
    dragRotations(f);
    gluSphere(quadric(), 1.0, 101, 101);
}
void glutTorusScene(GLFrame& f)
{
    dragRotations(f);
    glutSolidTorus(0.1, 1.8, 49, 50);
}


void timePair(const char* label, std::function<void()> ours, std::function<void()> peer, int rounds)
{
    std::vector<FrameVariant> v = {{"ours", label, ours, {}}, {"peer", label, peer, {}}};
    const long long a = submittedVertices(v[0].draw), b = submittedVertices(v[1].draw);
    timeRounds(v, rounds, rounds / 10 + 3);
    std::printf("pair\t%s\t%lld\t%lld\t%.4f\t%.4f\t%.3f\n", label, a, b, 1e3 * median(v[0].seconds),
                1e3 * median(v[1].seconds), pairedRatio(v[0], v[1]));
}

} // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(primview::windowWidth, primview::windowHeight);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(primview::settings.title);
    glutDisplayFunc(noteExpose);
    primview::init();
    primview::reshape(primview::windowWidth, primview::windowHeight);
    waitForExpose();
    std::printf("renderer\t%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    const auto sphereFrame = [] { primview::display(); };
    if (argc > 2) {
        for (int k = 2; k < argc; k++) {
            const int n = std::atoi(argv[k]);
            show("sphere", "density", 2 * n + 1, DrawPath::VertexArrays, false);
            std::vector<FrameVariant> v = {{"va", "sphere", sphereFrame, {}}};
            timeRounds(v, rounds, 3);
            std::printf("point\tprimview\t%d\t%zu\t%.9f\n", n, explorer.mesh.vertexCount(), median(v[0].seconds));
        }
        return 0;
    }

    // Each of our frames is the real display callback of the shape set up first;
    // the set-up is outside the timed draw, since show() runs before timing.
    show("sphere", "density", 100, DrawPath::VertexArrays, false);
    timePair("sphere density 100, vertex arrays / gluSphere 101x101", sphereFrame,
             [] { drawFrame(gluSphereScene); }, rounds);
    show("torus", nullptr, 0, DrawPath::VertexArrays, false);
    timePair("torus 50x50, vertex arrays / glutSolidTorus 49 sides 50 rings", sphereFrame,
             [] { drawFrame(glutTorusScene); }, rounds);

    // Immediate mode against vertex arrays, the same sphere: two meshes are not
    // needed, only the path changes between the two draws.
    show("sphere", "density", 100, DrawPath::VertexArrays, false);
    timePair("sphere density 100, immediate mode / vertex arrays",
             [] { explorer.path = DrawPath::Immediate; primview::display(); },
             [] { explorer.path = DrawPath::VertexArrays; primview::display(); }, rounds);
    show("sphere", "density", 100, DrawPath::VertexArrays, true);
    timePair("sphere density 100, overlay on / overlay off",
             [] { explorer.overlay = true; primview::display(); },
             [] { explorer.overlay = false; primview::display(); }, rounds);

    // What a frame costs before any shape: clear, light, overlay off, swap.
    show("sphere", "density", 100, DrawPath::VertexArrays, false);
    timePair("sphere density 100, vertex arrays / clear and swap alone", sphereFrame, [] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSwapBuffers();
    }, rounds);

    // The vertex-array frame against the vertex count.
    for (int density : {10, 20, 50, 100, 200, 400, 700, 1000}) {
        show("sphere", "density", density, DrawPath::VertexArrays, false);
        std::vector<FrameVariant> v = {{"va", "sphere", sphereFrame, {}}};
        timeRounds(v, rounds / 4 + 5, 3);
        std::printf("curve\tsphere density %d\t%zu\t%.4f\n", density, explorer.mesh.vertexCount(),
                    1e3 * median(v[0].seconds));
    }
    return 0;
}
