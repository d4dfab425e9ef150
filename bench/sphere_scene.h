#pragma once
// The scene of the scaling bench: four spheres placed and coloured as
// globeview's, lit by one white light, at any tessellation density, drawn by
// any sphere function. It calls GL entry points but links no GL library, so
// the recorder can stand in for GL.

// Draws a sphere of `radius` about the origin at density n.
using SphereDraw = void (*)(double radius, int n);

const int sphereSceneSize = 600;  // window width and height

// GL state: light, depth test and culling; and the camera of a square window.
void sphereSceneInit();
void sphereSceneReshape();

// Clear, light position, material, the four spheres, swap.
void sphereSceneFrame(SphereDraw draw, int n);

// The vertices the scene's frame sends with the tessellator's sphere at density n.
long long sphereSceneVertices(int n);
