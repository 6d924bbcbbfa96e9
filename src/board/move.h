#pragma once

#include <cstdint>
#include <string>

#include "board/types.h"

namespace kestrova {

// One pseudo-legal move as the generators list it. A move whose from equals
// its to is "no move": no generated move ever has that shape. Squares, piece
// and flags fit in a byte each, so a move takes 8 bytes: the move picker
// scans and swaps them by the thousand.
struct Move {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t promote = 0;
    std::uint8_t flags = 0;
    int score = 0;

    constexpr Move() = default;
    constexpr Move(int fromSquare, int toSquare, int promotePiece, int flagBits, int orderScore)
        : from(static_cast<std::uint8_t>(fromSquare)),
          to(static_cast<std::uint8_t>(toSquare)),
          promote(static_cast<std::uint8_t>(promotePiece)),
          flags(static_cast<std::uint8_t>(flagBits)),
          score(orderScore) {}

    bool isNone() const { return from == to; }

    // Coordinate text: e2e4, e7e8q, e1g1 for castling.
    std::string moveText() const;
};

static_assert(sizeof(Move) == 8);

// The same move: squares and promotion alike, whatever its flags and score.
constexpr bool sameMove(const Move& a, const Move& b) {
    return a.from == b.from && a.to == b.to && a.promote == b.promote;
}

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
