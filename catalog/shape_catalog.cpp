#include "shape_catalog.h"

#include "primitives.h"
#include "superquadric.h"

#include <charconv>
#include <climits>
#include <cmath>

using namespace prim;

namespace {

// Ranges shared by many parameters.
constexpr double coordinateLimit = 100.0;
constexpr double radiusLimit = 100.0;
constexpr double countLimit = 100000000.0;  // the vertex limit stops far sooner
constexpr double twoTurns = 12.5663706;
constexpr double halfTurn = 3.14159265;
constexpr double sqTurn = 6.2831855;

ShapeParam point(const char* name, const char* help, float x, float y, float z)
{
    return {name, help, ParamKind::Real, 3, {x, y, z}, -coordinateLimit, coordinateLimit, 0.1, {}};
}

ShapeParam real(const char* name, const char* help, double value, double min, double max, double step)
{
    return {name, help, ParamKind::Real, 1, {value}, min, max, step, {}};
}

ShapeParam range(const char* name, const char* help, double a, double b, double limit, double step)
{
    return {name, help, ParamKind::Real, 2, {a, b}, -limit, limit, step, {}};
}

ShapeParam count(const char* name, const char* help, int value, int min)
{
    return {name, help, ParamKind::Integer, 1, {double(value)}, double(min), countLimit, 1.0, {}};
}

ShapeParam choice(const char* name, const char* help, int value, std::vector<const char*> names)
{
    return {name,          help, ParamKind::Choice, 1, {double(value)}, 0.0, double(names.size() - 1),
            1.0,           std::move(names)};
}

ShapeParam yesNo(const char* name, const char* help, bool value)
{
    return choice(name, help, value ? 1 : 0, {"no", "yes"});
}

// A whole-number value as an int, held inside int's range whatever it is.
int whole(double v)
{
    if (!(v >= double(INT_MIN)))
        return v > 0 ? INT_MAX : INT_MIN;
    if (v > double(INT_MAX))
        return INT_MAX;
    return int(v);
}

std::uint64_t size(double v) { return v > 0 ? std::uint64_t(whole(v)) : 0; }

CVector3 vector(const double* v) { return {float(v[0]), float(v[1]), float(v[2])}; }

// --- cone: top X,Y,Z; bottom X,Y,Z; top-radius; bottom-radius; segments; top-cap; bottom-cap
template <class Sink>
void drawCone(Sink& sink, const double* v)
{
    conic(sink, vector(v), vector(v + 3), v[6], v[7], whole(v[8]), whole(v[9]), whole(v[10]));
}

std::uint64_t coneVertices(const double* v)
{
    const CVector3 top = vector(v), bottom = vector(v + 3);
    const bool sameEnds = top.x == bottom.x && top.y == bottom.y && top.z == bottom.z;
    const std::uint64_t m = size(v[8]);
    if (sameEnds || m == 0)
        return 0;
    const std::uint64_t strip = 2 * (m + 1);
    return strip * (1 + (whole(v[9]) != 0 && v[6] != 0.0) + (whole(v[10]) != 0 && v[7] != 0.0));
}

// --- sphere: center X,Y,Z; radius; density
template <class Sink>
void drawSphere(Sink& sink, const double* v)
{
    sphere(sink, vector(v), v[3], whole(v[4]));
}

// Both sphere forms draw a single point for too coarse a density or no radius.
bool sphereIsPoint(double radius, std::uint64_t n) { return n < 4 || radius == 0.0; }

std::uint64_t sphereVertices(const double* v)
{
    const std::uint64_t n = size(std::fabs(v[4]));
    return sphereIsPoint(v[3], n) ? 1 : 2 * (n + 1) * (n + 1);
}

// --- wedge: center X,Y,Z; radius; density; method; theta A,B; phi A,B
template <class Sink>
void drawWedge(Sink& sink, const double* v)
{
    sphereWedge(sink, vector(v), v[3], whole(v[4]), whole(v[5]), v[6], v[7], v[8], v[9]);
}

std::uint64_t wedgeVertices(const double* v)
{
    const std::uint64_t n = size(std::fabs(v[4]));
    return sphereIsPoint(v[3], n) ? 1 : 2 * n * (n + 1);
}

// --- band: wraps; segments; twist; minor-radius; major-radius
template <class Sink>
void drawBand(Sink& sink, const double* v)
{
    mobius(sink, whole(v[0]), whole(v[1]), float(v[2]), float(v[3]), float(v[4]));
}

// Both tube strips: two vertices per wrap and step, and the closing pair.
std::uint64_t tubeVertices(const double* v) { return 2 * size(v[0]) * size(v[1]) + 2; }

// --- torus: wraps; segments; minor-radius; major-radius
template <class Sink>
void drawTorus(Sink& sink, const double* v)
{
    torus(sink, whole(v[0]), whole(v[1]), float(v[2]), float(v[3]));
}

// --- superellipsoid and supertoroid: scale X,Y,Z; [inner-radius;] ns-exponent;
// ew-exponent; u-range A,B; v-range A,B; u-segments; v-segments; s-range A,B;
// t-range A,B; textured
SuperQuadric superQuadric(const double* v, bool toroid)
{
    SuperQuadric sq{};
    sq.xScale = float(v[0]);
    sq.yScale = float(v[1]);
    sq.zScale = float(v[2]);
    const double* rest = v + 3;
    if (toroid)
        sq.innerRadius = float(*rest++);
    sq.nsFactor = float(rest[0]);
    sq.ewFactor = float(rest[1]);
    sq.uInit = float(rest[2]);
    sq.uFinal = float(rest[3]);
    sq.vInit = float(rest[4]);
    sq.vFinal = float(rest[5]);
    sq.uSegments = whole(rest[6]);
    sq.vSegments = whole(rest[7]);
    sq.sInit = float(rest[8]);
    sq.sFinal = float(rest[9]);
    sq.tInit = float(rest[10]);
    sq.tFinal = float(rest[11]);
    return sq;
}

// The textured flag follows the record's fields.
int textured(const double* v, bool toroid) { return whole(v[toroid ? 16 : 15]); }

template <class Sink>
void drawSuperellipsoid(Sink& sink, const double* v)
{
    sqSolidEllipsoid(sink, superQuadric(v, false), textured(v, false));
}

template <class Sink>
void drawSupertoroid(Sink& sink, const double* v)
{
    sqSolidToroid(sink, superQuadric(v, true), textured(v, true));
}

// One quad of four vertices per u and v segment.
std::uint64_t quadGrid(double u, double v) { return 4 * size(u) * size(v); }

std::uint64_t superellipsoidVertices(const double* v) { return quadGrid(v[9], v[10]); }
std::uint64_t supertoroidVertices(const double* v) { return quadGrid(v[10], v[11]); }

// --- named solids: size; [inner-radius;] u-segments; v-segments
template <class Sink, void (*Solid)(Sink&, float, int, int)>
void drawEllipsoidSolid(Sink& sink, const double* v)
{
    Solid(sink, float(v[0]), whole(v[1]), whole(v[2]));
}

template <class Sink, void (*Solid)(Sink&, float, float, int, int)>
void drawToroidSolid(Sink& sink, const double* v)
{
    Solid(sink, float(v[0]), float(v[1]), whole(v[2]), whole(v[3]));
}

std::uint64_t ellipsoidSolidVertices(const double* v) { return quadGrid(v[1], v[2]); }
std::uint64_t toroidSolidVertices(const double* v) { return quadGrid(v[2], v[3]); }

// The parameters both superquadric families share, after the scales (and the
// toroid's inner radius). The ranges are those the tessellators can take with
// finite positions: positive scales, exponents from 0.
std::vector<ShapeParam> superParams(bool toroid)
{
    std::vector<ShapeParam> p = {
        {"scale", "scale along x, y and z", ParamKind::Real, 3, {1, 1, 1}, 0.001, radiusLimit, 0.05, {}},
    };
    if (toroid)
        p.push_back(real("inner-radius", "added to the tube profile: the size of the hole", 2.0, 0.0,
                         radiusLimit, 0.05));
    p.push_back(real("ns-exponent", "north-south exponent (1 round, towards 0 square, 2 diamond)", 1.0,
                     0.0, 10.0, 0.1));
    p.push_back(real("ew-exponent", "east-west exponent (1 round, towards 0 square, 2 diamond)", 1.0,
                     0.0, 10.0, 0.1));
    if (toroid)
        p.push_back(range("u-range", "first and last angle around the tube, radians", -3.1415927,
                          3.1415927, sqTurn, 0.01));
    else
        p.push_back(range("u-range", "first and last latitude, radians", -1.5707964, 1.5707964,
                          sqTurn, 0.01));
    p.push_back(range("v-range", toroid ? "first and last angle around the ring, radians"
                                        : "first and last longitude, radians",
                      -3.1415927, 3.1415927, sqTurn, 0.01));
    p.push_back(count("u-segments", "steps over the u range", 8, 1));
    p.push_back(count("v-segments", "steps over the v range", 8, 1));
    p.push_back(range("s-range", "texture coordinate s at the first and last u", 0.0, 1.0,
                      coordinateLimit, 0.05));
    p.push_back(range("t-range", "texture coordinate t at the first and last v", 0.0, 1.0,
                      coordinateLimit, 0.05));
    p.push_back(yesNo("textured", "write texture coordinates", true));
    return p;
}

std::vector<ShapeParam> solidParams(bool toroid)
{
    std::vector<ShapeParam> p = {real("size", "scale of the solid", 1.0, 0.001, radiusLimit, 0.05)};
    if (toroid)
        p.push_back(real("inner-radius", "size of the hole", 2.0, 0.0, radiusLimit, 0.05));
    p.push_back(count("u-segments", "steps over u", 8, 1));
    p.push_back(count("v-segments", "steps over v", 8, 1));
    return p;
}

template <void (*Mesh)(MeshBuilder&, float, int, int), void (*GL)(GLSink&, float, int, int)>
ShapeInfo ellipsoidSolid(const char* name, const char* summary)
{
    return {name, summary, solidParams(false), ellipsoidSolidVertices,
            drawEllipsoidSolid<MeshBuilder, Mesh>, drawEllipsoidSolid<GLSink, GL>};
}

template <void (*Mesh)(MeshBuilder&, float, float, int, int),
          void (*GL)(GLSink&, float, float, int, int)>
ShapeInfo toroidSolid(const char* name, const char* summary)
{
    return {name, summary, solidParams(true), toroidSolidVertices, drawToroidSolid<MeshBuilder, Mesh>,
            drawToroidSolid<GLSink, GL>};
}

std::vector<ShapeInfo> makeCatalog()
{
    const ShapeParam center = point("center", "centre of the sphere", 0, 0, 0);
    return {
        {"cone",
         "a cone frustum between two centres, with optional flat caps (cylinder: equal radii)",
         {
             point("top", "centre of the top end", 0.0f, 0.6f, 0.0f),
             point("bottom", "centre of the bottom end", 0.0f, -0.6f, 0.0f),
             real("top-radius", "radius of the top end", 0.0, 0.0, radiusLimit, 0.01),
             real("bottom-radius", "radius of the bottom end", 0.2, 0.0, radiusLimit, 0.01),
             count("segments", "steps around the axis", 100, 3),
             yesNo("top-cap", "close the top end", true),
             yesNo("bottom-cap", "close the bottom end", true),
         },
         coneVertices, drawCone<MeshBuilder>, drawCone<GLSink>},
        {"sphere",
         "a sphere of latitude strips",
         {center, real("radius", "radius", 1.0, 0.001, radiusLimit, 0.01),
          count("density", "quads per strip; one fewer than the strips", 100, 4)},
         sphereVertices, drawSphere<MeshBuilder>, drawSphere<GLSink>},
        {"wedge",
         "the part of a sphere between two longitudes and two latitudes",
         {
             center,
             real("radius", "radius", 1.0, 0.001, radiusLimit, 0.01),
             count("density", "strips, and quads per strip", 50, 4),
             choice("method", "strips of quads or of triangles", 0, {"quads", "triangles"}),
             range("theta", "first and last longitude, radians", 2.0, 4.0, twoTurns, 0.01),
             range("phi", "first and last latitude, radians", -1.570796325, 1.570796325, halfTurn,
                   0.01),
         },
         wedgeVertices, drawWedge<MeshBuilder>, drawWedge<GLSink>},
        {"band",
         "a band wound helically around a torus",
         {
             count("wraps", "passes of the band around the ring", 5, 3),
             count("segments", "steps around the tube per pass", 50, 3),
             real("twist", "advance around the ring per turn of the tube, in wrap spacings", 0.9,
                  -10.0, 10.0, 0.05),
             real("minor-radius", "radius of the tube", 0.2, 0.0, radiusLimit, 0.01),
             real("major-radius", "distance of the tube's centre line from the axis", 0.8, 0.0,
                  radiusLimit, 0.01),
         },
         tubeVertices, drawBand<MeshBuilder>, drawBand<GLSink>},
        {"torus",
         "a torus",
         {
             count("wraps", "steps around the ring", 50, 3),
             count("segments", "steps around the tube", 50, 3),
             real("minor-radius", "radius of the tube", 0.1, 0.0, radiusLimit, 0.01),
             real("major-radius", "distance of the tube's centre line from the axis", 1.8, 0.0,
                  radiusLimit, 0.01),
         },
         tubeVertices, drawTorus<MeshBuilder>, drawTorus<GLSink>},
        {"superellipsoid", "a superquadric ellipsoid (sphere, cube, cylinder, star, ...)",
         superParams(false), superellipsoidVertices, drawSuperellipsoid<MeshBuilder>,
         drawSuperellipsoid<GLSink>},
        {"supertoroid", "a superquadric toroid", superParams(true), supertoroidVertices,
         drawSupertoroid<MeshBuilder>, drawSupertoroid<GLSink>},
        ellipsoidSolid<sqSolidSphere<MeshBuilder>, sqSolidSphere<GLSink>>(
            "sq-sphere", "superquadric solid: sphere (exponents 1, 1)"),
        ellipsoidSolid<sqSolidCylinder<MeshBuilder>, sqSolidCylinder<GLSink>>(
            "sq-cylinder", "superquadric solid: cylinder (exponents 0, 1)"),
        ellipsoidSolid<sqSolidStar<MeshBuilder>, sqSolidStar<GLSink>>(
            "sq-star", "superquadric solid: star (exponents 4, 4)"),
        ellipsoidSolid<sqSolidDoublePyramid<MeshBuilder>, sqSolidDoublePyramid<GLSink>>(
            "sq-double-pyramid", "superquadric solid: double pyramid (exponents 2, 2)"),
        ellipsoidSolid<sqSolidPillow<MeshBuilder>, sqSolidPillow<GLSink>>(
            "sq-pillow", "superquadric solid: pillow (exponents 1, 0)"),
        ellipsoidSolid<sqSolidRoundCube<MeshBuilder>, sqSolidRoundCube<GLSink>>(
            "sq-round-cube", "superquadric solid: cube with rounded edges (exponents 0.2, 0.2)"),
        toroidSolid<sqSolidTorus<MeshBuilder>, sqSolidTorus<GLSink>>(
            "sq-torus", "superquadric solid: torus (exponents 1, 1)"),
        toroidSolid<sqSolidPineappleSlice<MeshBuilder>, sqSolidPineappleSlice<GLSink>>(
            "sq-pineapple-slice", "superquadric solid: pineapple slice (exponents 0, 1)"),
        toroidSolid<sqSolidSquareTorus<MeshBuilder>, sqSolidSquareTorus<GLSink>>(
            "sq-square-torus", "superquadric solid: square torus (exponents 0.2, 0.2)"),
        toroidSolid<sqSolidPinchedTorus<MeshBuilder>, sqSolidPinchedTorus<GLSink>>(
            "sq-pinched-torus", "superquadric solid: pinched torus (exponents 1, 4)"),
    };
}

} // namespace

const std::vector<ShapeInfo>& shapeCatalog()
{
    static const std::vector<ShapeInfo> catalog = makeCatalog();
    return catalog;
}

const ShapeInfo* findShape(std::string_view name) { return findNamed(shapeCatalog(), name); }

std::size_t valueOffset(const ShapeInfo& shape, std::size_t p)
{
    std::size_t offset = 0;
    for (std::size_t k = 0; k < p; k++)
        offset += shape.params[k].components;
    return offset;
}

std::size_t valueCount(const ShapeInfo& shape) { return valueOffset(shape, shape.params.size()); }

std::vector<double> defaultValues(const ShapeInfo& shape)
{
    std::vector<double> values;
    for (const ShapeParam& p : shape.params)
        values.insert(values.end(), p.defaults, p.defaults + p.components);
    return values;
}

int findParam(const ShapeInfo& shape, std::string_view name)
{
    const ShapeParam* p = findNamed(shape.params, name);
    return p ? int(p - shape.params.data()) : -1;
}

Mesh shapeMesh(const ShapeInfo& shape, const std::vector<double>& values)
{
    MeshBuilder builder;
    builder.reserve(std::size_t(shape.predictVertices(values.data())));
    shape.drawMesh(builder, values.data());
    Mesh mesh = buildMesh(std::move(builder));
    mesh.texCoords.shrink_to_fit();  // an untextured shape's reserved room
    return mesh;
}

std::string formatValue(double value)
{
    char text[32];
    // Whole numbers in full, as a count is typed.
    const bool whole = std::fabs(value) < 1e15 && value == std::trunc(value);
    const auto result = whole ? std::to_chars(text, text + sizeof text, static_cast<long long>(value))
                              : std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
