#pragma once
// The scene of the scaling bench: globeview's frame (its shell, light, camera
// and four spheres) at any tessellation density, drawn by any sphere function.
// It calls GL entry points but links no GL library, so the recorder can stand
// in for GL.

// Draws a sphere of `radius` about the origin at density n.
using SphereDraw = void (*)(double radius, int n);

const int sphereSceneSize = 600;  // window width and height

// globeview's init, and its reshape for a square window.
void sphereSceneInit();
void sphereSceneReshape();

// globeview's frame with the spheres drawn by `draw` at density n.
void sphereSceneFrame(SphereDraw draw, int n);

// The vertices the scene's frame sends with the tessellator's sphere at density n.
long long sphereSceneVertices(int n);
