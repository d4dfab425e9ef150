#pragma once
// Random and extreme arguments for the tessellators, from one seeded generator,
// so a run is repeated exactly by giving its seed again.

#include <cstdint>
#include <random>
#include <string>

namespace fuzz {

class Values {
public:
    explicit Values(std::uint64_t seed) : gen_(seed) {}

    // With these inputs every output must be a finite number.
    void setModerate(bool moderate) { moderate_ = moderate; }
    bool moderate() const { return moderate_; }

    bool chance(double p);
    int uniformInt(int lo, int hi);
    double uniform(double lo, double hi);

    // A radius, scale or coordinate: zero, signed zero, tiny, denormal, huge,
    // non-finite, or an ordinary value. Moderate: finite, at most 1e3 in size.
    double real();
    // The same, kept at least 1e-3 in size when moderate (a divisor).
    double divisor();
    // An angle: ordinary turns, huge, tiny, non-finite; moderate: |a| <= 1e3.
    double angle();
    // A shape exponent: 0, 1, 2, the viewer's bounds, negative, huge, non-finite;
    // moderate: 0 ... 2, where the normal exponent 2 - e stays non-negative.
    float exponent();
    // A segment or step count from below zero (the most negative int too) to `most`.
    int count(int most);
    // Any int, for flags, methods and list names.
    int anyInt();

private:
    std::mt19937_64 gen_;
    bool moderate_ = false;
};

// A whole-number option of a fuzz program's command line ("--seed 7"), or `fallback`.
long long argument(int argc, char** argv, const char* name, long long fallback);

// The case under way; when a sanitizer ends the run, it is named on standard
// error after `program`'s name ("primitive_fuzz: stopped in case 12 ...").
extern std::string currentCase;
void nameCaseWhenStopped(const char* program);

} // namespace fuzz
