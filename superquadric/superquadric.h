#pragma once
// Superquadric ellipsoids and toroids: the parameter record, the point-and-normal
// evaluators, the inside-outside functions, the quad tessellators, a few named
// solids and the parameter report.

struct SuperQuadric {
    float xScale;
    float yScale;
    float zScale;
    float innerRadius;  // toroids only
    float nsFactor;
    float ewFactor;
    float uInit;
    float uFinal;
    float vInit;
    float vFinal;
    int uSegments;
    int vSegments;
    float sInit;
    float tInit;
    float sFinal;
    float tFinal;
    int displayList;
};

// Single-precision pi and pi/2.
constexpr float sqPi = 3.1415927f;
constexpr float sqHalfPi = 1.5707964f;

float sgnf(float x);
float absf(float x);
// Signed powers of the cosine and sine: the sign of the function times |f(angle)|^e.
float sqC(float angle, float e);
float sqS(float angle, float e);
float sqCT(float angle, float e, float offset);

void sqEllipsoid(float xScale, float yScale, float zScale, float u, float v, float nsFactor,
                 float ewFactor, float* x, float* y, float* z, float* nx, float* ny, float* nz);
void sqToroid(float xScale, float yScale, float zScale, float u, float v, float nsFactor,
              float ewFactor, float innerRadius, float* x, float* y, float* z, float* nx,
              float* ny, float* nz);

// One GL_QUADS batch over the u and v ranges, wound clockwise seen from outside.
// makeList: compile it into sq->displayList instead of drawing; textured: send texture coordinates.
void sqSolidEllipsoid(const SuperQuadric* sq, int makeList, int textured);
void sqSolidToroid(const SuperQuadric* sq, int makeList, int textured);

// Below 1 inside, 1 on the surface, above 1 outside.
float sqEllipsoidInsideOut(const SuperQuadric* sq, float x, float y, float z);
float sqToroidInsideOut(const SuperQuadric* sq, float x, float y, float z);

void sqSolidSphere(float size, int uSegments, int vSegments);
void sqSolidCylinder(float size, int uSegments, int vSegments);
void sqSolidStar(float size, int uSegments, int vSegments);
void sqSolidDoublePyramid(float size, int uSegments, int vSegments);
void sqSolidPillow(float size, int uSegments, int vSegments);
void sqSolidRoundCube(float size, int uSegments, int vSegments);
void sqSolidTorus(float size, float innerRadius, int uSegments, int vSegments);
void sqSolidPineappleSlice(float size, float innerRadius, int uSegments, int vSegments);
void sqSolidSquareTorus(float size, float innerRadius, int uSegments, int vSegments);
void sqSolidPinchedTorus(float size, float innerRadius, int uSegments, int vSegments);

// Six lines on standard output: scales, inner radius, exponents, u/v ranges, segment counts.
void printSQ(SuperQuadric sq);
