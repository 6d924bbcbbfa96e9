#include "board/quiet_move.h"

#include "board/attacks.h"

namespace kestrova {

namespace {

const AttackTables& T = attackTables;

// Whether the men of one colour hit square t with the board's men on the
// squares of occupied.
bool hits(const SquareSet (&men)[6], int colour, int t, SquareSet occupied) {
    if ((T.knight[t] & men[KNIGHT]) || (T.pawn[colour ^ 1][t] & men[PAWN]) || (T.king[t] & men[KING])) return true;
    const SquareSet straight = men[ROOK] | men[QUEEN];
    const SquareSet diagonal = men[BISHOP] | men[QUEEN];
    return ((T.straight[t] & straight) && (rookAttacks(t, occupied) & straight)) ||
           ((T.diagonal[t] & diagonal) && (bishopAttacks(t, occupied) & diagonal));
}

// Whether a slider of men, other than one on square through, hits the king
// along the line through that square once the squares of occupied hold men.
bool sliderOnLine(const SquareSet (&men)[6], int king, int through, SquareSet occupied) {
    const bool straight = (T.straight[king] & squareBit(through)) != 0;
    const SquareSet sliders = (men[QUEEN] | (straight ? men[ROOK] : men[BISHOP])) & T.line[king][through] &
                              ~squareBit(through);
    if (!sliders) return false;
    return ((straight ? rookAttacks(king, occupied) : bishopAttacks(king, occupied)) & sliders) != 0;
}

}  // namespace

bool quietMoveIsLegal(const Board& b, const Move& m) {
    const SquareSet(&theirs)[6] = b.pieceBits[b.otherSide];
    const SquareSet occupied = (b.occupied ^ squareBit(m.from)) | squareBit(m.to);
    if (b.squarePiece[m.from] == KING) return !hits(theirs, b.otherSide, m.to, occupied);
    // Out of check, a man other than the king endangers it only by leaving
    // the line between it and a slider; along that line it still shields it.
    const int king = b.pieceLists.squares[b.sideToMove][KING][0];
    const SquareSet line = T.line[king][m.from];
    if (!line || (line & squareBit(m.to))) return true;
    return !sliderOnLine(theirs, king, m.from, occupied);
}

bool quietMoveGivesCheck(const Board& b, const Move& m) {
    const int side = b.sideToMove;
    const int king = b.pieceLists.squares[b.otherSide][KING][0];
    const SquareSet kingBit = squareBit(king);
    const SquareSet occupied = (b.occupied ^ squareBit(m.from)) | squareBit(m.to);
    // The man from its new square.
    const bool open = (T.between[m.to][king] & occupied) == 0;
    switch (b.squarePiece[m.from]) {
        case PAWN:
            if (T.pawn[side][m.to] & kingBit) return true;
            break;
        case KNIGHT:
            if (T.knight[m.to] & kingBit) return true;
            break;
        case BISHOP:
            if ((T.diagonal[m.to] & kingBit) && open) return true;
            break;
        case ROOK:
            if ((T.straight[m.to] & kingBit) && open) return true;
            break;
        case QUEEN:
            if (((T.diagonal[m.to] | T.straight[m.to]) & kingBit) && open) return true;
            break;
        default:
            break;
    }
    // A slider behind the square it left, unless it stays on that line.
    const SquareSet line = T.line[king][m.from];
    if (!line || (line & squareBit(m.to))) return false;
    return sliderOnLine(b.pieceBits[side], king, m.from, occupied);
}

}  // namespace kestrova
