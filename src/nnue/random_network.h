#pragma once

// An untrained network, the same for the same seed: for tests and for the
// placeholder the build embeds until a trained network exists. A quarter of
// its neurons count each side's material (pawn 1, knight and bishop 3, rook
// 5, queen 9, each man's weight a little off at random per square), the rest
// have pseudo-random weights; so the strong search still plays for material,
// and otherwise no better than chance. It keeps both overflow bounds.

#include <cstdint>
#include <memory>

#include "nnue/network.h"

namespace kestrova::nnue {

// The neurons that count material.
constexpr int MATERIAL_NEURONS = HIDDEN / 4;

std::unique_ptr<Network> randomNetwork(std::uint64_t seed);

}  // namespace kestrova::nnue
