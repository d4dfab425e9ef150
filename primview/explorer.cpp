#include "explorer.h"

#include "mesh_export.h"
#include "png_image.h"
#include "shape_params.h"
#include "viewer_shell.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace prim;

Explorer explorer;

const ShapeInfo& currentShape() { return shapeCatalog()[explorer.shape]; }

std::size_t shapeIndex(const char* name)
{
    const std::vector<ShapeInfo>& shapes = shapeCatalog();
    for (std::size_t k = 0; k < shapes.size(); k++)
        if (std::string(shapes[k].name) == name)
            return k;
    return 0;
}

void rebuildMesh()
{
    const prim::ShapeValues values = shapeValues(currentShape(), explorer.params);
    explorer.mesh = prim::shapeMesh(values);
    explorer.normalLines.clear();
    explorer.normalLinesBuilt = false;
    explorer.frontFacesCounterClockwise = prim::shapeFacts(values).winding != prim::Winding::Clockwise;
}

namespace {

// Open shapes (a wedge) are lit on both sides and not culled, as luneview
// draws its wedges; closed ones are culled, as the other viewers draw theirs.
// Culling also keeps the sphere's double cover from fighting over every pixel.
bool openSurface(const prim::ShapeInfo& shape) { return !prim::shapeFacts(shape.defaults).closed; }

} // namespace

void selectShape(std::size_t index)
{
    if (index >= shapeCatalog().size())
        return;
    explorer.shape = index;
    explorer.twoSidedLighting = openSurface(currentShape());
    explorer.params = defaultParams(paramRows(currentShape()));
    rebuildMesh();
}

void selectParam(int delta) { moveSelection(explorer.params, delta); }

bool stepParam(int steps)
{
    ParamState& p = explorer.params;
    if (p.rows.empty())
        return false;
    const double before = p.values[p.selected];
    const double after = steppedValue(p.rows[p.selected], before, steps);
    if (after == before)
        return false;
    ParamState next = p;
    next.values[p.selected] = after;
    const std::uint64_t vertices = prim::shapeFacts(shapeValues(currentShape(), next)).vertices;
    if (vertices > prim::maxVertices) {
        explorer.message = p.rows[p.selected].name + " " + compactNumber(p.rows[p.selected], after) +
                           " refused: " + std::to_string(vertices) + " vertices, over the limit of " +
                           std::to_string(prim::maxVertices);
        explorer.messageIsWarning = true;
        return false;
    }
    p.values = next.values;
    rebuildMesh();
    return true;
}

void setStyle(DrawStyle style) { explorer.style = style; }

void zoomBy(int notches)
{
    float z = explorer.zoom;
    for (int k = 0; k < notches; k++)
        z *= 1.1f;
    for (int k = 0; k > notches; k--)
        z /= 1.1f;
    explorer.zoom = z < 0.1f ? 0.1f : z > 10.0f ? 10.0f : z;
}

std::string exportName()
{
    return exportFileName(currentShape().name, explorer.params, prim::formatInfo(explorer.format).extension);
}

std::string screenshotName() { return exportFileName(currentShape().name, explorer.params, "png"); }

namespace {

void report(const std::string& name, const std::string& error)
{
    if (error.empty()) {
        explorer.message = "wrote " + name;
        explorer.messageIsWarning = false;
        std::cout << explorer.message << std::endl;
    } else {
        explorer.message = "cannot write " + name + ": " + error;
        explorer.messageIsWarning = true;
        std::cerr << "primview: " << explorer.message << std::endl;
    }
}

} // namespace

void exportShape()
{
    const std::string name = exportName();
    report(name, writeShapeFile(currentShape(), shapeValues(currentShape(), explorer.params), name, explorer.format));
}

void writeScreenshot(int width, int height, const std::vector<unsigned char>& rgb)
{
    const std::string name = screenshotName();
    const std::vector<unsigned char> png = encodePngBottomUp(width, height, rgb);
    report(name, png.empty() ? std::string("could not encode the picture") : writeWholeFile(name, png));
}

const prim::FormatInfo* exportFormat(int value)
{
    for (const prim::FormatInfo& f : prim::meshFormats())
        if (value == menuExportBase + int(f.format))
            return &f;
    return nullptr;
}

bool menuChoice(int value)
{
    if (value >= menuShapeBase && value < menuShapeBase + int(shapeCatalog().size())) {
        selectShape(std::size_t(value - menuShapeBase));
    } else if (value >= menuStyleBase && value <= menuStyleBase + int(DrawStyle::Normals)) {
        setStyle(DrawStyle(value - menuStyleBase));
    } else if (value == menuTwoSided) {
        explorer.twoSidedLighting = !explorer.twoSidedLighting;
    } else if (value == menuChecker) {
        explorer.checker = !explorer.checker;
    } else if (value >= menuPathBase && value <= menuPathBase + int(DrawPath::Immediate)) {
        explorer.path = DrawPath(value - menuPathBase);
    } else if (exportFormat(value)) {
        explorer.format = exportFormat(value)->format;
        exportShape();
    } else if (value == menuScreenshot) {
        explorer.screenshotPending = true;
    } else if (value == menuQuit) {
        std::exit(0);
    } else {
        return false;
    }
    return true;
}

std::string drawingSummary()
{
    static const char* const styles[] = {"filled", "wireframe", "points", "normals"};
    std::string s = styles[int(explorer.style)];
    s += explorer.path == DrawPath::VertexArrays ? ", vertex arrays" : ", immediate mode";
    s += explorer.twoSidedLighting ? ", two-sided" : ", one-sided";
    if (explorer.checker)
        s += explorer.mesh.texCoords.empty() ? ", checker (no texture coordinates)" : ", checker";
    s += ", export ";
    s += prim::formatInfo(explorer.format).extension;
    return s;
}

void resetView()
{
    angle = 0.0f;
    angle2 = startTilt;
    moving = 0;
    explorer.zoom = 1.0f;
}
