// primitive_fuzz [--seed N] [--cases N]: calls the tessellators of both geometry
// modules, and the texture image's level builder, with random and extreme
// arguments against the GL recorder, and runs random sessions of the
// superquadric driver. Built with the sanitizers, any memory fault
// or undefined behaviour aborts the run; every call's stream must also keep to
// its batch structure, and stay finite when the arguments are moderate.
#include "driver_fuzz.h"
#include "fuzz_values.h"
#include "stream_shape.h"

#include "image2d.h"
#include "primitives.h"
#include "superquadric.h"

#include "glrecorder.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <iterator>
#include <sstream>
#include <string>


using namespace prim;

namespace {

using fuzz::BatchShape;
using fuzz::StreamShape;
using fuzz::Values;

// Vertices one call may send: what the recorder holds comfortably under ASan.
const long long vertexBudget = 50000;

// One drawn call and what is expected of it. The closures hold their arguments by value, since the
// case is returned and run after the function that drew it has ended. When check is set, main runs
// it in place of the comparison with shape.
struct Case {
    std::string what;
    std::function<void()> call;
    StreamShape shape;
    // An extra check of the stream beyond its shape; "" when it holds.
    std::function<std::string(const std::vector<glrec::Call>&)> check;
};

// Rounds to float the way IEEE arithmetic does, without converting out of range.
float toFloat(double d)
{
    // NaN fails both comparisons and reaches the plain conversion, which keeps it NaN.
    if (d > FLT_MAX)
        return INFINITY;
    if (d < -FLT_MAX)
        return -INFINITY;
    return float(d);
}

std::string hex(double d)
{
    char buf[40];
    // Hexadecimal floating point shows the exact bits, so a failing argument can be typed back
    // without rounding. Floats widen to double without loss, and the longest finite double takes
    // about 24 characters of the 40.
    std::snprintf(buf, sizeof buf, "%a", d);
    return buf;
}

std::string hex(CVector3 v) { return "{" + hex(v.x) + ", " + hex(v.y) + ", " + hex(v.z) + "}"; }

// The braces fix the order of the three draws as x, y, z; as arguments of an ordinary function
// call their order would be up to the compiler, and a seed could give different points.
CVector3 point(Values& v) { return {toFloat(v.real()), toFloat(v.real()), toFloat(v.real())}; }

// A second point: equal, one unit in the last place away, on the same vertical
// line (the frame's special axis), swapped-looking, or independent.
CVector3 otherPoint(Values& v, CVector3 p)
{
    switch (v.uniformInt(0, 4)) {
    case 0: return p;
    case 1: return {std::nextafter(p.x, INFINITY), p.y, p.z};
    case 2: return {p.x, toFloat(v.real()), p.z};
    case 3: return {-p.x, -p.y, -p.z};
    default: return point(v);
    }
}

// Two ends of a range: equal, swapped, independent.
void range(Values& v, double& from, double& to)
{
    from = v.angle();
    // A quarter of the ranges are empty, a quarter mirror the first angle about zero and half have
    // an independent end, so ranges that run backwards come up too.
    switch (v.uniformInt(0, 3)) {
    case 0: to = from; break;
    case 1: to = -from; break;
    default: to = v.angle(); break;
    }
}

// A strip of n quads has n + 1 pairs of vertices: strip(4) is 10.
long long strip(long long n) { return 2 * (n + 1); }

// The density the sphere code draws with: the size of n.
long long density(int n) { return n == INT_MIN ? INT_MAX : std::llabs(n); }

// Draws the arguments of a cone or cylinder and works out its batches from them alone, without
// looking at what conic() sends. The other case functions follow the same plan: draw, describe,
// bind the call, state the shape.
Case conicCase(Values& v)
{
    const CVector3 top = point(v);
    const CVector3 bottom = otherPoint(v, top);
    const double rTop = v.real();
    const double rBottom = v.chance(0.2) ? rTop : v.real();
    const int m = v.count(5000);
    // A third of the flags are 0 and the rest are spread over 1 to 255, because the expected shape
    // treats a non-zero byte as closed, not just 1.
    const unsigned char closedTop = static_cast<unsigned char>(v.uniformInt(0, 2) == 0 ? 0 : v.uniformInt(1, 255));
    const unsigned char closedBottom = static_cast<unsigned char>(v.uniformInt(0, 2) == 0 ? 0 : v.uniformInt(1, 255));

    // Compared by value, so 0.0 and -0.0 coincide, and a point with a NaN coordinate does not
    // coincide even with its own copy.
    const bool coincident = top.x == bottom.x && top.y == bottom.y && top.z == bottom.z;
    // With no segments or no axis the batches are still expected, but with no vertices in them.
    // For m = 4 and distinct ends each holds strip(4) = 10.
    const long long side = m > 0 && !coincident ? strip(m) : 0;
    Case c;
    c.what = "conic(" + hex(top) + ", " + hex(bottom) + ", " + hex(rTop) + ", " + hex(rBottom) + ", " +
             std::to_string(m) + ", " + std::to_string(closedTop) + ", " + std::to_string(closedBottom) + ")";
    c.call = [=] { conic(top, bottom, rTop, rBottom, m, closedTop, closedBottom); };
    // The list keeps the drawing order: side, bottom cap, top cap. A cap is expected when its flag
    // is set and its radius is not zero; a NaN radius counts as not zero.
    c.shape.batches.push_back({GL_QUAD_STRIP, side, true, false});
    if (closedBottom && rBottom != 0.0)
        c.shape.batches.push_back({GL_QUAD_STRIP, side, true, false});
    if (closedTop && rTop != 0.0)
        c.shape.batches.push_back({GL_QUAD_STRIP, side, true, false});
    c.shape.finite = v.moderate();
    return c;
}

// The batches of a sphere or a wedge: a lone point, or `strips` strips.
void sphereShape(StreamShape& shape, double r, int n, GLenum mode, bool extraStrip)
{
    // The sign of n does not matter: -5 draws with density 5, while -1 falls below 4 and leaves a
    // single point. A radius of -0.0 equals 0.0 and gives the point as well.
    const long long d = density(n);
    if (d < 4 || r == 0.0) {
        shape.batches.push_back({GL_POINTS, 1, false, false});
        return;
    }
    const long long strips = extraStrip ? d + 1 : d;
    // Too many strips to list: one stands for all, so the case is drawn again.
    if (d > 1000) {
        // One vertex over the budget is enough for affordableCase to reject the case. Without this
        // shortcut a count of INT_MIN would try to list some two thousand million batches.
        shape.batches.push_back({mode, vertexBudget + 1, true, false});
        return;
    }
    // A sphere of density 157 has 158 strips of 316 vertices, 49928 together and just within the
    // budget of 50000; density 158 makes 50562.
    for (long long j = 0; j < strips; j++)
        shape.batches.push_back({mode, strip(d), true, false});
}

Case sphereCase(Values& v)
{
    const CVector3 centre = point(v);
    const double r = v.real();
    const int n = v.count(400);
    Case c;
    c.what = "sphere(" + hex(centre) + ", " + hex(r) + ", " + std::to_string(n) + ")";
    c.call = [=] { sphere(centre, r, n); };
    sphereShape(c.shape, r, n, GL_QUAD_STRIP, true);
    c.shape.finite = v.moderate();
    return c;
}

Case sphereWedgeCase(Values& v)
{
    const CVector3 centre = point(v);
    const double r = v.real();
    const int n = v.count(400);
    const int method = v.anyInt();
    double theta1, theta2, phi1, phi2;
    range(v, theta1, theta2);
    range(v, phi1, phi2);
    Case c;
    c.what = "sphereWedge(" + hex(centre) + ", " + hex(r) + ", " + std::to_string(n) + ", " +
             std::to_string(method) + ", " + hex(theta1) + ", " + hex(theta2) + ", " + hex(phi1) +
             ", " + hex(phi2) + ")";
    c.call = [=] { sphereWedge(centre, r, n, method, theta1, theta2, phi1, phi2); };
    // Method 0 is expected as quads and other values, negative ones included, as triangles. Both
    // have the same number of vertices in a strip, and the wedge has one strip fewer than the full
    // sphere.
    sphereShape(c.shape, r, n, method == 0 ? GL_QUAD_STRIP : GL_TRIANGLE_STRIP, false);
    c.shape.finite = v.moderate();
    return c;
}

// The one strip of a torus or a band: the passes and the closing pair.
void tubeShape(StreamShape& shape, int wraps, int numPerWrap)
{
    // Two vertices a step: 3 wraps of 4 make 24, and the closing pair brings the strip to 26. When
    // either count is zero or negative the closing pair is still expected, so the batch holds 2.
    const long long passes = wraps > 0 && numPerWrap > 0 ? 2LL * wraps * numPerWrap : 0;
    shape.batches.push_back({GL_QUAD_STRIP, passes + 2, true, false});
}

Case tubeCase(Values& v, bool band)
{
    const int wraps = v.count(5000);
    // Half the time the limit is 60, which leaves more products within the vertex budget: 400
    // wraps of 60 send 48002 vertices, 5000 of 5000 some fifty million.
    const int numPerWrap = v.count(v.chance(0.5) ? 5000 : 60);
    // Drawn for the torus too, which has no twist. Skipping it there would shift the later draws
    // and change which cases a seed gives.
    const float twist = toFloat(v.real());
    const float minor = toFloat(v.real());
    // One time in five the radii cancel exactly, so the tube's outer edge falls on the axis.
    const float major = toFloat(v.chance(0.2) ? -double(minor) : v.real());
    Case c;
    const std::string args = std::to_string(wraps) + ", " + std::to_string(numPerWrap) + ", ";
    const std::string radii = hex(minor) + ", " + hex(major) + ")";
    if (band) {
        c.what = "mobius(" + args + hex(twist) + ", " + radii;
        c.call = [=] { mobius(wraps, numPerWrap, twist, minor, major); };
    } else {
        c.what = "torus(" + args + radii;
        c.call = [=] { torus(wraps, numPerWrap, minor, major); };
    }
    tubeShape(c.shape, wraps, numPerWrap);
    c.shape.finite = v.moderate();
    return c;
}

// The single batch of a superquadric tessellation.
void quadsShape(StreamShape& shape, int uSegments, int vSegments, bool textured)
{
    // A count of zero or less on either side leaves an empty GL_QUADS batch rather than none; 8 by
    // 8 segments make 64 quads and 256 vertices.
    const long long quads = uSegments > 0 && vSegments > 0 ? 1LL * uSegments * vSegments : 0;
    shape.batches.push_back({GL_QUADS, 4 * quads, true, textured});
}

std::string describe(const SuperQuadric& sq)
{
    std::ostringstream s;
    s << "{scales " << hex(sq.xScale) << " " << hex(sq.yScale) << " " << hex(sq.zScale) << ", inner "
      << hex(sq.innerRadius) << ", factors " << hex(sq.nsFactor) << " " << hex(sq.ewFactor) << ", u "
      << hex(sq.uInit) << " " << hex(sq.uFinal) << ", v " << hex(sq.vInit) << " " << hex(sq.vFinal)
      << ", segments " << sq.uSegments << " " << sq.vSegments << ", s/t " << hex(sq.sInit) << " "
      << hex(sq.tInit) << " " << hex(sq.sFinal) << " " << hex(sq.tFinal) << ", list " << sq.displayList
      << "}";
    return s.str();
}

Case superquadricCase(Values& v)
{
    SuperQuadric sq{};
    const bool toroid = v.chance(0.5);
    sq.xScale = toFloat(v.divisor());
    sq.yScale = v.chance(0.3) ? sq.xScale : toFloat(v.divisor());
    sq.zScale = v.chance(0.3) ? sq.xScale : toFloat(v.divisor());
    // One time in ten the inner radius cancels the x scale. A moderate toroid is then moved off
    // that point by the loop below: scale 2 and inner radius -2 add to 0, so the scale becomes 3
    // and the sum 1. Other cases keep the zero sum.
    sq.innerRadius = toFloat(v.chance(0.1) ? -double(sq.xScale) : v.real());
    // Moderate toroids keep every factor 1 / (scale + inner radius) finite.
    if (toroid && v.moderate())
        for (float* s : {&sq.xScale, &sq.yScale, &sq.zScale})
            if (std::fabs(*s + sq.innerRadius) < 1e-3f)
                *s = *s + 1.0f;
    sq.nsFactor = v.exponent();
    sq.ewFactor = v.exponent();
    double from, to;
    range(v, from, to);
    sq.uInit = toFloat(from);
    sq.uFinal = toFloat(to);
    range(v, from, to);
    sq.vInit = toFloat(from);
    sq.vFinal = toFloat(to);
    // Two limits of 64 allow at most 16384 vertices, which fits the budget; two of 3000 can reach
    // 36 million, and such a case is drawn again.
    sq.uSegments = v.count(v.chance(0.5) ? 3000 : 64);
    sq.vSegments = v.count(v.chance(0.5) ? 3000 : 64);
    sq.sInit = toFloat(v.real());
    sq.tInit = toFloat(v.real());
    sq.sFinal = toFloat(v.real());
    sq.tFinal = toFloat(v.real());
    sq.displayList = v.anyInt();
    const int makeList = v.chance(0.7) ? 0 : v.anyInt();
    const int textured = v.chance(0.3) ? 0 : v.anyInt();

    Case c;
    c.what = std::string(toroid ? "sqSolidToroid" : "sqSolidEllipsoid") + "(" + describe(sq) + ", " +
             std::to_string(makeList) + ", " + std::to_string(textured) + ")";
    // The pointer passed is to the closure's own copy of sq, which lives as long as the case does,
    // not to the local variable.
    c.call = [=] {
        if (toroid)
            sqSolidToroid(&sq, makeList, textured);
        else
            sqSolidEllipsoid(&sq, makeList, textured);
    };
    // A list is expected for non-zero makeList, negative values included. The name is converted as
    // an unsigned number, so -1 becomes 4294967295.
    if (makeList)
        c.shape.list = GLuint(sq.displayList);
    quadsShape(c.shape, sq.uSegments, sq.vSegments, textured != 0);
    c.shape.finite = v.moderate();
    return c;
}

// One of the two function pointers is set and the other null, and that choice decides which
// arguments are passed. The factors are not passed on: they only tell whether finite output may be
// demanded, so a new row needs the ones its function really uses.
struct NamedSolid {
    const char* name;
    void (*ellipsoid)(float, int, int);
    void (*toroid)(float, float, int, int);
    float nsFactor;
    float ewFactor;
};

const NamedSolid namedSolids[] = {
    {"sqSolidSphere", sqSolidSphere, nullptr, 1.0f, 1.0f},
    {"sqSolidCylinder", sqSolidCylinder, nullptr, 0.0f, 1.0f},
    {"sqSolidStar", sqSolidStar, nullptr, 4.0f, 4.0f},
    {"sqSolidDoublePyramid", sqSolidDoublePyramid, nullptr, 2.0f, 2.0f},
    {"sqSolidPillow", sqSolidPillow, nullptr, 1.0f, 0.0f},
    {"sqSolidRoundCube", sqSolidRoundCube, nullptr, 0.2f, 0.2f},
    {"sqSolidTorus", nullptr, sqSolidTorus, 1.0f, 1.0f},
    {"sqSolidPineappleSlice", nullptr, sqSolidPineappleSlice, 0.0f, 1.0f},
    {"sqSolidSquareTorus", nullptr, sqSolidSquareTorus, 0.2f, 0.2f},
    {"sqSolidPinchedTorus", nullptr, sqSolidPinchedTorus, 1.0f, 4.0f},
};

Case namedSolidCase(Values& v)
{
    const NamedSolid& solid = namedSolids[v.uniformInt(0, int(std::size(namedSolids)) - 1)];
    float size = toFloat(v.divisor());
    const float inner = toFloat(v.real());
    const int uSegments = v.count(v.chance(0.5) ? 3000 : 64);
    const int vSegments = v.count(v.chance(0.5) ? 3000 : 64);
    Case c;
    // Exponents above 2 make the normal exponent negative: infinite normals at the poles.
    bool finite = v.moderate() && solid.nsFactor <= 2.0f && solid.ewFactor <= 2.0f;
    if (solid.ellipsoid) {
        c.what = std::string(solid.name) + "(" + hex(size) + ", " + std::to_string(uSegments) + ", " +
                 std::to_string(vSegments) + ")";
        c.call = [=] { solid.ellipsoid(size, uSegments, vSegments); };
    } else {
        // Size 3 with inner radius -1 gives scale 1 and a sum of 0. Here the arguments stay as
        // drawn and the demand for finite output is dropped, whereas superquadricCase changes the
        // scale instead.
        const float scale = (size + inner) / 2.0f;
        finite = finite && std::fabs(scale + inner) >= 1e-3f;
        c.what = std::string(solid.name) + "(" + hex(size) + ", " + hex(inner) + ", " +
                 std::to_string(uSegments) + ", " + std::to_string(vSegments) + ")";
        c.call = [=] { solid.toroid(size, inner, uSegments, vSegments); };
    }
    quadsShape(c.shape, uSegments, vSegments, true);
    c.shape.finite = finite;
    return c;
}

// The texture image: create, scribble in and around it, smooth, upload. The
// upload sends level 0 and every reduced level at its own size.
Case imageCase(Values& v)
{
    const int width = v.chance(0.2) ? v.count(8) : v.uniformInt(-2, 600);
    const int height = v.chance(0.2) ? v.count(8) : v.uniformInt(-2, 600);
    const int writes = v.uniformInt(0, 50);
    // The writes get a generator of their own, so running the call takes no draws from v and
    // cannot alter the cases that follow.
    const std::uint64_t seed = std::uint64_t(v.anyInt());
    Case c;
    c.what = "Image2D " + std::to_string(width) + " x " + std::to_string(height) + ", " +
             std::to_string(writes) + " writes from seed " + std::to_string(seed);
    c.call = [=] {
        Values scribble(seed);
        Image2D image;
        image.Create(width, height);
        for (int k = 0; k < writes; k++) {
            const int x = scribble.chance(0.3) ? scribble.anyInt() : scribble.uniformInt(-1, width);
            const int y = scribble.chance(0.3) ? scribble.anyInt() : scribble.uniformInt(-1, height);
            image.SetPixel(x, y, scribble.anyInt(), scribble.anyInt(), scribble.anyInt());
            int r, g, b;
            image.GetPixel(x, y, &r, &g, &b);
        }
        image.Smooth();
        image.OpenGLUpload();
        image.Create(height, width);  // recreating frees the old buffers
    };
    // Levels while the shorter side halves to 1 or more.
    std::vector<std::pair<int, int>> levels;
    if (width >= 1 && height >= 1) {
        levels.push_back({width, height});
        // For 600 x 10 the levels are 600 x 10, 300 x 5, 150 x 2 and 75 x 1; the next height would
        // be 0, so the chain ends before 1 x 1. An image without a positive width and height has
        // no levels, and then a single upload is a failure.
        for (int k = 1; (width >> k) >= 1 && (height >> k) >= 1; k++)
            levels.push_back({width >> k, height >> k});
    }
    c.check = [levels](const std::vector<glrec::Call>& stream) -> std::string {
        std::size_t k = 0;
        for (const glrec::Call& call : stream) {
            if (call.name != "glTexImage2D")
                continue;
            // Has to come before levels[k] is read, or an extra upload would index past the end.
            if (k >= levels.size())
                return "more levels uploaded than the image has";
            const auto [w, h] = levels[k];
            // Arguments 1, 3 and 4 of glTexImage2D are the level, width and height. The byte count
            // allows no row padding: 75 x 1 must be exactly 225 bytes.
            if (call.args[1].i != long(k) || call.args[3].i != w || call.args[4].i != h ||
                call.bytes.size() != std::size_t(w) * std::size_t(h) * 3)
                return "level " + std::to_string(k) + " uploaded as " + std::to_string(call.args[3].i) +
                       " x " + std::to_string(call.args[4].i) + ", not " + std::to_string(w) + " x " +
                       std::to_string(h);
            k++;
        }
        return k == levels.size() ? "" : "only " + std::to_string(k) + " of " +
                                             std::to_string(levels.size()) + " levels uploaded";
    };
    return c;
}

// A session of the superquadric driver: its own checks, after every event.
Case driverCase(Values& v)
{
    const std::uint64_t seed = std::uint64_t(v.anyInt());
    const int events = v.uniformInt(1, 200);
    Case c;
    c.what = "superquadric driver session of " + std::to_string(events) + " events from seed " + std::to_string(seed);
    // Shared by the two closures and by copies of the case: call writes the result and check reads
    // it. check must run after call, since the string starts empty and empty means no problem.
    auto problem = std::make_shared<std::string>();
    c.call = [=] { *problem = fuzz::superquadricSession(seed, events); };
    c.check = [=](const std::vector<glrec::Call>&) { return *problem; };
    return c;
}

Case makeCase(Values& v)
{
    if (v.chance(0.02))
        return driverCase(v);
    // Superquadrics take two of the nine outcomes, the other kinds one each. Adding or reordering
    // a kind changes the cases a seed stands for.
    switch (v.uniformInt(0, 8)) {
    case 0: return conicCase(v);
    case 1: return sphereCase(v);
    case 2: return sphereWedgeCase(v);
    case 3: return tubeCase(v, true);
    case 4: return tubeCase(v, false);
    case 5:
    case 6: return superquadricCase(v);
    case 7: return namedSolidCase(v);
    default: return imageCase(v);
    }
}

// A case whose stream fits the recorder; counts too large for it are drawn again.
Case affordableCase(Values& v)
{
    // A rejected case is never called, but its draws are spent, so changing vertexBudget also
    // changes the later cases of a seed. Image and driver cases leave their shape as it starts,
    // without batches.
    for (;;) {
        Case c = makeCase(v);
        if (vertexCount(c.shape) <= vertexBudget)
            return c;
    }
}




} // namespace

int main(int argc, char** argv)
{
    const std::uint64_t seed = std::uint64_t(fuzz::argument(argc, argv, "--seed", 20240521));
    const long long cases = fuzz::argument(argc, argv, "--cases", 3000);
    fuzz::nameCaseWhenStopped("primitive_fuzz");
    Values values(seed);
    int failures = 0;
    long long vertices = 0;
    for (long long k = 0; k < cases && failures < 10; k++) {
        // Every other call with moderate arguments, whose output must stay finite.
        values.setModerate(k % 2 == 1);
        // The mode has to be set before this draw: it governs the values, and the case functions
        // copy it into shape.finite.
        const Case c = affordableCase(values);
        // Set before the call, so that a sanitizer stopping the program inside it names this case
        // and not the one before.
        fuzz::currentCase = "case " + std::to_string(k) + " of seed " + std::to_string(seed) + ": " + c.what;
        // Empties the recorder, or the previous case's calls would be checked along with this
        // one's.
        glrec::reset();
        c.call();
        std::string problem = c.check ? c.check(glrec::calls()) : fuzz::mismatch(glrec::calls(), c.shape);
        // Adds the expected count, not the recorded one.
        vertices += vertexCount(c.shape);
        if (!problem.empty()) {
            std::printf("FAIL case %lld of seed %llu: %s\n  %s\n", k, static_cast<unsigned long long>(seed),
                        c.what.c_str(), problem.c_str());
            failures++;
        }
    }
    glrec::reset();
    std::printf("primitive_fuzz: seed %llu, %lld cases, %lld vertices checked, %d failures\n",
                static_cast<unsigned long long>(seed), cases, vertices, failures);
    // A run that ended early at ten failures returns 1, like a run with a single failure.
    return failures == 0 ? 0 : 1;
}
