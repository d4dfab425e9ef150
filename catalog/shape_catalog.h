#pragma once
// The shape catalog: every shape a front end can make, by name. A shape's
// parameters are one of the records of geometry/shapes.h and
// superquadric/superquadric_shapes.h, plus a placement; each record has one field
// table (shape_catalog.cpp) from which the command line, its help, primview's
// rows and export file names are all made. Fields are found by name and read
// and written through the table, never by position in an array.

#include "mesh_builder.h"
#include "scene.h"
#include "solid.h"
#include "shapes.h"
#include "standard_shapes.h"
#include "parametric_surface.h"
#include "superquadric_shapes.h"
#include "vertex_sink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace prim {

using ShapeRecord = std::variant<ConeShape, SphereShape, WedgeShape, BandShape, TorusShape, SuperellipsoidShape,
                                 SupertoroidShape, NamedEllipsoidShape, NamedToroidShape, BoxShape, CylinderShape,
                                 PlaneShape, DiskShape, AnnulusShape, CapsuleShape, IcosphereShape, PlatonicShape,
                                 TorusKnotShape, MobiusStripShape, LatheShape, ParametricShape>;

// Where a mesh is put after the tessellator has made it: scaled about the origin
// along x, y and z, turned about x, then y, then z (degrees, counter-clockwise
// seen from the axis's positive end), scaled as a whole so that its largest
// extent is `fit` (0: not), then moved. Anything but the identity moves the
// floats off what GL is sent for the shape; quarter turns are exact.
struct Placement {
    CVector3 translate{0.0f, 0.0f, 0.0f};
    CVector3 scale{1.0f, 1.0f, 1.0f};
    CVector3 rotate{0.0f, 0.0f, 0.0f};
    float fit = 0.0f;
};

// A toroid's size as its fields give it: the ring's outer radius and the
// tube's radius (the hole's radius is outer - 2 tube, the height 2 tube). Kept as
// given, beside the superquadric scale and inner radius worked out from them
// (scale + inner radius = 1 / tube, inner radius = outer / tube - 1), which the
// record holds and the tessellator takes.
struct ToroidSize {
    float outerRadius = 0.0f;
    float tubeRadius = 0.0f;
};

// Everything that makes one shape: its record and its placement (and for the
// superquadric toroids their size as given).
struct ShapeValues {
    ShapeRecord record;
    Placement placement;
    ToroidSize toroid{};
};

enum class FieldKind {
    Count,   // a whole number
    Real,
    Choice,  // one of `choices`, held as its index
    Text,    // an expression (of u and v): fieldText, setFieldText
    Points,  // a list of points R,Y as text, the same way
};

// One parameter, as the command line, help and editors see it.
struct Field {
    const char* name;  // the option without "--"
    const char* help;  // what the value gives, one line
    FieldKind kind;
    int components;    // 1, 2 (a range A,B) or 3 (a point X,Y,Z)
    // Every component's range, both ends included, and the step an editor takes.
    double min;
    double max;
    double step;
    std::vector<const char*> choices;  // Choice: the names of 0, 1, ...
    bool single = false;   // components kept in single precision: shown as the float reads
    bool uniform = false;  // a point that also takes one number for all three components
    bool placement = false;  // the placement's, not the record's
    double defaults[3] = {0.0, 0.0, 0.0};
    std::string textDefault = {};  // Text, Points
};

struct ShapeInfo {
    const char* name;
    std::string summary;
    std::vector<Field> fields;  // the record's, then the placement's
    ShapeValues defaults;
    bool placementOnly = false;  // scenePlacement(): the placement's fields alone
};

// Every shape: the primitives, the superquadric families and the named solids,
// then the standard primitives.
const std::vector<ShapeInfo>& shapeCatalog();
// The shape of that name, or null.
const ShapeInfo* findShape(std::string_view name);
// The index of the field of that name, or -1.
int findField(const ShapeInfo& shape, std::string_view name);
// The placement's fields alone, as a scene takes them (values.placement); its
// record is none of a scene's.
const ShapeInfo& scenePlacement();
// Every object of the scene placed as one (a fit by the whole scene's bounds);
// placed anywhere but where it is, it loses its program's camera and light.
void placeScene(Scene& scene, const Placement& placement);

// One component of a field, read or written as a double (a count or a choice as
// a whole number, a flag as 0 or 1; a single-precision member takes the float
// nearest the value).
double fieldValue(const ShapeInfo& shape, const ShapeValues& values, std::size_t field, int component);
void setFieldValue(const ShapeInfo& shape, ShapeValues& values, std::size_t field, int component, double value);
// A Text or Points field's value ("" for any other field; setting one of those does nothing).
std::string fieldText(const ShapeInfo& shape, const ShapeValues& values, std::size_t field);
void setFieldText(const ShapeInfo& shape, ShapeValues& values, std::size_t field, const std::string& text);

// The most vertices one shape may make; front ends check the facts against it
// before drawing anything.
constexpr std::uint64_t maxVertices = 50000000;

// "" when the shape can be made: it stays within `limit` (maxVertices, or a
// front end's own lower one) and a formula surface's expressions parse and give
// finite points; else the one line that says why (how many vertices it would
// make, naming its counts as `optionName` names a field, "--wraps"; the
// expression's fault and where; the first (u, v) of a NaN or infinite point).
std::string shapeProblem(const ShapeInfo& shape, const ShapeValues& values,
                         std::string (*optionName)(const char* field), std::uint64_t limit = maxVertices);

// "" when the shape's sizes agree with each other, else the line that says why
// not (a toroid's tube wider than its outer radius, an annulus's hole than its
// rim), naming the fields as `optionName` names them.
std::string sizeProblem(const ShapeInfo& shape, const ShapeValues& values,
                        std::string (*optionName)(const char* field));

// Whether the shape is made about the z axis (the superquadrics), so that its
// mesh is the GL stream turned a quarter about x (x, y, z -> x, z, -y) to stand
// on y as the other shapes do.
bool madeAboutZ(const ShapeValues& values);

// The record's facts (the placement changes none of them).
ShapeFacts shapeFacts(const ShapeValues& values);
// The shape sent to GL as the viewers send it (the placement is not applied).
void drawShape(GLSink& sink, const ShapeValues& values);
// The shape drawn into a mesh builder sized by its facts, as a mesh, placed.
Mesh shapeMesh(const ShapeValues& values);
// The shape's solid (solid.h), placed: made straight from its grid as the
// tessellator sends (grid_solid.h); where the grid cannot be used (it is
// counted in `stats`), the general stage on the mesh as drawn.
Mesh shapeSolid(const ShapeValues& values, SolidStats* stats = nullptr);

// A value as help, overlays and file names show it: the shortest decimal that
// reads back as the same number (as a float for single-precision fields), whole
// numbers in full, never in exponent form: "0.6", "100", "6.2831853".
std::string formatValue(double value, bool single = false);

} // namespace prim
