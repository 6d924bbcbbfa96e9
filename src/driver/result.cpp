#include "driver/result.h"

#include <ostream>

#include "board/board.h"

namespace kestrova {

void checkGameResult(Board& board, std::ostream& out) {
    // Step 1. Is there a legal move? makeMove takes back a refused move itself.
    bool legalMoveExists = false;
    for (int i = 0; i < board.firstMove[1]; ++i) {
        if (board.makeMove(board.moveStack[i])) {
            board.takeBack();
            legalMoveExists = true;
            break;
        }
    }

    if (!legalMoveExists) {
        // Step 2. Mate or stalemate.
        if (board.inCheck(board.sideToMove)) {
            out << (board.sideToMove == WHITE ? "0-1 {White mated}\n" : "1-0 {Black mated}\n");
        } else {
            out << "1/2-1/2 {Stalemate}\n";
        }
    } else if (board.halfmoveClock > 3 && board.repetitionCount() == 3) {
        // Step 3. The count reaches 3 when the position stands on the board
        // for the fourth time.
        out << "1/2-1/2 {Draw by repetition}\n";
    } else if (board.halfmoveClock >= 100) {
        // Step 4. Fifty moves of each side without capture or pawn move.
        out << "1/2-1/2 {Draw by fifty move rule}\n";
    } else if (board.isInsufficientMaterial()) {
        // Step 5. Neither side can mate.
        out << "1/2-1/2 {Draw insufficient material}\n";
    }
    out.flush();
}

}  // namespace kestrova
