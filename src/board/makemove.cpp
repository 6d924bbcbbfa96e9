#include <bit>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/board_tables.h"
#include "board/eval_tables.h"
#include "board/zobrist.h"

namespace kestrova {

namespace {

constexpr std::uint64_t bit(int square) { return std::uint64_t{1} << square; }

struct CastlingRule {
    int kingTo;
    int empty[3];
    int emptyCount;
    int safe[2];
    int rookFrom;
    int rookTo;
};

constexpr CastlingRule castlingRules[4] = {
    {62, {61, 62, 0}, 2, {61, 62}, 63, 61},
    {58, {57, 58, 59}, 3, {58, 59}, 56, 59},
    {6, {5, 6, 0}, 2, {5, 6}, 7, 5},
    {2, {1, 2, 3}, 3, {2, 3}, 0, 3},
};

const CastlingRule& castlingRuleFor(int kingTo) {
    switch (kingTo) {
        case 62: return castlingRules[0];
        case 58: return castlingRules[1];
        case 6: return castlingRules[2];
        default: return castlingRules[3];
    }
}

int firstMan(std::uint64_t men, bool rising) { return rising ? std::countr_zero(men) : 63 - std::countl_zero(men); }

}  // namespace

// From t outwards: the first man on each line decides whether a slider hits t.
bool Board::isAttacked(int bySide, int t) const {
    const std::uint64_t(&men)[6] = pieceBits[bySide];
    if ((knightStepBits[t] & men[KNIGHT]) || (pawnAttackerBits[bySide][t] & men[PAWN]) ||
        (kingStepBits[t] & men[KING])) {
        return true;
    }
    // Only a ray that holds a slider of the right kind needs its first man.
    const std::uint64_t straight = men[ROOK] | men[QUEEN];
    const std::uint64_t diagonal = men[BISHOP] | men[QUEEN];
    for (int d = 0; d < 4; ++d) {
        const std::uint64_t ray = rookRayBits[t][d];
        if ((ray & straight) && (straight & bit(firstMan(ray & occupied, rookRayRises[d])))) return true;
    }
    for (int d = 0; d < 4; ++d) {
        const std::uint64_t ray = bishopRayBits[t][d];
        if ((ray & diagonal) && (diagonal & bit(firstMan(ray & occupied, bishopRayRises[d])))) return true;
    }
    return false;
}

// Whether a slider of bySide now hits the king along the line through the
// square a man has left: the first man on that line from the king decides.
bool Board::exposesKing(int king, int from, int bySide) const {
    const int r = lineRay[king][from];
    if (r < 0) return false;
    const std::uint64_t(&theirs)[6] = pieceBits[bySide];
    const bool straight = r < 4;
    const std::uint64_t ray = straight ? rookRayBits[king][r] : bishopRayBits[king][r - 4];
    const std::uint64_t sliders = theirs[QUEEN] | (straight ? theirs[ROOK] : theirs[BISHOP]);
    if (!(ray & sliders)) return false;
    const bool rising = straight ? rookRayRises[r] : bishopRayRises[r - 4];
    return (sliders & bit(firstMan(ray & occupied, rising))) != 0;
}

template <bool KEYED>
bool Board::makeMoveKeyed(const Move& move) {
    const auto& minor = minorPieceTables.values;
    const int side = sideToMove;
    const int xside = otherSide;
    const int from = move.from;
    const int to = move.to;
    const int flags = move.flags;

    // Positions handed over by "white" and "black" (or a full stack) can offer
    // moves the position model has no room for; they are refused unmade.
    if (squarePiece[to] == KING || undoCount >= UNDO_STACK_SIZE) return false;
    if (flags & MOVE_EN_PASSANT) {
        const int v = side == BLACK ? to - 8 : to + 8;
        if (squareColor[v] != xside || squarePiece[v] != PAWN) return false;
    }
    if ((flags & MOVE_PROMOTION) && pieceLists.counts[side][move.promote] >= MAX_PER_TYPE) return false;

#ifdef KESTROVA_CHECK_EVAL
    // Tests edit positions by hand without a new key: what is checked is the
    // change the move makes to the key.
    const std::uint64_t scratchBefore = KEYED ? computeKey() : 0;
#endif

    // 1. Castling: never out of, through or into check, and only over empty squares.
    if (flags & MOVE_CASTLE) {
        if (sideToMoveInCheck()) return false;
        const CastlingRule& rule = castlingRuleFor(to);
        for (int i = 0; i < rule.emptyCount; ++i) {
            if (squareColor[rule.empty[i]] != EMPTY) return false;
        }
        if (isAttacked(xside, rule.safe[0]) || isAttacked(xside, rule.safe[1])) return false;
        whiteCastled = true;
        blackCastled = true;
        pieceLists.relocate(rule.rookTo, rule.rookFrom, ROOK, side);
        occupied ^= bit(rule.rookFrom) | bit(rule.rookTo);
        pieceBits[side][ROOK] ^= bit(rule.rookFrom) | bit(rule.rookTo);
        squareColor[rule.rookTo] = squareColor[rule.rookFrom];
        squarePiece[rule.rookTo] = squarePiece[rule.rookFrom];
        squareColor[rule.rookFrom] = EMPTY;
        squarePiece[rule.rookFrom] = EMPTY;
    }

    // 2. Undo record.
    UndoRecord& record = undoStack[undoCount];
    record.move = move;
    record.capturedPiece = squarePiece[to];
    record.castleRights = castleRights;
    record.epSquare = epSquare;
    record.halfmoveClock = halfmoveClock;
    if (KEYED) record.key = key;
    const ZobristKeys& z = zobristKeys;
    // The new key, worked out only when it is kept.
    std::uint64_t newKey = KEYED ? key ^ z.blackToMove : key;
    if (KEYED && epSquare != -1) newKey ^= z.epFile[epSquare & 7];
    if (KEYED && (flags & MOVE_CASTLE)) {
        const CastlingRule& rule = castlingRuleFor(to);
        newKey ^= z.pieces[side][ROOK][rule.rookFrom] ^ z.pieces[side][ROOK][rule.rookTo];
    }
    ++searchPly;
    ++undoCount;
    checkState[undoCount] = -1;

    // 3-5. Rights, en-passant square, fifty-move counter.
    castleRights &= castleMask[from] & castleMask[to];
    epSquare = (flags & MOVE_PAWN_DOUBLE) ? (side == BLACK ? to - 8 : to + 8) : -1;
    halfmoveClock = (flags & (MOVE_CAPTURE | MOVE_PAWN)) ? 0 : halfmoveClock + 1;
    if (KEYED && castleRights != record.castleRights) newKey ^= z.castling[record.castleRights] ^ z.castling[castleRights];
    if (KEYED && epSquare != -1) newKey ^= z.epFile[epSquare & 7];

    // 6. The captured man leaves its list.
    if (record.capturedPiece != EMPTY) {
        pieceLists.remove(to, record.capturedPiece, xside);
        pieceBits[xside][record.capturedPiece] ^= bit(to);
        minorTableSum[xside] -= minor[record.capturedPiece][to];
        if (KEYED) newKey ^= z.pieces[xside][record.capturedPiece][to];
    }

    // 7-9. The man moves, or the pawn turns into its promotion piece.
    squareColor[to] = side;
    if (flags & MOVE_PROMOTION) {
        pieceLists.remove(from, PAWN, side);
        pieceLists.add(to, move.promote, side);
        pieceBits[side][PAWN] ^= bit(from);
        pieceBits[side][move.promote] ^= bit(to);
        minorTableSum[side] += minor[move.promote][to];
        if (KEYED) newKey ^= z.pieces[side][PAWN][from] ^ z.pieces[side][move.promote][to];
        squarePiece[to] = move.promote;
    } else {
        pieceLists.relocate(to, from, squarePiece[from], side);
        pieceBits[side][squarePiece[from]] ^= bit(from) | bit(to);
        minorTableSum[side] += minor[squarePiece[from]][to] - minor[squarePiece[from]][from];
        if (KEYED) newKey ^= z.pieces[side][squarePiece[from]][from] ^ z.pieces[side][squarePiece[from]][to];
        squarePiece[to] = squarePiece[from];
    }
    squareColor[from] = EMPTY;
    squarePiece[from] = EMPTY;
    occupied = (occupied & ~bit(from)) | bit(to);

    // 10. En passant: the pawn passed by leaves the board.
    if (flags & MOVE_EN_PASSANT) {
        const int v = side == BLACK ? to - 8 : to + 8;
        pieceLists.remove(v, PAWN, xside);
        pieceBits[xside][PAWN] ^= bit(v);
        squareColor[v] = EMPTY;
        squarePiece[v] = EMPTY;
        occupied &= ~bit(v);
        if (KEYED) newKey ^= z.pieces[xside][PAWN][v];
    }

    // 11. Swap sides.
    sideToMove = side ^ 1;
    otherSide = xside ^ 1;
    if (KEYED) key = newKey;

    // 12. A move that leaves the mover's king attacked is taken back. Out of
    // a position known to be free of check (as it is after generateMoves), a
    // man other than the king can only have opened the line through the
    // square it left; otherwise the king is tested in full.
    const int king = pieceLists.squares[side][KING][0];
    const bool lineTestSuffices = checkState[undoCount - 1] == 0 && king != to && !(flags & (MOVE_CASTLE | MOVE_EN_PASSANT));
    const bool exposed = lineTestSuffices ? exposesKing(king, from, side ^ 1) : isAttacked(sideToMove, king);
#ifdef KESTROVA_CHECK_EVAL
    if (exposed != isAttacked(sideToMove, king)) {
        std::fprintf(stderr, "makeMove: the line test disagrees with the attack test on %s\n", move.moveText().c_str());
        std::abort();
    }
#endif
    if (exposed) {
        takeBackKeyed<KEYED>();
        return false;
    }
#ifdef KESTROVA_CHECK_EVAL
    if (KEYED && (key ^ record.key) != (computeKey() ^ scratchBefore)) {
        std::fprintf(stderr, "makeMove: the kept key differs from the key from scratch after %s\n", move.moveText().c_str());
        std::abort();
    }
#endif
    return true;
}

template bool Board::makeMoveKeyed<true>(const Move& move);
template bool Board::makeMoveKeyed<false>(const Move& move);
template void Board::takeBackKeyed<true>();
template void Board::takeBackKeyed<false>();

std::uint64_t Board::computeKey() const {
    const ZobristKeys& z = zobristKeys;
    std::uint64_t k = z.castling[castleRights];
    if (sideToMove == BLACK) k ^= z.blackToMove;
    if (epSquare != -1) k ^= z.epFile[epSquare & 7];
    for (int s = 0; s < 64; ++s) {
        if (squarePiece[s] != EMPTY) k ^= z.pieces[squareColor[s]][squarePiece[s]][s];
    }
    return k;
}

template <bool KEYED>
void Board::takeBackKeyed() {
    const auto& minor = minorPieceTables.values;
    sideToMove ^= 1;
    otherSide ^= 1;
    const int side = sideToMove;
    const int xside = otherSide;
    --searchPly;
    --undoCount;
    const UndoRecord& record = undoStack[undoCount];
    const Move& m = record.move;
    castleRights = record.castleRights;
    epSquare = record.epSquare;
    halfmoveClock = record.halfmoveClock;
    if (KEYED) key = record.key;

    squareColor[m.from] = side;
    occupied |= bit(m.from);
    if (m.flags & MOVE_PROMOTION) {
        pieceLists.add(m.from, PAWN, side);
        pieceLists.remove(m.to, m.promote, side);
        pieceBits[side][PAWN] ^= bit(m.from);
        pieceBits[side][m.promote] ^= bit(m.to);
        minorTableSum[side] -= minor[m.promote][m.to];
        squarePiece[m.from] = PAWN;
    } else {
        pieceLists.relocate(m.from, m.to, squarePiece[m.to], side);
        pieceBits[side][squarePiece[m.to]] ^= bit(m.from) | bit(m.to);
        minorTableSum[side] += minor[squarePiece[m.to]][m.from] - minor[squarePiece[m.to]][m.to];
        squarePiece[m.from] = squarePiece[m.to];
    }

    if (record.capturedPiece != EMPTY) {
        pieceLists.add(m.to, record.capturedPiece, xside);
        pieceBits[xside][record.capturedPiece] ^= bit(m.to);
        minorTableSum[xside] += minor[record.capturedPiece][m.to];
        squareColor[m.to] = xside;
        squarePiece[m.to] = record.capturedPiece;
    } else {
        squareColor[m.to] = EMPTY;
        squarePiece[m.to] = EMPTY;
        occupied &= ~bit(m.to);
    }

    if (m.flags & MOVE_CASTLE) {
        whiteCastled = false;
        blackCastled = false;
        const CastlingRule& rule = castlingRuleFor(m.to);
        pieceLists.relocate(rule.rookFrom, rule.rookTo, ROOK, side);
        occupied ^= bit(rule.rookFrom) | bit(rule.rookTo);
        pieceBits[side][ROOK] ^= bit(rule.rookFrom) | bit(rule.rookTo);
        squareColor[rule.rookFrom] = side;
        squarePiece[rule.rookFrom] = ROOK;
        squareColor[rule.rookTo] = EMPTY;
        squarePiece[rule.rookTo] = EMPTY;
    }

    if (m.flags & MOVE_EN_PASSANT) {
        const int v = side == BLACK ? m.to - 8 : m.to + 8;
        pieceLists.add(v, PAWN, xside);
        pieceBits[xside][PAWN] ^= bit(v);
        occupied |= bit(v);
        squareColor[v] = xside;
        squarePiece[v] = PAWN;
    }
}

}  // namespace kestrova
