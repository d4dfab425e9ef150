#pragma once

#include "3DMath.h"
#include "grid_topology.h"
#include "mesh_builder.h"
#include "vertex_sink.h"

namespace prim {

// Tessellators of the primitive viewers.
//
// Each sends batches with a normal before every vertex (but for the sphere's
// lone point) to a vertex sink
// (vertex_sink.h): the forms without a sink send them to the current GL context
// as immediate mode, and must be called outside glBegin/glEnd (the *Wrap forms,
// which send one vertex, only inside). The templates' definitions are included
// at the end of this header, so any sink type works; for GLSink and MeshBuilder
// the library's own instantiations are used (declared extern there). They keep no state, allocate nothing and report nothing: an
// argument out of the usual range gives the geometry described below, never a
// fault.
//
// Front faces wind counter-clockwise seen from the side the normals point to,
// except where a shape says otherwise. Normals have unit length.
//
// Grids: each tessellator's *Topology function, of the same arguments (without
// the sink), is the one statement of the surface it draws (grid_topology.h):
// its vertex count, nodes, points, cells and whether it is closed. The
// tessellator announces it to a sink that asks (the mesh builder, the solid
// builder of grid_solid.h); a shape's facts and its solid are read off it.
//
// Precision: geometry is sent in single precision. The conic and the sphere
// take their angles, sines and cosines in double precision and round each
// result to single; the torus and the band work in single precision throughout,
// with sinf and cosf. Their full turns are the two constants of turns.h.

// Cone frustum from bottomCenter to topCenter with m segments and optional flat
// caps: the side, then the bottom cap, then the top cap, each one GL_QUAD_STRIP
// of m + 1 vertex pairs. A cap is sent when its flag is non-zero and its radius
// is not exactly 0.
// - Winding: for radii of zero or more, every quad of the side and the caps is
//   a front face seen from outside the solid, whatever the direction of the
//   axis. The side's normals are radial, not tilted by the slope of a cone.
// - m = 1: two passes at one place, no area. m <= 0 (INT_MIN too) or a
//   zero-length axis: each strip that would be sent is an empty batch.
// - A negative radius is used as given: that end's rim lies opposite the radial
//   direction, and its cap is still sent.
// - Double precision: the angular step twoPI / m, the angles, their sines and
//   cosines, each radial direction before it is normalised and each rim point.
//   Single: the axis frame (3DMath) and everything sent.
template <class Sink>
void conic(Sink& sink, CVector3 topCenter, CVector3 bottomCenter, double radiusTop,
           double radiusBottom, int m, unsigned char closedTop, unsigned char closedBottom);
void conic(CVector3 topCenter, CVector3 bottomCenter, double radiusTop, double radiusBottom,
           int m, unsigned char closedTop, unsigned char closedBottom);
// Conic layout: rows bottom centre, bottom cap's rim, side's bottom rim, side's
// top rim, top cap's rim, top centre (the centres poles, and a rim of radius 0
// an apex; a cap's rim is the side's), m + 2 columns (the caps use one more
// direction) of period m. Closed when each end is capped or has radius 0, with
// at least three segments and some radius. None for m <= 0 or a zero axis.
GridTopology conicTopology(CVector3 topCenter, CVector3 bottomCenter, double radiusTop,
                           double radiusBottom, int m, unsigned char closedTop,
                           unsigned char closedBottom);

// Sphere of centre c and radius |r|, |n| quads a strip, in |n| + 1 GL_QUAD_STRIP
// latitude strips whose latitudes run over a full turn and one step more.
// - Winding: the surface is covered twice, with opposite windings. Where a
//   strip's latitude has a positive cosine its front faces face the centre,
//   where negative they face outward, so a sphere seen from outside with back
//   faces culled is whole. Normals point outward in both covers.
// - |n| < 4 or r == 0: one GL_POINTS batch of the centre alone, no normal.
//   A negative r or n draws what its size draws; INT_MIN, whose size no int
//   holds, counts as INT_MAX. There is no upper bound on n.
// - Double precision: angles, sines and cosines, each direction component
//   (then rounded to single), and c + r * direction (then rounded to single).
//   The normal is the single-precision direction normalised.
template <class Sink>
void sphere(Sink& sink, CVector3 c, double r, int n);
void sphere(CVector3 c, double r, int n);
// RowStrips, |n| + 1 strips over rows 0 .. |n| + 1 at latitude row * 2 pi / |n|,
// columns of period |n|; two covers. The cover is rows |n|/4 .. 3|n|/4
// (latitudes pi/2 to 3 pi/2, whose cells face inward), both ends poles when 4
// divides |n|; otherwise the rows strictly inside, whose end rings are closed
// across. None for the lone point.
GridTopology sphereTopology(CVector3 c, double r, int n);

// The part of a sphere between longitudes theta1..theta2 and latitudes phi1..phi2,
// in |n| strips of |n| quads (method 0, GL_QUAD_STRIP) or of 2|n| triangles (any
// other method, GL_TRIANGLE_STRIP over the same vertices). An open surface; the
// angles are used as given, not clamped, ordered or reduced.
// - Winding: with theta1 < theta2, phi1 < phi2 and latitudes of positive cosine,
//   front faces face outward. Reversing one range turns every face; reversing
//   both restores them.
// - |n|, r, INT_MIN and precision as for sphere.
template <class Sink>
void sphereWedge(Sink& sink, CVector3 c, double r, int n, int method, double theta1,
                 double theta2, double phi1, double phi2);
void sphereWedge(CVector3 c, double r, int n, int method, double theta1, double theta2,
                 double phi1, double phi2);
// RowStrips, |n| strips. Columns wrap where theta2 - theta1 is a whole number of
// turns in whole steps (period |n| / turns); the first or last row is a pole
// where its latitude is one, and latitudes from pole to pole several times keep
// the rows of the first cover. Cells face outward where the longitude and the
// latitude's sine rise together. Closed when the columns wrap and the rows go
// from pole to pole (a whole sphere); otherwise an open surface, which says why
// where a range goes round more than once.
GridTopology sphereWedgeTopology(CVector3 c, double r, int n, int method, double theta1,
                                 double theta2, double phi1, double phi2);

// The torus and the Mobius band share one layout: one GL_QUAD_STRIP of `wraps`
// passes of `numPerWrap` vertex pairs (i, j), (i + 1, j), closed by the pair
// (0, 0), (1, 0): 2 * wraps * numPerWrap + 2 vertices for counts of 1 or more.
// Vertex (i, j) lies at tube angle j / numPerWrap of a turn and, for the torus,
// ring angle i / wraps of a turn; the band adds twistFrac * j / numPerWrap line
// spacings to the ring angle.
// The ring lies in the x-z plane around the y axis.
// - Winding: quad (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1) is a front face
//   seen from outside wherever cos(tube angle) * minorRadius + majorRadius > 0,
//   everywhere when minorRadius < majorRadius; where that is negative (a tube
//   that crosses the axis) it winds the other way against its normal.
// - wraps < 1 or numPerWrap < 1 (INT_MIN too): only the closing pair, a strip of
//   two vertices and no faces. A zero count takes its fraction as 0 rather than
//   dividing by zero; other counts, negative ones too, divide as written.
//   wraps = 1 puts both vertices of every pair on one point.
// - Radii of any sign and size are used as given; minorRadius > majorRadius
//   gives a self-intersecting surface. Normals do not depend on the radii.
// - Single precision throughout, with sinf and cosf and the full turn twoPIf.
template <class Sink>
void mobius(Sink& sink, int wraps, int numPerWrap, float twistFrac, float minorRadius,
            float majorRadius);
void mobius(int wraps, int numPerWrap, float twistFrac, float minorRadius, float majorRadius);
// WrapStrip, rows 0 .. wraps of period wraps, numPerWrap columns of period
// numPerWrap; round the tube a column wraps onto the row the twist rounds to
// (vertex (wraps, j) is vertex (0, j) a full turn on). Cells face outward for
// a positive major radius. Closed with at least three wraps and segments and
// both radii non-zero (a ring of no radius has no inside); a tube of no radius
// has no cells. None when either count is below 1.
GridTopology mobiusTopology(int wraps, int numPerWrap, float twistFrac, float minorRadius,
                            float majorRadius);
// Vertex (i, j) of mobius's strip: one normal, one vertex. i and j are used
// unreduced.
template <class Sink>
void mobiusWrap(Sink& sink, int i, int j, int wraps, int numPerWrap, float twistFrac,
                float minorRadius, float majorRadius);
void mobiusWrap(int i, int j, int wraps, int numPerWrap, float twistFrac, float minorRadius,
                float majorRadius);

// A torus as one quad strip: the layout above without the twist.
template <class Sink>
void torus(Sink& sink, int wraps, int numPerWrap, float minorRadius, float majorRadius);
void torus(int wraps, int numPerWrap, float minorRadius, float majorRadius);
// As mobiusTopology with no twist.
GridTopology torusTopology(int wraps, int numPerWrap, float minorRadius, float majorRadius);
// Vertex (i, j) of torus's strip: one normal, one vertex.
template <class Sink>
void torusWrap(Sink& sink, int i, int j, int wraps, int numPerWrap, float minorRadius,
               float majorRadius);
void torusWrap(int i, int j, int wraps, int numPerWrap, float minorRadius, float majorRadius);

} // namespace prim

// The templates' definitions, for any sink.
#include "conic_impl.h"
#include "sphere_impl.h"
#include "torus_impl.h"
