/*
 * Keeps one global state of the shape being viewed and turns key presses, typed text and menu
 * values into changes of it. A changed row value passes through takeValues, which checks a copy
 * before it replaces the current parameters; updateMesh then notices the difference from the last
 * request and hands it to the worker. Finished meshes come back through updateMesh and reach the
 * screen in showMesh, ordered by request number. Exports run the same way, with exportShape
 * starting one and updateExport collecting its result, so both update functions have to be called
 * repeatedly while work is under way.
 */
#include "explorer.h"

#include "background_build.h"
#include "field_text.h"
#include "mesh_export.h"
#include "png_encode.h"
#include "png_image.h"
#include "shape_params.h"
#include "viewer_shell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace prim;

Explorer explorer;

// explorer.shape is used as an index unchecked, so whoever sets it keeps it below the catalog's
// size, as selectShape does.
const ShapeInfo& currentShape() { return shapeCatalog()[explorer.shape]; }

std::size_t shapeIndex(const char* name)
{
    const std::vector<ShapeInfo>& shapes = shapeCatalog();
    for (std::size_t k = 0; k < shapes.size(); k++)
        if (std::string(shapes[k].name) == name)
            return k;
    // An unknown name gives the same answer as the first shape's own name, so the result cannot
    // tell a caller that the lookup failed.
    return 0;
}

namespace {

void warn(const std::string& text)
{
    explorer.message = text;
    explorer.messageIsWarning = true;
}

// Puts a mesh on screen together with the values it was made from. Those values have to stay
// paired with the mesh, since updateMesh returns to them when a later build runs out of memory.
void showMesh(Mesh mesh, std::vector<double> values, bool counterClockwise)
{
    Explorer& e = explorer;
    e.mesh = std::move(mesh);
    e.meshValues = std::move(values);
    // These lines belong to the mesh just replaced; dropping them and the flag makes the normals
    // style build them anew.
    e.normalLines.clear();
    e.normalLinesBuilt = false;
    e.frontFacesCounterClockwise = counterClockwise;
    // Fitting measures explorer.mesh, so it comes after the new mesh is in place. The flag is used
    // up here, so later value changes of the same shape keep the view's scale and centre.
    if (e.fitPending) {
        e.fitPending = false;
        fitView();
    }
}

} // namespace

void rebuildMesh()
{
    Explorer& e = explorer;
    const prim::ShapeValues values = shapeValues(currentShape(), e.params);
    Mesh mesh = prim::shapeMesh(values);
    // Whatever the worker still has on its way is older than this.
    e.requestedValues = e.params.values;
    e.requestedTexts = e.params.texts;
    // With both numbers at the latest one handed out, a worker mesh still to come has a number no
    // higher than meshRequest and updateMesh drops it. If 7 requests were made, a late mesh 7
    // fails the test 7 > 7.
    e.latestRequest = e.meshRequest = lastRequest();
    e.building = false;
    showMesh(std::move(mesh), e.params.values, prim::shapeFacts(values).winding != prim::Winding::Clockwise);
}

void updateMesh(std::chrono::milliseconds wait)
{
    Explorer& e = explorer;
    // Compared with what was last asked for, not with the mesh on screen, so calling this again
    // while a build runs does not ask for the same values twice.
    if (e.params.values != e.requestedValues || e.params.texts != e.requestedTexts) {
        e.requestedValues = e.params.values;
        e.requestedTexts = e.params.texts;
        const prim::ShapeValues values = shapeValues(currentShape(), e.params);
        // Kept for the out-of-memory message, as the failed build brings back an empty mesh.
        e.requestedVertices = prim::shapeFacts(values).vertices;
        e.latestRequest = requestBuild(values, e.requestedValues);
        // The start time is that of the first change in an unbroken run of builds; later requests
        // made while one is under way do not reset it.
        if (!e.building)
            e.buildStart = std::chrono::steady_clock::now();
        e.building = true;
    }
    if (!e.building)
        return;
    if (std::optional<BuiltMesh> built = takeBuilt(wait)) {
        // A mesh of an earlier shape, or older than the one on screen, is dropped.
        if (built->request > e.meshRequest) {
            // The number moves on even when the build ran out of memory; otherwise building would
            // stay true and finishBuilding would not end.
            e.meshRequest = built->request;
            if (!built->outOfMemory) {
                showMesh(std::move(built->mesh), std::move(built->rows), built->counterClockwise);
            } else if (built->request == e.latestRequest) {
                // The values go back to the mesh on screen, which stays.
                warn("out of memory: " + std::to_string(e.requestedVertices) +
                     " vertices need more memory than there is; back to the shape shown");
                // Setting both to the shown mesh's values also keeps the next call from seeing a
                // difference and asking for a build again.
                e.params.values = e.requestedValues = e.meshValues;
            }
        }
    }
    // An intermediate mesh may be shown while a newer one is awaited: with request 5 pending and
    // mesh 4 just shown, 4 != 5 and building stays true.
    e.building = e.meshRequest != e.latestRequest;
}

void finishBuilding()
{
    // The value and text comparisons cover changes not yet handed to the worker, for which
    // building may still be false. Each pass waits up to a second, but goes on as soon as a mesh
    // arrives.
    while (explorer.building || explorer.params.values != explorer.requestedValues ||
           explorer.params.texts != explorer.requestedTexts)
        updateMesh(std::chrono::milliseconds(1000));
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
    // The index is set first because currentShape, used by the next two lines and by rebuildMesh,
    // reads it.
    explorer.shape = index;
    explorer.twoSidedLighting = openSurface(currentShape());
    explorer.params = defaultParams(paramRows(currentShape()));
    explorer.message.clear();
    explorer.messageIsWarning = false;
    explorer.editing = false;
    // Set before rebuildMesh, whose showMesh does the fitting.
    explorer.fitPending = true;
    rebuildMesh();
}

void selectParam(int delta) { moveSelection(explorer.params, delta); }

namespace {

std::string fieldName(const char* field) { return field; }

// The rows' values (and texts) in place of the current ones, unless the sizes
// disagree, the shape would make more vertices than the limit (checked by its
// facts before anything is built) or a formula surface's expressions give no
// surface.
bool takeValues(const std::vector<double>& values, const std::string& what,
                const std::vector<std::string>* texts = nullptr)
{
    // All checks run on this copy, so a refusal leaves explorer.params as it was and no build is
    // triggered.
    ParamState next = explorer.params;
    next.values = values;
    if (texts)
        next.texts = *texts;
    const prim::ShapeValues shape = shapeValues(currentShape(), next);
    const std::string sizes = prim::sizeProblem(currentShape(), shape, fieldName);
    if (!sizes.empty()) {
        warn(what + " refused: " + sizes);
        return false;
    }
    const std::uint64_t vertices = prim::shapeFacts(shape).vertices;
    // A count exactly at the limit is accepted.
    if (vertices > prim::maxVertices) {
        warn(what + " refused: " + std::to_string(vertices) + " vertices, over the limit of " +
             std::to_string(prim::maxVertices));
        return false;
    }
    const std::string why =
        prim::shapeProblem(currentShape(), shape, [](const char* f) { return std::string(f); });
    if (!why.empty()) {
        warn(why);
        return false;
    }
    explorer.params.values = values;
    explorer.params.texts = next.texts;
    return true;
}

} // namespace

bool stepParam(int steps)
{
    ParamState& p = explorer.params;
    if (p.rows.empty())
        return false;
    if (p.rows[p.selected].text) {
        warn(p.rows[p.selected].name + " is typed: Enter edits it");
        return false;
    }
    const double before = p.values[p.selected];
    const double after = steppedValue(p.rows[p.selected], before, steps);
    // A step that leaves the value as it was ends here, with no message and no build.
    if (after == before)
        return false;
    std::vector<double> values = p.values;
    values[p.selected] = after;
    return takeValues(values, p.rows[p.selected].name + " " + compactNumber(p.rows[p.selected], after));
}

void startEditing()
{
    const ParamState& p = explorer.params;
    if (p.rows.empty())
        return;
    const ParamRow& row = p.rows[p.selected];
    if (!row.choices.empty()) {
        warn(row.name + " is a choice: left and right change it");
        return;
    }
    // Numeric rows start with an empty field, so the typed value replaces the old one; text rows
    // are preloaded below.
    explorer.editing = true;
    explorer.editText.clear();
    explorer.editCut = false;
    if (row.text)
        explorer.editText = p.texts[p.selected];  // edited from what it is
}

namespace {

// The typed text read as the command line reads the field: with commas every
// component, without them the selected component alone (the others keep their
// values, written as the text that reads back the same).
void applyEdit()
{
    Explorer& e = explorer;
    const ParamState& p = e.params;
    const ParamRow& row = p.rows[p.selected];
    // The components of one field occupy neighbouring rows, so stepping back by the component's
    // index gives the field's first row: component 2 at row 5 gives row 3.
    const std::size_t first = p.selected - std::size_t(row.component);
    if (e.editCut) {
        // Keys were not taken: the value shown is not the one typed.
        warn(row.name + ": the typed value was cut at " + std::to_string(maxTypedLength) +
             " characters; shorten it (Backspace) or Escape");
        return;
    }
    std::string text = e.editText;
    if (row.text) {
        prim::ShapeValues values = shapeValues(currentShape(), p);
        // The parse serves as a check; the values it fills are dropped, and the typed text itself
        // is what gets stored.
        const std::string why = prim::parseField(currentShape(), values, row.field, text);
        if (!why.empty()) {
            warn(row.name + " " + why);
            return;
        }
        std::vector<std::string> texts = p.texts;
        texts[p.selected] = text;
        if (takeValues(p.values, row.name + " " + text, &texts)) {
            e.editing = false;
            e.message.clear();
            e.messageIsWarning = false;
        }
        return;
    }
    // Typing 5 on the middle one of three components holding 1, 2 and 3 gives "1,5,3", so the
    // parser receives the whole field.
    if (row.components > 1 && text.find(',') == std::string::npos) {
        text.clear();
        for (int c = 0; c < row.components; c++)
            text += (c ? "," : "") +
                    (c == row.component ? e.editText : compactNumber(p.rows[first + c], p.values[first + c]));
    }
    prim::ShapeValues values = shapeValues(currentShape(), p);
    const std::string why = prim::parseField(currentShape(), values, row.field, text);
    if (!why.empty()) {
        warn(row.name + " " + why);
        return;
    }
    std::vector<double> rows = p.values;
    // Every component is read back from the parsed field, so a comma list changes the neighbouring
    // rows too, not just the selected one.
    for (int c = 0; c < row.components; c++)
        rows[first + c] = prim::fieldValue(currentShape(), values, row.field, c);
    // A refusal leaves the field open with its text, and the warning stays up; success closes the
    // field and clears any earlier warning.
    if (takeValues(rows, row.name + " " + text)) {
        e.editing = false;
        e.message.clear();
        e.messageIsWarning = false;
    }
}

} // namespace

void editKey(unsigned char key)
{
    Explorer& e = explorer;
    if (!e.editing)
        return;
    const ParamRow& row = e.params.rows[e.params.selected];
    if (key == '\r' || key == '\n') {
        applyEdit();
    } else if (key == 27) {
        // Nothing has been written to the parameters while typing, so closing the field is enough
        // to cancel.
        e.editing = false;
    } else if (key == 8 || key == 127) {
        if (!e.editText.empty())
            e.editText.pop_back();
        e.editCut = false;  // corrected: what is shown is what is typed
    } else if (row.text) {
        if (key >= 32 && key < 127 && e.editText.size() < 400)
            e.editText += char(key);  // an expression or points: any printable character
    } else if ((key >= '0' && key <= '9') || key == '-' || key == '+' || key == '.' ||
               (key == ',' && row.components > 1)) {
        if (e.editText.size() < maxTypedLength) {
            e.editText += char(key);
        } else {
            e.editCut = true;
            warn(row.name + ": a typed value is at most " + std::to_string(maxTypedLength) +
                 " characters; the rest is not taken");
        }
    }
}

void setStyle(DrawStyle style) { explorer.style = style; }

void zoomBy(int notches)
{
    float z = explorer.zoom;
    // At most one of the two loops runs, depending on the sign. From zoom 1, three notches give
    // 1.331 and minus two about 0.826. The clamp to 0.1 and 10 comes after, so 25 notches from 1
    // (about 10.8) end at 10.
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

// `error` is "" or the whole line, which names the file itself.
void report(const std::string& name, const std::string& error)
{
    if (error.empty()) {
        explorer.message = "wrote " + name;
        explorer.messageIsWarning = false;
        std::cout << explorer.message << std::endl;
    } else {
        warn(error);
        std::cerr << "primview: " << explorer.message << std::endl;
    }
}

} // namespace

void exportShape()
{
    Explorer& e = explorer;
    const std::string name = exportName();
    // This flag stays set until updateExport has collected the result, so a finished export that
    // is not yet reported still blocks a new one.
    if (e.exporting) {
        warn("export of " + name + " refused: " + e.exportingName + " is being written");
        return;
    }
    e.exporting = true;
    // The name is stored because the parameters or format may change while the file is being
    // written, and exportName would then give a different one.
    e.exportingName = name;
    e.exportStart = std::chrono::steady_clock::now();
    startExport(currentShape(), shapeValues(currentShape(), e.params), name, e.format);
    updateExport(std::chrono::milliseconds(0));
}

void updateExport(std::chrono::milliseconds wait)
{
    Explorer& e = explorer;
    if (!e.exporting)
        return;
    // An empty optional means still under way; a present but empty string means the file was
    // written.
    if (std::optional<std::string> error = takeExported(wait)) {
        e.exporting = false;
        report(e.exportingName, *error);
    }
}

void finishExporting()
{
    while (explorer.exporting)
        updateExport(std::chrono::milliseconds(1000));
}

void writeScreenshot(int width, int height, const std::vector<unsigned char>& rgb)
{
    const std::string name = screenshotName();
    const std::vector<unsigned char> png = prim::encodePng(width, height, rgb, true);
    // An empty encoding counts as failure and no file is written; otherwise writeWholeFile's error
    // line goes to report, where "" means success.
    report(name, png.empty() ? "cannot write " + name + ": the picture could not be encoded" : writeWholeFile(name, png));
}

const prim::FormatInfo* exportFormat(int value)
{
    // Matching against the listed formats, rather than a numeric range, means a value without a
    // format gives null.
    for (const prim::FormatInfo& f : prim::meshFormats())
        if (value == menuExportBase + int(f.format))
            return &f;
    return nullptr;
}

bool menuChoice(int value)
{
    // Entries are told apart by number ranges, so 1003 is shape 3 and 2000 the first style. The
    // catalog has to stay under 1000 shapes, or its values would run into the style entries, which
    // are tested later.
    if (value >= menuShapeBase && value < menuShapeBase + int(shapeCatalog().size())) {
        selectShape(std::size_t(value - menuShapeBase));
    } else if (value >= menuStyleBase && value <= menuStyleBase + int(DrawStyle::Normals)) {
        // The upper bound relies on Normals being the last style, as the path test below relies on
        // Immediate; an enumerator added after either would not be recognised.
        setStyle(DrawStyle(value - menuStyleBase));
    } else if (value == menuTwoSided) {
        explorer.twoSidedLighting = !explorer.twoSidedLighting;
    } else if (value == menuChecker) {
        explorer.checker = !explorer.checker;
    } else if (value >= menuPathBase && value <= menuPathBase + int(DrawPath::Immediate)) {
        explorer.path = DrawPath(value - menuPathBase);
    } else if (exportFormat(value)) {
        // The format stays chosen afterwards, so the next plain exportShape uses it too, even if
        // this export is refused because another is running.
        explorer.format = exportFormat(value)->format;
        exportShape();
    } else if (value == menuScreenshot) {
        explorer.screenshotPending = true;
    } else if (value == menuQuit) {
        finishExporting();  // an export asked for is written before the program ends
        std::exit(0);
    } else {
        return false;
    }
    return true;
}

std::string drawingSummary()
{
    // Indexed by DrawStyle's numeric value, so the order here has to follow the enumeration and a
    // new style needs its own entry.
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

void fitView()
{
    const BoundingSphere b = boundingSphere(explorer.mesh);
    // An empty or degenerate mesh may have no usable radius; scale 1 about the origin then avoids
    // dividing by zero or spreading a non-finite number into the view. A radius of 3 gives the
    // scale 1.5 / 3 = 0.5.
    const bool usable = b.radius > 0.0f && std::isfinite(b.radius);
    explorer.fitScale = usable ? fitRadius / b.radius : 1.0f;
    for (int k = 0; k < 3; k++)
        explorer.fitCentre[k] = usable ? b.centre[k] : 0.0f;
}

void resetView()
{
    angle = 0.0f;
    angle2 = startTilt;
    moving = 0;
    explorer.zoom = 1.0f;
    // Fitted again from the mesh on screen, since value changes after the shape was selected do
    // not refit the view.
    fitView();
}
