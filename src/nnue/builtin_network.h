#pragma once

// The bytes of the network built into the engine, which the build embeds
// from the file nets/default names (a generated source).

#include <cstddef>

namespace kestrova::nnue {

extern const unsigned char builtInNetworkBytes[];
extern const std::size_t builtInNetworkSize;
// Its file name in nets/, "kestrova-<12 hex digits>.nnue".
extern const char builtInNetworkName[];

}  // namespace kestrova::nnue
