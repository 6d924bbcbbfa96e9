#pragma once

// Walks that hold the search's evaluation (pawn terms from the pawn table) to
// the from-scratch one at every position they reach.

#include <sstream>
#include <string>

#include "board/board.h"
#include "board/fen.h"

namespace kestrova::testing {

// What a walk has seen, so that a test can tell it reached the special moves.
struct Walk {
    long positions = 0;
    long mismatches = 0;
    long castles = 0;
    long enPassants = 0;
    long promotions = 0;
    std::string firstMismatch;
};

inline std::string lineOf(const Board& board) {
    std::string line;
    for (int i = 0; i < board.undoCount; ++i) line += board.undoStack[i].move.moveText() + ' ';
    return line;
}

// Both scores after each generator has left its mobility counts.
inline void compareHere(Board& board, Walk& walk) {
    ++walk.positions;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            board.generateCaptures();
        } else {
            board.generateMoves();
        }
        const int fast = board.evaluate();
        const int reference = board.evaluateFromScratch();
        if (fast != reference && walk.mismatches++ == 0) {
            walk.firstMismatch = lineOf(board) + ": " + std::to_string(fast) + " against " + std::to_string(reference);
        }
    }
}

inline void walkTree(Board& board, int depth, Walk& walk) {
    compareHere(board, walk);
    if (depth == 0) return;
    const int ply = board.searchPly;
    for (int i = board.firstMove[ply]; i < board.firstMove[ply + 1]; ++i) {
        const Move move = board.moveStack[i];
        if (!board.makeMove(move)) continue;
        walk.castles += (move.flags & MOVE_CASTLE) != 0;
        walk.enPassants += (move.flags & MOVE_EN_PASSANT) != 0;
        walk.promotions += (move.flags & MOVE_PROMOTION) != 0;
        walkTree(board, depth - 1, walk);
        board.takeBack();
        board.generateMoves();
    }
}

inline bool load(Board& board, const char* fen) {
    board.newGame();
    std::ostringstream messages;
    const bool ok = setupFromFen(fen, board, messages) && messages.str().empty();
    board.searchPly = 0;
    return ok;
}

}  // namespace kestrova::testing
