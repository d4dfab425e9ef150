/*
 * Declares a light whose state is all in public fields, with setters and getters over them. A
 * typical use constructs the light, picks its id with Init, changes some values, then calls
 * SetValues and TurnOn with a context current. Init resets the parameters, so it comes before the
 * setters.
 */
#pragma once
// An in-memory copy of one fixed-function OpenGL light. The accessors touch only
// the copy; SetValues sends it, TurnOn/TurnOff/Toggle switch the light.

class CGL_Light3D {
public:
    CGL_Light3D();
    ~CGL_Light3D();

    // OpenGL's initial values for light id, except the position (0, 1, 0, 0); isOn is kept.
    void Init(int id);
    void SetValues();
    void TurnOn();
    void TurnOff();
    void Toggle();

    void SetAmbientColor(float r, float g, float b, float a);
    void GetAmbientColor(float* r, float* g, float* b, float* a);
    void SetAmbientColor(float* rgba);
    // Takes an array of four pointers, one for each channel, unlike the setter, which takes four
    // floats in a row.
    void GetAmbientColor(float** rgba);

    void SetDiffuseColor(float r, float g, float b, float a);
    void GetDiffuseColor(float* r, float* g, float* b, float* a);
    void SetDiffuseColor(float* rgba);
    void GetDiffuseColor(float** rgba);

    void SetPosition(float x, float y, float z, float w);
    void GetPosition(float* x, float* y, float* z, float* w);
    void SetPosition(float* xyzw);
    void GetPosition(float** xyzw);

    void SetSpecular(float r, float g, float b, float a);
    void GetSpecular(float* r, float* g, float* b, float* a);
    void SetSpecular(float* rgba);
    void GetSpecular(float** rgba);

    void SetSpotDirection(float x, float y, float z);
    void GetSpotDirection(float* x, float* y, float* z);
    void SetSpotDirection(float* xyz);
    void GetSpotDirection(float** xyz);

    void SetSpotExponent(float value);
    float GetSpotExponent();
    void SetSpotCutoff(float degrees);
    float GetSpotCutoff();
    void SetConstantAtt(float value);
    float GetConstantAtt();
    void SetLinearAtt(float value);
    float GetLinearAtt();
    void SetQuadraticAtt(float value);
    float GetQuadraticAtt();

    // The OpenGL name itself, such as GL_LIGHT0, not an index from 0.
    int lightId;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float position[4];
    float spotDirection[3];
    float spotExponent;
    float spotCutoff;
    float constantAtt;
    float linearAtt;
    float quadraticAtt;
    // 1 or 0 as last switched through this object; a direct glEnable or glDisable elsewhere does
    // not change it.
    int isOn;
};
