/*
 * Builds a move's coordinate text from two square names, adding a letter only when the promotion
 * flag is set.
 */
#include "board/move.h"

namespace kestrova {

std::string squareName(int square) {
    std::string name;
    name += fileLetters[square & 7];
    // Rows count down from rank 8: square 52 is column 4, row 6, giving e2.
    name += static_cast<char>('0' + 8 - (square >> 3));
    return name;
}

std::string Move::moveText() const {
    std::string text = squareName(from) + squareName(to);
    if (flags & MOVE_PROMOTION) {
        switch (promote) {
            case KNIGHT: text += 'n'; break;
            case BISHOP: text += 'b'; break;
            case ROOK: text += 'r'; break;
            default: text += 'q'; break;
        }
    }
    return text;
}

}  // namespace kestrova
