#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "board/board.h"

namespace kestrova {

// Leaf positions of the legal move tree below the Board's position, counted
// with the engine's own generator, make-move and take-back: the reference
// that the tools' faster walk (bitboard_perft.h) is tested against.
inline std::uint64_t perftCount(Board& board, int depth) {
    board.generateMoves();
    const int ply = board.searchPly;
    std::uint64_t nodes = 0;
    for (int i = board.firstMove[ply]; i < board.firstMove[ply + 1]; ++i) {
        if (!board.makeMove(board.moveStack[i])) continue;
        nodes += depth > 1 ? perftCount(board, depth - 1) : 1;
        board.takeBack();
    }
    return nodes;
}

constexpr int MAX_PERFT_DEPTH = 20;

// The depth an argument asks for: a number from 1 to MAX_PERFT_DEPTH.
std::optional<int> perftDepthFromArgument(std::string_view argument);

// A FEN given on the command line as one argument or as its six words;
// nothing when there are none.
std::optional<std::string> fenFromArguments(int count, const char* const* words);

enum class PerftReport {
    TOTAL,    // "nodes: N", then "nps: X"
    DIVIDE,   // "e2e4: N" for every root move, "total: N", then "nps: X"
};

// Counts from the FEN's position (the initial one without a FEN) and prints
// the report on out. Returns the exit status: 0, or 1 with
// "not a playable position: FEN" on err.
int printPerft(PerftReport report, int depth, std::optional<std::string_view> fen, std::ostream& out,
               std::ostream& err);

}  // namespace kestrova
