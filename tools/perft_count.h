#pragma once

#include <cstdint>

#include "board/board.h"

namespace kestrova {

// Leaf positions of the legal move tree below the Board's position, counted
// with the engine's own generator, make-move and take-back.
inline std::uint64_t perftCount(Board& board, int depth) {
    board.generateMoves();
    const int ply = board.searchPly;
    std::uint64_t nodes = 0;
    for (int i = board.firstMove[ply]; i < board.firstMove[ply + 1]; ++i) {
        if (!board.makeMove(board.moveStack[i])) continue;
        nodes += depth > 1 ? perftCount(board, depth - 1) : 1;
        board.takeBack();
    }
    return nodes;
}

}  // namespace kestrova
