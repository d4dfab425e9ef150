#pragma once
// What the superquadric program shows, apart from its driver and any window:
// the shape it starts with, where it places it, the shape's geometry, and its
// start-up picture as data. The driver draws the same placement and geometry
// through GL.
#include "scene.h"
#include "superquadric.h"

// The shape init starts with: a textured unit sphere of 8 x 8 segments, and the
// toroid's inner radius 2.
prim::SuperQuadric startupShape();

// Three units in front of the eye, spun `spin` degrees about x, y and z.
template <class Frame>
void placeShape(Frame& f, float spin)
{
    f.translate(0.0f, 0.0f, -3.0f);
    f.rotate(spin, 1.0f, 0.0f, 0.0f);
    f.rotate(spin, 0.0f, 1.0f, 0.0f);
    f.rotate(spin, 0.0f, 0.0f, 1.0f);
}

// The shape, textured: the ellipsoid (whichShape 0) or the toroid.
template <class Frame>
void shapeGeometry(Frame& f, const prim::SuperQuadric& sq, int whichShape)
{
    if (whichShape == 0)
        prim::sqSolidEllipsoid(f.sink(), sq, 1);
    else
        prim::sqSolidToroid(f.sink(), sq, 1);
}

// The start-up picture: the ellipsoid at spin 0, as one object.
prim::Scene superquadricScene();
