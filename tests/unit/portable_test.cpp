// The fallbacks of portable.h and startup_random.h, which the web build uses in
// place of the C++ and C libraries', against those libraries here.
#include "portable.h"
#include "startup_random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

using namespace prim;

namespace {

template <class T>
std::string library(T v, bool fixed)
{
    char text[400];
    const auto r = fixed ? std::to_chars(text, text + sizeof text, v, std::chars_format::fixed)
                         : std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

template <class T>
std::string fallback(T v, bool fixed)
{
    char text[400];
    char* end = shortestTextFallback(text, text + sizeof text, v, fixed);
    return end ? std::string(text, end) : "(did not fit)";
}

} // namespace

// Shortest text: numbers at the edges (powers of two, whose neighbour below is
// nearer, subnormals, the largest, zeros of both signs, ties between the fixed
// and the exponent form), then seeded random bit patterns over every exponent
// and numbers of a mesh's size.
TEST(Portable, ShortestTextIsTheLibrarys)
{
    std::vector<float> floats = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.6f, 1e-5f, 1e-4f, 1e15f, 1e16f, 1e17f, 123456.0f,
                                 1234567.0f, 12345678.0f, 3.4028235e38f, FLT_MIN, FLT_TRUE_MIN, 6.2831855f,
                                 0.099802673f, 1.8962507f, 16777216.0f, 8388608.5f};
    for (int e = -149; e < 128; e++)
        for (float m : {1.0f, 1.5f, 1.9999999f})
            floats.push_back(std::ldexp(m, e));
    std::mt19937 random(29);
    for (int k = 0; k < 60000; k++) {
        const float f = std::bit_cast<float>(std::uint32_t(random()));
        if (std::isfinite(f))
            floats.push_back(f);
        floats.push_back(std::uniform_real_distribution<float>(-3.0f, 3.0f)(random));
    }
    int wrong = 0;
    for (float f : floats)
        for (bool fixed : {false, true}) {
            if (fixed && std::fabs(f) > 1e30f)
                continue;
            const std::string want = library(f, fixed), got = fallback(f, fixed);
            if (got != want && ++wrong <= 10)
                ADD_FAILURE() << std::hexfloat << f << (fixed ? " fixed" : "") << ": " << got << ", the library's "
                              << want;
        }
    EXPECT_EQ(wrong, 0);
    for (double d : {0.0, 0.6, 6.283185307179586, 1e-7, 100.0, 12.5663706, 1e22, 5e-324, 0.1 + 0.2}) {
        EXPECT_EQ(fallback(d, true), library(d, true));
        EXPECT_EQ(fallback(d, false), library(d, false));
    }
    char small[3];
    EXPECT_EQ(shortestTextFallback(small, small + sizeof small, 0.125f), nullptr) << "a text that does not fit";
}

// Reading a double: what the fields' parser meets (signs, exponents, hexadecimal,
// blanks, words, out of range both ways, text after the number).
TEST(Portable, ReadDoubleIsTheLibrarys)
{
    for (const std::string text : {"0", "-0", "1.5", "-2.25e3", ".5", "5.", "1e", "1e+", "inf", "-infinity", "nan",
                                   "0x10", "-0x1p3", " 1", "+1", "", "-", "abc", "1e400", "-1e400", "1e-400",
                                   "4.9e-324", "2.5e-320", "12abc", "1.5.5", "1,5", "0.1e-2x"}) {
        double want = -7, got = -7;
        const auto a = std::from_chars(text.data(), text.data() + text.size(), want);
        const auto b = readDoubleFallback(text.data(), text.data() + text.size(), got);
        EXPECT_EQ(b.ec, a.ec) << "'" << text << "'";
        EXPECT_EQ(b.ptr - text.data(), a.ptr - text.data()) << "'" << text << "'";
        if (a.ec == std::errc()) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << "'" << text << "'";
        }
    }
}

// The startup texture's numbers: glibc's random() from its start.
TEST(Portable, StartupRandomIsGlibcs)
{
    random_data state{};
    char table[128];
    initstate_r(1, table, sizeof table, &state);
    StartupRandom own;
    for (int k = 0; k < 100000; k++) {
        std::int32_t r = 0;
        random_r(&state, &r);
        ASSERT_EQ(own.next(), r) << "number " << k;
    }
}
