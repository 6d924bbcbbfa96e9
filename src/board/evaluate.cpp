// Static evaluation: material, piece-square tables, pawn structure, king
// shelter, rook placement and mobility, scored for White and Black apart and
// returned from the side to move's point of view.

#include <bit>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/eval_tables.h"
#include "board/evaluation_terms.h"

namespace kestrova {

namespace {

// The black tables must stay the white ones turned upside down, and the shade
// table must stay a checkerboard; a typo in either would skew one colour only.
constexpr bool mirroredTopToBottom(const int (&white)[64], const int (&black)[64]) {
    for (int sq = 0; sq < 64; ++sq) {
        if (black[sq] != white[sq ^ 56]) return false;
    }
    return true;
}

constexpr bool isCheckerboard(const int (&shade)[64]) {
    for (int sq = 0; sq < 64; ++sq) {
        if (shade[sq] != ((sq >> 3) + (sq & 7)) % 2) return false;
    }
    return true;
}

static_assert(mirroredTopToBottom(whitePawnTable, blackPawnTable));
static_assert(mirroredTopToBottom(whiteKingTable, blackKingTable));
static_assert(mirroredTopToBottom(whitePawnEndgameTable, blackPawnEndgameTable));
static_assert(mirroredTopToBottom(knightTable, knightTable));
static_assert(mirroredTopToBottom(bishopTable, bishopTable));
static_assert(mirroredTopToBottom(kingEndgameTable, kingEndgameTable));
static_assert(isCheckerboard(squareShade));

// Row 7 is rank 1, row 0 rank 8.
constexpr int WHITE_BACK_ROW = 7;
constexpr int BLACK_BACK_ROW = 0;

int nonPawnMaterial(const PieceList& lists, int colour) {
    return materialWeight[KNIGHT] * lists.counts[colour][KNIGHT] +
           materialWeight[BISHOP] * lists.counts[colour][BISHOP] +
           materialWeight[ROOK] * lists.counts[colour][ROOK] +
           materialWeight[QUEEN] * lists.counts[colour][QUEEN];
}

// Pawns, minor pieces and kings of either colour stand between two rooks;
// queens, rooks and empty squares let them see each other.
bool blocksRooks(int piece) {
    return piece == PAWN || piece == KNIGHT || piece == BISHOP || piece == KING;
}

// The first two rooks of the list earn a bonus when they see each other
// along a row or a file. A lone rook on its back rank, cut off from the
// centre by its own king (king on b1/c1 with the rook nearer the a-file, or
// on f1/g1 with the rook nearer the h-file), is penalised.
int rookCooperation(const int (&squarePiece)[64], const int* rooks, int rookCount, int king,
                    int backRow) {
    if (rookCount >= 2) {
        const int lo = rooks[0] < rooks[1] ? rooks[0] : rooks[1];
        const int hi = rooks[0] < rooks[1] ? rooks[1] : rooks[0];
        int step = 0;
        if ((lo >> 3) == (hi >> 3)) {
            step = 1;
        } else if ((lo & 7) == (hi & 7)) {
            step = 8;
        } else {
            return 0;
        }
        int sq = lo + step;
        while (sq < hi && !blocksRooks(squarePiece[sq])) sq += step;
        return sq == hi ? CONNECTED_ROOKS_BONUS : 0;
    }
    if (rookCount == 1) {
        const int rook = rooks[0];
        const int base = backRow * 8;  // a1 for White, a8 for Black
        if ((rook >> 3) == backRow &&
            ((king <= base + 2 && rook < king) || (king >= base + 5 && rook > king))) {
            return TRAPPED_ROOK_PENALTY;
        }
    }
    return 0;
}

}  // namespace

bool Board::isInsufficientMaterial() const {
    const int (&c)[2][6] = pieceLists.counts;
    if (c[WHITE][PAWN] + c[BLACK][PAWN] + c[WHITE][ROOK] + c[BLACK][ROOK] + c[WHITE][QUEEN] +
            c[BLACK][QUEEN] !=
        0) {
        return false;
    }
    const int knights = c[WHITE][KNIGHT] + c[BLACK][KNIGHT];
    const int bishops = c[WHITE][BISHOP] + c[BLACK][BISHOP];

    // Bare kings, or a single minor piece on the whole board.
    if (knights + bishops <= 1) return true;

    // One bishop each, both running on squares of one shade.
    return knights == 0 && c[WHITE][BISHOP] == 1 && c[BLACK][BISHOP] == 1 &&
           squareShade[pieceLists.squares[WHITE][BISHOP][0]] ==
               squareShade[pieceLists.squares[BLACK][BISHOP][0]];
}

int Board::whiteShieldScore(int fileIndex) const {
    int score = 0;
    switch (whitePawnRow[fileIndex]) {
        case 6: break;                   // unmoved
        case 5: score -= 10; break;      // one step forward
        case 0: score -= 25; break;      // no pawn of our own
        default: score -= 20; break;     // advanced further
    }
    switch (blackPawnRow[fileIndex]) {
        case 7: score -= 15; break;      // the file is open to the enemy
        case 5: score -= 10; break;      // enemy pawn on rank 3
        case 4: score -= 5; break;       // enemy pawn on rank 4
        default: break;
    }
    return score;
}

int Board::blackShieldScore(int fileIndex) const {
    int score = 0;
    switch (blackPawnRow[fileIndex]) {
        case 1: break;                   // unmoved
        case 2: score -= 10; break;      // one step forward
        case 7: score -= 25; break;      // no pawn of our own
        default: score -= 20; break;     // advanced further
    }
    switch (whitePawnRow[fileIndex]) {
        case 0: score -= 15; break;      // the file is open to the enemy
        case 2: score -= 10; break;      // enemy pawn on rank 6
        case 3: score -= 5; break;       // enemy pawn on rank 5
        default: break;
    }
    return score;
}

int Board::evaluateFromScratch() {
    const PieceList& lists = pieceLists;
    const int (&count)[2][6] = lists.counts;

    // Step 1. Non-pawn material, kept for the shelter and castling tests.
    materialWhite = nonPawnMaterial(lists, WHITE);
    materialBlack = nonPawnMaterial(lists, BLACK);

    // Step 2. The phase follows White's material alone.
    const bool endgame = materialWhite <= ENDGAME_MATERIAL;

    // Step 3. Positions in which nobody can mate are dead draws.
    if (endgame && isInsufficientMaterial()) return 0;

    int white = 0;
    int black = 0;

    // Step 4. Reward the side with more pieces.
    if (materialBlack < materialWhite) white += MATERIAL_LEAD_BONUS;
    if (materialBlack > materialWhite) black += MATERIAL_LEAD_BONUS;

    // Step 5. When ahead, trading pieces off helps: reward the leader when the
    // opponent has fewer pieces than at the root.
    const int totalWhite = materialWhite + materialWeight[PAWN] * count[WHITE][PAWN];
    const int totalBlack = materialBlack + materialWeight[PAWN] * count[BLACK][PAWN];
    if (totalBlack < totalWhite && materialBlack < rootMaterialBlack) white += TRADE_DOWN_BONUS;
    if (totalBlack > totalWhite && materialWhite < rootMaterialWhite) black += TRADE_DOWN_BONUS;

    // Step 6. The pawn picture: per file the rearmost pawn of each colour.
    // Entries 0 and 9 stay empty so that the a- and h-file need no edge test.
    for (int i = 0; i < 10; ++i) {
        whitePawnRow[i] = 0;
        blackPawnRow[i] = 7;
    }
    const int* whitePawns = lists.squares[WHITE][PAWN];
    const int* blackPawns = lists.squares[BLACK][PAWN];
    for (int i = 0; i < count[WHITE][PAWN]; ++i) {
        const int sq = whitePawns[i];
        int& row = whitePawnRow[(sq & 7) + 1];
        if ((sq >> 3) > row) row = sq >> 3;
    }
    for (int i = 0; i < count[BLACK][PAWN]; ++i) {
        const int sq = blackPawns[i];
        int& row = blackPawnRow[(sq & 7) + 1];
        if ((sq >> 3) < row) row = sq >> 3;
    }

    // Step 7. Castling matters only while the opponent can still attack.
    if (!endgame) {
        if (materialBlack > ENDGAME_MATERIAL) {
            if (whiteCastled) {
                white += CASTLED_BONUS;
            } else if ((castleRights & (CASTLE_WHITE_KINGSIDE | CASTLE_WHITE_QUEENSIDE)) ==
                       (CASTLE_WHITE_KINGSIDE | CASTLE_WHITE_QUEENSIDE)) {
                white += UNCASTLED_PENALTY;
            }
        }
        // materialWhite > ENDGAME_MATERIAL holds here.
        if (blackCastled) {
            black += CASTLED_BONUS;
        } else if ((castleRights & (CASTLE_BLACK_KINGSIDE | CASTLE_BLACK_QUEENSIDE)) ==
                   (CASTLE_BLACK_KINGSIDE | CASTLE_BLACK_QUEENSIDE)) {
            black += UNCASTLED_PENALTY;
        }
    }

    // Step 8. Pawns: table value, then doubled, isolated or backward, passed.
    const int* whitePawnValues = endgame ? whitePawnEndgameTable : whitePawnTable;
    const int* blackPawnValues = endgame ? blackPawnEndgameTable : blackPawnTable;
    for (int i = 0; i < count[WHITE][PAWN]; ++i) {
        const int sq = whitePawns[i];
        const int row = sq >> 3;
        const int file = sq & 7;
        const int f = file + 1;
        white += materialWeight[PAWN] + whitePawnValues[sq];
        if (row < whitePawnRow[f]) white += DOUBLED_PAWN_PENALTY;
        if (whitePawnRow[f - 1] == 0 && whitePawnRow[f + 1] == 0) {
            white += blackPawnRow[f] == 7 ? ISOLATED_OPEN_PAWN_PENALTY : ISOLATED_PAWN_PENALTY;
        } else if (sq > 23 && whitePawnRow[f - 1] < row && whitePawnRow[f + 1] < row) {
            // Its neighbours have all gone ahead and a black pawn guards the
            // square in front of it.
            const bool guarded =
                (file != 7 && squarePiece[sq - 15] == PAWN && squareColor[sq - 15] == BLACK) ||
                (file != 0 && squarePiece[sq - 17] == PAWN && squareColor[sq - 17] == BLACK);
            if (guarded) {
                white += blackPawnRow[f] == 7 ? BACKWARD_OPEN_PAWN_PENALTY : BACKWARD_PAWN_PENALTY;
            }
        }
        if (blackPawnRow[f - 1] >= row && blackPawnRow[f] >= row && blackPawnRow[f + 1] >= row) {
            white += PASSED_PAWN_BONUS * (7 - row);
        }
    }
    for (int i = 0; i < count[BLACK][PAWN]; ++i) {
        const int sq = blackPawns[i];
        const int row = sq >> 3;
        const int file = sq & 7;
        const int f = file + 1;
        black += materialWeight[PAWN] + blackPawnValues[sq];
        if (row > blackPawnRow[f]) black += DOUBLED_PAWN_PENALTY;
        if (blackPawnRow[f - 1] == 7 && blackPawnRow[f + 1] == 7) {
            black += whitePawnRow[f] == 0 ? ISOLATED_OPEN_PAWN_PENALTY : ISOLATED_PAWN_PENALTY;
        } else if (sq < 40 && row < blackPawnRow[f - 1] && row < blackPawnRow[f + 1]) {
            const bool guarded =
                (file != 0 && squarePiece[sq + 15] == PAWN && squareColor[sq + 15] == WHITE) ||
                (file != 7 && squarePiece[sq + 17] == PAWN && squareColor[sq + 17] == WHITE);
            if (guarded) {
                black += whitePawnRow[f] == 0 ? BACKWARD_OPEN_PAWN_PENALTY : BACKWARD_PAWN_PENALTY;
            }
        }
        if (row >= whitePawnRow[f - 1] && row >= whitePawnRow[f] && row >= whitePawnRow[f + 1]) {
            black += PASSED_PAWN_BONUS * row;
        }
    }

    // Step 9. Kings: shelter on the back rank in the middlegame, the centre
    // in the endgame. The third file out counts half, halved by an arithmetic
    // shift (-25 gives -13).
    const int whiteKing = lists.squares[WHITE][KING][0];
    const int blackKing = lists.squares[BLACK][KING][0];
    if (endgame) {
        white += kingEndgameTable[whiteKing];
        black += kingEndgameTable[blackKing];
    } else {
        white += whiteKingTable[whiteKing];
        if ((whiteKing >> 3) == WHITE_BACK_ROW) {
            const int file = whiteKing & 7;
            if (file <= 2) {
                white += whiteShieldScore(1) + whiteShieldScore(2) + (whiteShieldScore(3) >> 1);
            } else if (file >= 5) {
                white += whiteShieldScore(8) + whiteShieldScore(7) + (whiteShieldScore(6) >> 1);
            }
        }
        black += blackKingTable[blackKing];
        if ((blackKing >> 3) == BLACK_BACK_ROW) {
            const int file = blackKing & 7;
            if (file <= 2) {
                black += blackShieldScore(1) + blackShieldScore(2) + (blackShieldScore(3) >> 1);
            } else if (file >= 5) {
                black += blackShieldScore(8) + blackShieldScore(7) + (blackShieldScore(6) >> 1);
            }
        }
    }

    // Step 10. Rooks: material, then in the middlegame files, the seventh
    // rank and how the rooks work together.
    const int* whiteRooks = lists.squares[WHITE][ROOK];
    const int* blackRooks = lists.squares[BLACK][ROOK];
    white += materialWeight[ROOK] * count[WHITE][ROOK];
    black += materialWeight[ROOK] * count[BLACK][ROOK];
    if (!endgame) {
        for (int i = 0; i < count[WHITE][ROOK]; ++i) {
            const int sq = whiteRooks[i];
            const int f = (sq & 7) + 1;
            if (whitePawnRow[f] == 0) {
                white += blackPawnRow[f] == 7 ? ROOK_OPEN_FILE_BONUS : ROOK_HALF_OPEN_FILE_BONUS;
            }
            if ((sq >> 3) == 1) white += ROOK_SEVENTH_RANK_BONUS;
        }
        for (int i = 0; i < count[BLACK][ROOK]; ++i) {
            const int sq = blackRooks[i];
            const int f = (sq & 7) + 1;
            if (blackPawnRow[f] == 7) {
                black += whitePawnRow[f] == 0 ? ROOK_OPEN_FILE_BONUS : ROOK_HALF_OPEN_FILE_BONUS;
            }
            if ((sq >> 3) == 6) black += ROOK_SEVENTH_RANK_BONUS;
        }
        white += rookCooperation(squarePiece, whiteRooks, count[WHITE][ROOK], whiteKing,
                                 WHITE_BACK_ROW);
        black += rookCooperation(squarePiece, blackRooks, count[BLACK][ROOK], blackKing,
                                 BLACK_BACK_ROW);
    }

    // Step 11. Minor pieces by table, queens by material.
    const int* whiteBishops = lists.squares[WHITE][BISHOP];
    const int* blackBishops = lists.squares[BLACK][BISHOP];
    for (int i = 0; i < count[WHITE][BISHOP]; ++i) {
        white += materialWeight[BISHOP] + bishopTable[whiteBishops[i]];
    }
    for (int i = 0; i < count[BLACK][BISHOP]; ++i) {
        black += materialWeight[BISHOP] + bishopTable[blackBishops[i]];
    }
    const int* whiteKnights = lists.squares[WHITE][KNIGHT];
    const int* blackKnights = lists.squares[BLACK][KNIGHT];
    for (int i = 0; i < count[WHITE][KNIGHT]; ++i) {
        white += materialWeight[KNIGHT] + knightTable[whiteKnights[i]];
    }
    for (int i = 0; i < count[BLACK][KNIGHT]; ++i) {
        black += materialWeight[KNIGHT] + knightTable[blackKnights[i]];
    }
    white += materialWeight[QUEEN] * count[WHITE][QUEEN];
    black += materialWeight[QUEEN] * count[BLACK][QUEEN];

    // Step 12. The pair proper: a third bishop from promotion earns nothing.
    if (count[WHITE][BISHOP] == 2) white += BISHOP_PAIR_BONUS;
    if (count[BLACK][BISHOP] == 2) black += BISHOP_PAIR_BONUS;

    // Step 13. Bishop and queen mobility as the last generation counted it.
    if (!endgame) {
        white += mobility[WHITE];
        black += mobility[BLACK];
    }

    // Step 14. From the side to move's point of view.
    return sideToMove == WHITE ? white - black : black - white;
}

namespace {

constexpr std::uint64_t bit(int square) { return std::uint64_t{1} << square; }

// Bit f set when the set holds a man on file f.
std::uint8_t filesOf(std::uint64_t men) {
    men |= men >> 32;
    men |= men >> 16;
    men |= men >> 8;
    return static_cast<std::uint8_t>(men);
}

int pawnSlot(std::uint64_t white, std::uint64_t black) {
    const std::uint64_t mixed = white * 0x9E3779B97F4A7C15ULL ^ (black + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<int>(mixed >> (64 - PAWN_TABLE_BITS));
}

}  // namespace

// The pawn terms of the evaluation below, worked out once per arrangement of
// pawns: the same sums in the same order, over the pawn sets instead of the
// lists (the order of the pawns does not change a sum).
const PawnEntry& Board::pawnEntry() {
    const std::uint64_t whitePawns = pieceBits[WHITE][PAWN];
    const std::uint64_t blackPawns = pieceBits[BLACK][PAWN];
    PawnEntry& entry = pawnTable[pawnSlot(whitePawns, blackPawns)];
    if (entry.pawns[WHITE] == whitePawns && entry.pawns[BLACK] == blackPawns) return entry;

    for (int i = 0; i < 10; ++i) {
        whitePawnRow[i] = 0;
        blackPawnRow[i] = 7;
    }
    for (std::uint64_t men = whitePawns; men != 0; men &= men - 1) {
        const int sq = std::countr_zero(men);
        int& row = whitePawnRow[(sq & 7) + 1];
        if ((sq >> 3) > row) row = sq >> 3;
    }
    for (std::uint64_t men = blackPawns; men != 0; men &= men - 1) {
        const int sq = std::countr_zero(men);
        int& row = blackPawnRow[(sq & 7) + 1];
        if ((sq >> 3) < row) row = sq >> 3;
    }

    int middlegame = 0;
    int endgame = 0;
    for (std::uint64_t men = whitePawns; men != 0; men &= men - 1) {
        const int sq = std::countr_zero(men);
        const int row = sq >> 3;
        const int file = sq & 7;
        const int f = file + 1;
        int score = materialWeight[PAWN];
        if (row < whitePawnRow[f]) score += DOUBLED_PAWN_PENALTY;
        if (whitePawnRow[f - 1] == 0 && whitePawnRow[f + 1] == 0) {
            score += blackPawnRow[f] == 7 ? ISOLATED_OPEN_PAWN_PENALTY : ISOLATED_PAWN_PENALTY;
        } else if (sq > 23 && whitePawnRow[f - 1] < row && whitePawnRow[f + 1] < row) {
            const bool guarded = (file != 7 && (blackPawns & bit(sq - 15))) || (file != 0 && (blackPawns & bit(sq - 17)));
            if (guarded) score += blackPawnRow[f] == 7 ? BACKWARD_OPEN_PAWN_PENALTY : BACKWARD_PAWN_PENALTY;
        }
        if (blackPawnRow[f - 1] >= row && blackPawnRow[f] >= row && blackPawnRow[f + 1] >= row) {
            score += PASSED_PAWN_BONUS * (7 - row);
        }
        middlegame += score + whitePawnTable[sq];
        endgame += score + whitePawnEndgameTable[sq];
    }
    for (std::uint64_t men = blackPawns; men != 0; men &= men - 1) {
        const int sq = std::countr_zero(men);
        const int row = sq >> 3;
        const int file = sq & 7;
        const int f = file + 1;
        int score = materialWeight[PAWN];
        if (row > blackPawnRow[f]) score += DOUBLED_PAWN_PENALTY;
        if (blackPawnRow[f - 1] == 7 && blackPawnRow[f + 1] == 7) {
            score += whitePawnRow[f] == 0 ? ISOLATED_OPEN_PAWN_PENALTY : ISOLATED_PAWN_PENALTY;
        } else if (sq < 40 && row < blackPawnRow[f - 1] && row < blackPawnRow[f + 1]) {
            const bool guarded = (file != 0 && (whitePawns & bit(sq + 15))) || (file != 7 && (whitePawns & bit(sq + 17)));
            if (guarded) score += whitePawnRow[f] == 0 ? BACKWARD_OPEN_PAWN_PENALTY : BACKWARD_PAWN_PENALTY;
        }
        if (row >= whitePawnRow[f - 1] && row >= whitePawnRow[f] && row >= whitePawnRow[f + 1]) {
            score += PASSED_PAWN_BONUS * row;
        }
        middlegame -= score + blackPawnTable[sq];
        endgame -= score + blackPawnEndgameTable[sq];
    }

    entry.pawns[WHITE] = whitePawns;
    entry.pawns[BLACK] = blackPawns;
    entry.score[0] = static_cast<std::int16_t>(middlegame);
    entry.score[1] = static_cast<std::int16_t>(endgame);
    entry.shelter[WHITE][0] = static_cast<std::int16_t>(whiteShieldScore(1) + whiteShieldScore(2) + (whiteShieldScore(3) >> 1));
    entry.shelter[WHITE][1] = static_cast<std::int16_t>(whiteShieldScore(8) + whiteShieldScore(7) + (whiteShieldScore(6) >> 1));
    entry.shelter[BLACK][0] = static_cast<std::int16_t>(blackShieldScore(1) + blackShieldScore(2) + (blackShieldScore(3) >> 1));
    entry.shelter[BLACK][1] = static_cast<std::int16_t>(blackShieldScore(8) + blackShieldScore(7) + (blackShieldScore(6) >> 1));
    entry.files[WHITE] = filesOf(whitePawns);
    entry.files[BLACK] = filesOf(blackPawns);
    return entry;
}

// The steps of evaluateFromScratch, with the pawn terms looked up and the
// minor pieces' table values summed by make and take back.
int Board::evaluate() {
    const PieceList& lists = pieceLists;
    const int (&count)[2][6] = lists.counts;

    // Material and phase.
    const int whiteMaterial = nonPawnMaterial(lists, WHITE);
    const int blackMaterial = nonPawnMaterial(lists, BLACK);
    const bool endgame = whiteMaterial <= ENDGAME_MATERIAL;
    if (endgame && isInsufficientMaterial()) return checkedScore(0);

    int white = 0;
    int black = 0;
    if (blackMaterial < whiteMaterial) white += MATERIAL_LEAD_BONUS;
    if (blackMaterial > whiteMaterial) black += MATERIAL_LEAD_BONUS;
    const int totalWhite = whiteMaterial + materialWeight[PAWN] * count[WHITE][PAWN];
    const int totalBlack = blackMaterial + materialWeight[PAWN] * count[BLACK][PAWN];
    if (totalBlack < totalWhite && blackMaterial < rootMaterialBlack) white += TRADE_DOWN_BONUS;
    if (totalBlack > totalWhite && whiteMaterial < rootMaterialWhite) black += TRADE_DOWN_BONUS;

    // Castling.
    if (!endgame) {
        if (blackMaterial > ENDGAME_MATERIAL) {
            if (whiteCastled) {
                white += CASTLED_BONUS;
            } else if ((castleRights & (CASTLE_WHITE_KINGSIDE | CASTLE_WHITE_QUEENSIDE)) ==
                       (CASTLE_WHITE_KINGSIDE | CASTLE_WHITE_QUEENSIDE)) {
                white += UNCASTLED_PENALTY;
            }
        }
        if (blackCastled) {
            black += CASTLED_BONUS;
        } else if ((castleRights & (CASTLE_BLACK_KINGSIDE | CASTLE_BLACK_QUEENSIDE)) ==
                   (CASTLE_BLACK_KINGSIDE | CASTLE_BLACK_QUEENSIDE)) {
            black += UNCASTLED_PENALTY;
        }
    }

    // Pawns.
    const PawnEntry& pawns = pawnEntry();
    white += pawns.score[endgame ? 1 : 0];

    // Kings.
    const int whiteKing = lists.squares[WHITE][KING][0];
    const int blackKing = lists.squares[BLACK][KING][0];
    if (endgame) {
        white += kingEndgameTable[whiteKing];
        black += kingEndgameTable[blackKing];
    } else {
        white += whiteKingTable[whiteKing];
        if ((whiteKing >> 3) == WHITE_BACK_ROW) {
            const int file = whiteKing & 7;
            if (file <= 2) {
                white += pawns.shelter[WHITE][0];
            } else if (file >= 5) {
                white += pawns.shelter[WHITE][1];
            }
        }
        black += blackKingTable[blackKing];
        if ((blackKing >> 3) == BLACK_BACK_ROW) {
            const int file = blackKing & 7;
            if (file <= 2) {
                black += pawns.shelter[BLACK][0];
            } else if (file >= 5) {
                black += pawns.shelter[BLACK][1];
            }
        }
    }

    // Rooks.
    const int* whiteRooks = lists.squares[WHITE][ROOK];
    const int* blackRooks = lists.squares[BLACK][ROOK];
    white += materialWeight[ROOK] * count[WHITE][ROOK];
    black += materialWeight[ROOK] * count[BLACK][ROOK];
    if (!endgame) {
        for (int i = 0; i < count[WHITE][ROOK]; ++i) {
            const int sq = whiteRooks[i];
            const int file = 1 << (sq & 7);
            if (!(pawns.files[WHITE] & file)) {
                white += (pawns.files[BLACK] & file) ? ROOK_HALF_OPEN_FILE_BONUS : ROOK_OPEN_FILE_BONUS;
            }
            if ((sq >> 3) == 1) white += ROOK_SEVENTH_RANK_BONUS;
        }
        for (int i = 0; i < count[BLACK][ROOK]; ++i) {
            const int sq = blackRooks[i];
            const int file = 1 << (sq & 7);
            if (!(pawns.files[BLACK] & file)) {
                black += (pawns.files[WHITE] & file) ? ROOK_HALF_OPEN_FILE_BONUS : ROOK_OPEN_FILE_BONUS;
            }
            if ((sq >> 3) == 6) black += ROOK_SEVENTH_RANK_BONUS;
        }
        white += rookCooperation(squarePiece, whiteRooks, count[WHITE][ROOK], whiteKing, WHITE_BACK_ROW);
        black += rookCooperation(squarePiece, blackRooks, count[BLACK][ROOK], blackKing, BLACK_BACK_ROW);
    }

    // Minor pieces and queens.
    white += minorTableSum[WHITE];
    black += minorTableSum[BLACK];
    white += materialWeight[BISHOP] * count[WHITE][BISHOP] + materialWeight[KNIGHT] * count[WHITE][KNIGHT] +
             materialWeight[QUEEN] * count[WHITE][QUEEN];
    black += materialWeight[BISHOP] * count[BLACK][BISHOP] + materialWeight[KNIGHT] * count[BLACK][KNIGHT] +
             materialWeight[QUEEN] * count[BLACK][QUEEN];
    if (count[WHITE][BISHOP] == 2) white += BISHOP_PAIR_BONUS;
    if (count[BLACK][BISHOP] == 2) black += BISHOP_PAIR_BONUS;

    // Mobility.
    if (!endgame) {
        white += mobility[WHITE];
        black += mobility[BLACK];
    }
    return checkedScore(sideToMove == WHITE ? white - black : black - white);
}

// With KESTROVA_CHECK_EVAL every score of the fast path is compared with the
// from-scratch one, and a difference stops the program.
int Board::checkedScore(int score) {
#ifdef KESTROVA_CHECK_EVAL
    const int reference = evaluateFromScratch();
    if (score != reference) {
        std::fprintf(stderr, "evaluate: %d, from scratch: %d\n", score, reference);
        std::abort();
    }
#endif
    return score;
}

// The same steps as evaluate(), each score booked to its term and colour.
// Kept apart so that evaluate() carries no bookkeeping; a test holds the two
// to the same totals.
EvaluationTerms evaluationTerms(Board& b) {
    using T = EvaluationTerms;
    EvaluationTerms e;
    auto& t = e.terms;
    const PieceList& lists = b.pieceLists;
    const int (&count)[2][6] = lists.counts;

    b.materialWhite = nonPawnMaterial(lists, WHITE);
    b.materialBlack = nonPawnMaterial(lists, BLACK);
    const int nonPawn[2] = {b.materialWhite, b.materialBlack};
    const int rootNonPawn[2] = {b.rootMaterialWhite, b.rootMaterialBlack};
    e.endgame = b.materialWhite <= ENDGAME_MATERIAL;
    e.deadDraw = e.endgame && b.isInsufficientMaterial();

    for (int i = 0; i < 10; ++i) {
        b.whitePawnRow[i] = 0;
        b.blackPawnRow[i] = 7;
    }
    for (int i = 0; i < count[WHITE][PAWN]; ++i) {
        const int sq = lists.squares[WHITE][PAWN][i];
        int& row = b.whitePawnRow[(sq & 7) + 1];
        if ((sq >> 3) > row) row = sq >> 3;
    }
    for (int i = 0; i < count[BLACK][PAWN]; ++i) {
        const int sq = lists.squares[BLACK][PAWN][i];
        int& row = b.blackPawnRow[(sq & 7) + 1];
        if ((sq >> 3) < row) row = sq >> 3;
    }

    for (int c = WHITE; c <= BLACK; ++c) {
        const int o = c ^ 1;
        // Rows and squares seen from this colour: "ahead" is up for White.
        const int* own = c == WHITE ? b.whitePawnRow : b.blackPawnRow;
        const int* their = c == WHITE ? b.blackPawnRow : b.whitePawnRow;
        const int noOwn = c == WHITE ? 0 : 7;
        const int noTheirs = c == WHITE ? 7 : 0;

        // Material, the lead in pieces and trading down when ahead.
        int& material = t[T::MATERIAL][c];
        for (int type = PAWN; type <= QUEEN; ++type) material += materialWeight[type] * count[c][type];
        if (nonPawn[o] < nonPawn[c]) material += MATERIAL_LEAD_BONUS;
        const int total = nonPawn[c] + materialWeight[PAWN] * count[c][PAWN];
        const int otherTotal = nonPawn[o] + materialWeight[PAWN] * count[o][PAWN];
        if (otherTotal < total && nonPawn[o] < rootNonPawn[o]) material += TRADE_DOWN_BONUS;

        // Pawns: the table, then doubled, isolated or backward, passed.
        const int* pawnValues = c == WHITE ? (e.endgame ? whitePawnEndgameTable : whitePawnTable)
                                           : (e.endgame ? blackPawnEndgameTable : blackPawnTable);
        for (int i = 0; i < count[c][PAWN]; ++i) {
            const int sq = lists.squares[c][PAWN][i];
            const int row = sq >> 3;
            const int file = sq & 7;
            const int f = file + 1;
            t[T::PIECE_SQUARE][c] += pawnValues[sq];
            int& structure = t[T::PAWN_STRUCTURE][c];
            const bool behind = c == WHITE ? row < own[f] : row > own[f];
            if (behind) structure += DOUBLED_PAWN_PENALTY;
            if (own[f - 1] == noOwn && own[f + 1] == noOwn) {
                structure += their[f] == noTheirs ? ISOLATED_OPEN_PAWN_PENALTY : ISOLATED_PAWN_PENALTY;
            } else if (c == WHITE ? (sq > 23 && own[f - 1] < row && own[f + 1] < row)
                                  : (sq < 40 && row < own[f - 1] && row < own[f + 1])) {
                const int left = c == WHITE ? sq - 17 : sq + 15;
                const int right = c == WHITE ? sq - 15 : sq + 17;
                const bool guarded =
                    (file != 0 && b.squarePiece[left] == PAWN && b.squareColor[left] == o) ||
                    (file != 7 && b.squarePiece[right] == PAWN && b.squareColor[right] == o);
                if (guarded) structure += their[f] == noTheirs ? BACKWARD_OPEN_PAWN_PENALTY : BACKWARD_PAWN_PENALTY;
            }
            const bool passed = c == WHITE
                                    ? their[f - 1] >= row && their[f] >= row && their[f + 1] >= row
                                    : row >= their[f - 1] && row >= their[f] && row >= their[f + 1];
            if (passed) structure += PASSED_PAWN_BONUS * (c == WHITE ? 7 - row : row);
        }

        // Kings: the table; in the middlegame castling and the pawn shield.
        const int king = lists.squares[c][KING][0];
        if (e.endgame) {
            t[T::PIECE_SQUARE][c] += kingEndgameTable[king];
        } else {
            t[T::PIECE_SQUARE][c] += (c == WHITE ? whiteKingTable : blackKingTable)[king];
            const bool castled = c == WHITE ? b.whiteCastled : b.blackCastled;
            const int bothRights = c == WHITE ? (CASTLE_WHITE_KINGSIDE | CASTLE_WHITE_QUEENSIDE)
                                              : (CASTLE_BLACK_KINGSIDE | CASTLE_BLACK_QUEENSIDE);
            // White's castling counts only while Black can still attack.
            if (c == BLACK || b.materialBlack > ENDGAME_MATERIAL) {
                if (castled) {
                    t[T::KING_SHELTER][c] += CASTLED_BONUS;
                } else if ((b.castleRights & bothRights) == bothRights) {
                    t[T::KING_SHELTER][c] += UNCASTLED_PENALTY;
                }
            }
            auto shield = [&](int f) { return c == WHITE ? b.whiteShieldScore(f) : b.blackShieldScore(f); };
            if ((king >> 3) == (c == WHITE ? WHITE_BACK_ROW : BLACK_BACK_ROW)) {
                const int file = king & 7;
                if (file <= 2) {
                    t[T::KING_SHELTER][c] += shield(1) + shield(2) + (shield(3) >> 1);
                } else if (file >= 5) {
                    t[T::KING_SHELTER][c] += shield(8) + shield(7) + (shield(6) >> 1);
                }
            }
        }

        // Rooks in the middlegame: files, the seventh rank, working together.
        const int* rooks = lists.squares[c][ROOK];
        if (!e.endgame) {
            for (int i = 0; i < count[c][ROOK]; ++i) {
                const int sq = rooks[i];
                const int f = (sq & 7) + 1;
                if (own[f] == noOwn) t[T::ROOKS][c] += their[f] == noTheirs ? ROOK_OPEN_FILE_BONUS : ROOK_HALF_OPEN_FILE_BONUS;
                if ((sq >> 3) == (c == WHITE ? 1 : 6)) t[T::ROOKS][c] += ROOK_SEVENTH_RANK_BONUS;
            }
            t[T::ROOKS][c] += rookCooperation(b.squarePiece, rooks, count[c][ROOK], king,
                                              c == WHITE ? WHITE_BACK_ROW : BLACK_BACK_ROW);
        }

        // Minor pieces by table, the pair, mobility in the middlegame.
        for (int i = 0; i < count[c][BISHOP]; ++i) t[T::PIECE_SQUARE][c] += bishopTable[lists.squares[c][BISHOP][i]];
        for (int i = 0; i < count[c][KNIGHT]; ++i) t[T::PIECE_SQUARE][c] += knightTable[lists.squares[c][KNIGHT][i]];
        if (count[c][BISHOP] == 2) t[T::BISHOP_PAIR][c] += BISHOP_PAIR_BONUS;
        if (!e.endgame) t[T::MOBILITY][c] += b.mobility[c];
    }

    int sums[2] = {};
    for (int c = WHITE; c <= BLACK; ++c) {
        for (const auto& term : t) sums[c] += term[c];
    }
    const int whiteView = e.deadDraw ? 0 : sums[WHITE] - sums[BLACK];
    e.total = b.sideToMove == WHITE ? whiteView : -whiteView;
    return e;
}

}  // namespace kestrova
