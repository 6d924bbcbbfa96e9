#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"

namespace kestrova {

// A position reduced to what perft needs, small enough to copy at every
// move: the walk below makes a move by copying the parent and changing the
// copy, so nothing is ever taken back.
struct PerftPosition {
    SquareSet pieces[2][6] = {};
    SquareSet men[2] = {};
    SquareSet occupied = 0;
    int side = WHITE;
    int castleRights = 0;
    int epSquare = -1;

    static PerftPosition of(const Board& board);
};

// One legal move of the walk.
struct PerftMove {
    std::uint8_t from;
    std::uint8_t to;
    std::uint8_t piece;
    std::uint8_t promote;  // EMPTY when the move promotes nothing
    std::uint8_t flags;    // MOVE_CASTLE, MOVE_EN_PASSANT, MOVE_PAWN_DOUBLE or 0
};

// The number of legal moves, counted from the check and pin state of the
// position without making any of them.
std::uint64_t countLegalMoves(const PerftPosition& position);

// The legal moves into moves (room for 256); returns how many.
int listLegalMoves(const PerftPosition& position, PerftMove* moves);

PerftPosition makePerftMove(const PerftPosition& position, const PerftMove& move);

// Leaf positions of the legal move tree, depth >= 1: the same count as
// perftCount, the walk with the engine's own generator and make-move.
std::uint64_t bitboardPerft(const PerftPosition& position, int depth);

}  // namespace kestrova
