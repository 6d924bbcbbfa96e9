#pragma once

// Attack sets of every man as 64-bit square sets (bit s set for square s,
// a8 = 0 ... h1 = 63), built once at compile time. They depend on nothing
// but the geometry of the board, so any part of the engine may read them.

#include <bit>
#include <cstdint>

#include "board/types.h"

namespace kestrova {

using SquareSet = std::uint64_t;

constexpr SquareSet squareBit(int square) { return SquareSet{1} << square; }

// Ray directions: 0-3 run towards higher square numbers (+8, +1, +9, +7),
// 4-7 towards lower ones (-8, -1, -9, -7). Straight rays are 0, 1, 4 and 5,
// diagonal ones 2, 3, 6 and 7.
struct AttackTables {
    SquareSet knight[64] = {};
    SquareSet king[64] = {};
    // [c][s]: the squares a pawn of colour c on s hits.
    SquareSet pawn[2][64] = {};
    SquareSet ray[8][64] = {};
    // The rook's and the bishop's reach on an empty board.
    SquareSet straight[64] = {};
    SquareSet diagonal[64] = {};
    // [a][b]: the squares strictly between a and b when they share a line,
    // else none; and the whole line through both, else none.
    SquareSet between[64][64] = {};
    SquareSet line[64][64] = {};
};

namespace attack_detail {

constexpr int fileStep[8] = {0, 1, 1, -1, 0, -1, -1, 1};
constexpr int rowStep[8] = {1, 0, 1, 1, -1, 0, -1, -1};

constexpr bool onBoard(int file, int row) { return file >= 0 && file < 8 && row >= 0 && row < 8; }

constexpr SquareSet stepSet(int square, const int (&files)[8], const int (&rows)[8]) {
    SquareSet set = 0;
    for (int i = 0; i < 8; ++i) {
        const int f = (square & 7) + files[i];
        const int r = (square >> 3) + rows[i];
        if (onBoard(f, r)) set |= squareBit(r * 8 + f);
    }
    return set;
}

constexpr AttackTables buildAttackTables() {
    AttackTables t;
    constexpr int knightFiles[8] = {1, 2, 2, 1, -1, -2, -2, -1};
    constexpr int knightRows[8] = {2, 1, -1, -2, -2, -1, 1, 2};
    constexpr int kingFiles[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    constexpr int kingRows[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    for (int s = 0; s < 64; ++s) {
        const int file = s & 7;
        const int row = s >> 3;
        t.knight[s] = stepSet(s, knightFiles, knightRows);
        t.king[s] = stepSet(s, kingFiles, kingRows);
        // White pawns move towards row 0, Black's towards row 7.
        for (int df = -1; df <= 1; df += 2) {
            if (onBoard(file + df, row - 1)) t.pawn[WHITE][s] |= squareBit((row - 1) * 8 + file + df);
            if (onBoard(file + df, row + 1)) t.pawn[BLACK][s] |= squareBit((row + 1) * 8 + file + df);
        }
        for (int d = 0; d < 8; ++d) {
            SquareSet passed = 0;
            for (int f = file + fileStep[d], r = row + rowStep[d]; onBoard(f, r); f += fileStep[d], r += rowStep[d]) {
                const int to = r * 8 + f;
                t.ray[d][s] |= squareBit(to);
                t.between[s][to] = passed;
                passed |= squareBit(to);
            }
        }
        t.straight[s] = t.ray[0][s] | t.ray[1][s] | t.ray[4][s] | t.ray[5][s];
        t.diagonal[s] = t.ray[2][s] | t.ray[3][s] | t.ray[6][s] | t.ray[7][s];
    }
    for (int s = 0; s < 64; ++s) {
        for (int d = 0; d < 4; ++d) {
            const SquareSet full = t.ray[d][s] | t.ray[d + 4][s] | squareBit(s);
            for (SquareSet on = t.ray[d][s] | t.ray[d + 4][s]; on != 0; on &= on - 1) {
                t.line[s][std::countr_zero(on)] = full;
            }
        }
    }
    return t;
}

}  // namespace attack_detail

inline constexpr AttackTables attackTables = attack_detail::buildAttackTables();

// The squares a slider on s reaches along ray d, up to and including the
// first man. Off the end of a rising ray lies square 63, off a falling one
// square 0, and neither has squares further on in that direction.
template <int D>
inline SquareSet rayAttacks(int s, SquareSet occupied) {
    const SquareSet ray = attackTables.ray[D][s];
    const SquareSet men = ray & occupied;
    const int first = D < 4 ? std::countr_zero(men | squareBit(63)) : 63 - std::countl_zero(men | 1);
    return ray ^ attackTables.ray[D][first];
}

inline SquareSet rookAttacks(int s, SquareSet occupied) {
    return rayAttacks<0>(s, occupied) | rayAttacks<1>(s, occupied) | rayAttacks<4>(s, occupied) |
           rayAttacks<5>(s, occupied);
}

inline SquareSet bishopAttacks(int s, SquareSet occupied) {
    return rayAttacks<2>(s, occupied) | rayAttacks<3>(s, occupied) | rayAttacks<6>(s, occupied) |
           rayAttacks<7>(s, occupied);
}

}  // namespace kestrova
