#pragma once
// The standard primitives people reach for in other modelling tools: a box, a
// cylinder, a plane, a disk and an annulus, a capsule, an icosphere, the five
// Platonic solids, a torus knot and a Mobius strip. Each is a record of its
// parameters, named and with the defaults of three.js's geometries where it has
// one (y up, centred on the origin), drawn by one tessellator to any vertex sink.
//
// Every one of them draws on a Faces grid (grid_topology.h): one GL_TRIANGLES
// batch whose grid lists its triangles, wound counter-clockwise seen from
// outside (from the front, for an open surface), a normal before every vertex.
// Its facts (shapes.h) are read off the grid `shapeGrid` gives without
// building the list; the tessellator builds the list and announces it, and the
// solid (grid_solid.h) is made from it. Positions and normals are worked out in
// double precision and rounded to single; every vertex of one point of the
// surface (a seam, a pole, an edge two faces share) is sent as one float.
//
// Unlike the viewers' tessellators these allocate: the face list and the
// floats of each node are built first, then sent.

#include "grid_topology.h"
#include "vertex_sink.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace prim {

// A box of width (x), height (y) and depth (z), each face a grid of segments.
struct BoxShape {
    double width = 1.0;
    double height = 1.0;
    double depth = 1.0;
    int widthSegments = 1;
    int heightSegments = 1;
    int depthSegments = 1;
};

// A cylinder (or cone frustum) along y, radiusTop at y = height / 2; the side
// over thetaLength radians from thetaStart (0 at +z, towards +x); a cap on each
// end of non-zero radius unless openEnded. Closed over a full turn with both
// ends capped or of no radius.
struct CylinderShape {
    double radiusTop = 1.0;
    double radiusBottom = 1.0;
    double height = 1.0;
    int radialSegments = 32;
    int heightSegments = 1;
    bool openEnded = false;
    double thetaStart = 0.0;
    double thetaLength = 6.283185307179586;
};

// A rectangle in the x-y plane facing +z, a grid of segments.
struct PlaneShape {
    double width = 1.0;
    double height = 1.0;
    int widthSegments = 1;
    int heightSegments = 1;
};

// A disk in the x-y plane facing +z, of `segments` slices over thetaLength
// radians from thetaStart (0 at +x, towards +y).
struct DiskShape {
    double radius = 1.0;
    int segments = 32;
    double thetaStart = 0.0;
    double thetaLength = 6.283185307179586;
};

// A flat ring in the x-y plane facing +z: thetaSegments slices around and
// phiSegments rings from the inner radius to the outer.
struct AnnulusShape {
    double innerRadius = 0.5;
    double outerRadius = 1.0;
    int thetaSegments = 32;
    int phiSegments = 1;
    double thetaStart = 0.0;
    double thetaLength = 6.283185307179586;
};

// A cylinder along y of `length` with a half sphere on each end: capSegments
// rings over each half sphere, heightSegments over the middle.
struct CapsuleShape {
    double radius = 1.0;
    double length = 1.0;
    int capSegments = 4;
    int radialSegments = 8;
    int heightSegments = 1;
};

// An icosahedron whose triangles are each split into 4^subdivisions, every
// point pushed onto the sphere (subdivisions 0: the icosahedron).
struct IcosphereShape {
    double radius = 1.0;
    int subdivisions = 3;
};

// A Platonic solid: its corners on the sphere of `radius`, its faces in
// triangles (a square two, a pentagon three), one vertex normal a face.
struct PlatonicSolid {
    const char* name;
    const char* what;
    int corners;
    const double (*positions)[3];  // on the unit sphere's direction, any length
    int faces;
    int sides;                     // corners a face (the faces are found from the corners)
};
extern const PlatonicSolid platonicSolids[5];  // tetrahedron, cube, octahedron, dodecahedron, icosahedron

// A Platonic solid; detail N splits each edge of its triangles into N + 1 and
// pushes every point onto the sphere, with the sphere's normals (three.js's
// polyhedra).
struct PlatonicShape {
    const PlatonicSolid* solid = &platonicSolids[0];
    double radius = 1.0;
    int detail = 0;
};

// A tube of radius `tube` round the (p, q) torus knot of three.js's
// TorusKnotGeometry: p turns round the axis, q through the hole, on a torus of
// `radius`. tubularSegments along the knot, radialSegments around the tube.
struct TorusKnotShape {
    double radius = 1.0;
    double tube = 0.4;
    int tubularSegments = 64;
    int radialSegments = 8;
    int p = 2;
    int q = 3;
};

// A strip of `width` round a circle of `radius` in the x-z plane, turned
// halfTwists half turns about its centre line on the way: one-sided where that
// is odd (a Mobius strip), an open surface always.
struct MobiusStripShape {
    double radius = 1.0;
    double width = 0.5;
    int segments = 64;
    int widthSegments = 1;
    int halfTwists = 1;
};

// A profile of points (radius, height) turned about the y axis over phiLength
// radians from phiStart (0 at +z, towards +x), in `segments` steps. A closed
// solid where it turns all the way and the profile starts and ends on the
// axis (radius 0); the first and last points there are poles.
struct LatheShape {
    std::vector<std::array<double, 2>> points = {{0.0, -0.5}, {0.4, -0.5}, {0.5, -0.2}, {0.25, 0.1},
                                                 {0.2, 0.35}, {0.35, 0.5}, {0.0, 0.5}};
    int segments = 32;
    double phiStart = 0.0;
    double phiLength = 6.283185307179586;
};

// A profile as text, "R,Y R,Y ..." (pairs apart by spaces or ';'): "" and the
// points, or why it is not one. At least two points and at most 10000, each
// finite, radii from 0.
std::string parseProfile(const std::string& text, std::vector<std::array<double, 2>>& points);
std::string profileText(const std::vector<std::array<double, 2>>& points);

// The floats of each node of a Faces grid and the grid with its list.
struct FacedSurface {
    std::vector<float> positions;  // x, y, z per node (a node's point's are sent)
    std::vector<float> normals;    // per node
    GridTopology grid;             // Faces, or None where nothing is drawn
};

FacedSurface surfaceOf(const BoxShape& s);
FacedSurface surfaceOf(const CylinderShape& s);
FacedSurface surfaceOf(const PlaneShape& s);
FacedSurface surfaceOf(const DiskShape& s);
FacedSurface surfaceOf(const AnnulusShape& s);
FacedSurface surfaceOf(const CapsuleShape& s);
FacedSurface surfaceOf(const IcosphereShape& s);
FacedSurface surfaceOf(const PlatonicShape& s);
FacedSurface surfaceOf(const TorusKnotShape& s);
FacedSurface surfaceOf(const MobiusStripShape& s);
FacedSurface surfaceOf(const LatheShape& s);

// The grids, without the list: what the facts are read off.
GridTopology shapeGrid(const BoxShape& s);
GridTopology shapeGrid(const CylinderShape& s);
GridTopology shapeGrid(const PlaneShape& s);
GridTopology shapeGrid(const DiskShape& s);
GridTopology shapeGrid(const AnnulusShape& s);
GridTopology shapeGrid(const CapsuleShape& s);
GridTopology shapeGrid(const IcosphereShape& s);
GridTopology shapeGrid(const PlatonicShape& s);
GridTopology shapeGrid(const TorusKnotShape& s);
GridTopology shapeGrid(const MobiusStripShape& s);
GridTopology shapeGrid(const LatheShape& s);

// A built surface sent to any sink: its grid announced, then one GL_TRIANGLES
// batch, a normal and a vertex for each corner listed. Nothing for None.
template <class Sink>
void drawSurface(Sink& sink, const FacedSurface& s)
{
    if (s.grid.layout != GridLayout::Faces || !s.grid.faces)
        return;
    if constexpr (TakesFacedGrid<Sink>::value) {
        // A sink that takes the list and the nodes' floats at once (the solid).
        sink.facedGrid(s.grid, s.positions.data(), s.normals.data());
        return;
    }
    announceGrid(sink, [&] { return s.grid; });
    const std::vector<std::uint32_t>& points = s.grid.faces->points;
    const float* n = s.normals.data();
    const float* p = s.positions.data();
    sink.begin(GL_TRIANGLES);
    for (const std::uint32_t node : s.grid.faces->corners) {
        const float* nn = n + 3 * std::size_t(node);
        const float* pp = p + 3 * std::size_t(points[node]);
        sink.normal(nn[0], nn[1], nn[2]);
        sink.vertex(pp[0], pp[1], pp[2]);
    }
    sink.end();
}

template <class Sink, class Shape, class = decltype(surfaceOf(std::declval<const Shape&>()))>
void draw(Sink& sink, const Shape& s)
{
    drawSurface(sink, surfaceOf(s));
}

// The shapes on row grids sent to the solid builder (grid_solid.h) straight
// from their grids: the same solid as drawSurface(sink, surfaceOf(s)), where
// the grid is small made without the list of triangles first.
struct GridSolidBuilder;
void draw(GridSolidBuilder& sink, const CylinderShape& s);
void draw(GridSolidBuilder& sink, const PlaneShape& s);
void draw(GridSolidBuilder& sink, const DiskShape& s);
void draw(GridSolidBuilder& sink, const AnnulusShape& s);
void draw(GridSolidBuilder& sink, const CapsuleShape& s);
void draw(GridSolidBuilder& sink, const TorusKnotShape& s);
void draw(GridSolidBuilder& sink, const MobiusStripShape& s);
void draw(GridSolidBuilder& sink, const LatheShape& s);

} // namespace prim
