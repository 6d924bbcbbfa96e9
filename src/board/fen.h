#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace kestrova {

struct Board;

// Writes the position of a FEN text (placement, side, castling, en passant;
// the two counters are ignored) into a Board on which newGame has just run.
// A row that describes more than eight squares prints "Bad FEN!" and the
// set-up goes on. A text that gives no playable position (no position at all,
// a wrong number of kings, a pawn on a back rank, material no game can reach,
// the side not to move in check) prints "Bad FEN!", leaves the Board as
// newGame set it up and returns false. "Bad FEN!" is printed once at most.
// The caller turns the book off and generates the moves either way. When
// "Bad FEN!" is printed, complaint (if given) is set to what was wrong.
bool setupFromFen(std::string_view fen, Board& board, std::ostream& out, std::string_view* complaint = nullptr);

// The FEN text of the Board's position with the given move number.
std::string fenOf(const Board& board, int fullmoveNumber);

}  // namespace kestrova
