#include "shape_catalog.h"

#include "grid_solid.h"
#include "solid_check.h"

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
    const double last = double(names.size() - 1);
    return {name, help, FieldKind::Choice, 1, 0.0, last, 1.0, std::move(names)};
}

Field yesNo(const char* name, const char* help) { return choice(name, help, {"no", "yes"}); }

Field single(Field f)
{
    f.single = true;
    return f;
}

// --- The field tables: each record's fields in order, each with the members it
// reads and writes. visit(field, member...) is called once per field.

template <class Visit>
void fields(ConeShape& s, Visit&& visit)
{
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

// Both superquadric families. The ranges are those the tessellators take with
// finite positions: positive scales, exponents from 0.
template <class Visit>
void quadricFields(SuperQuadric& q, bool& textured, bool toroid, Visit&& visit)
{
    constexpr double turn = 6.2831855;
    Field scale = single(point("scale", "size along x, y and z (one number: all three)"));
    scale.min = 0.001;
    scale.step = 0.05;
    scale.uniform = true;
    visit(scale, q.xScale, q.yScale, q.zScale);
    if (toroid)
        visit(single(real("inner-radius", "added to the tube's profile: the size of the hole", 0.0, radiusLimit,
                          0.05)),
              q.innerRadius);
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
    quadricFields(s.sq, s.textured, false, visit);
}

template <class Visit>
void fields(SupertoroidShape& s, Visit&& visit)
{
    quadricFields(s.sq, s.textured, true, visit);
}

template <class Visit>
void fields(NamedEllipsoidShape& s, Visit&& visit)
{
    visit(single(real("size", "size of the solid", 0.001, radiusLimit, 0.05)), s.size);
    visit(count("u-segments", "quads from pole to pole", 1), s.uSegments);
    visit(count("v-segments", "quads around the axis", 1), s.vSegments);
}

template <class Visit>
void fields(NamedToroidShape& s, Visit&& visit)
{
    visit(single(real("size", "outer size of the solid", 0.001, radiusLimit, 0.05)), s.size);
    visit(single(real("inner-radius", "size of the hole", 0.0, radiusLimit, 0.05)), s.innerRadius);
    visit(count("u-segments", "quads around the tube", 1), s.uSegments);
    visit(count("v-segments", "quads around the ring", 1), s.vSegments);
}

// Every shape but a superquadric family, which has a scale of its own, can be scaled after it is made.
template <class Record>
constexpr bool hasOwnScale = std::is_same_v<Record, SuperellipsoidShape> || std::is_same_v<Record, SupertoroidShape>;

template <class Record, class Visit>
void placementFields(Placement& p, Visit&& visit)
{
    Field translate = single(point("translate", "moved by this after it is made (off the floats GL is sent)"));
    translate.placement = true;
    visit(translate, p.translate);
    if constexpr (!hasOwnScale<Record>) {
        Field scale = single(point("scale", "scaled by this about the origin after it is made, before translate "
                                            "(one number: all three; off the floats GL is sent)"));
        scale.min = 0.001;
        scale.step = 0.05;
        scale.uniform = true;
        scale.placement = true;
        visit(scale, p.scale);
    }
}

// Every field of a shape: its record's, then its placement's.
template <class Visit>
void allFields(ShapeValues& values, Visit&& visit)
{
    std::visit(
        [&](auto& record) {
            fields(record, visit);
            placementFields<std::decay_t<decltype(record)>>(values.placement, visit);
        },
        values.record);
}

// --- One component of a field's members, as a double.

double get(const CVector3& p, int c) { return c == 0 ? p.x : c == 1 ? p.y : p.z; }
template <class T>
double get(const T& v, int) { return double(v); }

// A whole number held inside int's range, whatever the double.
int whole(double v)
{
    if (!(v >= double(INT_MIN)))
        return v > 0 ? INT_MAX : INT_MIN;
    return v > double(INT_MAX) ? INT_MAX : int(v);
}

void put(CVector3& p, int c, double v) { (c == 0 ? p.x : c == 1 ? p.y : p.z) = float(v); }
void put(float& m, int, double v) { m = float(v); }
void put(double& m, int, double v) { m = v; }
void put(int& m, int, double v) { m = whole(v); }
void put(bool& m, int, double v) { m = v != 0.0; }
void put(WedgeMethod& m, int, double v) { m = WedgeMethod(whole(v)); }

// Member `c` of a field with one member per component, or component `c` of its only member.
template <class Act, class Member, class... More>
void onComponent(int c, Act&& act, Member& m, More&... more)
{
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
void onField(ShapeValues& values, std::size_t field, int c, Act&& act)
{
    std::size_t k = 0;
    allFields(values, [&](const Field&, auto&... members) {
        if (k++ == field)
            onComponent(c, act, members...);
    });
}

// --- The catalog.

template <class Record>
ShapeInfo entry(const char* name, std::string summary, Record record = {})
{
    ShapeInfo shape{name, std::move(summary), {}, {record, {}}};
    allFields(shape.defaults, [&](const Field& f, auto&... members) {
        shape.fields.push_back(f);
        for (int c = 0; c < f.components; c++)
            onComponent(c, [&](auto& m, int mc) { shape.fields.back().defaults[c] = get(m, mc); }, members...);
    });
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
    ShapeValues least = shape.defaults;
    for (std::size_t f = 0; f < shape.fields.size(); f++)
        if (shape.fields[f].kind == FieldKind::Count)
            setFieldValue(shape, least, f, 0, shape.fields[f].min);
    const auto fits = [&](double n) {
        setFieldValue(shape, least, field, 0, n);
        return shapeFacts(least).vertices <= maxVertices;
    };
    double lo = shape.fields[field].min, hi = double(INT_MAX);
    if (fits(hi))
        lo = hi;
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
    for (const NamedSolid& solid : namedSolids) {
        if (solid.toroid)
            catalog.push_back(entry(solid.name, exponents(solid), NamedToroidShape{&solid}));
        else
            catalog.push_back(entry(solid.name, exponents(solid), NamedEllipsoidShape{&solid}));
    }
    for (ShapeInfo& shape : catalog)
        for (std::size_t f = 0; f < shape.fields.size(); f++)
            if (shape.fields[f].kind == FieldKind::Count)
                limitCount(shape, f);
    return catalog;
}

// Each corner scaled, then moved; each normal divided by the scale and given
// back its length, so it stays at right angles to the scaled surface.
void place(Mesh& mesh, const Placement& p)
{
    const float s[3] = {p.scale.x, p.scale.y, p.scale.z}, t[3] = {p.translate.x, p.translate.y, p.translate.z};
    const bool scaled = s[0] != 1.0f || s[1] != 1.0f || s[2] != 1.0f;
    if (!scaled && t[0] == 0.0f && t[1] == 0.0f && t[2] == 0.0f)
        return;
    for (std::size_t k = 0; k < mesh.positions.size(); k++)
        mesh.positions[k] = mesh.positions[k] * s[k % 3] + t[k % 3];
    if (!scaled)
        return;
    for (std::size_t v = 0; v + 2 < mesh.normals.size(); v += 3) {
        float* n = &mesh.normals[v];
        const float before = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int c = 0; c < 3; c++)
            n[c] /= s[c];
        const float after = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (after > 0.0f && std::isfinite(after) && std::isfinite(before))
            for (int c = 0; c < 3; c++)
                n[c] *= before / after;
    }
}

} // namespace

const std::vector<ShapeInfo>& shapeCatalog()
{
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
    return -1;
}

double fieldValue(const ShapeInfo&, const ShapeValues& values, std::size_t field, int component)
{
    double value = 0.0;
    onField(const_cast<ShapeValues&>(values), field, component, [&](auto& m, int c) { value = get(m, c); });
    return value;
}

void setFieldValue(const ShapeInfo&, ShapeValues& values, std::size_t field, int component, double value)
{
    onField(values, field, component, [&](auto& m, int c) { put(m, c, value); });
}

std::string vertexLimitProblem(const ShapeInfo& shape, const ShapeValues& values,
                               std::string (*optionName)(const char* field))
{
    const std::uint64_t n = shapeFacts(values).vertices;
    if (n <= maxVertices)
        return "";
    std::string counts;
    for (const Field& f : shape.fields)
        if (f.kind == FieldKind::Count)
            counts += (counts.empty() ? "" : " or ") + optionName(f.name);
    return std::string(shape.name) + ": these values make " + std::to_string(n) + " vertices, more than the limit of " +
           std::to_string(maxVertices) + " (lower " + counts + ")";
}

ShapeFacts shapeFacts(const ShapeValues& values)
{
    return std::visit([](const auto& record) { return facts(record); }, values.record);
}

void drawShape(GLSink& sink, const ShapeValues& values)
{
    std::visit([&](const auto& record) { draw(sink, record); }, values.record);
}

Mesh shapeMesh(const ShapeValues& values)
{
    MeshBuilder builder;
    builder.reserve(std::size_t(shapeFacts(values).vertices));
    std::visit([&](const auto& record) { draw(builder, record); }, values.record);
    Mesh mesh = buildMesh(std::move(builder));
    mesh.texCoords.shrink_to_fit();  // an untextured shape's reserved room
    place(mesh, values.placement);
    return mesh;
}

Mesh shapeSolid(const ShapeValues& values, SolidStats* stats)
{
    GridSolidBuilder builder;
    std::visit([&](const auto& record) { draw(builder, record); }, values.record);
    GridSolid solid = finishGridSolid(std::move(builder));
    if (!solid.usable) {
        Mesh drawn = shapeMesh(values);
        drawn.grids.clear();
        Mesh general = solidMesh(std::move(drawn), stats);
        if (stats)
            stats->unusedGrids += solid.unusedGrids;
        return general;
    }
    place(solid.mesh, values.placement);
    settleSolid(solid.mesh);
    if (stats) {
        *stats = SolidStats{};
        stats->verticesIn = std::size_t(shapeFacts(values).vertices);
        stats->positions = positionCount(solid.mesh);
        stats->newVertices = solid.newVertices;
    }
    return std::move(solid.mesh);
}

std::string formatValue(double value, bool single)
{
    if (value == 0.0)
        value = 0.0;  // no "-0"
    char text[400];
    const auto result = single ? std::to_chars(text, text + sizeof text, float(value), std::chars_format::fixed)
                               : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, result.ptr);
}

} // namespace prim
