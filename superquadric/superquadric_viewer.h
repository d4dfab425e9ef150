#pragma once
// The superquadric program: a lit, textured superquadric ellipsoid or toroid
// spinning about all three axes, with keys for its shape parameters.

#include "image2d.h"
#include "light3d.h"
#include "superquadric.h"

#include <ctime>

extern float theta;  // degrees about x, y and z
extern CGL_Light3D light3d;
extern int which_shape;  // 0: ellipsoid, otherwise toroid
extern Image2D texture;
extern prim::SuperQuadric sq;

// The processor clock the driver reads: std::clock, unless a test sets its own.
extern std::clock_t (*readClock)();

// Opens the window, registers the callbacks, runs init and the GLUT loop.
int superquadricMain(int argc, char** argv);

void init();
void display();
void reshape(int w, int h);
void keyboard(unsigned char key, int x, int y);
void Animate();
