#pragma once
// The superquadric program: a lit, textured superquadric ellipsoid or toroid
// spinning about all three axes, with keys for its shape parameters.

#include "image2d.h"
#include "light3d.h"
#include "scene.h"
#include "superquadric.h"

#include <ctime>

extern float theta;  // degrees about x, y and z
extern CGL_Light3D light3d;
extern int which_shape;  // 0: ellipsoid, otherwise toroid
extern Image2D texture;
extern SuperQuadric sq;

// The processor clock the driver reads: std::clock, unless a test sets its own.
extern std::clock_t (*readClock)();

// Opens the window, registers the callbacks, runs init and the GLUT loop.
int superquadricMain(int argc, char** argv);

// The shape init starts with: a textured unit sphere of 8 x 8 segments, and
// the toroid's inner radius 2.
SuperQuadric startupShape();

// The program's start-up picture as data: the ellipsoid, spin 0, as one object.
Scene superquadricScene();

void init();
void display();
void reshape(int w, int h);
void keyboard(unsigned char key, int x, int y);
void Animate();
