#pragma once

#include "board/board.h"

namespace kestrova::strong {

// Piece values of the exchange count, the king's above any exchange.
constexpr int seeValue[7] = {100, 320, 330, 500, 900, 20000, 0};

// Static exchange: whether the captures on the move's target square, each
// side taking with its least valuable man while that pays, leave the mover
// at least threshold up. Pins are not looked at. Castling gains nothing; a
// promotion counts as the capture alone.
bool seeAtLeast(const Board& board, const Move& move, int threshold);


}  // namespace kestrova::strong
