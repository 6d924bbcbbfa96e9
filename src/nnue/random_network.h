#pragma once

// A network of pseudo-random weights, the same for the same seed: for tests
// and for the placeholder the build embeds until a trained network exists.
// It keeps both overflow bounds and plays no better than chance.

#include <cstdint>
#include <memory>

#include "nnue/network.h"

namespace kestrova::nnue {

std::unique_ptr<Network> randomNetwork(std::uint64_t seed);

}  // namespace kestrova::nnue
