// luneview's settings and frame against the recorder.
#include "primitives.h"
#include "viewer_expectations.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace prim;

namespace {

using glrec::C;
using glrec::Call;
using glrec::F;
using glrec::I;
using namespace viewertest;

using Luneview = ViewerTestOf<luneviewSettings>;

// Records sphereWedge centred on the origin with method 0, which the vertex test below sees as
// quad strips. The expected frame is therefore made by the tessellator itself, so the display test
// checks arguments and order, not the tessellation.
Calls wedgeCalls(double r, int n, double theta1, double theta2, double phi1, double phi2)
{
    return recorded([=] { sphereWedge(CVector3{0.0f, 0.0f, 0.0f}, r, n, 0, theta1, theta2, phi1, phi2); });
}

// The calls between each glPushMatrix and its glPopMatrix, one list a group.
std::vector<std::vector<Call>> pushedGroups(const std::vector<Call>& stream)
{
    std::vector<std::vector<Call>> out;
    // Calls outside a group are dropped. Groups must not nest: an inner push would start a new
    // list, and its pop would end collection for the outer group too.
    bool inside = false;
    for (const Call& c : stream) {
        if (c.name == "glPushMatrix") {
            out.emplace_back();
            inside = true;
        } else if (c.name == "glPopMatrix") {
            inside = false;
        } else if (inside) {
            out.back().push_back(c);
        }
    }
    return out;
}

TEST_F(Luneview, DisplayDrawsTheLuneThePatchTheBandsAndTheStripedSphereInOrder)
{
    // Unequal angles of opposite sign, so exchanging them between the x and y rotations would
    // change the expected stream.
    angle = -21.0f;
    angle2 = 64.0f;
    const Call dragX = C("glRotatef", {F(64.0f), F(1), F(0), F(0)});
    const Call dragY = C("glRotatef", {F(-21.0f), F(0), F(1), F(0)});
    auto diffuse = [](GLenum face, const std::vector<float>& colour) {
        return C("glMaterialfv", {I(face), I(GL_DIFFUSE)}, colour);
    };

    Calls expected = frameOpening(false, {0, 1, 2, 1}, GL_FRONT_AND_BACK, 50);
    append(expected, {C("glPushMatrix"), C("glTranslatef", {F(-1.0f), F(1.0f), F(1.0f)}),
                      C("glRotatef", {F(100.0f), F(0), F(1), F(0)}), dragX, dragY,
                      diffuse(GL_FRONT_AND_BACK, blue)});
    append(expected, wedgeCalls(1.0, 50, 2.0, 4.0, -1.570796325, 1.570796325));
    append(expected, {C("glPopMatrix"), C("glPushMatrix"), C("glTranslatef", {F(1.2f), F(1.2f), F(1.0f)}),
                      C("glRotatef", {F(-20.0f), F(0), F(1), F(0)}), dragX, dragY,
                      diffuse(GL_FRONT_AND_BACK, green)});
    append(expected, wedgeCalls(0.8, 50, 0.0, 2.0, -0.7853981625, 0.7853981625));
    expected.push_back(C("glPopMatrix"));

    // k is narrowed to float after each subtraction in double, so the rounding of one step carries
    // into the next. Six steps down from 0.9 leave about 6e-9 instead of zero, and the seventh
    // band is still sent.
    float k = 0.9f;
    for (int band = 0; band < 7; band++) {
        append(expected, {C("glPushMatrix"), C("glTranslatef", {F(1.0f), F(-1.0f), F(1.0f)}),
                          C("glRotatef", {F(-40.0f), F(1), F(0), F(0)}), dragX, dragY,
                          diffuse(GL_FRONT_AND_BACK, yellow)});
        append(expected, wedgeCalls(k, 50, 0.0, 6.2831853, -0.1570796325, 0.1570796325));
        expected.push_back(C("glPopMatrix"));
        k = static_cast<float>(double(k) - 0.15);
    }

    expected.push_back(diffuse(GL_FRONT, blue));
    int lune = 0;
    // The angle carries its float rounding from step to step too. Step 52 is near 6.24 and still
    // drawn; step 53 would be near 6.36, past the full turn.
    for (float i = 0.0f; double(i) <= 6.2831853; i = static_cast<float>(double(i) + 0.12), lune++) {
        append(expected, {C("glPushMatrix"), C("glTranslatef", {F(-1.2f), F(-1.2f), F(1.0f)}), dragX, dragY});
        append(expected, wedgeCalls(1.0, 15, double(i), double(i) + 0.12, -1.570796325, 1.570796325));
        // The colour goes out after the lune's vertices, so it applies to the next lune: lune 0 is
        // drawn in the blue set before the loop, and the yellow set here colours lune 1.
        append(expected, {diffuse(GL_FRONT, lune % 2 == 0 ? yellow : blue), C("glPopMatrix")});
    }
    EXPECT_EQ(lune, 53);
    expected.push_back(C("glutSwapBuffers"));

    expectFrame(expected);
}

TEST_F(Luneview, AFrameHoldsSeventyOneThousandThreeHundredFortyVertices)
{
    display();
    size_t total = 0;
    for (const glrec::Batch& b : glrec::batches()) {
        EXPECT_EQ(b.mode, GLenum(GL_QUAD_STRIP));
        total += b.vertices.size();
    }
    // A wedge of density n sends n strips of 2 * (n + 1) vertices: 5100 for each of the nine
    // wedges at density 50 and 480 for each lune at density 15, so 45900 + 25440.
    EXPECT_EQ(total, 2u * 50 * 51 + 2u * 50 * 51 + 7u * 2 * 50 * 51 + 53u * 2 * 15 * 16);
    EXPECT_EQ(total, 71340u);
}

TEST_F(Luneview, FiftyThreeLunesAlternateColoursStartingAndEndingOnTheFirstRow)
{
    display();
    // Follow the front diffuse colour through the frame and note it as each lune
    // opens; the lunes are the groups after the lune, the patch and the seven bands.
    std::vector<float> front;
    std::vector<std::vector<float>> luneColours;
    int pushes = 0;
    for (const Call& c : glrec::calls()) {
        if (c.name == "glMaterialfv" && c.args[1].i == GL_DIFFUSE &&
            (c.args[0].i == GL_FRONT || c.args[0].i == GL_FRONT_AND_BACK))
            front = c.values;
        // The count rises only at a push, because && stops earlier for other calls, and values 0
        // to 8 skip the first nine groups. The colour held at the push is the one the lune is
        // drawn in, since the group changes it only after its vertices.
        if (c.name == "glPushMatrix" && pushes++ >= 9)
            luneColours.push_back(front);
    }
    ASSERT_EQ(luneColours.size(), 53u);
    for (size_t m = 0; m < luneColours.size(); m++)
        EXPECT_EQ(luneColours[m], m % 2 == 0 ? blue : yellow) << "lune " << m;

    // The lunes sit side by side, 0.12 radian apart, the last one overlapping the first.
    const std::vector<std::vector<Call>> groups = pushedGroups(glrec::calls());
    ASSERT_EQ(groups.size(), 2u + 7u + 53u);
    std::vector<double> firstLongitudes;
    for (size_t m = 0; m < 53; m++) {
        const std::vector<glrec::Batch> b = glrec::batches(groups[9 + m]);
        ASSERT_EQ(b.size(), 15u);
        // The first pair of the strip next to the equator lies at the lune's first longitude.
        const glrec::Vertex& v = b[7].vertices[1];
        firstLongitudes.push_back(std::atan2(v.pos[2], v.pos[0]));
    }
    for (size_t m = 0; m < 53; m++) {
        double expectedLongitude = 0.12 * m;
        // atan2 answers between -pi and pi, so later lunes are compared one turn back: lune 26
        // stays at 3.12, lune 27 becomes 3.24 - 6.283 = -3.043.
        if (expectedLongitude > M_PI)
            expectedLongitude -= 2 * M_PI;
        EXPECT_NEAR(firstLongitudes[m], expectedLongitude, 1e-4) << "lune " << m;
    }
}

TEST_F(Luneview, TheSeventhBandIsTinyButStillTessellated)
{
    display();
    const std::vector<std::vector<Call>> groups = pushedGroups(glrec::calls());
    // The bands are groups 2 to 8, after the lune and the patch, so nine groups must exist before
    // they are indexed.
    ASSERT_GE(groups.size(), 9u);
    const double radii[7] = {0.9, 0.75, 0.6, 0.45, 0.3, 0.15, 5.96e-9};
    for (int band = 0; band < 7; band++) {
        const std::vector<glrec::Batch> b = glrec::batches(groups[2 + band]);
        ASSERT_EQ(b.size(), 50u) << "band " << band;
        double largest = 0;
        for (const glrec::Batch& strip : b) {
            EXPECT_EQ(strip.mode, GLenum(GL_QUAD_STRIP));
            for (const glrec::Vertex& v : strip.vertices)
                largest = std::max(largest, std::hypot(double(v.pos[0]), double(v.pos[1]), double(v.pos[2])));
        }
        // The ratio makes the tolerance relative. An absolute 2e-3 would pass the last band even
        // with a radius of zero.
        EXPECT_NEAR(largest / radii[band], 1.0, 2e-3) << "band " << band;
    }
}

} // namespace
