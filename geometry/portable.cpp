#include "portable.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace prim {

namespace {

float readBack(const char* text, float) { return std::strtof(text, nullptr); }
double readBack(const char* text, double) { return std::strtod(text, nullptr); }

// A positive number as digits * 10^exponent, the digits without trailing zeros.
struct Decimal {
    std::uint64_t digits;
    int exponent;
};

// The fewest significant digits that read back as `v` (finite, above 0), and of
// those the nearest to it.
template <class T>
Decimal shortestDecimal(T v)
{
    constexpr int most = std::is_same_v<T, float> ? 9 : 17;
    char text[64];
    for (int p = 1;; p++) {
        std::snprintf(text, sizeof text, "%.*e", p - 1, double(v));
        std::uint64_t m = 0;
        const char* c = text;
        for (; *c != 'e'; c++)
            if (*c >= '0' && *c <= '9')
                m = m * 10 + std::uint64_t(*c - '0');
        const int e = std::atoi(c + 1) - (p - 1);
        // The nearest of p digits, else the one on v's other side: below a power
        // of two the numbers that read back as it reach only half as far.
        for (const std::uint64_t candidate : {m, m + 1, m - 1}) {
            if (candidate == 0)
                continue;
            std::snprintf(text, sizeof text, "%llue%d", (unsigned long long)candidate, e);
            if (readBack(text, T()) == v || p == most) {
                Decimal d{candidate, e};
                while (d.digits % 10 == 0) {
                    d.digits /= 10;
                    d.exponent++;
                }
                return d;
            }
        }
    }
}

// The same for a float, in double arithmetic, which is exact for it where every
// power of ten it takes is a double (10^0 ... 10^22): a decimal reads back as
// `v` when it lies strictly between the midpoints to v's neighbours. False where
// the arithmetic cannot tell (a rounding at a tie or onto a midpoint, a power
// out of reach); then the slow way above, through the C library's printf and
// strtof, decides (tens of microseconds a number in the web build).
bool shortestDecimalFast(float v, Decimal& d)
{
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const float up = std::nextafter(v, std::numeric_limits<float>::infinity());
    if (std::isinf(up))
        return false;
    const double x = v, below = std::nextafter(v, 0.0f);
    const double lo = (x + below) / 2, hi = (x + double(up)) / 2;
    // Below a power of two the numbers that read back as v reach only half as far.
    const bool even = x - below == double(up) - x;
    const int e10 = int(std::floor(std::log10(x)));
    bool unsure = false;
    // Whether a decimal of p digits reads back as v: the nearest, or (where the
    // reach is uneven) one to either side of it; `unsure` where it cannot tell.
    const auto fits = [&](int p, Decimal& found) {
        // x * 10^k has p digits before the point (k = p - 1 - e10, set right
        // where the logarithm was a little off).
        int k = p - 1 - e10;
        double scaled = 0;
        for (int attempt = 0; attempt < 3; attempt++) {
            if (k > 22 || k < -22) {
                unsure = true;
                return false;
            }
            scaled = k >= 0 ? x * powers[k] : x / powers[-k];
            if (scaled >= powers[p])
                k--;
            else if (scaled < powers[p - 1])
                k++;
            else
                break;
        }
        const double floor = std::floor(scaled);
        if (!(scaled >= powers[p - 1] && scaled < powers[p]) || std::fabs(scaled - floor - 0.5) < 1e-6) {
            unsure = true;
            return false;
        }
        const std::uint64_t m = std::uint64_t(floor) + (scaled - floor > 0.5 ? 1 : 0);
        const std::uint64_t candidates[] = {m, m + 1, m - 1};
        for (int c = 0; c < (even ? 1 : 3); c++) {
            if (candidates[c] == 0)
                continue;
            const double y = k >= 0 ? double(candidates[c]) / powers[k] : double(candidates[c]) * powers[-k];
            if (y == lo || y == hi) {
                unsure = true;
                return false;
            }
            if (y > lo && y < hi) {
                found = {candidates[c], -k};
                return true;
            }
        }
        return false;
    };
    // Where the reach is even, a decimal that fits has every longer nearest one
    // fit too: the fewest digits by halving; else one count after the other.
    Decimal best{};
    int least = 0;
    if (even) {
        int low = 1, high = 9;
        while (low <= high) {
            const int p = (low + high) / 2;
            Decimal found{};
            if (fits(p, found)) {
                best = found;
                least = p;
                high = p - 1;
            } else {
                low = p + 1;
            }
            if (unsure)
                return false;
        }
    } else {
        for (int p = 1; p <= 9 && !least; p++) {
            if (fits(p, best))
                least = p;
            if (unsure)
                return false;
        }
    }
    if (!least)
        return false;
    d = best;
    while (d.digits % 10 == 0) {
        d.digits /= 10;
        d.exponent++;
    }
    return true;
}

Decimal shortestPositive(float v)
{
    Decimal d{};
    return shortestDecimalFast(v, d) ? d : shortestDecimal(v);
}

Decimal shortestPositive(double v) { return shortestDecimal(v); }

template <class T>
char* shortestText(char* first, char* last, T value, bool fixed)
{
    std::string s;
    if (std::signbit(value) && !std::isnan(value))
        s = "-";
    if (std::isnan(value)) {
        s = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        s += "inf";
    } else if (value == 0) {
        s += "0";
    } else {
        const Decimal d = shortestPositive(std::fabs(value));
        // By hand, as below: the C library's printf is slow in the web build.
        char text[24];
        char* end = text + sizeof text;
        char* begin = end;
        for (std::uint64_t m = d.digits; m > 0; m /= 10)
            *--begin = char('0' + m % 10);
        const std::string digits(begin, end);
        const int n = int(digits.size());
        const int x = d.exponent + n - 1;  // the first digit's power of ten
        std::string inFixed;
        if (x > n - 1) {
            // A whole number past its shortest digits is written in full, as the
            // C++ library does: the number itself, not the shortest digits and zeros.
            char whole[400];
            std::snprintf(whole, sizeof whole, "%.0f", double(std::fabs(value)));
            inFixed = whole;
        } else if (x == n - 1)
            inFixed = digits;
        else if (x >= 0)
            inFixed = digits.substr(0, std::size_t(x + 1)) + "." + digits.substr(std::size_t(x + 1));
        else
            inFixed = "0." + std::string(std::size_t(-x - 1), '0') + digits;
        if (fixed) {
            s += inFixed;
        } else {
            const int e = std::abs(x);
            char exponent[8] = {'e', x < 0 ? '-' : '+'};
            char* q = exponent + 2;
            if (e >= 100)
                *q++ = char('0' + e / 100);
            *q++ = char('0' + e / 10 % 10);
            *q++ = char('0' + e % 10);
            *q = '\0';
            const std::string inExponent = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + exponent;
            s += inExponent.size() < inFixed.size() ? inExponent : inFixed;
        }
    }
    if (s.size() > std::size_t(last - first))
        return nullptr;
    std::memcpy(first, s.data(), s.size());
    return first + s.size();
}

} // namespace

char* shortestTextFallback(char* first, char* last, float value, bool fixed)
{
    return shortestText(first, last, value, fixed);
}

char* shortestTextFallback(char* first, char* last, double value, bool fixed)
{
    return shortestText(first, last, value, fixed);
}

std::from_chars_result readDoubleFallback(const char* first, const char* last, double& value)
{
    std::from_chars_result r{first, std::errc::invalid_argument};
    const char* p = first;
    if (p != last && *p == '-')
        p++;
    // strtod would also take leading blanks, a '+' and hexadecimal.
    if (p == last || !(std::isdigit((unsigned char)*p) || *p == '.' || std::isalpha((unsigned char)*p)))
        return r;
    if (*p == '0' && p + 1 != last && (p[1] == 'x' || p[1] == 'X')) {
        value = p == first ? 0.0 : -0.0;
        return {p + 1, std::errc()};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return r;
    r.ptr = first + (end - text.c_str());
    // Too large for a double, or too small to tell from 0 (a subnormal result is one).
    if (errno == ERANGE && (std::isinf(v) || v == 0.0)) {
        r.ec = std::errc::result_out_of_range;
        return r;
    }
    value = v;
    r.ec = std::errc();
    return r;
}

} // namespace prim
