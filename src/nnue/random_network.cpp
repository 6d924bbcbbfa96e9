#include "nnue/random_network.h"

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
    int within(int range) { return static_cast<int>(next() % static_cast<std::uint64_t>(2 * range + 1)) - range; }
};

std::int16_t int16(int value) { return static_cast<std::int16_t>(value); }

// Twice the usual pawn units, by kind; the king counts nothing.
constexpr int MATERIAL[6] = {2, 6, 6, 10, 18, 0};

}  // namespace

// A material neuron of the side to move sums its own men from a bias of
// 40 up (a full army reaches about 120 of the 255 the activation clips at);
// its output weight is +40 for the side to move and -40 for the other, so
// that a queen is worth several hundred centipawns. The random neurons'
// first-layer weights go up to 40, so that 32 men cross the whole clipped
// range, and their output weights to 3. Every output weight of the other
// side is the negative of the side to move's: a position and its mirror
// image with the colours swapped score the same for the side to move, and
// the start position scores the output bias alone (a few centipawns).
std::unique_ptr<Network> randomNetwork(std::uint64_t seed) {
    auto net = std::make_unique<Network>();
    Sequence random{seed};
    for (int input = 0; input < INPUTS; ++input) {
        const bool own = input < 384;
        const int kind = input % 384 / 64;
        std::int16_t* w = net->inputWeights + input * HIDDEN;
        for (int j = 0; j < HIDDEN; ++j) {
            w[j] = int16(j < MATERIAL_NEURONS ? (own ? MATERIAL[kind] + random.within(1) : 0) : random.within(40));
        }
    }
    for (int j = 0; j < HIDDEN; ++j) {
        net->inputBias[j] = int16(j < MATERIAL_NEURONS ? 40 + j % 16 : random.within(60) + 60);
        const int v = j < MATERIAL_NEURONS ? 40 : random.within(3);
        net->outputWeights[j] = int16(v);
        net->outputWeights[HIDDEN + j] = int16(-v);
    }
    net->outputBias = random.within(QA * QB / 16);
    net->narrowProducts = true;
    return net;
}

}  // namespace kestrova::nnue
