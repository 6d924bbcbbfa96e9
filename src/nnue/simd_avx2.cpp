/*
 * Computes the output sum and the accumulator updates 16 int16 lanes at a time. Callers must see
 * avx2Available return true before entering either AVX2 function, as nothing here checks again.
 * The loads and stores are the aligned kind, so every array needs 32-byte alignment.
 */
#include "nnue/simd.h"

#ifdef KESTROVA_NNUE_AVX2
#include <immintrin.h>
#endif

namespace kestrova::nnue {

#ifdef KESTROVA_NNUE_AVX2

bool avx2Available() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

namespace {

__attribute__((target("avx2"))) __m256i addHalf(__m256i total, const std::int16_t* acc, const std::int16_t* weights) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi16(QA);
    for (int j = 0; j < HIDDEN; j += 16) {
        const __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i*>(acc + j));
        const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(weights + j));
        const __m256i a = _mm256_min_epi16(_mm256_max_epi16(x, zero), top);
        // a * V fits in 16 bits; the multiply-add by a sums pairs in 32.
        total = _mm256_add_epi32(total, _mm256_madd_epi16(_mm256_mullo_epi16(a, v), a));
    }
    return total;
}

}  // namespace

__attribute__((target("avx2"))) std::int32_t outputSumAvx2(const Network& net, const std::int16_t* us,
                                                           const std::int16_t* them) {
    __m256i total = _mm256_setzero_si256();
    total = addHalf(total, us, net.outputWeights);
    total = addHalf(total, them, net.outputWeights + HIDDEN);
    // Folds eight lanes into one by adding halves: 1..8 becomes 6, 8, 10, 12, then 16, 20, then
    // 36.
    const __m128i four = _mm_add_epi32(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
    const __m128i two = _mm_add_epi32(four, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i one = _mm_add_epi32(two, _mm_shuffle_epi32(two, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(one);
}

__attribute__((target("avx2"))) void applyChangesAvx2(std::int16_t* to, const std::int16_t* from,
                                                      const std::int16_t* const* added, int addedCount,
                                                      const std::int16_t* const* removed, int removedCount) {
    // 128 sums (eight registers) at a time: two passes over the 256.
    constexpr int LANES = 16;
    constexpr int REGISTERS = 8;
    // Each block is fully loaded before it is stored, so to may equal from. With no changes the
    // block is simply copied.
    for (int base = 0; base < HIDDEN; base += LANES * REGISTERS) {
        __m256i sums[REGISTERS];
        for (int r = 0; r < REGISTERS; ++r) {
            sums[r] = _mm256_load_si256(reinterpret_cast<const __m256i*>(from + base + r * LANES));
        }
        for (int a = 0; a < addedCount; ++a) {
            const std::int16_t* w = added[a] + base;
            for (int r = 0; r < REGISTERS; ++r) {
                // Additions wrap, so a partial sum may leave int16 as long as the final one fits:
                // 32760 + 20 wraps to -32756, and taking away 30 gives 32750.
                sums[r] = _mm256_add_epi16(sums[r], _mm256_load_si256(reinterpret_cast<const __m256i*>(w + r * LANES)));
            }
        }
        for (int k = 0; k < removedCount; ++k) {
            const std::int16_t* w = removed[k] + base;
            for (int r = 0; r < REGISTERS; ++r) {
                sums[r] = _mm256_sub_epi16(sums[r], _mm256_load_si256(reinterpret_cast<const __m256i*>(w + r * LANES)));
            }
        }
        for (int r = 0; r < REGISTERS; ++r) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(to + base + r * LANES), sums[r]);
        }
    }
}

#else

// Keeps callers on the plain loops, since the AVX2 functions are not even declared in this build.
bool avx2Available() { return false; }

#endif

}  // namespace kestrova::nnue
