#include "engine/result.h"

#include "board/board.h"

namespace kestrova {

namespace {

// Earlier positions of the reversible moves with the current key.
int earlierOccurrences(const Board& board) {
    int count = 0;
    const int lowest = board.undoCount - board.halfmoveClock;
    for (int i = board.undoCount - 2; i >= 0 && i >= lowest; i -= 2) count += board.undoStack[i].key == board.key;
    return count;
}

}  // namespace

GameResult gameResult(Board& board, RepetitionRule rule) {
    // Step 1. Is there a legal move? makeMove takes back a refused move itself.
    bool legalMoveExists = false;
    for (int i = 0; i < board.firstMove[1]; ++i) {
        if (board.makeMove(board.moveStack[i])) {
            board.takeBack();
            legalMoveExists = true;
            break;
        }
    }

    // Step 2. Mate or stalemate.
    if (!legalMoveExists) {
        if (board.inCheck(board.sideToMove)) {
            return board.sideToMove == WHITE ? GameResult::WHITE_MATED : GameResult::BLACK_MATED;
        }
        return GameResult::STALEMATE;
    }
    // Step 3. The square count reaches 3 when the position stands on the
    // board for the fourth time; the keys tell the third.
    if (rule == RepetitionRule::KEYS) {
        if (board.halfmoveClock >= 4 && earlierOccurrences(board) >= 2) return GameResult::REPETITION;
    } else if (board.halfmoveClock > 3 && board.repetitionCount() == 3) {
        return GameResult::REPETITION;
    }
    // Step 4. Fifty moves of each side without capture or pawn move.
    if (board.halfmoveClock >= 100) return GameResult::FIFTY_MOVES;
    // Step 5. Neither side can mate.
    if (board.isInsufficientMaterial()) return GameResult::INSUFFICIENT_MATERIAL;
    return GameResult::NONE;
}

}  // namespace kestrova
