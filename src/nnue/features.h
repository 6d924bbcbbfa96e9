#pragma once

// The input a man stands for, from either colour's point of view.

#include "board/types.h"
#include "nnue/network.h"

namespace kestrova::nnue {

// The board numbers squares from a8 = 0, the network from a1 = 0: each side
// sees the board from its own first rank, its own men first. For White that
// is the board's square ^ 56, for Black the board's square itself.
constexpr int featureIndex(int perspective, int colour, int kind, int boardSquare) {
    const int square = perspective == WHITE ? boardSquare ^ 56 : boardSquare;
    return (colour == perspective ? 0 : 384) + kind * 64 + square;
}

}  // namespace kestrova::nnue
