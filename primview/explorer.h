#pragma once
// The explorer's state and what the keys and the menu do to it, apart from GLUT's
// callbacks (primview_driver.h), so the tests can act on it directly.

#include "mesh_builder.h"
#include "mesh_draw.h"
#include "mesh_export.h"
#include "param_model.h"
#include "shape_catalog.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace prim;


struct Explorer {
    std::size_t shape = 0;  // index in shapeCatalog()
    ParamState params;
    Mesh mesh;
    std::vector<float> normalLines;  // of the mesh, built when the normals style is first drawn
    bool normalLinesBuilt = false;
    bool frontFacesCounterClockwise = true;
    DrawStyle style = DrawStyle::Filled;
    DrawPath path = DrawPath::VertexArrays;
    bool twoSidedLighting = true;
    bool checker = false;
    prim::MeshFormat format = prim::MeshFormat::Ply;
    bool help = false;
    bool overlay = true;
    std::string message;  // the last export, screenshot or refusal
    bool messageIsWarning = false;
    float zoom = 1.0f;
    int width = 800;
    int height = 600;
    double frameMilliseconds = 0.0;
    bool screenshotPending = false;  // taken at the end of the next frame
};

extern Explorer explorer;

const prim::ShapeInfo& currentShape();
// The shape of that index at its defaults, rebuilt; the selection back on the first row.
void selectShape(std::size_t index);
// The index of the shape of that name in the catalog, or the first shape.
std::size_t shapeIndex(const char* name);
// Moves the parameter selection by `delta` rows.
void selectParam(int delta);
// Steps the selected parameter by `steps` and rebuilds the mesh; a change that
// would make more vertices than the catalog's limit is refused and said in the
// overlay. Returns whether the value changed.
bool stepParam(int steps);
// Rebuilds the mesh of the current values (assumed within the limit).
void rebuildMesh();

void setStyle(DrawStyle style);
void zoomBy(int notches);  // positive: closer
// The start-up view: tilted towards the viewer by this many degrees about x, so
// that rings and bands lying in the xz plane show their hole; zoom 1.
constexpr float startTilt = 30.0f;
void resetView();

// Writes the mesh with primgen's writer for the chosen format to the current
// folder, under exportFileName; reports the name on standard output and in the
// overlay, or the failure on standard error and in the overlay.
void exportShape();
// Writes `rgb` (bottom row first) as SHAPE_PARAMS.png in the current folder, the same way.
void writeScreenshot(int width, int height, const std::vector<unsigned char>& rgb);

// The file names exportShape and writeScreenshot use now.
std::string exportName();
std::string screenshotName();

// Menu entries' values, and what choosing one does.
enum MenuValue {
    menuShapeBase = 1000,   // + catalog index
    menuStyleBase = 2000,   // + DrawStyle
    menuTwoSided = 3000,
    menuChecker = 3001,
    menuPathBase = 4000,    // + DrawPath
    menuExportBase = 5000,  // + MeshFormat: choose the format and export
    menuScreenshot = 6000,
    menuQuit = 7000,
};
// Returns false for a value no entry has.
bool menuChoice(int value);
// The format of an export entry's value, or null.
const prim::FormatInfo* exportFormat(int value);

// One line on how the shape is drawn, for the overlay.
std::string drawingSummary();
