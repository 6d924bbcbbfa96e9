#include "nnue/random_network.h"

#include <algorithm>
#include <cstdlib>

namespace kestrova::nnue {

namespace {

// splitmix64: a fixed sequence for every seed, on every platform.
struct Sequence {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [-range, range].
    std::int16_t within(int range) {
        return static_cast<std::int16_t>(static_cast<int>(next() % static_cast<std::uint64_t>(2 * range + 1)) - range);
    }
};

}  // namespace

// First-layer weights of up to 40 (so 32 men reach 1280 and the accumulators
// cross the whole clipped range) and small output weights, the other side's
// the negatives of the side to move's: a position and its mirror image with
// the colours swapped score the same for the side to move, so the start
// position scores the output bias alone (a few centipawns).
std::unique_ptr<Network> randomNetwork(std::uint64_t seed) {
    auto net = std::make_unique<Network>();
    Sequence random{seed};
    for (std::int16_t& w : net->inputWeights) w = random.within(40);
    for (std::int16_t& b : net->inputBias) b = static_cast<std::int16_t>(random.within(60) + 60);
    for (int j = 0; j < HIDDEN; ++j) {
        net->outputWeights[j] = random.within(6);
        net->outputWeights[HIDDEN + j] = static_cast<std::int16_t>(-net->outputWeights[j]);
    }
    net->outputBias = random.within(QA * QB / 16);
    net->narrowProducts = true;
    return net;
}

}  // namespace kestrova::nnue
