/*
 * Drives the superquadric viewer's callbacks with a seeded sequence of keys, clock readings,
 * reshapes and frames, and reports the first rule that breaks. A session swaps the driver's clock
 * source for a scripted counter, mutes std::cout and then runs one event at a time. A frame is
 * checked against the expected stream of quads, and after an event without such a mismatch the
 * viewer's global settings are checked too. The clock source and the output buffer are
 * process-wide, so they are put back before returning.
 */
#include "driver_fuzz.h"

#include "fuzz_values.h"
#include "stream_shape.h"

#include "superquadric_viewer.h"

#include "glrecorder.h"

#include <climits>
#include <cmath>
#include <iostream>
#include <sstream>

using namespace prim;

namespace fuzz {
namespace {

long long clockNow = 0;

std::clock_t scriptedClock() { return std::clock_t(clockNow); }

// The next reading: a usual frame's worth, none, a long stall, a step back, or a
// jump over the 32-bit wrap-around of the readings.
long long nextReading(Values& v, long long now)
{
    // The default arm covers two of the six values. The wrap-around arm fills the low 32 bits and
    // steps back at most 5000, so from 7 it lands between 4294962295 and 4294967295, and a
    // following usual step of up to 20000 often crosses the boundary.
    switch (v.uniformInt(0, 5)) {
    case 0: return now;
    case 1: return now - v.uniformInt(1, 100000);
    case 2: return now + v.uniformInt(1000000, INT_MAX);
    case 3: return (now | 0xffffffffLL) - v.uniformInt(0, 5000);
    default: return now + v.uniformInt(1, 20000);
    }
}

const char keys[] = "12AZMNREFDPamnrefdpQx ";

// The part of the stream from the first glBegin to the last glEnd.
std::vector<glrec::Call> batchPart(const std::vector<glrec::Call>& stream)
{
    std::size_t first = stream.size(), last = 0;
    for (std::size_t k = 0; k < stream.size(); k++) {
        if (stream[k].name == "glBegin" && first == stream.size())
            first = k;
        if (stream[k].name == "glEnd")
            last = k;
    }
    if (first == stream.size())
        return {};
    return std::vector<glrec::Call>(stream.begin() + long(first), stream.begin() + long(last) + 1);
}

std::string state()
{
    std::ostringstream s;
    s << "shape " << which_shape << ", segments " << sq.uSegments << " x " << sq.vSegments << ", factors "
      << sq.nsFactor << " " << sq.ewFactor << ", inner " << sq.innerRadius << ", theta " << theta;
    return s.str();
}

// What the key table keeps, whatever the keys and the clock did.
std::string broken()
{
    if (sq.uSegments != sq.vSegments || sq.uSegments < 3 || sq.uSegments > 64)
        return "segment counts left 3 ... 64 or parted";
    // Written as a negated conjunction so that NaN, which fails these comparisons, is reported as
    // well.
    if (!(sq.nsFactor >= 0.0f && sq.nsFactor <= 10.0f && sq.ewFactor >= 0.0f && sq.ewFactor <= 10.0f))
        return "an exponent left 0 ... 10";
    if (!std::isfinite(theta) || !std::isfinite(sq.innerRadius))
        return "the spin angle or the inner radius is no longer finite";
    return "";
}

} // namespace

std::string superquadricSession(std::uint64_t seed, int events)
{
    Values v(seed);
    // A null buffer discards the output; putting the old buffer back also clears the stream's
    // error state.
    std::streambuf* out = std::cout.rdbuf(nullptr);  // the reports of "P"
    clockNow = v.uniformInt(0, INT_MAX);
    readClock = scriptedClock;
    glrec::reset();
    init();
    std::string problem;
    for (int k = 0; k < events && problem.empty(); k++) {
        std::string event;
        switch (v.uniformInt(0, 9)) {
        case 0:
        case 1:
        case 2: {
            // sizeof counts the terminating null, so subtracting 2 gives the index of the last
            // real key: 23 - 2 = 21.
            const char key = keys[v.uniformInt(0, int(sizeof keys) - 2)];
            event = std::string("key ") + key;
            keyboard(static_cast<unsigned char>(key), v.anyInt(), v.anyInt());
            break;
        }
        case 3:
            event = "a key outside the table";
            keyboard(static_cast<unsigned char>(v.uniformInt(128, 255)), 0, 0);
            break;
        case 4:
        case 5:
        case 6:
            clockNow = nextReading(v, clockNow);
            event = "idle at clock " + std::to_string(clockNow);
            Animate();
            break;
        case 7: {
            const int w = v.chance(0.5) ? v.uniformInt(-2, 4000) : v.anyInt();
            const int h = v.chance(0.5) ? v.uniformInt(-2, 4000) : v.anyInt();
            event = "reshape " + std::to_string(w) + " x " + std::to_string(h);
            reshape(w, h);
            break;
        }
        default: {
            event = "frame";
            // Cleared here so that the frame is judged on its own calls and not on those of
            // earlier events.
            glrec::reset();
            display();
            StreamShape shape;
            shape.batches.push_back({GL_QUADS, 4LL * sq.uSegments * sq.vSegments, true, true});
            problem = mismatch(batchPart(glrec::calls()), shape);
            break;
        }
        }
        if (problem.empty())
            problem = broken();
        if (!problem.empty())
            problem = "after event " + std::to_string(k) + " (" + event + "), " + state() + ": " + problem;
    }
    readClock = std::clock;
    std::cout.rdbuf(out);
    glrec::reset();
    return problem;
}

} // namespace fuzz
