#pragma once

#include <iosfwd>
#include <string_view>

namespace kestrova {

struct Board;

// Writes the position of a FEN text (placement, side, castling, en passant;
// the two counters are ignored) into a Board on which newGame has just run.
// A row that describes more than eight squares prints "Bad FEN!" and the
// set-up goes on. A text that gives no playable position prints "Bad FEN!",
// leaves the Board as newGame set it up and returns false. The caller turns
// the book off and generates the moves either way.
bool setupFromFen(std::string_view fen, Board& board, std::ostream& out);

}  // namespace kestrova
