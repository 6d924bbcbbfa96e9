#pragma once

// The AVX2 paths, compiled for x86-64 by GCC and clang as functions of
// their own target and chosen at run time; other compilers and processors
// take the plain loops.

#include <cstdint>

#include "nnue/network.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define KESTROVA_NNUE_AVX2 1
#endif

namespace kestrova::nnue {

// Whether this processor runs the AVX2 paths (false where none is compiled).
bool avx2Available();

#ifdef KESTROVA_NNUE_AVX2
// outputSumPlain with 16 neurons per step: a(x) * V in int16 (at most
// 255 * 128), then a multiply-add with a(x) into int32. Needs narrowProducts.
std::int32_t outputSumAvx2(const Network& net, const std::int16_t* us, const std::int16_t* them);
// applyChangesPlain (accumulator.h) with a half of the sums held in
// registers while every change is applied to it.
void applyChangesAvx2(std::int16_t* to, const std::int16_t* from, const std::int16_t* const* added, int addedCount,
                      const std::int16_t* const* removed, int removedCount);
#endif

}  // namespace kestrova::nnue
