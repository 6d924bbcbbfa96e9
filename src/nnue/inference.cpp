/*
 * Turns an accumulator into centipawns: evaluate puts the side to move's half first, outputSum
 * weighs the squared clipped values, and scoreOfSum takes the fixed-point scales out again. The
 * 32-bit sums lean on the output weight bound that withinBounds checks when a network is read.
 */
#include "nnue/inference.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "nnue/simd.h"

namespace kestrova::nnue {

std::int32_t outputSumPlain(const Network& net, const std::int16_t* us, const std::int16_t* them) {
    const std::int16_t* v = net.outputWeights;
    std::int32_t sum = 0;
    for (int j = 0; j < HIDDEN; ++j) {
        const std::int32_t a = std::clamp<std::int32_t>(us[j], 0, QA);
        // a is at most 255, so a * a is at most 65025, and its product with an int16 weight still
        // fits in 32 bits.
        sum += a * a * v[j];
    }
    for (int j = 0; j < HIDDEN; ++j) {
        const std::int32_t a = std::clamp<std::int32_t>(them[j], 0, QA);
        sum += a * a * v[HIDDEN + j];
    }
    return sum;
}

std::int64_t outputSumWide(const Network& net, const std::int16_t* us, const std::int16_t* them) {
    std::int64_t sum = 0;
    for (int j = 0; j < 2 * HIDDEN; ++j) {
        const std::int64_t a = std::clamp<std::int64_t>(j < HIDDEN ? us[j] : them[j - HIDDEN], 0, QA);
        sum += a * a * net.outputWeights[j];
    }
    return sum;
}

std::int32_t outputSum(const Network& net, const std::int16_t* us, const std::int16_t* them) {
#ifdef KESTROVA_NNUE_AVX2
    // Networks with larger output weights take the plain loop even where AVX2 is present.
    if (net.narrowProducts && avx2Available()) return outputSumAvx2(net, us, them);
#endif
    return outputSumPlain(net, us, them);
}

int scoreOfSum(const Network& net, std::int32_t sum) {
    // The bias can be any int32: the product is taken in 64 bits.
    const std::int64_t scaled = (std::int64_t{sum / QA} + net.outputBias) * OUTPUT_SCALE;
    // With a bias of 0, a sum of 2080800 gives 2080800 / 255 = 8160, times 400 is 3264000, and
    // over 16320 that is 200 centipawns.
    return static_cast<int>(scaled / (QA * QB));
}

int evaluate(const Network& net, const Accumulator& acc, int sideToMove) {
    const std::int16_t* us = acc.values[sideToMove];
    const std::int16_t* them = acc.values[sideToMove ^ 1];
    const std::int32_t sum = outputSum(net, us, them);
#ifdef KESTROVA_CHECK_EVAL
    const std::int64_t wide = outputSumWide(net, us, them);
    if (sum != wide) {
        std::fprintf(stderr, "network output: %d, in 64 bits: %lld\n", sum, static_cast<long long>(wide));
        std::abort();
    }
#endif
    return scoreOfSum(net, sum);
}

int evaluatePosition(const Network& net, const Board& board) {
    Accumulator acc;
    refreshAccumulator(net, board.pieceBits, acc);
    return evaluate(net, acc, board.sideToMove);
}

}  // namespace kestrova::nnue
