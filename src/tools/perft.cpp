/*
 * Reads a perft depth and a FEN from command-line words, then counts the leaf positions below that
 * position and prints them with a speed. The Board sets up the position and, for a divide report,
 * plays each root move; bitboardPerft counts the rest from a PerftPosition taken from it.
 */
#include "tools/perft.h"

#include <charconv>
#include <chrono>
#include <memory>
#include <ostream>

#include "board/fen.h"
#include "tools/bitboard_perft.h"

namespace kestrova {

std::optional<int> perftDepthFromArgument(std::string_view argument) {
    int depth = 0;
    const char* end = argument.data() + argument.size();
    const auto [rest, error] = std::from_chars(argument.data(), end, depth);
    // Leftover text is refused as well as a failed parse: "5x" parses as 5 but stops before the
    // end.
    if (error != std::errc() || rest != end || depth < 1 || depth > MAX_PERFT_DEPTH) return std::nullopt;
    return depth;
}

std::optional<std::string> fenFromArguments(int count, const char* const* words) {
    std::optional<std::string> fen;
    // With no words the result stays empty, which printPerft takes as the initial position.
    for (int i = 0; i < count; ++i) fen = (fen ? *fen + " " : "") + words[i];
    return fen;
}

int printPerft(PerftReport report, int depth, std::optional<std::string_view> fen, std::ostream& out,
               std::ostream& err) {
    auto board = std::make_unique<Board>();
    if (fen) {
        if (!setupFromFen(*fen, *board)) {
            err << "not a playable position: " << *fen << "\n";
            return 1;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    std::uint64_t total = 0;
    if (report == PerftReport::DIVIDE) {
        board->generateMoves();
        for (int i = 0; i < board->firstMove[1]; ++i) {
            const Move move = board->moveStack[i];
            // A refused move needs no takeBack, as in perftCount.
            if (!board->makeMove(move)) continue;
            // At depth 1 the root move itself is the leaf.
            const std::uint64_t nodes = depth > 1 ? bitboardPerft(PerftPosition::of(*board), depth - 1) : 1;
            board->takeBack();
            out << move.moveText() << ": " << nodes << "\n" << std::flush;
            total += nodes;
        }
        out << "total: " << total << "\n";
    } else {
        total = bitboardPerft(PerftPosition::of(*board), depth);
        out << "nodes: " << total << "\n";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The tiny divisor avoids dividing by zero when the clock has not advanced.
    out << "nps: " << static_cast<std::uint64_t>(total / (seconds > 0 ? seconds : 1e-9)) << "\n" << std::flush;
    return 0;
}

}  // namespace kestrova
