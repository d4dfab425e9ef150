#pragma once
// A random session of the superquadric driver against the GL recorder: keys,
// idle calls on a scripted processor clock (jumps, stalls, running backwards,
// 32-bit wrap-around), reshapes of any size and frames.

#include <cstdint>
#include <string>

namespace fuzz {

// The session of `events` events from `seed`; the first broken invariant, or "".
std::string superquadricSession(std::uint64_t seed, int events);

} // namespace fuzz
