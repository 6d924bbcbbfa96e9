#pragma once

// Probes of a position by making moves and taking them back, leaving the
// Board exactly as it was.

#include "board/board.h"
#include "board/move.h"

namespace kestrova {

// Making and taking back a move restores the squares but puts a captured man
// at the end of its list and clears both castled flags. A probe keeps one of
// these alive around its moves: it puts the lists, the flags and the search
// ply back when it goes.
class KeptPosition {
   public:
    explicit KeptPosition(Board& board)
        : board_(board),
          lists_(board.pieceLists),
          whiteCastled_(board.whiteCastled),
          blackCastled_(board.blackCastled),
          ply_(board.searchPly) {}
    ~KeptPosition() {
        board_.pieceLists = lists_;
        board_.whiteCastled = whiteCastled_;
        board_.blackCastled = blackCastled_;
        board_.searchPly = ply_;
    }
    KeptPosition(const KeptPosition&) = delete;
    KeptPosition& operator=(const KeptPosition&) = delete;

   private:
    Board& board_;
    const PieceList lists_;
    const bool whiteCastled_;
    const bool blackCastled_;
    const int ply_;
};

// Whether makeMove accepts the move; the Board is left exactly as it was.
inline bool acceptsMove(Board& board, const Move& move) {
    const KeptPosition kept(board);
    const bool legal = board.makeMove(move);
    if (legal) board.takeBack();
    return legal;
}

// Whether the side to move has a move makeMove accepts. Generates the moves
// of the current ply; makeMove takes back a refused move itself.
inline bool hasLegalMove(Board& board) {
    board.generateMoves();
    for (int i = board.firstMove[board.searchPly]; i < board.firstMove[board.searchPly + 1]; ++i) {
        if (board.makeMove(board.moveStack[i])) {
            board.takeBack();
            return true;
        }
    }
    return false;
}

}  // namespace kestrova
