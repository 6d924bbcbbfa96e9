// Counts the leaf positions of the legal move tree with the engine's own
// generator, make-move and take-back.
//
//   kestrova-perft perft DEPTH [FEN]
//   kestrova-perft divide DEPTH [FEN]

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "perft_count.h"

using namespace kestrova;

namespace {

int usage() {
    std::cerr << "usage: kestrova-perft perft|divide DEPTH [FEN]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    if (mode != "perft" && mode != "divide") return usage();
    char* end = nullptr;
    const long depth = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || depth < 1 || depth > 20) return usage();

    auto board = std::make_unique<Board>();
    if (argc > 3) {
        std::string fen = argv[3];
        for (int i = 4; i < argc; ++i) fen += std::string(" ") + argv[i];
        std::ostringstream messages;
        if (!setupFromFen(fen, *board, messages)) {
            std::cerr << "not a playable position: " << fen << "\n";
            return 1;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    std::uint64_t total = 0;
    if (mode == "divide") {
        board->generateMoves();
        for (int i = 0; i < board->firstMove[1]; ++i) {
            const Move move = board->moveStack[i];
            if (!board->makeMove(move)) continue;
            const std::uint64_t nodes = depth > 1 ? perftCount(*board, static_cast<int>(depth) - 1) : 1;
            board->takeBack();
            std::cout << move.moveText() << ": " << nodes << "\n";
            total += nodes;
        }
        std::cout << "total: " << total << "\n";
    } else {
        total = perftCount(*board, static_cast<int>(depth));
        std::cout << "nodes: " << total << "\n";
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "nps: " << static_cast<std::uint64_t>(total / (seconds > 0 ? seconds : 1e-9)) << "\n";
    return 0;
}
