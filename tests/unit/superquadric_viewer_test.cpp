// The superquadric driver against the GL recorder, with a scripted processor clock.
#include "superquadric_scene.h"
#include "superquadric_viewer.h"

#include "glrecorder.h"

#include <GL/glut.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <vector>

using namespace prim;

using glrec::C;
using glrec::Call;
using glrec::D;
using glrec::F;
using glrec::I;
using glrec::S;

// Found by argument-dependent lookup, so they live beside SuperQuadric.
namespace prim {

// Compares bytes, not values: 0.0f and -0.0f count as different, and a NaN equals a NaN with the
// same bits. Fields added to the record later join the comparison without an edit here.
bool operator==(const SuperQuadric& a, const SuperQuadric& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// GoogleTest calls this when a comparison fails, so the message shows named fields and not a dump
// of bytes.
void PrintTo(const SuperQuadric& sq, std::ostream* os)
{
    *os << "{scales " << sq.xScale << " " << sq.yScale << " " << sq.zScale << ", inner "
        << sq.innerRadius << ", ns/ew " << sq.nsFactor << " " << sq.ewFactor << ", u " << sq.uInit
        << " " << sq.uFinal << ", v " << sq.vInit << " " << sq.vFinal << ", segments "
        << sq.uSegments << " " << sq.vSegments << ", s/t " << sq.sInit << " " << sq.tInit << " "
        << sq.sFinal << " " << sq.tFinal << ", list " << sq.displayList << "}";
}

} // namespace prim

namespace {

// The readings the driver gets from the clock, one per call.
std::vector<std::clock_t> readings;
// Index of the next reading to hand out, and thereby the number of readings used since the last
// clockReads. Tests compare it with the number of reads they expect.
std::size_t nextReading = 0;

// Stands in for std::clock. When the script runs out it records a failure and repeats the last
// reading, which the driver sees as a zero interval, so the test can finish without reading past
// the end.
std::clock_t scriptedClock()
{
    if (nextReading >= readings.size()) {
        ADD_FAILURE() << "the clock was read more often than scripted";
        return readings.empty() ? 0 : readings.back();
    }
    return readings[nextReading++];
}

// Replaces the script and rewinds it; readings left over from before are dropped. Values are given
// as long long so that tests can write readings beyond 32 bits.
void clockReads(std::initializer_list<long long> values)
{
    readings.assign(values.begin(), values.end());
    nextReading = 0;
}

// The state init leaves, written out field by field.
SuperQuadric initialRecord()
{
    SuperQuadric sq{};
    sq.xScale = sq.yScale = sq.zScale = 1.0f;
    sq.innerRadius = 2.0f;
    sq.nsFactor = sq.ewFactor = 1.0f;
    sq.uInit = -1.5707964f;
    sq.uFinal = 1.5707964f;
    sq.vInit = -3.1415927f;
    sq.vFinal = 3.1415927f;
    sq.uSegments = sq.vSegments = 8;
    sq.sInit = sq.tInit = 0.0f;
    sq.sFinal = sq.tFinal = 1.0f;
    return sq;
}

// The complete stream expected of a key or idle call that draws nothing itself.
const std::vector<Call> redrawOnly = {C("glutPostRedisplay")};

// Each test starts from a freshly initialised driver whose clock stood still during init.
class SuperquadricViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock has to be replaced before init runs, because init already takes two readings.
        // theta and which_shape are globals that keep their values from test to test, so they are
        // set here by hand.
        readClock = scriptedClock;
        theta = 0.0f;
        which_shape = 0;
        startWithClock({0, 0});
    }
    // Puts the real clock back, so code run after the test does not use up a stale script.
    void TearDown() override { readClock = std::clock; }

    // Runs init with these two clock readings and forgets its calls.
    void startWithClock(std::initializer_list<long long> initReadings)
    {
        clockReads(initReadings);
        init();
        glrec::reset();
    }

    // The time base, seen through the step of "F" (half of it, exactly).
    float timeBase()
    {
        // Starting from radius 0, the key leaves exactly half the time base in the field: for 3 it
        // is 1.5, and doubling a float is exact. The record is restored afterwards, but the
        // recorder is cleared too, so check recorded calls before asking for the time base.
        const SuperQuadric saved = sq;
        sq.innerRadius = 0.0f;
        keyboard('F', 0, 0);
        const float base = sq.innerRadius * 2.0f;
        sq = saved;
        glrec::reset();
        return base;
    }

    // One idle call that reads `reading` from the clock.
    void idleAt(long long reading)
    {
        // Animate takes the next unused reading, so this one reaches it only if the earlier ones
        // have been used up.
        readings.push_back(reading);
        Animate();
    }
};

TEST_F(SuperquadricViewer, MainOpensTheWindowRegistersTheCallbacksAndInitialisesBeforeTheLoop)
{
    glrec::reset();
    // The program runs init itself, and these are the two readings it takes.
    clockReads({0, 0});
    // Writable arrays, since argv holds char* and string literals are const. The closing null is
    // not counted in argc.
    char program[] = "superquadric", flag[] = "-display", name[] = ":7";
    char* argv[] = {program, flag, name, nullptr};
    EXPECT_EQ(superquadricMain(3, argv), 0);

    const std::vector<Call> opening = {
        C("glutInit", {I(3), S("superquadric"), S("-display"), S(":7")}),
        C("glutInitDisplayMode", {I(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH)}),
        C("glutInitWindowSize", {I(640), I(480)}),
        C("glutInitWindowPosition", {I(0), I(0)}),
        C("glutCreateWindow", {S("Toroids Ellispsoids")}),
        C("glutDisplayFunc"),
        C("glutReshapeFunc"),
        C("glutKeyboardFunc"),
        C("glutIdleFunc"),
    };
    const std::vector<Call>& stream = glrec::calls();
    // Guards the iterator arithmetic and the indexing below against a stream that is too short.
    ASSERT_GT(stream.size(), opening.size() + 2);
    EXPECT_EQ(std::vector<Call>(stream.begin(), stream.begin() + opening.size()), opening);
    // init follows the registrations, the loop comes last.
    EXPECT_EQ(stream[opening.size()], C("glShadeModel", {I(GL_SMOOTH)}));
    EXPECT_EQ(stream[stream.size() - 2], C("glEnable", {I(GL_TEXTURE_2D)}));
    // The recorded main loop returns, which is how superquadricMain can come back with 0 in a
    // test.
    EXPECT_EQ(stream.back(), C("glutMainLoop"));
    EXPECT_EQ(nextReading, 2u);

    const glrec::Callbacks& cb = glrec::callbacks();
    EXPECT_EQ(cb.display, &display);
    EXPECT_EQ(cb.reshape, &reshape);
    EXPECT_EQ(cb.keyboard, &keyboard);
    EXPECT_EQ(cb.idle, &Animate);
    EXPECT_EQ(cb.mouse, nullptr);
    EXPECT_EQ(cb.motion, nullptr);
}

TEST_F(SuperquadricViewer, InitSetsStateLightAndTextureInOrder)
{
    // SetUp has already run init, so the texture state is put back by hand. The id gets a value
    // that the expected bind to 1 cannot match, which shows that init stores the generated name.
    texture.textureCreated = 0;  // as in a fresh process
    texture.textureId = ~0u;
    // An emptied record makes sure the values found afterwards were written by this init.
    sq = SuperQuadric{};
    clockReads({0, 0});
    // The C standard gives rand() the same sequence without a seed as after srand(1), so this
    // recreates the state of a process that has just started.
    std::srand(1);
    init();
    EXPECT_EQ(sq, initialRecord());
    EXPECT_EQ(nextReading, 2u);

    // A copy, because the loop below strips the pixel bytes from the calls.
    std::vector<Call> stream = glrec::calls();
    std::vector<Call> images;
    std::vector<Call> rest;
    for (Call& c : stream) {
        if (c.name == "glTexImage2D") {
            // The image is saved with its pixels before they are cleared from the call. Of the
            // uploads, only level 0 stays in the list of other calls, so that list can be written
            // out without pixels or smaller levels.
            images.push_back(c);
            c.bytes.clear();
        }
        if (c.name != "glTexImage2D" || c.args[1].i == 0)
            rest.push_back(c);
    }
    // Unpack alignment 1 has to be set before the upload: RGB rows are tightly packed, and at the
    // smaller levels a row is 6 or 3 bytes long, which the default alignment of 4 would misread. A
    // light position with w = 0 means a direction, and a cutoff of 180 means no spot cone.
    const std::vector<Call> expected = {
        C("glShadeModel", {I(GL_SMOOTH)}),
        C("glClearColor", {F(0.3f), F(0.3f), F(0.3f), F(0.5f)}),
        C("glClearDepth", {D(1.0)}),
        C("glEnable", {I(GL_DEPTH_TEST)}),
        C("glDepthFunc", {I(GL_LEQUAL)}),
        C("glHint", {I(GL_PERSPECTIVE_CORRECTION_HINT), I(GL_NICEST)}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_AMBIENT)}, {0.2f, 0.2f, 0.2f, 1.0f}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_DIFFUSE)}, {1.0f, 1.0f, 1.0f, 1.0f}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_SPECULAR)}, {1.0f, 1.0f, 1.0f, 1.0f}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_POSITION)}, {-1.0f, 1.0f, 2.0f, 0.0f}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_SPOT_DIRECTION)}, {0.0f, 0.0f, -1.0f}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_SPOT_EXPONENT)}, {0.0f}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_SPOT_CUTOFF)}, {180.0f}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_CONSTANT_ATTENUATION)}, {1.0f}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_LINEAR_ATTENUATION)}, {0.0f}),
        C("glLightfv", {I(GL_LIGHT0), I(GL_QUADRATIC_ATTENUATION)}, {0.0f}),
        C("glEnable", {I(GL_LIGHT0)}),
        C("glEnable", {I(GL_LIGHTING)}),
        C("glGenTextures", {I(1)}),
        C("glBindTexture", {I(GL_TEXTURE_2D), I(1)}),
        C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MAG_FILTER), I(GL_NEAREST)}),
        C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MIN_FILTER), I(GL_NEAREST)}),
        C("glPixelStorei", {I(GL_UNPACK_ALIGNMENT), I(1)}),
        C("glTexImage2D", {I(GL_TEXTURE_2D), I(0), I(3), I(256), I(256), I(0), I(GL_RGB),
                           I(GL_UNSIGNED_BYTE)}),
        C("glBindTexture", {I(GL_TEXTURE_2D), I(1)}),
        C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MIN_FILTER), I(GL_NEAREST)}),
        C("glTexParameteri", {I(GL_TEXTURE_2D), I(GL_TEXTURE_MAG_FILTER), I(GL_NEAREST)}),
        C("glEnable", {I(GL_TEXTURE_2D)}),
    };
    EXPECT_EQ(rest, expected);

    // The base image and its eight levels, 128 down to 1 pixel a side, in order.
    ASSERT_EQ(images.size(), 9u);
    // The side halves at every level: level 3 is 32 pixels wide and holds 32 * 32 * 3 = 3072
    // bytes, and level 8 is one pixel of 3 bytes.
    for (int k = 0; k <= 8; k++) {
        EXPECT_EQ(images[k].args[1].i, k);
        EXPECT_EQ(images[k].args[3].i, 256 >> k);
        EXPECT_EQ(images[k].args[4].i, 256 >> k);
        EXPECT_EQ(images[k].bytes.size(), std::size_t((256 >> k) * (256 >> k) * 3));
    }

    // The texels: rand() drawn red, green, blue for each pixel, row by row, then smoothed twice.
    std::srand(1);
    Image2D want;
    want.Create(256, 256);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            // Three separate statements fix the order of the draws. As arguments of one call they
            // could be evaluated in any order, and the colours would be exchanged.
            const int r = std::rand() % 10;
            const int g = std::rand() % 205;
            const int b = std::rand() % 105;
            want.SetPixel(x, y, r, g, b);
        }
    want.Smooth();
    want.Smooth();
    const std::vector<unsigned char> texels(want.pixels, want.pixels + 256 * 256 * 3);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two lists of 196608 bytes.
    EXPECT_TRUE(images[0].bytes == texels) << "the uploaded texture is not the generated one";
    // The mesh files' copy (startupTexture, from a generator of its own seeded
    // as rand() is at start-up) is the very image uploaded, with the filters set.
    const std::shared_ptr<const prim::SceneTexture> exported = startupTexture();
    EXPECT_TRUE(exported->rgb == images[0].bytes) << "the mesh files' texture is not the program's";
    EXPECT_EQ(exported->magFilter, GLenum(GL_NEAREST));
    EXPECT_EQ(exported->minFilter, GLenum(GL_NEAREST));
    // Dark colours: every channel stays below its rand() range.
    for (std::size_t k = 0; k < texels.size(); k += 3)
        ASSERT_TRUE(images[0].bytes[k] < 10 && images[0].bytes[k + 1] < 205 &&
                    images[0].bytes[k + 2] < 105)
            << "texel " << k / 3;
}

TEST_F(SuperquadricViewer, InitTakesTheTimeBaseFromItsTwoReadings)
{
    struct Case {
        long long first, second;
        float timeBase;
    };
    // The time base is a tenth of the tick difference, so 30 ticks give 3. 16777217 does not fit a
    // float: rounding it first would lead to 1677721.625, whereas dividing in double gives
    // 1677721.7, which rounds to 1677721.75.
    const Case cases[] = {
        {100, 100, 0.0f},                // the usual: back to back within one tick
        {100, 130, 3.0f},
        {100, 40, 0.0f},                 // a clock running backwards gives no time base
        {2147483647, 2147483648, 0.1f},  // across the 32-bit wrap
        {0, 16777217, 1677721.75f},      // divided in double before rounding to float
    };
    for (const Case& c : cases) {
        startWithClock({c.first, c.second});
        EXPECT_EQ(timeBase(), c.timeBase) << c.first << " -> " << c.second;
    }
}

TEST_F(SuperquadricViewer, IdleIntervalsSetTheTimeBaseOnlyWhenPositive)
{
    // After init, one idle call 30 ticks on (time base 3), then the interval under test.
    struct Case {
        const char* what;
        long long from, to;
        float timeBase;
    };
    // The interval is judged as a 32-bit integer. A difference of 2147483648 turns into the most
    // negative value and is ignored, while large readings do no harm as long as their difference
    // is small: 4294967301 - 4294967280 = 21 ticks, or 2.1.
    const Case cases[] = {
        {"positive", 1000, 1025, 2.5f},
        {"zero", 1000, 1000, 3.0f},
        {"negative", 1000, 400, 3.0f},
        {"the most negative 32-bit interval", 0, 2147483648LL, 3.0f},
        {"past the largest int", 2147483647, 2147483648LL, 0.1f},
        {"past 32 bits", 4294967280LL, 4294967301LL, 2.1f},
        {"readings beyond 32 bits", (1LL << 40) + 7, (1LL << 40) + 27, 2.0f},
        {"a negative reading", -5, 5, 1.0f},
        {"more ticks than a float holds", 0, 16777217, 1677721.75f},
    };
    for (const Case& c : cases) {
        // Two equal readings leave init without a time base. They lie 30 ticks before the first
        // idle reading, which then sets it to 3.
        startWithClock({c.from - 30, c.from - 30});
        idleAt(c.from);
        // Without this known value, a result of 3 further down would not prove that the interval
        // was ignored.
        ASSERT_EQ(timeBase(), 3.0f) << c.what;
        idleAt(c.to);
        EXPECT_EQ(timeBase(), c.timeBase) << c.what;
        // Two readings by init and one by each of the two idle calls.
        EXPECT_EQ(nextReading, 4u) << c.what;
    }
}

TEST_F(SuperquadricViewer, EachIntervalRunsFromTheReadingBefore)
{
    // 100 -> 40 is ignored, but 40 becomes the start of the next interval.
    startWithClock({0, 0});
    idleAt(100);
    idleAt(40);
    EXPECT_EQ(timeBase(), 10.0f);
    // From 40 to 60 is 20 ticks, so the base becomes 2. Had 100 remained the starting point, the
    // interval would be -40 and the base would still be 10.
    idleAt(60);
    EXPECT_EQ(timeBase(), 2.0f);
}

TEST_F(SuperquadricViewer, AnimateAdvancesTheSpinByTheTimeBaseAndRequestsARedraw)
{
    // The reading equals the last one init took, so the interval is zero.
    idleAt(0);  // no interval yet: the spin stands
    EXPECT_EQ(theta, 0.0f);
    EXPECT_EQ(glrec::calls(), redrawOnly);

    idleAt(25);  // time base 2.5: 0.0125 degrees
    // The spin advances by time base times 0.005: 2.5 * 0.005 = 0.0125. Comparing bits pins down
    // the rounding as well.
    EXPECT_EQ(glrec::bits(theta), 0x3c4ccccdu);
    idleAt(25);  // a zero interval keeps the pace
    EXPECT_EQ(theta, 0.0125f + 0.0125f);
    idleAt(20);  // so does a negative one
    // Summed left to right in float, just as theta accumulates, so that both sides round alike.
    EXPECT_EQ(theta, (0.0125f + 0.0125f) + 0.0125f);

    // The product is formed in double: 2.1 * 0.005 rounds to 0x3c2c0831 (0x3c2c0830 in float).
    theta = 0.0f;
    // 41 - 20 = 21 ticks, a time base of 2.1.
    idleAt(41);
    const float advance = theta;
    EXPECT_EQ(glrec::bits(advance), 0x3c2c0831u);

    // The angle grows without wrapping, and the sum is single precision.
    theta = 720.0f;
    // Reading 41 again is a zero interval, so the pace stays at 2.1 and the same advance is added.
    idleAt(41);
    EXPECT_EQ(theta, 720.0f + advance);
    // Floats near 3.0e7 are 2 apart, so an advance of about 0.01 disappears and the angle stands
    // still.
    theta = 3.0e7f;
    idleAt(41);
    EXPECT_EQ(theta, 3.0e7f);
    // One redraw request for each of the seven idle calls above, including those whose interval
    // was zero or negative.
    EXPECT_EQ(glrec::named("glutPostRedisplay").size(), 7u);
}

TEST_F(SuperquadricViewer, WithoutAPositiveIntervalTheSpinAndTheStepKeysStand)
{
    idleAt(0);
    idleAt(0);
    // The step is half the time base, here 0, and the starting values lie within the clamps. The
    // byte comparison shows that not even a last bit moves.
    for (char key : {'M', 'N', 'R', 'E', 'F', 'D'}) {
        keyboard(key, 0, 0);
        EXPECT_EQ(sq, initialRecord()) << key;
    }
    EXPECT_EQ(theta, 0.0f);
}

// The pointer to member lets one table and one loop serve three different fields of the record.
struct StepCase {
    unsigned char key;
    float SuperQuadric::*field;
    float before, after;
};

TEST_F(SuperquadricViewer, StepKeysMoveTheirFieldByHalfTheTimeBaseAndClamp)
{
    // init last read 0, so this is an interval of 25 ticks. The step and the values in the table
    // are exact in binary, which allows exact results.
    idleAt(25);  // time base 2.5: step 1.25
    // nsFactor and ewFactor are held to 0 ... 10: 9 + 1.25 = 10.25 becomes 10, 1 - 1.25 = -0.25
    // becomes 0, and a value that starts above the range is pulled back to it. innerRadius has no
    // bounds and may turn negative.
    const StepCase cases[] = {
        {'M', &SuperQuadric::nsFactor, 1.0f, 2.25f},
        {'M', &SuperQuadric::nsFactor, 8.75f, 10.0f},  // lands on the bound
        {'M', &SuperQuadric::nsFactor, 9.0f, 10.0f},
        {'M', &SuperQuadric::nsFactor, 10.0f, 10.0f},
        {'M', &SuperQuadric::nsFactor, 12.0f, 10.0f},
        {'N', &SuperQuadric::nsFactor, 2.0f, 0.75f},
        {'N', &SuperQuadric::nsFactor, 1.25f, 0.0f},
        {'N', &SuperQuadric::nsFactor, 1.0f, 0.0f},
        {'N', &SuperQuadric::nsFactor, 0.0f, 0.0f},
        {'R', &SuperQuadric::ewFactor, 1.0f, 2.25f},
        {'R', &SuperQuadric::ewFactor, 9.0f, 10.0f},
        {'R', &SuperQuadric::ewFactor, 10.0f, 10.0f},
        {'E', &SuperQuadric::ewFactor, 2.0f, 0.75f},
        {'E', &SuperQuadric::ewFactor, 1.0f, 0.0f},
        {'E', &SuperQuadric::ewFactor, 0.0f, 0.0f},
        {'F', &SuperQuadric::innerRadius, 2.0f, 3.25f},
        {'F', &SuperQuadric::innerRadius, -1.0f, 0.25f},
        {'F', &SuperQuadric::innerRadius, 100.0f, 101.25f},
        {'D', &SuperQuadric::innerRadius, 2.0f, 0.75f},
        {'D', &SuperQuadric::innerRadius, 0.5f, -0.75f},  // no lower bound
        {'D', &SuperQuadric::innerRadius, -3.0f, -4.25f},
    };
    for (const StepCase& c : cases) {
        SuperQuadric start = initialRecord();
        // Member access binds tighter than .*, so this reads as start.*(c.field).
        start.*c.field = c.before;
        SuperQuadric want = start;
        want.*c.field = c.after;
        sq = start;
        glrec::reset();
        keyboard(c.key, 3, 4);
        // Comparing whole records shows that the key moved its own field and left the others
        // alone.
        EXPECT_EQ(sq, want) << c.key << " from " << c.before;
        EXPECT_EQ(glrec::calls(), redrawOnly) << c.key;
    }
}

TEST_F(SuperquadricViewer, StepsUseTheLatestTimeBase)
{
    idleAt(3);  // 0.3: step 0.15
    keyboard('M', 0, 0);
    EXPECT_EQ(sq.nsFactor, 1.0f + 0.15f);
    // 43 - 3 = 40 ticks give a time base of 4 and a step of 2. ewFactor would go from 1 to -1 and
    // stops at 0, while innerRadius goes from 2 to 4.
    idleAt(43);  // 4: step 2
    keyboard('E', 0, 0);
    EXPECT_EQ(sq.ewFactor, 0.0f);
    keyboard('F', 0, 0);
    EXPECT_EQ(sq.innerRadius, 4.0f);
}

// The counts move by one per key press whatever the time base, which is still 0 here.
TEST_F(SuperquadricViewer, SegmentKeysStepBothCountsAndClampEach)
{
    struct Case {
        unsigned char key;
        int u, v, uAfter, vAfter;
    };
    // Each count is clamped by itself: from 64 x 10, 'A' leaves u at 64 and still takes v to 11.
    // Counts outside the range return to its edge, as 70 does to 64 and 1 to 3.
    const Case cases[] = {
        {'A', 8, 8, 9, 9},   {'A', 63, 63, 64, 64}, {'A', 64, 64, 64, 64}, {'A', 64, 10, 64, 11},
        {'A', 2, 2, 3, 3},   {'A', 70, 5, 64, 6},   {'Z', 8, 8, 7, 7},     {'Z', 4, 4, 3, 3},
        {'Z', 3, 3, 3, 3},   {'Z', 3, 10, 3, 9},    {'Z', 1, 64, 3, 63},
    };
    for (const Case& c : cases) {
        SuperQuadric want = initialRecord();
        sq = want;
        sq.uSegments = c.u;
        sq.vSegments = c.v;
        want.uSegments = c.uAfter;
        want.vSegments = c.vAfter;
        glrec::reset();
        keyboard(c.key, 0, 0);
        EXPECT_EQ(sq, want) << c.key << " from " << c.u << " x " << c.v;
        EXPECT_EQ(glrec::calls(), redrawOnly);
    }
    // Runs of keys from the start: the counts stay equal and within 3 ... 64.
    sq = initialRecord();
    // 56 presses lead from 8 to 64 and 61 lead from there down to 3; the surplus presses lean on
    // the clamp.
    for (int k = 0; k < 100; k++)
        keyboard('A', 0, 0);
    EXPECT_EQ(sq.uSegments, 64);
    EXPECT_EQ(sq.vSegments, 64);
    for (int k = 0; k < 100; k++)
        keyboard('Z', 0, 0);
    EXPECT_EQ(sq.uSegments, 3);
    EXPECT_EQ(sq.vSegments, 3);
}

TEST_F(SuperquadricViewer, ShapeKeysSwitchTheShapeAndTheURangeOnly)
{
    // With a time base above zero, a shape key that also stepped a factor would be noticed.
    idleAt(25);
    SuperQuadric edited = initialRecord();
    // Values away from the defaults reveal a shape key that resets the rest of the record.
    edited.nsFactor = 0.5f;
    edited.ewFactor = 3.0f;
    edited.innerRadius = -0.25f;
    edited.uSegments = 12;
    edited.vSegments = 5;
    sq = edited;

    keyboard('2', 0, 0);
    SuperQuadric toroid = edited;
    toroid.uInit = -3.1415927f;
    toroid.uFinal = 3.1415927f;
    EXPECT_EQ(which_shape, 1);
    EXPECT_EQ(sq, toroid);

    keyboard('1', 0, 0);
    EXPECT_EQ(which_shape, 0);
    // Back on the ellipsoid, the u limits must be the original floats bit for bit, since the
    // comparison is by bytes.
    EXPECT_EQ(sq, edited);

    // A value outside 0 and 1 shows that the keys assign the shape instead of toggling it.
    // Pressing '2' twice below makes the same point.
    which_shape = 5;
    keyboard('1', 0, 0);
    EXPECT_EQ(which_shape, 0);
    keyboard('2', 0, 0);
    keyboard('2', 0, 0);
    EXPECT_EQ(which_shape, 1);
    EXPECT_EQ(sq, toroid);
    // The idle call's redraw and one for each key.
    EXPECT_EQ(glrec::calls(), std::vector<Call>(6, C("glutPostRedisplay")));
}

TEST_F(SuperquadricViewer, KeysOutsideTheTableOnlyRequestARedraw)
{
    idleAt(25);
    glrec::reset();
    // Keys are case-sensitive, so the lower-case forms of the step and segment keys belong here.
    // 'q' is missing from the list because it ends the process.
    for (unsigned char key : {'Q', 'a', 'z', 'm', 'n', 'r', 'e', 'f', 'd', 'p', '0', '3', ' ', '\r',
                              '\0', '\x1b', '\x7f', '\xff'}) {
        sq = initialRecord();
        keyboard(key, 10, 20);
        // Printed as a number, since several of these keys have no visible character.
        EXPECT_EQ(sq, initialRecord()) << int(key);
        EXPECT_EQ(which_shape, 0) << int(key);
        EXPECT_EQ(glrec::calls(), redrawOnly) << int(key);
        glrec::reset();
    }
    // Only the idle call at the start moved the angle.
    EXPECT_EQ(theta, 0.0125f);
}

// Captures what a key press writes to std::cout. It goes through keyboard and not straight to
// printSQ, so a key that prints nothing yields an empty string.
std::string printedBy(unsigned char key)
{
    std::ostringstream out;
    std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
    keyboard(key, 0, 0);
    std::cout.rdbuf(saved);
    return out.str();
}

TEST_F(SuperquadricViewer, PPrintsTheRecordAndRequestsARedraw)
{
    EXPECT_EQ(printedBy('P'), "Scalers for x, y, z : 1 1 1\n"
                              "Innner radius for toroids : 2\n"
                              "NS/EW factors : 1 1\n"
                              "Init/Final u/v values : -1.5708 1.5708 -3.14159 3.14159\n"
                              "U segments : 8\n"
                              "V segments : 8\n");
    EXPECT_EQ(glrec::calls(), redrawOnly);
    EXPECT_EQ(sq, initialRecord());

    // The step is 1.25: 'D' takes the radius from 2 to 0.75, 'N' stops nsFactor at 0, and 'Z'
    // lowers both counts to 7. '2' widens the printed u range.
    idleAt(25);
    keyboard('2', 0, 0);
    keyboard('D', 0, 0);
    keyboard('N', 0, 0);
    keyboard('Z', 0, 0);
    EXPECT_EQ(printedBy('P'), "Scalers for x, y, z : 1 1 1\n"
                              "Innner radius for toroids : 0.75\n"
                              "NS/EW factors : 0 1\n"
                              "Init/Final u/v values : -3.14159 3.14159 -3.14159 3.14159\n"
                              "U segments : 7\n"
                              "V segments : 7\n");
    EXPECT_EQ(printedBy('p'), "");
}

TEST_F(SuperquadricViewer, LowerCaseQExitsWithStatusZero)
{
    // The statement runs in a child process, so the exit does not end the test run and the state
    // here stays as it was.
    EXPECT_EXIT(keyboard('q', 0, 0), ::testing::ExitedWithCode(0), "");
    // Run again with an edited record and the other shape, to show that the status does not depend
    // on them.
    sq.nsFactor = 0.25f;
    keyboard('2', 0, 0);
    EXPECT_EXIT(keyboard('q', 0, 0), ::testing::ExitedWithCode(0), "");
}

TEST_F(SuperquadricViewer, ReshapeSetsViewportAndPerspectiveWithAHeightGuard)
{
    struct Case {
        int w, h, viewportH;
        double aspect;
    };
    // The aspect ratio is divided in float and then widened, hence the long decimals. Height 0 is
    // raised to 1 before the division, so 300 x 0 gives a viewport 1 high and an aspect of 300.
    const Case cases[] = {
        {640, 480, 480, 1.3333333730697632},  // w / h in single precision
        {300, 0, 1, 300.0},
        {1, 1, 1, 1.0},
        {100, 700, 700, 0.1428571492433548},
    };
    for (const Case& c : cases) {
        glrec::reset();
        reshape(c.w, c.h);
        // The modelview matrix has to be the one selected at the end: display loads the identity
        // without choosing a matrix, and would otherwise wipe out the perspective.
        EXPECT_EQ(glrec::calls(),
                  (std::vector<Call>{
                      C("glViewport", {I(0), I(0), I(c.w), I(c.viewportH)}),
                      C("glMatrixMode", {I(GL_PROJECTION)}),
                      C("glLoadIdentity"),
                      C("gluPerspective", {D(45.0), D(c.aspect), D(0.10000000149011612), D(100.0)}),
                      C("glMatrixMode", {I(GL_MODELVIEW)}),
                      C("glLoadIdentity"),
                  }))
            << c.w << " x " << c.h;
    }
}

TEST_F(SuperquadricViewer, DisplayDrawsTheRecordSpunByTheta)
{
    struct Case {
        int shape;
        void (*tessellator)(const SuperQuadric*, int, int);
    };
    // Shape 0 selects the ellipsoid, and the other values tried here, negative or large, select
    // the toroid.
    const Case cases[] = {{0, sqSolidEllipsoid}, {1, sqSolidToroid}, {-1, sqSolidToroid},
                          {7, sqSolidToroid}};
    SuperQuadric drawn = initialRecord();
    drawn.uSegments = 5;
    drawn.vSegments = 3;
    drawn.nsFactor = 0.4f;
    for (const Case& c : cases) {
        sq = drawn;
        which_shape = c.shape;
        theta = 123.456f;
        glrec::reset();
        // The tessellator is run on its own first, and its recorded calls then serve as the middle
        // part of the expected frame.
        c.tessellator(&drawn, 0, 1);
        const std::vector<Call> shape = glrec::calls();
        glrec::reset();
        display();

        // OpenGL applies the transform given last to the vertices first, so the solid turns about
        // z, y and x around its own centre and is then moved 3 units away. Push and pop must
        // balance, or the matrix stack would grow with every frame.
        std::vector<Call> expected = {
            C("glClear", {I(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)}),
            C("glLoadIdentity"),
            C("glPushMatrix"),
            C("glTranslatef", {F(0.0f), F(0.0f), F(-3.0f)}),
            C("glRotatef", {F(123.456f), F(1.0f), F(0.0f), F(0.0f)}),
            C("glRotatef", {F(123.456f), F(0.0f), F(1.0f), F(0.0f)}),
            C("glRotatef", {F(123.456f), F(0.0f), F(0.0f), F(1.0f)}),
            C("glColor3f", {F(1.0f), F(0.0f), F(0.0f)}),
        };
        expected.insert(expected.end(), shape.begin(), shape.end());
        expected.push_back(C("glPopMatrix"));
        expected.push_back(C("glutSwapBuffers"));
        EXPECT_EQ(glrec::calls(), expected) << "which_shape " << c.shape;
        // Drawing must leave the record as it was, because the keys go on editing the same one.
        EXPECT_EQ(sq, drawn);
    }
}

TEST_F(SuperquadricViewer, TheFirstFrameIsOneTexturedBatchOf64Quads)
{
    display();
    const std::vector<glrec::Batch> batches = glrec::batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].mode, GLenum(GL_QUADS));
    ASSERT_EQ(batches[0].vertices.size(), 256u);
    for (const glrec::Vertex& v : batches[0].vertices)
        ASSERT_TRUE(v.hasNormal && v.hasTex);
    // The walk starts at the south pole, at texture coordinate (0, 0), and ends near (1, 1).
    const glrec::Vertex& start = batches[0].vertices.front();
    EXPECT_EQ(start.pos[2], -1.0f);
    EXPECT_EQ(start.tex[0], 0.0f);
    EXPECT_EQ(start.tex[1], 0.0f);
    // Index 254 is corner 2 of the last quad, the one at u + du and v + dv. The final vertex, 255,
    // is corner 3 and has already gone back to the lower u, so its s is near 7/8.
    const glrec::Vertex& corner = batches[0].vertices[255 - 1];
    EXPECT_NEAR(corner.tex[0], 1.0f, 1e-6);
    EXPECT_NEAR(corner.tex[1], 1.0f, 1e-6);
    // The frame is sent directly, without building or calling a display list.
    EXPECT_TRUE(glrec::named("glNewList").empty());
    EXPECT_TRUE(glrec::named("glCallList").empty());
}

} // namespace
