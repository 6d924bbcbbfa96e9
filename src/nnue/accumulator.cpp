/*
 * Keeps the first layer's sums in step with the board, either from the bias up or by applying the
 * men that differ from an earlier position. AccumulatorStack::reset comes first: it sets the
 * network and fills ply 0, on which later plies can build. From then on evaluate asks current for
 * the board's ply, current fills a stale entry through updateAccumulator, and that falls back on
 * refreshAccumulator when too much has changed. Both ways end in applyChanges and store the
 * bitboards beside the sums, since the next difference is taken against them.
 */
#include "nnue/accumulator.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nnue/features.h"
#include "nnue/inference.h"
#include "nnue/simd.h"

namespace kestrova::nnue {

// Partial sums may leave the int16 range and come back: 32000 + 1000 wraps to -32536, and taking
// 1000 off again gives 32000. The additions are done in int and cast back, so the wrap is no
// signed overflow.
void applyChangesPlain(std::int16_t* to, const std::int16_t* from, const std::int16_t* const* added, int addedCount,
                       const std::int16_t* const* removed, int removedCount) {
    // When to is from the values are already in place, and memcpy must not be given overlapping
    // ranges.
    if (to != from) std::memcpy(to, from, HIDDEN * sizeof *to);
    for (int a = 0; a < addedCount; ++a) {
        const std::int16_t* w = added[a];
        for (int j = 0; j < HIDDEN; ++j) to[j] = static_cast<std::int16_t>(to[j] + w[j]);
    }
    for (int r = 0; r < removedCount; ++r) {
        const std::int16_t* w = removed[r];
        for (int j = 0; j < HIDDEN; ++j) to[j] = static_cast<std::int16_t>(to[j] - w[j]);
    }
}

void applyChanges(std::int16_t* to, const std::int16_t* from, const std::int16_t* const* added, int addedCount,
                  const std::int16_t* const* removed, int removedCount) {
#ifdef KESTROVA_NNUE_AVX2
    if (avx2Available()) return applyChangesAvx2(to, from, added, addedCount, removed, removedCount);
#endif
    applyChangesPlain(to, from, added, addedCount, removed, removedCount);
}

void refreshAccumulator(const Network& net, const std::uint64_t (&bits)[2][6], Accumulator& to) {
    for (int perspective = 0; perspective < 2; ++perspective) {
        const std::int16_t* men[64];
        int count = 0;
        for (int colour = 0; colour < 2; ++colour) {
            for (int kind = 0; kind < 6; ++kind) {
                // m &= m - 1 clears the lowest set bit, the one countr_zero has just named, so the
                // loop runs once per man.
                for (std::uint64_t m = bits[colour][kind]; m != 0; m &= m - 1) {
                    men[count++] = net.weightsOf(featureIndex(perspective, colour, kind, std::countr_zero(m)));
                }
            }
        }
        applyChanges(to.values[perspective], net.inputBias, men, count, nullptr, 0);
    }
    std::memcpy(to.bits, bits, sizeof to.bits);
    to.computed = true;
}

void updateAccumulator(const Network& net, const Accumulator& from, const std::uint64_t (&bits)[2][6],
                       Accumulator& to) {
    // The men that left and came, as (colour, kind, square); a square holds
    // one man, so neither list can pass 64.
    int removed[64][3];
    int added[64][3];
    int removedCount = 0;
    int addedCount = 0;
    for (int colour = 0; colour < 2; ++colour) {
        for (int kind = 0; kind < 6; ++kind) {
            const std::uint64_t before = from.bits[colour][kind];
            const std::uint64_t now = bits[colour][kind];
            if (before == now) continue;
            // Men gone from a square here, men new to one in the loop below. A white pawn taking a
            // black one gives two removed (its old square and the black pawn) and one added; a
            // null move gives none.
            for (std::uint64_t m = before & ~now; m != 0; m &= m - 1) {
                int* r = removed[removedCount++];
                r[0] = colour, r[1] = kind, r[2] = std::countr_zero(m);
            }
            for (std::uint64_t m = now & ~before; m != 0; m &= m - 1) {
                int* a = added[addedCount++];
                a[0] = colour, a[1] = kind, a[2] = std::countr_zero(m);
            }
        }
    }
    // Has to stand before the arrays below: they hold MAX_CHANGED_MEN pointers each, and the limit
    // on the total bounds both lists.
    if (removedCount + addedCount > MAX_CHANGED_MEN) {
        refreshAccumulator(net, bits, to);
        return;
    }
    // The same man is a different input in each view, so the weights are looked up twice. A White
    // man of kind 0 on board square 52 is input 12 for White (52 ^ 56) and 436 for Black (384 +
    // 52).
    for (int p = 0; p < 2; ++p) {
        const std::int16_t* plus[MAX_CHANGED_MEN];
        const std::int16_t* minus[MAX_CHANGED_MEN];
        for (int a = 0; a < addedCount; ++a) plus[a] = net.weightsOf(featureIndex(p, added[a][0], added[a][1], added[a][2]));
        for (int r = 0; r < removedCount; ++r) {
            minus[r] = net.weightsOf(featureIndex(p, removed[r][0], removed[r][1], removed[r][2]));
        }
        applyChanges(to.values[p], from.values[p], plus, addedCount, minus, removedCount);
    }
    std::memcpy(to.bits, bits, sizeof to.bits);
    to.computed = true;
}

void AccumulatorStack::reset(const Network& net, const Board& root) {
    net_ = &net;
    for (Accumulator& entry : entries_) entry.computed = false;
    refreshAccumulator(net, root.pieceBits, entries_[0]);
}

const Accumulator& AccumulatorStack::current(const Board& board) {
    const int ply = board.searchPly;
    Accumulator& entry = entries_[ply];
    if (!entry.computed) {
        // Relies on ply 0 staying computed since reset, which ends the walk. The plies passed over
        // remain stale: with 2 computed and 3 and 4 stale, ply 5 is worked out straight from ply
        // 2.
        int below = ply - 1;
        while (!entries_[below].computed) --below;
        updateAccumulator(*net_, entries_[below], board.pieceBits, entry);
    }
#ifdef KESTROVA_CHECK_EVAL
    // In checking builds each use is compared with sums made from scratch, which catches a move
    // that did not mark its ply stale.
    Accumulator scratch;
    refreshAccumulator(*net_, board.pieceBits, scratch);
    if (std::memcmp(scratch.values, entry.values, sizeof scratch.values) != 0 ||
        std::memcmp(scratch.bits, entry.bits, sizeof scratch.bits) != 0) {
        std::fprintf(stderr, "accumulator at ply %d differs from the one from scratch\n", ply);
        std::abort();
    }
#endif
    return entry;
}

int AccumulatorStack::evaluate(const Board& board) {
    return nnue::evaluate(*net_, current(board), board.sideToMove);
}

}  // namespace kestrova::nnue
