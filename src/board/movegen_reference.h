#pragma once

#include "board/board.h"

namespace kestrova {

// The move lists of generateMoves (captures false) and generateCaptures
// (captures true) made one square at a time, the plain way: the same moves
// in the same order with the same scores, written to out (room for
// MAX_MOVES_PER_PLY). Returns how many; mobility is set to the side to
// move's, 0 for the captures. The tests and the check build hold the
// generators to it.
int referenceMoves(const Board& board, const HistoryTable& history, bool captures, Move* out, int& mobility);

}  // namespace kestrova
