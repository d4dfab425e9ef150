#pragma once
// What the superquadric program shows, apart from its driver: the shape it
// starts with, where it places it, and its start-up picture as data.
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

// The start-up picture: the ellipsoid at spin 0, as one object.
prim::Scene superquadricScene();
