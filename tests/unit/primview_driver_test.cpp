// primview's callbacks and menu actions through the GL recorder: what each
// choice draws, the overlay's text, export and screenshot files, quitting.
#include "background_build.h"
#include "explorer.h"
#include "overlay.h"
#include "glrecorder.h"
#include "primview_driver.h"
#include "shape_params.h"
#include "command_line.h"
#include "mesh_report.h"

#include <GL/glut.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace prim;

namespace {

using glrec::Call;

// A file that cannot be opened reads as an empty string, so a comparison alone does not show that
// a file was written; the export test asserts that its file exists first. Binary mode keeps the
// bytes as they are on disk.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The overlay's lines as drawn: the characters after each glRasterPos2i, with
// whether the colour before it was the highlight.
struct DrawnLine {
    std::string text;
    bool highlighted;
};
// The calls of the last frame() alone.
std::vector<Call> recent;

// Looks through `recent`, the last frame() alone. glrec::named, used once further down, looks
// through everything recorded since the reset.
std::vector<Call> named(const std::string& name)
{
    std::vector<Call> out;
    for (const Call& c : recent)
        if (c.name == name)
            out.push_back(c);
    return out;
}

// Rebuilds the text from the GL calls: a raster position starts a line and each bitmap character
// adds to the last one. So the tests read what reaches the screen and not the strings the overlay
// was given.
std::vector<DrawnLine> overlayText()
{
    std::vector<DrawnLine> lines;
    // GL's current colour lasts until the next change, so the flag is kept across lines: one
    // glColor3f can serve several of them.
    bool yellow = false;
    for (const Call& c : recent) {
        // Full red and green with little blue is the highlight's yellow. White has blue 1 and is
        // not counted.
        if (c.name == "glColor3f")
            yellow = c.args[0].f == 1.0f && c.args[1].f == 1.0f && c.args[2].f < 0.5f;
        else if (c.name == "glRasterPos2i")
            lines.push_back({"", yellow});
        else if (c.name == "glutBitmapCharacter" && !lines.empty())
            lines.back().text += char(c.args[1].i);
    }
    return lines;
}

bool hasLine(const std::string& text, bool highlighted)
{
    for (const DrawnLine& l : overlayText())
        if (l.text == text && l.highlighted == highlighted)
            return true;
    return false;
}

// Gives the first match, or -1 when the call is missing. The tests use the sign to ask whether a
// call was made and compare two results to ask which came first.
int indexOf(const Call& wanted)
{
    const auto& s = recent;
    for (std::size_t k = 0; k < s.size(); k++)
        if (s[k] == wanted)
            return int(k);
    return -1;
}

// Sets the viewer up once for each test without a window: the GL and GLUT calls go to the
// recorder, which also keeps the registered callbacks, so the tests act as GLUT's main loop by
// calling them. `explorer` is the viewer's global state that both sides share.
class PrimviewDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder's log and `explorer` are global and outlive a test, so both are cleared
        // before the viewer is started. The reshape is called by hand because there is no window
        // to send the first one.
        glrec::reset();
        explorer = Explorer{};
        primview::init();
        primview::createMenus();
        primview::registerCallbacks();
        primview::reshape(800, 600);
        // The process id and the test's name keep tests that run at the same time in folders of
        // their own. The folder is made the current one, because the viewer writes its files under
        // names without a path.
        dir = std::filesystem::temp_directory_path() /
              ("primview_test_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        before = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override
    {
        // The process leaves the folder before it is deleted, and the next test finds the folder
        // it started from.
        std::filesystem::current_path(before);
        std::filesystem::remove_all(dir);
    }
    // One frame, recorded alone, once the mesh of the current values is there.
    void frame()
    {
        // Waits for a pending build, so the frame shows the mesh of the current values and not an
        // older one. The tests of the worker thread call the display callback themselves, since
        // this wait would hide what they look at.
        finishBuilding();
        // Clears Shift as well, so a modifier set before a frame does not last past it; a test
        // that needs Shift again sets it again.
        glrec::setModifiers(0);
        // The log keeps growing, so its length before the display call marks where this frame
        // starts. What follows is copied into `recent`.
        const std::size_t mark = glrec::calls().size();
        glrec::callbacks().display();
        recent.assign(glrec::calls().begin() + long(mark), glrec::calls().end());
    }
    // The action depends on the value alone: each group of entries has a base to which an index is
    // added, as in menuShapeBase + shapeIndex("cone"). One menu callback can therefore be used for
    // the entries of every submenu.
    void choose(int value) { glrec::callbacks().menus.back()(value); }
    std::filesystem::path dir, before;
};

TEST_F(PrimviewDriver, TheMenuOffersEveryShapeAndEveryAction)
{
    // The menus are made in SetUp, outside any frame, so named() is given the whole log for this
    // test.
    recent = glrec::calls();
    std::vector<std::string> top, shapes;
    int menu = 0;
    // An entry belongs to the menu created last before it, so the loop remembers that menu's id.
    // Menu 1 is the list of shapes; the entries of all others land in `top`.
    for (const Call& c : glrec::calls()) {
        if (c.name == "glutCreateMenu")
            menu = int(c.args[0].i);
        if (c.name == "glutAddMenuEntry" || c.name == "glutAddSubMenu")
            (menu == 1 ? shapes : top).push_back(c.args[0].s);
    }
    // `top` also holds the entries of the other submenus, which were added earlier. The main menu
    // is filled last, so its entries are the final eight.
    EXPECT_EQ(std::vector<std::string>(top.end() - 8, top.end()),
              (std::vector<std::string>{"Shape", "Draw style", "Two-sided lighting on/off",
                                        "Checker texture on/off", "Draw path", "Export", "Screenshot",
                                        "Quit"}));
    ASSERT_EQ(shapes.size(), shapeCatalog().size());
    for (std::size_t k = 0; k < shapes.size(); k++)
        EXPECT_EQ(shapes[k], shapeCatalog()[k].name);
    EXPECT_EQ(named("glutAttachMenu").back(), glrec::C("glutAttachMenu", {glrec::I(GLUT_RIGHT_BUTTON)}));
}

TEST_F(PrimviewDriver, AFrameDrawsTheMeshFromItsOwnArraysWithOneDrawElements)
{
    choose(menuShapeBase + int(shapeIndex("sphere")));
    EXPECT_STREQ(currentShape().name, "sphere");
    const Mesh expected = shapeMesh(currentShape().defaults);
    // The mesh is there as soon as the shape is chosen, before any frame.
    ASSERT_EQ(explorer.mesh.triangles, expected.triangles);
    frame();
    // The recorder keeps pointers as integers, so an address is turned into one to be compared.
    // The mesh's arrays are looked at after the frame, because a rebuilt mesh would have them
    // elsewhere.
    const auto address = [](const void* p) { return glrec::I(reinterpret_cast<long long>(p)); };
    const Mesh& m = explorer.mesh;
    const int vp = indexOf(glrec::C("glVertexPointer", {glrec::I(3), glrec::I(GL_FLOAT), glrec::I(0), address(m.positions.data())}));
    const int np = indexOf(glrec::C("glNormalPointer", {glrec::I(GL_FLOAT), glrec::I(0), address(m.normals.data())}));
    const int draw = indexOf(glrec::C("glDrawElements", {glrec::I(GL_TRIANGLES), glrec::I((long long)m.triangles.size()),
                                                         glrec::I(GL_UNSIGNED_INT), address(m.triangles.data())}));
    EXPECT_GE(vp, 0);
    EXPECT_GE(np, 0);
    // GL reads the arrays at the draw call through the pointers set before it, so both pointers
    // have to come first.
    EXPECT_GT(draw, vp);
    EXPECT_GT(draw, np);
    EXPECT_EQ(named("glDrawElements").size(), 1u);
    EXPECT_TRUE(glrec::batches(recent).empty()) << "immediate-mode geometry in the vertex-array path";
    EXPECT_EQ(named("glutSwapBuffers").size(), 1u);
}

TEST_F(PrimviewDriver, ImmediateModeSendsTheSameTrianglesBitForBit)
{
    choose(menuShapeBase + int(shapeIndex("wedge")));
    choose(menuPathBase + int(DrawPath::Immediate));
    frame();
    EXPECT_TRUE(named("glDrawElements").empty());
    const auto b = glrec::batches(recent);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].mode, GLenum(GL_TRIANGLES));
    const Mesh& m = explorer.mesh;
    ASSERT_EQ(b[0].vertices.size(), m.triangles.size());
    for (std::size_t k = 0; k < m.triangles.size(); k++) {
        // Immediate mode has no indices: the k-th vertex sent is the one that triangles[k] names.
        // A vertex shared by several triangles is sent again for each of them, so the batch is as
        // long as the index list and not as the vertex list.
        const std::uint32_t v = m.triangles[k];
        for (int c = 0; c < 3; c++) {
            ASSERT_EQ(glrec::bits(b[0].vertices[k].pos[c]), glrec::bits(m.positions[3 * v + c])) << k;
            ASSERT_EQ(glrec::bits(b[0].vertices[k].normal[c]), glrec::bits(m.normals[3 * v + c])) << k;
        }
    }
}

TEST_F(PrimviewDriver, DrawStylesFromTheMenu)
{
    const Mesh& m = explorer.mesh;
    const long long n = (long long)m.vertexCount();
    choose(menuStyleBase + int(DrawStyle::Wireframe));
    frame();
    const int line = indexOf(glrec::C("glPolygonMode", {glrec::I(GL_FRONT_AND_BACK), glrec::I(GL_LINE)}));
    const int draw = indexOf(named("glDrawElements").at(0));
    const int fill = indexOf(glrec::C("glPolygonMode", {glrec::I(GL_FRONT_AND_BACK), glrec::I(GL_FILL)}));
    // The order is what matters: lines are set before the draw and fill after it, so the wireframe
    // does not carry over to what is drawn later.
    EXPECT_TRUE(line >= 0 && line < draw && draw < fill) << line << " " << draw << " " << fill;

    choose(menuStyleBase + int(DrawStyle::Points));
    frame();
    EXPECT_EQ(named("glDrawArrays"), (std::vector<Call>{glrec::C("glDrawArrays", {glrec::I(GL_POINTS), glrec::I(0), glrec::I(n)})}));
    EXPECT_TRUE(named("glDrawElements").empty());

    choose(menuStyleBase + int(DrawStyle::Normals));
    frame();
    EXPECT_EQ(named("glDrawElements").size(), 1u);
    // The shape itself is drawn as usual, and then one line for each vertex. A line has two ends,
    // hence 2n vertices from 0.
    EXPECT_EQ(named("glDrawArrays"), (std::vector<Call>{glrec::C("glDrawArrays", {glrec::I(GL_LINES), glrec::I(0), glrec::I(2 * n)})}));
    // Lighting goes off before the lines are drawn, since they have no normals of their own to be
    // lit by.
    EXPECT_LT(indexOf(glrec::C("glDisable", {glrec::I(GL_LIGHTING)})), indexOf(named("glDrawArrays")[0]));
}

TEST_F(PrimviewDriver, TwoSidedLightingAndTheCheckerToggle)
{
    const auto twoSided = [](int on) { return glrec::C("glLightModeli", {glrec::I(GL_LIGHT_MODEL_TWO_SIDE), glrec::I(on)}); };
    const Call cull = glrec::C("glEnable", {glrec::I(GL_CULL_FACE)});
    const Call noCull = glrec::C("glDisable", {glrec::I(GL_CULL_FACE)});
    frame();  // the torus is closed: one side lit, back faces culled
    EXPECT_GE(indexOf(twoSided(0)), 0);
    EXPECT_GE(indexOf(cull), 0);
    // Both sides lit also means that back faces are kept: with culling still on, the inner side
    // would be lit but not drawn.
    choose(menuTwoSided);
    frame();
    EXPECT_GE(indexOf(twoSided(1)), 0);
    EXPECT_GE(indexOf(noCull), 0);
    choose(menuShapeBase + int(shapeIndex("wedge")));  // open: both sides lit, nothing culled
    frame();
    EXPECT_GE(indexOf(twoSided(1)), 0);
    EXPECT_GE(indexOf(noCull), 0);
    // The choice made for the torus does not outlive it. Each new shape is lit by whether it is
    // closed, so the sphere is culled again although two-sided lighting was switched on earlier.
    choose(menuShapeBase + int(shapeIndex("sphere")));
    frame();
    EXPECT_GE(indexOf(cull), 0);

    choose(menuChecker);  // the torus has no texture coordinates
    frame();
    // The checker stays chosen but has no effect on a shape without texture coordinates, so
    // texturing is not enabled. It appears at sq-sphere, which has them, without being chosen
    // again.
    EXPECT_LT(indexOf(glrec::C("glEnable", {glrec::I(GL_TEXTURE_2D)})), 0);
    choose(menuShapeBase + int(shapeIndex("sq-sphere")));
    ASSERT_FALSE(explorer.mesh.texCoords.empty());
    frame();
    EXPECT_GE(indexOf(glrec::C("glEnable", {glrec::I(GL_TEXTURE_2D)})), 0);
    EXPECT_EQ(named("glTexCoordPointer").size(), 1u);
    // The superquadrics wind clockwise seen from outside.
    EXPECT_GE(indexOf(glrec::C("glFrontFace", {glrec::I(GL_CW)})), 0);
}

TEST_F(PrimviewDriver, ArrowsSelectAndStepAndTheOverlaySaysSo)
{
    frame();
    EXPECT_TRUE(hasLine("Shape: torus", false));
    // The selected row carries a "> " and the highlight; the others are indented by two spaces so
    // that the names line up.
    EXPECT_TRUE(hasLine("> wraps = 50", true));
    EXPECT_TRUE(hasLine("  segments = 50", false));
    EXPECT_TRUE(hasLine(std::to_string(explorer.mesh.vertexCount()) + " vertices, " +
                            std::to_string(explorer.mesh.triangleCount()) + " triangles", false));

    // Right adds one step to wraps, 50 to 51. Down moves to segments, and with Shift an arrow
    // takes ten steps, so Left brings 50 to 40. Shift is set after the first two keys because it
    // would change them too.
    glrec::callbacks().special(GLUT_KEY_RIGHT, 0, 0);
    glrec::callbacks().special(GLUT_KEY_DOWN, 0, 0);
    glrec::setModifiers(GLUT_ACTIVE_SHIFT);
    glrec::callbacks().special(GLUT_KEY_LEFT, 0, 0);
    frame();
    EXPECT_EQ(explorer.params.values[0], 51);
    EXPECT_EQ(explorer.params.values[1], 40);
    EXPECT_TRUE(hasLine("  wraps = 51", false));
    EXPECT_TRUE(hasLine("> segments = 40", true));
    EXPECT_EQ(explorer.mesh.triangles, shapeMesh(shapeValues(currentShape(), explorer.params)).triangles);

    // The selection is on row 1: the first Up goes to row 0, the second goes round to the last
    // row. Shift+Tab then moves one back, to the row before the last.
    glrec::callbacks().special(GLUT_KEY_UP, 0, 0);
    glrec::callbacks().special(GLUT_KEY_UP, 0, 0);  // wraps round to the last
    EXPECT_EQ(explorer.params.selected, explorer.params.rows.size() - 1);
    glrec::setModifiers(GLUT_ACTIVE_SHIFT);
    glrec::callbacks().keyboard('\t', 0, 0);
    EXPECT_EQ(explorer.params.selected, explorer.params.rows.size() - 2);
}

TEST_F(PrimviewDriver, AChangePastTheVertexLimitIsRefusedAndSaid)
{
    // The torus's wraps may reach millions, but not with 50 segments as well.
    choose(menuShapeBase + int(shapeIndex("torus")));
    // A reference to the viewer's live parameters, so the changes below act on the program. The
    // search further down works on the copy `v` and leaves them alone.
    ParamState& p = explorer.params;
    p.selected = 0;
    while (p.rows[p.selected].name != "wraps")
        p.selected++;
    // The largest count of wraps within the limit (found without building it).
    ParamState v = p;
    // A bisection where `lo` fits and `hi` does not: 10 million wraps of 50 segments would be a
    // billion vertices. It ends with the two one apart, at 499999 wraps with 49999902 vertices;
    // one more makes 50000002.
    double lo = 3, hi = 1e7;
    while (hi - lo > 1) {
        v.values[p.selected] = std::floor((lo + hi) / 2.0);
        (shapeFacts(shapeValues(currentShape(), v)).vertices <= maxVertices ? lo : hi) = v.values[p.selected];
    }
    p.values[p.selected] = lo;
    const std::vector<double> before = p.values;
    // The step must leave all values as they were, not stop at a nearer one, and say why in the
    // overlay.
    EXPECT_FALSE(stepParam(1));
    EXPECT_EQ(p.values, before);
    EXPECT_TRUE(explorer.messageIsWarning);
    EXPECT_NE(explorer.message.find("over the limit of 50000000"), std::string::npos) << explorer.message;
    // Back to small values before the frame, which would otherwise wait for nearly 50 million
    // vertices to be built. The values are set directly, so the message stays to be drawn.
    p.values = defaultParams(paramRows(currentShape())).values;
    frame();
    bool said = false;
    for (const DrawnLine& l : overlayText())
        said = said || l.text == explorer.message;
    EXPECT_TRUE(said);
}

TEST_F(PrimviewDriver, ExportWritesWhatPrimgenWritesForTheSameValues)
{
    choose(menuShapeBase + int(shapeIndex("wedge")));
    glrec::callbacks().special(GLUT_KEY_RIGHT, 0, 0);  // centre x 0.1
    for (MeshFormat f : {MeshFormat::Ply, MeshFormat::Stl, MeshFormat::Obj, MeshFormat::Glb}) {
        testing::internal::CaptureStdout();
        choose(menuExportBase + int(f));
        // Exports run on another thread, so the test waits here before it reads the captured
        // output or the file.
        finishExporting();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string name = exportName();
        EXPECT_EQ(out, "wrote " + name + "\n");
        ASSERT_TRUE(std::filesystem::exists(name)) << name;

        // Turns the viewer's rows back into a command line. paramStarts gives the first row of
        // each parameter and paramText its value with all components, so the centre's three rows
        // become one "--center 0.1,0,0".
        std::vector<std::string> args = {currentShape().name};
        for (std::size_t first : paramStarts(explorer.params))
            args.insert(args.end(), {"--" + explorer.params.rows[first].name, paramText(explorer.params, first)});
        // The same name in another folder: an OBJ names its MTL inside.
        std::filesystem::create_directories("primgen");
        const std::string theirs = "primgen/" + name;
        args.insert(args.end(), {"-o", theirs});
        // The command line program is run with the same values and both files are compared byte
        // for byte, so the viewer cannot drift from it in any format.
        ASSERT_EQ(runPrimgen(args), 0);
        EXPECT_TRUE(fileBytes(name) == fileBytes(theirs)) << name << " differs from primgen's";
        if (f == MeshFormat::Obj) {
            EXPECT_TRUE(fileBytes(mtlPathFor(name)) == fileBytes(mtlPathFor(theirs)));
        }
    }
    // Only what differs from the defaults is in the name.
    EXPECT_EQ(exportName(), "wedge_center0.1x0x0.glb");
}

TEST_F(PrimviewDriver, AFailedWriteIsReportedAndTheProgramGoesOn)
{
    std::filesystem::remove_all(dir);  // the current folder is gone
    testing::internal::CaptureStderr();
    choose(menuExportBase + int(MeshFormat::Ply));
    finishExporting();
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 tests for a beginning: the line starts with the program and the file's
    // name, and the system's reason after them is left open.
    EXPECT_EQ(err.rfind("primview: cannot write " + exportName() + ": ", 0), 0u) << err;
    EXPECT_TRUE(explorer.messageIsWarning);
    frame();
    EXPECT_EQ(named("glDrawElements").size(), 1u);
    std::filesystem::create_directories(dir);
}

TEST_F(PrimviewDriver, AScreenshotIsAPngOfTheWindowTopRowFirst)
{
    primview::reshape(320, 200);
    // The menu just asks for the picture; it is taken by the next frame. The pixels must be read
    // before the swap, because the back buffer's content is undefined after it.
    choose(menuScreenshot);
    frame();
    const int read = indexOf(glrec::C("glReadPixels", {glrec::I(0), glrec::I(0), glrec::I(320), glrec::I(200),
                                                       glrec::I(GL_RGB), glrec::I(GL_UNSIGNED_BYTE)}));
    EXPECT_GE(read, 0);
    EXPECT_LT(read, indexOf(named("glutSwapBuffers").at(0)));
    const std::string name = screenshotName();
    FILE* f = std::fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // Reads the whole picture at once. The rows belong to the libpng structures and are freed with
    // them, so they must be checked before the destroy call.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    EXPECT_EQ(png_get_image_width(png, info), 320u);
    EXPECT_EQ(png_get_image_height(png, info), 200u);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    png_bytepp rows = png_get_rows(png, info);
    // The recorder fills GL's row r (bottom up) with r.
    EXPECT_EQ(rows[0][0], 199);
    // GL counts rows from the bottom and PNG from the top, so PNG row y is GL row 199 - y: row 0
    // holds 199, row 199 holds 0, row 50 holds 149. Byte 959 is the last of a row of 320 x 3
    // bytes.
    EXPECT_EQ(rows[199][959], 0);
    EXPECT_EQ(rows[50][3], 149);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    EXPECT_EQ(explorer.message, "wrote " + name);
}

TEST_F(PrimviewDriver, WheelZoomsRResetsTheView)
{
    // The wheel arrives as button 3, pressed and released. One of the two must count and not both:
    // 1.1 and not 1.21.
    glrec::callbacks().mouse(3, GLUT_DOWN, 10, 10);
    glrec::callbacks().mouse(3, GLUT_UP, 10, 10);
    EXPECT_EQ(explorer.zoom, 1.1f);
    glrec::callbacks().mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    // The drag goes 10 right and 5 up. Right turns the shape by 10 degrees about y; up, where
    // GLUT's y gets smaller, takes 5 degrees off the tilt about x.
    glrec::callbacks().motion(110, 95);
    frame();
    const float zoomed = 1.1f * explorer.fitScale;
    EXPECT_GE(indexOf(glrec::C("glScalef", {glrec::F(zoomed), glrec::F(zoomed), glrec::F(zoomed)})), 0);
    EXPECT_GE(indexOf(glrec::C("glRotatef", {glrec::F(startTilt - 5.0f), glrec::F(1), glrec::F(0), glrec::F(0)})), 0);
    EXPECT_GE(indexOf(glrec::C("glRotatef", {glrec::F(10.0f), glrec::F(0), glrec::F(1), glrec::F(0)})), 0);
    // Afterwards the zoom is 1 and the angles are those at the start, so the scale sent is the fit
    // alone.
    glrec::callbacks().keyboard('r', 0, 0);
    frame();
    const float fitted = explorer.fitScale;
    EXPECT_GE(indexOf(glrec::C("glScalef", {glrec::F(fitted), glrec::F(fitted), glrec::F(fitted)})), 0);
    EXPECT_GE(indexOf(glrec::C("glRotatef", {glrec::F(startTilt), glrec::F(1), glrec::F(0), glrec::F(0)})), 0);
    EXPECT_GE(indexOf(glrec::C("glRotatef", {glrec::F(0), glrec::F(0), glrec::F(1), glrec::F(0)})), 0);
}

TEST_F(PrimviewDriver, QuitFromTheMenuOrQEndsWithStatusZero)
{
    // EXPECT_EXIT runs its statement in a child process, so the test goes on after each quit, and
    // the second check starts from the state before the first.
    EXPECT_EXIT(choose(menuQuit), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(glrec::callbacks().keyboard('q', 0, 0), ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// The row of parameter `name`'s component `component`.
std::size_t rowOf(const char* name, int component = 0)
{
    const ParamState& p = explorer.params;
    for (std::size_t k = 0; k < p.rows.size(); k++)
        if (p.rows[k].name == name && p.rows[k].component == component)
            return k;
    // A function that returns a value cannot use ASSERT, so the failure is recorded and row 0
    // returned; the test goes on and is already marked as failed.
    ADD_FAILURE() << "no row " << name;
    return 0;
}

void selectRow(const char* name, int component = 0) { explorer.params.selected = rowOf(name, component); }

// Sends each character through the keyboard callback as GLUT would: "\r" is Enter, which opens the
// field and closes it again, "\b" is Backspace and "\x1b" is Escape.
void type(const std::string& keys)
{
    for (char k : keys)
        glrec::callbacks().keyboard(static_cast<unsigned char>(k), 0, 0);
}

// An empty string means there is no such line. Useful for lines whose end changes, such as the
// time an export has taken.
std::string overlayLineStartingWith(const std::string& start)
{
    for (const DrawnLine& l : overlayText())
        if (l.text.rfind(start, 0) == 0)
            return l.text;
    return "";
}

// A large export is written beside the window: the frame comes at once and
// says what is being written and for how long, a second export meanwhile is
// refused in the overlay, and the idle callback reports the file when it is
// whole; q waits for it.
TEST_F(PrimviewDriver, ALargeExportIsWrittenBesideTheWindow)
{
    choose(menuShapeBase + int(shapeIndex("sphere")));
    selectRow("density");
    type("\r1500\r");  // 4.5 million vertices
    frame();
    const std::string name = exportName();
    testing::internal::CaptureStdout();
    glrec::callbacks().keyboard('e', 0, 0);
    glrec::setModifiers(0);
    // The frame is recorded by hand, as frame() does it but without any waiting, straight after
    // the key that started the export.
    const std::size_t mark = glrec::calls().size();
    glrec::callbacks().display();
    recent.assign(glrec::calls().begin() + long(mark), glrec::calls().end());
    ASSERT_TRUE(explorer.exporting) << "the export was written before the frame";
    EXPECT_EQ(overlayLineStartingWith("writing ").rfind("writing " + name + "... ", 0), 0u)
        << overlayLineStartingWith("writing ");
    EXPECT_EQ(named("glDrawElements").size(), 1u);
    glrec::callbacks().keyboard('e', 0, 0);
    EXPECT_EQ(explorer.message, "export of " + name + " refused: " + name + " is being written");
    // The idle callback is what notices the finished file. It must be set while the worker runs
    // and taken away afterwards, or GLUT would call it without pause and keep a processor busy.
    ASSERT_NE(glrec::callbacks().idle, nullptr) << "nothing polls for the finished export";
    // Plays GLUT's part: idle is called until it finds the file whole, reports it and clears the
    // flag.
    while (explorer.exporting)
        glrec::callbacks().idle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "wrote " + name + "\n");
    EXPECT_EQ(explorer.message, "wrote " + name);
    EXPECT_GT(std::filesystem::file_size(name), 10000000u);
    EXPECT_EQ(glrec::callbacks().idle, nullptr) << "the idle callback stays on after the export";
    // Quitting while one is written waits for it.
    std::filesystem::remove(name);
    // Both keys are pressed in the child process, which ends; the parent's own state has no export
    // running. The folder is shared, so the parent can see whether the child finished the file
    // before it left.
    EXPECT_EXIT((glrec::callbacks().keyboard('e', 0, 0), glrec::callbacks().keyboard('q', 0, 0)),
                ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::exists(name)) << "q did not wait for the export";
}

TEST_F(PrimviewDriver, KeyRepeatsMakeOneBuildAndALongOneRunsBesideTheWindow)
{
    choose(menuShapeBase + int(shapeIndex("sphere")));
    selectRow("density");
    frame();
    // Counts finished builds, so the difference after the frame tells how many the thirty key
    // presses caused.
    const std::uint64_t builds = buildsDone();
    glrec::setModifiers(GLUT_ACTIVE_SHIFT);
    for (int k = 0; k < 30; k++)  // a held Shift+Right: thirty repeats before the next frame
        glrec::callbacks().special(GLUT_KEY_RIGHT, 0, 0);
    frame();
    // Shift makes a step ten: 100 + 30 x 10 = 400.
    EXPECT_EQ(explorer.params.values[explorer.params.selected], 400);
    EXPECT_EQ(buildsDone(), builds + 1) << "the repeats were built one by one";
    // meshValues are the values the mesh on screen was built from. Being equal to the parameters
    // is what says that no build is due.
    EXPECT_EQ(explorer.meshValues, explorer.params.values);

    // Density 2000: eight million vertices, far more than a frame's work. The
    // frame comes at once with the old mesh, says it is building, and the idle
    // callback brings the new mesh in when it is done.
    const std::size_t before = explorer.mesh.vertexCount();
    type("\r2000\r");
    EXPECT_FALSE(explorer.editing);
    glrec::setModifiers(0);
    // Recorded by hand, because frame() would first wait for the build and there would be no old
    // mesh to find.
    const std::size_t mark = glrec::calls().size();
    glrec::callbacks().display();
    recent.assign(glrec::calls().begin() + long(mark), glrec::calls().end());
    EXPECT_TRUE(explorer.building);
    EXPECT_EQ(explorer.mesh.vertexCount(), before) << "the frame waited for the build";
    EXPECT_EQ(named("glDrawElements").size(), 1u) << "the old mesh is not drawn meanwhile";
    // The count comes from the facts, which need no mesh, so the overlay can name it while the
    // build still runs. Afterwards the finished mesh must have just as many.
    const std::uint64_t predicted = shapeFacts(shapeValues(currentShape(), explorer.params)).vertices;
    EXPECT_EQ(overlayLineStartingWith("building ").rfind("building " + std::to_string(predicted) + " vertices", 0), 0u)
        << overlayLineStartingWith("building ");
    ASSERT_NE(glrec::callbacks().idle, nullptr) << "nothing polls for the finished mesh";
    while (explorer.building)
        glrec::callbacks().idle();
    EXPECT_EQ(glrec::callbacks().idle, nullptr) << "the idle callback stays on after the build";
    EXPECT_EQ(explorer.mesh.vertexCount(), predicted);
    EXPECT_EQ(explorer.meshValues, explorer.params.values);
    EXPECT_EQ(glrec::named("glutPostRedisplay").empty(), false);
}

// Memory runs out on the worker thread (an address space limit a little above
// what the program holds): the window says so in one line, goes back to the
// values of the shape it shows, and goes on drawing it.
TEST_F(PrimviewDriver, OutOfMemoryOnTheWorkerIsSaidAndTheShapeOnScreenStays)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "SKIPPED: AddressSanitizer ends the program on a failed allocation instead of throwing; "
                    "the release build runs this";
#endif
    choose(menuShapeBase + int(shapeIndex("torus")));
    frame();
    const std::vector<double> shown = explorer.params.values;
    const std::size_t vertices = explorer.mesh.vertexCount();
    selectRow("wraps");
    // The first number in /proc/self/statm is the program's whole address space in pages. The
    // limit is set 300 MiB above it, so what is already held stays usable and a large new
    // allocation fails.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    rlimit tight = old;
    tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(300) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    // 490000 wraps of 50 segments are 49000002 vertices, within the vertex limit, so the request
    // is accepted. Their positions alone, three floats each, need about 588 MB, which the limit
    // does not allow.
    type("\r490000\r");
    finishBuilding();
    // The old limit comes back before anything is checked, so the test's own strings and messages
    // have memory to work with.
    setrlimit(RLIMIT_AS, &old);
    // The parameters have gone back to the old values by now, so the refused count is worked out
    // from a copy with the wraps put in again.
    const std::uint64_t wanted = shapeFacts(shapeValues(currentShape(), [&] {
        ParamState p = explorer.params;
        p.values[rowOf("wraps")] = 490000;
        return p;
    }())).vertices;
    EXPECT_EQ(explorer.message, "out of memory: " + std::to_string(wanted) +
                                    " vertices need more memory than there is; back to the shape shown");
    EXPECT_TRUE(explorer.messageIsWarning);
    // Values and mesh must go back together. If the refused values stayed, the next frame would
    // ask for the same impossible build again.
    EXPECT_EQ(explorer.params.values, shown);
    EXPECT_EQ(explorer.meshValues, shown);
    frame();
    EXPECT_EQ(explorer.mesh.vertexCount(), vertices);
    EXPECT_EQ(named("glDrawElements").size(), 1u);
    EXPECT_FALSE(overlayLineStartingWith("out of memory").empty());
    // And it builds again.
    type("\r30\r");
    frame();
    EXPECT_EQ(explorer.params.values[rowOf("wraps")], 30);
    EXPECT_EQ(explorer.meshValues, explorer.params.values);

    // The normals' lines, made on the window's thread, of a mesh that fits but
    // whose lines do not: drawn without them, and said.
    type("\r100000\r");  // 10 million vertices
    frame();
    std::ifstream("/proc/self/statm") >> pages;
    // Measured again, since the program has grown by the new mesh. Its 10000002 vertices need
    // 20000004 line ends, and 100 MiB would leave about 5 bytes for each, too little for a
    // position.
    tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(100) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    choose(menuStyleBase + int(DrawStyle::Normals));
    frame();
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(explorer.message, "out of memory: the normals' lines of " + std::to_string(explorer.mesh.vertexCount()) +
                                    " vertices need more memory than there is; the shape is drawn without them");
    // No half-filled lines are left behind, and the shape itself is still drawn by the one
    // glDrawElements.
    EXPECT_TRUE(explorer.normalLines.empty());
    EXPECT_EQ(named("glDrawElements").size(), 1u);
}

TEST_F(PrimviewDriver, ATypedValueIsReadAsPrimgenReadsItAndCheckedBeforeAnythingIsBuilt)
{
    choose(menuShapeBase + int(shapeIndex("sphere")));
    struct Case {
        const char* param;
        int component;
        std::string keys;                  // after Enter, before the closing Enter
        std::vector<double> centre;        // the centre afterwards
        double radius;                     // the radius afterwards
        std::string refusal;               // "" when taken
    };
    // The keys are filtered while typing: in "1x,5" the letter and the comma are dropped, leaving
    // 15. What passes the filter may still be no number, like "1..5", and that is refused at
    // Enter.
    const std::vector<Case> cases = {
        {"radius", 0, "2.5", {0, 0, 0}, 2.5, ""},
        {"radius", 0, "+.5", {0, 0, 0}, 0.5, ""},
        {"radius", 0, "1x,5", {0, 0, 0}, 15, ""},       // no letters, and no comma in a single value
        {"radius", 0, "33\b", {0, 0, 0}, 3, ""},        // Backspace
        {"radius", 0, "-1", {0, 0, 0}, 1, "radius must be"},
        {"radius", 0, "1..5", {0, 0, 0}, 1, "radius must be a number, not '1..5'"},
        {"radius", 0, "", {0, 0, 0}, 1, "radius has an empty value"},
        {"center", 1, "0.5", {0, 0.5, 0}, 1, ""},       // the selected component alone
        {"center", 2, "1,2,3", {1, 2, 3}, 1, ""},       // with commas, every component
        {"center", 0, "1,2", {0, 0, 0}, 1, "center takes 3 numbers"},
        {"density", 0, "1000000", {0, 0, 0}, 1, "density must be a whole number from 4 to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.param) + " '" + c.keys + "'");
        // Each case starts from the defaults. The frame after this builds them if needed, so the
        // request number read next is settled and any later rise comes from the typed value.
        explorer.params.values = defaultParams(paramRows(currentShape())).values;
        frame();
        explorer.message.clear();
        const std::uint64_t requests = lastRequest();
        selectRow(c.param, c.component);
        type("\r" + c.keys);
        ASSERT_TRUE(explorer.editing);
        frame();
        EXPECT_NE(overlayLineStartingWith("> " + std::string(c.param)).find("_]"), std::string::npos)
            << "the field is not shown";
        type("\r");
        EXPECT_EQ(explorer.editing, !c.refusal.empty()) << "a refusal keeps the field open, a value closes it";
        const std::size_t centre = rowOf("center");
        const std::size_t radius = rowOf("radius");
        // The three components of the centre are rows next to each other, starting at component 0,
        // and are compared together to show that the ones not typed kept their values.
        EXPECT_EQ(std::vector<double>(explorer.params.values.begin() + long(centre),
                                      explorer.params.values.begin() + long(centre) + 3),
                  c.centre);
        EXPECT_EQ(explorer.params.values[radius], c.radius);
        if (c.refusal.empty()) {
            EXPECT_EQ(explorer.message, "");
        } else {
            EXPECT_TRUE(explorer.messageIsWarning);
            EXPECT_NE(explorer.message.find(c.refusal), std::string::npos) << explorer.message;
            frame();
            // Requests are made by a frame, so one has to run before the unchanged number can show
            // that nothing was asked for.
            EXPECT_EQ(lastRequest(), requests) << "a refused value was built";
            type("\x1b");  // Escape
            EXPECT_FALSE(explorer.editing);
        }
    }
    // Each count of a torus within its range, both at 5000 past the vertex
    // limit (2 x 5000 x 5000 + 2): refused by the shape's facts before anything is built.
    choose(menuShapeBase + int(shapeIndex("torus")));
    selectRow("wraps");
    type("\r5000\r");
    EXPECT_EQ(explorer.params.values[rowOf("wraps")], 5000) << explorer.message;
    // Taken before a frame has asked for the new wraps, so the frame after the refused segments
    // accounts for one request, that of the wraps. 5000 wraps with 50 segments are 500002 vertices
    // and pass.
    const std::uint64_t requests = lastRequest();
    selectRow("segments");
    type("\r5000\r");
    EXPECT_TRUE(explorer.editing);
    EXPECT_EQ(explorer.message, "segments 5000 refused: 50000002 vertices, over the limit of 50000000");
    frame();
    EXPECT_EQ(lastRequest(), requests + 1) << "only the wraps were built";
    type("\x1b");
    choose(menuShapeBase + int(shapeIndex("sphere")));
    // Escape leaves the value as it was; keys other than the field's go nowhere while it is open.
    selectRow("radius");
    type("\r7");
    // Run in a child that leaves with 7 after the keys. Had "q" still meant quit, the status would
    // be 0, and so 7 shows that both keys were ignored by the open field.
    EXPECT_EXIT((type("qe"), std::exit(7)), ::testing::ExitedWithCode(7), "");
    type("\x1b");
    EXPECT_EQ(explorer.params.values[std::size_t(explorer.params.selected)], 1);
    // Past the longest typed value a key is not taken, and that is said.
    selectRow("radius");
    // Exactly as many characters as the field holds: all are taken without a message. The next one
    // is the first to be dropped.
    type("\r" + std::string(maxTypedLength, '1'));
    EXPECT_EQ(explorer.message, "");
    type("2");
    EXPECT_EQ(explorer.editText, std::string(maxTypedLength, '1'));
    EXPECT_EQ(explorer.message, "radius: a typed value is at most 64 characters; the rest is not taken");
    EXPECT_TRUE(explorer.messageIsWarning);
    // A field that dropped a key stays marked as cut. Enter must not take the 64 characters,
    // because they are not the number the user typed.
    type("\r");  // the cut value is not taken for the one typed
    EXPECT_TRUE(explorer.editing);
    EXPECT_EQ(explorer.message, "radius: the typed value was cut at 64 characters; shorten it (Backspace) or Escape");
    EXPECT_EQ(explorer.params.values[rowOf("radius")], 1);
    type("\x1b");
    // A choice is not typed.
    choose(menuShapeBase + int(shapeIndex("wedge")));
    selectRow("method");
    type("\r");
    EXPECT_FALSE(explorer.editing);
    EXPECT_EQ(explorer.message, "method is a choice: left and right change it");
}

TEST_F(PrimviewDriver, AFailedWriteIsSaidOnceWrappedToTheWindowAndClearedWithTheShape)
{
    std::filesystem::remove_all(dir);
    testing::internal::CaptureStderr();
    glrec::callbacks().keyboard('e', 0, 0);
    finishExporting();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string head = "cannot write " + exportName() + ":";
    // The first place is right after "primview: ", ten characters in. Searching from head.size()
    // on begins beyond that start, so a hit would be a second one.
    EXPECT_EQ(err.rfind("primview: " + head, 0), 0u) << err;
    EXPECT_EQ(err.find(head, head.size()), std::string::npos) << "said twice: " << err;
    EXPECT_EQ(explorer.message.find(head, 1), std::string::npos) << "said twice: " << explorer.message;
    std::filesystem::create_directories(dir);

    for (int w : {800, 200, 60}) {
        SCOPED_TRACE(w);
        primview::reshape(w, 600);
        frame();
        // With 9 pixels for a character and 16 of margin, the three widths give 87, 20 and 4
        // columns. Four is narrower than most words, so there the words themselves are cut.
        const std::size_t columns = std::size_t((w - 16) / 9);
        // Wrapping drops the space at which a line is broken, so spaces are taken out of both
        // sides before the text is compared.
        const auto withoutSpaces = [](std::string t) { return std::erase(t, ' '), t; };
        std::string joined;
        for (const DrawnLine& l : overlayText()) {
            EXPECT_LE(l.text.size(), columns) << l.text;
            joined += withoutSpaces(l.text);
        }
        // Every character of the message shown, in order, once wrapped.
        EXPECT_NE(joined.find(withoutSpaces(explorer.message)), std::string::npos) << joined;
    }
    // "one two" is exactly 7 wide and stays whole. Below, a word longer than the width is cut into
    // pieces of 3 with the rest on its own line, and "ij" is not joined to the "gh". Both flags
    // are copied to each piece.
    EXPECT_EQ(wrapLines({{"one two three", false, true}}, 7),
              (std::vector<OverlayLine>{{"one two", false, true}, {"three", false, true}}));
    EXPECT_EQ(wrapLines({{"abcdefgh ij", true, false}}, 3),
              (std::vector<OverlayLine>{{"abc", true, false}, {"def", true, false}, {"gh", true, false},
                                        {"ij", true, false}}));

    choose(menuShapeBase + int(shapeIndex("cone")));
    EXPECT_EQ(explorer.message, "");
    frame();
    EXPECT_EQ(overlayLineStartingWith("cannot"), "");
}

TEST_F(PrimviewDriver, TheViewFitsTheShapeAtStartAndOnR)
{
    for (const char* name : {"cone", "sphere", "torus", "sq-star"}) {
        SCOPED_TRACE(name);
        choose(menuShapeBase + int(shapeIndex(name)));
        const BoundingSphere b = boundingSphere(explorer.mesh);
        ASSERT_GT(b.radius, 0.0f);
        // The scale is chosen so that the bounding sphere comes to the same radius on screen for
        // every shape: a sphere twice as large gets half the scale.
        EXPECT_FLOAT_EQ(explorer.fitScale * b.radius, fitRadius);
        frame();
        const float s = explorer.fitScale;
        EXPECT_GE(indexOf(glrec::C("glScalef", {glrec::F(s), glrec::F(s), glrec::F(s)})), 0);
        // The shape is moved by minus its centre, so that it is turned about its own middle and
        // not about the origin of its coordinates.
        EXPECT_GE(indexOf(glrec::C("glTranslatef", {glrec::F(-b.centre[0]), glrec::F(-b.centre[1]),
                                                     glrec::F(-b.centre[2])})), 0);
    }
    // A cone moved away from the middle is fitted again on "r", about its new centre.
    choose(menuShapeBase + int(shapeIndex("cone")));
    // The top goes first and then the bottom, so for a moment the cone leans; nothing is built
    // until the frame, where both ends are 3 along x.
    selectRow("top", 0);
    type("\r3\r");
    selectRow("bottom", 0);
    type("\r3\r");
    frame();
    // Typing values does not refit the view: the scale changes on "r" or with a new shape, so the
    // picture does not jump while a value is edited.
    const float before = explorer.fitScale;
    glrec::callbacks().keyboard('r', 0, 0);
    EXPECT_FLOAT_EQ(explorer.fitCentre[0], 3.0f);
    EXPECT_FLOAT_EQ(explorer.fitScale, before) << "same size, only moved";
    // The bounding sphere holds every vertex, and its centre is the box's middle.
    const Mesh& m = explorer.mesh;
    const BoundingSphere b = boundingSphere(m);
    for (std::size_t v = 0; v < m.vertexCount(); v++) {
        double d2 = 0;
        for (int k = 0; k < 3; k++)
            d2 += std::pow(double(m.positions[3 * v + k]) - b.centre[k], 2);
        // Distances are taken in double while the radius is a float, so a relative 1e-6 allows for
        // the float's rounding.
        ASSERT_LE(std::sqrt(d2), double(b.radius) * (1 + 1e-6));
    }
}

} // namespace

// A formula surface's expressions are typed as text, from what they are: a bad
// one is refused with where its fault is and nothing is built; a good one
// builds the new surface. Arrows do not step them.
TEST_F(PrimviewDriver, AFormulaIsTypedAsTextAndCheckedBeforeAnythingIsBuilt)
{
    choose(menuShapeBase + int(shapeIndex("parametric")));
    frame();
    const std::size_t x = rowOf("x");
    ASSERT_TRUE(explorer.params.rows[x].text);
    selectRow("x");
    type("\r");
    ASSERT_TRUE(explorer.editing);
    // A formula opens with its present text to be changed, unlike a number, whose field opens
    // empty so that typing replaces it.
    EXPECT_EQ(explorer.editText, "(1 + 0.4 * cos(v)) * cos(u)");
    type("\x1b");
    const std::uint64_t requests = lastRequest();
    // Cleared with backspaces, then a fault typed.
    type("\r" + std::string(40, '\b') + "sin(u\r");
    EXPECT_TRUE(explorer.editing);
    EXPECT_NE(explorer.message.find("x 'sin(u' at its end: Missing parenthesis"), std::string::npos)
        << explorer.message;
    frame();
    EXPECT_EQ(lastRequest(), requests) << "a refused formula was built";
    type("\x1b");
    EXPECT_EQ(explorer.params.texts[x], "(1 + 0.4 * cos(v)) * cos(u)");
    // A sphere of radius 2 by its poles: every row typed, then built.
    const std::vector<std::pair<const char*, const char*>> sphere = {
        {"x", "2*sin(u)*cos(v)"}, {"y", "2*cos(u)"}, {"z", "2*sin(u)*sin(v)"}};
    for (const auto& [row, text] : sphere) {
        selectRow(row);
        type("\r" + std::string(40, '\b') + text + "\r");
        EXPECT_FALSE(explorer.editing) << row << ": " << explorer.message;
    }
    // The remaining settings have to suit the new formula: u no longer joins up with its start,
    // both of its ends shrink to a point, and it stops at pi. Choices are stepped, the end of the
    // range is typed.
    selectRow("u-join");
    stepParam(-1);  // none
    selectRow("poles");
    stepParam(3);  // both
    selectRow("u-range", 1);
    type("\r3.14159265\r");
    EXPECT_FALSE(explorer.editing) << explorer.message;
    frame();
    EXPECT_EQ(lastRequest() > requests, true);
    const MeshReport r = meshReport(explorer.mesh);
    // The highest point is the pole at u = 0, where y = 2 cos 0 = 2.
    EXPECT_NEAR(r.max[1], 2.0f, 1e-6);
    EXPECT_EQ(explorer.params.texts[x], "2*sin(u)*cos(v)");
    // Arrows leave a formula as it is.
    selectRow("y");
    // A text has no next value, so the step changes nothing and reports that by returning false.
    EXPECT_FALSE(stepParam(1));
    EXPECT_EQ(explorer.params.texts[rowOf("y")], "2*cos(u)");
}

// A lathe's profile is typed as text too: a point list that is none is refused
// with primgen's words, a good one is turned (a square prism of four steps).
TEST_F(PrimviewDriver, ALathesProfileIsTypedAsText)
{
    choose(menuShapeBase + int(shapeIndex("lathe")));
    frame();
    const std::size_t points = rowOf("points");
    ASSERT_TRUE(explorer.params.rows[points].text);
    const std::string vase = explorer.params.texts[points];
    const std::uint64_t requests = lastRequest();
    selectRow("points");
    // As many backspaces as the old profile has characters, then a list whose second point has one
    // number instead of two. The message must quote that point.
    type("\r" + std::string(vase.size(), '\b') + "0,0 1\r");
    EXPECT_TRUE(explorer.editing);
    EXPECT_NE(explorer.message.find("'1'"), std::string::npos) << explorer.message;
    frame();
    EXPECT_EQ(lastRequest(), requests) << "a refused profile was built";
    type("\x1b");
    EXPECT_EQ(explorer.params.texts[points], vase);
    // Goes out from the axis to radius 1, up by 2 and back to the axis. Starting and ending at
    // radius 0 gives the solid its bottom and top, so it comes out closed.
    type("\r" + std::string(vase.size(), '\b') + "0,0 1,0 1,2 0,2\r");
    EXPECT_FALSE(explorer.editing) << explorer.message;
    selectRow("segments");
    type("\r\b\b4\r");
    frame();
    EXPECT_GT(lastRequest(), requests);
    const MeshReport r = meshReport(explorer.mesh);
    EXPECT_TRUE(r.closed);
    // The radius reaches the corners, so with four segments the base is a square with a diagonal
    // of 2 and an area of 2; times the height of 2 that is 4, not the 2 pi of a round cylinder.
    EXPECT_NEAR(r.volume, 4.0, 1e-6);  // a square of side sqrt 2, 2 high
    EXPECT_EQ(explorer.params.texts[points], "0,0 1,0 1,2 0,2");
}
