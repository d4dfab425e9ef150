/*
 * Tests a light object that keeps its parameters in memory and passes them to GL on request. Init
 * and the setters only change fields; SetValues sends all ten parameters for the current light id,
 * and TurnOn, TurnOff and Toggle send their enable or disable call at once. The on state is
 * tracked in isOn, separately from the parameters. The tests compare the recorded calls with the
 * list built by sent, and the fixture empties the shared recorder before each one.
 */
#include "light3d.h"

#include "glrecorder.h"

#include <gtest/gtest.h>

#include <vector>

using glrec::C;
using glrec::I;

namespace {

// Copies a bare array into a vector, which the macros can compare by content and print; comparing
// pointers would only compare addresses.
std::vector<float> values(const float* v, int n) { return std::vector<float>(v, v + n); }

class Light3D : public ::testing::Test {
protected:
    void SetUp() override { glrec::reset(); }
};

// What SetValues must send for a light holding these parameters.
std::vector<glrec::Call> sent(int id, std::vector<float> ambient, std::vector<float> diffuse,
                              std::vector<float> specular, std::vector<float> position,
                              std::vector<float> spot, float exponent, float cutoff, float constant,
                              float linear, float quadratic)
{
    // The order is part of the expectation. Scalars also travel through glLightfv, as arrays of
    // one value. GL transforms the position and the spot direction by the modelview matrix current
    // at the call, so the moment of SetValues matters for them.
    return {
        C("glLightfv", {I(id), I(GL_AMBIENT)}, ambient),
        C("glLightfv", {I(id), I(GL_DIFFUSE)}, diffuse),
        C("glLightfv", {I(id), I(GL_SPECULAR)}, specular),
        C("glLightfv", {I(id), I(GL_POSITION)}, position),
        C("glLightfv", {I(id), I(GL_SPOT_DIRECTION)}, spot),
        C("glLightfv", {I(id), I(GL_SPOT_EXPONENT)}, {exponent}),
        C("glLightfv", {I(id), I(GL_SPOT_CUTOFF)}, {cutoff}),
        C("glLightfv", {I(id), I(GL_CONSTANT_ATTENUATION)}, {constant}),
        C("glLightfv", {I(id), I(GL_LINEAR_ATTENUATION)}, {linear}),
        C("glLightfv", {I(id), I(GL_QUADRATIC_ATTENUATION)}, {quadratic}),
    };
}

TEST_F(Light3D, NewLightIsLightZeroWhiteFromAboveAndOffWithoutTouchingGL)
{
    CGL_Light3D light;
    EXPECT_TRUE(glrec::calls().empty());
    EXPECT_EQ(light.lightId, GL_LIGHT0);
    EXPECT_EQ(light.isOn, 0);
    EXPECT_EQ(values(light.ambient, 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(values(light.diffuse, 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(values(light.specular, 4), (std::vector<float>{1, 1, 1, 1}));
    // A fourth component of 0 makes this a direction, so the light shines from straight above
    // instead of from a point.
    EXPECT_EQ(values(light.position, 4), (std::vector<float>{0, 1, 0, 0}));
    EXPECT_EQ(values(light.spotDirection, 3), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ(light.GetSpotExponent(), 0.0f);
    // 180 is GL's special cutoff for a light that spreads in all directions, so the spot direction
    // has no effect until it is changed.
    EXPECT_EQ(light.GetSpotCutoff(), 180.0f);
    EXPECT_EQ(light.GetConstantAtt(), 1.0f);
    EXPECT_EQ(light.GetLinearAtt(), 0.0f);
    EXPECT_EQ(light.GetQuadraticAtt(), 0.0f);
}

TEST_F(Light3D, SetValuesSendsTheTenParametersInOrder)
{
    CGL_Light3D light;
    light.SetValues();
    EXPECT_EQ(glrec::calls(), sent(GL_LIGHT0, {0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 0},
                                   {0, 0, -1}, 0, 180, 1, 0, 0));
}

TEST_F(Light3D, OtherLightsStartDarkWhateverTheirName)
{
    // Only GL_LIGHT0 starts with white diffuse and specular colours; any other id gets black. The
    // id 12345 names no GL light, which shows that Init stores what it is given without checking.
    for (int id : {GL_LIGHT1, GL_LIGHT0 + 7, 12345}) {
        CGL_Light3D light;
        light.Init(id);
        // Clears the recorder after Init so that the comparison covers the calls of SetValues
        // alone.
        glrec::reset();
        light.SetValues();
        EXPECT_EQ(glrec::calls(), sent(id, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0},
                                       {0, 0, -1}, 0, 180, 1, 0, 0))
            << id;
    }
}

TEST_F(Light3D, SettersReachGLOnlyAtSetValues)
{
    CGL_Light3D light;
    light.Init(GL_LIGHT2);
    light.SetAmbientColor(0.1f, 0.2f, 0.3f, 0.4f);
    light.SetDiffuseColor(0.5f, 0.6f, 0.7f, 0.8f);
    // Components above 1 are kept and sent as given, without clamping.
    light.SetSpecular(0.9f, 1.0f, 1.1f, 1.2f);
    light.SetPosition(-1, 1, 2, 0);
    light.SetSpotDirection(1, 1, 0);
    light.SetSpotExponent(3);
    light.SetSpotCutoff(45);
    light.SetConstantAtt(0.5f);
    light.SetLinearAtt(0.25f);
    light.SetQuadraticAtt(0.125f);
    EXPECT_TRUE(glrec::calls().empty());
    // Changing parameters does not switch the light on; that takes TurnOn or Toggle.
    EXPECT_EQ(light.isOn, 0);
    light.SetValues();
    EXPECT_EQ(glrec::calls(), sent(GL_LIGHT2, {0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f},
                                   {0.9f, 1.0f, 1.1f, 1.2f}, {-1, 1, 2, 0}, {1, 1, 0}, 3, 45, 0.5f,
                                   0.25f, 0.125f));
}

using Set4 = void (CGL_Light3D::*)(float, float, float, float);
using Get4 = void (CGL_Light3D::*)(float*, float*, float*, float*);
using SetArray = void (CGL_Light3D::*)(float*);
using GetArray = void (CGL_Light3D::*)(float**);

// Describes one four-component parameter by its member functions, so that a single loop can test
// all of them. stored reaches the field directly, which lets the setter be checked without
// trusting the getter.
struct Parameter {
    const char* name;
    Set4 set;
    Get4 get;
    SetArray setArray;
    GetArray getArray;
    float* (*stored)(CGL_Light3D&);
};

TEST_F(Light3D, FourComponentAccessorsInEveryForm)
{
    // Setters and getters are overloaded. The member pointer types of Parameter decide which form
    // each name refers to: four values or one array.
    const Parameter parameters[] = {
        {"ambient", &CGL_Light3D::SetAmbientColor, &CGL_Light3D::GetAmbientColor,
         &CGL_Light3D::SetAmbientColor, &CGL_Light3D::GetAmbientColor,
         [](CGL_Light3D& l) { return l.ambient; }},
        {"diffuse", &CGL_Light3D::SetDiffuseColor, &CGL_Light3D::GetDiffuseColor,
         &CGL_Light3D::SetDiffuseColor, &CGL_Light3D::GetDiffuseColor,
         [](CGL_Light3D& l) { return l.diffuse; }},
        {"position", &CGL_Light3D::SetPosition, &CGL_Light3D::GetPosition, &CGL_Light3D::SetPosition,
         &CGL_Light3D::GetPosition, [](CGL_Light3D& l) { return l.position; }},
        {"specular", &CGL_Light3D::SetSpecular, &CGL_Light3D::GetSpecular, &CGL_Light3D::SetSpecular,
         &CGL_Light3D::GetSpecular, [](CGL_Light3D& l) { return l.specular; }},
    };
    for (const Parameter& p : parameters) {
        CGL_Light3D light;
        (light.*p.set)(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_EQ(values(p.stored(light), 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}))
            << p.name;
        float a = 0, b = 0, c = 0, d = 0;
        (light.*p.get)(&a, &b, &c, &d);
        EXPECT_EQ((std::vector<float>{a, b, c, d}), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}))
            << p.name;

        float in[4] = {-5, 6, -7, 8};
        (light.*p.setArray)(in);
        // Changing the source array after the call shows that the light does not hold on to the
        // caller's pointer.
        in[0] = 99;  // the light keeps its own copy
        float scattered[7] = {};
        // The array getter takes four separate pointers and writes one component through each.
        // Sending them to slots 6, 0, 4 and 2 would expose code that writes all four next to each
        // other.
        float* out[4] = {&scattered[6], &scattered[0], &scattered[4], &scattered[2]};
        (light.*p.getArray)(out);
        EXPECT_EQ((std::vector<float>{scattered[6], scattered[0], scattered[4], scattered[2]}),
                  (std::vector<float>{-5, 6, -7, 8}))
            << p.name;
        // The slots between the targets were not asked for and must still be zero.
        EXPECT_EQ(scattered[1] + scattered[3] + scattered[5], 0.0f) << p.name;
    }
    EXPECT_TRUE(glrec::calls().empty());
}

TEST_F(Light3D, EachSetterChangesOnlyItsOwnParameter)
{
    CGL_Light3D light;
    // The diffuse colour is written first and checked again after the position changes, so overlap
    // between the fields would show in either direction.
    light.SetDiffuseColor(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(values(light.ambient, 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(values(light.specular, 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(values(light.position, 4), (std::vector<float>{0, 1, 0, 0}));
    light.SetPosition(1, 2, 3, 1);
    EXPECT_EQ(values(light.diffuse, 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(values(light.spotDirection, 3), (std::vector<float>{0, 0, -1}));
}

TEST_F(Light3D, SpotDirectionIsKeptAsGivenInEveryForm)
{
    CGL_Light3D light;
    light.SetSpotDirection(1, 1, 0);
    // z starts at 7 because the expected result is 0; with a zero start, a getter that skipped z
    // would go unnoticed.
    float x = 0, y = 0, z = 7;
    light.GetSpotDirection(&x, &y, &z);
    // The direction has length 1.41 and comes back unchanged, so it is not normalised on the way
    // in.
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 1, 0}));

    float in[3] = {0.25f, -2, 3};
    light.SetSpotDirection(in);
    float a = 0, b = 0, c = 0;
    // The pointers are out of order on purpose: the first component must land in c, the second in
    // a and the third in b.
    float* out[3] = {&c, &a, &b};
    light.GetSpotDirection(out);
    EXPECT_EQ((std::vector<float>{c, a, b}), (std::vector<float>{0.25f, -2, 3}));
}

TEST_F(Light3D, ScalarsAreStoredUnchecked)
{
    CGL_Light3D light;
    // GL accepts exponents up to 128, cutoffs from 0 to 90 or exactly 180, and no negative
    // attenuation. The setters apply none of these limits, so callers must keep to them before
    // SetValues.
    light.SetSpotExponent(200);
    light.SetSpotCutoff(95);
    light.SetConstantAtt(-1);
    light.SetLinearAtt(0.5f);
    light.SetQuadraticAtt(2);
    EXPECT_EQ(light.GetSpotExponent(), 200.0f);
    EXPECT_EQ(light.GetSpotCutoff(), 95.0f);
    EXPECT_EQ(light.GetConstantAtt(), -1.0f);
    EXPECT_EQ(light.GetLinearAtt(), 0.5f);
    EXPECT_EQ(light.GetQuadraticAtt(), 2.0f);
    EXPECT_TRUE(glrec::calls().empty());
}

TEST_F(Light3D, SwitchingRemembersWhatItDidLast)
{
    CGL_Light3D light;
    light.Init(GL_LIGHT3);
    // Toggle decides from isOn, not by asking GL, so a light switched elsewhere would not be
    // noticed.
    light.Toggle();
    EXPECT_EQ(light.isOn, 1);
    light.Toggle();
    EXPECT_EQ(light.isOn, 0);
    light.TurnOn();
    EXPECT_EQ(light.isOn, 1);
    // A second TurnOn is not filtered out: it sends glEnable again, which is why the list below
    // has two in a row.
    light.TurnOn();
    EXPECT_EQ(light.isOn, 1);
    light.TurnOff();
    EXPECT_EQ(light.isOn, 0);
    EXPECT_EQ(glrec::calls(), (std::vector<glrec::Call>{
                                  C("glEnable", {I(GL_LIGHT3)}),
                                  C("glDisable", {I(GL_LIGHT3)}),
                                  C("glEnable", {I(GL_LIGHT3)}),
                                  C("glEnable", {I(GL_LIGHT3)}),
                                  C("glDisable", {I(GL_LIGHT3)}),
                              }));
}

TEST_F(Light3D, InitOnALightThatIsOnKeepsItOnAndRestoresDefaults)
{
    CGL_Light3D light;
    light.TurnOn();
    light.SetAmbientColor(0.3f, 0.3f, 0.3f, 1);
    light.SetSpotCutoff(10);
    glrec::reset();
    light.Init(GL_LIGHT1);
    EXPECT_TRUE(glrec::calls().empty());
    // Init restores the parameters and the id but leaves isOn alone and sends nothing.
    EXPECT_EQ(light.isOn, 1);
    EXPECT_EQ(light.lightId, GL_LIGHT1);
    EXPECT_EQ(values(light.ambient, 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(light.GetSpotCutoff(), 180.0f);
    // Since isOn is still 1, this toggle switches off, and it addresses the new id GL_LIGHT1.
    light.Toggle();
    EXPECT_EQ(glrec::calls(), (std::vector<glrec::Call>{C("glDisable", {I(GL_LIGHT1)})}));
}

} // namespace
