#include "superquadric_viewer.h"
#include "viewer_hooks.h"

using namespace prim;

namespace {

// A clock that never advances keeps the spin angle, and so every frame, fixed.
std::clock_t stoppedClock() { return 0; }

} // namespace

BenchWindow benchWindow() { return {"Toroids Ellispsoids", 640, 480}; }

void benchPrepare() { readClock = stoppedClock; }
