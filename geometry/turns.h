#pragma once
// A full turn, in the two spellings the geometry uses. Neither is 2 pi exactly,
// and each result depends on its constant to the last bit, so the two stay apart.
// (The superquadric code's half and quarter turns are the single-precision pi
// and pi/2, sqPi and sqHalfPi in superquadric.h.)

namespace prim {

// 6.2831853 as a double, 7.18e-9 short of 2 pi: the conic's angular step, the
// sphere's latitudes and longitudes and the luneview scene's full-turn bands,
// which work with double-precision angles. Being short, a loop that ends on it
// stops just before a full turn instead of just past one.
inline constexpr double twoPI = 6.2831853;

// 2 pi rounded to single precision, 6.2831855f, 1.7e-7 past 2 pi: the torus and
// the Mobius band, which work in single precision throughout.
inline constexpr float twoPIf = 6.2831855f;

} // namespace prim
