#pragma once
// The explorer's state and what the keys and the menu do to it, apart from GLUT's
// callbacks (primview_driver.h), so the tests can act on it directly.

#include "mesh_builder.h"
#include "mesh_draw.h"
#include "mesh_export.h"
#include "param_model.h"
#include "shape_catalog.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace prim;


struct Explorer {
    std::size_t shape = 0;  // index in shapeCatalog()
    ParamState params;      // the values asked for; the mesh may still be on its way
    Mesh mesh;
    std::vector<double> meshValues;  // what the mesh on screen was built from
    // Builds beside the window (background_build.h): the values of the latest
    // request, its number, and the number of the mesh on screen.
    std::vector<double> requestedValues;
    std::vector<std::string> requestedTexts;  // and its text rows'
    std::uint64_t requestedVertices = 0;
    std::uint64_t latestRequest = 0;
    std::uint64_t meshRequest = 0;
    bool building = false;  // the latest request is not on screen yet
    std::chrono::steady_clock::time_point buildStart;
    bool fitPending = false;  // fit the view when the next mesh arrives
    // The view fitted to the shape: scaled about the centre of its bounding sphere.
    float fitScale = 1.0f;
    float fitCentre[3] = {0.0f, 0.0f, 0.0f};
    // A value being typed for the selected row (Enter starts, Enter applies, Escape cancels).
    bool editing = false;
    std::string editText;  // at most maxTypedLength characters, more said and not taken
    bool editCut = false;  // a key past that was not taken: Enter refuses the value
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
    std::string message;  // the last export, screenshot or refusal; cleared with a new shape
    bool messageIsWarning = false;
    float zoom = 1.0f;
    int width = 800;
    int height = 600;
    double frameMilliseconds = 0.0;
    bool screenshotPending = false;  // taken at the end of the next frame
    // The export being written beside the window, if any: its name and start.
    bool exporting = false;
    std::string exportingName;
    std::chrono::steady_clock::time_point exportStart;
};

extern Explorer explorer;

// The longest value that may be typed.
inline constexpr std::size_t maxTypedLength = 64;

const prim::ShapeInfo& currentShape();
// The shape of that index at its defaults, built at once and the view fitted to
// it; the selection back on the first row, the message cleared.
void selectShape(std::size_t index);
// The index of the shape of that name in the catalog, or the first shape.
std::size_t shapeIndex(const char* name);
// Moves the parameter selection by `delta` rows.
void selectParam(int delta);
// Steps the selected parameter by `steps`; the mesh follows with updateMesh. A
// change that would make more vertices than the catalog's limit is refused
// (by the prediction, before anything is built) and said in the overlay.
// Returns whether the value changed.
bool stepParam(int steps);
// Rebuilds the mesh of the current values now, on this thread (assumed within the limit).
void rebuildMesh();
// Brings the mesh towards the current values: asks the worker for them if it
// has not been asked yet, and puts a finished mesh on screen, waiting up to
// `wait` for it. Many changes between two calls make one build.
void updateMesh(std::chrono::milliseconds wait);
// Waits until the mesh on screen is that of the current values.
void finishBuilding();

// Typing a value: Enter on a row opens the field (not on a choice, which the
// arrows change); digits, sign, point and, for a point or range, commas; Backspace;
// Escape cancels; Enter applies it, read as primgen's command line reads it:
// the row's component alone, or with commas every component. A value out of
// range, unreadable or over the vertex limit is refused in the overlay and the
// field stays open.
void startEditing();
void editKey(unsigned char key);

void setStyle(DrawStyle style);
void zoomBy(int notches);  // positive: closer
// The start-up view: tilted towards the viewer by this many degrees about x, so
// that rings and bands lying in the xz plane show their hole; zoom 1.
constexpr float startTilt = 30.0f;
void resetView();
// Scales and centres the view on the mesh's bounding sphere (keeps angles and zoom).
void fitView();
// The radius the fitted bounding sphere is drawn at, six units from the eye
// with a 60-degree field: about half the window's height at any angle, and
// clear of the light, which stands 2.2 units from the middle.
constexpr float fitRadius = 1.5f;

// Writes the mesh with primgen's writer for the chosen format to the current
// folder, under exportFileName, beside the window (the overlay says "writing
// NAME... T s" meanwhile; one export at a time, another asked for meanwhile is
// refused in the overlay); updateExport reports the name on standard output
// and in the overlay, or the failure on standard error and in the overlay.
void exportShape();
// Reports a finished export, waiting up to `wait` for it.
void updateExport(std::chrono::milliseconds wait);
// Waits until no export is under way, and reports it.
void finishExporting();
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
