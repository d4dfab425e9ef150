/*
 * Draws reals, angles, exponents and counts from the one generator a Values object holds, so the
 * order of calls decides what a seed yields. The moderate flag chooses between bounded values and
 * a mix of the extreme tables with wide random spreads. Beside that, it reads whole-number options
 * and lets the sanitizer's death callback print the global case description, which the program has
 * to set before it runs a case.
 */
#include "fuzz_values.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fuzz {
namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

const double extremeReals[] = {0.0,    -0.0,    1.0,     -1.0,    0.5,     1e-7,  -1e-7,
                               1e-30,  1e-38,   1e-45,   -1e-45,  1e6,     1e15,  1e30,
                               -1e30,  FLT_MAX, -FLT_MAX, 1e300,  DBL_MIN, inf,   -inf,
                               nan};
const double extremeAngles[] = {0.0,   -0.0,     1.570796325, -1.570796325, 3.1415927,
                                6.2831853, -6.2831853, 1e-30,  1e10,         -1e10,
                                1e30,  FLT_MAX,  inf,         -inf,         nan};
const float extremeExponents[] = {0.0f,  -0.0f, 1.0f,  2.0f,   0.2f,    4.0f,  10.0f,
                                  -1.0f, -0.5f, 1e-30f, 1e30f, 100.0f, INFINITY, NAN};
const int extremeCounts[] = {INT_MIN, INT_MIN + 1, -100000, -1000, -5, -1, 0, 1, 2, 3, 4, 5};

template <class T, std::size_t N>
T pick(std::mt19937_64& gen, const T (&table)[N])
{
    return table[std::uniform_int_distribution<std::size_t>(0, N - 1)(gen)];
}

} // namespace

bool Values::chance(double p) { return std::bernoulli_distribution(p)(gen_); }

int Values::uniformInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }

double Values::uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }

// Outside moderate mode the magnitude runs from 1e-46, below float's smallest denormal, to 1e40,
// above FLT_MAX, so a caller that stores a float has to handle the overflow.
double Values::real()
{
    if (moderate_)
        return chance(0.1) ? 0.0 : uniform(-1e3, 1e3) * std::pow(10.0, -uniformInt(0, 6));
    if (chance(0.4))
        return pick(gen_, extremeReals);
    // Sizes spread over the whole range of float and beyond.
    const double magnitude = std::pow(10.0, uniform(-46.0, 40.0));
    return chance(0.5) ? -magnitude : magnitude;
}

// Zero can still come out when not moderate, because that branch is plain real().
double Values::divisor()
{
    if (!moderate_)
        return real();
    const double magnitude = std::pow(10.0, uniform(-3.0, 3.0));
    return chance(0.5) ? -magnitude : magnitude;
}

double Values::angle()
{
    if (moderate_)
        return uniform(-1e3, 1e3) * std::pow(10.0, -uniformInt(0, 3));
    if (chance(0.4))
        return pick(gen_, extremeAngles);
    return uniform(-20.0, 20.0);
}

float Values::exponent()
{
    if (moderate_)
        return chance(0.2) ? float(uniformInt(0, 2)) : float(uniform(0.0, 2.0));
    if (chance(0.5))
        return pick(gen_, extremeExponents);
    return float(uniform(-3.0, 12.0));
}

int Values::count(int most)
{
    if (chance(0.3)) {
        const int c = pick(gen_, extremeCounts);
        // The table reaches 5, so a smaller limit is enforced here: count(2) turns a picked 5 into
        // 2.
        return c <= most ? c : most;
    }
    // Needs most to be at least -10, or the bounds would be reversed.
    return uniformInt(-10, most);
}

int Values::anyInt()
{
    if (chance(0.5))
        return uniformInt(-2, 2);
    return std::uniform_int_distribution<int>(INT_MIN, INT_MAX)(gen_);
}

long long argument(int argc, char** argv, const char* name, long long fallback)
{
    // Stopping at k + 1 < argc keeps argv[k + 1] a real argument: a name given last, without a
    // value, yields the fallback.
    for (int k = 1; k + 1 < argc; k++)
        if (std::strcmp(argv[k], name) == 0)
            return std::atoll(argv[k + 1]);
    return fallback;
}

std::string currentCase;

namespace {
const char* stoppedProgram = "";
#if defined(__SANITIZE_ADDRESS__)
void nameCurrentCase() { std::fprintf(stderr, "%s: stopped in %s\n", stoppedProgram, currentCase.c_str()); }
#endif
} // namespace

void nameCaseWhenStopped(const char* program)
{
    // Keeps the pointer, not a copy, so the name must live until the program ends, as a string
    // literal does.
    stoppedProgram = program;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(nameCurrentCase);
#endif
}

} // namespace fuzz
