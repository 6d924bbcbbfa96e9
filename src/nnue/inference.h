#pragma once

// The output layer: the squared clipped sums of both points of view times
// the output weights, the side to move's first.

#include <cstdint>

#include "nnue/accumulator.h"
#include "nnue/network.h"

namespace kestrova::nnue {

// sum_j a(us[j])^2 * V[j] + sum_j a(them[j])^2 * V[256 + j], a(x) = clamp(x, 0, QA).
// The plain loops are the reference; the fast path must equal them bit for bit.
std::int32_t outputSumPlain(const Network& net, const std::int16_t* us, const std::int16_t* them);
// The same in 64 bits, which cannot overflow whatever the weights.
std::int64_t outputSumWide(const Network& net, const std::int16_t* us, const std::int16_t* them);
// The fastest path this processor has.
std::int32_t outputSum(const Network& net, const std::int16_t* us, const std::int16_t* them);

// Centipawns from the sum: (sum / QA + c) * 400 / (QA * QB), truncating.
int scoreOfSum(const Network& net, std::int32_t sum);

// The score of an accumulator for the side to move.
int evaluate(const Network& net, const Accumulator& acc, int sideToMove);

// A position's score from scratch, for "eval" and the tests.
int evaluatePosition(const Network& net, const Board& board);

}  // namespace kestrova::nnue
