#pragma once
// The numbers the superquadric program's texture is painted with: glibc's
// rand(), which is random() started as if seeded with 1 (its additive generator
// over 31 words, three apart). Drawn through glibc's random_r where the C
// library is glibc; this generator of the same numbers elsewhere (the web
// build's musl, whose random() is another), checked against glibc's in the tests.

#include <cstdint>

namespace prim {

class StartupRandom {
public:
    explicit StartupRandom(std::int32_t seed = 1)
    {
        std::int32_t word = seed == 0 ? 1 : seed;
        state_[0] = std::uint32_t(word);
        // 16807 * word mod 2^31 - 1, without overflow (Schrage's way).
        for (int i = 1; i < degree; i++) {
            const std::int32_t hi = word / 127773, lo = word % 127773;
            word = 16807 * lo - 2836 * hi;
            if (word < 0)
                word += 2147483647;
            state_[i] = std::uint32_t(word);
        }
        front_ = separation;
        rear_ = 0;
        for (int i = 0; i < 10 * degree; i++)
            next();
    }

    // The next number, 0 ... 2^31 - 1.
    std::int32_t next()
    {
        state_[front_] += state_[rear_];
        const std::int32_t result = std::int32_t(state_[front_] >> 1);
        front_ = (front_ + 1) % degree;
        rear_ = (rear_ + 1) % degree;
        return result;
    }

private:
    static constexpr int degree = 31, separation = 3;
    std::uint32_t state_[degree] = {};
    int front_ = 0, rear_ = 0;
};

} // namespace prim
