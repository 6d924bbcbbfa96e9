#pragma once

// Constant tables of the position model.

#include "board/types.h"

namespace kestrova {

// Rank 8 at the top, rank 1 at the bottom.
constexpr int initialColor[64] = {
    1, 1, 1, 1, 1, 1, 1, 1,  // 8
    1, 1, 1, 1, 1, 1, 1, 1,  // 7
    6, 6, 6, 6, 6, 6, 6, 6,  // 6
    6, 6, 6, 6, 6, 6, 6, 6,  // 5
    6, 6, 6, 6, 6, 6, 6, 6,  // 4
    6, 6, 6, 6, 6, 6, 6, 6,  // 3
    0, 0, 0, 0, 0, 0, 0, 0,  // 2
    0, 0, 0, 0, 0, 0, 0, 0,  // 1
};

constexpr int initialPiece[64] = {
    3, 1, 2, 4, 5, 2, 1, 3,  // 8
    0, 0, 0, 0, 0, 0, 0, 0,  // 7
    6, 6, 6, 6, 6, 6, 6, 6,  // 6
    6, 6, 6, 6, 6, 6, 6, 6,  // 5
    6, 6, 6, 6, 6, 6, 6, 6,  // 4
    6, 6, 6, 6, 6, 6, 6, 6,  // 3
    0, 0, 0, 0, 0, 0, 0, 0,  // 2
    3, 1, 2, 4, 5, 2, 1, 3,  // 1
};

// The board inside a 12x12 frame with a two-cell border, used only to build
// the ray and step lists: -1 marks a border cell.
constexpr int mailboxSquare[144] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1,  0,  1,  2,  3,  4,  5,  6,  7, -1, -1,
    -1, -1,  8,  9, 10, 11, 12, 13, 14, 15, -1, -1,
    -1, -1, 16, 17, 18, 19, 20, 21, 22, 23, -1, -1,
    -1, -1, 24, 25, 26, 27, 28, 29, 30, 31, -1, -1,
    -1, -1, 32, 33, 34, 35, 36, 37, 38, 39, -1, -1,
    -1, -1, 40, 41, 42, 43, 44, 45, 46, 47, -1, -1,
    -1, -1, 48, 49, 50, 51, 52, 53, 54, 55, -1, -1,
    -1, -1, 56, 57, 58, 59, 60, 61, 62, 63, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

constexpr int mailboxIndex[64] = {
    26, 27, 28, 29, 30, 31, 32, 33,
    38, 39, 40, 41, 42, 43, 44, 45,
    50, 51, 52, 53, 54, 55, 56, 57,
    62, 63, 64, 65, 66, 67, 68, 69,
    74, 75, 76, 77, 78, 79, 80, 81,
    86, 87, 88, 89, 90, 91, 92, 93,
    98, 99, 100, 101, 102, 103, 104, 105,
    110, 111, 112, 113, 114, 115, 116, 117,
};

// ANDed into the castling rights for the origin and destination of every move.
constexpr int castleMask[64] = {
     7, 15, 15, 15,  3, 15, 15, 11,  // 8
    15, 15, 15, 15, 15, 15, 15, 15,  // 7
    15, 15, 15, 15, 15, 15, 15, 15,  // 6
    15, 15, 15, 15, 15, 15, 15, 15,  // 5
    15, 15, 15, 15, 15, 15, 15, 15,  // 4
    15, 15, 15, 15, 15, 15, 15, 15,  // 3
    15, 15, 15, 15, 15, 15, 15, 15,  // 2
    13, 15, 15, 15, 12, 15, 15, 14,  // 1
};

// Piece values for capture ordering only; the evaluation has its own weights.
constexpr int pieceValue[6] = {100, 300, 300, 500, 900, 0};

// Whether each ray runs towards higher square numbers (rook rays +8, -8, -1,
// +1; bishop rays +9, +7, -9, -7): the first man on a rising ray is its
// lowest bit, on the others its highest.
constexpr bool rookRayRises[4] = {true, false, false, true};
constexpr bool bishopRayRises[4] = {true, true, false, false};

// Direction deltas: square step, then the matching step in the 12x12 frame.
struct Direction {
    int square;
    int frame;
};

constexpr Direction bishopDirections[4] = {{9, 13}, {7, 11}, {-9, -13}, {-7, -11}};
constexpr Direction rookDirections[4] = {{8, 12}, {-8, -12}, {-1, -1}, {1, 1}};
constexpr Direction knightDirections[8] = {{10, 14}, {17, 25}, {-10, -14}, {-17, -25},
                                           {-6, -10}, {-15, -23}, {6, 10}, {15, 23}};
constexpr Direction kingDirections[8] = {{1, 1}, {-1, -1}, {8, 12}, {-8, -12},
                                         {9, 13}, {-9, -13}, {7, 11}, {-7, -11}};

}  // namespace kestrova
