#pragma once

#include <functional>
#include <random>
#include <string_view>
#include <vector>

#include "board/move.h"

namespace kestrova {

struct Board;

// The built-in lines, in order.
constexpr int BOOK_LINE_COUNT = 386;
extern const char* const bookLines[BOOK_LINE_COUNT];

// Picks the engine's move from the built-in lines while the game is still in
// its first moves, at random weighted by how many lines play each candidate.
class OpeningBook {
   public:
    // Values uniform in [0, 1).
    using RandomSource = std::function<double()>;

    // Seeds a generator from the clock on the first draw.
    OpeningBook();
    // Draws from the given source instead (tests).
    explicit OpeningBook(RandomSource source);

    // A root move of the game position (generateMoves must have run at ply 0)
    // or none. A line that follows the game but ends inside its next move is
    // a fault of the book: it is passed over and, if faultyLines is given,
    // added to it. The Board is left unchanged.
    Move probe(Board& board, bool useBook, std::vector<std::string_view>* faultyLines = nullptr);

   private:
    double draw();

    RandomSource source_;
    bool seeded_ = false;
    std::mt19937_64 generator_;
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

}  // namespace kestrova
