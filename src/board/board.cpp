/*
 * Builds the square tables that all boards share, and derives a position's piece lists, bit sets
 * and table sums from its square arrays. squareColor and squarePiece are the source, so code that
 * writes them by hand must call rebuildFromSquares and then refreshKey. The first constructor runs
 * buildRayTables before buildReachTables, because the second reads the lists made by the first.
 * Root material is counted from the rebuilt piece lists, repetitions from the undo stack.
 */
#include "board/board.h"

#include <algorithm>
#include <cstring>

#include "board/board_tables.h"
#include "board/eval_tables.h"

namespace kestrova {

void PieceList::rebuild(const Board& board) {
    // Clearing the counts is enough: entries at or beyond a count are ignored. Slots then follow
    // square order, a8 first.
    std::memset(counts, 0, sizeof counts);
    for (int s = 0; s < 64; ++s) {
        if (board.squarePiece[s] != EMPTY) add(s, board.squarePiece[s], board.squareColor[s]);
    }
}

Board::Board() {
    // Thread-safe: the first Board builds the tables, the others wait for it.
    static const bool tablesBuilt = (buildRayTables(), buildReachTables(), true);
    (void)tablesBuilt;
    // No position has a pawn on every square: every entry starts empty.
    for (PawnEntry& entry : pawnTable) entry = PawnEntry{{~std::uint64_t{0}, ~std::uint64_t{0}}, {}, {}, {}};
    std::copy(std::begin(initialColor), std::end(initialColor), squareColor);
    std::copy(std::begin(initialPiece), std::end(initialPiece), squarePiece);
    rebuildFromSquares();
    newGame();
}

void Board::rebuildFromSquares() {
    pieceLists.rebuild(*this);
    // Uses the current undoCount, so the cached check answer is dropped for this position only.
    checkState[undoCount] = -1;
    occupied = 0;
    std::memset(pieceBits, 0, sizeof pieceBits);
    minorTableSum[WHITE] = 0;
    minorTableSum[BLACK] = 0;
    for (int s = 0; s < 64; ++s) {
        // Must come first: an empty square holds 6 in the initial arrays, past the end of both
        // dimensions of pieceBits.
        if (squarePiece[s] == EMPTY) continue;
        occupied |= std::uint64_t{1} << s;
        pieceBits[squareColor[s]][squarePiece[s]] |= std::uint64_t{1} << s;
        minorTableSum[squareColor[s]] += minorPieceTables.values[squarePiece[s]][s];
    }
}

namespace {

// Walks one direction from a frame cell while it stays on the board.
int fillRay(int* ray, int square, int frame, Direction d) {
    int k = 0;
    while (mailboxSquare[frame + (k + 1) * d.frame] >= 0) {
        ray[k] = square + (k + 1) * d.square;
        ++k;
    }
    // A ray has at most 7 squares, so the end mark still fits in 8 entries.
    ray[k] = -1;
    return k;
}

// The two-cell border catches every knight jump without a range test. From a8 (frame cell 26) only
// cells 40 and 51 are on the board, giving 10, 17, -1.
int fillSteps(int* steps, int square, int frame, const Direction (&directions)[8]) {
    int n = 0;
    for (Direction d : directions) {
        if (mailboxSquare[frame + d.frame] >= 0) steps[n++] = square + d.square;
    }
    steps[n] = -1;
    return n;
}

std::uint64_t rayBits(const int* ray) {
    std::uint64_t bits = 0;
    for (; *ray != -1; ++ray) bits |= std::uint64_t{1} << *ray;
    return bits;
}

bool listHolds(const int* list, int square) {
    for (; *list != -1; ++list) {
        if (*list == square) return true;
    }
    return false;
}

}  // namespace

void Board::buildRayTables() {
    for (int s = 0; s < 64; ++s) {
        const int f = mailboxIndex[s];
        for (int d = 0; d < 4; ++d) {
            fillRay(bishopRays[s][d], s, f, bishopDirections[d]);
            fillRay(rookRays[s][d], s, f, rookDirections[d]);
            bishopRayBits[s][d] = rayBits(bishopRays[s][d]);
            rookRayBits[s][d] = rayBits(rookRays[s][d]);
        }
        fillSteps(knightSteps[s], s, f, knightDirections);
        fillSteps(kingSteps[s], s, f, kingDirections);
        knightStepBits[s] = rayBits(knightSteps[s]);
        kingStepBits[s] = rayBits(kingSteps[s]);
        // Black pawns move towards higher squares, so they hit s from s - 7
        // and s - 9; White's from s + 7 and s + 9.
        pawnAttackerBits[WHITE][s] = 0;
        pawnAttackerBits[BLACK][s] = 0;
        const int file = s & 7;
        // The file tests stop wrapping round the edge: for h4 (39), s + 9 would be 48, which is
        // a2.
        if (file != 7 && s + 9 < 64) pawnAttackerBits[WHITE][s] |= std::uint64_t{1} << (s + 9);
        if (file != 0 && s + 7 < 64) pawnAttackerBits[WHITE][s] |= std::uint64_t{1} << (s + 7);
        if (file != 7 && s - 7 >= 0) pawnAttackerBits[BLACK][s] |= std::uint64_t{1} << (s - 7);
        if (file != 0 && s - 9 >= 0) pawnAttackerBits[BLACK][s] |= std::uint64_t{1} << (s - 9);
    }
}

void Board::buildReachTables() {
    for (int a = 0; a < 64; ++a) {
        // Stays -1 for b equal to a, since no ray contains its own origin.
        for (int b = 0; b < 64; ++b) lineRay[a][b] = -1;
        for (int d = 0; d < 4; ++d) {
            for (const int* s = rookRays[a][d]; *s != -1; ++s) lineRay[a][*s] = static_cast<signed char>(d);
            for (const int* s = bishopRays[a][d]; *s != -1; ++s) lineRay[a][*s] = static_cast<signed char>(4 + d);
        }
        for (int b = 0; b < 64; ++b) {
            knightReach[a][b] = listHolds(knightSteps[a], b);
            kingReach[a][b] = listHolds(kingSteps[a], b);
            bool diagonal = false;
            for (int d = 0; d < 4 && !diagonal; ++d) diagonal = listHolds(bishopRays[a][d], b);
            sameDiagonal[a][b] = diagonal;
        }
    }
}

void Board::newGame() {
    std::copy(std::begin(initialColor), std::end(initialColor), squareColor);
    std::copy(std::begin(initialPiece), std::end(initialPiece), squarePiece);
    rebuildFromSquares();
    computeRootMaterial();
    sideToMove = WHITE;
    otherSide = BLACK;
    castleRights = 15;
    epSquare = -1;
    halfmoveClock = 0;
    searchPly = 0;
    undoCount = 0;
    // rebuildFromSquares cleared the entry of the old undoCount, which may not have been 0.
    checkState[0] = -1;
    // Comes last because the key covers side to move, castling rights and en passant file.
    refreshKey();
}

namespace {

// The weights must equal materialWeight, as the evaluation compares its own sums with these
// totals. The initial position gives 3200 a side.
int nonPawnMaterial(const PieceList& lists, int colour) {
    return 1000 * lists.countOf(QUEEN, colour) + 500 * lists.countOf(ROOK, colour) +
           300 * lists.countOf(KNIGHT, colour) + 300 * lists.countOf(BISHOP, colour);
}

}  // namespace

void Board::computeRootMaterial() {
    rootMaterialWhite = nonPawnMaterial(pieceLists, WHITE);
    rootMaterialBlack = nonPawnMaterial(pieceLists, BLACK);
}

// Walks back through the moves; difference is 0 when every square's departures and arrivals
// cancel. For g1f3 g8f6 f3g1 f6g8 it runs 2, 4, 2, 0, which counts one repetition.
int Board::repetitionCount() const {
    int balance[64] = {};
    int difference = 0;
    int repetitions = 0;
    const int lowest = std::max(0, undoCount - 1 - halfmoveClock);
    for (int i = undoCount - 1; i >= lowest; --i) {
        const Move& m = undoStack[i].move;
        difference += ++balance[m.from] == 0 ? -1 : 1;
        difference += --balance[m.to] == 0 ? -1 : 1;
        if (difference == 0) ++repetitions;
    }
    return repetitions;
}

}  // namespace kestrova
