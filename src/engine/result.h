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

// How a repetition is told. SQUARES (the classic engine's): the arrangement
// of the men balances out for the fourth time, whoever is to move. KEYS: the
// same position (men, side to move, rights, en passant) stands on the board
// for the third time.
enum class RepetitionRule { SQUARES, KEYS };

// Whether the game has ended: mate, stalemate, repetition, the fifty-move
// rule or insufficient material, in that order. Needs the root moves
// generated at ply 0; leaves the squares as it found them (a legal move is
// made and taken back to find one).
GameResult gameResult(Board& board, RepetitionRule rule = RepetitionRule::SQUARES);

}  // namespace kestrova
