#pragma once

// Codes and limits shared by every part of the engine.

#include <cstdint>

namespace kestrova {

// Colours. EMPTY doubles as "no colour" and "no piece" in the square arrays.
constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Piece types.
constexpr int PAWN = 0;
constexpr int KNIGHT = 1;
constexpr int BISHOP = 2;
constexpr int ROOK = 3;
constexpr int QUEEN = 4;
constexpr int KING = 5;
constexpr int EMPTY = 6;

// Castling-rights bits.
constexpr int CASTLE_WHITE_KINGSIDE = 1;
constexpr int CASTLE_WHITE_QUEENSIDE = 2;
constexpr int CASTLE_BLACK_KINGSIDE = 4;
constexpr int CASTLE_BLACK_QUEENSIDE = 8;

// Move flag bits.
constexpr int MOVE_CAPTURE = 1;
constexpr int MOVE_CASTLE = 2;
constexpr int MOVE_EN_PASSANT = 4;
constexpr int MOVE_PAWN_DOUBLE = 8;
constexpr int MOVE_PAWN = 16;
constexpr int MOVE_PROMOTION = 32;

// Slots per colour and piece type. Eight pawns fill a list; promotions can
// add a ninth queen or a tenth knight, so ten always suffice in play.
constexpr int MAX_PER_TYPE = 10;

// Search plies that own a slice of the move stack (firstMove has one entry per ply).
constexpr int MAX_PLIES = 64;

// A colour holds at most ten men of each type and one king. Ten queens, rooks,
// bishops and knights list at most 10 x (27 + 14 + 13 + 8) moves, eight pawns
// 8 x 12, the king 10 and en passant 2: 728 in all, so 1024 per ply always
// leaves room for every ply on the deepest path.
constexpr int MAX_MOVES_PER_PLY = 1024;
constexpr int MOVE_STACK_SIZE = MAX_PLIES * MAX_MOVES_PER_PLY;

// A game ends by the seventy-five-move rule after at most 17697 plies; the
// engine holds games of up to MAX_GAME_PLIES, and the stack one move more, so
// that a move can still be tried (and a legal one named) in the longest.
constexpr int MAX_GAME_PLIES = 17800;
constexpr int UNDO_STACK_SIZE = MAX_GAME_PLIES + 1;

// Wrap a 64-bit intermediate result to 32 bits the way two's complement
// hardware does, without undefined behaviour.
constexpr std::int32_t wrapToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

}  // namespace kestrova
