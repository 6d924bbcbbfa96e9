#pragma once

#include <string>

#include "board/types.h"

namespace kestrova {

// One pseudo-legal move as the generators list it. A move whose from equals
// its to is "no move": no generated move ever has that shape.
struct Move {
    int from = 0;
    int to = 0;
    int promote = 0;
    int flags = 0;
    int score = 0;

    bool isNone() const { return from == to; }

    // Coordinate text: e2e4, e7e8q, e1g1 for castling.
    std::string moveText() const;
};

constexpr Move NO_MOVE{};

constexpr char fileLetters[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};

// Name of a square: a8 for 0, h1 for 63.
std::string squareName(int square);

// Square from its letter and digit, on character codes and without a range
// test; the result is only ever compared with generated squares.
constexpr int squareFromChars(char letter, char digit) {
    return (letter - 'a') + 8 * ('8' - digit);
}

}  // namespace kestrova
