#pragma once

// The first layer's sums for both colours' points of view, kept per search
// ply. An entry remembers the men it was worked out for, so that any later
// position is reached by the men that differ: a quiet move, a capture,
// castling, en passant, a promotion and a null move alike.

#include <cstdint>

#include "board/board.h"
#include "nnue/network.h"

namespace kestrova::nnue {

struct Accumulator {
    // [perspective][neuron]: White's view, then Black's.
    alignas(64) std::int16_t values[2][HIDDEN];
    // The men these sums stand for, as Board::pieceBits.
    std::uint64_t bits[2][6];
    bool computed = false;
};

// Past this many men changed, working the sums out afresh costs less.
constexpr int MAX_CHANGED_MEN = 32;

// to = from + the added inputs' weights - the removed ones', per neuron in
// wrapping int16 arithmetic (the bounds keep every finished sum in range,
// whatever the order). The plain loops are the reference; the fast path
// must equal them bit for bit. to may be from.
void applyChangesPlain(std::int16_t* to, const std::int16_t* from, const std::int16_t* const* added, int addedCount,
                       const std::int16_t* const* removed, int removedCount);
void applyChanges(std::int16_t* to, const std::int16_t* from, const std::int16_t* const* added, int addedCount,
                  const std::int16_t* const* removed, int removedCount);

// The sums of the men on the board, from the bias up.
void refreshAccumulator(const Network& net, const std::uint64_t (&bits)[2][6], Accumulator& to);
// The sums for the men in bits, from those of another position.
void updateAccumulator(const Network& net, const Accumulator& from, const std::uint64_t (&bits)[2][6],
                       Accumulator& to);

// A search thread's accumulators, one per ply of Board::searchPly. The
// search marks the next ply's entry stale at every move it makes (one
// store); the entry is worked out only when its position is evaluated, from
// the nearest ply below that has one.
class AccumulatorStack {
   public:
    // A new root: ply 0 from scratch, every other ply stale.
    void reset(const Network& net, const Board& root);
    // The move from ply - 1 to ply changed the position.
    void invalidate(int ply) { entries_[ply].computed = false; }
    // The entry of the board's ply, brought up to date.
    const Accumulator& current(const Board& board);
    // The network's score of the board's position, in centipawns for the
    // side to move.
    int evaluate(const Board& board);

   private:
    const Network* net_ = nullptr;
    Accumulator entries_[MAX_PLIES + 1];
};

}  // namespace kestrova::nnue
