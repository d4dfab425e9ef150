#include "primview_driver.h"

#include "explorer.h"
#include "overlay.h"
#include "png_image.h"
#include "viewer_shell.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

using namespace prim;

namespace primview {
namespace {

const GLfloat diffuseColour[4] = {0.2f, 0.8f, 0.2f, 1.0f};   // the viewers' green
const GLfloat checkerColour[4] = {0.9f, 0.9f, 0.9f, 1.0f};   // lets the checker show its own tones
GLuint checkerTexture = 0;

void makeCheckerTexture()
{
    const int size = 64, square = 8;
    static unsigned char texels[size * size * 3];
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const unsigned char v = ((x / square + y / square) % 2) ? 255 : 60;
            for (int c = 0; c < 3; c++)
                texels[(y * size + x) * 3 + c] = v;
        }
    glGenTextures(1, &checkerTexture);
    glBindTexture(GL_TEXTURE_2D, checkerTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
}

void drawShape(GLFrame& frame)
{
    Explorer& e = explorer;
    const bool textured = e.checker && !e.mesh.texCoords.empty();
    if (e.style == DrawStyle::Normals && !e.normalLinesBuilt) {
        e.normalLinesBuilt = true;
        try {
            e.normalLines = normalLines(e.mesh, 0.08f);
        } catch (const std::bad_alloc&) {
            // Drawn without them; the window goes on.
            e.normalLines.clear();
            e.message = "out of memory: the normals' lines of " + std::to_string(e.mesh.vertexCount()) +
                        " vertices need more memory than there is; the shape is drawn without them";
            e.messageIsWarning = true;
        }
    }
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, e.twoSidedLighting ? 1 : 0);
    if (e.twoSidedLighting)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glFrontFace(e.frontFacesCounterClockwise ? GL_CCW : GL_CW);
    glPushMatrix();
    const float scale = e.zoom * e.fitScale;
    glScalef(scale, scale, scale);
    dragRotations(frame);
    glTranslatef(-e.fitCentre[0], -e.fitCentre[1], -e.fitCentre[2]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, textured ? checkerColour : diffuseColour);
    if (textured)
        glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 0.9f, 0.2f);  // the normals' lines, drawn unlit
    drawMesh(e.mesh, e.style, e.path, textured, e.normalLines);
    if (textured)
        glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

// While the latest values are built beside the window: how many vertices, for
// how long; while an export is written, its name and for how long.
std::string buildingLine()
{
    const Explorer& e = explorer;
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    char line[128];
    std::string lines;
    if (e.building) {
        std::snprintf(line, sizeof line, "building %llu vertices... %.1f s",
                      static_cast<unsigned long long>(e.requestedVertices), since(e.buildStart));
        lines = line;
    }
    if (e.exporting) {
        std::snprintf(line, sizeof line, "... %.1f s", since(e.exportStart));
        lines += (lines.empty() ? "" : "; ") + ("writing " + e.exportingName + line);
    }
    return lines;
}

// Work beside the window the idle callback waits for.
bool workBeside() { return explorer.building || explorer.exporting; }

// Every key of a batch of events has been handled when the frame comes, so the
// mesh is asked for once per frame, whatever the key repeat. A build that does
// not finish within about a frame goes on beside the window; the idle callback
// puts it on screen when it is done.
constexpr std::chrono::milliseconds frameBudget{16};

void idle()
{
    static auto lastShown = std::chrono::steady_clock::now();
    const std::uint64_t before = explorer.meshRequest;
    updateMesh(explorer.building ? frameBudget : std::chrono::milliseconds(0));
    updateExport(explorer.building ? std::chrono::milliseconds(0) : frameBudget);
    const auto now = std::chrono::steady_clock::now();
    // The new mesh or the export's end, or every quarter second the time taken.
    if (explorer.meshRequest != before || !workBeside() || now - lastShown > std::chrono::milliseconds(250)) {
        lastShown = now;
        glutPostRedisplay();
    }
    if (!workBeside())
        glutIdleFunc(nullptr);
}

// The shape, the overlay and a pending screenshot: the scene of the viewers' frame.
void drawScene(GLFrame& frame)
{
    drawShape(frame);
    Explorer& e = explorer;
    if (e.overlay) {
        OverlayInfo info{currentShape().name, &e.params, e.mesh.vertexCount(), e.mesh.triangleCount(),
                         e.frameMilliseconds, e.message, e.messageIsWarning, e.help,
                         e.editing ? &e.editText : nullptr, buildingLine()};
        std::vector<OverlayLine> lines = overlayLines(info);
        lines.insert(lines.begin() + 1, OverlayLine{drawingSummary(), false, false});
        drawOverlay(lines, e.width, e.height);
    }
    if (e.screenshotPending) {
        e.screenshotPending = false;
        writeScreenshot(e.width, e.height, readWindowPixels(e.width, e.height));
        glutPostRedisplay();  // show the message
    }
}

} // namespace

// Lit as the viewers light theirs, through their shell: one white positional
// light above and in front, white specular material on both faces, shininess 50.
// Whether both sides are lit (and nothing culled) follows the shape.
constexpr GLfloat lightPosition[4] = {0.0f, 1.0f, 2.0f, 1.0f};
constexpr GLfloat lightShininess[4] = {50.0f, 0.0f, 0.0f, 0.0f};
const ViewerSettings settings = {
    .program = "primview",
    .title = "Primitive explorer",
    .windowX = 0,
    .windowY = 0,
    .lightPosition = lightPosition,
    .lightShininess = lightShininess,
    .twoSidedLighting = true,
    .materialFace = GL_FRONT_AND_BACK,
    .resetModelView = false,
    .drawScene = drawScene,
};

void init()
{
    useViewerSettings(settings);
    ::init();
    // Zoom scales the model and the superquadrics' normals are not unit length.
    glEnable(GL_NORMALIZE);
    glPointSize(2.0f);
    makeCheckerTexture();
    selectShape(shapeIndex("torus"));
    resetView();
}

void startWith(const char* shape)
{
    selectShape(shapeIndex(shape));
    resetView();
}

void display()
{
    const auto start = std::chrono::steady_clock::now();
    const bool firstFrame = explorer.frameMilliseconds == 0.0;
    updateMesh(frameBudget);
    updateExport(std::chrono::milliseconds(0));
    if (workBeside())
        glutIdleFunc(idle);
    drawFrame(drawScene);
    explorer.frameMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The overlay shows the frame before; draw once more so the first picture has a time too.
    if (firstFrame)
        glutPostRedisplay();
}

void reshape(int w, int h)
{
    ::reshape(w, h);
    explorer.width = w;
    explorer.height = h > 0 ? h : 1;
}

void keyboard(unsigned char key, int, int)
{
    if (explorer.editing) {
        editKey(key);
        glutPostRedisplay();
        return;
    }
    switch (key) {
    case 'q':
        finishExporting();  // an export asked for is written before the program ends
        std::exit(0);
    case '\r': startEditing(); break;
    case 'h': explorer.help = !explorer.help; break;
    case 'o': explorer.overlay = !explorer.overlay; break;
    case 'r': resetView(); break;
    case '+':
    case '=': zoomBy(1); break;
    case '-':
    case '_': zoomBy(-1); break;
    case '\t': selectParam(glutGetModifiers() & GLUT_ACTIVE_SHIFT ? -1 : 1); break;
    case 'e': exportShape(); break;
    case 's': explorer.screenshotPending = true; break;
    default: return;
    }
    glutPostRedisplay();
}

void special(int key, int, int)
{
    if (explorer.editing)
        return;  // the field keeps the keys until Enter or Escape
    const int steps = glutGetModifiers() & GLUT_ACTIVE_SHIFT ? 10 : 1;
    switch (key) {
    case GLUT_KEY_UP: selectParam(-1); break;
    case GLUT_KEY_DOWN: selectParam(1); break;
    case GLUT_KEY_LEFT: stepParam(-steps); break;
    case GLUT_KEY_RIGHT: stepParam(steps); break;
    default: return;
    }
    glutPostRedisplay();
}

void mouse(int button, int state, int x, int y)
{
    // GLUT reports the wheel as buttons 3 (away from the user) and 4.
    if (button == 3 || button == 4) {
        if (state == GLUT_DOWN) {
            zoomBy(button == 3 ? 1 : -1);
            glutPostRedisplay();
        }
        return;
    }
    ::mouse(button, state, x, y);
}

void motion(int x, int y) { ::motion(x, y); }

void menu(int value)
{
    if (menuChoice(value))
        glutPostRedisplay();
}

void createMenus()
{
    const int shapes = glutCreateMenu(menu);
    const std::vector<ShapeInfo>& catalog = shapeCatalog();
    for (std::size_t k = 0; k < catalog.size(); k++)
        glutAddMenuEntry(catalog[k].name, menuShapeBase + int(k));
    const int styles = glutCreateMenu(menu);
    glutAddMenuEntry("Filled", menuStyleBase + int(DrawStyle::Filled));
    glutAddMenuEntry("Wireframe", menuStyleBase + int(DrawStyle::Wireframe));
    glutAddMenuEntry("Points", menuStyleBase + int(DrawStyle::Points));
    glutAddMenuEntry("Normals", menuStyleBase + int(DrawStyle::Normals));
    const int paths = glutCreateMenu(menu);
    glutAddMenuEntry("Vertex arrays", menuPathBase + int(DrawPath::VertexArrays));
    glutAddMenuEntry("Immediate mode", menuPathBase + int(DrawPath::Immediate));
    const int exports = glutCreateMenu(menu);
    for (const prim::FormatInfo& f : prim::meshFormats())
        glutAddMenuEntry(f.label, menuExportBase + int(f.format));
    glutCreateMenu(menu);
    glutAddSubMenu("Shape", shapes);
    glutAddSubMenu("Draw style", styles);
    glutAddMenuEntry("Two-sided lighting on/off", menuTwoSided);
    glutAddMenuEntry("Checker texture on/off", menuChecker);
    glutAddSubMenu("Draw path", paths);
    glutAddSubMenu("Export", exports);
    glutAddMenuEntry("Screenshot", menuScreenshot);
    glutAddMenuEntry("Quit", menuQuit);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

void registerCallbacks()
{
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
}

} // namespace primview
