#include "grid_topology.h"

#include <cmath>

namespace prim {

namespace {

constexpr double angleTolerance = 1e-5;
constexpr double fullTurn = 6.283185307179586;

} // namespace

bool isFullTurn(double range) { return std::fabs(std::fabs(range) - fullTurn) <= angleTolerance; }

bool isPoleLatitude(double latitude) { return std::fabs(std::cos(latitude)) <= angleTolerance; }

} // namespace prim
