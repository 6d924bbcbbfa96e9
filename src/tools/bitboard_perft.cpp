/*
 * Counts the leaves of the legal move tree on sets of squares held in 64-bit words. legalMoves
 * works out checks and pins first and so produces legal moves directly, with no need to make a
 * move and test the king afterwards. It hands them to a sink: Counter adds up set sizes for the
 * last ply, Lister writes the moves out for the plies above, so both follow the same rules.
 * bitboardPerft joins the two, making each listed move on a copy of the position and recursing.
 */
#include "tools/bitboard_perft.h"

#include <bit>

#include "board/board_tables.h"

namespace kestrova {

namespace {

// Bit s stands for square s, counted from a8 = 0 along the rows to h1 = 63. White's pawns
// therefore move towards lower numbers and Black's towards higher ones.
constexpr SquareSet FILE_A = 0x0101010101010101ULL;
constexpr SquareSet FILE_H = FILE_A << 7;
constexpr SquareSet ROW_8 = 0xffULL;           // squares 0-7
constexpr SquareSet ROW_1 = ROW_8 << 56;       // squares 56-63
constexpr SquareSet ROW_6 = ROW_8 << 16;       // Black's pawns after one step
constexpr SquareSet ROW_3 = ROW_8 << 40;       // White's pawns after one step

const AttackTables& T = attackTables;

// Whether a man of colour by hits square t, with the given occupancy.
bool attackedBy(const SquareSet (&theirs)[6], int by, int t, SquareSet occupied) {
    // Looks outward from t: a knight on t would hit the very squares from which a knight hits t.
    // Pawns hit in one direction, so the table of the opposite colour is the one that gives the
    // origins.
    if ((T.knight[t] & theirs[KNIGHT]) || (T.pawn[by ^ 1][t] & theirs[PAWN]) || (T.king[t] & theirs[KING])) {
        return true;
    }
    const SquareSet straight = theirs[ROOK] | theirs[QUEEN];
    const SquareSet diagonal = theirs[BISHOP] | theirs[QUEEN];
    // The line tables ignore blockers and serve as a cheap first test; the lookup with occupancy
    // runs just when a fitting slider shares a line with t.
    return ((T.straight[t] & straight) && (rookAttacks(t, occupied) & straight)) ||
           ((T.diagonal[t] & diagonal) && (bishopAttacks(t, occupied) & diagonal));
}

// Receives the legal moves as sets of destinations.
struct Counter {
    std::uint64_t count = 0;
    void targets(int, int, SquareSet to) { count += static_cast<unsigned>(std::popcount(to)); }
    // Pawn moves from to - step to each square of to.
    void pawnTargets(int, SquareSet to, int) { count += static_cast<unsigned>(std::popcount(to)); }
    // Each destination stands for four moves, knight to queen, so two squares add 8. This must
    // agree with the loop in Lister::promotions, or the last ply would be counted differently from
    // the others.
    void promotions(int, SquareSet to) { count += 4 * static_cast<unsigned>(std::popcount(to)); }
    void single(int, int, int) { ++count; }
};

// Writes from moves[0] upwards with no bounds check, so the caller's array must have room for
// every move. The loops read the lowest set bit with countr_zero and clear it with to & (to - 1).
struct Lister {
    PerftMove* moves;
    int count = 0;
    void targets(int from, int piece, SquareSet to) {
        for (; to != 0; to &= to - 1) {
            moves[count++] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(std::countr_zero(to)),
                              static_cast<std::uint8_t>(piece), EMPTY, 0};
        }
    }
    // A step is destination minus origin, so the origin is t - step. White's e2-e3 arrives as t =
    // 44 with step -8, giving 52.
    void pawnTargets(int step, SquareSet to, int flags) {
        for (; to != 0; to &= to - 1) {
            const int t = std::countr_zero(to);
            moves[count++] = {static_cast<std::uint8_t>(t - step), static_cast<std::uint8_t>(t), PAWN, EMPTY,
                              static_cast<std::uint8_t>(flags)};
        }
    }
    void promotions(int step, SquareSet to) {
        for (; to != 0; to &= to - 1) {
            const int t = std::countr_zero(to);
            for (int piece = KNIGHT; piece <= QUEEN; ++piece) {
                moves[count++] = {static_cast<std::uint8_t>(t - step), static_cast<std::uint8_t>(t), PAWN,
                                  static_cast<std::uint8_t>(piece), 0};
            }
        }
    }
    void single(int from, int to, int flags) {
        // legalMoves calls this for castling and en passant alone, which is why the flag is enough
        // to tell king from pawn.
        moves[count++] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                          static_cast<std::uint8_t>(flags == MOVE_CASTLE ? KING : PAWN), EMPTY,
                          static_cast<std::uint8_t>(flags)};
    }
};

// Pawn moves of the pawns given onto the squares of allowed.
template <typename Sink>
void pawnMoves(Sink& sink, int side, SquareSet pawns, SquareSet empty, SquareSet enemy, SquareSet allowed) {
    const SquareSet lastRow = side == WHITE ? ROW_8 : ROW_1;
    SquareSet one, two, left, right;
    int forward, leftStep, rightStep;
    if (side == WHITE) {
        forward = -8;
        leftStep = -9;
        rightStep = -7;
        // Not yet cut down to allowed, because the double step is built from it. With a king on a4
        // checked by a rook on h4, e2-e3 does not help but e2-e4 blocks; masking here would lose
        // the second move.
        one = (pawns >> 8) & empty;
        two = ((one & ROW_3) >> 8) & empty & allowed;
        // Pawns on the edge file are dropped before the shift, since it would carry them round the
        // board: from a4 (32), nine squares down is 23, which is h6.
        left = ((pawns & ~FILE_A) >> 9) & enemy & allowed;
        right = ((pawns & ~FILE_H) >> 7) & enemy & allowed;
    } else {
        forward = 8;
        leftStep = 7;
        rightStep = 9;
        one = (pawns << 8) & empty;
        two = ((one & ROW_6) << 8) & empty & allowed;
        left = ((pawns & ~FILE_A) << 7) & enemy & allowed;
        right = ((pawns & ~FILE_H) << 9) & enemy & allowed;
    }
    one &= allowed;
    sink.pawnTargets(forward, one & ~lastRow, 0);
    sink.pawnTargets(2 * forward, two, MOVE_PAWN_DOUBLE);
    sink.pawnTargets(leftStep, left & ~lastRow, 0);
    sink.pawnTargets(rightStep, right & ~lastRow, 0);
    // A double step cannot reach the last row, so two is left out. The plain moves above have
    // already excluded that row, and no move is reported twice.
    if ((one | left | right) & lastRow) {
        sink.promotions(forward, one & lastRow);
        sink.promotions(leftStep, left & lastRow);
        sink.promotions(rightStep, right & lastRow);
    }
}

// Needs a king of the side to move: countr_zero of an empty set is 64, which is no square. King
// moves come first because they are the only ones left in double check.
template <typename Sink>
void legalMoves(const PerftPosition& p, Sink& sink) {
    const int us = p.side;
    const int them = us ^ 1;
    const SquareSet(&mine)[6] = p.pieces[us];
    const SquareSet(&theirs)[6] = p.pieces[them];
    const SquareSet occupied = p.occupied;
    const SquareSet ours = p.men[us];
    const SquareSet enemy = p.men[them];
    const int king = std::countr_zero(mine[KING]);
    const SquareSet straightMen = theirs[ROOK] | theirs[QUEEN];
    const SquareSet diagonalMen = theirs[BISHOP] | theirs[QUEEN];

    // The king steps to the squares nothing hits once it has left its own.
    {
        SquareSet safe = 0;
        // The king is lifted off the board so that it does not shield the squares behind it. With
        // a king on e4 and a rook on e8, e3 would otherwise look free. Capturing a protected man
        // is refused by the same test.
        const SquareSet without = occupied ^ squareBit(king);
        for (SquareSet to = T.king[king] & ~ours; to != 0; to &= to - 1) {
            const int t = std::countr_zero(to);
            if (!attackedBy(theirs, them, t, without)) safe |= squareBit(t);
        }
        sink.targets(king, KING, safe);
    }

    // Looks out from the king as if it were each kind of piece in turn; whatever enemy man of that
    // kind it meets is giving check.
    const SquareSet checkers = (T.knight[king] & theirs[KNIGHT]) | (T.pawn[us][king] & theirs[PAWN]) |
                               (rookAttacks(king, occupied) & straightMen) |
                               (bishopAttacks(king, occupied) & diagonalMen);
    if (checkers & (checkers - 1)) return;  // double check: the king alone moves
    // Out of check, the other men must take the checker or step between.
    const SquareSet allowed = checkers ? (T.between[king][std::countr_zero(checkers)] | checkers) : ~ours;

    // A man alone between the king and an enemy slider on the same line
    // moves along that line only.
    SquareSet pinned = 0;
    // Snipers are found with blockers ignored, then the men in between are counted. None means the
    // slider is already a checker, two or more mean no pin, and a lone enemy man is dropped by the
    // mask with ours.
    for (SquareSet snipers = (T.straight[king] & straightMen) | (T.diagonal[king] & diagonalMen); snipers != 0;
         snipers &= snipers - 1) {
        const SquareSet between = T.between[king][std::countr_zero(snipers)] & occupied;
        if (between && !(between & (between - 1))) pinned |= between & ours;
    }

    const SquareSet empty = ~occupied;
    pawnMoves(sink, us, mine[PAWN] & ~pinned, empty, enemy, allowed);
    // Pinned pawns go one at a time because each has its own line to the king. A pawn pinned along
    // its file may still advance, and one pinned on a diagonal may capture along it.
    for (SquareSet men = mine[PAWN] & pinned; men != 0; men &= men - 1) {
        const int s = std::countr_zero(men);
        pawnMoves(sink, us, squareBit(s), empty, enemy, allowed & T.line[king][s]);
    }
    // A pinned knight has no moves at all, since its jump always leaves the line through the king.
    for (SquareSet men = mine[KNIGHT] & ~pinned; men != 0; men &= men - 1) {
        const int s = std::countr_zero(men);
        sink.targets(s, KNIGHT, T.knight[s] & allowed);
    }
    auto slider = [&](int piece, SquareSet men, auto attacks) {
        for (; men != 0; men &= men - 1) {
            const int s = std::countr_zero(men);
            SquareSet to = attacks(s) & allowed;
            // The line runs on to the pinning piece, so a pinned slider may approach, retreat or
            // capture it.
            if (pinned & squareBit(s)) to &= T.line[king][s];
            sink.targets(s, piece, to);
        }
    };
    slider(BISHOP, mine[BISHOP], [&](int s) { return bishopAttacks(s, occupied); });
    slider(ROOK, mine[ROOK], [&](int s) { return rookAttacks(s, occupied); });
    slider(QUEEN, mine[QUEEN], [&](int s) { return rookAttacks(s, occupied) | bishopAttacks(s, occupied); });

    // En passant empties two squares of one row at once: the king is tested
    // on the board as it is after the capture.
    if (p.epSquare >= 0) {
        const int e = p.epSquare;
        // The captured pawn stands one row behind the target as seen by the capturer: for White,
        // target f6 (21) gives f5 (29).
        const int victim = us == WHITE ? e + 8 : e - 8;
        if (theirs[PAWN] & squareBit(victim)) {
            for (SquareSet men = T.pawn[them][e] & mine[PAWN]; men != 0; men &= men - 1) {
                const int s = std::countr_zero(men);
                // The pin scan misses one case: king a5, pawns e5 and f5, rook h5. Two men stand
                // between, so neither counts as pinned, yet the capture removes both from the row.
                const SquareSet after = occupied ^ squareBit(s) ^ squareBit(e) ^ squareBit(victim);
                // Tests every kind of check afresh, so neither allowed nor pinned is consulted
                // here. The captured pawn is left out of the pawn test, which lets en passant
                // answer a check given by that pawn.
                const bool exposed = (T.knight[king] & theirs[KNIGHT]) ||
                                     (T.pawn[us][king] & theirs[PAWN] & ~squareBit(victim)) ||
                                     (rookAttacks(king, after) & straightMen) ||
                                     (bishopAttacks(king, after) & diagonalMen);
                if (!exposed) sink.single(s, e, MOVE_EN_PASSANT);
            }
        }
    }

    // Castling: never out of, through or into check, only over empty squares.
    if (!checkers && p.castleRights) {
        // castleRights has to vouch for king and rook standing at home, as neither is looked up
        // here. The king's own square needs no test because checkers is empty.
        auto castle = [&](int right, SquareSet mustBeEmpty, int through, int to) {
            if ((p.castleRights & right) && !(occupied & mustBeEmpty) && !attackedBy(theirs, them, through, occupied) &&
                !attackedBy(theirs, them, to, occupied)) {
                sink.single(king, to, MOVE_CASTLE);
            }
        };
        if (us == WHITE) {
            castle(CASTLE_WHITE_KINGSIDE, squareBit(61) | squareBit(62), 61, 62);
            // b1 (57) must be empty for the rook to pass but may be under attack, since the king
            // crosses d1 and lands on c1.
            castle(CASTLE_WHITE_QUEENSIDE, squareBit(57) | squareBit(58) | squareBit(59), 59, 58);
        } else {
            castle(CASTLE_BLACK_KINGSIDE, squareBit(5) | squareBit(6), 5, 6);
            castle(CASTLE_BLACK_QUEENSIDE, squareBit(1) | squareBit(2) | squareBit(3), 3, 2);
        }
    }
}

}  // namespace

// The unions are built from the piece sets, so men and occupied agree with pieces from the start;
// makePerftMove has to keep them so.
PerftPosition PerftPosition::of(const Board& board) {
    PerftPosition p;
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        for (int piece = PAWN; piece <= KING; ++piece) {
            p.pieces[colour][piece] = board.pieceBits[colour][piece];
            p.men[colour] |= board.pieceBits[colour][piece];
        }
    }
    p.occupied = p.men[WHITE] | p.men[BLACK];
    p.side = board.sideToMove;
    p.castleRights = board.castleRights;
    p.epSquare = board.epSquare;
    return p;
}

std::uint64_t countLegalMoves(const PerftPosition& position) {
    Counter counter;
    legalMoves(position, counter);
    return counter.count;
}

int listLegalMoves(const PerftPosition& position, PerftMove* moves) {
    Lister lister{moves};
    legalMoves(position, lister);
    return lister.count;
}

// Trusts the move to come from listLegalMoves for this same position. Sets are updated with
// exclusive or, which would add a man instead of removing one if the piece were not on its square.
PerftPosition makePerftMove(const PerftPosition& position, const PerftMove& move) {
    PerftPosition p = position;
    const int us = p.side;
    const int them = us ^ 1;
    const SquareSet from = squareBit(move.from);
    const SquareSet to = squareBit(move.to);
    if (p.men[them] & to) {
        // Clearing the square in all six sets avoids finding out what stood there. En passant does
        // not come this way, as its target square is empty.
        for (SquareSet& men : p.pieces[them]) men &= ~to;
        p.men[them] &= ~to;
    }
    if (move.promote != EMPTY) {
        p.pieces[us][PAWN] ^= from;
        p.pieces[us][move.promote] |= to;
    } else {
        p.pieces[us][move.piece] ^= from | to;
    }
    p.men[us] ^= from | to;
    // The right to capture en passant lasts one move, so it is dropped first and set again just
    // for a double step.
    p.epSquare = -1;
    if (move.flags & MOVE_EN_PASSANT) {
        const SquareSet victim = squareBit(us == WHITE ? move.to + 8 : move.to - 8);
        p.pieces[them][PAWN] ^= victim;
        p.men[them] ^= victim;
    } else if (move.flags & MOVE_PAWN_DOUBLE) {
        // The square passed over lies halfway: e2-e4 is 52 to 36, giving 44, e3. It is recorded
        // whether or not a pawn can capture there.
        p.epSquare = (move.from + move.to) / 2;
    } else if (move.flags & MOVE_CASTLE) {
        // The rook jumps from the corner to the square the king passed.
        const int rookFrom = move.to > move.from ? move.from + 3 : move.from - 4;
        const int rookTo = (move.from + move.to) / 2;
        const SquareSet rook = squareBit(rookFrom) | squareBit(rookTo);
        p.pieces[us][ROOK] ^= rook;
        p.men[us] ^= rook;
    }
    p.occupied = p.men[WHITE] | p.men[BLACK];
    // Both ends of the move are masked, so a rook captured on its corner can cost the right just
    // as moving it away does.
    p.castleRights &= castleMask[move.from] & castleMask[move.to];
    p.side = them;
    return p;
}

// The last ply is counted, not played, which saves making a position for every leaf. From the
// initial position depth 2 makes 20 moves and adds up 20 replies for each, 400 in all.
std::uint64_t bitboardPerft(const PerftPosition& position, int depth) {
    if (depth <= 1) return countLegalMoves(position);
    // Each level of the recursion has its own list on the stack, so deeper calls cannot overwrite
    // the moves still to be walked. No legal chess position comes near 256 moves.
    PerftMove moves[256];
    const int count = listLegalMoves(position, moves);
    std::uint64_t leaves = 0;
    for (int i = 0; i < count; ++i) leaves += bitboardPerft(makePerftMove(position, moves[i]), depth - 1);
    return leaves;
}

}  // namespace kestrova
