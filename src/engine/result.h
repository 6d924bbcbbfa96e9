#pragma once

namespace kestrova {

struct Board;

enum class GameResult {
    NONE,
    WHITE_MATED,
    BLACK_MATED,
    STALEMATE,
    REPETITION,
    FIFTY_MOVES,
    INSUFFICIENT_MATERIAL,
};

// Whether the game has ended: mate, stalemate, repetition (on the fourth
// occurrence), the fifty-move rule or insufficient material, in that order.
// Needs the root moves generated at ply 0; leaves the squares as it found
// them (a legal move is made and taken back to find one).
GameResult gameResult(Board& board);

}  // namespace kestrova
