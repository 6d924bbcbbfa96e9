#pragma once

#include <string>

#include "board/board.h"
#include "board/move.h"

namespace kestrova::match {

// The move in standard algebraic notation (Nbd2, exd5, e8=Q+, O-O-O#) for
// the position on the Board, which must allow it. The Board is left as it
// was, the moves of its current ply included.
std::string sanOf(Board& board, const Move& move);

}  // namespace kestrova::match
