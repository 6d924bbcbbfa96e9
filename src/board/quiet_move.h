#pragma once

#include "board/board.h"
#include "board/move.h"

namespace kestrova {

// A quiet move judged without making it: a listed move that takes nothing,
// promotes nothing and is not castling, from a position whose side to move
// is not in check. makeMove and sideToMoveInCheck after it agree exactly;
// the search asks this of moves it is about to prune, which it then need
// not make and take back.
constexpr bool isPlainQuiet(const Move& m) {
    return (m.flags & (MOVE_CAPTURE | MOVE_CASTLE | MOVE_EN_PASSANT | MOVE_PROMOTION)) == 0;
}

// Whether makeMove would accept the move: it leaves the mover's king safe.
bool quietMoveIsLegal(const Board& b, const Move& m);

// Whether the other side would be in check after the move.
bool quietMoveGivesCheck(const Board& b, const Move& m);

}  // namespace kestrova
