#include "nnue/accumulator.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nnue/features.h"
#include "nnue/inference.h"

namespace kestrova::nnue {

namespace {

// Wrapping int16 arithmetic: the bounds keep every finished sum in range,
// whatever order the men are added and taken away in.
void addWeights(std::int16_t* to, const std::int16_t* w) {
    for (int j = 0; j < HIDDEN; ++j) to[j] = static_cast<std::int16_t>(to[j] + w[j]);
}

void subtractWeights(std::int16_t* to, const std::int16_t* w) {
    for (int j = 0; j < HIDDEN; ++j) to[j] = static_cast<std::int16_t>(to[j] - w[j]);
}

// to = from + added - removed, in one pass for the common case of a man
// moved (one added, one removed).
void moveWeights(std::int16_t* to, const std::int16_t* from, const std::int16_t* added, const std::int16_t* removed) {
    for (int j = 0; j < HIDDEN; ++j) to[j] = static_cast<std::int16_t>(from[j] + added[j] - removed[j]);
}

}  // namespace

void refreshAccumulator(const Network& net, const std::uint64_t (&bits)[2][6], Accumulator& to) {
    for (int perspective = 0; perspective < 2; ++perspective) {
        std::int16_t* values = to.values[perspective];
        std::memcpy(values, net.inputBias, sizeof net.inputBias);
        for (int colour = 0; colour < 2; ++colour) {
            for (int kind = 0; kind < 6; ++kind) {
                for (std::uint64_t men = bits[colour][kind]; men != 0; men &= men - 1) {
                    const int square = std::countr_zero(men);
                    addWeights(values, net.weightsOf(featureIndex(perspective, colour, kind, square)));
                }
            }
        }
    }
    std::memcpy(to.bits, bits, sizeof to.bits);
    to.computed = true;
}

void updateAccumulator(const Network& net, const Accumulator& from, const std::uint64_t (&bits)[2][6],
                       Accumulator& to) {
    // The men that left and came, as (colour, kind, square).
    int removed[MAX_CHANGED_MEN][3];
    int added[MAX_CHANGED_MEN][3];
    int removedCount = 0;
    int addedCount = 0;
    for (int colour = 0; colour < 2; ++colour) {
        for (int kind = 0; kind < 6; ++kind) {
            const std::uint64_t before = from.bits[colour][kind];
            const std::uint64_t now = bits[colour][kind];
            if (before == now) continue;
            const std::uint64_t gone = before & ~now;
            const std::uint64_t come = now & ~before;
            if (removedCount + addedCount + std::popcount(gone) + std::popcount(come) > MAX_CHANGED_MEN) {
                refreshAccumulator(net, bits, to);
                return;
            }
            for (std::uint64_t m = gone; m != 0; m &= m - 1) {
                int* r = removed[removedCount++];
                r[0] = colour, r[1] = kind, r[2] = std::countr_zero(m);
            }
            for (std::uint64_t m = come; m != 0; m &= m - 1) {
                int* a = added[addedCount++];
                a[0] = colour, a[1] = kind, a[2] = std::countr_zero(m);
            }
        }
    }
    for (int p = 0; p < 2; ++p) {
        auto weights = [&](const int* man) { return net.weightsOf(featureIndex(p, man[0], man[1], man[2])); };
        std::int16_t* values = to.values[p];
        int r = 0;
        int a = 0;
        if (removedCount > 0 && addedCount > 0) {
            moveWeights(values, from.values[p], weights(added[0]), weights(removed[0]));
            r = a = 1;
        } else {
            std::memcpy(values, from.values[p], sizeof from.values[p]);
        }
        for (; a < addedCount; ++a) addWeights(values, weights(added[a]));
        for (; r < removedCount; ++r) subtractWeights(values, weights(removed[r]));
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
        int below = ply - 1;
        while (!entries_[below].computed) --below;
        updateAccumulator(*net_, entries_[below], board.pieceBits, entry);
    }
#ifdef KESTROVA_CHECK_EVAL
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
