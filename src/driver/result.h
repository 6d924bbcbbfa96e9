#pragma once

#include <iosfwd>

namespace kestrova {

struct Board;

// Announces a finished game: mate, stalemate, repetition (on the fourth
// occurrence), the fifty-move rule or insufficient material. Needs the root
// moves generated at ply 0; leaves the position as it found it.
void checkGameResult(Board& board, std::ostream& out);

}  // namespace kestrova
