/*
 * Describes each shape once, as a table of fields paired with the record members they read and
 * write, and derives defaults, ranges, and reading and setting by index from that table. The
 * fields overloads call a visitor in table order; onField counts those calls to reach a member, so
 * a field's index is its position in the table. makeCatalog first fills in the defaults and then
 * narrows the counts to the vertex limit. Meshes and solids are drawn from the same record, and
 * shapes made about z are turned onto y before their placement is applied.
 */
#include "shape_catalog.h"

#include "field_text.h"
#include "grid_solid.h"
#include "portable.h"
#include "solid_check.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <type_traits>

namespace prim {

using namespace prim;

namespace {

// --- Field descriptions, without their defaults (those are the records' own).

constexpr double coordinateLimit = 100.0;
constexpr double radiusLimit = 100.0;

Field point(const char* name, const char* help)
{
    return {name, help, FieldKind::Real, 3, -coordinateLimit, coordinateLimit, 0.1, {}, true};
}

Field real(const char* name, const char* help, double min, double max, double step)
{
    return {name, help, FieldKind::Real, 1, min, max, step, {}};
}

Field range(const char* name, const char* help, double limit, double step)
{
    return {name, help, FieldKind::Real, 2, -limit, limit, step, {}};
}

// The upper end of a count is set from the vertex limit when the catalog is made.
Field count(const char* name, const char* help, int min)
{
    return {name, help, FieldKind::Count, 1, double(min), double(INT_MAX), 1.0, {}};
}

Field choice(const char* name, const char* help, std::vector<const char*> names)
{
    // Worked out before names is moved from. A choice's value is the index of its name, so {"no",
    // "yes"} gives the range 0 to 1. The list needs at least one name, or the unsigned subtraction
    // wraps.
    const double last = double(names.size() - 1);
    return {name, help, FieldKind::Choice, 1, 0.0, last, 1.0, std::move(names)};
}

Field yesNo(const char* name, const char* help) { return choice(name, help, {"no", "yes"}); }

Field single(Field f)
{
    f.single = true;
    return f;
}

// --- Members whose field shows another measure than the record holds.

// A full width, held in the record as the half-width the tessellator takes.
struct Width {
    // The field shows twice this: a width typed as 3 is stored as 1.5 and read back as 3. It
    // refers into the record and owns nothing.
    float& half;
};

// One of a toroid's two sizes (ToroidSize); setting it to a new value works out
// the record's own members from both again (`apply`).
template <class Apply>
struct ToroidMember {
    // Refers to the ToroidSize kept beside the record in ShapeValues. The record itself holds only
    // numbers derived from the two sizes, so the sizes as typed need a place of their own.
    ToroidSize& size;
    float ToroidSize::*member;
    Apply apply;
};

// The superquadric inner radius and scale + inner radius of a toroid's size.
struct ToroidQuadric {
    float innerRadius;
    // Kept as a sum in double so that the scale can be found by subtracting the already rounded
    // innerRadius; the scale then makes up for that rounding and the two still add up to 1 /
    // tubeRadius.
    double scalePlusInner;
};

ToroidQuadric toroidQuadric(const ToroidSize& t)
{
    // With outer radius 1 and tube radius 0.25 the inner radius is 1 / 0.25 - 1 = 3 and the sum is
    // 4, which leaves a scale of 1. The tube radius must not be 0; its field starts at 0.001.
    const float inner = float(double(t.outerRadius) / t.tubeRadius - 1.0);
    return {inner, 1.0 / t.tubeRadius};
}

// The size a superquadric scale and inner radius make (along x).
ToroidSize toroidSize(float scale, float innerRadius)
{
    // The inverse of toroidQuadric: scale 1 and inner radius 3 make the sum 4, so the outer radius
    // is 4 / 4 = 1 and the tube radius 1 / 4 = 0.25. The sum must not be 0.
    const double sum = double(scale) + innerRadius;
    return {float((innerRadius + 1.0) / sum), float(1.0 / sum)};
}

// --- The field tables: each record's fields in order, each with the members it
// reads and writes. visit(field, member...) is called once per field.

template <class Visit>
void fields(ConeShape& s, Visit&& visit)
{
    // The order of the visits is the field order everywhere: tableFields stores fields in it and
    // onField counts along it. A visit that came or went with the record's values would shift
    // every later index away from shape.fields.
    visit(point("top", "centre of the top end"), s.top);
    visit(point("bottom", "centre of the bottom end"), s.bottom);
    visit(real("top-radius", "radius of the top end (0: the cone's apex)", 0.0, radiusLimit, 0.01), s.topRadius);
    visit(real("bottom-radius", "radius of the bottom end", 0.0, radiusLimit, 0.01), s.bottomRadius);
    visit(count("segments", "flat sides around the axis", 3), s.segments);
    visit(yesNo("top-cap", "close the top end with a flat disc"), s.topCap);
    visit(yesNo("bottom-cap", "close the bottom end with a flat disc"), s.bottomCap);
}

template <class Visit>
void fields(SphereShape& s, Visit&& visit)
{
    visit(point("center", "centre of the sphere"), s.center);
    visit(real("radius", "radius", 0.001, radiusLimit, 0.01), s.radius);
    visit(count("density", "quads around each latitude strip; N + 1 strips from pole to pole", 4), s.density);
}

template <class Visit>
void fields(WedgeShape& s, Visit&& visit)
{
    visit(point("center", "centre of the sphere"), s.center);
    visit(real("radius", "radius", 0.001, radiusLimit, 0.01), s.radius);
    visit(count("density", "N strips of N quads (or 2N triangles) across the wedge", 4), s.density);
    visit(choice("method", "strips of quads or of triangles", {"quads", "triangles"}), s.method);
    // Two separate floats or doubles can make one field: component 0 is the first member given and
    // component 1 the second, as onComponent sorts them out.
    visit(range("theta", "first and last longitude, radians (6.2831853 apart: all the way round)", 12.5663706,
                0.01),
          s.theta1, s.theta2);
    visit(range("phi", "first and last latitude, radians (-1.570796325 and 1.570796325: the poles)",
                3.14159265, 0.01),
          s.phi1, s.phi2);
}

template <class Visit>
void fields(BandShape& s, Visit&& visit)
{
    visit(count("wraps", "passes of the band around the ring", 3), s.wraps);
    visit(count("segments", "steps around the tube in each pass", 3), s.segments);
    visit(single(real("twist", "how far round the ring each turn of the tube moves, in pass widths", -10.0, 10.0,
                      0.05)),
          s.twist);
    visit(single(real("minor-radius", "radius of the tube", 0.0, radiusLimit, 0.01)), s.minorRadius);
    visit(single(real("major-radius", "distance of the tube's centre line from the axis", 0.0, radiusLimit, 0.01)),
          s.majorRadius);
}

template <class Visit>
void fields(TorusShape& s, Visit&& visit)
{
    visit(count("wraps", "steps around the ring", 3), s.wraps);
    visit(count("segments", "steps around the tube", 3), s.segments);
    visit(single(real("minor-radius", "radius of the tube", 0.0, radiusLimit, 0.01)), s.minorRadius);
    visit(single(real("major-radius", "distance of the tube's centre line from the axis", 0.0, radiusLimit, 0.01)),
          s.majorRadius);
}

// A toroid's two sizes, over the record's members that `apply` sets from them.
template <class Apply, class Visit>
void toroidFields(ToroidSize& size, Apply apply, Visit&& visit)
{
    // Both wrappers are locals handed on by reference, so a visitor must be done with them when it
    // returns. They share one ToroidSize, which lets a change to either size rework the record
    // from the pair.
    ToroidMember<Apply> outer{size, &ToroidSize::outerRadius, apply};
    ToroidMember<Apply> tube{size, &ToroidSize::tubeRadius, apply};
    visit(single(real("outer-radius", "outer radius of the ring round the y axis (along x and z)", 0.001,
                      radiusLimit, 0.05)),
          outer);
    visit(single(real("tube-radius",
                      "radius of the tube: half the height; the hole's radius (along x and z) is outer-radius - "
                      "2 x tube-radius; at most outer-radius",
                      0.001, radiusLimit, 0.05)),
          tube);
}

// --- The standard primitives (standard_shapes.h), named as three.js names them.

constexpr double turnLength = 6.283185307179586;

Field size(const char* name, const char* help) { return real(name, help, 0.001, radiusLimit, 0.05); }

Field angle(const char* name, const char* help, double min, double max)
{
    return real(name, help, min, max, 0.01);
}

Field countTo(const char* name, const char* help, int min, int max)
{
    Field f = count(name, help, min);
    // Replaces the INT_MAX that count gives. limitCount still searches this field, from min up to
    // this max, and lowers it further if the vertex limit is reached sooner.
    f.max = max;
    return f;
}

// A sweep: where it starts (the help says which way angle 0 points) and how far
// it goes; theta-start and theta-length, or as three.js names the lathe's, phi-.
template <class Visit>
void sweepFields(Visit& visit, double& start, double& length, const char* startHelp, bool phi = false)
{
    visit(angle(phi ? "phi-start" : "theta-start", startHelp, -turnLength, turnLength), start);
    // The start may have either sign but the length is at least 0.001, so a sweep of nothing or
    // one running backwards lies outside the range.
    visit(angle(phi ? "phi-length" : "theta-length", "the sweep, radians (6.2831853: all the way round)", 0.001,
                turnLength),
          length);
}

template <class Visit>
void fields(BoxShape& s, Visit&& visit)
{
    visit(size("width", "size along x"), s.width);
    visit(size("height", "size along y"), s.height);
    visit(size("depth", "size along z"), s.depth);
    visit(count("width-segments", "grid steps along x on each face", 1), s.widthSegments);
    visit(count("height-segments", "grid steps along y on each face", 1), s.heightSegments);
    visit(count("depth-segments", "grid steps along z on each face", 1), s.depthSegments);
}

template <class Visit>
void fields(CylinderShape& s, Visit&& visit)
{
    visit(real("radius-top", "radius at y = height / 2 (0: a cone's apex)", 0.0, radiusLimit, 0.01), s.radiusTop);
    visit(real("radius-bottom", "radius at y = -height / 2", 0.0, radiusLimit, 0.01), s.radiusBottom);
    visit(size("height", "length along y"), s.height);
    visit(count("radial-segments", "flat sides around the axis", 3), s.radialSegments);
    visit(count("height-segments", "rows along the axis", 1), s.heightSegments);
    visit(yesNo("open-ended", "leave both ends open (no caps)"), s.openEnded);
    sweepFields(visit, s.thetaStart, s.thetaLength, "angle of the first side, radians (0: +z, towards +x)");
}

template <class Visit>
void fields(PlaneShape& s, Visit&& visit)
{
    visit(size("width", "size along x"), s.width);
    visit(size("height", "size along y"), s.height);
    visit(count("width-segments", "grid steps along x", 1), s.widthSegments);
    visit(count("height-segments", "grid steps along y", 1), s.heightSegments);
}

template <class Visit>
void fields(DiskShape& s, Visit&& visit)
{
    visit(size("radius", "radius"), s.radius);
    visit(count("segments", "slices around the centre", 3), s.segments);
    sweepFields(visit, s.thetaStart, s.thetaLength, "angle of the first slice, radians (0: +x, towards +y)");
}

template <class Visit>
void fields(AnnulusShape& s, Visit&& visit)
{
    visit(real("inner-radius", "radius of the hole (0: a disk)", 0.0, radiusLimit, 0.01), s.innerRadius);
    visit(size("outer-radius", "radius of the rim"), s.outerRadius);
    visit(count("theta-segments", "slices around the centre", 3), s.thetaSegments);
    visit(count("phi-segments", "rings from the hole to the rim", 1), s.phiSegments);
    sweepFields(visit, s.thetaStart, s.thetaLength, "angle of the first slice, radians (0: +x, towards +y)");
}

template <class Visit>
void fields(CapsuleShape& s, Visit&& visit)
{
    visit(size("radius", "radius of the middle and of the half spheres"), s.radius);
    visit(real("length", "length of the middle along y (0: a sphere)", 0.0, radiusLimit, 0.05), s.length);
    visit(count("cap-segments", "rings over each half sphere", 1), s.capSegments);
    visit(count("radial-segments", "steps around the axis", 3), s.radialSegments);
    visit(count("height-segments", "rows along the middle", 1), s.heightSegments);
}

template <class Visit>
void fields(IcosphereShape& s, Visit&& visit)
{
    visit(size("radius", "radius"), s.radius);
    visit(count("subdivisions", "times each triangle is split into four (0: the icosahedron)", 0), s.subdivisions);
}

template <class Visit>
void fields(PlatonicShape& s, Visit&& visit)
{
    visit(size("radius", "radius of the sphere through the corners"), s.radius);
    visit(count("detail", "each edge split into N + 1, pushed onto the sphere (0: the solid itself)", 0), s.detail);
}

template <class Visit>
void fields(TorusKnotShape& s, Visit&& visit)
{
    visit(size("radius", "size of the knot"), s.radius);
    visit(size("tube", "radius of the tube"), s.tube);
    visit(count("tubular-segments", "steps along the knot", 3), s.tubularSegments);
    visit(count("radial-segments", "steps around the tube", 3), s.radialSegments);
    visit(countTo("p", "turns around the axis", 1, 32), s.p);
    visit(countTo("q", "turns through the hole", 1, 32), s.q);
}

template <class Visit>
void fields(MobiusStripShape& s, Visit&& visit)
{
    visit(size("radius", "radius of the strip's centre line"), s.radius);
    visit(size("width", "width across the strip"), s.width);
    visit(count("segments", "steps around the circle", 3), s.segments);
    visit(count("width-segments", "steps across the strip", 1), s.widthSegments);
    visit(countTo("half-twists", "half turns of the strip on the way round (odd: one-sided)", 0, 64), s.halfTwists);
}

Field text(const char* name, const char* help)
{
    Field f{name, help, FieldKind::Text, 1, 0.0, 1.0, 1.0, {}};
    return f;
}

template <class Visit>
void fields(LatheShape& s, Visit&& visit)
{
    // The profile travels as text, through textOf and putText. Read as a number this member gives
    // 0, and setting it as a number does nothing.
    visit({"points", "the profile turned about y: points R,Y (radius, height), R 0 on the axis", FieldKind::Points, 1,
           0.0, 1.0, 1.0, {}},
          s.points);
    visit(count("segments", "steps around the axis", 3), s.segments);
    sweepFields(visit, s.phiStart, s.phiLength, "angle of the first step, radians (0: +z, towards +x)", true);
}

Field joinChoice(const char* name, const char* help) { return choice(name, help, {"none", "wrap", "twisted"}); }

template <class Visit>
void fields(ParametricShape& s, Visit&& visit)
{
    visit(text("x", "x as an expression of u and v"), s.x);
    visit(text("y", "y as an expression of u and v"), s.y);
    visit(text("z", "z as an expression of u and v"), s.z);
    visit(range("u-range", "first and last u", 1000.0, 0.01), s.uFrom, s.uTo);
    visit(range("v-range", "first and last v", 1000.0, 0.01), s.vFrom, s.vTo);
    visit(count("u-segments", "steps over the u range (rows)", 3), s.uSegments);
    visit(count("v-segments", "steps over the v range (columns)", 3), s.vSegments);
    visit(joinChoice("u-join", "the last u row joins the first: straight (wrap) or turned over (twisted); not "
                               "where u's ends are poles"),
          s.uJoin);
    visit(joinChoice("v-join", "the last v column joins the first: straight (wrap) or turned over (twisted)"), s.vJoin);
    visit(choice("poles", "u's first or last row meets in one point (u's ends then do not join)",
                 {"none", "first", "last", "both"}),
          s.poles);
}

// Both superquadric families. The ranges are those the tessellators take with
// finite positions: positive sizes, exponents from 0. The ellipsoid's scales
// are its radii; the toroid's scale and inner radius come from its two sizes.
template <class Visit>
void quadricFields(SuperQuadric& q, bool& textured, ToroidSize* toroid, Visit&& visit)
{
    // Just above two pi rounded to a float (about 6.28318548), so a full turn held in a float
    // member still lies inside the range.
    constexpr double turn = 6.2831855;
    if (toroid) {
        // Runs when either size gets a new value. The lambda holds q by reference and is copied
        // into both ToroidMembers, so it writes to the record being visited and must not outlive
        // it.
        toroidFields(*toroid, [&q](const ToroidSize& t) {
            const ToroidQuadric r = toroidQuadric(t);
            q.innerRadius = r.innerRadius;
            // All three scales become equal, so unequal scales a record started with are kept only
            // until one of its sizes is changed.
            q.xScale = q.yScale = q.zScale = float(r.scalePlusInner - r.innerRadius);
        }, visit);
    } else {
        Field radius = single(point("radius", "half-widths along x, y and z: it reaches -X to X, -Y to Y and -Z to Z "
                                              "(one number: all three)"));
        radius.min = 0.001;
        radius.step = 0.05;
        radius.uniform = true;
        // Typing 1,2,3 puts 1 in xScale, 2 in zScale and 3 in yScale. standOnY later carries the
        // record's z to the catalog's y and its y to -z, so the shape reaches 1 along x, 2 along y
        // and 3 along z as typed.
        visit(radius, q.xScale, q.zScale, q.yScale);  // the record's z is the catalog's y (standOnY)
    }
    visit(single(real("ns-exponent", "north-south squareness: 1 round, towards 0 square, 2 diamond, above 2 a star",
                      0.0, 10.0, 0.1)),
          q.nsFactor);
    visit(single(real("ew-exponent", "east-west squareness: 1 round, towards 0 square, 2 diamond, above 2 a star",
                      0.0, 10.0, 0.1)),
          q.ewFactor);
    visit(single(range("u-range",
                       toroid ? "first and last angle around the tube, radians"
                              : "first and last latitude, radians (-1.5707964 and 1.5707964: the poles)",
                       turn, 0.01)),
          q.uInit, q.uFinal);
    visit(single(range("v-range",
                       toroid ? "first and last angle around the ring, radians"
                              : "first and last longitude, radians (-3.1415927 and 3.1415927: all the way round)",
                       turn, 0.01)),
          q.vInit, q.vFinal);
    visit(count("u-segments", "quads over the u range", 1), q.uSegments);
    visit(count("v-segments", "quads over the v range", 1), q.vSegments);
    visit(single(range("s-range", "texture coordinate s at the first and last u", coordinateLimit, 0.05)), q.sInit,
          q.sFinal);
    visit(single(range("t-range", "texture coordinate t at the first and last v", coordinateLimit, 0.05)), q.tInit,
          q.tFinal);
    visit(yesNo("textured", "write texture coordinates and the program's texture"), textured);
}

template <class Visit>
void fields(SuperellipsoidShape& s, Visit&& visit)
{
    quadricFields(s.sq, s.textured, nullptr, visit);
}

template <class Visit>
void fields(SupertoroidShape& s, ToroidSize& size, Visit&& visit)
{
    quadricFields(s.sq, s.textured, &size, visit);
}

template <class Visit>
void fields(NamedEllipsoidShape& s, Visit&& visit)
{
    Width width{s.size};
    visit(single(real("width", "width, depth and height: it reaches -W/2 to W/2 along x, y and z", 0.002,
                      2 * radiusLimit, 0.05)),
          width);
    visit(count("u-segments", "quads from pole to pole", 1), s.uSegments);
    visit(count("v-segments", "quads around the axis", 1), s.vSegments);
}

template <class Visit>
void fields(NamedToroidShape& s, ToroidSize& size, Visit&& visit)
{
    // namedToroidQuadric's scale is (size + inner radius) / 2.
    toroidFields(size, [&s](const ToroidSize& t) {
        const ToroidQuadric r = toroidQuadric(t);
        s.innerRadius = r.innerRadius;
        // Solves scale = (size + innerRadius) / 2 for size. Outer radius 0.75 and tube radius 0.25
        // give inner radius 2 and sum 4, hence scale 2 and size 2 x 2 - 2 = 2; putting it back, (2
        // + 2) / 2 is 2 again.
        s.size = float(2.0 * (r.scalePlusInner - r.innerRadius) - r.innerRadius);
    }, visit);
    visit(count("u-segments", "quads around the tube", 1), s.uSegments);
    visit(count("v-segments", "quads around the ring", 1), s.vSegments);
}

// A record without sizes of its own beside it.
template <class Record, class Visit>
void fields(Record& record, ToroidSize&, Visit&& visit)
{
    // The overloads that name a toroid record and take its ToroidSize are more specialized than
    // this template and win for their records. The other records come here, and the size is
    // dropped.
    fields(record, visit);
}

// The size a toroid's record makes, as its fields show it at first.
template <class Record>
ToroidSize initialToroidSize(const Record&)
{
    // A shape that is not a toroid still carries a ToroidSize, left at its own defaults; no field
    // of such a shape shows it.
    return {};
}
// Reads only xScale, since the two sizes are measured along x. Working them out does not touch the
// record.
ToroidSize initialToroidSize(const SupertoroidShape& s) { return toroidSize(s.sq.xScale, s.sq.innerRadius); }
ToroidSize initialToroidSize(const NamedToroidShape& s)
{
    return toroidSize((s.size + s.innerRadius) / 2.0f, s.innerRadius);
}

// Every shape and scene can be placed after it is made.
template <class Visit>
void placementFields(Placement& p, Visit&& visit)
{
    // The table order is translate, scale, rotate, fit, but the mesh code applies scale, rotate,
    // fit and then translate. Reordering the visits would change the field indexes and not the
    // geometry.
    Field translate = single(point("translate", "moved by this after it is made, last (off the floats GL is sent)"));
    translate.placement = true;
    visit(translate, p.translate);
    Field scale = single(point("scale", "scaled by this about the origin after it is made, first "
                                        "(one number: all three; off the floats GL is sent)"));
    // Stays above 0 because scaleAndTurn divides each normal by the scale.
    scale.min = 0.001;
    scale.step = 0.05;
    scale.uniform = true;
    scale.placement = true;
    visit(scale, p.scale);
    Field rotate = single(point("rotate", "turned by these degrees about x, then y, then z, after scale and before "
                                          "translate (counter-clockwise seen from each axis's positive end)"));
    rotate.min = -360.0;
    rotate.max = 360.0;
    rotate.step = 15.0;
    rotate.placement = true;
    visit(rotate, p.rotate);
    Field fit = single(real("fit", "scaled as a whole, after rotate, so that its largest extent is this "
                                   "(0: as it is)",
                            0.0, 1000.0, 1.0));
    // Set on all four placement fields, so code that holds a Field can tell them from the shape's
    // own without knowing their names.
    fit.placement = true;
    visit(fit, p.fit);
}

// Every field of a shape: its record's, then its placement's.
template <class Visit>
void allFields(ShapeValues& values, Visit&& visit)
{
    // The record's fields come first, so their indexes start at 0 whatever the placement has, and
    // the four placement fields are the last four of every shape.
    std::visit(
        [&](auto& record) {
            fields(record, values.toroid, visit);
            placementFields(values.placement, visit);
        },
        values.record);
}

// The fields a shape's values have: all, or for a scene the placement's alone.
template <class Visit>
void valueFields(const ShapeInfo& shape, ShapeValues& values, Visit&& visit)
{
    // tableFields and onField both come through here, so a scene's index 0 is translate in its
    // table and in its values alike.
    if (shape.placementOnly)
        placementFields(values.placement, visit);
    else
        allFields(values, visit);
}

// --- One component of a field's members, as a double.

double get(const CVector3& p, int c) { return c == 0 ? p.x : c == 1 ? p.y : p.z; }
template <class T>
double get(const T& v, int) { return double(v); }

// A whole number held inside int's range, whatever the double.
int whole(double v)
{
    // Converting a double outside int's range is undefined, so it is caught first. The negated
    // test also catches NaN, which fails every comparison and ends as INT_MIN. 3e9 becomes
    // INT_MAX, and 4.7 becomes 4 because the conversion drops the fraction.
    if (!(v >= double(INT_MIN)))
        return v > 0 ? INT_MAX : INT_MIN;
    return v > double(INT_MAX) ? INT_MAX : int(v);
}

// Component 0 is x, 1 is y and anything else is z. The double is rounded to the float the vector
// holds, so a value read back can differ slightly from the one set.
void put(CVector3& p, int c, double v) { (c == 0 ? p.x : c == 1 ? p.y : p.z) = float(v); }
void put(float& m, int, double v) { m = float(v); }
void put(double& m, int, double v) { m = v; }
void put(int& m, int, double v) { m = whole(v); }
void put(bool& m, int, double v) { m = v != 0.0; }
template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
void put(E& m, int, double v)
{
    // Takes any whole number, without looking at how many names the choice has; keeping it between
    // the field's min and max is up to the caller.
    m = E(whole(v));
}
// Lets the generic visitors compile for text members, and makes setting one as a number leave it
// alone.
void put(std::string&, int, double) {}
double get(const std::string&, int) { return 0.0; }

// A Text field's member as text, and set from it; nothing for the others.
std::string textOf(const std::string& m) { return m; }
std::string textOf(const std::vector<std::array<double, 2>>& m) { return profileText(m); }
void put(std::vector<std::array<double, 2>>&, int, double) {}
double get(const std::vector<std::array<double, 2>>&, int) { return 0.0; }
void putText(std::vector<std::array<double, 2>>& m, const std::string& t) { parseProfile(t, m); }
// The catch-all for members that are not text. The plain overloads above are preferred for strings
// and profiles, so everything else gives "" here and is ignored by the matching putText.
template <class T>
std::string textOf(const T&) { return ""; }
void putText(std::string& m, const std::string& t) { m = t; }
template <class T>
void putText(T&, const std::string&) {}

double get(const Width& w, int) { return 2.0 * double(w.half); }
void put(Width& w, int, double v) { w.half = float(v / 2.0); }

// Setting a size to the value it holds changes nothing, so the record keeps its
// own floats until a size is really changed.
template <class Apply>
double get(const ToroidMember<Apply>& m, int)
{
    return double(m.size.*m.member);
}
template <class Apply>
void put(ToroidMember<Apply>& m, int, double v)
{
    if (float(v) == m.size.*m.member)
        return;
    // The new size is stored before apply runs, because both derived members depend on both sizes.
    // Changing the outer radius from 1 to 2 with a tube radius of 0.25 moves the inner radius from
    // 3 to 7 while the sum stays 4.
    m.size.*m.member = float(v);
    m.apply(m.size);
}

// Member `c` of a field with one member per component, or component `c` of its only member.
template <class Act, class Member, class... More>
void onComponent(int c, Act&& act, Member& m, More&... more)
{
    // The last member left receives c itself, so a lone CVector3 gets components 0 to 2. With
    // several members each step drops one and lowers c: component 1 of theta calls again with c =
    // 0 and reaches theta2 there. An index past the end falls on the last member, so callers keep
    // c below the field's component count.
    if constexpr (sizeof...(More) == 0) {
        act(m, c);
    } else if (c == 0) {
        act(m, 0);
    } else {
        onComponent(c - 1, act, more...);
    }
}

// Calls act(member, component) on component `c` of field `field`.
template <class Act>
void onField(const ShapeInfo& shape, ShapeValues& values, std::size_t field, int c, Act&& act)
{
    std::size_t k = 0;
    valueFields(shape, values, [&](const Field&, auto&... members) {
        // The wanted field is the one whose turn comes up in the count, and act gets references
        // into `values` itself. The visits go on to the end of the table, and an index past it
        // matches none, so act is then not called at all.
        if (k++ == field)
            onComponent(c, act, members...);
    });
}

// --- The catalog.

// The shape's field table, each field with its default, from its default values.
void tableFields(ShapeInfo& shape)
{
    // Needs shape.defaults and the placement-only mark filled in already, and shape.fields still
    // empty. The Field passed in is a temporary, so it is copied into the table.
    valueFields(shape, shape.defaults, [&](const Field& f, auto&... members) {
        shape.fields.push_back(f);
        for (int c = 0; c < f.components; c++)
            onComponent(c, [&](auto& m, int mc) {
                // Stored under the field's component c and not the member's mc: a superellipsoid's
                // radius spans three floats, and for each of them mc is 0.
                shape.fields.back().defaults[c] = get(m, mc);
                shape.fields.back().textDefault = textOf(m);
            }, members...);
    });
}

template <class Record>
ShapeInfo entry(const char* name, std::string summary, Record record = {})
{
    // The defaults are the record as given, an untouched placement and, for a toroid, the two
    // sizes worked out from that record. They must all be in place before tableFields reads them.
    ShapeInfo shape{name, std::move(summary), {}, {record, {}, initialToroidSize(record)}};
    tableFields(shape);
    return shape;
}

std::string exponents(const NamedSolid& solid)
{
    return "superquadric solid: " + std::string(solid.what) + " (exponents " + formatValue(solid.nsFactor, true) +
           ", " + formatValue(solid.ewFactor, true) + ")";
}

// A count's upper end: the largest value whose shape stays within the vertex
// limit while every other count is at its least.
void limitCount(ShapeInfo& shape, std::size_t field)
{
    // A working copy, so the search never disturbs the shape's own defaults. The upper end found
    // here holds for one count at a time; several counts raised together can still pass the limit,
    // and shapeProblem checks the real combination.
    ShapeValues least = shape.defaults;
    for (std::size_t f = 0; f < shape.fields.size(); f++)
        if (shape.fields[f].kind == FieldKind::Count)
            setFieldValue(shape, least, f, 0, shape.fields[f].min);
    // Changes `least` on every call, but only at `field`, so the other counts stay at their least
    // throughout the search. The answer comes from shapeFacts alone, without making a mesh.
    const auto fits = [&](double n) {
        setFieldValue(shape, least, field, 0, n);
        return shapeFacts(least).vertices <= maxVertices;
    };
    double lo = shape.fields[field].min, hi = shape.fields[field].max;
    // If even the present upper end fits it is kept: lo = hi also makes the loop below stop at
    // once.
    if (fits(hi))
        lo = hi;
    // Halves the gap while lo fits and hi does not, which relies on the least count fitting and on
    // more steps never making fewer vertices. If 6 is the largest fitting value between 3 and 11,
    // it tries 7 (too many), 5 and 6 (both fit), and stops with lo = 6 and hi = 7.
    while (hi - lo > 1) {
        const double mid = std::floor((lo + hi) / 2);
        (fits(mid) ? lo : hi) = mid;
    }
    shape.fields[field].max = lo;
}

std::vector<ShapeInfo> makeCatalog()
{
    std::vector<ShapeInfo> catalog = {
        entry<ConeShape>("cone", "a cone frustum between two centres, with optional flat caps (cylinder: equal radii)"),
        entry<SphereShape>("sphere", "a sphere of latitude strips"),
        entry<WedgeShape>("wedge", "the part of a sphere between two longitudes and two latitudes"),
        entry<BandShape>("band", "a band wound helically around a torus"),
        entry<TorusShape>("torus", "a torus"),
        entry<SuperellipsoidShape>("superellipsoid", "a superquadric ellipsoid (sphere, cube, cylinder, star, ...)"),
        entry<SupertoroidShape>("supertoroid", "a superquadric toroid"),
    };
    // Taken by reference because each record keeps the address of its solid; the address of a loop
    // copy would dangle after the turn. The same goes for the Platonic solids below.
    for (const NamedSolid& solid : namedSolids) {
        if (solid.toroid)
            catalog.push_back(entry(solid.name, exponents(solid), NamedToroidShape{&solid}));
        else
            catalog.push_back(entry(solid.name, exponents(solid), NamedEllipsoidShape{&solid}));
    }
    catalog.push_back(entry<BoxShape>("box", "a box, each face a grid"));
    catalog.push_back(entry<CylinderShape>("cylinder", "a cylinder or cone frustum along y, capped or open, any sweep"));
    catalog.push_back(entry<PlaneShape>("plane", "a flat rectangle facing +z, a grid (open surface)"));
    catalog.push_back(entry<DiskShape>("disk", "a flat disk or sector facing +z (open surface)"));
    catalog.push_back(entry<AnnulusShape>("annulus", "a flat ring or ring sector facing +z (open surface)"));
    catalog.push_back(entry<CapsuleShape>("capsule", "a cylinder along y with half spheres on its ends"));
    catalog.push_back(entry<IcosphereShape>("icosphere", "a sphere of near-equal triangles from the icosahedron"));
    for (const PlatonicSolid& solid : platonicSolids)
        catalog.push_back(entry(solid.name, "Platonic solid: " + std::string(solid.what), PlatonicShape{&solid}));
    catalog.push_back(entry<TorusKnotShape>("torus-knot", "a tube round a (p, q) torus knot"));
    catalog.push_back(entry<MobiusStripShape>("mobius-strip", "a strip with a half twist: one-sided, with one edge"));
    catalog.push_back(entry<LatheShape>("lathe", "a profile of points turned about the y axis"));
    catalog.push_back(entry<ParametricShape>("parametric", "a surface of your own formulas x, y, z of u and v"));
    // Runs once every table is complete. Each search puts the other counts at their min, which
    // limitCount leaves alone, so the order in which the counts are narrowed does not matter.
    for (ShapeInfo& shape : catalog)
        for (std::size_t f = 0; f < shape.fields.size(); f++)
            if (shape.fields[f].kind == FieldKind::Count)
                limitCount(shape, f);
    return catalog;
}

// The cosine and sine of an angle in degrees, exact at whole quarter turns.
struct Turn {
    double c, s;
};
Turn turnOf(double degrees)
{
    const double quarters = degrees / 90.0;
    // Whole quarter turns are looked up, because the floating-point cosine of 90 degrees comes out
    // as a tiny number and not 0, which would tilt flat faces slightly.
    if (quarters == std::floor(quarters)) {
        static const double c[4] = {1, 0, -1, 0}, s[4] = {0, 1, 0, -1};
        // The remainder of a negative number is negative or 0 in C++, so 4 is added and the
        // remainder taken again. For -90 degrees quarters is -1, -1 % 4 is -1 and k is 3, giving
        // cosine 0 and sine -1.
        const int k = int(((long long)(quarters) % 4 + 4) % 4);
        return {c[k], s[k]};
    }
    const double r = degrees * (3.14159265358979323846 / 180.0);
    return {std::cos(r), std::sin(r)};
}

// The turn about x, then y, then z, as one matrix (rows).
struct Rotation {
    double m[3][3];
    bool identity;
};
Rotation rotationOf(const CVector3& degrees)
{
    // The matrices act on column vectors, so the rightmost factor works first: r = rz * (ry * rx)
    // turns about x, then y, then z. With 90 degrees about x alone, (0, 1, 0) becomes (0, 0, 1).
    const Turn x = turnOf(degrees.x), y = turnOf(degrees.y), z = turnOf(degrees.z);
    const double rx[3][3] = {{1, 0, 0}, {0, x.c, -x.s}, {0, x.s, x.c}};
    const double ry[3][3] = {{y.c, 0, y.s}, {0, 1, 0}, {-y.s, 0, y.c}};
    const double rz[3][3] = {{z.c, -z.s, 0}, {z.s, z.c, 0}, {0, 0, 1}};
    double yx[3][3] = {}, r[3][3] = {};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++)
                yx[i][j] += ry[i][k] * rx[k][j];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++)
                r[i][j] += rz[i][k] * yx[k][j];
    Rotation out{};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            out.m[i][j] = r[i][j];
    // Judged by the angles, so a full 360 degrees does not count as identity; its matrix is exact
    // all the same, and the points merely go through one needless pass.
    out.identity = degrees.x == 0.0f && degrees.y == 0.0f && degrees.z == 0.0f;
    return out;
}

void rotate(std::vector<float>& v, const Rotation& r)
{
    for (std::size_t k = 0; k + 2 < v.size(); k += 3) {
        // All three are copied before any is overwritten, because each new coordinate needs every
        // old one. Sums are done in double and rounded to float once. An incomplete triple at the
        // end is left alone.
        const double p[3] = {v[k], v[k + 1], v[k + 2]};
        for (int i = 0; i < 3; i++)
            v[k + std::size_t(i)] = float(r.m[i][0] * p[0] + r.m[i][1] * p[1] + r.m[i][2] * p[2]);
    }
}

// Each corner scaled and turned; each normal divided by the scale and given
// back its length, so it stays at right angles to the scaled surface, and turned.
void scaleAndTurn(Mesh& mesh, const Placement& p)
{
    const float s[3] = {p.scale.x, p.scale.y, p.scale.z};
    // A scale of 1 on every axis skips the whole step, so the normals do not pick up rounding from
    // a division and a change of length.
    const bool scaled = s[0] != 1.0f || s[1] != 1.0f || s[2] != 1.0f;
    if (scaled) {
        for (std::size_t k = 0; k < mesh.positions.size(); k++)
            mesh.positions[k] = mesh.positions[k] * s[k % 3];
        for (std::size_t v = 0; v + 2 < mesh.normals.size(); v += 3) {
            float* n = &mesh.normals[v];
            const float before = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // With scale (2, 1, 1) the normal (0.6, 0.8, 0) becomes (0.3, 0.8, 0), and at its old
            // length of 1 about (0.351, 0.936, 0). The surface direction (0.8, -0.6, 0) scales to
            // (1.6, -0.6, 0), and their product is still 0; multiplying the normal by the scale
            // would lose that.
            for (int c = 0; c < 3; c++)
                n[c] /= s[c];
            const float after = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A zero normal stays zero instead of being divided by 0, and a length that overflowed
            // is not used as a factor.
            if (after > 0.0f && std::isfinite(after) && std::isfinite(before))
                for (int c = 0; c < 3; c++)
                    n[c] *= before / after;
        }
    }
    // Comes after scaling, so the scale works along the shape's own axes and not along the turned
    // ones.
    const Rotation r = rotationOf(p.rotate);
    if (!r.identity) {
        rotate(mesh.positions, r);
        rotate(mesh.normals, r);
    }
}

// The meshes scaled as one so that their largest extent is p.fit, then moved.
void fitAndMove(const std::vector<Mesh*>& meshes, const Placement& p)
{
    double factor = 1.0;
    if (p.fit > 0.0f) {
        // Starts inside out so that the first position sets both ends. With no positions the
        // extent comes out as minus infinity, fails the test below and leaves the factor at 1.
        float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const Mesh* m : meshes)
            for (std::size_t k = 0; k < m->positions.size(); k++) {
                lo[k % 3] = std::min(lo[k % 3], m->positions[k]);
                hi[k % 3] = std::max(hi[k % 3], m->positions[k]);
            }
        // Measured over all the meshes together, so their sizes and distances keep their
        // proportions. If x from -1 to 3 is the largest extent, a fit of 8 gives the factor 8 / 4
        // = 2 and x then runs from -2 to 6: the scaling is about the origin and does not centre
        // anything. A single point has extent 0 and keeps its size.
        const double extent = std::max({double(hi[0]) - lo[0], double(hi[1]) - lo[1], double(hi[2]) - lo[2]});
        if (extent > 0.0 && std::isfinite(extent))
            factor = double(p.fit) / extent;
    }
    const float t[3] = {p.translate.x, p.translate.y, p.translate.z};
    const bool moved = t[0] != 0.0f || t[1] != 0.0f || t[2] != 0.0f;
    if (factor == 1.0 && !moved)
        return;
    // The move is added after the factor, so translate is not scaled by fit. Normals need no
    // change, as one positive factor for all axes and a shift both keep directions.
    for (Mesh* m : meshes)
        for (std::size_t k = 0; k < m->positions.size(); k++)
            m->positions[k] = (factor == 1.0 ? m->positions[k] : float(m->positions[k] * factor)) + t[k % 3];
}

void place(Mesh& mesh, const Placement& p)
{
    // For one mesh on its own. A scene calls the two steps separately so that fit sees all its
    // objects at once.
    scaleAndTurn(mesh, p);
    fitAndMove({&mesh}, p);
}

// The superquadrics are made about the z axis (the toroids' ring round it, the
// ellipsoids' poles on it); the catalog's shapes stand on y, as the cone's
// axis, the sphere's poles and the torus's ring do, and as GL's and glTF's up
// is. Their meshes are turned a quarter about x, exactly: x, y, z -> x, z, -y.
template <class Record>
constexpr bool isMadeAboutZ = std::is_same_v<Record, SuperellipsoidShape> || std::is_same_v<Record, SupertoroidShape> ||
                            std::is_same_v<Record, NamedEllipsoidShape> || std::is_same_v<Record, NamedToroidShape>;

void standOnY(std::vector<float>& v)
{
    for (std::size_t k = 0; k + 2 < v.size(); k += 3) {
        // Saved because the next line overwrites it: (1, 2, 3) becomes (1, 3, -2). The minus sign
        // makes this a turn; a bare swap of y and z would mirror the mesh and reverse the way its
        // triangles face.
        const float y = v[k + 1];
        v[k + 1] = v[k + 2];
        v[k + 2] = -y;
    }
}

} // namespace

bool madeAboutZ(const ShapeValues& values)
{
    // Decided by the record's type alone; its values play no part.
    return std::visit([](const auto& r) { return isMadeAboutZ<std::decay_t<decltype(r)>>; }, values.record);
}

namespace {

void placeShape(Mesh& mesh, const ShapeValues& values)
{
    // Done before the placement, so that translate, scale and rotate work on the catalog's axes.
    // Normals take the same turn as positions.
    if (madeAboutZ(values)) {
        standOnY(mesh.positions);
        standOnY(mesh.normals);
    }
    place(mesh, values.placement);
}

} // namespace

const std::vector<ShapeInfo>& shapeCatalog()
{
    // Made on the first call and kept for the rest of the program, so references into it and
    // pointers from findShape stay valid. makeCatalog and what it calls must not come back here,
    // since re-entering a static's initializer is undefined.
    static const std::vector<ShapeInfo> catalog = makeCatalog();
    return catalog;
}

const ShapeInfo* findShape(std::string_view name)
{
    for (const ShapeInfo& shape : shapeCatalog())
        if (name == shape.name)
            return &shape;
    return nullptr;
}

int findField(const ShapeInfo& shape, std::string_view name)
{
    for (std::size_t f = 0; f < shape.fields.size(); f++)
        if (name == shape.fields[f].name)
            return int(f);
    // Test for this before using the result as an index: converted to std::size_t it becomes a
    // huge number that matches no field.
    return -1;
}

double fieldValue(const ShapeInfo& shape, const ShapeValues& values, std::size_t field, int component)
{
    double value = 0.0;
    // The walk takes values it could change, hence the const_cast, but get only reads. An index
    // past the table leaves the 0.0 from above.
    onField(shape, const_cast<ShapeValues&>(values), field, component, [&](auto& m, int c) { value = get(m, c); });
    return value;
}

void setFieldValue(const ShapeInfo& shape, ShapeValues& values, std::size_t field, int component, double value)
{
    // The value is stored as the member's put converts it, so a count loses its fraction and a
    // float is rounded. The field's min and max are not looked at here.
    onField(shape, values, field, component, [&](auto& m, int c) { put(m, c, value); });
}

void placeScene(Scene& scene, const Placement& placement)
{
    // Moved, the scene is no longer what its program's camera and light see.
    const Placement none;
    // Exact comparison is meant: only a placement whose members all equal a default one's leaves
    // the camera and light in place.
    const auto same = [](const CVector3& a, const CVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if (!same(placement.translate, none.translate) || !same(placement.scale, none.scale) ||
        !same(placement.rotate, none.rotate) || placement.fit != none.fit) {
        scene.camera.reset();
        scene.light.reset();
    }
    std::vector<Mesh*> meshes;
    for (SceneObject& o : scene.objects) {
        // Each object is scaled and turned about the scene's origin, not its own centre, so the
        // arrangement moves as one body. Every object has to be done before fitAndMove, which
        // measures the finished result. The pointers hold because no object is added in between.
        scaleAndTurn(o.mesh, placement);
        meshes.push_back(&o.mesh);
    }
    fitAndMove(meshes, placement);
}

const ShapeInfo& scenePlacement()
{
    static const ShapeInfo scene = [] {
        // The values must hold some record, and a sphere serves; no field reaches it, because the
        // final true leaves the table with the placement's fields only.
        ShapeInfo s{"scene", "a viewer's scene", {}, {SphereShape{}, {}}, true};
        tableFields(s);
        return s;
    }();
    return scene;
}

std::string fieldText(const ShapeInfo& shape, const ShapeValues& values, std::size_t field)
{
    std::string text;
    // Component 0 is enough, since text fields have one component. For a numeric field the
    // catch-all textOf makes this "".
    onField(shape, const_cast<ShapeValues&>(values), field, 0, [&](auto& m, int) { text = textOf(m); });
    return text;
}

void setFieldText(const ShapeInfo& shape, ShapeValues& values, std::size_t field, const std::string& text)
{
    // Does nothing for a numeric field, whose members go to the empty putText; those are set
    // through setFieldValue.
    onField(shape, values, field, 0, [&](auto& m, int) { putText(m, text); });
}

std::string shapeProblem(const ShapeInfo& shape, const ShapeValues& values,
                         std::string (*optionName)(const char* field), std::uint64_t limit)
{
    // The count comes from the facts before anything is drawn, so values that are far too large
    // are turned down without taking the memory for their mesh.
    const std::uint64_t n = shapeFacts(values).vertices;
    if (n <= limit) {
        // Formulas are looked at only once the count is within the limit. For every other record
        // `why` stays empty, which gives "" as the answer for no problem.
        const ParametricShape* p = std::get_if<ParametricShape>(&values.record);
        const std::string why = p ? parametricProblem(*p, optionName, quotedInput) : "";
        return why.empty() ? "" : std::string(shape.name) + ": " + why;
    }
    // Names every count field of the shape, in table order and joined by "or", since lowering any
    // of them may bring the total down. optionName gives each name in the form the caller's users
    // know.
    std::string counts;
    for (const Field& f : shape.fields)
        if (f.kind == FieldKind::Count)
            counts += (counts.empty() ? "" : " or ") + optionName(f.name);
    return std::string(shape.name) + ": these values make " + std::to_string(n) + " vertices, more than the limit of " +
           std::to_string(limit) + " (lower " + counts + ")";
}

std::string sizeProblem(const ShapeInfo& shape, const ShapeValues& values,
                        std::string (*optionName)(const char* field))
{
    // Rules between two fields, which neither field's own range can express. Equal radii pass, as
    // only an inner radius greater than the outer one is reported.
    if (const AnnulusShape* a = std::get_if<AnnulusShape>(&values.record); a && a->innerRadius > a->outerRadius)
        return std::string(shape.name) + ": " + optionName("inner-radius") + " " + formatValue(a->innerRadius, true) +
               " is more than " + optionName("outer-radius") + " " + formatValue(a->outerRadius, true) +
               " (the hole fits inside the rim)";
    const bool toroid = std::holds_alternative<SupertoroidShape>(values.record) ||
                        std::holds_alternative<NamedToroidShape>(values.record);
    // Tests the sizes as typed, not the record's derived members. A tube radius equal to the outer
    // radius passes and gives inner radius 0; with outer 1 and tube 2 toroidQuadric would give 1 /
    // 2 - 1 = -0.5.
    if (!toroid || values.toroid.tubeRadius <= values.toroid.outerRadius)
        return "";
    return std::string(shape.name) + ": " + optionName("tube-radius") + " " +
           formatValue(values.toroid.tubeRadius, true) + " is more than " + optionName("outer-radius") + " " +
           formatValue(values.toroid.outerRadius, true) + " (the tube fits inside the outer radius)";
}

ShapeFacts shapeFacts(const ShapeValues& values)
{
    return std::visit([](const auto& record) { return facts(record); }, values.record);
}

Mesh shapeMesh(const ShapeValues& values)
{
    MeshBuilder builder;
    // Sets aside room for the vertices in one go, so the buffers need not grow step by step while
    // the shape is drawn.
    builder.reserve(std::size_t(shapeFacts(values).vertices));
    std::visit([&](const auto& record) { draw(builder, record); }, values.record);
    Mesh mesh = buildMesh(std::move(builder));
    mesh.texCoords.shrink_to_fit();  // an untextured shape's reserved room
    // Last, because the turn onto y and the placement work on finished positions and normals.
    placeShape(mesh, values);
    return mesh;
}

Mesh shapeSolid(const ShapeValues& values, SolidStats* stats)
{
    GridSolidBuilder builder;
    // Draws the same record as shapeMesh, but into a builder that makes the solid from the grids
    // and not from loose triangles.
    std::visit([&](const auto& record) { draw(builder, record); }, values.record);
    GridSolid solid = finishGridSolid(std::move(builder));
    // When the grids cannot be used, the solid is made from the drawn mesh. shapeMesh has already
    // turned and placed that one, so this branch returns without calling placeShape; a second call
    // would apply the placement twice.
    if (!solid.usable) {
        Mesh drawn = shapeMesh(values);
        drawn.grids.clear();
        Mesh general = solidMesh(std::move(drawn), stats);
        // Added after solidMesh has run, so the grids given up here are counted on top of what it
        // reports.
        if (stats)
            stats->unusedGrids += solid.unusedGrids;
        return general;
    }
    // Placed before settling, so settleSolid works on the final coordinates.
    placeShape(solid.mesh, values);
    const CVector3 t = values.placement.translate;
    settleSolid(solid.mesh, t.x == 0.0f && t.y == 0.0f && t.z == 0.0f);
    if (stats) {
        *stats = SolidStats{};
        // The number of vertices the drawn mesh would have, taken from the facts since nothing was
        // drawn on this path. The reset above keeps counts from an earlier shape out of these
        // stats.
        stats->verticesIn = std::size_t(shapeFacts(values).vertices);
        stats->positions = positionCount(solid.mesh);
        stats->newVertices = solid.newVertices;
    }
    // The move is spelled out because a member of a local is not moved by a plain return; the
    // whole mesh would be copied.
    return std::move(solid.mesh);
}

std::string formatValue(double value, bool single)
{
    if (value == 0.0)
        value = 0.0;  // no "-0"
    // Written without an exponent, a very small double needs over 300 zeros after the point and up
    // to 17 digits more, about 330 characters with its sign, so 400 is enough.
    char text[400];
    // A float widened to double shows digits nobody typed: 0.1 held as a float is about
    // 0.10000000149. Taking it back to float lets the text be the short one that stands for that
    // float.
    char* end = single ? shortestFixedText(text, text + sizeof text, float(value))
                       : shortestFixedText(text, text + sizeof text, value);
    return std::string(text, end);
}

} // namespace prim
