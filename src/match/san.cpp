/*
 * Builds a move's SAN from the position before it is played: the piece letter, what is needed to
 * tell it from its rivals, the capture sign and the target, then the check or mate sign. The first
 * parts read the Board as it stands; the suffix comes from making the move and taking it back.
 */
#include "match/san.h"

#include <vector>

#include "board/move_probe.h"

namespace kestrova::match {

namespace {

// Indexed by the Board's piece constants and by a move's promote field, so the order must match
// theirs.
constexpr char PIECE_LETTERS[] = {'P', 'N', 'B', 'R', 'Q', 'K'};

// Generates the moves of the current ply again, so references into that part of moveStack should
// not be held across a call.
std::vector<Move> legalMoves(Board& board) {
    std::vector<Move> moves;
    board.generateMoves();
    for (int i = board.firstMove[board.searchPly]; i < board.firstMove[board.searchPly + 1]; ++i) {
        if (acceptsMove(board, board.moveStack[i])) moves.push_back(board.moveStack[i]);
    }
    return moves;
}

// "+" or "#" when the move gives check, else nothing.
const char* checkSuffix(Board& board, const Move& move) {
    const KeptPosition kept(board);
    if (!board.makeMove(move)) return "";
    const char* suffix = "";
    // After makeMove the side to move is the opponent, whose king is the one to test.
    if (board.inCheck(board.sideToMove)) suffix = hasLegalMove(board) ? "+" : "#";
    board.takeBack();
    return suffix;
}

}  // namespace

std::string sanOf(Board& board, const Move& move) {
    std::string text;
    const int piece = board.squarePiece[move.from];
    const std::string target = squareName(move.to);
    if (move.flags & MOVE_CASTLE) {
        // The low three bits of a square are its file, so 6 is the g-file, where the king lands
        // when castling short.
        text = (move.to & 7) == 6 ? "O-O" : "O-O-O";
    } else if (piece == PAWN) {
        if (move.flags & (MOVE_CAPTURE | MOVE_EN_PASSANT)) {
            text += fileLetters[move.from & 7];
            text += 'x';
        }
        text += target;
        if (move.flags & MOVE_PROMOTION) {
            text += '=';
            text += PIECE_LETTERS[move.promote];
        }
    } else {
        text += PIECE_LETTERS[piece];
        // Another man of the same kind that can go to the same square: the
        // file tells them apart if it can, else the rank, else both.
        bool rivals = false;
        bool fileShared = false;
        bool rankShared = false;
        // Only legal moves count, so a pinned knight does not make the other one need a file
        // letter. With knights on b1 and f3, both able to reach d2, the files differ and b1 gives
        // Nbd2; rooks on a1 and a5 going to a3 share a file, which gives R1a3.
        for (const Move& other : legalMoves(board)) {
            if (other.to != move.to || other.from == move.from || board.squarePiece[other.from] != piece) continue;
            rivals = true;
            fileShared |= (other.from & 7) == (move.from & 7);
            rankShared |= (other.from >> 3) == (move.from >> 3);
        }
        if (rivals) {
            const std::string from = squareName(move.from);
            if (!fileShared) {
                text += from[0];
            } else if (!rankShared) {
                text += from[1];
            } else {
                text += from;
            }
        }
        if (move.flags & MOVE_CAPTURE) text += 'x';
        text += target;
    }
    text.append(checkSuffix(board, move));
    return text;
}

}  // namespace kestrova::match
