#pragma once

// Weights and piece-square tables of the static evaluation.

namespace kestrova {

// Pawn-structure terms.
constexpr int DOUBLED_PAWN_PENALTY = -10;
constexpr int ISOLATED_PAWN_PENALTY = -20;
constexpr int ISOLATED_OPEN_PAWN_PENALTY = -30;  // no enemy pawn on its file either
constexpr int BACKWARD_PAWN_PENALTY = -15;
constexpr int BACKWARD_OPEN_PAWN_PENALTY = -25;  // no enemy pawn on its file either
constexpr int PASSED_PAWN_BONUS = 30;            // per row advanced beyond the back rank

// King safety while the opponent still has attacking material.
constexpr int UNCASTLED_PENALTY = -35;
constexpr int CASTLED_BONUS = 50;

// Rook placement.
constexpr int ROOK_HALF_OPEN_FILE_BONUS = 10;
constexpr int ROOK_OPEN_FILE_BONUS = 25;
constexpr int ROOK_SEVENTH_RANK_BONUS = 30;
constexpr int CONNECTED_ROOKS_BONUS = 15;
constexpr int TRAPPED_ROOK_PENALTY = -20;

constexpr int BISHOP_PAIR_BONUS = 20;

// Material balance.
constexpr int MATERIAL_LEAD_BONUS = 160;
constexpr int TRADE_DOWN_BONUS = 30;

// White non-pawn material at or below this switches to the endgame terms.
constexpr int ENDGAME_MATERIAL = 1200;

// The evaluation's own weights of the men, by piece code. The queen weighs
// more here than in capture ordering; the king has no material weight.
constexpr int materialWeight[6] = {100, 300, 300, 500, 1000, 0};

// Every board-shaped table below lists rank 8 first (squares a8..h8) and
// rank 1 last (a1..h1), as the squares are numbered.

// Both colours' knights.
constexpr int knightTable[64] = {
    -15, -10, -10, -10, -10, -10, -10, -15,  // 8
    -10,   0,   0,   0,   0,   0,   0, -10,  // 7
    -10,   0,   5,   5,   5,   5,   0, -10,  // 6
    -10,   0,   5,  10,  10,   5,   0, -10,  // 5
    -10,   0,   5,  10,  10,   5,   0, -10,  // 4
    -10,   0,   5,   5,   5,   5,   0, -10,  // 3
    -10,   0,   0,   0,   0,   0,   0, -10,  // 2
    -15, -10, -10, -10, -10, -10, -10, -15,  // 1
};

// Both colours' bishops.
constexpr int bishopTable[64] = {
     -5, -10, -10, -10, -10, -10, -10,  -5,  // 8
     -5,   2,   1,   2,   2,   1,   2,  -5,  // 7
     -5,   1,   0,   3,   3,   0,   1,  -5,  // 6
     -5,   0,   3,   0,   0,   3,   0,  -5,  // 5
     -5,   0,   3,   0,   0,   3,   0,  -5,  // 4
     -5,   1,   0,   3,   3,   0,   1,  -5,  // 3
     -5,   2,   1,   2,   2,   1,   2,  -5,  // 2
     -5, -10, -10, -10, -10, -10, -10,  -5,  // 1
};

// Middlegame pawns: the centre pawns gain most by advancing.
constexpr int whitePawnTable[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,  // 8
      4,   6,   7,  22,  22,   7,   6,   4,  // 7
      3,   4,   5,  19,  19,   5,   4,   3,  // 6
      2,   3,   4,  17,  17,   4,   3,   2,  // 5
      1,   2,   3,  15,  15,   3,   2,   1,  // 4
      0,   1,   2,  10,  10,   2,   1,   0,  // 3
      0,   0,   0,   0,   0,   0,   0,   0,  // 2
      0,   0,   0,   0,   0,   0,   0,   0,  // 1
};

constexpr int blackPawnTable[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,  // 8
      0,   0,   0,   0,   0,   0,   0,   0,  // 7
      0,   1,   2,  10,  10,   2,   1,   0,  // 6
      1,   2,   3,  15,  15,   3,   2,   1,  // 5
      2,   3,   4,  17,  17,   4,   3,   2,  // 4
      3,   4,   5,  19,  19,   5,   4,   3,  // 3
      4,   6,   7,  22,  22,   7,   6,   4,  // 2
      0,   0,   0,   0,   0,   0,   0,   0,  // 1
};

// Middlegame kings: stay home, preferably on a castled square.
constexpr int whiteKingTable[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,  // 8
    -40, -40, -40, -40, -40, -40, -40, -40,  // 7
    -40, -40, -40, -40, -40, -40, -40, -40,  // 6
    -40, -40, -40, -40, -40, -40, -40, -40,  // 5
    -40, -40, -40, -40, -40, -40, -40, -40,  // 4
    -40, -40, -40, -40, -40, -40, -40, -40,  // 3
    -20, -20, -20, -20, -20, -20, -20, -20,  // 2
      0,  20,  40, -20,   0, -20,  40,  20,  // 1
};

constexpr int blackKingTable[64] = {
      0,  20,  40, -20,   0, -20,  40,  20,  // 8
    -20, -20, -20, -20, -20, -20, -20, -20,  // 7
    -40, -40, -40, -40, -40, -40, -40, -40,  // 6
    -40, -40, -40, -40, -40, -40, -40, -40,  // 5
    -40, -40, -40, -40, -40, -40, -40, -40,  // 4
    -40, -40, -40, -40, -40, -40, -40, -40,  // 3
    -40, -40, -40, -40, -40, -40, -40, -40,  // 2
    -40, -40, -40, -40, -40, -40, -40, -40,  // 1
};

// Endgame kings of both colours head for the centre.
constexpr int kingEndgameTable[64] = {
     -5,  -3,  -1,   0,   0,  -1,  -3,  -5,  // 8
     -3,   5,   5,   5,   5,   5,   5,  -3,  // 7
     -1,   5,  10,  10,  10,  10,   5,  -1,  // 6
      0,   5,  10,  15,  15,  10,   5,   0,  // 5
      0,   5,  10,  15,  15,  10,   5,   0,  // 4
     -1,   5,  10,  10,  10,  10,   5,  -1,  // 3
     -3,   5,   5,   5,   5,   5,   5,  -3,  // 2
     -5,  -3,  -1,   0,   0,  -1,  -3,  -5,  // 1
};

// Endgame pawns: every file alike, the value doubling with each step forward.
constexpr int whitePawnEndgameTable[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,  // 8
     16,  16,  16,  16,  16,  16,  16,  16,  // 7
      8,   8,   8,   8,   8,   8,   8,   8,  // 6
      4,   4,   4,   4,   4,   4,   4,   4,  // 5
      2,   2,   2,   2,   2,   2,   2,   2,  // 4
      1,   1,   1,   1,   1,   1,   1,   1,  // 3
      0,   0,   0,   0,   0,   0,   0,   0,  // 2
      0,   0,   0,   0,   0,   0,   0,   0,  // 1
};

constexpr int blackPawnEndgameTable[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,  // 8
      0,   0,   0,   0,   0,   0,   0,   0,  // 7
      1,   1,   1,   1,   1,   1,   1,   1,  // 6
      2,   2,   2,   2,   2,   2,   2,   2,  // 5
      4,   4,   4,   4,   4,   4,   4,   4,  // 4
      8,   8,   8,   8,   8,   8,   8,   8,  // 3
     16,  16,  16,  16,  16,  16,  16,  16,  // 2
      0,   0,   0,   0,   0,   0,   0,   0,  // 1
};

// The knight and bishop tables by piece code, zero for the other men: what
// make and take back add and subtract to keep the minor pieces' table sums.
struct MinorPieceTables {
    int values[6][64];
};
constexpr MinorPieceTables makeMinorPieceTables() {
    MinorPieceTables t{};
    for (int sq = 0; sq < 64; ++sq) {
        t.values[1][sq] = knightTable[sq];
        t.values[2][sq] = bishopTable[sq];
    }
    return t;
}
constexpr MinorPieceTables minorPieceTables = makeMinorPieceTables();

// (row + file) mod 2: 0 on the light squares, 1 on the dark ones. Only
// equality of two entries matters.
constexpr int squareShade[64] = {
    0, 1, 0, 1, 0, 1, 0, 1,  // 8
    1, 0, 1, 0, 1, 0, 1, 0,  // 7
    0, 1, 0, 1, 0, 1, 0, 1,  // 6
    1, 0, 1, 0, 1, 0, 1, 0,  // 5
    0, 1, 0, 1, 0, 1, 0, 1,  // 4
    1, 0, 1, 0, 1, 0, 1, 0,  // 3
    0, 1, 0, 1, 0, 1, 0, 1,  // 2
    1, 0, 1, 0, 1, 0, 1, 0,  // 1
};

}  // namespace kestrova
