#pragma once

// The network of the strong search: its shape, its integer arithmetic and
// its weights, as doc/network.md fixes them.

#include <cstdint>

namespace kestrova::nnue {

constexpr int INPUTS = 768;
constexpr int HIDDEN = 256;
// Fixed-point scales: the first layer's weights and the accumulators are
// real values times QA, the output weights times QB.
constexpr int QA = 255;
constexpr int QB = 64;
// Centipawns per unit of the output.
constexpr int OUTPUT_SCALE = 400;
// A position holds at most this many men, which the accumulator bound counts.
constexpr int MAX_MEN = 32;

// The weights, read-only once loaded and shared by every search thread.
struct Network {
    // [input][neuron], input-major as in the file.
    alignas(64) std::int16_t inputWeights[INPUTS * HIDDEN];
    alignas(64) std::int16_t inputBias[HIDDEN];
    // The side to move's 256 first, then the other side's.
    alignas(64) std::int16_t outputWeights[2 * HIDDEN];
    std::int32_t outputBias;
    // Every |V| times QA fits in an int16, so the fast output may multiply
    // in 16 bits; a file may break this and keep the bounds, and is then
    // evaluated by the plain loops only.
    bool narrowProducts;

    const std::int16_t* weightsOf(int input) const { return inputWeights + input * HIDDEN; }
};

}  // namespace kestrova::nnue
