#pragma once

#include <iosfwd>

namespace kestrova {

struct Board;

// The board as a diagram, rank 8 at the top, White in capitals.
void writeBoard(std::ostream& out, const Board& board);
// The evaluation term by term for both colours, then the total from the side
// to move's point of view (what the search sees), for "eval".
void writeEvaluation(std::ostream& out, Board& board);

}  // namespace kestrova
