#pragma once

#include <string>
#include <string_view>

namespace kestrova {

struct Board;

// Writes the position of a FEN text into a Board on which newGame has just
// run. The fields are separated by runs of spaces or tabs: the placement
// (eight rows of eight squares), the side to move (w or b), and optionally
// the castling rights (- or letters of KQkq), the en-passant square (- or a
// square) and the two counters, which are not read. A text that is not of
// that form, or gives no playable position (a wrong number of kings, a pawn
// on a back rank, material no game can reach, the side not to move in check),
// leaves the Board as newGame set it up and returns false, with complaint (if
// given) set to what was wrong. Nothing is printed: the protocol says it.
// The caller turns the book off and generates the moves either way.
bool setupFromFen(std::string_view fen, Board& board, std::string_view* complaint = nullptr);

// The FEN text of the Board's position with the given move number.
std::string fenOf(const Board& board, int fullmoveNumber);

}  // namespace kestrova
