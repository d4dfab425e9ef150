// primgen info: the report of each object of the scene a command would write.
#include "command_line.h"
#include "portable.h"

#include <charconv>
#include <cstdio>

namespace prim {

namespace {

// The text's length comes from what shortestText returns, not from a terminating zero.
std::string shortest(float f)
{
    char text[32];
    return std::string(text, shortestText(text, text + sizeof text, f));
}

// The two spaces set a field apart from the "object" line it belongs to: closed and yes give "
// closed: yes".
std::string line(const char* key, const std::string& value) { return "  " + std::string(key) + ": " + value + "\n"; }

// For the doubles of the report, volume and area; the floats go through shortest. Nine significant
// digits are kept and trailing zeros dropped, so 12.5 stays "12.5" and 1234567.891 becomes
// "1234567.89". The longest result is far below the 64 characters.
std::string number(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", x);
    return text;
}

std::string point(const float p[3]) { return shortest(p[0]) + " " + shortest(p[1]) + " " + shortest(p[2]); }

} // namespace

// Each object gets its own block, in the scene's order, with its counts and measures taken from
// one meshReport of its mesh. Two fields appear only when they apply, so a reader of the report
// should find a field by its key and not by its place. The keys are explained in infoHelp, and a
// key changed here must be changed there.
std::string infoText(const Scene& scene)
{
    std::string s;
    for (const SceneObject& o : scene.objects) {
        const MeshReport r = meshReport(o.mesh);
        s += "object " + o.name + "\n";
        s += line("vertices", std::to_string(r.vertices));
        // Records can outnumber vertices: a cube with one normal to a face has 8 positions but 4 x
        // 6 = 24 pairs of position and normal.
        s += line("records", std::to_string(r.records));
        s += line("triangles", std::to_string(r.triangles));
        s += line("closed", r.closed ? "yes" : "no");
        // notSolid is tested first because it is null when there is no reason to give, and a
        // std::string must not be made from a null pointer.
        if (o.mesh.notSolid)
            s += line("not a solid", o.mesh.notSolid);
        if (o.mesh.selfIntersecting)
            s += line("self-intersecting", "yes");
        s += line("boundary edges", std::to_string(r.boundaryEdges));
        s += line("non-manifold edges", std::to_string(r.nonManifoldEdges));
        s += line("misoriented edges", std::to_string(r.misorientedEdges));
        // A cube cut into 12 triangles has 8 vertices and 18 edges, which gives 8 - 18 + 12 = 2.
        s += line("euler characteristic", std::to_string(r.euler));
        // An open surface encloses nothing: its signed sum is no volume.
        s += line("volume", r.closed ? number(r.volume) : "open");
        s += line("area", number(r.area));
        s += line("bounds", point(r.min) + " to " + point(r.max));
        s += line("colour", shortest(o.diffuse[0]) + " " + shortest(o.diffuse[1]) + " " + shortest(o.diffuse[2]) +
                                " " + shortest(o.diffuse[3]));
    }
    // This line is written even when nothing was left out, and then ends after the 0. Otherwise
    // the names follow the count, each after a space.
    s += "objects left out (no faces): " + std::to_string(scene.emptyObjects.size());
    for (const std::string& name : scene.emptyObjects)
        s += " " + name;
    return s + "\n";
}

std::string infoHelp()
{
    return "Usage: primgen info SHAPE [OPTIONS] [--as-drawn]\n"
           "       primgen info scene VIEWER [--as-drawn]\n"
           "Reports, for each object of the mesh primgen would write with the same options\n"
           "(the solid, or with --as-drawn the GL stream as sent), one field a line:\n"
           "  vertices              distinct positions the faces use\n"
           "  records               vertex records (a position with one normal and texture\n"
           "                        coordinate; a crease or texture seam has more than one)\n"
           "  triangles\n"
           "  closed                yes when every edge lies on two faces that run it\n"
           "                        opposite ways\n"
           "  not a solid           where the shape's grid says why it is none (a range that\n"
           "                        goes round more than once, a ring of no radius); 3MF\n"
           "                        refuses it; also where its mesh is not closed, has\n"
           "                        no inside (volume 0) or two sheets meet at a point\n"
           "  self-intersecting     yes where the shape passes through itself by its\n"
           "                        parameters (a tube wider than its ring, a toroid's\n"
           "                        inner radius below 1)\n"
           "  boundary edges        on one face\n"
           "  non-manifold edges    on three faces or more\n"
           "  misoriented edges     on two faces that run it the same way\n"
           "  euler characteristic  vertices - edges + triangles (2 sphere-like, 0 torus-like)\n"
           "  volume                signed: positive when the faces face outward; \"open\" for\n"
           "                        a surface that is not closed, which encloses none\n"
           "  area\n"
           "  bounds                the smallest and largest x y z\n"
           "  colour                the diffuse colour, red green blue alpha\n"
           "then how many objects were left out for having no faces, and their names.\n"
           "Writes no file.\n";
}

} // namespace prim
