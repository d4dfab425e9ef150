/*
 * Keeps one light's parameters in memory and passes them to OpenGL on request. The setters and
 * getters go through store and load, which copy between the fixed arrays and the caller's values
 * or pointers. Init fills the whole set for a light, and SetValues sends all of it at once.
 * TurnOn, TurnOff and Toggle reach OpenGL directly and send no parameters, so a changed light
 * needs SetValues as well.
 */
#include "light3d.h"

#include <GL/gl.h>

namespace {

// N comes from the destination array, so src must point to at least N floats: 4 for colours and
// positions, 3 for the spot direction.
template <int N>
void store(float (&dst)[N], const float* src)
{
    for (int k = 0; k < N; k++)
        dst[k] = src[k];
}

// dst is an array of N pointers, each to a float of its own, and not a pointer to one array of
// floats.
template <int N>
void load(const float (&src)[N], float* const* dst)
{
    for (int k = 0; k < N; k++)
        *dst[k] = src[k];
}

void set4(float (&dst)[4], float a, float b, float c, float d)
{
    const float v[4] = {a, b, c, d};
    store(dst, v);
}

void get4(const float (&src)[4], float* a, float* b, float* c, float* d)
{
    float* const out[4] = {a, b, c, d};
    load(src, out);
}

} // namespace

// Init leaves isOn alone, so it is set here. No OpenGL call is made, so a light can be constructed
// before a context exists.
CGL_Light3D::CGL_Light3D()
{
    isOn = 0;
    Init(GL_LIGHT0);
}

CGL_Light3D::~CGL_Light3D() {}

void CGL_Light3D::Init(int id)
{
    lightId = id;
    // In OpenGL only light 0 starts with white diffuse and specular colours; the others start
    // black and add nothing until they are given a colour.
    const float colour = id == GL_LIGHT0 ? 1.0f : 0.0f;
    SetAmbientColor(0.0f, 0.0f, 0.0f, 1.0f);
    SetDiffuseColor(colour, colour, colour, 1.0f);
    SetSpecular(colour, colour, colour, 1.0f);
    // With w = 0 this is a direction, not a place: the light comes from +y, infinitely far away.
    SetPosition(0.0f, 1.0f, 0.0f, 0.0f);
    SetSpotDirection(0.0f, 0.0f, -1.0f);
    spotExponent = 0.0f;
    // 180 is OpenGL's special value for light in all directions, without a cone.
    spotCutoff = 180.0f;
    constantAtt = 1.0f;
    linearAtt = 0.0f;
    quadraticAtt = 0.0f;
}

// Needs a current context. OpenGL transforms the position and the spot direction by the modelview
// matrix in force at this call, so it has to be made again when the view changes and the light
// should stay fixed in the scene.
void CGL_Light3D::SetValues()
{
    const GLenum light = GLenum(lightId);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_SPOT_DIRECTION, spotDirection);
    glLightfv(light, GL_SPOT_EXPONENT, &spotExponent);
    glLightfv(light, GL_SPOT_CUTOFF, &spotCutoff);
    glLightfv(light, GL_CONSTANT_ATTENUATION, &constantAtt);
    glLightfv(light, GL_LINEAR_ATTENUATION, &linearAtt);
    glLightfv(light, GL_QUADRATIC_ATTENUATION, &quadraticAtt);
}

void CGL_Light3D::TurnOn()
{
    isOn = 1;
    glEnable(GLenum(lightId));
}

void CGL_Light3D::TurnOff()
{
    isOn = 0;
    glDisable(GLenum(lightId));
}

// The subtraction swaps 0 and 1, so isOn must hold one of these two.
void CGL_Light3D::Toggle()
{
    isOn = 1 - isOn;
    if (isOn)
        glEnable(GLenum(lightId));
    else
        glDisable(GLenum(lightId));
}

void CGL_Light3D::SetAmbientColor(float r, float g, float b, float a) { set4(ambient, r, g, b, a); }
void CGL_Light3D::GetAmbientColor(float* r, float* g, float* b, float* a) { get4(ambient, r, g, b, a); }
void CGL_Light3D::SetAmbientColor(float* rgba) { store(ambient, rgba); }
void CGL_Light3D::GetAmbientColor(float** rgba) { load(ambient, rgba); }

void CGL_Light3D::SetDiffuseColor(float r, float g, float b, float a) { set4(diffuse, r, g, b, a); }
void CGL_Light3D::GetDiffuseColor(float* r, float* g, float* b, float* a) { get4(diffuse, r, g, b, a); }
void CGL_Light3D::SetDiffuseColor(float* rgba) { store(diffuse, rgba); }
void CGL_Light3D::GetDiffuseColor(float** rgba) { load(diffuse, rgba); }

void CGL_Light3D::SetPosition(float x, float y, float z, float w) { set4(position, x, y, z, w); }
void CGL_Light3D::GetPosition(float* x, float* y, float* z, float* w) { get4(position, x, y, z, w); }
void CGL_Light3D::SetPosition(float* xyzw) { store(position, xyzw); }
void CGL_Light3D::GetPosition(float** xyzw) { load(position, xyzw); }

void CGL_Light3D::SetSpecular(float r, float g, float b, float a) { set4(specular, r, g, b, a); }
void CGL_Light3D::GetSpecular(float* r, float* g, float* b, float* a) { get4(specular, r, g, b, a); }
void CGL_Light3D::SetSpecular(float* rgba) { store(specular, rgba); }
void CGL_Light3D::GetSpecular(float** rgba) { load(specular, rgba); }

void CGL_Light3D::SetSpotDirection(float x, float y, float z)
{
    const float v[3] = {x, y, z};
    store(spotDirection, v);
}
void CGL_Light3D::GetSpotDirection(float* x, float* y, float* z)
{
    float* const out[3] = {x, y, z};
    load(spotDirection, out);
}
void CGL_Light3D::SetSpotDirection(float* xyz) { store(spotDirection, xyz); }
void CGL_Light3D::GetSpotDirection(float** xyz) { load(spotDirection, xyz); }

void CGL_Light3D::SetSpotExponent(float value) { spotExponent = value; }
float CGL_Light3D::GetSpotExponent() { return spotExponent; }
void CGL_Light3D::SetSpotCutoff(float degrees) { spotCutoff = degrees; }
float CGL_Light3D::GetSpotCutoff() { return spotCutoff; }
void CGL_Light3D::SetConstantAtt(float value) { constantAtt = value; }
float CGL_Light3D::GetConstantAtt() { return constantAtt; }
void CGL_Light3D::SetLinearAtt(float value) { linearAtt = value; }
float CGL_Light3D::GetLinearAtt() { return linearAtt; }
void CGL_Light3D::SetQuadraticAtt(float value) { quadraticAtt = value; }
float CGL_Light3D::GetQuadraticAtt() { return quadraticAtt; }
