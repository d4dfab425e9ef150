#include "superquadric.h"

#include <GL/gl.h>

#include <cmath>
#include <iostream>

float sgnf(float x)
{
    if (x < 0.0f)
        return -1.0f;
    if (x > 0.0f)
        return 1.0f;
    return 0.0f;
}

float absf(float x) { return x < 0.0f ? -x : x; }

namespace {

float signedPower(float f, float e) { return sgnf(f) * powf(absf(f), e); }

} // namespace

float sqC(float angle, float e) { return signedPower(float(std::cos(double(angle))), e); }

float sqS(float angle, float e) { return signedPower(float(std::sin(double(angle))), e); }

float sqCT(float angle, float e, float offset) { return offset + sqC(angle, e); }

void sqEllipsoid(float xScale, float yScale, float zScale, float u, float v, float nsFactor,
                 float ewFactor, float* x, float* y, float* z, float* nx, float* ny, float* nz)
{
    *x = (xScale * sqC(u, nsFactor)) * sqC(v, ewFactor);
    *y = (yScale * sqC(u, nsFactor)) * sqS(v, ewFactor);
    *z = zScale * sqS(u, nsFactor);
    *nx = (sqC(u, 2.0f - nsFactor) * sqC(v, 2.0f - ewFactor)) / xScale;
    *ny = (sqC(u, 2.0f - nsFactor) * sqS(v, 2.0f - ewFactor)) / yScale;
    *nz = sqS(u, 2.0f - nsFactor) / zScale;
}

void sqToroid(float xScale, float yScale, float zScale, float u, float v, float nsFactor,
              float ewFactor, float innerRadius, float* x, float* y, float* z, float* nx,
              float* ny, float* nz)
{
    const float a1 = 1.0f / (xScale + innerRadius);
    const float a2 = 1.0f / (yScale + innerRadius);
    const float a3 = 1.0f / (zScale + innerRadius);
    *x = (a1 * sqCT(u, ewFactor, innerRadius)) * sqC(v, nsFactor);
    *y = (a2 * sqCT(u, ewFactor, innerRadius)) * sqS(v, nsFactor);
    *z = a3 * sqS(u, ewFactor);
    *nx = (sqC(u, 2.0f - ewFactor) * sqC(v, 2.0f - nsFactor)) / a1;
    *ny = (sqC(u, 2.0f - ewFactor) * sqS(v, 2.0f - nsFactor)) / a2;
    *nz = sqS(u, 2.0f - ewFactor) / a3;
}

namespace {

struct Corner {
    float x, y, z, nx, ny, nz;
};

using Evaluator = Corner (*)(const SuperQuadric& sq, float u, float v);

Corner ellipsoidCorner(const SuperQuadric& sq, float u, float v)
{
    Corner c;
    sqEllipsoid(sq.xScale, sq.yScale, sq.zScale, u, v, sq.nsFactor, sq.ewFactor, &c.x, &c.y, &c.z,
                &c.nx, &c.ny, &c.nz);
    return c;
}

Corner toroidCorner(const SuperQuadric& sq, float u, float v)
{
    Corner c;
    sqToroid(sq.xScale, sq.yScale, sq.zScale, u, v, sq.nsFactor, sq.ewFactor, sq.innerRadius, &c.x,
             &c.y, &c.z, &c.nx, &c.ny, &c.nz);
    return c;
}

void emitCorner(const SuperQuadric& sq, Evaluator evaluate, float u, float v, float s, float t,
                int textured)
{
    const Corner c = evaluate(sq, u, v);
    glNormal3f(c.nx, c.ny, c.nz);
    if (textured)
        glTexCoord2f(s, t);
    glVertex3f(c.x, c.y, c.z);
}

void tessellate(const SuperQuadric& sq, int makeList, int textured, Evaluator evaluate)
{
    const float du = (sq.uFinal - sq.uInit) / float(sq.uSegments);
    const float dv = (sq.vFinal - sq.vInit) / float(sq.vSegments);
    const float ds = (sq.sFinal - sq.sInit) / float(sq.uSegments);
    const float dt = (sq.tFinal - sq.tInit) / float(sq.vSegments);
    if (makeList)
        glNewList(GLuint(sq.displayList), GL_COMPILE);
    float U = sq.uInit;
    float S = sq.sInit;
    glBegin(GL_QUADS);
    for (int i = 0; i < sq.uSegments; i++) {
        float V = sq.vInit;
        float T = sq.tInit;
        for (int j = 0; j < sq.vSegments; j++) {
            emitCorner(sq, evaluate, U, V, S, T, textured);
            emitCorner(sq, evaluate, U + du, V, S + ds, T, textured);
            emitCorner(sq, evaluate, U + du, V + dv, S + ds, T + dt, textured);
            emitCorner(sq, evaluate, U, V + dv, S, T + dt, textured);
            V = dv + V;
            T = dt + T;
        }
        U = du + U;
        S = ds + S;
    }
    glEnd();
    if (makeList)
        glEndList();
}

} // namespace

void sqSolidEllipsoid(const SuperQuadric* sq, int makeList, int textured)
{
    tessellate(*sq, makeList, textured, ellipsoidCorner);
}

void sqSolidToroid(const SuperQuadric* sq, int makeList, int textured)
{
    tessellate(*sq, makeList, textured, toroidCorner);
}

namespace {

// |coordinate / scale|^e: the magnitude keeps the functions real and symmetric
// for points with negative coordinates.
float ratioPower(float coordinate, float scale, float e) { return powf(absf(coordinate / scale), e); }

} // namespace

float sqEllipsoidInsideOut(const SuperQuadric* sq, float x, float y, float z)
{
    const float ew = 2.0f / sq->ewFactor;
    const float ns = 2.0f / sq->nsFactor;
    const float xy = ratioPower(x, sq->xScale, ew) + ratioPower(y, sq->yScale, ew);
    return powf(xy, sq->ewFactor / sq->nsFactor) + ratioPower(z, sq->zScale, ns);
}

float sqToroidInsideOut(const SuperQuadric* sq, float x, float y, float z)
{
    const float ew = 2.0f / sq->ewFactor;
    const float ns = 2.0f / sq->nsFactor;
    const float r = powf(ratioPower(x, sq->xScale, ew) + ratioPower(y, sq->yScale, ew), sq->ewFactor / 2.0f);
    // Inside the hole r is below the inner radius: the distance from the tube's centre line counts.
    return powf(absf(r - sq->innerRadius), ns) + ratioPower(z, sq->zScale, ns);
}

namespace {

SuperQuadric namedSolid(float scale, float innerRadius, float uInit, float uFinal, int uSegments,
                        int vSegments, float nsFactor, float ewFactor)
{
    SuperQuadric sq{};
    sq.xScale = sq.yScale = sq.zScale = scale;
    sq.innerRadius = innerRadius;
    sq.nsFactor = nsFactor;
    sq.ewFactor = ewFactor;
    sq.uInit = uInit;
    sq.uFinal = uFinal;
    sq.vInit = -sqPi;
    sq.vFinal = sqPi;
    sq.uSegments = uSegments;
    sq.vSegments = vSegments;
    sq.sInit = sq.tInit = 0.0f;
    sq.sFinal = sq.tFinal = 1.0f;
    return sq;
}

void namedEllipsoid(float size, int uSegments, int vSegments, float nsFactor, float ewFactor)
{
    const SuperQuadric sq =
        namedSolid(size, 0.0f, -sqHalfPi, sqHalfPi, uSegments, vSegments, nsFactor, ewFactor);
    sqSolidEllipsoid(&sq, 0, 1);
}

void namedToroid(float size, float innerRadius, int uSegments, int vSegments, float nsFactor,
                 float ewFactor)
{
    const SuperQuadric sq = namedSolid((size + innerRadius) / 2.0f, innerRadius, -sqPi, sqPi,
                                       uSegments, vSegments, nsFactor, ewFactor);
    sqSolidToroid(&sq, 0, 1);
}

} // namespace

void sqSolidSphere(float size, int uSegments, int vSegments)
{
    namedEllipsoid(size, uSegments, vSegments, 1.0f, 1.0f);
}

void sqSolidCylinder(float size, int uSegments, int vSegments)
{
    namedEllipsoid(size, uSegments, vSegments, 0.0f, 1.0f);
}

void sqSolidStar(float size, int uSegments, int vSegments)
{
    namedEllipsoid(size, uSegments, vSegments, 4.0f, 4.0f);
}

void sqSolidDoublePyramid(float size, int uSegments, int vSegments)
{
    namedEllipsoid(size, uSegments, vSegments, 2.0f, 2.0f);
}

void sqSolidPillow(float size, int uSegments, int vSegments)
{
    namedEllipsoid(size, uSegments, vSegments, 1.0f, 0.0f);
}

void sqSolidRoundCube(float size, int uSegments, int vSegments)
{
    namedEllipsoid(size, uSegments, vSegments, 0.2f, 0.2f);
}

void sqSolidTorus(float size, float innerRadius, int uSegments, int vSegments)
{
    namedToroid(size, innerRadius, uSegments, vSegments, 1.0f, 1.0f);
}

void sqSolidPineappleSlice(float size, float innerRadius, int uSegments, int vSegments)
{
    namedToroid(size, innerRadius, uSegments, vSegments, 0.0f, 1.0f);
}

void sqSolidSquareTorus(float size, float innerRadius, int uSegments, int vSegments)
{
    namedToroid(size, innerRadius, uSegments, vSegments, 0.2f, 0.2f);
}

void sqSolidPinchedTorus(float size, float innerRadius, int uSegments, int vSegments)
{
    namedToroid(size, innerRadius, uSegments, vSegments, 1.0f, 4.0f);
}

void printSQ(SuperQuadric sq)
{
    std::cout << "Scalers for x, y, z : " << sq.xScale << " " << sq.yScale << " " << sq.zScale
              << std::endl;
    std::cout << "Innner radius for toroids : " << sq.innerRadius << std::endl;
    std::cout << "NS/EW factors : " << sq.nsFactor << " " << sq.ewFactor << std::endl;
    std::cout << "Init/Final u/v values : " << sq.uInit << " " << sq.uFinal << " " << sq.vInit << " "
              << sq.vFinal << std::endl;
    std::cout << "U segments : " << sq.uSegments << std::endl;
    std::cout << "V segments : " << sq.vSegments << std::endl;
}
